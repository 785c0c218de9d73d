/*
 * Checks how punctuation bytes are turned into text, at three levels. Some tests send whole inputs
 * through the driver and then look at the state it leaves in `info`. Another calls the punctuation
 * and reservation translators directly, where a return of 0 means the byte was declined. The last
 * two check the table of multi-cell marks and its index, first for layout and then through lookups
 * that depend on that layout.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PunList.h"
#include "RevTranslate.h"
#include "TestBytes.h"
#include "TestRevTranslate.h"

namespace {

// GoogleTest builds a new fixture for each test, so no translator state passes between tests.
// Within a test, every `Read` shares `tr`, and `info()` shows what the latest run left.
class RevPunct : public ::testing::Test {
protected:
    std::string Read(const std::string& brl, int* consumed = nullptr) {
        return RevTransText(tr, brl, consumed);
    }
    passinfo& info() { return tr.m_pRevTransMain->info; }
    CRevTranslate tr;
};

}  // namespace

TEST_F(RevPunct, EveryCode) {
    const std::string marks = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    ASSERT_EQ(marks.size(), 32u);
    // The code's offset from 0x80 is its position in `marks`: 0x8D gives 13, which is '.'.
    for (int code = 0x80; code <= 0x9F; ++code) {
        EXPECT_EQ(Read(std::string(1, char(code))), std::string(1, marks[code - 0x80]))
            << std::hex << code;
        EXPECT_EQ(info().prevproc, PREV_PUNCT);
        // `prevchar` is a signed byte, so without the cast 0x8D would compare as -115, not 141.
        EXPECT_EQ(BYTE(info().prevchar), code);
    }
}

TEST_F(RevPunct, Sequences) {
    // `consumed` also counts bytes that write nothing. In "D5 D5 80" the first D5 goes alone and
    // the second takes 80 with it; were the two D5 paired, the 80 left over would print "!".
    const struct {
        const char* brl;
        const char* text;
        int consumed;
    } cases[] = {
        {"8D 8D", "..", 2},
        {"8D 8D 8D", "...", 3},
        {"8D 8D 8D 8D 8D 20 8D", "..... .", 7},
        {"D6 B0 A1", "\xB0\xA1", 3},  // an extension code carries its character
        {"D6 A1 DB 8D", "\xA1\xDB.", 4},
        {"D6 B0", "\xB0", 2},  // the input ends inside the character
        {"D6", "", 1},
        {"D5 81 20", "\" ", 3},  // the termination indicator: a quotation mark
        {"D5 80 8D", ".", 3},    // the ASCII-start indicator writes nothing
        {"D5 20", " ", 2},
        {"D5", "", 1},
        {"D5 D5 80", "", 3},
    };
    for (const auto& c : cases) {
        int consumed = -1;
        EXPECT_EQ(Hex(Read(Unhex(c.brl), &consumed)), Hex(c.text)) << c.brl;
        EXPECT_EQ(consumed, c.consumed) << c.brl;
    }
    Read(Unhex("D6 B0 A1"));
    EXPECT_EQ(info().prevproc, PREV_PUNCT);
    // After an extension code, `prevchar` holds the last byte of the character carried, not the
    // D6.
    EXPECT_EQ(BYTE(info().prevchar), 0xA1);
}

TEST(RevPunctTranslators, Decline) {
    CRevTransPun pun;
    CRevTransReservation res;
    passinfo info{};
    char out[8];
    CByteWriter des(reinterpret_cast<BYTE*>(out), sizeof out);
    for (int b = 1; b < 256; ++b) {
        // The second byte is itself a punctuation code, so a translator that looked past the first
        // byte would be caught.
        const BYTE in[2] = {BYTE(b), 0x80};
        const CByteReader src(in, 2);
        if (b < 0x80 || b > 0x9F) {
            EXPECT_EQ(pun.TransBuho(src, des, &info), 0) << b;
        }
        if (b != 0xD6) {
            EXPECT_EQ(pun.transExtCode(src, des, &info), 0u) << b;
        }
        if (b != 0xD5) {
            EXPECT_EQ(res.TransRev(src, des, &info), 0) << b;
        }
    }
    // One writer serves all the rounds, so a size of 0 shows that no declined call wrote anything.
    EXPECT_EQ(des.size(), 0u);
    EXPECT_EQ(pun.TransBuho(CByteReader(), des, &info), 0);
}

TEST(PunList, Table) {
    // Groups are contiguous; each first cell is braille ASCII.
    std::string seen;
    for (int row = 0; row < PUNLIST_ROWS; ++row) {
        const char cell = punlist[row].cCode;
        ASSERT_TRUE(cell >= 0x21 && cell <= 0x7E) << row;
        ASSERT_NE(punlist[row].cVal, nullptr);
        EXPECT_EQ(punlist[row].cRev4, 0) << row;
        // A new group starts where the cell differs from the row above. The index holds one start
        // and one end per cell, so a cell turning up again later could not be covered by a single
        // range.
        if (row == 0 || cell != punlist[row - 1].cCode) {
            EXPECT_EQ(seen.find(cell), std::string::npos) << "group of " << cell << " split";
            seen += cell;
        }
    }
    EXPECT_EQ(seen, "\"#'*,-/0123456789_");

    IdxKorTable* index = MakePunIndex();
    ASSERT_NE(index, nullptr);
    const IdxKorTable* built = DefaultPunIndex();
    for (int e = 0; e < PUN_INDEX_ENTRIES; ++e) {
        EXPECT_EQ(index[e].ch, built[e].ch);
        EXPECT_EQ(index[e].iStart, built[e].iStart);
        EXPECT_EQ(index[e].iEnd, built[e].iEnd);
    }
    const struct {
        char cell;
        int start, end;
    } groups[] = {{'"', 0, 5}, {'#', 6, 6}, {'-', 18, 30}, {'0', 33, 52}, {'_', 79, 116}};
    for (const auto& g : groups) {
        // Entries are addressed by cell minus 0x21, so '"' (0x22) is entry 1. Both row bounds are
        // inclusive: '#' with 6 and 6 has one row.
        const IdxKorTable& entry = index[g.cell - 0x21];
        EXPECT_EQ(entry.ch, g.cell);
        EXPECT_EQ(entry.iStart, g.start) << g.cell;
        EXPECT_EQ(entry.iEnd, g.end) << g.cell;
    }
    // An empty entry has the bounds 0 and 0, which would also fit a group made of row 0 alone;
    // only `ch` being 0 tells them apart.
    for (char none : {'!', 'a', '~'}) {
        const IdxKorTable& entry = index[none - 0x21];
        EXPECT_EQ(entry.ch, 0);
        EXPECT_EQ(entry.iStart, 0);
        EXPECT_EQ(entry.iEnd, 0);
    }
    FreePunIndex(index);
}

TEST(PunList, Lookup) {
    IdxKorTable* index = MakePunIndex();
    CRevTransPun pun;
    pun.SetRevPunInit(index);
    // The longest match wins, and `follow` leaves out the first cell: "\"11" matches two more
    // cells, "\"1" one, and "\"x" falls back to the bare '"' row with 0.
    const struct {
        const char* cells;
        const char* text;  // null: none
        int follow;        // following cells matched
    } cases[] = {
        // clang-format off
        {"_4",   ".",            1},
        {"0cm",  "cm",           2},
        {"\"11", "\xA1\xA6",     2},  // …
        {"\"1",  ":",            1},
        {"\"",   ",",            0},
        {"\"x",  ",",            0},  // a row without following cells matches
        {"-",    "-",            0},  // row 25
        {"-2",   "--",           1},
        {",--'", "_",            3},
        {",-",   "<",            1},
        {"''''", "\xA1\xA6",     3},
        {"_",    "!",            0},
        {"_`",   "@",            1},
        {"!",    nullptr,        0},  // no group
        {"a",    nullptr,        0},
        {"0",    "\"",           0},
        {"*",    "*",            0},
        // clang-format on
    };
    for (const auto& c : cases) {
        const CByteReader src = CByteReader::FromCString(c.cells);
        const char* text = pun.IsExtentionBuho(src);
        if (!c.text) {
            EXPECT_EQ(text, nullptr) << c.cells;
            continue;
        }
        ASSERT_NE(text, nullptr) << c.cells;
        EXPECT_EQ(Hex(text), Hex(c.text)) << c.cells;
        int follow = -1;
        // The lower-level search takes the index entry, not the cell, and must find the same text;
        // for '_' the entry is 0x5F - 0x21 = 62.
        EXPECT_STREQ(pun.CompNextColum(src, BYTE(c.cells[0]) - 0x21, follow), text);
        EXPECT_EQ(follow, c.follow) << c.cells;
    }
    // Cells outside braille ASCII and entries outside the index give none.
    EXPECT_EQ(pun.IsExtentionBuho(CByteReader::FromCString("\x8D")), nullptr);
    EXPECT_EQ(pun.IsExtentionBuho(CByteReader()), nullptr);
    int follow = 0;
    // -1 and `PUN_INDEX_ENTRIES` are the nearest values outside the valid entries on either side.
    EXPECT_EQ(pun.CompNextColum(CByteReader::FromCString("_4"), -1, follow), nullptr);
    EXPECT_EQ(pun.CompNextColum(CByteReader::FromCString("_4"), PUN_INDEX_ENTRIES, follow),
              nullptr);
    // Without an index handed over, the built-in one serves.
    CRevTransPun builtIn;
    EXPECT_STREQ(builtIn.IsExtentionBuho(CByteReader::FromCString("_8")), "?");
    FreePunIndex(index);
}
