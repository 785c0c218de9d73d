// Byte-string helpers shared by the test suites.
#ifndef BRAILLE_TESTS_TESTBYTES_H
#define BRAILLE_TESTS_TESTBYTES_H

#include <cstdio>
#include <string>
#include <vector>

// "41 B0 A1 ": each byte as two upper-case hex digits and a space.
inline std::string Hex(const unsigned char* p, size_t n) {
    std::string s;
    char buf[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02X ", p[i]);
        s += buf;
    }
    return s;
}
inline std::string Hex(const std::vector<unsigned char>& b) {
    return Hex(b.data(), b.size());
}
inline std::string Hex(const std::string& s) {
    return Hex(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

// The bytes of a text of hex pairs separated by blanks ("E0 BC" -> "\xE0\xBC").
inline std::string Unhex(const char* hex) {
    std::string s;
    unsigned v = 0;
    int digits = 0;
    for (const char* p = hex;; ++p) {
        const char c = *p;
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
        if (d >= 0) {
            v = v * 16 + unsigned(d);
            if (++digits == 2) {
                s += char(v);
                v = 0;
                digits = 0;
            }
        }
        if (c == 0) break;
    }
    return s;
}

// A zero-terminated copy of braille code, for the functions that take a mutable pointer.
struct Code {
    explicit Code(const std::string& s) : bytes(s.begin(), s.end()) { bytes.push_back(0); }
    unsigned char* data() { return bytes.data(); }
    int size() const { return static_cast<int>(bytes.size()) - 1; }
    std::vector<unsigned char> bytes;
};

#endif  // BRAILLE_TESTS_TESTBYTES_H
