// CTranslate::Translate on arbitrary KS C 5601 bytes (lead bytes at the end, pairs that are no
// character, control bytes, markers) with every option, from an input with no terminator
// after it into output of any length.
//
// Input: options, grade, edit-braille mode, output size (3 bytes), then the text.
#include <cstring>

#include "EngTable.h"
#include "FuzzInput.h"
#include "Translate.h"

namespace {

// [0] uses the built-in English index, [1] the one the front end would hand over.
CTranslate* g_tr[2];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_tr[0] = new CTranslate;
    g_tr[1] = new CTranslate;
    g_tr[1]->SetEngInit(initeng());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t opts = in.Byte();
    const unsigned grade = in.Pick(3);
    const bool edit = in.Bool();
    const SizeChoice outSize = in.Size();
    const uint8_t* text = in.Rest();
    const size_t textSize = in.RestSize();
    const size_t len = strnlen(reinterpret_cast<const char*>(text), textSize);

    CTranslate& tr = *g_tr[opts & 1];
    tr.SetTransOption(grade);
    tr.m_pTransmain->SetEditBrl(edit ? 1 : 0);
    tr.SetFormatter((opts & 2) != 0);
    tr.SetLabeler((opts & 4) != 0);
    tr.SetDeviceQWERTY((opts & 8) != 0);
    tr.SetYakja((opts & 16) == 0);
    tr.SetShowJonSiotD((opts & 32) == 0);

    // 16 bytes of braille code per source byte always fit.
    const size_t enough = 16 * len + 1;
    const int n = outSize.Of(enough);
    Block src(text, textSize, false);
    Block des(n, kUntouched);
    const int consumed =
        tr.Translate(reinterpret_cast<const char*>(src.data()), src.size(), des.data(), des.size());
    FUZZ_CHECK(consumed >= 0 && static_cast<size_t>(consumed) <= len);
    if (des.size() >= enough) FUZZ_CHECK(static_cast<size_t>(consumed) == len);
    if (des.size() > 0) FUZZ_CHECK(std::memchr(des.data(), 0, des.size()) != nullptr);

    // The zero-terminated form translates the same.
    Block z(text, textSize, true);
    Block des2(n, kUntouched);
    FUZZ_CHECK(tr.Translate(z.chars(), des2.data(), des2.size()) == consumed);
    if (des.size() > 0) FUZZ_CHECK(std::strcmp(des.chars(), des2.chars()) == 0);
    return 0;
}
