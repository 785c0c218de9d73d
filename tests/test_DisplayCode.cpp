// Display text read back as braille code: each reading rule and the ambiguities it decides, and
// forward translation -> display reading -> DisplayToCode -> backward translation over the
// bundled sample and the Korean Debian FAQ.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Pipeline.h"
#include "StringUtils.h"
#include "TestFaq.h"
#include "brailleWrapper.h"
#include "libbraille.h"

namespace {

class DisplayCode : public ::testing::Test {
protected:
    void SetUp() override {
        Braille_Open();
        SetGrade(1);
    }
    // The grade of the shared handle that the stages run on, and of the open library.
    static void SetGrade(int grade) {
        Braille_SetGrade(grade);
        SharedStages().SetGrade(grade);
    }
    void TearDown() override { Braille_Close(); }

    static std::string Forward(const std::string& utf8) { return ForwardCode(utf8); }
    static std::string Display(const std::string& code) { return DisplayText(code); }
    // Braille code read back, as UTF-8.
    static std::string Backward(const std::string& code) { return BackwardText(code); }
    static std::string Read(const std::string& display) {
        std::string text;
        SharedStages().ReadCells(display, BRAILLE_LANG_AUTO, text);
        return text;
    }
    static std::string RoundTrip(const std::string& line) { return Read(Display(Forward(line))); }
};

struct Case {
    const char* display;
    const char* text;
};

// Grade 1. The comments name the reading chosen where the cells allow others.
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
    {",8$0'", "'가'"},                //
    {"$-c-", "가(나)"},               // - opens, then closes a bracket
    {"$--c", "가~나"},                //
    {"$ 0abc4 c", "가 abc 나"},       // start and end signs
    {"in~o<3 0,debian4!", "데비안 Debian을"},       // the end sign before a particle
    {"o 0,,FAQ4n,s", "이 FAQ에서"},                 //
    {"0te/+ 7BOOKWORM7!", "testing (bookworm)을"},  // a passage across a blank
    {"0LIBFOO4SO4 d<o1o", "libfoo.so 파일이"},      // 4 between letters: full stop
    {",brl IS r1d", "Braille is read"},             // a line without Korean: English cells
    {"#c.b.a4 ,i \"k t", "3.2.1. I know that"},     // the English number form
    {"j3`!\t.s5.", "한글\t점자"},                   // control bytes stay
};

}  // namespace

TEST_F(DisplayCode, ReadsEachRuleAsDecided) {
    for (const Case& c : kCases) EXPECT_EQ(Read(c.display), c.text) << c.display;
    EXPECT_EQ(Read(""), "");
}

TEST_F(DisplayCode, ReadsTheSampleBackAtBothGrades) {
    std::ifstream in(BRAILLE_SAMPLE);
    ASSERT_TRUE(in) << BRAILLE_SAMPLE;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 10u);
    for (int grade : {1, 0}) {
        SetGrade(grade);
        for (const std::string& line : lines) {
            EXPECT_EQ(RoundTrip(line), line) << "grade " << grade << ": " << Display(Forward(line));
        }
    }
}

// Of the 2,898 non-empty lines of the FAQ (debian-faq-ko 11.1; 2,311 of them come back from
// their braille code directly) 55.6% come back through the display at grade 1 and 61.7% at
// grade 0. The rest hold symbols the display shows as ASCII marks (“ ” ‘ ’ …), English marks the
// display gives Korean forms, and words whose cells read as Korean as well as English.
TEST_F(DisplayCode, ReadsMostFaqLinesBack) {
    const std::string& text = FaqText();
    if (text.empty()) GTEST_SKIP() << kFaqGzPath << " is missing (package debian-faq-ko)";
    for (const auto& [grade, floor] : {std::pair<int, double>{1, 0.55}, {0, 0.55}}) {
        SetGrade(grade);
        size_t lines = 0, back = 0;
        for (size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            size_t a = start, b = end;
            while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
            while (b > a && text[b - 1] == ' ') --b;
            if (a == b) continue;
            const std::string line = text.substr(a, b - a);
            if (Forward(line).empty()) continue;
            ++lines;
            back += RoundTrip(line) == line;
        }
        ASSERT_GE(lines, 2800u);
        EXPECT_GE(static_cast<double>(back) / lines, floor) << "grade " << grade;
    }
}
