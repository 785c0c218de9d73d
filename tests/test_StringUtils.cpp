/*
 * Tables and single checks for string trimming, replacement, byte-to-character conversion, ASCII
 * lowercasing, the point type built from an LPARAM and the two UTF-8 converters. Most tests hold a
 * local Case table and run each row through the function under test, so a new case is usually one
 * new row. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "StringUtils.h"
#include "Types.h"

namespace {

TEST(Trim, RemovesOnlyTheSixWhitespaceCharacters) {
    struct Case {
        std::wstring in, left, right, both;
    };
    const Case cases[] = {
        {L" \t abc \r\n", L"abc \r\n", L" \t abc", L"abc"},
        {L"   ", L"", L"", L""},
        {L"", L"", L"", L""},
        {L"\v\fa b\t", L"a b\t", L"\v\fa b", L"a b"},
        {L"\v\fa\u3000b\t", L"a\u3000b\t", L"\v\fa\u3000b", L"a\u3000b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ltrimmed(c.in), c.left);
        EXPECT_EQ(rtrimmed(c.in), c.right);
        EXPECT_EQ(trimmed(c.in), c.both);
        // The in-place forms change their argument, so each works on its own copy and must agree
        // with the copying form checked above.
        std::wstring l = c.in, r = c.in, b = c.in;
        ltrim(l);
        rtrim(r);
        trim(b);
        EXPECT_EQ(l, c.left);
        EXPECT_EQ(r, c.right);
        EXPECT_EQ(b, c.both);
    }
    // Ideographic and no-break spaces, characters whose low byte is a whitespace code, and the
    // controls next to the whitespace range stay.
    const std::wstring kept[] = {
        {0x3000, L'a', 0x00A0}, {0xAC20, L'a', 0xAC09}, {0x0120, L'x', 0x010D}, {0x08, L'x', 0x0E}};
    // 0xAC20 ends in 0x20 and 0xAC09 in 0x09: a check that narrowed the character to a byte would
    // strip both.
    for (const std::wstring& k : kept) EXPECT_EQ(trimmed(k), k);
}

// The result is searched again after a replacement. In "aab" the "ab" at index 1 gives "aba",
// whose "ab" at index 0 then gives "baa".
TEST(ReplaceAll, ReplacesUntilNoOccurrenceIsLeft) {
    struct Case {
        const wchar_t* s;
        const wchar_t* oldStr;
        const wchar_t* newStr;
        const wchar_t* want;
    };
    const Case cases[] = {
        {L"a=b=c", L"=", L"", L"abc"},
        {L"x", L"y", L"z", L"x"},
        {L"", L"a", L"b", L""},
        {L"abc", L"", L"X", L"abc"},
        {L"aabb", L"ab", L"", L""},  // joined neighbours form new occurrences
        {L"aaabbb", L"ab", L"", L""},
        {L"aab", L"ab", L"ba", L"baa"},  // a new occurrence starts before the replacement
        {L"abcabc", L"bc", L"X", L"aXaX"},
        {L"\xAC00\xAC01", L"\xAC01", L"\xB098", L"\xAC00\xB098"},
        // newStr containing oldStr: one pass, no endless loop.
        {L"aXa", L"a", L"aa", L"aaXaa"},
        {L"abab", L"ab", L"ab", L"abab"},
        {L"aaa", L"a", L"ba", L"bababa"},
        {L"xy", L"y", L"yy", L"xyy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replaceAll(c.s, c.oldStr, c.newStr), c.want)
            << "replacing in " << testing::PrintToString(std::wstring(c.s));
    }
    // A null search string leaves the text alone, as an empty one does. A null replacement acts as
    // an empty one, so "b" is deleted.
    EXPECT_EQ(replaceAll(L"abc", nullptr, L"x"), L"abc");
    EXPECT_EQ(replaceAll(L"abc", L"b", nullptr), L"ac");
}

TEST(ChangeInt, KeepsTheLowEightBits) {
    EXPECT_EQ(changeInt(0x41), L"A");
    EXPECT_EQ(changeInt(0x141), L"A");
    // 0x1B0 keeps 0xB0 and -1 keeps 0xFF. For 0x100 the result is one zero character, not an empty
    // string, hence the constructor with a count.
    EXPECT_EQ(changeInt(0x1B0), std::wstring(1, L'\x00B0'));
    EXPECT_EQ(changeInt(-1), std::wstring(1, L'\x00FF'));
    EXPECT_EQ(changeInt(0x100), std::wstring(1, L'\0'));
}

TEST(Strlwr, LowersOnlyAsciiCapitals) {
    // The neighbours of the letter ranges, [ @ and `, must stay. So must 0xC1 and 0xDA, which are
    // 'A' and 'Z' with the high bit set.
    char s[] = "ABC\xB0\xA1Z[@`az\xC1\xDA";
    EXPECT_EQ(strlwr(s), s);
    EXPECT_STREQ(s, "abc\xB0\xA1z[@`az\xC1\xDA");
    char empty[] = "";
    EXPECT_EQ(strlwr(empty), empty);
    EXPECT_EQ(strlwr(nullptr), nullptr);
}

TEST(CPointTest, SplitsLparamIntoSignedHalves) {
    struct Case {
        LPARAM value;
        LONG x, y;
    };
    // The low 16 bits are x and the next 16 are y, each with its own sign. In 5 * 65536 + 65535
    // the low half 0xFFFF is -1, and y stays 5.
    const Case cases[] = {
        {2 * 65536 + 3, 3, 2},       {-65536, 0, -1}, {5 * 65536 + 65535, -1, 5},
        {0x7FFF8000, -32768, 32767}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        const CPoint p(c.value);
        EXPECT_EQ(p.x, c.x) << c.value;
        EXPECT_EQ(p.y, c.y) << c.value;
    }
    const CPoint origin;
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
}

TEST(CPointTest, Comparison) {
    const CPoint a(3, 2);
    const POINT same{3, 2};
    // Each of these points differs from a in one coordinate only, so a comparison that skipped x
    // or y would fail.
    const POINT otherX{4, 2};
    const POINT otherY{3, 1};
    EXPECT_TRUE(a == same);
    EXPECT_FALSE(a != same);
    EXPECT_FALSE(a == otherX);
    EXPECT_TRUE(a != otherX);
    EXPECT_TRUE(a != otherY);
    EXPECT_TRUE(a == CPoint(2 * 65536 + 3));
}

TEST(WideToUtf8Test, EncodesUntilACharacterWithoutUtf8Form) {
    struct Case {
        std::wstring text;
        std::string utf8;
    };
    // The valid rows sit on both sides of each change in length: 0x7F and 0x80, 0x7FF and 0x800,
    // 0xFFFF and 0x10000. In the rows that stop, the "b" after the bad character must not appear.
    const Case cases[] = {
        {L"", ""},
        {L"a\u00E9\u20AC", "a\xC3\xA9\xE2\x82\xAC"},
        {std::wstring(1, wchar_t(0x7F)) + wchar_t(0x80) + wchar_t(0x7FF) + wchar_t(0x800),
         "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80"},
        {std::wstring(1, wchar_t(0xFFFF)) + wchar_t(0x10000) + wchar_t(0x10FFFF),
         "\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {std::wstring(L"a") + wchar_t(0xD800) + L"b", "a"},
        {std::wstring(L"a") + wchar_t(0xDFFF) + L"b", "a"},
        {std::wstring(L"a") + wchar_t(0x110000) + L"b", "a"},
        {std::wstring(L"a") + static_cast<wchar_t>(-2) + L"b", "a"},
        {std::wstring(L"a") + wchar_t(0) + L"b", "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(WideToUtf8(c.text), c.utf8);
}

TEST(Utf8ToWideTest, DecodesUntilAByteThatBeginsNoWellFormedSequence) {
    struct Case {
        std::string utf8;
        std::wstring text;
    };
    // What was decoded before the bad byte is kept, here "a". Some literals are split before "b"
    // because it would be read as another digit of the hex escape. The row with a zero byte gives
    // its length, or the string would end at that byte.
    const Case cases[] = {
        {"", L""},
        {"a\xC3\xA9\xE2\x82\xAC\xEA\xB0\x80", L"a\u00E9\u20AC\uAC00"},
        {"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80",
         std::wstring(1, wchar_t(0x7F)) + wchar_t(0x80) + wchar_t(0x7FF) + wchar_t(0x800)},
        {std::string("a\0b", 3), L"a"},
        {"a\xC0\xA0"
         "b",
         L"a"},                       // overlong blank
        {"a\xE0\x80\x80", L"a"},      // overlong zero
        {"a\xED\xA0\x80", L"a"},      // surrogate
        {"a\xF4\x90\x80\x80", L"a"},  // above U+10FFFF
        {"a\xE2\x82", L"a"},          // cut short
        {"a\x80", L"a"},              // stray continuation byte
        {"a\xC3"
         "b",
         L"a"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.utf8), c.text) << c.utf8;
    // Round trip over every scalar value class.
    const std::wstring all = std::wstring(L"\u0041\u07FF\uFFFD") +
                             (sizeof(wchar_t) == 4 ? std::wstring(1, wchar_t(0x10FFFF)) : L"");
    EXPECT_EQ(Utf8ToWide(WideToUtf8(all)), all);
}

}  // namespace
