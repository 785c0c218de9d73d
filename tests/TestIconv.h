// The C library's iconv, for checks against an independent CP949 converter.
#ifndef BRAILLE_TESTS_TESTICONV_H
#define BRAILLE_TESTS_TESTICONV_H

#include <iconv.h>

#include <string>

// Owns one iconv descriptor, closed exactly once because copying is deleted, and separately builds
// UTF-8 bytes for single code points. Check ok() before convert(), which uses the descriptor
// untested. One object can serve many inputs in turn.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // True when the whole input converts without error.
    bool convert(const std::string& in, std::string* out) {
        // Null buffers put the descriptor back in its initial shift state, so a previous input
        // that failed halfway cannot affect this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::string src = in;
        std::string buf(4 * in.size() + 16, '\0');
        char* ip = &src[0];
        size_t il = src.size();
        char* op = &buf[0];
        size_t ol = buf.size();
        if (iconv(m_cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return false;
        // A null input writes out any closing shift sequence a stateful encoding needs; op moves
        // on, so the result includes it.
        if (iconv(m_cd, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) return false;
        out->assign(&buf[0], op);
        return true;
    }

private:
    iconv_t m_cd;
};

// The UTF-8 form of code point u (any value up to U+10FFFF, surrogates included).
inline std::string Utf8Of(unsigned u) {
    std::string s;
    if (u < 0x80) {
        s += static_cast<char>(u);
    } else if (u < 0x800) {
        s += static_cast<char>(0xC0 | (u >> 6));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        // U+AC00 gives EA B0 80: the top 4 bits, then two groups of 6.
        s += static_cast<char>(0xE0 | (u >> 12));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (u >> 18));
        s += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    }
    return s;
}

#endif  // BRAILLE_TESTS_TESTICONV_H
