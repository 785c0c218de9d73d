/*
 * Checks the table of two-byte KS C 5601 symbols, lead bytes 0xA1 to 0xA9, that gives each code
 * its braille cells and its spoken text. The first test ties a row's position to the code stored
 * in it, which the others rely on when they look rows up by code. Some tests then sweep the whole
 * table for rules on length, character range and termination, while others compare chosen rows
 * with exact values. Speech is also sent through the UTF-8 converters and back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExtAscTable.h"
#include "TestBytes.h"
#include "utf8Decoder.h"

namespace {

// Both bytes count from 0xA1, so 0xA3C1 is row 2, column 32. A byte below 0xA1 would wrap round to
// a huge unsigned index, so callers must pass codes inside the table.
const ExtAsciiTable& row(unsigned code) {
    return extasctable[(code >> 8) - 0xA1][(code & 0xFF) - 0xA1];
}

// The field up to its terminator; the whole array when it has none.
template <size_t N>
std::string field(const char (&f)[N]) {
    return std::string(f, std::find(f, f + N, '\0'));
}

// KS C 5601 text through UTF-8 and back; an unassigned code does not come back.
std::string roundTrip(const std::string& ks) {
    // Starts as null so that the free on the failure path is harmless if no buffer was handed out.
    // On success the buffer belongs to this function, which frees it once it is decoded.
    unsigned char* utf8 = nullptr;
    int len = 0;
    if (encode_UTF8(reinterpret_cast<const unsigned char*>(ks.c_str()), int(ks.size()), &utf8,
                    &len) != 0) {
        std::free(utf8);
        return "(encode failed)";
    }
    std::vector<char> back(ks.size() * 2 + 8);
    const int n = decode_UTF8(utf8, len, back.data(), int(back.size()));
    std::free(utf8);
    return n < 0 ? "(decode failed)" : std::string(back.data(), size_t(n));
}

// Visits 9 * 94 = 846 codes in ascending order. An ASSERT inside f returns from that one call
// only, so the sweep goes on with the next row.
template <typename F>
void forEachRow(F f) {
    for (unsigned c1 = 0xA1; c1 <= 0xA9; ++c1) {
        for (unsigned c2 = 0xA1; c2 <= 0xFE; ++c2) f(c1 * 256 + c2, row(c1 * 256 + c2));
    }
}

TEST(ExtAscTable, EveryRowHoldsItsOwnCode) {
    for (int i = 0; i < kExtAscRows; ++i) {
        for (int j = 0; j < kExtAscColumns; ++j) {
            // Position [2][32] must hold (0xA1 + 2) * 256 + 0xA1 + 32 = 0xA3C1, the inverse of the
            // arithmetic in row().
            EXPECT_EQ(extasctable[i][j].code, DWORD((0xA1 + i) * 256 + 0xA1 + j))
                << "row [" << i << "][" << j << "]";
        }
    }
}

TEST(ExtAscTable, BrailleIsAtMostEightPrintableCellsAndTerminated) {
    int empty = 0;
    size_t longest = 0;
    forEachRow([&](unsigned code, const ExtAsciiTable& r) {
        const std::string b = field(r.braille);
        ASSERT_LE(b.size(), 8u) << std::hex << code;
        for (unsigned char c : b) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << std::hex << code;
        if (b.empty()) ++empty;
        longest = std::max(longest, b.size());
    });
    // Pins the number of rows without cells; 93 of them are 0xA6A2 to 0xA6FE. A row holding a
    // single blank is not empty, so giving or removing cells anywhere changes this count.
    EXPECT_EQ(empty, 189);
    EXPECT_EQ(longest, 8u);
}

TEST(ExtAscTable, FullWidthAsciiRow) {
    for (unsigned i = 0; i < 26; ++i) {
        const std::string letter(1, char('a' + i));
        EXPECT_EQ(field(row(0xA3C1 + i).braille), "," + letter) << "capital " << letter;
        EXPECT_EQ(field(row(0xA3E1 + i).braille), letter) << "small " << letter;
    }
    // Indexed by digit value: zero takes j and one to nine take a to i, so 0xA3B5 is "#e".
    const char* digits = "jabcdefghi";
    for (unsigned i = 0; i < 10; ++i) {
        EXPECT_EQ(field(row(0xA3B0 + i).braille), std::string("#") + digits[i]) << "digit " << i;
    }
}

// Ranges are checked by their first cell only, except the box-drawing row, where all but the first
// code must be empty. 0xA4D4 lies just past the jamo range because its field is a blank.
TEST(ExtAscTable, RowsOfJamoGreekBoxDrawingAndUnits) {
    for (unsigned code = 0xA4A1; code <= 0xA4D3; ++code) {
        EXPECT_EQ(row(code).braille[0], '=') << std::hex << code;
    }
    for (unsigned code = 0xA5C1; code <= 0xA5D8; ++code) {
        EXPECT_EQ(row(code).braille[0], '.') << std::hex << code;
    }
    for (unsigned code = 0xA5E1; code <= 0xA5F8; ++code) {
        EXPECT_EQ(row(code).braille[0], '`') << std::hex << code;
    }
    EXPECT_NE(row(0xA6A1).braille[0], 0);
    for (unsigned code = 0xA6A2; code <= 0xA6FE; ++code) {
        EXPECT_EQ(field(row(code).braille), "") << std::hex << code;
    }
    for (unsigned code = 0xA7A1; code <= 0xA7FE; ++code) {
        const char first = row(code).braille[0];
        EXPECT_TRUE(first == 0 || first == '0') << std::hex << code;
    }
}

TEST(ExtAscTable, TellingBrailleCells) {
    const struct {
        unsigned code;
        const char* braille;
    } cases[] = {
        {0xA1A1, " "},         // ideographic space: a blank cell, not an empty field
        {0xA1A2, "\""},        // a quote character inside the field
        {0xA1A6, ",,,"},       // ellipsis
        {0xA1C9, "0d,c"},      // degree Celsius
        {0xA2DE, "-0,ks-"},    // Korean standard mark
        {0xA2E8, ""},          // unassigned
        {0xA3A4, "@d"},        // full-width dollar
        {0xA3AB, "5"},         // full-width plus
        {0xA4D4, " "},         // Hangul filler
        {0xA5B0, ",i"},        // Roman numeral one
        {0xA6A1, ",'"},        // the only box-drawing symbol with cells
        {0xA7E3, "0rad_/<s"},  // longest: eight cells
        {0xA7EF, "0,c_/0kg"},  // longest: eight cells
        {0xA8A1, ""},          // Latin capital AE has no cells
        {0xA8E7, "#1"},        // circled digit one
        {0xA9FE, ",4"},        // subscript four, last row of the table
    };
    for (const auto& c : cases) {
        EXPECT_EQ(field(row(c.code).braille), c.braille) << std::hex << c.code;
    }
}

// Every speech field is zero-terminated KS C 5601 text of assigned codes, ending with a blank.
TEST(ExtAscTable, SpeechIsTerminatedKsTextEndingWithBlank) {
    forEachRow([](unsigned code, const ExtAsciiTable& r) {
        const std::string s = field(r.speech);
        // An unterminated field comes back from field() at full array size, so a strictly smaller
        // size proves the terminator. The next check rules out empty text before back() is called,
        // and also a lone blank.
        ASSERT_LT(s.size(), sizeof r.speech) << std::hex << code << " has no terminator";
        ASSERT_GE(s.size(), 2u) << std::hex << code;
        EXPECT_EQ(s.back(), ' ') << std::hex << code;
        for (size_t i = 0; i < s.size(); ++i) {
            const unsigned char lead = s[i];
            if (lead < 0x80) {
                EXPECT_GE(lead, 0x20) << std::hex << code;
                continue;
            }
            // Needed before the trail byte is read: a lead byte in last place has no partner.
            ASSERT_LT(i + 1, s.size()) << std::hex << code << " ends inside a character";
            const unsigned char trail = s[++i];
            EXPECT_TRUE(lead >= 0xA1 && lead <= 0xFE && trail >= 0xA1 && trail <= 0xFE)
                << std::hex << code << ": " << Hex(s);
        }
        // A pair can lie within the byte ranges and still be unassigned; only the round trip shows
        // that. Hex keeps a failure message readable, since the raw bytes are not UTF-8.
        EXPECT_EQ(Hex(roundTrip(s)), Hex(s)) << std::hex << code;
    });
}

TEST(ExtAscTable, TellingSpeechRows) {
    const struct {
        unsigned code;
        const char* speech;
    } cases[] = {
        {0xA1A1, "\xBA\xF3\xC4\xAD\xB1\xE2\xC8\xA3 "},                          // "빈칸기호 "
        {0xA1A3, "\xB0\xED\xB8\xAE\xC1\xA1 "},                                  // "고리점 "
        {0xA1A6, "\xC1\xD9\xC0\xD3\xC7\xA5 "},                                  // "줄임표 "
        {0xA1BE, "\xC7\xC3\xB7\xAF\xBD\xBA\xB8\xB6\xC0\xCC\xB3\xCA\xBD\xBA "},  // "플러스마이너스 "
        {0xA3C1, "\xC0\xFC\xB0\xA2 \xB4\xEB\xB9\xAE\xC0\xDA a "},  // "전각 대문자 a "
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Hex(field(row(c.code).speech)), Hex(c.speech)) << std::hex << c.code;
    }
}

}  // namespace
