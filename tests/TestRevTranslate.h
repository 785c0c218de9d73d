// Backward translation of braille code, shared by the backward test suites.
#ifndef BRAILLE_TESTS_TESTREVTRANSLATE_H
#define BRAILLE_TESTS_TESTREVTRANSLATE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RevTranslate.h"

// Reads the braille code brl (no zero byte inside) back into a buffer of 10 bytes per input
// byte, and returns the text written up to its terminator. *consumed receives RevTrans's result.
inline std::string RevTransText(CRevTranslate& tr, const std::string& brl,
                                int* consumed = nullptr) {
    std::vector<char> out(brl.size() * 10 + 1, '\xEE');
    const int n =
        tr.RevTrans(reinterpret_cast<const BYTE*>(brl.data()), brl.size(), out.data(), out.size());
    if (consumed) *consumed = n;
    const size_t len = strnlen(out.data(), out.size());
    EXPECT_LT(len, out.size()) << "the output is not terminated";
    return std::string(out.data(), len);
}

#endif  // BRAILLE_TESTS_TESTREVTRANSLATE_H
