// Display sizing and word wrap at the level of the front end: GetDisplaySize measures cells,
// GetWordWrapSize finds the start of the next line, AutoWordWrap cuts a text into lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BrailleCode.h"
#include "BrailleTransMain.h"
#include "TestBytes.h"
#include "libbraille.h"

namespace {

std::string Narrow(const std::wstring& w) {
    std::string s;
    for (const wchar_t c : w) s += static_cast<uint32_t>(c) < 0x100 ? static_cast<char>(c) : '?';
    return s;
}

// A small deterministic generator (xorshift), the same on every platform.
class Random {
public:
    explicit Random(uint32_t seed) : m_state(seed != 0 ? seed : 1) {}
    uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    size_t Below(size_t n) { return Next() % n; }

private:
    uint32_t m_state;
};

class WordWrap : public ::testing::Test {
protected:
    void SetUp() override { tm.OpenTranslator(); }

    void Grade(UINT grade, UINT fileType = 601) {
        tm.SetDisplayGradeofBrl(grade);
        tm.SetFileType(fileType);
    }

    int MeasuredEnd(const std::string& code, int start, int icnt, int y = 0) {
        Code c(code);
        CPoint end(-7, -7);
        tm.GetDisplaySize(CPoint(start, y), end, icnt, c.data(), c.size());
        EXPECT_EQ(end.y, y) << Hex(code);
        return end.x;
    }

    // The cells the unit at l (ending at last) takes when measured: the largest cell count whose
    // measurement ends at last. The unit must be followed by another.
    int Width(const std::string& code, int l, int last) {
        int width = 0;
        for (int k = 1; k <= 16; ++k) {
            if (MeasuredEnd(code, l, k) == last) width = k;
        }
        EXPECT_GT(MeasuredEnd(code, l, width + 1), last) << Hex(code) << ": no unit after";
        return width;
    }

    // GetWordWrapSize from start; the next start, or -1 for m_ptNull.
    int NextStart(const std::string& code, int start, int icnt) {
        Code c(code);
        CPoint next(0, 0);
        const BOOL more = tm.GetWordWrapSize(CPoint(start, 0), next, icnt, c.data(), c.size());
        if (!more) {
            EXPECT_TRUE(next == tm.m_ptNull) << Hex(code) << " from " << start;
            return -1;
        }
        EXPECT_EQ(next.y, 0);
        return next.x;
    }

    std::string Wrap(const std::string& code, int cells) {
        Code c(code);
        tm.SetCellCount(cells);
        return Narrow(tm.AutoWordWrap(c.data()));
    }

