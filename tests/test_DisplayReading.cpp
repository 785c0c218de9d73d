// Display reading at the level of the front end: one unit at a time (TransForwardReadData), the
// whole string (TransForwardReadDisplay) and a range of it (TransForwardReadDisplay2).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrailleTransMain.h"
#include "TestBytes.h"

namespace {

// The front-end options and marker state a case is read under.
enum Mode { kGrade1, kGrade0, kGrade2, kGrade2File605, kMath, kUndefined };

const char* ModeName(Mode m) {
    static const char* const names[] = {"grade 1", "grade 0",  "grade 2", "grade 2, file type 605",
                                        "math",    "undefined"};
    return names[m];
}

class DisplayReading : public ::testing::Test {
protected:
    void SetUp() override { tm.OpenTranslator(); }

    void Use(Mode m) {
        tm.SetDisplayGradeofBrl(m == kGrade0 ? 0 : m == kGrade2 || m == kGrade2File605 ? 2 : 1);
        tm.SetFileType(m == kGrade2File605 ? 605 : 601);
        tm.m_bMath = m == kMath;
        tm.m_bUndefined = m == kUndefined;
    }

    // The display text of the unit at p; p becomes the unit's last byte.
    std::string Unit(const std::string& code, int& p) {
        Code c(code);
        char* text = tm.TransForwardReadData(c.data(), p, c.size());
        const std::string s = text != nullptr ? text : "<null>";
        delete[] text;
        return s;
    }
    std::string UnitAt(const char* hex, int& p) { return Unit(Unhex(hex), p); }

    // The bytes TransForwardReadDisplay writes with the given output size (the buffer's when
    // kBuffer); nothing may be written past them.
    static constexpr int kBuffer = 0x7FFFFFFF;
    std::string Read(const std::string& code, int size = kBuffer) {
        Code c(code);
        std::vector<BYTE> out(10 * code.size() + 16, 0x55);
        if (size == kBuffer) size = static_cast<int>(out.size()) - 1;
        const int n = tm.TransForwardReadDisplay(c.data(), out.data(), size);
        return Written(out, n, size);
    }
    std::string Read2(const std::string& code, int from, int end, int size = kBuffer) {
        Code c(code);
        std::vector<BYTE> out(10 * code.size() + 16, 0x55);
        if (size == kBuffer) size = static_cast<int>(out.size()) - 1;
        const int n = tm.TransForwardReadDisplay2(c.data(), from, end, out.data(), size);
        return Written(out, n, size);
    }

    static std::string Written(const std::vector<BYTE>& out, int n, int size) {
        EXPECT_GE(n, 0);
        EXPECT_LE(n, size < 0 ? 0 : size);
        if (n < 0 || n >= static_cast<int>(out.size())) return "<bad count>";
        for (size_t i = static_cast<size_t>(n); i < out.size(); ++i) {
            if (out[i] != 0x55) {
                ADD_FAILURE() << "byte " << i << " written past the count " << n;
                break;
            }
        }
        return std::string(out.begin(), out.begin() + n);
    }

