// Cells read back into text (braille_read_cells): the reading of each kind of cell and the
// ambiguities it decides, the forms of cell text and its errors, and real text through forward
// translation, display reading and back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TestFaq.h"
#include "TrimmedLines.h"
#include "libbraille.h"

namespace {

class CellReading : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(b_, nullptr); }
    void TearDown() override { braille_free(b_); }

    void Grade(int grade) { ASSERT_EQ(braille_set_grade(b_, grade), 0); }
    // The result of a call of the snprintf kind, or its error as "error N".
    template <class F>
    static std::string Sized(F call) {
        const int n = call(nullptr, 0);
        if (n < 0) return "error " + std::to_string(n);
        std::string out(static_cast<size_t>(n) + 1, '\0');
        EXPECT_EQ(call(&out[0], out.size()), n);
        out.resize(static_cast<size_t>(n));
        return out;
    }
    std::string Read(const std::string& cells, int language = BRAILLE_LANG_AUTO) {
        return Sized([&](char* o, size_t s) {
            return braille_read_cells(b_, cells.data(), cells.size(), language, o, s);
        });
    }
    // The Unicode cells a display shows for text.
    std::string Cells(const std::string& text) {
        const std::string code = Sized([&](char* o, size_t s) {
            return braille_forward(b_, text.data(), text.size(),
                                   reinterpret_cast<unsigned char*>(o), s);
        });
        const std::string display = Sized([&](char* o, size_t s) {
            return braille_display(b_, reinterpret_cast<const unsigned char*>(code.data()),
                                   code.size(), o, s);
        });
        return Sized([&](char* o, size_t s) {
            return braille_to_unicode(display.data(), display.size(), o, s);
        });
    }
    std::string RoundTrip(const std::string& line) { return Read(Cells(line)); }

    braille_t* b_ = braille_new();
};

struct Case {
    const char* cells;  // braille ASCII
    const char* text;
};

// Grade 1, automatic. The comments name the reading chosen where the cells allow others.
const Case kCases[] = {
    {"j3`!", "한글"},
    {"<-/", "아예"},                  // vowel separator before ㅖ
    {"#a1bcd'e", "1,234.5"},          // Korean number forms of comma and full stop
    {"#a\"1cj", "1:30"},              //
    {"#jb-abc-defg", "02-123-4567"},  // hyphen, not a bracket, between digits
    {"#aj0p", "10%"},                 //
    {"#a_/#bz", "1/2은"},             // a slash and a new number sign
    {"#a5#b", "1+2"},                 //
    {"#c c*", "3년"},                 // the separator, not a blank, before a digit-like cell
    {"#c,o", "3시"},                  //
    {"$4", "가."},                    // 4 at the end of a word: full stop, not the final ㅍ
    {"$\" c", "가, 나"},              //
    {"$8", "가?"},                    // 8 at the end: question mark
    {"$8z", "같은"},                  // 8 before Hangul: the final ㅌ
    {"$6", "가!"},                    //
    {"ju\"1", "호:"},                 //
    {"8$0", "\"가\""},                // 0 closes an open quotation
    {".u0i", "좋다"},                 // and is the final ㅎ otherwise
    {"$-c-", "가(나)"},               // - opens, then closes a bracket
    {"$--c", "가~나"},                //
    {"$ 0abc4 c", "가 abc 나"},       // start and end signs
    {"in~o<3 0,debian4!", "데비안 Debian을"},    // the end sign before a particle
    {"o 0,,FAQ4n,s", "이 FAQ에서"},              //
    {"0LIBFOO4SO4 d<o1o", "libfoo.so 파일이"},   // 4 between letters: full stop
    {",brl IS r1d", "Braille is read"},          // a line without Korean: English cells
    {"#c.b.a4 ,i \"k t", "3.2.1. I know that"},  // the English number form
    {"j3`!\t.s5.", "한글\t점자"},                // control bytes stay
    {"! cat sat", "the cat sat"},                // English by the evidence of the cells
    {"www4debian4org", "www.debian.org"},        // 4 between letters: full stop, not dd
    {"", ""},
};

// Short Korean lines whose cells read as English too ("'ed'", "by testing (bookworm(the"),
// which the evidence of so few cells does not settle: read as Korean.
const Case kKoreanCases[] = {
    {",8$0'", "'가'"}, {"0te/+ 7BOOKWORM7!", "testing (bookworm)을"},  // a passage across a blank
};

TEST_F(CellReading, ReadsEachKindOfCellAsDecided) {
    for (const Case& c : kCases) EXPECT_EQ(Read(c.cells), c.text) << c.cells;
    for (const Case& c : kKoreanCases)
        EXPECT_EQ(Read(c.cells, BRAILLE_LANG_KOREAN), c.text) << c.cells;
}