    CBrailleTransMain tm;
};

struct WidthCase {
    const char* code;  // hex
    int l;
    int last;
    int width;
};

TEST_F(WordWrap, UnitWidths) {
    const WidthCase cases[] = {
        {"D5 80 E0", 0, 1, 2},
        {"D5 81 E0", 0, 1, 2},
        {"D5 41 E0", 0, 0, 0},           // not a reservation: one byte
        {"D6 A3 C1 E0", 0, 2, 2},        // ",a"
        {"E0 D6 A1 A6 E0", 1, 3, 5},     // " ,,, "
        {"D6 A1 A6 E0", 0, 2, 4},        // ",,, "
        {"D6 A6 A2 E0", 0, 2, 3},        // an empty table entry: the undefined mark
        {"D6 A2 E8 E0", 0, 2, 0},        // unassigned
        {"E0 D6 A3 C1 E0", 1, 3, 2},     // no start or end sign counted for wide letters
        {"D7 82 E0", 0, 1, 0},           // mathematics starts
        {"D7 83 E0", 0, 1, 0},           // and ends
        {"D7 41 E0", 0, 0, 0},           // one byte otherwise
        {"D8 84 61 D8 85 E0", 0, 4, 1},  // a one-cell undefined block
        {"FF E0", 0, 0, 1},
        {"7F E0", 0, 0, 1},
        {"A0 E0", 0, 0, 1},
        {"E0 E0", 0, 0, 1},
        {"FC E0", 0, 0, 1},
        {"20 E0", 0, 0, 1},
        {"0A E0", 0, 0, 0},  // control bytes are not shown
        {"E0 01 E0", 1, 1, 0},
        {"E0 84 E0", 1, 1, 2},        // "0p"
        {"61 84 62", 1, 1, 3},        // "@3p"
        {"E0 8B E0", 1, 1, 1},        // a comma
        {"E0 8D 8D 8D E0", 2, 2, 1},  // a dot of an ellipsis
        {"C0 E0", 0, 0, 2},           // the number sign
        {"E0 C0 E0", 1, 1, 2},
        {"C0 C1 E0", 1, 1, 1},
        // English cells: a start sign, an end sign.
        {"61 62", 0, 0, 1},
        {"61 62 E0", 0, 0, 2},
        {"61 62 E0", 1, 1, 2},
        {"E0 61 E0", 1, 1, 3},
        {"E0 61 C0 E0", 1, 1, 2},     // no end sign before a digit
        {"E0 61 8D E0", 1, 1, 2},     // nor before a full stop
        {"E0 61 32 E0", 2, 2, 2},     // ";2" for the last cell
        {"E0 61 31 E0", 2, 2, 1},     // '"' for the last cell
        {"E0 20 61 20 20", 2, 2, 3},  // only blanks after
        {"E0 20 61 62 20", 3, 3, 1},
        {"E0 20 3B 61 20", 3, 3, 2},  // after a letter sign
        {"E0 3B 61 62 E0", 1, 1, 2},  // a letter sign after the start sign
        {"C0 3B 61 E0", 1, 1, 1},     // dropped after a digit
        {"E0 3B 61 E0", 1, 1, 1},     // dropped before a single letter and Hangul
        {"E0 3B 61 20 E0", 1, 1, 1},
        {"20 3B 61 E0", 1, 1, 1},
    };
    for (const WidthCase& c : cases) {
        tm.OpenTranslator();
        EXPECT_EQ(Width(Unhex(c.code), c.l, c.last), c.width) << c.code << " @" << c.l;
    }
}

TEST_F(WordWrap, WidthsByGrade) {
    const struct {
        const char* code;
        int l;
        UINT grade;
        UINT fileType;
        int width;
    } cases[] = {
        {"C0 E0", 0, 0, 601, 2},    {"C0 E0", 0, 2, 601, 1},
        {"C0 E0", 0, 2, 605, 1},  // measuring ignores the file type
        {"E0 61 E0", 1, 0, 601, 3}, {"E0 61 E0", 1, 2, 601, 1},
        {"E0 61 E0", 1, 2, 605, 1}, {"E0 7F E0", 1, 2, 601, 1},
    };
    for (const auto& c : cases) {
        Grade(c.grade, c.fileType);
        EXPECT_EQ(Width(Unhex(c.code), c.l, c.l), c.width)
            << c.code << " grade " << c.grade << " file type " << c.fileType;
    }
}

TEST_F(WordWrap, PunctuationCodeThatOverflowsEndsTheLineBeforeIt) {
    const std::string code = Unhex("E0 E0 84 E0");  // 0x84 takes two cells
    EXPECT_EQ(MeasuredEnd(code, 0, 3), 1);
    EXPECT_EQ(MeasuredEnd(code, 0, 4), 2);
    EXPECT_EQ(MeasuredEnd(code, 0, 5), 3);
    EXPECT_EQ(MeasuredEnd(Unhex("84 E0"), 0, 1), -1);  // one below the start
    EXPECT_EQ(MeasuredEnd(Unhex("E0 20 84 E0"), 2, 1), 1);
    // Other units that overflow are measured whole.
    EXPECT_EQ(MeasuredEnd(Unhex("E0 E0 D5 80 E0"), 0, 3), 3);
    EXPECT_EQ(MeasuredEnd(Unhex("E0 61 E0"), 0, 2), 1);
}

TEST_F(WordWrap, MeasuringFollowsTheMathMarkers) {
    EXPECT_EQ(MeasuredEnd(Unhex("D7 82 E0 E0"), 0, 1), 2);
    EXPECT_TRUE(tm.m_bMath);
    // The widths stay those of English outside mathematics.
    EXPECT_EQ(Width(Unhex("E0 61 E0"), 1, 1), 3);
    EXPECT_TRUE(tm.m_bMath);
    EXPECT_EQ(MeasuredEnd(Unhex("D7 83 E0 E0"), 0, 1), 2);
    EXPECT_FALSE(tm.m_bMath);
    // Measuring stops before a marker it does not reach.
    EXPECT_EQ(MeasuredEnd(Unhex("E0 D7 82 E0"), 0, 1), 0);
    EXPECT_FALSE(tm.m_bMath);
}

TEST_F(WordWrap, MeasuringBounds) {
    const std::string code = Unhex("61 62 63 64");
    EXPECT_EQ(MeasuredEnd(code, 2, 0), 1);  // nothing measured: one below the start
    EXPECT_EQ(MeasuredEnd(code, 2, -4), 1);
    EXPECT_EQ(MeasuredEnd(code, -1, 1), 0);  // -1 stands for 0
    EXPECT_EQ(MeasuredEnd(code, 1, 2, 9), 2);
    EXPECT_EQ(MeasuredEnd(code, 1, 2, -3), 2);
    EXPECT_EQ(MeasuredEnd(code, 4, 2), 3);
    EXPECT_EQ(MeasuredEnd(code, 0, 100), 3);
    EXPECT_EQ(MeasuredEnd(code, -5, 2), -6);
    EXPECT_EQ(MeasuredEnd(code, INT_MIN, 2), INT_MIN);  // no position below it

    Code c(code);
    CPoint end;
    tm.GetDisplaySize(CPoint(0, 0), end, 100, c.data(), 2);  // iLen bounds the measuring
    EXPECT_EQ(end.x, 1);
    Code zero(Unhex("61 00 62"));
    tm.GetDisplaySize(CPoint(0, 0), end, 100, zero.data(), 3);  // and the zero byte
    EXPECT_EQ(end.x, 0);
}

TEST_F(WordWrap, NextLineStart) {
    const struct {
        const char* code;
        int start;
        int icnt;
        int next;  // -1: no further line
    } cases[] = {
        {"61 62 20 63 64", 0, 2, 3},              // a blank after the end
        {"61 62 20 20 20 63", 0, 2, 5},           // a run of blanks
        {"61 20 20 63 64", 0, 2, 3},              // the end on a blank
        {"61 62 20", 0, 2, 3},                    // the blanks run to the end of the text
        {"61 20 62 63 64 65", 0, 4, 2},           // inside a word: after the blank before it
        {"61 62 63 64 65", 0, 3, 3},              // a word without a blank is cut
        {"61 20 62 63 64 65 66", 2, 3, 5},        // a blank before the start does not count
        {"20 61 62 63 64", 0, 3, 3},              // nor one at the start
        {"61 D8 84 20 62 63 64 65 66", 0, 3, 6},  // an undefined block opened before the blank
        {"61 62", 0, 1, 1},                       // a line of one unit
        {"61 62", 0, 2, -1},                      // the rest fits
        {"61 62 63", 0, 3, -1},
        {"61 62 63", 0, 2, 2},
        {"61 62 63", 1, 2, -1},
        {"61 62", -1, 1, 1},  // -1 stands for 0
        {"61 62", 2, 1, -1},  // outside the text
        {"61 62", 9, 1, -1},
        {"", 0, 4, -1},
        // A unit wider than the display makes a line of its own.
        {"84 E0 E0", 0, 1, 1},
        {"E0 20 84 E0 E0", 2, 1, 3},
        {"D5 80 E0", 0, 1, 2},
        {"E0 E0 D6 A1 A6 E0 E0", 2, 3, 5},
    };
    for (const auto& c : cases) {
        tm.OpenTranslator();
        EXPECT_EQ(NextStart(Unhex(c.code), c.start, c.icnt), c.next)
            << c.code << " from " << c.start << " in " << c.icnt;
    }
    Code zero(Unhex("61 00 62"));
    CPoint next(0, 0);
    EXPECT_FALSE(tm.GetWordWrapSize(CPoint(1, 0), next, 1, zero.data(), 3));
    EXPECT_TRUE(next == tm.m_ptNull);
}

TEST_F(WordWrap, NextLineLeavesTheEndOnBadArguments) {
    Code c(Unhex("61 62 20 63 64"));
    CPoint next(4, 0);
    EXPECT_FALSE(tm.GetWordWrapSize(CPoint(0, 0), next, 0, c.data(), c.size()));
    EXPECT_TRUE(next == CPoint(4, 0));
    EXPECT_FALSE(tm.GetWordWrapSize(CPoint(0, 0), next, -2, c.data(), c.size()));
    EXPECT_TRUE(next == CPoint(4, 0));
    next = CPoint(4, 1);
    EXPECT_FALSE(tm.GetWordWrapSize(CPoint(0, 0), next, 2, c.data(), c.size()));
    EXPECT_TRUE(next == CPoint(4, 1));
    // With matching lines the tag is kept.
    next = CPoint(0, 3);
    EXPECT_TRUE(tm.GetWordWrapSize(CPoint(0, 3), next, 2, c.data(), c.size()));
    EXPECT_TRUE(next == CPoint(3, 3));
}

TEST_F(WordWrap, Lines) {
    const struct {
        const char* code;
        int cells;
        const char* lines;
    } cases[] = {
        {"E0 20 61 62 20 E0", 32, "` 0ab4 `\r\n"},
        {"E0 E0 20 61 62", 3, "`` \r\n0ab\r\n"},  // signs count: six cells cut at the blank
        {"E0 61 62 63 64 65 E0", 4, "`0ab\r\ncde4\r\n`\r\n"},  // a long word
        {"61 62 20 20 20 63 64", 3, "ab   \r\ncd\r\n"},        // blanks end the line
        {"61 0A 0A 0A", 32, "a\n\r\n"},                        // only two line breaks go
        {"61 0D 0D", 32, "a\r\n"},
        {"0A", 32, "\r\n"},
        {"", 32, "\r\n"},
        // A unit wider than the display still makes a line.
        {"D5 80 61", 1, "_+\r\na\r\n"},
        {"84 E0", 1, "0p\r\n`\r\n"},
        {"D6 A3 C1 E0", 1, "0,a4\r\n`\r\n"},
        // A cut-back for a rendering wider than measured never goes back to the line start.
        {"20 20 20 84 61", 1, "   \r\n@3p\r\na\r\n"},
    };
    for (const auto& c : cases) {
        tm.OpenTranslator();
        EXPECT_EQ(Hex(Wrap(Unhex(c.code), c.cells)), Hex(c.lines)) << c.code << " at " << c.cells;
    }
    EXPECT_EQ(tm.AutoWordWrap(nullptr), L"");
}

TEST_F(WordWrap, LinesZeroTheFinalLineBreaks) {
    Code c(Unhex("61 62 0D 0A"));
    tm.SetCellCount(32);
    EXPECT_EQ(tm.AutoWordWrap(c.data()), L"ab\r\n");
    EXPECT_EQ(Hex(c.bytes), "61 62 00 00 00 ");
    Code three(Unhex("61 0A 0D 0A"));
    tm.AutoWordWrap(three.data());
    EXPECT_EQ(Hex(three.bytes), "61 0A 00 00 00 ");
}

// Grade 2 with file type 605 shows the number sign that measuring does not count: the line
// rendered is wider than the display, and is cut back to the blank.
// Measuring counts digits one cell at grade 2 whatever the file type, but with file type 605 the
// number sign shows: the second try moves the blank to the next line, and a line that still
// overflows loses units until it fits.
TEST_F(WordWrap, LineWiderThanMeasuredIsCutBackToTheBlank) {
    Grade(2, 605);
    EXPECT_EQ(Wrap(Unhex("C0 C1 C2 C3 20 C4"), 4), "#abc\r\nd #e\r\n");
    EXPECT_EQ(Wrap(Unhex("C0 C1 C2 C3 C4 C5"), 4), "#abc\r\ndef\r\n");
    EXPECT_EQ(Wrap(Unhex("C0 C1 20 C2 C3 C4 C5"), 5), "#ab \r\n#cdef\r\n");
}

// The last line, which measuring found to fit, is held to the display too: the start sign of a
// wide letter is not measured.
TEST_F(WordWrap, LastLineWiderThanMeasuredGoesOn) {
    EXPECT_EQ(Wrap(Unhex("E0 D6 A3 E1"), 2), "`\r\n0a\r\n");
    EXPECT_EQ(Wrap(Unhex("E0 D6 A3 E1 D6 A3 E2"), 3), "`0a\r\nb\r\n");
    EXPECT_EQ(Wrap(Unhex("E0 D6 A3 E1"), 3), "`0a\r\n");
}

// A number cut at a line end starts again with the number sign on the next line, as display
// reading shows a number at the start of a text: a line that starts with a digit after a digit,
// or after a comma, point or middle dot of the number, or with such a mark and then digits. A
// line that starts with something else shows it as before.
TEST_F(WordWrap, CutNumberStartsAgainWithTheNumberSign) {
    const struct {
        const char* code;
        int cells;
        UINT grade;
        const char* lines;
    } cases[] = {
        {"C0 C1 C2 C3 C4", 3, 1, "#ab\r\n#cd\r\n#e\r\n"},
        {"C0 C1 C2", 1, 1, "#a\r\n#b\r\n#c\r\n"},  // a sign and its digit: one unit
        {"C0 C1 C2", 2, 1, "#a\r\n#b\r\n#c\r\n"},
        {"A1 20 C0 C1 C2 20 A1", 4, 1, "! \r\n#abc \r\n!\r\n"},  // nothing cut
        // 1,234,567.89 (comma "1", point "'"): cut between digits and right after a mark.
        {"C0 8B C1 C2 C3 8B C4 C5 C6 8D C7 C8", 3, 1, "#a1\r\n#bc\r\n#d1\r\n#ef\r\n#g'\r\n#hi\r\n"},
        {"C0 8B C1 C2 C3 8B C4 C5 C6 8D C7 C8", 11, 1, "#a1bcd1efg'\r\n#hi\r\n"},
        // A line that starts with the mark: the digits after it take the sign.
        {"C0 8B C1 C2 C3 8B C4 C5 C6 8D C7 C8", 6, 1, "#a1bcd\r\n1#efg'\r\n#hi\r\n"},
        {"C0 D6 A1 A4 C1", 2, 1, "#a\r\n\"2\r\n#b\r\n"},  // after a middle dot
        {"C0 D6 A1 A4 C1", 3, 1, "#a\r\n\"2\r\n#b\r\n"},
        {"C0 D6 A1 A4 C1", 4, 1, "#a\"2\r\n#b\r\n"},
        // The sign cell ended the line before.
        {"A1 FC C0 C1", 2, 1, "!#\r\nab\r\n"},
        // Hangul and English after the number.
        {"C0 C1 A1 A1", 3, 1, "#ab\r\n!!\r\n"},
        {"C0 C1 3B 61 A1", 3, 1, "#ab\r\n0a\x7F\r\n!\r\n"},
        // Grade 2 shows no signs.
        {"C0 C1 C2 C3", 2, 2, "12\r\n34\r\n"},
    };
    for (const auto& c : cases) {
        tm.OpenTranslator();
        Grade(c.grade);
        EXPECT_EQ(Hex(Wrap(Unhex(c.code), c.cells)), Hex(c.lines)) << c.code << " at " << c.cells;
    }
}

// Measuring counts the sign: a long number gives lines of at most the cell count, each with the
// sign, and its digits run on from line to line.
TEST_F(WordWrap, LongNumberFitsItsLines) {
    std::string code, digits;
    for (int i = 0; i < 40; ++i) {
        code += static_cast<char>(BRL_DIGIT_FIRST + i % 10);
        digits += static_cast<char>('a' + i % 10);
    }
    for (const int cells : {1, 2, 3, 14}) {
        const std::string lines = Wrap(code, cells);
        std::string joined;
        for (size_t at = 0, eol; (eol = lines.find("\r\n", at)) != std::string::npos;
             at = eol + 2) {
            const std::string line = lines.substr(at, eol - at);
            ASSERT_GE(line.size(), 2u) << cells << " cells: " << lines;
            EXPECT_EQ(line[0], '#') << cells << " cells: " << lines;
            EXPECT_LE(line.size(), static_cast<size_t>(std::max(cells, 2))) << lines;
            joined += line.substr(1);
        }
        EXPECT_EQ(joined, digits) << cells << " cells";
    }
}

// The sign that starts a cut number again belongs to the digit it stands before in the position
// maps of the wrapped lines.
TEST(WordWrapPositions, SignOfACutNumberBelongsToItsDigit) {
    std::unique_ptr<braille_t, decltype(&braille_free)> b(braille_new(), &braille_free);
    ASSERT_EQ(braille_set_cells(b.get(), 14), 0);
    const std::string text = "전화 0212345678901234";  // 19 characters: the digits from 3
    unsigned char code[256];
    const int n = braille_forward(b.get(), text.data(), text.size(), code, sizeof code);
    ASSERT_GT(n, 0);
    char out[256];
    const int m = braille_wrap(b.get(), code, static_cast<size_t>(n), out, sizeof out);
    ASSERT_EQ(std::string(out, static_cast<size_t>(std::max(m, 0))),
              ".)jv \r\n#jbabcdefghija\r\n#bcd\r\n");

    std::vector<int> cellOfChar(19, -7), charOfCell(static_cast<size_t>(m), -7);
    ASSERT_EQ(braille_positions(b.get(), text.data(), text.size(), BRAILLE_POSITIONS_WRAPPED,
                                cellOfChar.data(), cellOfChar.size(), charOfCell.data(),
                                charOfCell.size()),
              m);
    // The third line starts at cell 23: the sign and "2" are character 16, "3" and "4" follow.
    EXPECT_EQ(std::vector<int>(charOfCell.begin() + 21, charOfCell.end()),
              (std::vector<int>{-1, -1, 16, 16, 17, 18, -1, -1}));
    EXPECT_EQ(std::vector<int>(cellOfChar.begin() + 15, cellOfChar.end()),
              (std::vector<int>{20, 23, 25, 26}));
    // The sign of the second line is that of the number's start.
    EXPECT_EQ(charOfCell[7], 3);
    EXPECT_EQ(cellOfChar[3], 7);
}

// Braille code made of units of every kind, without the mathematics markers (measuring sets
// m_bMath ahead of the rendering of a line, which then reads differently from one pass).
std::string RandomCode(Random& random, size_t units) {
    static const char* const kUnits[] = {
        " ",
        " ",
        " ",
        "a",
        "b",
        "z",
        "A",
        ";",
        ",",
        "4",
        "2",
        "-",
        "'",
        "\xE0",
        "\xA1",
        "\xA4",
        "\xAD",
        "\xBF",
        "\xCA",
        "\xDC",
        "\xFB",
        "\xFD",
        "\xFE",
        "\xDD",
        "\xDE",
        "\xC0",
        "\xC5",
        "\xC9",
        "\xFC",
        "\x7F",
        "\xFF",
        "\x01",
        "\x09",
        "\xD5\x80",
        "\xD5\x81",
        "\xD5",
        "\xD8\x84",
        "\xD8\x85",
        "\xD8",
        "\xD6\xA3\xC1",
        "\xD6\xA3\xE1",
        "\xD6\xA4\xA1",
        "\xD6\xA4\xD6",
        "\xD6\xA5\xA1",
        "\xD6\xA5\xC1",
        "\xD6\xA1\xA6",
        "\xD6\xA3\xA4",
        "\xD6\xA1\xB1",
        "\xD6\xA3\xAB",
    };
    std::string code;
    for (size_t i = 0; i < units; ++i) {
        if (random.Below(3) == 0) {
            code += static_cast<char>(0x80 + random.Below(32));  // a punctuation code
        } else {
            code += kUnits[random.Below(sizeof kUnits / sizeof kUnits[0])];
        }
    }
    return code;
}

std::string WithoutBlanks(const std::string& s) {
    std::string t;
    for (const char ch : s) {
        if (ch != ' ') t += ch;
    }
    return t;
}

// Every cell of the one-pass display shows, in order, in the lines of a word wrap; a unit cut by
// a line end may show on both lines.
TEST_F(WordWrap, RandomCodeWrapsIntoTheDisplayCells) {
    Random random(20240611);
    for (int round = 0; round < 40; ++round) {
        const std::string code = RandomCode(random, 20 + random.Below(120));
        tm.OpenTranslator();
        Code c(code);
        std::vector<BYTE> out(10 * code.size() + 1, 0);
        const int n = tm.TransForwardReadDisplay(c.data(), out.data(), 10 * c.size());
        const std::string display = WithoutBlanks(std::string(out.begin(), out.begin() + n));

        for (int cells = 1; cells <= 5; ++cells) {
            tm.OpenTranslator();
            const std::string lines = Wrap(code, cells);
            ASSERT_GE(lines.size(), 2u);
            ASSERT_EQ(lines.substr(lines.size() - 2), "\r\n");
            std::string joined;
            size_t count = 0;
            for (size_t at = 0, eol; (eol = lines.find("\r\n", at)) != std::string::npos;
                 at = eol + 2, ++count) {
                joined += lines.substr(at, eol - at);
            }
            EXPECT_LE(count, code.size()) << "more lines than bytes at " << cells << " cells";
            joined = WithoutBlanks(joined);
            size_t found = 0;
            for (const char ch : joined) {
                if (found < display.size() && ch == display[found]) ++found;
            }
            EXPECT_EQ(found, display.size()) << "cell " << found << " of the display is missing at "
                                             << cells << " cells\ncode: " << Hex(code)
                                             << "\ndisplay: " << display << "\nlines: " << joined;
        }
    }
}

// Any bytes at all: every next start lies beyond its line start and within the text, and the
// wrap ends with no more lines than bytes.
TEST_F(WordWrap, EveryLineAdvances) {
    Random random(77);
    std::string code;
    while (code.size() < 1500) {
        BYTE b = static_cast<BYTE>(1 + random.Below(255));
        if (b == '\r' || b == '\n') b = ' ';
        code += static_cast<char>(b);
        if (b == 0xD6) code += '\xA3';  // no Hanja: their lookups write to the log
    }
    Code c(code);
    for (int icnt = 1; icnt <= 5; ++icnt) {
        for (int s = 0; s < 400; ++s) {
            CPoint next(0, 0);
            if (tm.GetWordWrapSize(CPoint(s, 0), next, icnt, c.data(), c.size())) {
                ASSERT_GT(next.x, s) << "in " << icnt << " cells";
                ASSERT_LE(next.x, c.size()) << "from " << s << " in " << icnt << " cells";
            } else {
                ASSERT_TRUE(next == tm.m_ptNull) << "from " << s << " in " << icnt << " cells";
            }
        }
    }
    for (const int cells : {1, 7}) {
        const std::string lines = Wrap(code, cells);
        size_t count = 0;
        for (size_t at = 0; (at = lines.find("\r\n", at)) != std::string::npos; at += 2) ++count;
        EXPECT_GE(count, 1u);
        EXPECT_LE(count, code.size()) << cells << " cells";
        EXPECT_EQ(lines.substr(lines.size() - 2), "\r\n");
    }
}

}  // namespace
