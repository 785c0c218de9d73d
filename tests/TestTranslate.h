// Forward translation of a whole text, shared by the forward test suites.
#ifndef BRAILLE_TESTS_TESTTRANSLATE_H
#define BRAILLE_TESTS_TESTTRANSLATE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Translate.h"
#include "utf8Decoder.h"

// Translates src (no zero byte inside) into a buffer of 16 bytes per source byte, and returns
// the braille code written up to its terminator. *consumed receives Translate's result.
inline std::string TranslateText(CTranslate& tr, const std::string& src, int* consumed = nullptr) {
    std::vector<BYTE> out(src.size() * 16 + 1, 0xEE);
    const int n = tr.Translate(src.c_str(), out.data(), out.size());
    if (consumed) *consumed = n;
    const size_t len = strnlen(reinterpret_cast<const char*>(out.data()), out.size());
    EXPECT_LT(len, out.size()) << "the output is not terminated";
    return std::string(out.begin(), out.begin() + static_cast<ptrdiff_t>(len));
}

// KS C 5601 text of a UTF-8 literal (empty when it does not convert).
inline std::string Ksc(const char* utf8) {
    std::vector<char> out(std::strlen(utf8) * 2 + 2);
    const int n =
        decode_UTF8(reinterpret_cast<const unsigned char*>(utf8),
                    static_cast<int>(std::strlen(utf8)), out.data(), static_cast<int>(out.size()));
    return n < 0 ? std::string() : std::string(out.data(), static_cast<size_t>(n));
}

// UTF-8 of KS C 5601 text (empty when it does not convert).
inline std::string Utf8(const std::string& ksc) {
    unsigned char* out = nullptr;
    int len = 0;
    encode_UTF8(reinterpret_cast<const unsigned char*>(ksc.data()), static_cast<int>(ksc.size()),
                &out, &len);
    std::string s = out ? std::string(reinterpret_cast<char*>(out), static_cast<size_t>(len)) : "";
    std::free(out);
    return s;
}

#endif  // BRAILLE_TESTS_TESTTRANSLATE_H
