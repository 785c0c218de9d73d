// Braille_TransForwardReadDisplay2 with any start and end (negative, -1, past the end, start
// after end), into output of any length; TransForwardReadData, GetDisplaySize and
// GetWordWrapSize at any position, cell count and length.
//
// Input: grade, start, end (5 bytes each), output size (3 bytes), unit position, line length,
// measuring start, cell count, measured length (5 bytes each), then the braille code.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "BrailleTransMain.h"
#include "FuzzInput.h"
#include "brailleWrapper.h"

namespace {

// A position chosen around a line of n bytes.
int Position(FuzzInput& in, int n, bool isEnd) {
    const uint8_t sel = in.Byte();
    const uint32_t arg = in.Dword();
    switch (sel % 8) {
        case 0:
            return isEnd ? -1 : 0;
        case 1:
            return -1 - static_cast<int>(arg % 1000);
        case 2:
            return INT_MIN;
        case 3:
            return n;
        case 4:
            return n + static_cast<int>(arg % 1000);
        case 5:
            return INT_MAX;
        default:
            return static_cast<int>(arg % (static_cast<unsigned>(n) + 1));
    }
}

// The display bytes of the whole line from a freshly opened front end.
std::string ReadRange(uint8_t* code, unsigned grade, int start, int end, size_t room) {
    Braille_Open();
    m_pTransMain.SetDisplayGradeofBrl(grade);
    Block out(static_cast<long long>(room), kUntouched);
    const int ret =
        Braille_TransForwardReadDisplay2(code, start, end, out.data(), static_cast<int>(room));
    FUZZ_CHECK(ret >= 0 && static_cast<size_t>(ret) <= room);
    FUZZ_CHECK(out.AllFrom(static_cast<size_t>(ret), kUntouched));
    return std::string(out.chars(), static_cast<size_t>(ret));
}

bool Ascii(const std::string& s) {
    for (unsigned char c : s) {
        if (c == 0 || c >= 0x80) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const unsigned grade = in.Pick(3);
    // The positions are chosen against the payload size (known before the option bytes end).
    const size_t optionBytes = 1 + 5 + 5 + 3 + 5 + 5 + 5 + 5 + 5;
    const size_t payload = size > optionBytes ? size - optionBytes : 0;
    const int guess = static_cast<int>(std::min<size_t>(payload, INT_MAX / 2));
    const int start = Position(in, guess, false);
    const int end = Position(in, guess, true);
    const SizeChoice outSize = in.Size();
    int unit = Position(in, guess, false);
    const int lineLength = Position(in, guess, true);
    const int measureStart = Position(in, guess, false);
    const int cells = Position(in, 80, false);
    const int measureLength = Position(in, guess, true);

    Block z(in.Rest(), in.RestSize(), true);
    const size_t len = std::strlen(z.chars());
    // A unit shows at most a few cells per byte (a Hanja's reading, a symbol's cells).
    const size_t room = 64 * len + 64;

    const std::string whole = ReadRange(z.data(), grade, 0, -1, room);
    const std::string range = ReadRange(z.data(), grade, start, end, room);
    if (start <= 0 && (end == -1 || end >= static_cast<int>(len))) FUZZ_CHECK(range == whole);
    // The range's units are among the line's, in the same context.
    if (Ascii(whole)) FUZZ_CHECK(whole.find(range) != std::string::npos);

    // The same range into output of any length: a prefix of it.
    Braille_Open();
    m_pTransMain.SetDisplayGradeofBrl(grade);
    const int n = outSize.Of(range.size());
    Block out(n, kUntouched);
    const int ret = Braille_TransForwardReadDisplay2(z.data(), start, end, out.data(), n);
    FUZZ_CHECK(ret == (n <= 0 ? 0 : std::min(n, static_cast<int>(range.size()))));
    FUZZ_CHECK(std::memcmp(out.data(), range.data(), static_cast<size_t>(ret)) == 0);
    FUZZ_CHECK(out.AllFrom(static_cast<size_t>(ret), kUntouched));

    // One unit: its position moves to the unit's last byte, at most two bytes on.
    const int before = unit;
    char* text = m_pTransMain.TransForwardReadData(z.data(), unit, lineLength);
    FUZZ_CHECK(text != nullptr);
    FUZZ_CHECK(std::strlen(text) <= room);
    delete[] text;
    if (before < 0 || static_cast<size_t>(before) >= len)
        FUZZ_CHECK(unit == before);
    else
        FUZZ_CHECK(unit >= before && unit <= before + 2);

    // Measuring: the end on the start's line, from one below the start on.
    Braille_Open();
    m_pTransMain.SetDisplayGradeofBrl(grade);
    const CPoint from(measureStart, 7);
    const LONG first = measureStart == -1 ? 0 : measureStart;
    CPoint last(0, 0);
    m_pTransMain.GetDisplaySize(from, last, cells, z.data(), measureLength);
    FUZZ_CHECK(last.y == from.y);
    if (first >= 0) FUZZ_CHECK(last.x >= first - 1);
    // The next line starts beyond the start; m_ptNull when the rest fits.
    CPoint next(3, 7);
    if (m_pTransMain.GetWordWrapSize(from, next, cells, z.data(), measureLength)) {
        FUZZ_CHECK(next.x > first && next.y == from.y);
    } else if (cells >= 1) {
        FUZZ_CHECK(next == m_pTransMain.m_ptNull);
    } else {
        FUZZ_CHECK(next.x == 3 && next.y == 7);
    }
    return 0;
}
