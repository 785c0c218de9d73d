#include "CellText.h"

#include <cstdio>
#include <cstdlib>

#include "BrailleCode.h"
#include "StringUtils.h"
#include "utf8Decoder.h"

namespace {

void PutUtf8(std::string& out, unsigned cp) {
    out += WideToUtf8(std::wstring(1, static_cast<wchar_t>(cp)));
}

// The braille-ASCII character of each six-dot cell, in display reading's case.
struct AsciiOfDots {
    char ch[64] = {};
    AsciiOfDots() {
        for (unsigned c = 0x20; c <= 0x5F; ++c) {
            const bool lower = c >= 0x40 && c <= 0x5E;
            ch[BrailleAsciiDots(c)] = static_cast<char>(lower ? c + 0x20 : c);
        }
    }
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string CharName(wchar_t c) {
    char buf[48];
    if (c >= 0x20 && c < 0x7F)
        std::snprintf(buf, sizeof buf, "'%c'", static_cast<char>(c));
    else
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

}  // namespace

std::string RenderHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char b : bytes) {
        if (!out.empty()) out += ' ';
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

std::string RenderCells(const std::string& bytes, CellForm form) {
    if (form == CellForm::kHex) return RenderHex(bytes);
    std::string out;
    out.reserve(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = bytes[i];
        if (b < 0x20 || b == 0x7F) {
            out += static_cast<char>(b);
        } else if (b < 0x7F) {
            if (form == CellForm::kUnicode)
                PutUtf8(out, 0x2800u + static_cast<unsigned>(BrailleAsciiDots(b)));
            else
                out += static_cast<char>(b);
        } else {
            // Not a cell: the character itself.
            const std::string pair = bytes.substr(i, 2);
            out += KscToUtf8(pair, nullptr);
            i += pair.size() - 1;
        }
    }
    return out;
}

bool ParseHex(const std::string& line, std::string& bytes, std::string& error) {
    bytes.clear();
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        const int hi = HexDigit(c);
        const int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
        if (hi < 0 || lo < 0) {
            const size_t bad = hi < 0 ? i : i + 1;
            error = bad < line.size() ? "not a hex digit at column " + std::to_string(bad + 1)
                                      : "odd number of hex digits";
            return false;
        }
        if (hi == 0 && lo == 0) {
            error = "byte 00 at column " + std::to_string(i + 1) + " (braille code ends at 00)";
            return false;
        }
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool ParseCells(const std::wstring& line, std::string& bytes, std::string& error) {
    static const AsciiOfDots kAscii;
    bytes.clear();
    for (size_t i = 0; i < line.size(); ++i) {
        const wchar_t c = line[i];
        if (c >= 0x2800 && c <= 0x283F) {
            bytes += kAscii.ch[c - 0x2800];
        } else if (c >= 0x20 && c < 0x7F) {
            bytes += static_cast<char>(c);
        } else if (c == '\t') {
            bytes += '\t';
        } else {
            error = CharName(c) + " at column " + std::to_string(i + 1) +
                    (c >= 0x2840 && c <= 0x28FF ? " is an eight-dot cell" : " is not a cell");
            return false;
        }
    }
    return true;
}

std::string KscToUtf8(const std::string& ksc, bool* complete) {
    std::string out;
    out.reserve(ksc.size() * 2);
    for (size_t i = 0; i < ksc.size(); ++i) {
        const unsigned char b = ksc[i];
        if (b < 0x80) {
            out += static_cast<char>(b);
            continue;
        }
        unsigned char pair[3] = {b, 0, 0};
        if (i + 1 < ksc.size()) pair[1] = static_cast<unsigned char>(ksc[++i]);
        unsigned char* utf8 = nullptr;
        int len = 0;
        // Unassigned codes come back as the placeholders C0 A0 and E0 80 80.
        if (pair[1] != 0 && encode_UTF8(pair, 3, &utf8, &len) == 0 && len > 1 && utf8[0] != 0xC0 &&
            !(utf8[0] == 0xE0 && utf8[1] == 0x80)) {
            out.append(reinterpret_cast<const char*>(utf8), static_cast<size_t>(len - 1));
        } else {
            PutUtf8(out, 0xFFFD);
            if (complete != nullptr) *complete = false;
        }
        std::free(utf8);
    }
    return out;
}
