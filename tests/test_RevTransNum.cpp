#include <gtest/gtest.h>

#include <string>

#include "RevTranslate.h"
#include "TestBytes.h"
#include "TestRevTranslate.h"

namespace {

struct Case {
    const char* brl;  // braille code, hex
    const char* text;
    int consumed;  // by the number translator
};

// The number translator alone: what it writes and consumes.
std::string Number(const std::string& brl, int grade, int* consumed) {
    CRevTransNum num;
    passinfo info{};
    info.grade = grade;
    char out[64] = {};
    CByteWriter des(reinterpret_cast<BYTE*>(out), sizeof out);
    *consumed = num.TransNumber(CByteReader::FromCString(brl.c_str()), des, &info);
    return out;
}

template <size_t N>
void ExpectNumbers(const Case (&cases)[N], int grade) {
    for (const Case& c : cases) {
        int consumed = -1;
        EXPECT_EQ(Number(Unhex(c.brl), grade, &consumed), c.text) << c.brl;
        EXPECT_EQ(consumed, c.consumed) << c.brl;
    }
}

}  // namespace

TEST(RevNumber, Grade1) {
    const Case cases[] = {
        {"23 61 62 63", "123", 4},
        {"23 61 6A", "10", 3},
        {"23 6A", "0", 2},
        {"23 41", "1", 2},        // capitals count
        {"C0 C1 C9", "120", 3},   // digit codes need no number sign
        {"C0 61 62 63", "1", 1},  // letters are no digits without a sign
        {"23 61 2D C1", "1-2", 4},
        {"23 61 2D 33", "1-3", 4},
        {"23 61 2D 62", "1", 2},  // a hyphen not before a digit ends the number
        {"23 61 2F", "1st", 3},
        {"23 61 2F 20", "1st", 3},
        {"23 61 2F 62", "1", 2},       // no ordinal before a letter
        {"23 61 23 61 62", "112", 5},  // a second number sign is consumed
        {"23", "", 1},
        {"FC", "", 1},
        {"FC 62", "2", 2},
        {"23 20 61", "", 1},   // a sign before a space does not carry over
        {"23 E0 BC", "", 1},   // the Hangul cell is left to the driver
        {"23 61 31", "1", 2},  // an ASCII digit not after a hyphen ends the number
        {"23 61 2E 62", "1", 2},
        {"23 6B", "", 1},  // k is no digit
        {"61", "", 0},
        {"20", "", 0},
    };
    ExpectNumbers(cases, 1);
}

TEST(RevNumber, Grade2) {
    const Case cases[] = {
        {"23 61 62", "#ab", 3},  // sign and letters as they stand
        {"C0", "1", 1},
        {"FC C0", "", 0},  // the Korean number sign stops the number at once
        {"23 7A 21 C1", "#z!2", 4},
        {"23 61 2D C2 20", "#a-3", 4},
    };
    ExpectNumbers(cases, 2);
}

TEST(RevNumber, ThroughTheDriver) {
    CRevTranslate tr;
    EXPECT_EQ(RevTransText(tr, Unhex("23 61 62 63 20 C0 C9 8D")), "123 10.");
    EXPECT_EQ(tr.m_pRevTransMain->info.prevproc, PREV_PUNCT);
    EXPECT_EQ(RevTransText(tr, Unhex("FC 61 62")), "12");
    EXPECT_EQ(tr.m_pRevTransMain->info.prevproc, PREV_NUMBER);
    EXPECT_EQ(BYTE(tr.m_pRevTransMain->info.prevchar), 0x62);
    EXPECT_EQ(RevTransText(tr, Unhex("23 61 2F")), "1st");
    // A number sign before a Hangul cell is consumed; the cell is read as Hangul.
    EXPECT_EQ(RevTransText(tr, Unhex("23 E0 BC")), "\xB0\xA1");      // 가
    EXPECT_EQ(RevTransText(tr, Unhex("C2 7F E3 AA")), "3\xB3\xE2");  // 3년
    tr.SetRevTransOption(2);
    // The Korean number sign is declined by every translator and dropped with the byte after.
    EXPECT_EQ(RevTransText(tr, Unhex("FC C0 C1")), "2");
    EXPECT_EQ(RevTransText(tr, Unhex("23 61 62 20 C0")), "#ab 1");
}
