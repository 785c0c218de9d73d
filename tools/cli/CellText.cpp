#include "CellText.h"

#include <cstdio>
#include <cstdlib>

#include "TextCodec.h"
#include "libbraille.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr char32_t kIdeographicSpace = 0x3000;
// The display byte that keeps an English passage ending in a digit apart from Hangul, and the
// pattern braille_to_unicode writes for it (dots 7 and 8).
constexpr unsigned char kSeparator = 0x7F;
constexpr char32_t kSeparatorPattern = 0x28C0;

// Display bytes (0x00-0x7F) as Unicode braille, by the library.
std::string UnicodeOfAscii(const char* bytes, size_t n) {
    std::string out(3 * n, '\0');
    const int got = braille_to_unicode(bytes, n, &out[0], out.size() + 1);
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return out;
}

// The braille-ASCII character of each six-dot cell, in display reading's case: the patterns
// that braille_to_unicode gives the characters 0x20-0x5F.
struct AsciiOfDots {
    char ch[64] = {};
    AsciiOfDots() {
        for (unsigned c = 0x20; c <= 0x5F; ++c) {
            const char byte = static_cast<char>(c);
            const std::string pattern = UnicodeOfAscii(&byte, 1);
            char32_t dots = 0;
            const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern.data());
            if (pattern.empty() || Utf8Char(p, pattern.size(), dots) == 0 || dots < 0x2800 ||
                dots > 0x283F)
                continue;
            const bool lower = c >= 0x40 && c <= 0x5E;
            ch[dots - 0x2800] = static_cast<char>(lower ? c + 0x20 : c);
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

// Only printable ASCII is shown as itself; the rest goes by number, which keeps control characters
// out of the messages.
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

size_t Utf8Char(const unsigned char* s, size_t n, char32_t& c) {
    const unsigned b0 = s[0];
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    size_t follow;
    char32_t least;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        follow = 1, c = b0 & 0x1F, least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        follow = 2, c = b0 & 0x0F, least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        follow = 3, c = b0 & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (n <= follow) return 0;
    for (size_t k = 1; k <= follow; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0;
        c = c << 6 | (s[k] & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return follow + 1;
}

bool IsWellFormedUtf8(const std::string& s) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s.data());
    char32_t c = 0;
    for (size_t i = 0; i < s.size();) {
        if (b[i] < 0x80) {
            ++i;
            continue;
        }
        const size_t len = Utf8Char(b + i, s.size() - i, c);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// Adds one character in one to four bytes: the first byte holds the length and the top bits, and
// each later one six bits. U+2801 gives E2 (2801 >> 12 = 2), A0 and 81.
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

std::u32string DecodeUtf8(const std::string& line, std::vector<InvalidByte>* invalid) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(line.data());
    std::u32string text;
    text.reserve(line.size());
    char32_t u = 0;
    for (size_t i = 0; i < line.size();) {
        const size_t len = Utf8Char(b + i, line.size() - i, u);
        if (len == 0) {
            if (invalid != nullptr) invalid->push_back({text.size(), b[i]});
            text += kReplacement;
            ++i;
        } else {
            text += u;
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
        // Where wchar_t has 16 bits, a character above U+FFFF needs two units: for U+1F600 the
        // rest is F600, which gives D83D and DE00.
        if (sizeof(wchar_t) == 2 && c >= 0x10000) {
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

// U+3000 is not among these, so ParseCells tests for it separately.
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
        if (b < 0x80 && form == CellForm::kUnicode) {
            // A run of cells, separators and control bytes, as the library writes them.
            size_t end = i + 1;
            while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) < 0x80) ++end;
            out += UnicodeOfAscii(bytes.data() + i, end - i);
            i = end - 1;
        } else if (b < 0x20 || b == kSeparator) {
            out += static_cast<char>(b);
        } else if (b < 0x7F) {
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
    char32_t c = 0;
    for (size_t at = 0, i = 0; at < line.size(); ++i) {
        const size_t len = Utf8Char(s + at, line.size() - at, c);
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
        } else if (c == kSeparatorPattern) {
            bytes += static_cast<char>(kSeparator);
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
    char32_t c = 0;
    for (size_t at = 0, i = 0; at < line.size(); ++i) {
        const size_t len = Utf8Char(s + at, line.size() - at, c);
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
