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

#endif  // BRAILLE_TESTS_TESTBYTES_H
