// The predicates on braille code that display reading and measuring use.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "BrailleTransMain.h"
#include "TestBytes.h"

namespace {

// A zero-terminated copy of the bytes given in hex.
struct Line {
    explicit Line(const char* hex) {
        const std::string s = Unhex(hex);
        bytes.assign(s.begin(), s.end());
        bytes.push_back(0);
    }
    BYTE* data() { return bytes.data(); }
    int size() const { return static_cast<int>(bytes.size()) - 1; }
    std::vector<BYTE> bytes;
};

struct PosCase {
    const char* line;
    int p;
    bool expected;
};

// A position, with or without a wide unit there.
struct WideCase {
    const char* line;
    int p;
    bool wide;
    bool expected;
};

class DisplayPredicates : public ::testing::Test {
protected:
    CBrailleTransMain tm;
};

TEST_F(DisplayPredicates, IsFirstEng) {
    const WideCase cases[] = {
        {"A1 20 61 62", 2, false, true},         // Korean before, across a blank
        {"61 62", 1, false, false},              // English before
        {"61", 0, false, false},                 // nothing Korean around
        {"61 20 A1", 0, false, true},            // Korean after
        {"61 D6 A3 A1 20 A1", 0, false, true},   // the wide code is passed over
        {"D6 A3 A1 61", 3, false, false},        // Hangul-like bytes of a wide code are no Korean
        {"A1 D8 84 61 D8 85", 3, false, false},  // the start of an undefined-cell block
        {"A1 D7 82 61", 3, false, true},         // markers are passed over
        {"A1 C0 61", 2, false, true},            // digits are passed over
        {"D5 80", 1, false, false},              // not an English cell
        {"A1 D6 A3 C1", 1, false, false},        // a wide letter needs bWide
        {"A1 D6 A3 C1", 1, true, true},
        {"D6 A3 C1 A1", 0, true, true},  // forwards after the three bytes of the code
        {"A1 61", 2, false, false},      // at the end
        {"A1 61", 5, false, false},      // past the end
        {"61 A1", -3, false, true},      // a negative position counts as 0
        {"", 0, true, false},
    };
    for (const WideCase& c : cases) {
        Line line(c.line);
        EXPECT_EQ(tm.IsFirstEng(c.p, line.data(), c.wide), c.expected) << c.line << " @" << c.p;
    }
}

TEST_F(DisplayPredicates, IsLastEng) {
    const WideCase cases[] = {
        {"61", 0, false, false},           // the end of the string
        {"61 20 20 A1", 0, false, true},   // Hangul after blanks
        {"61 62 A1", 0, false, false},     // more English first
        {"61 8D A1", 0, false, false},     // a punctuation code first
        {"61 D5 80 A1", 0, false, false},  // a reservation first
        {"61 D5 81 A1", 0, false, false},
        {"61 D5 20 A1", 0, false, true},     // not a reservation: skipped
        {"61 D6 A3 C1 A1", 0, false, true},  // a wide code is skipped
        {"61 D6 A3 C1", 0, false, false},
        {"61 C0 7F 0A A1", 0, false, true},  // digits, separators, controls are skipped
        {"D6 A3 C1 A1", 0, false, false},    // not an English cell
        {"D6 A3 C1 A1", 0, true, true},
        {"61 A1", -1, false, false},
        {"61 A1", 4, false, false},
    };
    for (const WideCase& c : cases) {
        Line line(c.line);
        EXPECT_EQ(tm.IsLastEng(c.p, line.data(), c.wide), c.expected) << c.line << " @" << c.p;
    }
}

TEST_F(DisplayPredicates, IsNumberSign) {
    const PosCase cases[] = {
        {"C0", 0, true},               // at the start
        {"20 C0", 1, true},            // after a blank
        {"A1 C0", 1, true},            // after Hangul
        {"C0 C1", 1, false},           // inside a number
        {"C0 8B C1", 2, false},        // across a comma
        {"C0 8C C1", 2, false},        // hyphen
        {"C0 8D C1", 2, false},        // full stop
        {"C0 8F C1", 2, false},        // colon
        {"C0 2C C1", 2, false},        // ASCII comma
        {"C0 87 C1", 2, true},         // another mark after a digit
        {"8B C0", 1, true},            // a mark at the start
        {"23 C0", 1, true},            // '#' at the start
        {"A1 8B C0", 2, true},         // a mark after something else
        {"FC C0", 1, false},           // after the Korean number sign
        {"C0 D6 A1 A4 C1", 4, false},  // a number after a middle dot after a number
        {"A1 D6 A1 A4 C1", 4, true},
        {"D6 A3 C0 C1", 3, true},     // after a wide code
        {"D6 A3 C0 8D C1", 4, true},  // a mark after a wide code
        {"C0", -1, false},
    };
    for (const PosCase& c : cases) {
        Line line(c.line);
        EXPECT_EQ(tm.IsNumberSign(line.data(), c.p), c.expected) << c.line << " @" << c.p;
    }
}

TEST_F(DisplayPredicates, IsAddNumberSignAfterBuho) {
    for (const int ch :
         {0xC0, 0xC5, 0xC9, 0x8B, 0x8C, 0x8D, 0x8F, int(','), int('-'), int('.'), int(':')}) {
        EXPECT_FALSE(tm.IsAddNumberSignAfterBuho(ch)) << std::hex << ch;
    }
    for (const int ch :
         {0x80, 0x8E, 0x90, 0xBF, 0xCA, 0x20, int('a'), int(';'), int('/'), 0, 0x1C0}) {
        EXPECT_TRUE(tm.IsAddNumberSignAfterBuho(ch)) << std::hex << ch;
    }
}

TEST_F(DisplayPredicates, IsLogicPun) {
    struct Case {
        const char* line;
        int q;
        UINT grade;
        int code;
        const wchar_t* logic;  // null: left unchanged
    };
    const Case cases[] = {
        {"34", 0, 1, 0x8D, L"4"},       {"34", 0, 0, 0x8D, L"4"},
        {"61", 0, 1, 0, nullptr},       {"22", 0, 1, 0x94, L"8"},
        {"22", 0, 0, 0, nullptr},       {"37 27", 1, 1, 0x98, nullptr},
        {"37 27", 1, 0, 0x86, nullptr}, {"27", 0, 1, 0x86, nullptr},
        {"2D", 0, 2, 0x8C, nullptr},    {"2F", 0, 0, 0x8E, L"_/"},
        {"2F", 0, 1, 0, nullptr},       {"30", 0, 1, 0x81, L"8"},
        {"30", 0, 2, 0, nullptr},       {"31", 0, 0, 0x8B, L"\""},
        {"32", 0, 1, 0x90, L";2"},      {"33", 0, 2, 0x8F, L"\"1"},
        {"2E", 0, 1, 0x8D, nullptr},    {"36", 0, 0, 0x80, L"6"},
        {"37", 0, 1, 0x88, nullptr},    {"2C 38", 1, 1, 0x86, nullptr},
        {"38", 0, 1, 0x94, L"8"},       {"38", 0, 0, 0, nullptr},
        {"5F", 0, 1, 0x9A, L"__"},      {"60", 0, 1, 0x95, L"_`"},
        {"7E", 0, 1, 0x99, L"_~"},      {"7E", 0, 0, 0, nullptr},
        {"34", 1, 1, 0, nullptr},       {"34", -1, 1, 0, nullptr},
        {"8D", 0, 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        Line line(c.line);
        tm.m_nDisplayGradeofBrl = c.grade;
        std::wstring logic = L"unchanged";
        EXPECT_EQ(tm.IsLogicPun(c.q, line.data(), logic), c.code)
            << c.line << " @" << c.q << " grade " << c.grade;
        EXPECT_EQ(logic, c.logic ? c.logic : L"unchanged") << c.line << " grade " << c.grade;
    }
}

TEST_F(DisplayPredicates, IsSpecialChar) {
    const PosCase cases[] = {
        {"61 D5 80", 1, true}, {"D5 80", 0, false}, {"61 D5 81", 1, false}, {"D5 80", 1, true},
        {"D5 81", 1, true},    {"61 80", 1, false}, {"D6", 0, true},        {"D7", 0, true},
        {"D8", 0, true},       {"82", 0, true},     {"83", 0, true},        {"D8 84", 1, true},
        {"D8 85", 1, true},    {"84", 0, false},    {"61 85", 1, false},    {"61", 0, false},
        {"D6", 1, false},      {"D6", -1, false},
    };
    for (const PosCase& c : cases) {
        Line line(c.line);
        EXPECT_EQ(tm.IsSpecialChar(c.p, line.data()), c.expected) << c.line << " @" << c.p;
    }
}

TEST_F(DisplayPredicates, CapitalsAndArchaicLetters) {
    const PosCase upper[] = {
        {"2C 2C 61 D6 A3 C1", 3, true},      // a run of capitals is open
        {"2C 61 D6 A3 C1", 2, false},        // a single capital sign
        {"2C 2C 20 61 D6 A3 C1", 4, false},  // the run belongs to another word
        {"2C 2C", 1, true},
        {"61", 0, false},
        {"2C 2C", -1, false},
    };
    for (const PosCase& c : upper) {
        Line line(c.line);
        EXPECT_EQ(tm.CheckUpper(line.data(), c.p), c.expected) << c.line << " @" << c.p;
    }
    const PosCase word[] = {
        {"61 62 63", 1, true},          {"61 D6 A4 D6 62", 4, false},  // 0xA4D6 is archaic
        {"D6 A4 D6 20 61", 4, true},                                   // in another word
        {"61 20 D6 A4 D6", 0, true},    {"61 20 D6 A4 D6", 2, false},
        {"D6 A4 A1", 0, true},  // a modern letter
        {"D6 A4 F0 D6 A4 F5", 0, true}, {"D6 A4 F6", 0, false},
        {"D6 A4 FE", 0, false},         {"D6 A4 EF", 0, false},
    };
    for (const PosCase& c : word) {
        Line line(c.line);
        EXPECT_EQ(tm.CheckWord(line.data(), c.p, line.size()), c.expected) << c.line << " @" << c.p;
    }
    // Past the end of int, too: the last word only.
    Line last("D6 A4 D6 20 61");
    EXPECT_TRUE(tm.CheckWord(last.data(), INT_MAX, last.size()));
}

TEST_F(DisplayPredicates, WideLetterWords) {
    const PosCase english[] = {
        {"D6 A3 C1", 0, true},
        {"D6 A3 C1 D6 A3 E2 20", 0, true},   // more wide letters up to a blank
        {"D6 A3 C1 A1", 0, true},            // up to Korean
        {"D6 A3 C1 61", 0, false},           // an English cell after
        {"D6 A3 C1 D6 A1 A1", 0, false},     // another wide code after
        {"61 D6 A3 C1", 1, true},            // English cells before
        {"D6 A3 C1 61 D6 A3 C2", 4, false},  // English between two wide letters
        {"D6 A3 E1 61 D6 A3 E2", 4, false},
        {"D6 A3 C1 D6 A3 C2", 3, true},
        {"A1 D6 A3 C1", 1, false},  // Korean before
        {"20 D6 A3 C1", 1, true},
        {"D6 A5 C1 D6 A3 C1", 3, false},  // a Greek letter is no wide Latin letter here
    };
    for (const PosCase& c : english) {
        Line line(c.line);
        EXPECT_EQ(tm.CheckWordEnglish(line.data(), c.p, line.size()), c.expected)
            << c.line << " @" << c.p;
    }
    const PosCase prev[] = {
        {"D6 A3 C1 61", 3, true},  {"D6 A3 C1 61", 2, false}, {"D6 A5 C1 61", 3, true},
        {"D6 A5 F9 61", 3, false}, {"D6 A3 FB 61", 3, false}, {"D6 A4 C1 61", 3, false},
    };
    for (const PosCase& c : prev) {
        Line line(c.line);
        EXPECT_EQ(tm.CheckEngPrevWide(line.data(), c.p, line.size()), c.expected)
            << c.line << " @" << c.p;
    }
    const PosCase next[] = {
        // The three bytes after p: p is the last byte of a unit.
        {"D6 A3 C1 D6 A3 FA", 2, true},  {"D6 A3 C1 D6 A5 F8", 2, true}, {"61 D6 A3 C1", 0, true},
        {"D6 A3 C1 D6 A3 FA", 0, false}, {"D6 A3 C1 D6 A3", 2, false},   {"D6 A3 C1 61", 2, false},
        {"D6 A3 C1 D6 A3 E0", 2, false},
    };
    for (const PosCase& c : next) {
        Line line(c.line);
        EXPECT_EQ(tm.CheckEngNextWide(line.data(), c.p, line.size()), c.expected)
            << c.line << " @" << c.p;
    }
    const PosCase cont[] = {
        {"D6 A3 C1 2E 61", 5, true},   // back over ASCII to a wide letter
        {"D6 A3 C1 8D", 4, true},      // over a full-stop code
        {"D6 A3 C1 A1 61", 5, false},  // Korean on the way
        {"D6 A3 C1 8B", 4, false},     // another punctuation code
        {"D6 A5 D8 20", 4, true},     {"61", 1, false}, {"D6 A3 C1", 0, false},
    };
    for (const PosCase& c : cont) {
        Line line(c.line);
        EXPECT_EQ(tm.CheckEngPrevWideContinue(line.data(), c.p), c.expected)
            << c.line << " @" << c.p;
    }
}

}  // namespace
