// Unicode text as the KS C 5601 text of the forward engine: normalisation and one blank for each
// character without a form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KscText.h"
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
        {"é😀\xE0\xB8\x81", "20 20 20", {0, 1, 2}, {0, 1, 2}},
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
