// The Hangul translators on their own: CTransHan run by run in the forward driver's context,
// its syllable helpers, and CRevTransHan with its recognizers in the backward driver's context.
//
// Input: direction (1 byte), the state (DriverStep.h), then the text or the cells.
#include <cstring>
#include <string>

#include "DriverStep.h"
#include "FuzzInput.h"
#include "HanTable.h"
#include "RevTranslate.h"
#include "TransHan.h"
#include "Translate.h"

namespace {

// Both translators are built once in LLVMFuzzerInitialize and reused for every input, so
// ForwardSteps and BackwardSteps set the options and state again on each run.
CTranslate* g_tr;
CRevTranslate* g_rev;

void Forward(CTransmain& m, const StepSetup& setup, const uint8_t* text, size_t n) {
    ForwardSteps(m, setup, text, n, [&m](const CByteReader& src, CByteWriter& des, passinfo* info) {
        return m.NewTransHan.transhangul(src, des, info);
    });

    // The helpers run at every byte offset, not just where a character starts, so they also meet
    // trail bytes and a lone last byte.
    const CByteReader whole(text, n);
    for (size_t i = 0; i < n; ++i) {
        const CByteReader at = whole.From(i);
        int cho = 0, jung = 0, jong = 0;
        if (CTransHan::HanDiv(at, cho, jung, jong)) {
            FUZZ_CHECK(cho >= 0 && cho < HAN_CHO_COUNT && jung >= 0 && jung < HAN_JUNG_COUNT &&
                       jong >= 0 && jong < HAN_JONG_COUNT);
        } else {
            // A failed split must overwrite all three indexes with -1; the zeros set above would
            // fail here.
            FUZZ_CHECK(cho == -1 && jung == -1 && jong == -1);
        }
        // The reader is cut to two bytes, or to one at the last offset (n = 5, i = 4 gives 1), so
        // a read beyond one character leaves its range.
        CTransHan::HanDivPas(CByteReader(text + i, n - i < 2 ? n - i : 2), cho, jung, jong);
        CTransHan::IsUniHan(at);
        CTransHan::ISHanJa(at);
        CTransHan::ISHanJa2(at);
        CTransHan::FindChoSungExt(at[0]);
        CTransHan::CheckJamo(at[0]);
    }
    FUZZ_CHECK(CTransHan::ConvertUni(whole).size() <= n);
}

void Backward(CRevTransMain& m, const StepSetup& setup, const uint8_t* code, size_t n) {
    BackwardSteps(m, setup, code, n,
                  [&m](const CByteReader& src, CByteWriter& des, passinfo* info) {
                      // Apart from the jong value, the recognizers' results are dropped; they run
                      // to exercise their reads on whatever cells are left, even a single one.
                      CRevTransHan::IsCho(src);
                      CRevTransHan::IsJung(src);
                      const short jong = CRevTransHan::IsJong(src);
                      CRevTransHan::IsYakja1(src);
                      CRevTransHan::IsYakja1ofCho(src);
                      m.m_cRevTransHan.IsYakja2(src, info);
                      CRevTransHan::JongSerch(jong, CRevTransHan::IsJong(src.From(1)));
                      return m.m_cRevTransHan.TransHangle(src, des, info);
                  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_tr = new CTranslate;
    g_rev = new CRevTranslate;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    // The order of reads matters: this byte, then the state, and only then does Rest() point at
    // the payload.
    const uint8_t which = in.Byte();
    const StepSetup setup(in);
    if (which & 1)
        Backward(*g_rev->m_pRevTransMain, setup, in.Rest(), in.RestSize());
    else
        Forward(*g_tr->m_pTransmain, setup, in.Rest(), in.RestSize());
    return 0;
}
