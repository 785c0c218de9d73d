#include "TextCodec.h"

#include "CellText.h"
#include "Ksc5601Tables.h"
#include "StringUtils.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsCp949Lead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

bool IsCp949Trail(unsigned char b) {
    return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

// The CP949 code of a character outside ASCII, or 0.
unsigned Cp949Of(char32_t c) {
    if (c > 0xFFFF) return 0;
    const unsigned code = KscOfCodePoint(static_cast<unsigned>(c));
    if (code != 0) return code;
    // The two codes that code page 949 added to its main band.
    if (c == 0x20AC) return 0xA2E6;
    if (c == 0x00AE) return 0xA2E7;
    return 0;
}

// The CP949 character that starts the n > 0 bytes at s: its length (1 or 2) in len and the
// character, 0 when they stand for none.
char32_t Cp949Char(const unsigned char* s, size_t n, size_t& len) {
    len = 1;
    if (s[0] < 0x80) return s[0];
    if (!IsCp949Lead(s[0]) || n < 2 || !IsCp949Trail(s[1])) return 0;
    len = 2;
    return KscCodePoint(static_cast<unsigned>(s[0]) << 8 | s[1]);
}

void PutUtf8(std::string& out, char32_t c) {
    const wchar_t w = static_cast<wchar_t>(c);
    AppendUtf8(&w, 1, out);
}

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

bool ParseEncoding(const std::string& name, Encoding& encoding) {
    const std::string n = Lower(name);
    if (n == "utf-8" || n == "utf8") {
        encoding = Encoding::kUtf8;
    } else if (n == "cp949" || n == "euc-kr" || n == "euckr" || n == "uhc") {
        encoding = Encoding::kCp949;
    } else {
        return false;
    }
    return true;
}

std::u32string DecodeText(const std::string& line, Encoding encoding, std::vector<BadBytes>* bad) {
    if (encoding == Encoding::kUtf8) {
        std::vector<InvalidByte> invalid;
        std::u32string text = DecodeUtf8(line, bad != nullptr ? &invalid : nullptr);
        if (bad != nullptr) {
            for (const InvalidByte& b : invalid)
                bad->push_back({b.index, std::string(1, static_cast<char>(b.byte))});
        }
        return text;
    }
    const unsigned char* s = reinterpret_cast<const unsigned char*>(line.data());
    const size_t n = line.size();
    std::u32string text;
    text.reserve(n);
    for (size_t i = 0; i < n;) {
        size_t len = 1;
        char32_t c = Cp949Char(s + i, n - i, len);
        if (c == 0 && s[i] != 0) {
            if (bad != nullptr) bad->push_back({text.size(), line.substr(i, len)});
            c = kReplacement;
        }
        text += c;
        i += len;
    }
    return text;
}

std::string DecodeTextAsUtf8(std::string line, Encoding encoding, std::vector<BadBytes>* bad) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(line.data());
    const size_t n = line.size();
    if (encoding == Encoding::kUtf8) {
        // Most lines are well-formed: checked first, kept as they are.
        if (WellFormedUtf8(line.data(), n, nullptr) == n) return line;
        std::string text;
        text.reserve(n + n / 2);
        uint32_t u = 0;
        for (size_t i = 0, index = 0; i < n; ++index) {
            const size_t len = DecodeUtf8Char(s + i, n - i, u);
            if (len == 0) {
                if (bad != nullptr) bad->push_back({index, line.substr(i, 1)});
                PutUtf8(text, kReplacement);
                ++i;
            } else {
                text.append(line, i, len);
                i += len;
            }
        }
        return text;
    }
    std::string text;
    text.reserve(n + n / 2);
    for (size_t i = 0, index = 0; i < n; ++index) {
        size_t len = 1;
        char32_t c = Cp949Char(s + i, n - i, len);
        if (c == 0 && s[i] != 0) {
            if (bad != nullptr) bad->push_back({index, line.substr(i, len)});
            c = kReplacement;
        }
        if (c == 0)
            text += '\0';
        else
            PutUtf8(text, c);
        i += len;
    }
    return text;
}

std::string EncodeText(const std::u32string& text, Encoding encoding, size_t* unwritten,
                       size_t* firstUnwritten) {
    if (encoding == Encoding::kUtf8) return EncodeUtf8(text);
    std::string out;
    out.reserve(text.size() * 2);
    size_t missing = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        const unsigned code = Cp949Of(c);
        if (code == 0) {
            if (missing++ == 0 && firstUnwritten != nullptr) *firstUnwritten = i;
            out += '?';
            continue;
        }
        out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
    }
    if (unwritten != nullptr) *unwritten = missing;
    return out;
}

bool ReadsAsCp949(const std::string& line) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(line.data());
    bool beyond = false;
    for (size_t i = 0, len = 1; i < line.size(); i += len) {
        if (Cp949Char(s + i, line.size() - i, len) == 0 && s[i] != 0) return false;
        beyond = beyond || s[i] >= 0x80;
    }
    return beyond;
}

bool ReadsAsUtf8(const std::string& line) {
    bool beyond = false;
    for (unsigned char c : line) beyond = beyond || c >= 0x80;
    return beyond && WellFormedUtf8(line.data(), line.size(), nullptr) == line.size();
}
