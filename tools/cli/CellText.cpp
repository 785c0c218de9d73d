#include "CellText.h"

#include <cstdio>
#include <cstdlib>

#include "BrailleCode.h"
#include "StringUtils.h"
#include "utf8Decoder.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr char32_t kIdeographicSpace = 0x3000;

void PutUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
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

// A braille-ASCII cell in its upper-case form (0x20-0x5F) and in its lower-case form (letters
// and `{|}~ for @[\]^); the two name the same cell.
unsigned char AsciiUpper(unsigned char b) {
    return b >= 0x60 && b <= 0x7E ? static_cast<unsigned char>(b - 0x20) : b;
}

unsigned char AsciiLower(unsigned char b) {
    return b >= 0x40 && b <= 0x5E ? static_cast<unsigned char>(b + 0x20) : b;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string CharName(char32_t c) {
    char buf[48];
    if (c >= 0x20 && c < 0x7F)
        std::snprintf(buf, sizeof buf, "'%c'", static_cast<char>(c));
    else
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

std::string ByteName(unsigned char b) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "byte %02X", b);
    return buf;
}

std::string Column(size_t index) {
    return " at column " + std::to_string(index + 1);
}

}  // namespace

std::u32string DecodeUtf8(const std::string& line, std::vector<InvalidByte>* invalid) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(line.data());
    std::u32string text;
    text.reserve(line.size());
    uint32_t u = 0;
    for (size_t i = 0; i < line.size();) {
        const size_t len = DecodeUtf8Char(b + i, line.size() - i, u);
        if (len == 0) {
            if (invalid != nullptr) invalid->push_back({text.size(), b[i]});
            text += kReplacement;
            ++i;
        } else {
            text += static_cast<char32_t>(u);
            i += len;
        }
    }
    return text;
}

std::string EncodeUtf8(const std::u32string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char32_t c : text) PutUtf8(out, c);
    return out;
}

std::wstring ToWide(const std::u32string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (sizeof(wchar_t) == 2 && c >= 0x10000) {
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

bool IsOtherSpace(char32_t c) {
    return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F;
}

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

std::string RenderCells(const std::string& bytes, CellForm form, bool upper) {
    if (form == CellForm::kHex) return RenderHex(bytes);
    std::string out;
    out.reserve(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = bytes[i];
        if (b < 0x20 || (b == BRL_SEPARATOR && form == CellForm::kAscii)) {
            out += static_cast<char>(b);
        } else if (b == BRL_SEPARATOR) {
            PutUtf8(out, BRL_SEPARATOR_PATTERN);
        } else if (b < 0x7F) {
            if (form == CellForm::kUnicode)
                PutUtf8(out, 0x2800u + static_cast<unsigned>(BrailleAsciiDots(b)));
            else
                out += static_cast<char>(upper ? AsciiUpper(b) : AsciiLower(b));
        } else {
            // Not a cell: the character itself.
            const std::string pair = bytes.substr(i, 2);
            out += KscToUtf8(pair, nullptr);
            i += pair.size() - 1;
        }
    }
    return out;
}

std::string ParseHex(const std::string& line, std::vector<size_t>* columns, Faults& faults) {
    std::string bytes;
    if (columns != nullptr) columns->clear();
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        // A pair is two characters other than blanks.
        const bool single = i + 1 >= line.size() || line[i + 1] == ' ' || line[i + 1] == '\t';
        const int hi = HexDigit(c);
        const int lo = single ? -1 : HexDigit(line[i + 1]);
        if (hi < 0 || lo < 0) {
            if (hi < 0 || !single)
                faults.push_back(
                    {hi < 0 ? i + 1 : i + 2, "not a hex digit" + Column(hi < 0 ? i : i + 1) +
                                                 (single ? ": left out" : ": the pair left out")});
            else
                faults.push_back(
                    {i + 1, "odd number of hex digits: the digit" + Column(i) + " left out"});
            i += single ? 1 : 2;
            continue;
        }
        const unsigned char b = static_cast<unsigned char>(hi * 16 + lo);
        if (b == 0x00) {
            faults.push_back(
                {i + 1, "byte 00" + Column(i) + " would end the braille code: left out"});
        } else if (b == 0x0A) {
            faults.push_back({i + 1, "byte 0A" + Column(i) +
                                         " is a line break, which would split the line: left out"});
        } else {
            bytes += static_cast<char>(b);
            if (columns != nullptr) columns->push_back(i + 1);
        }
        i += 2;
    }
    return bytes;
}

std::string ParseCells(const std::string& line, Faults& faults) {
    static const AsciiOfDots kAscii;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(line.data());
    std::string bytes;
    bytes.reserve(line.size() / 3 + 1);
    uint32_t c = 0;
    for (size_t at = 0, i = 0; at < line.size(); ++i) {
        const size_t len = DecodeUtf8Char(s + at, line.size() - at, c);
        if (len == 0) {
            faults.push_back(
                {i + 1, "invalid UTF-8 " + ByteName(s[at]) + Column(i) + ": read as a blank cell"});
            bytes += ' ';
            ++at;
            continue;
        }
        at += len;
        if (c >= 0x2800 && c <= 0x283F) {
            bytes += kAscii.ch[c - 0x2800];
        } else if (c == BRL_SEPARATOR_PATTERN) {
            bytes += static_cast<char>(BRL_SEPARATOR);
        } else if (c == ' ' || c == '\t') {
            bytes += static_cast<char>(c);
        } else if (IsOtherSpace(c) || c == kIdeographicSpace) {
            bytes += ' ';
        } else if (!(c == kByteOrderMark && i == 0)) {
            faults.push_back({i + 1, CharName(c) + Column(i) +
                                         (c >= 0x2840 && c <= 0x28FF ? " is an eight-dot cell"
                                                                     : " is not a cell") +
                                         ": read as a blank cell"});
            bytes += ' ';
        }
    }
    return bytes;
}

std::string ParseAscii(const std::string& line, Faults& faults) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(line.data());
    std::string bytes;
    bytes.reserve(line.size());
    uint32_t c = 0;
    for (size_t at = 0, i = 0; at < line.size(); ++i) {
        const size_t len = DecodeUtf8Char(s + at, line.size() - at, c);
        const unsigned char first = s[at];
        at += len > 0 ? len : 1;
        if (len > 0 && ((c >= 0x20 && c <= 0x7F) || c == '\t')) {
            bytes += static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
            continue;
        }
        // Form feeds end the pages of a braille-ready file.
        if (len > 0 && ((c == kByteOrderMark && i == 0) || c == '\f')) continue;
        faults.push_back({i + 1, (len == 0 ? ByteName(first) : CharName(c)) + Column(i) +
                                     " is not braille ASCII: read as a blank cell"});
        bytes += ' ';
    }
    return bytes;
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
            PutUtf8(out, kReplacement);
            if (complete != nullptr) *complete = false;
        }
        std::free(utf8);
    }
    return out;
}
