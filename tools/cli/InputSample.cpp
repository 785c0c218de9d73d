#include "InputSample.h"

#include <algorithm>

#include "CellText.h"

namespace {

// An ASCII byte of text: printable, the separator 7F, and the controls that text holds (BEL,
// BS, tab, LF, VT, FF, CR, ESC), as file(1) counts them.
bool IsTextByte(unsigned char b) {
    return (b >= 0x20 && b <= 0x7F) || (b >= 0x07 && b <= 0x0D) || b == 0x1B;
}

// Whether the bytes read as UTF-16 text in one byte order (in bigEndian): at least one unit in
// 64 below U+0100 (ASCII's blanks, digits, line breaks: the high byte zero), where random bytes
// give one in 256, and 2 at least; at most a quarter as many zero low bytes (U+AC00 가 has one);
// and at most one unit in 32 that no text holds (U+0000, controls other than tab, the line
// breaks and form feed, lone surrogates, U+FFFE and U+FFFF). A byte-order mark decides alone.
bool LooksLikeUtf16(const unsigned char* s, size_t n, bool& bigEndian) {
    if (n >= 2 && ((s[0] == 0xFF && s[1] == 0xFE) || (s[0] == 0xFE && s[1] == 0xFF))) {
        bigEndian = s[0] == 0xFE;
        return true;
    }
    const size_t units = n / 2;
    size_t zeroHigh[2] = {0, 0};  // little-endian, big-endian
    for (size_t i = 0; i < units; ++i) {
        zeroHigh[0] += s[2 * i + 1] == 0;
        zeroHigh[1] += s[2 * i] == 0;
    }
    bigEndian = zeroHigh[1] > zeroHigh[0];
    const size_t high = zeroHigh[bigEndian], low = zeroHigh[!bigEndian];
    if (high < 2 || high * 64 < units || low * 4 > high) return false;
    const auto unit = [&](size_t i) -> unsigned {
        const unsigned a = s[2 * i], b = s[2 * i + 1];
        return bigEndian ? a << 8 | b : b << 8 | a;
    };
    size_t bad = 0;
    for (size_t i = 0; i < units; ++i) {
        const unsigned u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
            unit(i + 1) <= 0xDFFF) {
            ++i;
            continue;
        }
        const bool control = (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f') ||
                             (u >= 0x7F && u <= 0x9F);
        bad += control || (u >= 0xD800 && u <= 0xDFFF) || u >= 0xFFFE;
    }
    return bad * 32 <= units;
}

}  // namespace

InputLook LookAtSample(const std::string& sample, Encoding encoding) {
    InputLook look;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(sample.data());
    const size_t n = sample.size();
    const size_t nul = sample.find('\0');
    if (nul != std::string::npos || (n >= 2 && s[0] >= 0xFE)) {
        if (LooksLikeUtf16(s, n, look.bigEndian)) {
            look.kind = InputLook::kUtf16;
            return look;
        }
    }
    if (nul != std::string::npos) {
        const size_t lastBreak = nul == 0 ? std::string::npos : sample.rfind('\n', nul - 1);
        const size_t lineStart = lastBreak == std::string::npos ? 0 : lastBreak + 1;
        look.kind = InputLook::kNul;
        look.line = static_cast<size_t>(std::count(sample.begin(), sample.begin() + nul, '\n')) + 1;
        look.column =
            DecodeText(sample.substr(lineStart, nul - lineStart), encoding, nullptr).size() + 1;
        return look;
    }
    size_t i = 0;
    while (i < n) {
        if (s[i] < 0x80) {
            look.odd += !IsTextByte(s[i]);
            ++i;
            continue;
        }
        char32_t c = 0;
        size_t len = Utf8Char(s + i, n - i, c);
        if (len == 0) len = Cp949Length(s + i, n - i);
        if (len == 0 && n - i < 4) break;  // perhaps a character cut by the end of the sample
        if (len == 0) {
            // A C1 control; a byte from A0 on is a letter of a Latin code page perhaps.
            look.odd += s[i] < 0xA0;
            len = 1;
        }
        i += len;
    }
    look.looked = i;
    if (look.odd >= 4 && look.odd * 10 >= look.looked) look.kind = InputLook::kControl;
    return look;
}
