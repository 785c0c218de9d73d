// Braille_TransForwardReadWordwrap with cell counts 1-80 and out of range ones (0, negative,
// huge), into a zero-filled output of any length; AutoWordWrap gives the lines to compare.
//
// Input: grade, cell count (5 bytes), output size (3 bytes), then the braille code.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "BrailleCode.h"
#include "BrailleTransMain.h"
#include "FuzzInput.h"
#include "brailleWrapper.h"

namespace {

int CellCount(FuzzInput& in) {
    const uint8_t sel = in.Byte();
    const uint32_t arg = in.Dword();
    switch (sel % 8) {
        case 5:
            return 0;
        case 6:
            return arg % 2 ? INT_MIN : -1 - static_cast<int>(arg % 100);
        case 7:
            return arg % 2 ? INT_MAX : 81 + static_cast<int>(arg % 100000);
        default:
            return 1 + static_cast<int>(arg % 80);
    }
}

void Reset(unsigned grade, int cells) {
    Braille_Open();
    m_pTransMain.SetDisplayGradeofBrl(grade);
    Braille_SetCellCount(cells);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const unsigned grade = in.Pick(3);
    const int cells = CellCount(in);
    const SizeChoice outSize = in.Size();
    const uint8_t* code = in.Rest();
    const size_t codeSize = in.RestSize();

    Block z1(code, codeSize, true);
    Block z2(code, codeSize, true);
    const size_t len = std::strlen(z1.chars());

    Reset(grade, cells);
    const std::wstring lines = m_pTransMain.AutoWordWrap(z2.data());
    // Every line ends in "\r\n" and advances by at least one unit.
    FUZZ_CHECK(lines.size() >= 2 && lines.compare(lines.size() - 2, 2, L"\r\n") == 0);
    size_t count = 0;
    for (size_t p = lines.find(L"\r\n"); p != std::wstring::npos; p = lines.find(L"\r\n", p + 2))
        ++count;
    FUZZ_CHECK(count <= len + 1);

    Reset(grade, cells);
    const int n = outSize.Of(lines.size());
    Block out(n, 0);
    FUZZ_CHECK(Braille_TransForwardReadWordwrap(z1.data(), out.data(), n) == 0);
    const size_t written = n <= 0 ? 0 : std::min(lines.size(), static_cast<size_t>(n));
    for (size_t i = 0; i < written; ++i) FUZZ_CHECK(out[i] == static_cast<uint8_t>(lines[i]));
    FUZZ_CHECK(out.AllFrom(written, 0));

    // Only line breaks at the end of the code are overwritten, with zeros; nothing is touched
    // when there is no room for output.
    if (n <= 0) {
        FUZZ_CHECK(std::memcmp(z1.data(), code, codeSize) == 0);
        return 0;
    }
    FUZZ_CHECK(std::memcmp(z1.data(), z2.data(), z1.size()) == 0);
    for (size_t i = 0; i < len; ++i) {
        if (z1[i] == code[i]) continue;
        FUZZ_CHECK(i + 2 >= len && z1[i] == 0 && IsLineBreak(code[i]));
    }
    return 0;
}
