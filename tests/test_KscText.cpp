// Unicode text as the KS C 5601 text of the forward engine: normalisation and one blank for each
// character without a form.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Decompositions.h"
#include "Ksc5601Tables.h"
#include "KscText.h"
#include "StringUtils.h"
#include "TestBytes.h"

namespace {

struct Case {
    const char* utf8;
    const char* ksc;  // hex
    std::vector<uint32_t> charOfByte;
    std::vector<size_t> blanks;
};

TEST(KscText, Utf8Text) {
    const Case cases[] = {
        {"a가", "61 B0 A1", {0, 1, 1}, {}},
        // A character without a form is one blank, however long its UTF-8.
        {"ƀ😀\xE0\xB8\x81", "20 20 20", {0, 1, 2}, {0, 1, 2}},
        {"Ж\xE3\x81\x82\xE3\x82\xA2", "AC A8 AA A2 AB A2", {0, 0, 1, 1, 2, 2}, {}},
        // Conjoining jamo: L V, L V T, and a precomposed L V with T.
        {"\u1100\u1161", "B0 A1", {0, 0}, {}},
        {"\u1112\u1161\u11AB.", "C7 D1 2E", {0, 0, 3}, {}},
        {"\uAC00\u11A8", "B0 A2", {0, 0}, {}},
        // What does not compose stays apart: a lone L, a lone V, T after a syllable with a final,
        // and L L V.
        {"\u1100a", "20 61", {0, 1}, {0}},
        {"\u1161", "20", {0}, {0}},
        {"\uAC01\u11A8", "B0 A2 20", {0, 0, 1}, {1}},
        {"\u1100\u1100\u1161", "20 B0 A1", {0, 1, 1}, {0}},
        {"\u115F\u1161", "20 20", {0, 1}, {0, 1}},  // fillers are no leading jamo
        // A byte-order mark is dropped at the start only.
        {"\xEF\xBB\xBF가", "B0 A1", {1, 1}, {}},
        {"가\xEF\xBB\xBF", "B0 A1 20", {0, 0, 1}, {1}},
        {"\xEF\xBB\xBF\xEF\xBB\xBF", "20", {1}, {1}},
        // Each byte that begins no character is one character without a form.
        {"a\xFF\xC3(\xED\xA0\x80", "61 20 20 28 20 20 20", {0, 1, 2, 3, 4, 5, 6}, {1, 2, 4, 5, 6}},
        {"\xF0\x9F\x98", "20 20 20", {0, 1, 2}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        const std::string in(c.utf8);
        std::string ksc;
        std::vector<uint32_t> charOfByte;
        std::vector<size_t> blanks;
        Utf8ToKscText(in.data(), in.size(), ksc, &charOfByte, &blanks);
        EXPECT_EQ(Hex(ksc), Hex(Unhex(c.ksc))) << Hex(in);
        EXPECT_EQ(charOfByte, c.charOfByte) << Hex(in);
        EXPECT_EQ(blanks, c.blanks) << Hex(in);
    }
}

// A character that code page 949 lacks is written as its decomposition where every character of
// it is in code page 949; each byte of it comes from that one character.
TEST(KscText, Decompositions) {
    struct DecompositionCase {
        const char* utf8;
        const char* ksc;  // hex
        std::vector<uint32_t> charOfByte;
        std::vector<size_t> blanks, decomposed;
    };
    const DecompositionCase cases[] = {
        {"café", "63 61 66 65", {0, 1, 2, 3}, {}, {3}},
        {"Åǖ", "41 75", {0, 1}, {}, {0, 1}},  // recursive: ǖ is ü and a macron
        {"aﬃb", "61 66 66 69 62", {0, 1, 1, 1, 2}, {}, {1}},
        {"\U0001D400\u00A0x", "41 20 78", {0, 1, 2}, {}, {0, 1}},  // 𝐀, the no-break space
        // Recursion stops at a character of code page 949: ㌘ is グラム with its voiced グ, the
        // half-width ﾡ the compatibility jamo ㄱ.
        {"\u3318\uFFA1", "AB B0 AB E9 AB E0 A4 A1", {0, 0, 0, 0, 0, 0, 1, 1}, {}, {0, 1}},
        // Characters of code page 949 stay themselves, decomposable or not: Å (the angstrom
        // sign), ², a full-width a, a compatibility ideograph.
        {"\u212B\u00B2\uFF41\uF900", "A1 CA A9 F7 A3 E1 CB D0", {0, 0, 1, 1, 2, 2, 3, 3}, {}, {}},
        // No decomposition into code page 949: ⅕ keeps its fraction slash, ¯ is a space and a
        // mark, a combining mark alone decomposes into nothing.
        {"\u2155\u00AFe\u0301", "20 20 65 20", {0, 1, 2, 3}, {0, 1, 3}, {}},
    };
    for (const DecompositionCase& c : cases) {
        std::string ksc;
        std::vector<uint32_t> charOfByte;
        std::vector<size_t> blanks, decomposed;
        CKscText text(ksc, &charOfByte, &blanks, &decomposed);
        const std::string in(c.utf8);
        const std::wstring wide = Utf8ToWide(in);
        for (size_t i = 0; i < wide.size(); ++i) text.Put(static_cast<uint32_t>(wide[i]), i);
        text.Finish();
        EXPECT_EQ(Hex(ksc), Hex(Unhex(c.ksc))) << c.utf8;
        EXPECT_EQ(charOfByte, c.charOfByte) << c.utf8;
        EXPECT_EQ(blanks, c.blanks) << c.utf8;
        EXPECT_EQ(decomposed, c.decomposed) << c.utf8;
    }
}

// The generated table agrees with the library's own code-set tables: its characters ascend and
// lack a KS C 5601 form, and every character of every decomposition has one.
TEST(KscText, DecompositionTableAgreesWithTheCodeSetTables) {
    const size_t count = sizeof kDecomposedChars / sizeof kDecomposedChars[0];
    size_t longest = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t u = kDecomposedChars[i];
        if (i > 0) {
            EXPECT_LT(kDecomposedChars[i - 1], u) << i;
        }
        EXPECT_EQ(KscOfCodePoint(u), 0u) << std::hex << u;
        const uint16_t* chars = nullptr;
        const size_t n = Decomposition(u, &chars);
        ASSERT_GE(n, 1u) << std::hex << u;
        longest = std::max(longest, n);
        for (size_t k = 0; k < n; ++k) {
            EXPECT_TRUE((chars[k] >= 0x01 && chars[k] < 0x80) || KscOfCodePoint(chars[k]) != 0)
                << std::hex << u << " " << chars[k];
        }
        // Its neighbours have none.
        if (i + 1 == count || kDecomposedChars[i + 1] != u + 1) {
            EXPECT_EQ(Decomposition(u + 1, &chars), 0u) << std::hex << u + 1;
        }
    }
    EXPECT_EQ(longest, kLongestDecomposition);
    const uint16_t* chars = nullptr;
    EXPECT_EQ(Decomposition(0, &chars), 0u);
    EXPECT_EQ(Decomposition(0xFFFFFFFFu, &chars), 0u);
}

TEST(KscText, WideText) {
    struct WideCase {
        std::wstring text;
        const char* ksc;
        std::vector<size_t> blanks;
    };
    const WideCase cases[] = {
        // Surrogate pairs, as UTF-16 units in 32-bit wide characters, are one character.
        {std::wstring(L"a") + wchar_t(0xD83D) + wchar_t(0xDE00) + L"b", "61 20 62", {1}},
        {std::wstring(1, wchar_t(0xDE00)) + wchar_t(0xD83D), "20 20", {0, 1}},
        {std::wstring(L"\uAC00") + wchar_t(0xD800), "B0 A1 20", {1}},
        {std::wstring(L"a") + wchar_t(0) + L"b", "61 20 62", {1}},
        {std::wstring(L"a") + static_cast<wchar_t>(-5) + wchar_t(0x110000), "61 20 20", {1, 2}},
        {std::wstring(L"\uFEFF\u1100\u1161"), "B0 A1", {}},
    };
    for (const WideCase& c : cases) {
        std::string ksc;
        std::vector<size_t> blanks;
        WideToKscText(c.text.data(), c.text.size(), ksc, &blanks);
        EXPECT_EQ(Hex(ksc), Hex(Unhex(c.ksc))) << c.ksc;
        EXPECT_EQ(blanks, c.blanks) << c.ksc;
    }
}

}  // namespace
