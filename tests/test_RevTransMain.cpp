#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "RevTranslate.h"
#include "TestBytes.h"
#include "TestRevTranslate.h"

namespace {

struct Case {
    const char* brl;   // braille code, hex
    const char* text;  // expected text, hex
    bool spaced;       // undefined cells written with spaces
};

class RevDriver : public ::testing::Test {
protected:
    std::string Read(const char* hex, int* consumed = nullptr) {
        return RevTransText(tr, Unhex(hex), consumed);
    }
    passinfo& info() { return tr.m_pRevTransMain->info; }
    CRevTranslate tr;
};

}  // namespace

TEST_F(RevDriver, Bytes) {
    const Case cases[] = {
        {"", "", false},
        {"0D 0A", "0D 0A", false},
        {"20 20 7F 20", "20 20 20", false},  // the separator code is dropped
        {"7F", "", false},
        {"01 8D", "2E", false},        // a single 0x01 is stepped over
        {"01 01 8D", "01 2E", false},  // the second is a control byte
        {"02 03 09 8D", "02 03 09 2E", false},
        {"D7 8D", "40 2E", false},  // the at-sign code takes one byte
        {"D7 82", "40 23", false},
        {"D8 8D 8D", "2E 2E", false},  // 0xD8 not opening a block goes alone
        {"D3 8D 8D", "2E", false},     // no class: dropped with the byte after it
        {"A0 8D 8D", "2E", false},
        {"FF 8D", "", false},
        {"D9", "", false},
        {"FC", "", false},  // a number sign with nothing after it
        {"8D 8D 8D 8D 20", "2E 2E 2E 2E 20", false},
        // Undefined-cell blocks: a and l in two blocks, then a and '.' in one.
        {"D8 84 61 D8 85 D8 84 6C D8 85", "5E 31 2C 31 32 33 5E", false},
        {"D8 84 61 D8 85 D8 84 6C D8 85", "31 2C 20 31 20 32 20 33", true},
        {"D8 84 61 2E D8 85", "5E 31 34 36 5E", false},
        {"D8 84 61 2E D8 85", "31 34 20 36", true},
        {"D8 84 20 3D D8 85 8D", "5E 30 31 32 33 34 35 36 5E 2E", false},
        {"D8 84 61", "5E 31 5E", false},  // no end marker: the block runs to the end
        {"D8 84", "5E 5E", false},
        {"D8 84 61 9F 7F D8 85", "5E 31 5E", false},  // bytes that are no cell write nothing
    };
    for (const Case& c : cases) {
        tr.SetUndefined(c.spaced);
        int consumed = -1;
        EXPECT_EQ(Hex(Read(c.brl, &consumed)), Hex(Unhex(c.text)))
            << c.brl << (c.spaced ? " (spaced)" : "");
        EXPECT_EQ(consumed, int(Unhex(c.brl).size())) << c.brl;
    }
}

TEST_F(RevDriver, State) {
    Read("8D 0D 0A");
    EXPECT_EQ(info().prevproc, PREV_START);
    EXPECT_EQ(BYTE(info().prevchar), 0x0A);
    Read("20 7F");
    EXPECT_EQ(info().prevproc, PREV_SPACE);
    EXPECT_EQ(BYTE(info().prevchar), 0x7F);
    Read("D7");
    EXPECT_EQ(info().prevproc, PREV_PUNCT);
    EXPECT_EQ(BYTE(info().prevchar), 0x95);
    Read("D8 84 61 D8 85");
    EXPECT_EQ(info().prevproc, PREV_PUNCT);
    tr.SetUndefined(true);
    Read("20 D8 84 61 D8 85");
    EXPECT_EQ(info().prevproc, PREV_SPACE);  // the spaced form leaves it
    // Each translation starts in Korean; a paragraph break restores the script of the text.
    info().glomode = 0;
    info().locmode = 0;
    Read("8D");
    EXPECT_EQ(info().glomode, 1);
    EXPECT_EQ(info().locmode, 1);
    info().glomode = 0;
    char out[8] = {};
    CByteWriter des(reinterpret_cast<BYTE*>(out), sizeof out);
    EXPECT_EQ(tr.m_pRevTransMain->TransParagraph(CByteReader::FromCString("\n\r8"), des, &info()),
              2);
    EXPECT_EQ(info().locmode, 0);
    EXPECT_STREQ(out, "\n\r");
}

TEST_F(RevDriver, Classes) {
    auto type = [](BYTE b) { return CRevTransMain::FindCharType(CByteReader(&b, 1), 0); };
    struct Range {
        int first, last, type;
    } ranges[] = {
        {0x00, 0x00, REV_NONE},      {0x01, 0x09, REV_CONTROL},   {0x0A, 0x0A, REV_PARAGRAPH},
        {0x0B, 0x0C, REV_CONTROL},   {0x0D, 0x0D, REV_PARAGRAPH}, {0x0E, 0x1F, REV_CONTROL},
        {0x20, 0x20, REV_SPACE},     {0x21, 0x22, REV_ENGLISH},   {0x23, 0x23, REV_NUMBER},
        {0x24, 0x7E, REV_ENGLISH},   {0x7F, 0x7F, REV_SPACE},     {0x80, 0x9F, REV_PUNCT},
        {0xA0, 0xA0, REV_NONE},      {0xA1, 0xBF, REV_HANGUL},    {0xC0, 0xC9, REV_NUMBER},
        {0xCA, 0xD2, REV_HANGUL},    {0xD3, 0xD4, REV_NONE},      {0xD5, 0xD5, REV_RESERVATION},
        {0xD6, 0xD6, REV_EXTENSION}, {0xD7, 0xD7, REV_ATSIGN},    {0xD8, 0xD8, REV_UNDEFINED},
        {0xD9, 0xDB, REV_NONE},      {0xDC, 0xFB, REV_HANGUL},    {0xFC, 0xFC, REV_NUMBER},
        {0xFD, 0xFE, REV_HANGUL},    {0xFF, 0xFF, REV_NONE},
    };
    int covered = 0;
    for (const Range& r : ranges) {
        for (int b = r.first; b <= r.last; ++b, ++covered) {
            EXPECT_EQ(type(BYTE(b)), r.type) << std::hex << b;
        }
    }
    EXPECT_EQ(covered, 256);
    // Past the end of the input there is no byte.
    const BYTE a = 'a';
    EXPECT_EQ(CRevTransMain::FindCharType(CByteReader(&a, 1), 1), REV_NONE);
}