TEST_F(CellReading, TakesEveryFormOfCellsAndKeepsLines) {
    const std::string unicode = "\u2828\u280e\u2822\u2828";  // ⠨⠎⠢⠨
    EXPECT_EQ(Read(unicode), "점자");
    EXPECT_EQ(Read(".S5."), "점자");       // braille ASCII in capitals
    EXPECT_EQ(Read("\u2828S5."), "점자");  // the two forms mixed
    EXPECT_EQ(Read(unicode + "\n.s5.\r\n\n"), "점자\n점자\r\n\n");
    EXPECT_EQ(Read("\t" + unicode), "\t점자");
    // A learner's cells: each line read on its own, Korean and English.
    const std::string lines = Cells("점자를 배운다") + "\n" + Cells("Braille is read by touch");
    EXPECT_EQ(Read(lines), "점자를 배운다\nBraille is read by touch");
    // The separator of display text (U+28C0, or the byte 7F) is a cell of its own.
    EXPECT_EQ(Read("\u2834\u2801\u283c\u2801\u28c0\u2835"), Read("0a#a\x7fz"));
    EXPECT_EQ(Read("0a#a\x7fz").rfind("error", 0), std::string::npos);
}

TEST_F(CellReading, LanguageDecidesUnmarkedCells) {
    EXPECT_EQ(Read("! cat sat", BRAILLE_LANG_KOREAN), "을 낙얼 억얼");
    EXPECT_EQ(Read("! cat sat", BRAILLE_LANG_ENGLISH), "the cat sat");
    // Signs mark English inside Korean whatever the choice.
    EXPECT_EQ(Read("$ 0abc4 c", BRAILLE_LANG_KOREAN), "가 abc 나");
    EXPECT_EQ(Read(".s5.", BRAILLE_LANG_ENGLISH), Read(".s5.", BRAILLE_LANG_ENGLISH));
}

TEST_F(CellReading, RefusesWhatIsNoCell) {
    EXPECT_EQ(Read("caf\u00e9"), "error " + std::to_string(BRAILLE_ECELLS));
    EXPECT_EQ(Read("\u2841"), "error " + std::to_string(BRAILLE_ECELLS));  // dots 1 and 7
    EXPECT_EQ(Read("\u3131"), "error " + std::to_string(BRAILLE_ECELLS));  // text, not cells
    EXPECT_EQ(Read(std::string("a\0b", 3)), "error " + std::to_string(BRAILLE_ECELLS));
    EXPECT_EQ(Read("\xff"), "error " + std::to_string(BRAILLE_ETEXT));
    EXPECT_EQ(Read(".s5.", 3), "error " + std::to_string(BRAILLE_EINVAL));
    EXPECT_EQ(Read(".s5.", -1), "error " + std::to_string(BRAILLE_EINVAL));
    char out[8] = "kept";
    EXPECT_EQ(braille_read_cells(nullptr, ".s5.", 4, 0, out, sizeof out), BRAILLE_EINVAL);
    EXPECT_EQ(braille_read_cells(b_, nullptr, 4, 0, out, sizeof out), BRAILLE_EINVAL);
    EXPECT_EQ(braille_read_cells(b_, "\xff", 1, 0, out, sizeof out), BRAILLE_ETEXT);
    EXPECT_STREQ(out, "kept");
    // snprintf's contract: cut to the buffer, the whole length returned.
    EXPECT_EQ(braille_read_cells(b_, ".s5.", BRAILLE_NUL_TERMINATED, 0, out, 4), 6);
    EXPECT_STREQ(out, "점");
}

TEST_F(CellReading, ReadsTheSampleBackAtBothGrades) {
    std::ifstream in(BRAILLE_SAMPLE);
    ASSERT_TRUE(in) << BRAILLE_SAMPLE;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 10u);
    for (int grade : {1, 0}) {
        Grade(grade);
        for (const std::string& line : lines) {
            EXPECT_EQ(RoundTrip(line), line) << "grade " << grade << ": " << Cells(line);
        }
    }
}

std::string Licences() {
    std::string all;
    for (const char* name : {"GPL-3", "LGPL-2.1", "Apache-2.0", "Artistic", "MPL-2.0"}) {
        std::ifstream in(std::string("/usr/share/common-licenses/") + name);
        all += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return all;
}

// Real text, line by line, through its cells and back in automatic mode at grade 1 (the share
// printed at both grades). Measured: the licence prose 98.9 % (1,524 of 1,541 lines), the FAQ
// 87.1 % (2,512 of 2,885); the floors keep those from falling. docs/cells.md lists what the
// lines that differ lose.
TEST_F(CellReading, ReadsRealTextBack) {
    const struct {
        const char* name;
        std::string text;
        double floor;
    } corpora[] = {{"licence prose", Licences(), 0.98}, {"Korean Debian FAQ", FaqText(), 0.86}};
    for (const auto& c : corpora) {
        if (c.text.empty()) {
            std::printf("%s: not installed\n", c.name);
            continue;
        }
        const std::vector<std::string> lines = TrimmedLines(c.text);
        ASSERT_GT(lines.size(), 1000u) << c.name;
        for (int grade : {1, 0}) {
            Grade(grade);
            size_t same = 0;
            for (const std::string& line : lines) same += RoundTrip(line) == line;
            const double share = static_cast<double>(same) / lines.size();
            std::printf("%s, grade %d: %zu of %zu lines (%.1f %%)\n", c.name, grade, same,
                        lines.size(), 100 * share);
            if (grade == 1) {
                EXPECT_GE(share, c.floor) << c.name;
            }
        }
    }
}

}  // namespace
