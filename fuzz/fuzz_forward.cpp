// Braille_TransForward: wide text of any 32-bit values (surrogates, values above U+10FFFF,
// negative wchar_t) at every grade, formatter on and off, into output of any length.
//
// Input: grade, formatter, closed, output size (3 bytes), then the text, 4 bytes per
// character (little endian).
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#include "BrailleTransMain.h"
#include "FuzzInput.h"
#include "brailleWrapper.h"

static_assert(sizeof(wchar_t) == 4, "the text is read 4 bytes per character");

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const unsigned grade = in.Pick(4);
    const bool formatter = in.Bool();
    const bool closed = in.Byte() == 0xC5;
    const SizeChoice outSize = in.Size();

    const size_t count = in.RestSize() / 4;
    std::vector<wchar_t> text(count + 1, 0);
    for (size_t i = 0; i < count; ++i) std::memcpy(&text[i], in.Rest() + 4 * i, 4);
    const size_t len = std::wcslen(text.data());

    // Grade 2 (letters copied) is reached through the front end only.
    if (grade < 3)
        Braille_SetGrade(static_cast<int>(grade));
    else
        m_pTransMain.SetDisplayGradeofBrl(2);
    Braille_SetFormatter(formatter);
    if (closed) Braille_Close();

    const int n = outSize.Of(16 * len);
    Block out(n, kUntouched);
    const int ret = Braille_TransForward(text.data(), out.data(), n);
    if (closed) Braille_Open();

    const size_t expected =
        (n <= 0 || len == 0 || closed) ? 0 : std::min(static_cast<size_t>(n), 16 * len);
    FUZZ_CHECK(ret >= 0 && static_cast<size_t>(ret) == expected);
    FUZZ_CHECK(out.AllFrom(expected, kUntouched));
    // The braille code, zero-terminated when it is shorter than 16 bytes per character, then
    // zeros.
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(out.data(), 0, expected));
    if (expected > 0 && expected == 16 * len) FUZZ_CHECK(zero != nullptr);
    if (zero != nullptr) {
        for (const uint8_t* p = zero; p < out.data() + expected; ++p) FUZZ_CHECK(*p == 0);
    }
    return 0;
}
