// Backward translation of arbitrary bytes: through Braille_TransBackward, and through
// CRevTranslate directly (both forms of undefined cells, every option) from an input with no
// terminator after it, into output of any length.
//
// Input: front-end grade, options, translator grade, two output sizes (3 bytes each), then the
// braille code.
#include <algorithm>
#include <cstring>
#include <string>

#include "BrailleTransMain.h"
#include "FuzzInput.h"
#include "PunList.h"
#include "RevEngTable.h"
#include "RevTranslate.h"
#include "brailleWrapper.h"

namespace {

// [0] uses the built-in tables, [1] the indexes the front end would hand over.
CRevTranslate* g_rev[2];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Braille_Open();
    g_rev[0] = new CRevTranslate;
    g_rev[1] = new CRevTranslate;
    g_rev[1]->SetRevEngInit(MakeEngIndex());
    g_rev[1]->SetRevPunInit(MakePunIndex());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const unsigned frontGrade = in.Pick(3);
    const uint8_t opts = in.Byte();
    const unsigned grade = in.Pick(3);
    const SizeChoice apiSize = in.Size();
    const SizeChoice revSize = in.Size();
    const uint8_t* code = in.Rest();
    const size_t codeSize = in.RestSize();
    const size_t len = strnlen(reinterpret_cast<const char*>(code), codeSize);

    // The C interface: zero-terminated code.
    if (frontGrade < 2)
        Braille_SetGrade(static_cast<int>(frontGrade));
    else
        m_pTransMain.SetDisplayGradeofBrl(2);
    Block z(code, codeSize, true);
    const int n = apiSize.Of(10 * len);
    Block out(n, kUntouched);
    const int ret = Braille_TransBackward(z.data(), out.chars(), n);
    FUZZ_CHECK(ret >= 0 && ret <= std::max(n, 0));
    if (n <= 0 || len == 0) FUZZ_CHECK(ret == 0);
    FUZZ_CHECK(std::memchr(out.data(), 0, static_cast<size_t>(ret)) == nullptr);
    FUZZ_CHECK(out.AllFrom(static_cast<size_t>(ret), kUntouched));
    FUZZ_CHECK(std::memcmp(z.data(), code, codeSize) == 0);

    // The translator itself.
    const bool spaced = (opts & 1) != 0;
    CRevTranslate& rev = *g_rev[(opts >> 1) & 1];
    rev.SetRevTransOption(grade);
    rev.SetUndefined(spaced);
    rev.SetDeviceQWERTY((opts & 4) != 0);
    rev.SetSaveBufferMode((opts & 8) != 0);
    rev.SetMath((opts & 16) != 0);
    rev.SetMathReTrans((opts & 32) != 0);
    // Ten bytes of text per input byte hold every translation, eleven in the spaced form.
    const size_t enough = (spaced ? 11 : 10) * len + 1;
    const int m = std::max(revSize.Of(enough), 0);
    Block src(code, codeSize, false);
    Block des(m, kUntouched);
    const int consumed = rev.RevTrans(src.data(), src.size(), des.chars(), des.size());
    FUZZ_CHECK(consumed >= 0 && static_cast<size_t>(consumed) <= len);
    if (des.size() >= enough) FUZZ_CHECK(static_cast<size_t>(consumed) == len);
    if (m > 0) FUZZ_CHECK(std::memchr(des.data(), 0, des.size()) != nullptr);

    // The zero-terminated form reads the same.
    Block des2(m, kUntouched);
    const int consumed2 = rev.RevTrans(z.data(), des2.chars(), des2.size());
    FUZZ_CHECK(consumed2 == consumed);
    if (m > 0) FUZZ_CHECK(std::strcmp(des.chars(), des2.chars()) == 0);
    return 0;
}
