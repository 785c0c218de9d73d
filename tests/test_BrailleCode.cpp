/*
 * Checks the braille code tables and lookups against values worked out here from dot numbers and
 * character order. DotBits turns the reference cells of kCellDots into bit masks, which are
 * compared with BrailleAsciiDots; KeyBits then reorders the bits that BrailleAsciiDots gives to
 * rebuild the key table, so a wrong cell can fail both tests. The other tests use literal codes
 * and, for punctuation and digits, go both ways between character and code.
 */
#include <gtest/gtest.h>

#include <string>

#include "BrailleCode.h"

namespace {

// North American Braille ASCII, 0x20-0x5F, as dot numbers.
const char* const kCellDots[64] = {
    "",      "2346",  "5",    "3456", "1246", "146",    "12346", "3",     // space ! " # $ % & '
    "12356", "23456", "16",   "346",  "6",    "36",     "46",    "34",    // ( ) * + , - . /
    "356",   "2",     "23",   "25",   "256",  "26",     "235",   "2356",  // 0-7
    "236",   "35",    "156",  "56",   "126",  "123456", "345",   "1456",  // 8 9 : ; < = > ?
    "4",     "1",     "12",   "14",   "145",  "15",     "124",   "1245",  // @ A-G
    "125",   "24",    "245",  "13",   "123",  "134",    "1345",  "135",   // H-O
    "1234",  "12345", "1235", "234",  "2345", "136",    "1236",  "2456",  // P-W
    "1346",  "13456", "1356", "246",  "1256", "12456",  "45",    "456",   // X-Z [ \ ] ^ _
};

// Dot n sets bit n - 1: "146" gives 0x01 + 0x08 + 0x20 = 0x29, and an empty string gives 0.
int DotBits(const char* dots) {
    int bits = 0;
    for (; *dots; ++dots) bits |= 1 << (*dots - '1');
    return bits;
}

// Moves each dot to its key bit: dots 3456 of '#' give 0x02 + 0x20 + 0x40 + 0x80 = 0xE2. Bits 0x01
// and 0x10 stay clear for the caller.
int KeyBits(int dotBits) {
    static const int kKey[6] = {0x08, 0x04, 0x02, 0x20, 0x40, 0x80};
    int key = 0;
    for (int d = 0; d < 6; ++d) {
        if (dotBits & (1 << d)) key |= kKey[d];
    }
    return key;
}

}  // namespace

TEST(BrailleCode, CellsFollowBrailleAscii) {
    for (int ch = 0x20; ch <= 0x7E; ++ch) {
        // 0x60 to 0x7E share the cells of 0x40 to 0x5E: 'a', 0x61, is looked up as 0x41, entry 33,
        // which is dot 1.
        const int expected = DotBits(kCellDots[(ch >= 0x60 ? ch - 0x20 : ch) - 0x20]);
        EXPECT_EQ(BrailleAsciiDots(ch), expected) << "character 0x" << std::hex << ch;
    }
    EXPECT_EQ(BrailleAsciiDots(0x7F), 0);
    EXPECT_EQ(BrailleAsciiDots(0x1F), 0);
}

TEST(BrailleCode, KeyTableFollowsItsRule) {
    for (int row = 0; row < 95; ++row) {
        const int ch = 0x20 + row;
        ASSERT_EQ(nKeyToCharValue[row][1], ch);
        // A space has no dots and would give key 0, so it has a bit of its own.
        int key = ch == 0x20 ? 0x10 : KeyBits(BrailleAsciiDots(ch));
        // This bit tells apart two characters with the same cell: 'A' is 0x09 and 'a' is 0x08. The
        // range stops before '_', whose partner 0x7F has no row.
        if (ch >= 0x40 && ch <= 0x5E) key |= 0x01;
        EXPECT_EQ(nKeyToCharValue[row][0], key) << "character " << char(ch);
    }
    // The row after the 95 characters closes the table with -1 in both columns.
    EXPECT_EQ(nKeyToCharValue[95][0], -1);
    EXPECT_EQ(nKeyToCharValue[95][1], -1);
}

TEST(BrailleCode, KeyLookups) {
    struct Case {
        unsigned key;
        int ch;
    } cases[] = {{0x10, ' '}, {0x09, 'A'}, {0x08, 'a'},     {0x20, '`'}, {0x21, '@'},
                 {0xE0, '_'}, {0x60, '~'}, {0x61, '^'},     {0xE2, '#'}, {0xC2, '0'},
                 {0x11, 0},   {0x00, 0},   {0xFFFFFFFFu, 0}};
    for (const Case& c : cases) EXPECT_EQ(KeyToCharValue(c.key), c.ch) << std::hex << c.key;
    EXPECT_EQ(CharToKeyValue('a'), 0x08);
    EXPECT_EQ(CharToKeyValue(0x7F), -1);
    EXPECT_EQ(CharToKeyValue(0x1F), -1);
}

TEST(BrailleCode, PunctuationCodesInAsciiOrder) {
    const std::string marks = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    ASSERT_EQ(marks.size(), 32u);
    for (size_t k = 0; k < marks.size(); ++k) {
        EXPECT_EQ(PunctCode(BYTE(marks[k])), 0x80 + k) << marks[k];
        EXPECT_EQ(PunctChar(0x80 + unsigned(k)), marks[k]);
        EXPECT_TRUE(IsAsciiPunct(BYTE(marks[k])));
    }
    EXPECT_EQ(PunctCode('{'), 0x9C);
    EXPECT_EQ(PunctCode('`'), 0x9B);
    EXPECT_EQ(PunctCode('a'), 0);
    EXPECT_EQ(PunctChar(0xA0), 0);
    for (unsigned b = 0; b < 256; ++b) {
        if (marks.find(char(b)) == std::string::npos) {
            EXPECT_FALSE(IsAsciiPunct(b)) << b;
        }
    }
}

// Codes run from '1' to '9' and then '0', so '0' has the highest, 0xC9, not the lowest.
TEST(BrailleCode, DigitCodes) {
    EXPECT_EQ(DigitCode('1'), 0xC0);
    EXPECT_EQ(DigitCode('9'), 0xC8);
    EXPECT_EQ(DigitCode('0'), 0xC9);
    EXPECT_EQ(DigitCode('a'), 0);
    for (char d = '0'; d <= '9'; ++d) EXPECT_EQ(DigitChar(DigitCode(d)), d);
    EXPECT_EQ(DigitChar(0xCA), 0);
}

TEST(BrailleCode, HangulCellClassAsRead) {
    // 0xA0 and 0xFC are written forward but are not Hangul cells as read.
    const unsigned in[] = {0xA1, 0xBF, 0xCA, 0xD2, 0xDC, 0xFB, 0xFD, 0xFE};
    const unsigned out[] = {0xA0, 0xC0, 0xC9, 0xD3, 0xD5, 0xD6, 0xDB, 0xFC, 0xFF, 0x7F};
    for (unsigned b : in) EXPECT_TRUE(IsHangulCell(b)) << std::hex << b;
    for (unsigned b : out) EXPECT_FALSE(IsHangulCell(b)) << std::hex << b;
}
