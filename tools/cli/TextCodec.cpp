#include "TextCodec.h"

#include "CellText.h"
#include "Ksc5601Tables.h"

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

bool BeyondAscii(const std::u32string& text) {
    for (char32_t c : text) {
        if (c >= 0x80) return true;
    }
    return false;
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
        const unsigned char b = s[i];
        if (b < 0x80) {
            text += static_cast<char32_t>(b);
            ++i;
            continue;
        }
        size_t len = 1;
        char32_t c = 0;
        if (IsCp949Lead(b) && i + 1 < n && IsCp949Trail(s[i + 1])) {
            len = 2;
            c = KscCodePoint(static_cast<unsigned>(b) << 8 | s[i + 1]);
        }
        if (c == 0) {
            if (bad != nullptr) bad->push_back({text.size(), line.substr(i, len)});
            c = kReplacement;
        }
        text += c;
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
    std::vector<BadBytes> bad;
    const std::u32string text = DecodeText(line, Encoding::kCp949, &bad);
    return bad.empty() && BeyondAscii(text);
}

bool ReadsAsUtf8(const std::string& line) {
    std::vector<InvalidByte> invalid;
    const std::u32string text = DecodeUtf8(line, &invalid);
    return invalid.empty() && BeyondAscii(text);
}