TEST(RevUndefString, DotNumbers) {
    EXPECT_EQ(CRevTransMain::GetUndefString(' '), L"0");
    EXPECT_EQ(CRevTransMain::GetUndefString('a'), L"1");
    EXPECT_EQ(CRevTransMain::GetUndefString('A'), L"1");  // dot 7 gives no digit
    EXPECT_EQ(CRevTransMain::GetUndefString('='), L"123456");
    EXPECT_EQ(CRevTransMain::GetUndefString('#'), L"3456");
    EXPECT_EQ(CRevTransMain::GetUndefString('_'), L"456");
    EXPECT_EQ(CRevTransMain::GetUndefString('`'), L"4");
    EXPECT_EQ(CRevTransMain::GetUndefString(0x7F), L"");
    EXPECT_EQ(CRevTransMain::GetUndefString(0x1F), L"");
}

TEST_F(RevDriver, PrevEnglish) {
    CRevTransMain& m = *tr.m_pRevTransMain;
    const std::string src = "ab, cd";
    m.prevSrcChars = CByteReader::FromCString(src.c_str());
    const struct {
        int8_t prevproc;
        int index;
        bool expect;
    } cases[] = {
        {PREV_PUNCT, 4, true},   // three back: 'b'
        {PREV_PUNCT, 5, false},  // three back: ','
        {PREV_PUNCT, 2, false},  // too close to the start
        {PREV_SPACE, 3, true},   // two back: 'b'
        {PREV_SPACE, 4, false},  // two back: ','
        {PREV_SPACE, 1, false}, {PREV_HANGUL, 5, false}, {PREV_START, 5, false},
    };
    for (const auto& c : cases) {
        m.info.prevproc = c.prevproc;
        m.prevSrcIndex = c.index;
        EXPECT_EQ(m.IsPrevEnglish(), c.expect) << int(c.prevproc) << " " << c.index;
    }
}

// Undefined cells in the spaced form give 11 bytes per cell, more than the 10 per input byte
// that callers allocate: the text is cut at the buffer.
TEST_F(RevDriver, OutputCutAtTheBuffer) {
    tr.SetUndefined(true);
    std::string brl = Unhex("D8 84") + std::string(100, '=') + Unhex("D8 85");
    const size_t size = brl.size() * 10 + 1;
    std::vector<char> out(size + 64, '\x5A');
    const int n =
        tr.RevTrans(reinterpret_cast<const BYTE*>(brl.data()), brl.size(), out.data(), size);
    EXPECT_LE(n, int(brl.size()));
    const size_t len = strnlen(out.data(), size);
    ASSERT_LT(len, size);
    EXPECT_GT(len, size - 16);
    for (size_t i = size; i < out.size(); ++i) ASSERT_EQ(out[i], '\x5A') << i;

    // A buffer of one byte holds the terminator only; none at all is refused.
    char one = 'x';
    EXPECT_EQ(tr.RevTrans(reinterpret_cast<const BYTE*>("\x8D"), &one, 1), 0);
    EXPECT_EQ(one, 0);
    EXPECT_EQ(tr.RevTrans(reinterpret_cast<const BYTE*>("\x8D"), nullptr, 10), 0);
    EXPECT_EQ(tr.RevTrans(nullptr, out.data(), 10), 0);
    EXPECT_EQ(out[0], 0);
}

// Arbitrary bytes of any length: the loop ends, reads only the input and writes only the
// buffer (the sanitizer build checks the accesses).
TEST_F(RevDriver, ArbitraryBytes) {
    std::mt19937 rng(20261218);
    for (int round = 0; round < 3000; ++round) {
        const size_t n = rng() % 64 + 1;
        std::vector<BYTE> brl(n);
        for (BYTE& b : brl) b = BYTE(rng() % 255 + 1);
        tr.SetUndefined(rng() % 2 == 0);
        tr.SetRevTransOption(rng() % 3);
        const size_t size = round % 4 == 0 ? rng() % 8 + 1 : n * 10 + 1;
        std::vector<char> out(size);
        const int used = tr.RevTrans(brl.data(), brl.size(), out.data(), size);
        ASSERT_GE(used, 0);
        ASSERT_LE(used, int(n));
        ASSERT_LT(strnlen(out.data(), size), size);
        if (size == n * 10 + 1 && !tr.m_pRevTransMain->info.bUndefinedChar) {
            ASSERT_EQ(used, int(n)) << Hex(brl);
        }
    }
}

// Inputs with English cells are read to their end.
TEST_F(RevDriver, EnglishCellsEnd) {
    for (const char* brl : {"abc", "#a-b", "!\"$%&'()*+,-./:;<=>?@[\\]^_`{|}~", "a\x8D"}) {
        int consumed = -1;
        Read(Hex(brl).c_str(), &consumed);
        EXPECT_EQ(consumed, int(std::strlen(brl))) << brl;
    }
}
