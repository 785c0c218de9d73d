#include "TextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "CellText.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsCp949Lead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

bool IsCp949Trail(unsigned char b) {
    return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

// Code page 949 as the C library's iconv converts it, in tables made on first use: every
// character of the code page is one of the Basic Multilingual Plane and two bytes long.
class Cp949 {
public:
    static const Cp949& Tables() {
        static const Cp949 tables;
        return tables;
    }
    bool Available() const { return m_available; }
    // The character of a lead and a trail byte, or 0.
    char32_t Decode(unsigned char lead, unsigned char trail) const {
        return IsCp949Lead(lead) ? m_decode[(lead - 0x81u) << 8 | trail] : 0;
    }
    // The code of a character outside ASCII (lead byte first), or 0.
    unsigned Encode(char32_t c) const {
        if (c > 0xFFFF) return 0;
        std::call_once(m_encodeMade, [this] { MakeEncode(); });
        return m_encode[c];
    }

private:
    Cp949() : m_decode(0x7E << 8) {
        iconv_t cd = iconv_open("UTF-8", "CP949");
        m_available = cd != reinterpret_cast<iconv_t>(-1);
        if (!m_available) return;
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x41; trail <= 0xFE; ++trail) {
                if (!IsCp949Trail(static_cast<unsigned char>(trail))) continue;
                const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                std::string out;
                const char32_t c = Convert(cd, in, 2, out) ? OneChar(out) : 0;
                m_decode[(lead - 0x81) << 8 | trail] = static_cast<char16_t>(c <= 0xFFFF ? c : 0);
            }
        }
        iconv_close(cd);
    }
    void MakeEncode() const {
        m_encode.assign(0x10000, 0);
        if (!m_available) return;
        iconv_t cd = iconv_open("CP949", "UTF-8");
        if (cd == reinterpret_cast<iconv_t>(-1)) return;
        std::string in, out;
        for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            in.clear();
            PutUtf8(in, c);
            if (Convert(cd, in.data(), in.size(), out) && out.size() == 2)
                m_encode[c] = static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                                    static_cast<unsigned char>(out[1]));
        }
        iconv_close(cd);
    }
    // Whether iconv converts the n bytes at in, whole, into out.
    static bool Convert(iconv_t cd, const char* in, size_t n, std::string& out) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char src[8];
        char dst[16];
        std::copy(in, in + n, src);
        char* ip = src;
        char* op = dst;
        size_t il = n, ol = sizeof dst;
        if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return false;
        if (iconv(cd, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) return false;
        out.assign(dst, op);
        return true;
    }
    // The character of UTF-8 that holds exactly one, or 0.
    static char32_t OneChar(const std::string& utf8) {
        char32_t c = 0;
        const unsigned char* b = reinterpret_cast<const unsigned char*>(utf8.data());
        return !utf8.empty() && Utf8Char(b, utf8.size(), c) == utf8.size() ? c : 0;
    }

    bool m_available = false;
    std::vector<char16_t> m_decode;  // by (lead - 0x81) << 8 | trail
    mutable std::once_flag m_encodeMade;
    mutable std::vector<uint16_t> m_encode;  // by character
};

// The CP949 code of a character outside ASCII, or 0.
unsigned Cp949Of(char32_t c) {
    return Cp949::Tables().Encode(c);
}

// The CP949 character that starts the n > 0 bytes at s: its length (1 or 2) in len and the
// character, 0 when they stand for none.
char32_t Cp949Char(const unsigned char* s, size_t n, size_t& len) {
    len = 1;
    if (s[0] < 0x80) return s[0];
    if (!IsCp949Lead(s[0]) || n < 2 || !IsCp949Trail(s[1])) return 0;
    len = 2;
    return Cp949::Tables().Decode(s[0], s[1]);
}

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

bool Cp949Available() {
    return Cp949::Tables().Available();
}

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
        if (IsWellFormedUtf8(line)) return line;
        std::string text;
        text.reserve(n + n / 2);
        char32_t u = 0;
        for (size_t i = 0, index = 0; i < n; ++index) {
            const size_t len = Utf8Char(s + i, n - i, u);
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

size_t Cp949Length(const unsigned char* s, size_t n) {
    size_t len = 1;
    return Cp949Char(s, n, len) != 0 || s[0] == 0 ? len : 0;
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
    return beyond && IsWellFormedUtf8(line);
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
        const unsigned char trail = i + 1 < ksc.size() ? static_cast<unsigned char>(ksc[++i]) : 0;
        const char32_t c = IsCp949Trail(trail) ? Cp949::Tables().Decode(b, trail) : 0;
        if (c != 0) {
            PutUtf8(out, c);
        } else {
            PutUtf8(out, kReplacement);
            if (complete != nullptr) *complete = false;
        }
    }
    return out;
}