    CBrailleTransMain tm;
};

struct UnitCase {
    const char* code;  // hex
    int p;
    const char* text;
    int last;
};

TEST_F(DisplayReading, UnitTable) {
    const UnitCase cases[] = {
        // Reservation codes.
        {"D5 80", 0, "_+", 1},
        {"D5 81", 0, "_:", 1},
        {"D5 41", 0, "", 0},  // another byte after 0xD5 is a unit of its own
        {"E0 D5", 1, "", 1},  // at the end of the string
        // At-sign and undefined-cell markers show nothing and take the next byte.
        {"D7 82", 0, "", 1},
        {"D7 83", 0, "", 1},
        {"D7 41", 0, "", 1},
        {"E0 D7", 1, "", 1},
        {"D8 84", 0, "", 1},
        {"D8 85", 0, "", 1},
        {"D8 41", 0, "", 1},
        {"E0 D8", 1, "", 1},
        // Extension codes: three bytes.
        {"D6 A3 C1", 0, ",a", 2},
        {"D6 A1 A1", 0, " ", 2},
        {"D6 A6 A2", 0, "_e_", 2},          // an empty table entry: the undefined mark
        {"D6 A2 E8", 0, "", 2},             // unassigned
        {"E0 D6 A3 AB E0", 1, " 5 ", 3},    // spacing from the neighbours
        {"E0 D6 A1 A6 E0", 1, " ,,, ", 3},  // five cells
        // Separator and 0xFF show a blank.
        {"7F", 0, " ", 0},
        {"E0 FF E0", 1, " ", 1},
        // Punctuation codes show what the symbol converter gives in their context.
        {"E0 84 E0", 1, "0p", 1},
        {"61 84 62", 1, "@3p", 1},
        {"E0 8B E0", 1, "\"", 1},
        {"C0 8B C1", 1, "1", 1},  // a comma inside a number
        {"E0 8D", 1, "4", 1},
        {"D5 80 80", 2, "6", 2},  // 0x80 after a reservation code is a mark of its own
        // Hangul cells.
        {"AD", 0, "/", 0},
        {"DE", 0, "-", 0},
        {"DD E0", 0, "=", 0},
        {"DD D6 A4 D6", 0, "", 0},      // an archaic letter in the word
        {"D6 A4 D6 20 DD", 4, "=", 4},  // in another word
        {"A1", 0, "!", 0},
        {"BF", 0, "?", 0},
        {"CA", 0, "J", 0},
        {"D2", 0, "R", 0},
        {"DC", 0, "\\", 0},
        {"E0", 0, "`", 0},
        {"FB", 0, "{", 0},
        {"FD", 0, "}", 0},
        {"FE", 0, "~", 0},
        {"FC", 0, "#", 0},
        {"20", 0, " ", 0},
        {"01", 0, "\x01", 0},
        {"E0 1F E0", 1, "\x1F", 1},
        // Bytes without a class of their own read as English units: unchanged, no signs.
        {"E0 A0 E0", 1, "\xA0", 1},
        {"E0 D3 E0", 1, "\xD3", 1},
        {"E0 D4", 1, "\xD4", 1},
        {"E0 D9 E0", 1, "\xD9", 1},
        {"E0 DA E0", 1, "\xDA", 1},
        {"E0 DB", 1, "\xDB", 1},
        // Outside the string.
        {"61", 1, "", 1},
        {"61", 7, "", 7},
    };
    for (const UnitCase& c : cases) {
        Use(kGrade1);
        int p = c.p;
        EXPECT_EQ(Hex(UnitAt(c.code, p)), Hex(c.text)) << c.code << " @" << c.p;
        EXPECT_EQ(p, c.last) << c.code << " @" << c.p;
    }
    int p = -1;
    EXPECT_EQ(UnitAt("61", p), "");
}

TEST_F(DisplayReading, MarkerUnitsSetAndClearTheState) {
    // Read in this order; each leaves the state given.
    const struct {
        const char* code;
        bool math;
        bool undefined;
    } steps[] = {
        {"D7 82", true, false},
        {"D7 41", true, false},  // neither opens nor closes
        {"D7 83", false, false},
        {"D8 84", false, true},
        {"D8 41", false, true},
        {"D8 85", false, false},
        {"D7", false, false},  // a marker cut off at the end of the string
                               // changes nothing
        {"D8", false, false},
    };
    for (const auto& step : steps) {
        int p = 0;
        UnitAt(step.code, p);
        EXPECT_EQ(bool(tm.m_bMath), step.math) << step.code;
        EXPECT_EQ(bool(tm.m_bUndefined), step.undefined) << step.code;
    }
}

struct ModeCase {
    const char* code;  // hex
    int p;
    Mode mode;
    const char* text;
};

TEST_F(DisplayReading, DigitUnits) {
    const ModeCase cases[] = {
        {"C0", 0, kGrade1, "#a"},         // the number sign at the start
        {"C9", 0, kGrade1, "#j"},         // 0
        {"E0 C8", 1, kGrade1, "#i"},      // after Hangul
        {"C0 C1", 1, kGrade1, "b"},       // inside a number
        {"C0 8B C1", 2, kGrade1, "b"},    // across a comma
        {"C9", 0, kGrade0, "#j"},         //
        {"C0", 0, kGrade2, "1"},          // grade 2 shows the ASCII digit
        {"E0 C4", 1, kGrade2, "5"},       //
        {"C8", 0, kGrade2, "9"},          //
        {"C9", 0, kGrade2, "0"},          //
        {"C0", 0, kGrade2File605, "#a"},  // but not for file type 605
        {"C0 C1", 1, kGrade2File605, "b"},
        {"C0", 0, kUndefined, "#a"},  // digits keep their sign in an undefined block
    };
    for (const ModeCase& c : cases) {
        Use(c.mode);
        int p = c.p;
        EXPECT_EQ(UnitAt(c.code, p), c.text) << c.code << " @" << c.p << ", " << ModeName(c.mode);
        EXPECT_EQ(p, c.p) << c.code;
    }
}

TEST_F(DisplayReading, EnglishStartSign) {
    const ModeCase cases[] = {
        {"E0 61 62", 1, kGrade1, "0a"},  // Hangul before
        {"61 62 E0", 0, kGrade1, "0a"},  // Hangul after
        {"61 62", 0, kGrade1, "a"},      // no Hangul
        {"E0 61 62", 2, kGrade1, "b"},   // not the first cell
        {"E0 20 61", 2, kGrade0, "0a4"},
        {"E0 20 61", 2, kGrade2, "a"},  // neither sign in grade 2
        {"E0 20 61", 2, kGrade2File605, "0a4"},
        {"E0 20 61", 2, kMath, "a4"},  // no start sign; the end sign of a lone letter stays
        {"E0 61 E0", 1, kMath, "a"},   // no end sign before Hangul
        {"E0 20 61", 2, kUndefined, "a"},
        {"E0 20 7E", 2, kUndefined, "~"},
        {"D6 A3 C1 61 E0", 3, kGrade1, "a4"},      // a wide letter just before
        {"D6 A3 C1 20 61 E0", 4, kGrade1, "a4"},   // a wide letter before the blank
        {"D6 A3 C1 8D 61 E0", 4, kGrade1, "a4"},   // and before a full stop
        {"D6 A3 C1 8B 61 E0", 4, kGrade1, "0a4"},  // but not before another mark
        // The letter sign after the start sign.
        {"E0 3B 61 62 E0", 1, kGrade1, "0;"},
        {"C0 3B 61 E0", 1, kGrade1, "0"},         // after a digit
        {"E0 3B 61 E0", 1, kGrade1, "0"},         // a single letter before Hangul
        {"E0 3B 61 20 E0", 1, kGrade1, "0"},      // before a blank and Hangul
        {"E0 20 3B 61 20 E0", 2, kGrade1, "0"},   //
        {"E0 3B 61 20 20 E0", 1, kGrade1, "0;"},  // two blanks
        {"20 3B 61 E0", 1, kGrade1, "0;"},        // only blanks before
        {"3B 61 E0", 0, kGrade1, "0;"},           // nothing before
        {"E0 3B 61", 1, kGrade1, "0;"},           // nothing after the letter
    };
    for (const ModeCase& c : cases) {
        Use(c.mode);
        int p = c.p;
        EXPECT_EQ(UnitAt(c.code, p), c.text) << c.code << " @" << c.p << ", " << ModeName(c.mode);
    }
}

TEST_F(DisplayReading, EnglishEndSign) {
    const ModeCase cases[] = {
        // English followed by Hangul: the scan back from the last letter decides.
        {"E0 61 E0", 1, kGrade1, "0a4"},
        {"E0 20 61 E0", 2, kGrade1, "0a4"},
        {"8B 61 E0", 1, kGrade1, "0a4"},        // the scan reaches the start
        {"E0 C0 61 E0", 2, kGrade1, "0a\x7F"},  // a number before: the separator
        {"20 C0 61 62 E0", 3, kGrade1, "b\x7F"},
        {"C0 8B 61 E0", 2, kGrade1, "0a\x7F"},
        {"C0 D5 80 61 E0", 3, kGrade1, "0a4"},  // a marker stops the scan first
        // What follows the last letter.
        {"E0 61 C0 E0", 1, kGrade1, "0a"},         // a digit
        {"E0 61 D6 A1 B1 E0", 1, kGrade1, "0a"},   // closing double quotation mark
        {"E0 61 D6 A1 AF E0", 1, kGrade1, "0a"},   // closing single quotation mark
        {"E0 61 D6 A1 B0 E0", 1, kGrade1, "0a4"},  // opening double quotation mark
        {"E0 61 D6 A3 C1 E0", 1, kGrade1, "0a"},   // a wide letter continues the English
        {"E0 61 D6 A1 A1 E0", 1, kGrade1, "0a4"},  // another wide code
        {"E0 61 8D E0", 1, kGrade1, "0a"},         // a full stop
        {"E0 61 8B E0", 1, kGrade1, "0a"},         // another mark
        // A last cell that is English punctuation shows its Korean cells instead of a sign.
        {"E0 61 32 E0", 2, kGrade1, ";2"},
        {"E0 32 E0", 1, kGrade1, "0;2"},  // replaced after the start sign
        {"E0 61 33 E0", 2, kGrade1, "\"1"},
        {"E0 61 31 E0", 2, kGrade1, "\""},
        {"E0 61 2D E0", 2, kGrade1, "-"},  // a mark without cells of its own stays
        {"E0 61 30 E0", 2, kGrade1, "8"},
        {"E0 61 30 E0", 2, kGrade0, "04"},  // '0' is a mark in grade 1 only
        // Only blanks, or nothing, after the English.
        {"E0 20 61", 2, kGrade1, "0a4"},
        {"E0 20 61 20 20", 2, kGrade1, "0a4"},
        {"E0 20 61 62", 3, kGrade1, "b"},
        {"E0 20 61 62 20", 3, kGrade1, "b"},
        {"E0 20 3B 61", 3, kGrade1, "a4"},  // after a letter sign
        {"E0 61 20 62", 1, kGrade1, "0a"},  // English follows the blank
    };
    for (const ModeCase& c : cases) {
        Use(c.mode);
        int p = c.p;
        EXPECT_EQ(Hex(UnitAt(c.code, p)), Hex(c.text))
            << c.code << " @" << c.p << ", " << ModeName(c.mode);
        EXPECT_EQ(p, c.p) << c.code;
    }
}

struct WideCase {
    const char* code;  // hex
    int p;             // the extension code; the unit ends at p + 2
    const char* text;
};

TEST_F(DisplayReading, WideUnits) {
    const WideCase cases[] = {
        // Compatibility jamo lose their '=' in a word with an archaic letter.
        {"D6 A4 A1", 0, "=`"},
        {"D6 A4 A1 D6 A4 D6", 0, "`"},
        {"D6 A4 D3 D6 A4 D6", 0, "o"},      // the last jamo of the range
        {"D6 A4 F7 D6 A4 D6", 0, "=+->"},   // past the jamo
        {"D6 A4 A1 20 D6 A4 D6", 0, "=`"},  // the archaic letter is in another word
        // Wide capitals.
        {"D6 A3 C1", 0, ",a"},
        {"2C 2C 61 D6 A3 C1", 3, "a"},    // a run of capitals is open
        {"D6 A3 C1 D6 A3 C2", 0, ",,a"},  // a word of capitals opens the run
        {"D6 A3 C1 D6 A3 C2", 3, "b"},
        {"D6 A3 C1 D6 A3 C2 D6 A3 C3", 3, "b"},
        {"D6 A3 C1 D6 A3 C2 D6 A3 C3", 6, "c"},
        {"D6 A3 C1 D6 A3 E2", 0, ",a"},     // a small letter after
        {"D6 A3 C1 D6 A3 C2 61", 0, ",a"},  // English cells end the word: no run
        {"D6 A3 C1 D6 A3 C2 61", 3, ",b"},
        {"E0 20 D6 A3 C1 D6 A3 C2 20 E0", 2, "0,,a"},  // after Hangul and a blank
        {"E0 20 D6 A3 C1 D6 A3 C2 20 E0", 5, "b4"},
        // Both rules drop the capital sign, once: the letter stays.
        {"2C 2C D6 A3 C1 D6 A3 C2 20 E0", 5, "b4"},
        // The start sign looks back through the word for English.
        {"D6 A3 C1 E0", 0, "0,a4"},
        {"20 20 20 E0 D6 A3 C1", 4, "0,a"},
        {"20 20 61 E0 D6 A3 C1", 4, ",a"},         // an English cell
        {"20 20 61 E0 8B 20 D6 A3 C1", 6, ",a"},   // past a blank after a mark
        {"20 20 61 E0 E0 20 D6 A3 C1", 6, "0,a"},  // the blank ends the word
        {"20 20 D6 A3 C1 E0 D6 A3 C2", 6, ",b"},   // a wide letter
        {"20 20 D6 A5 C1 E0 D6 A3 C2", 6, ",b"},   // a Greek letter
        {"20 20 D6 A3 A1 E0 D6 A3 C2", 6, "0,b"},  // another wide code
        // Roman numerals and Greek letters.
        {"E0 20 D6 A5 A1 D6 A3 C1", 5, ",a"},  // no start sign after a numeral
        {"E0 20 D6 A4 A1 D6 A3 C1", 5, "0,a"},
        {"E0 20 D6 A5 A1 E0", 2, "0i4"},
        {"E0 20 D6 A5 B0 E0", 2, "0,i4"},
        {"E0 20 D6 A5 A1 D6 A5 A2 E0", 2, "0i"},  // a numeral follows: no end sign
        {"E0 20 D6 A5 A1 D6 A5 A2 E0", 5, "ii4"},
        {"E0 20 D6 A5 C1 E0", 2, "0.a"},  // Greek: no end sign
        {"E0 20 D6 A3 E1 E0", 2, "0a4"},
        {"E0 20 D6 A3 E1 D6 A3 E2 E0", 2, "0a"},  // a wide letter follows
        {"E0 20 D6 A3 E1 D6 A5 E2 E0", 2, "0a"},  // a Greek letter follows
        // Other symbols are not English.
        {"E0 20 D6 A1 A1 E0", 2, " "},
    };
    for (const WideCase& c : cases) {
        Use(kGrade1);
        int p = c.p;
        EXPECT_EQ(UnitAt(c.code, p), c.text) << c.code << " @" << c.p;
        EXPECT_EQ(p, c.p + 2) << c.code;
    }
    Use(kMath);
    int p = 2;
    EXPECT_EQ(UnitAt("E0 20 D6 A3 E1 E0", p), "a");
}

TEST_F(DisplayReading, WholeString) {
    const struct {
        const char* code;
        const char* text;
    } cases[] = {
        {"20 C0 61 62 E0", " #a0ab\x7F`"},
        {"E0 20 D6 A3 C1 20 E0", "` 0,a4 `"},
        {"D5 80 80 D5 81", "_+6_:"},
        {"E0 D6 A3", "`"},  // a cut extension code ends the walk
        {"E0 D6", "`"},
        {"D5 41 D7 41 E0", "0A`"},  // 0xD7 takes the next byte whatever it is
        {"E0 D8 41 42", "`B"},
    };
    for (const auto& c : cases) {
        Use(kGrade1);
        EXPECT_EQ(Hex(Read(Unhex(c.code))), Hex(c.text)) << c.code;
    }
}

TEST_F(DisplayReading, MarkersLastAcrossCalls) {
    EXPECT_EQ(Read(Unhex("E0 D7 82")), "`");
    EXPECT_TRUE(tm.m_bMath);
    EXPECT_EQ(Read(Unhex("E0 20 61 62 20 E0")), "` ab `");
    EXPECT_EQ(Read(Unhex("E0 20 D6 A3 E1 20 E0")), "` a `");
    EXPECT_EQ(Read(Unhex("D7 83 E0 20 61 62 20 E0")), "` 0ab4 `");
    EXPECT_FALSE(tm.m_bMath);

    EXPECT_EQ(Read(Unhex("E0 D8 84")), "`");
    EXPECT_TRUE(tm.m_bUndefined);
    EXPECT_EQ(Read(Unhex("E0 20 61 62 20 E0")), "` ab `");
    tm.m_bMath = true;
    tm.OpenTranslator();
    EXPECT_FALSE(tm.m_bMath);
    EXPECT_FALSE(tm.m_bUndefined);
    EXPECT_EQ(Read(Unhex("E0 20 61 62 20 E0")), "` 0ab4 `");
}

// After a unit the walk itself takes up to two marker pairs; a third 0xD8 is a unit, read only
// while the walk is still inside the range.
TEST_F(DisplayReading, WalkTakesTwoMarkerPairsAfterAUnit) {
    const std::string code = Unhex("61 D8 85 D8 85 D8 84 62");
    EXPECT_EQ(Read2(code, 0, 5), "a");
    EXPECT_FALSE(tm.m_bUndefined);
    EXPECT_EQ(Read2(code, 0, 6), "a");
    EXPECT_TRUE(tm.m_bUndefined);
    tm.m_bUndefined = false;
    EXPECT_EQ(Read(code), "ab");
    EXPECT_TRUE(tm.m_bUndefined);

    // Pairs taken by the walk act as the marker units do.
    tm.m_bUndefined = false;
    EXPECT_EQ(Read(Unhex("E0 20 61 D8 84 D8 85 D8 84 62 63 20 E0")), "` 0abc `");
}

TEST_F(DisplayReading, RangeReadsInContext) {
    const struct {
        const char* code;
        int from;
        int end;
        const char* text;
    } cases[] = {
        {"E0 D5 80 E0", 2, -1, "_+`"},  // a unit that ends in the range is kept whole
        {"E0 D5 80 E0", 3, -1, "`"},
        {"E0 D6 A3 C1 E0", 2, -1, "0,a4`"},
        {"E0 D6 A3 C1 E0", 0, 2, "`0,a4"},  // a unit that starts in the range is read whole
        {"E0 D6 A3 C1 E0", 4, 5, "`"},
        {"E0 20 61 62 20 E0", 2, 3, "0a"},
        {"E0 20 61 62 20 E0", 3, 3, ""},
        {"61 62", 0, 10, "ab"},
        {"61 62", 5, -1, ""},
        {"20 20 E0 20 61 20 E0", 4, -1, "0a4 `"},
        {"D7 82 E0 20 61 20 E0", 4, -1, "a `"},  // the marker before the range counts
        {"D8 84 E0 20 61 20 E0", 4, -1, "a `"},
        {"D8 84 E0 20 61 D8 85 20 E0", 4, -1, "a `"},
        {"D8 84 E0 20 61 20 D8 85 E0 E0 E0 20 62", 11, -1, " 0b4"},
    };
    for (const auto& c : cases) {
        tm.OpenTranslator();
        EXPECT_EQ(Read2(Unhex(c.code), c.from, c.end), c.text)
            << c.code << " [" << c.from << ", " << c.end << ")";
    }
    tm.OpenTranslator();
    Read2(Unhex("D7 82 E0 20 61"), 4, -1);
    EXPECT_TRUE(tm.m_bMath);
}

TEST_F(DisplayReading, OutputSizeAndNulls) {
    const std::string code = Unhex("D5 80 D5 81");
    EXPECT_EQ(Read(code, 3), "_+_");  // cut inside a unit's text
    EXPECT_EQ(Read(code, 4), "_+_:");
    EXPECT_EQ(Read(code, 1), "_");
    EXPECT_EQ(Read2(code, 2, -1, 1), "_");
    EXPECT_EQ(Read2(code, 0, -1, 3), "_+_");
    EXPECT_EQ(Read(code, 0), "");
    EXPECT_EQ(Read(code, -5), "");
    EXPECT_EQ(Read2(code, 0, -1, 0), "");
    EXPECT_EQ(Read(""), "");
    EXPECT_EQ(Read2("", 0, -1), "");

    Code c(code);
    BYTE out[8] = {0x55, 0x55};
    EXPECT_EQ(tm.TransForwardReadDisplay(nullptr, out, 8), 0);
    EXPECT_EQ(tm.TransForwardReadDisplay(c.data(), nullptr, 8), 0);
    EXPECT_EQ(tm.TransForwardReadDisplay2(nullptr, 0, -1, out, 8), 0);
    EXPECT_EQ(tm.TransForwardReadDisplay2(c.data(), 0, -1, nullptr, 8), 0);
    EXPECT_EQ(out[0], 0x55);
}

// A read with no room for output still walks the code: its markers open their passages.
TEST_F(DisplayReading, ReadWithoutRoomStillTakesTheMarkers) {
    Read(Unhex("D7 82"), 0);
    EXPECT_TRUE(tm.m_bMath);
    EXPECT_EQ(Read(Unhex("E0 20 61 62 20 E0")), "` ab `");
    Code c(Unhex("D8 84"));
    EXPECT_EQ(tm.TransForwardReadDisplay2(c.data(), 0, -1, nullptr, 8), 0);
    EXPECT_TRUE(tm.m_bUndefined);
}

// A Hanja before the range is not converted, but leaves the backward translator at the display
// grade as its conversion would (with grade 2 it copies letters).
TEST_F(DisplayReading, HanjaBeforeTheRangeSetsTheBackwardOption) {
    tm.SetDisplayGradeofBrl(2);
    tm.OpenTranslator();  // the backward translator at 1 again
    const std::string back = Unhex("30 61 62 34");
    const auto backward = [&] {
        Code c(back);
        char text[64] = {};
        tm.TransBackward(c.data(), text, sizeof text - 1);
        return std::string(text);
    };
    const std::string contracted = backward();
    EXPECT_EQ(Read2(Unhex("D6 CA A1 E0 20 E0"), 4, -1), " `");
    EXPECT_EQ(backward(), "0ab4");
    EXPECT_NE(contracted, "0ab4");
}

}  // namespace
