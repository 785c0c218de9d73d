// The English translators on their own: CTransEng word by word in the forward driver's
// context, its word helpers, and CRevTransEng word by word in the backward driver's context.
//
// Input: direction and index (1 byte), the state (DriverStep.h), then the text or the cells.
#include <cstring>

#include "DriverStep.h"
#include "EngTable.h"
#include "FuzzInput.h"
#include "RevEngTable.h"
#include "RevTranslate.h"
#include "TransEng.h"
#include "Translate.h"

namespace {

// [0] with the built-in indexes, [1] with those the front end would hand over.
CTranslate* g_tr[2];
CRevTranslate* g_rev[2];

void Forward(CTransmain& m, const StepSetup& setup, const uint8_t* text, size_t n) {
    ForwardSteps(m, setup, text, n, [&m](const CByteReader& src, CByteWriter& des, passinfo* info) {
        const unsigned long ret = m.NewTransEng.transenglish(src, des, info, m.prevDesIndex);
        if (IsAsciiLetter(src[0]) && !des.full()) FUZZ_CHECK(m.srccount > 0);
        return ret;
    });

    // The word helpers, on a word buffer of any size.
    const CByteReader whole(text, n);
    for (size_t i = 0; i < n; ++i) {
        if (!IsAsciiLetter(whole[i]) || (i > 0 && IsAsciiLetter(whole[i - 1]))) continue;
        const size_t room = 1 + (whole[i] % (CTransEng::kMaxWord + 8));
        Block word(static_cast<long long>(room), kUntouched);
        const int len = CTransEng::getwordstr(whole.From(i), word.chars(), room, setup.grade);
        FUZZ_CHECK(len >= 0 && len <= CTransEng::kMaxWord);
        FUZZ_CHECK(std::memchr(word.data(), 0, room) != nullptr);
        const char cap = CTransEng::checkcapstatus(word.chars());
        FUZZ_CHECK(cap >= 0 && cap <= 2);
        CTransEng::IsYak(word.chars());
        CTransEng::IsDefendYak(word.chars());
        CTransEng::IsDefendLowYak(word.chars());
        CTransEng::FindIndex(word.chars());
    }
}

void Backward(CRevTransMain& m, const StepSetup& setup, const uint8_t* code, size_t n) {
    Block curr(CRevTransEng::kCurrWordSize);
    Block conv(CRevTransEng::kConvWordSize);
    int strIndex[6] = {};
    BackwardSteps(m, setup, code, n, [&](const CByteReader& src, CByteWriter& des, passinfo* info) {
        const int used =
            m.m_cRevTransEng.TransEnglish(src, des, info, curr.chars(), conv.chars(), strIndex);
        // It declines exactly the positions that hold no English cell.
        if (!des.full()) FUZZ_CHECK((used > 0) == IsEnglishCell(src[0]));
        return used;
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (int k = 0; k < 2; ++k) {
        g_tr[k] = new CTranslate;
        g_rev[k] = new CRevTranslate;
    }
    g_tr[1]->SetEngInit(initeng());
    g_rev[1]->SetRevEngInit(MakeEngIndex());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t which = in.Byte();
    const StepSetup setup(in);
    const int k = (which >> 1) & 1;
    if (which & 1)
        Backward(*g_rev[k]->m_pRevTransMain, setup, in.Rest(), in.RestSize());
    else
        Forward(*g_tr[k]->m_pTransmain, setup, in.Rest(), in.RestSize());
    return 0;
}
