// English words read back: contractions, indicators and their neighbours, English among
// Hangul, and inputs that must read to their end without leaving the buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "RevEngTable.h"
#include "RevTransEng.h"
#include "RevTranslate.h"
#include "TestBytes.h"
#include "TestTranslate.h"

namespace {

struct Case {
    int grade;
    // A C string, so a case cannot contain a zero byte; its length is also the number of bytes
    // that must be consumed.
    const char* brl;  // braille ASCII; other bytes as escapes
    const char* text;
    const char* note;
};

// Bytes added behind the capacity given to RevTrans. Read fills them with 0xEE and checks that
// they still hold it afterwards.
constexpr size_t kGuard = 16;
const std::string kGa = "\xE0\xBC";  // the cells of 가

// The fixture owns the index and tr is only given its pointer, so tr must not read anything once
// TearDown has freed it. Each test gets a fresh index and translator, and settings made in one
// test do not reach the next.
class RevEnglish : public ::testing::Test {
protected:
    void SetUp() override {
        index = MakeEngIndex();
        ASSERT_NE(index, nullptr);
        tr.SetRevEngInit(index);
    }
    void TearDown() override { FreeEngIndex(index); }

    // Reads brl from a buffer of exactly its length (no terminator after it) into cap bytes
    // (10 per input byte when 0), checking that nothing is written past cap.
    std::string Read(int grade, const std::string& brl, int* consumed = nullptr, size_t cap = 0) {
        // The grade is set again for every read, so one translator can serve cases of mixed grades
        // in any order.
        tr.SetRevTransOption(DWORD(grade));
        const std::vector<BYTE> in(brl.begin(), brl.end());
        // The single cell "k" gets 1 * 10 + 1 = 11 bytes, enough for "knowledge" and its
        // terminator.
        if (cap == 0) cap = brl.size() * 10 + 1;
        // The whole buffer starts as 0xEE, not as zeros, so a missing terminator shows as well:
        // strnlen then returns cap and the check on len fails.
        std::vector<char> out(cap + kGuard, '\xEE');
        const int n = tr.RevTrans(in.data(), in.size(), out.data(), cap);
        if (consumed) *consumed = n;
        const size_t len = strnlen(out.data(), cap);
        EXPECT_LT(len, cap) << "unterminated: " << Hex(brl);
        for (size_t k = cap; k < out.size(); ++k) {
            EXPECT_EQ(out[k], '\xEE') << "written past the buffer: " << Hex(brl);
            // One damaged guard byte is enough to report; the rest would repeat the same message.
            if (out[k] != '\xEE') break;
        }
        return std::string(out.data(), len);
    }

    void Expect(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            // Starts at a value no length can equal. The count is checked next to the text because
            // a reading that stops early could still have produced the right text.
            int consumed = -1;
            const std::string brl = c.brl;
            EXPECT_EQ(Read(c.grade, brl, &consumed), c.text)
                << "grade " << c.grade << " \"" << brl << "\" (" << Hex(brl) << "): " << c.note;
            EXPECT_EQ(consumed, int(brl.size())) << Hex(brl);
        }
    }

    IdxEngTable* index = nullptr;
    CRevTranslate tr;
};

}  // namespace

TEST_F(RevEnglish, Grade1Words) {
    // Row order and conditions explain the pairs. "!mvs" is "themselves" because that row stands
    // before the one for "!", while "!m" is "the" followed by a plain m. "b" is "but" as a whole
    // word, but in "bb" the wordsign's condition fails and each cell falls through to the plain
    // letter.
    Expect({
        {1, "b", "but", "a lone letter is its wordsign"},
        {1, "b ", "but ", ""},
        {1, "bb", "bb", "no wordsign inside a word"},
        {1, "ab", "about", ""},
        {1, "abc", "abc", ""},
        {1, "k", "knowledge", ""},
        {1, "ks", "ks", ""},
        {1, "!", "the", ""},
        {1, "!m", "them", ""},
        {1, "!mvs", "themselves", ""},
        {1, "&!", "and the", ""},
        {1, "(", "of", ""},
        {1, "(a", "of a", ""},
        {1, "*", "child", ""},
        {1, "*n", "children", ""},
        {1, "hmf", "himself", ""},
        {1, "dcld", "declared", ""},
        {1, "x's", "it's", "'s closes the word"},
        {1, "ab's", "about's", ""},
        {1, "4txt", ".txt", ""},
        {1, "a4m4", "a.m.", ""},
        {1, "brl,note", "brailleNote", ",n after brl is no ation"},
        {1, "n,n", "nation", ""},
        {1, "ac", "according", ""},
    });
}

// Cells whose reading depends on their place in the word.
TEST_F(RevEnglish, Grade1CellsByPosition) {
    // The same cell appears in several places on purpose. 4 is "dd" inside "a4i;n", "dis" at the
    // start of "4cuss", "." at the end of "a4" and "$" before a number. In "r1" the closing 1 is a
    // comma outside the word, so r still stands alone and reads "rather"; in "r1d" it is "ea" and
    // r is a letter.
    Expect({
        {1, "r1d", "read", "1 inside a word is ea"},
        {1, "r1", "rather,", "1 at the end is a comma"},
        {1, "ra2it", "rabbit", "2 inside: bb"},
        {1, "a3ept", "accept", "3 inside: cc"},
        {1, "a4i;n", "addition", "4 inside: dd"},
        {1, "e6ort", "effort", "6 inside: ff"},
        {1, "e7s", "eggs", "7 inside: gg"},
        {1, "e-", "every-", "a wordsign before a hyphen"},
        {1, "*-", "child-", ""},
        {1, "-e", "come", "- at the start is com"},
        {1, "-", "-", ""},
        {1, "--", "--", ""},
        {1, "3", "con", ""},
        {1, "3t5t", "content", ""},
        {1, "c3", "can:", ""},
        {1, "4cuss", "discuss", ""},
        {1, "4#a", "$1", ""},
        {1, "a4", "a.", ""},
        {1, "s+", "sing", ""},
        {1, "+", "+", ""},
        {1, "0", "was", ""},
        {1, "0#a", "by 1", ""},
        {1, "2", "be", ""},
        {1, "2t", "between", ""},
        {1, "b2", "but;", ""},
        {1, "b4", "but.", ""},
        {1, "5", "enough", ""},
        {1, "a5", "aen", ""},
        {1, "7", "were", ""},
        {1, "7a", "(a", ""},
        {1, "8", "his", ""},
        {1, "8b0", "\"b\"", "no wordsign between quotation marks"},
        {1, "8ab0", "\"about\"", "closing cells are outside the word"},
        {1, "ta#", "table", "# after a letter, no digit after it"},
        {1, "d;e", "dence", ""},
    });
}

TEST_F(RevEnglish, Grade1Indicators) {
    Expect({
        // Capitals.
        {1, ",b", "But", ""},
        {1, ",,b", "BUT", ""},
        {1, ",,ab", "ABOUT", ""},
        {1, ",ab", "About", ""},
        {1, "a,b", "aB", ""},
        {1, ",b4", "B.", "a capital initial"},
        {1, ",b\x8D", "But.", "an initial before the full-stop code is an upper-case cell"},
        {1, ",B\x8D", "B.", "a capital initial before the full-stop code"},
        {1, ",,a8bc", "A?bc", "double capital ends at a text that is no letter"},
        {1, ",5", "Enough", "the space after is looked for past the capital sign"},
        {1, ",,5", "ENOUGH", ""},
        // Letter signs.
        {1, ";b", "b", ""},
        {1, ";,b", "B", ""},
        {1, ";,ab", "Ab", ""},
        {1, ";ab", "ab", "no contractions after a letter sign"},
        {1, ";e", "e", ""},
        {1, ";,,ab", "AB", ""},
        // Numbers.
        {1, "a#b", "a2", ""},
        {1, "a#abc", "a123", ""},
        {1, "a#j", "a0", ""},
        {1, "a#a.b", "a1.2", ""},
        {1, "a#a-b", "a1-2", ""},
        {1, "a#ak", "a1k", "a letter past j ends the number"},
        {1, "a#a!", "a1the", "a row that is no digit ends the number and is read again"},
        {1, "a#a3p", "a1%", "all of its cells"},
        // A letter prefix before a number.
        {1, "com#ab", "com12", ""},
        {1, ",com#a", "Com1", ""},
        {1, ",,com#a", "COM1", ""},
        {1, "lpt#a", "lpt1", ""},
        {1, "b#c", "b3", ""},
        {1, "t#a", "t1", ""},
        {1, ",b#a", "B1", ""},
        {1, "com#k", "comblek", "no digit after the sign: no prefix"},
        // ASCII passages: each row writes its own cells until the termination.
        {1, "_+ab", "ab", ""},
        {1, "_+(a", "(a", ""},
        {1, "_+!_:!", "!the", ""},
    });
}

// Conditions that look at input bytes next to the word.
TEST_F(RevEnglish, Grade1Neighbours) {
    const std::string fullStop(1, char(PunctCode('.')));
    const std::string comma(1, char(PunctCode(',')));
    const std::string tilde(1, char(PunctCode('~')));
    const std::string open(1, char(PunctCode('(')));
    const std::string close(1, char(PunctCode(')')));
    const std::string fullWidthA = "\xD6\xA3\xC1";
    const std::string undefinedA =
        "\xD8\x84"
        "a"
        "\xD8\x85";
    const struct {
        std::string brl, text;
        const char* note;
    } cases[] = {
        {"0" + tilde, "was~", "0 before the tilde code"},
        {"--+", "--ing", "+ after --"},
        {fullStop + "+", ".ing", "+ after punctuation"},
        {fullStop + "5", ".en", "no space condition after punctuation"},
        {"b" + tilde, "but~", ""},
        {"ab" + tilde, "about~", "a short form next to any mark"},
        {"b" + comma, "but,", ""},
        {"b" + fullStop, "but.", ""},
        {fullStop + "b", ".but", ""},
        {open + "b" + close, "(but)", "between marks a letter takes its letter sign"},
        {open + ";b" + close, "(b)", ""},
        {"\x86"
         "b",
         "'b", "after an apostrophe a letter has no letter sign"},
        {"\x86,k\x86", "'K'", "a capital letter between marks"},
        {"\x86,,k\x86", "'K'", ""},
        {"b" + fullStop + "a", "but.a", "an initial is an upper-case cell"},
        {"B" + fullStop + "a", "b.a", "an initial"},
        {"b" + fullWidthA, "b" + fullWidthA.substr(1), "before a full-width letter"},
        {"b\xC0", "b1", "before a digit code"},
        {"\xC0"
         "b",
         "1b", "after a digit code"},
        {"\xC0"
         "k",
         "1k", ""},
        {undefinedA + "b", "^1^b", "after an undefined-cell block"},
        {",/" + fullStop, "St.", ""},
        {",/", "Still", ""},
        {",/" + fullStop + " ab", "St. about", ""},
        {",/" + fullStop + ",paul", "St.Paul", "the next word in the same call"},
        {"a,/", "aSt", ""},
    };
    for (const auto& c : cases) {
        int consumed = -1;
        EXPECT_EQ(Hex(Read(1, c.brl, &consumed)), Hex(c.text)) << c.brl << ": " << c.note;
        EXPECT_EQ(consumed, int(c.brl.size())) << c.brl;
    }
}

// Rows passed over although their cells and condition match.
TEST_F(RevEnglish, PassedOverRows) {
    Expect({
        {1, "-;b", "-b", "no com before a letter sign"},
        {1, "\\ac", "ouac", "no according after ou"},
        {1, ",a,b,n", "ABation", "a capital N after a letter takes a letter sign"},
        {1, ",a,b;,n", "ABN", ""},
        {1, "brl,n", "brailleN", "nor after braille"},
    });
}

TEST_F(RevEnglish, Grade1NormalizedCellsAndCase) {
    Expect({
        {1, "|", "out", "| is read as \\"},
        {1, "\\", "out", ""},
        {1, "{", "ow", ""},
        {1, "}", "er", ""},
        {1, "~!", "these", ""},
        {1, "`[", "[", ""},
        {1, "`a", "@a", ""},
        {1, "`b", "b", "the dot-4 cell before a wordsign letter is a letter sign"},
        {1, "B", "b", "an upper-case cell is a letter"},
        {1, "AB", "ab", ""},
        {1, ",B", "B", ""},
        {1, "a,B", "ab", ""},
    });
    // The flag stays set in tr, so the ordinary cases have to run before this line. Only the
    // letters lose their wordsigns and contractions; "!" still reads "the".
    tr.SetMath(true);
    Expect({
        {1, "b", "b", "in mathematics letters are letters"},
        {1, "ab", "ab", ""},
        {1, "!", "the", ""},
    });
}

TEST_F(RevEnglish, Grade0AndGrade2) {
    Expect({
        {0, "b", "b", ""},
        {0, "ab", "ab", ""},
        {0, "1", ",", ""},
        {0, "a1b", "a,b", ""},
        {0, "a2b8", "a;b?", ""},
        {0, "a7", "a)", ""},
        {0, "!mvs", "!mvs", ""},
        {0, "B", "b", ""},
        {0, ",b", "B", ""},
        {0, ",ab", "Ab", ""},
        {0, ",,ab", "AB", ""},
        {0, ";b", "b", ""},
        {0, ";,b", "B", "a letter sign before a capital sign"},
        {0, "`b", "b", ""},
        {0, "a#b", "a#b", ""},
        {2, ",b", ",b", ""},
        {2, "a1b", "a1b", ""},
        {2, "B", "B", ""},
        {2, "!mvs", "!mvs", ""},
        {2, ",,ab", ",,ab", ""},
        {2, "`b", "`b", ""},
        {2, ";b", ";b", ""},
    });
}

TEST_F(RevEnglish, AmongHangul) {
    const struct {
        int grade;
        std::string brl, text;
        const char* note;
    } cases[] = {
        {1, kGa + "b", Ksc("가") + "b", "right after a syllable"},
        {1, "b " + kGa, "b " + Ksc("가"), "before a space and a syllable"},
        {1, kGa + " b " + kGa, Ksc("가") + " b " + Ksc("가"), ""},
        {1, kGa + " b", Ksc("가") + " but", "after a space, nothing Korean after"},
        {1, "ab b ab", "about but about", "between English words"},
        {1, kGa + " ab b " + kGa, Ksc("가") + " about but " + Ksc("가"), "after an English word"},
        {1, kGa + "ab", Ksc("가") + "about", "a short form right after Hangul"},
        {1, kGa + ";ab", Ksc("가") + "ab", ""},
        {1, kGa + " ab", Ksc("가") + " about", ""},
        {1,
         "\xD7"
         "b",
         "@b", "after the at-sign code"},
        {0, kGa + "b", Ksc("가") + "b", ""},
        {2, kGa + "b", Ksc("가") + "b", ""},
    };
    for (const auto& c : cases) {
        int consumed = -1;
        const std::string got = Read(c.grade, c.brl, &consumed);
        EXPECT_EQ(got, c.text) << Hex(c.brl) << "-> " << Utf8(got) << ": " << c.note;
        EXPECT_EQ(consumed, int(c.brl.size())) << Hex(c.brl);
    }
}

// After a letter sign the number is left to the number translator.
TEST_F(RevEnglish, NumberAfterLetterSign) {
    // Through RevTrans the two translators' results join: ";a#b" gives "a2". The direct calls
    // below show where the English part stops.
    Expect({
        {1, ";a#b", "a2", ""},
        {1, ";,a#b", "A2", ""},
    });

    CRevTransEng eng;
    eng.SetRevEngInit(index);
    // Work buffers that the caller supplies in the sizes the class states. They are reused for
    // every case without being cleared, so a call must not depend on what the previous one left in
    // them.
    std::vector<char> curr(CRevTransEng::kCurrWordSize), conv(CRevTransEng::kConvWordSize);
    const struct {
        int grade;
        std::string brl;
        // Input bytes that one call takes. ";a#b" takes 2 and leaves "#b"; the St. case takes all
        // 8 bytes, full stop and next word included; grade 2 takes a single cell of "ab". A call
        // that starts on a space or a punctuation code takes 0 and writes nothing.
        int consumed;
        std::string text;
    } cases[] = {
        {1, ";a#b", 2, "a"},
        {1, ";,a#b", 3, "A"},
        {1, "ab cd", 2, "about"},
        {1, "!", 1, "the"},
        {1, ",/\x8D,paul", 8, "St.Paul"},
        {2, "ab", 1, "a"},
        {1, " b", 0, ""},
        {1,
         "\x8D"
         "b",
         0, ""},
    };
    for (const auto& c : cases) {
        passinfo info{};
        info.grade = c.grade;
        int strIndex[6] = {};
        // Zeroed so that it reads as an empty string in the cases where the call writes nothing.
        char out[64] = {};
        CByteWriter des(reinterpret_cast<BYTE*>(out), sizeof out);
        const CByteReader src(reinterpret_cast<const BYTE*>(c.brl.data()), c.brl.size());
        EXPECT_EQ(eng.TransEnglish(src, des, &info, curr.data(), conv.data(), strIndex), c.consumed)
            << c.brl;
        EXPECT_EQ(std::string(out), c.text) << c.brl;
    }
}

// Words longer than the word buffers read to their end, and nothing is lost.
TEST_F(RevEnglish, LongWords) {
    // The first three lengths step across 2000 one cell at a time, where an error by one would
    // show; 10000 is several times longer.
    for (const size_t n : {size_t(1999), size_t(2000), size_t(2001), size_t(10000)}) {
        const std::string bs(n, 'b');
        const std::string withs(n, ')');
        std::string with4;
        for (size_t i = 0; i < n; ++i) with4 += "with";
        // The references point at the strings built above, which live until the end of this pass.
        // The same cells serve two grades: ")" stays ")" in grade 0 and becomes "with" in grade 1,
        // so 10000 cells give 40000 characters.
        const struct {
            int grade;
            const std::string& brl;
            const std::string& text;
        } cases[] = {
            {0, bs, bs}, {1, bs, bs}, {2, bs, bs}, {0, withs, withs}, {1, withs, with4},
        };
        for (const auto& c : cases) {
            int consumed = -1;
            const std::string got = Read(c.grade, c.brl, &consumed);
            EXPECT_EQ(got.size(), c.text.size()) << "grade " << c.grade << ", " << n << " cells";
            // A plain comparison instead of EXPECT_EQ, so a failure does not print tens of
            // thousands of characters; the size check before it already tells how far apart the
            // two are.
            EXPECT_TRUE(got == c.text) << "grade " << c.grade << ", " << n << " cells";
            EXPECT_EQ(consumed, int(n));
        }
    }
}

// Every one- and two-cell word, alone and among the bytes its rules look at, reads to its end.
TEST_F(RevEnglish, EveryCell) {
    // The 94 cells from 0x21 to 0x7E give 94 * 94 = 8836 pairs per grade. Their texts are not
    // compared; what counts is that the whole input is consumed and that the terminator and guard
    // checks inside Read hold.
    for (int grade = 0; grade <= 2; ++grade) {
        for (int c = 0x21; c <= 0x7E; ++c) {
            const std::string cell(1, char(c));
            int consumed = -1;
            const std::string one = Read(grade, cell, &consumed);
            EXPECT_EQ(consumed, 1) << grade << " " << cell;
            if (IsAsciiLetter(BYTE(c))) {
                // A letter must leave some text in every grade. For other cells only the consumed
                // length is checked.
                EXPECT_FALSE(one.empty()) << grade << " " << cell;
            }
            for (int d = 0x21; d <= 0x7E; ++d) {
                const std::string two = cell + char(d);
                Read(grade, two, &consumed);
                // Fatal, so a fault common to many pairs stops the test at the first one instead
                // of reporting thousands.
                ASSERT_EQ(consumed, 2) << grade << " " << two;
            }
        }
    }
}

TEST_F(RevEnglish, EveryCellInContext) {
    // These ten beginnings and the eleven endings below surround each of the 94 cells, 10340
    // inputs per grade. They put a syllable, punctuation and digit codes, an English word,
    // indicators and the St. cells next to the cell under test, so rules that look at neighbours
    // also run at the very edge of the input.
    const std::string before[] = {"",
                                  kGa,
                                  "\x8D",
                                  "\xC0",
                                  "\xD7",
                                  "\xD8\x84"
                                  "a"
                                  "\xD8\x85",
                                  "--",
                                  "ab ",
                                  ",",
                                  ";"};
    const std::string after[] = {"",
                                 "\x8D",
                                 "\x9F",
                                 "\x8D"
                                 "a",
                                 "\xD6\xA3\xC1",
                                 " " + kGa,
                                 "-",
                                 "'s",
                                 ",/",
                                 ",/\x8D",
                                 "#"};
    for (int grade = 0; grade <= 2; ++grade) {
        for (int c = 0x21; c <= 0x7E; ++c) {
            for (const std::string& b : before) {
                for (const std::string& a : after) {
                    const std::string brl = b + char(c) + a;
                    int consumed = -1;
                    Read(grade, brl, &consumed);
                    ASSERT_EQ(consumed, int(brl.size())) << grade << " " << Hex(brl);
                }
            }
        }
    }
}

// A buffer too small for a word's text keeps the whole items before it, and RevTrans returns
// the word's start.
TEST_F(RevEnglish, SmallBuffer) {
    const struct {
        std::string brl;
        std::string text;
        // For "ab !" the items are "about" (5 characters, input index 2), the space (6, 3) and
        // "the" (9, 4). The lengths rise, which the search below relies on. A word is one item
        // however many contractions it has, so ")))" has a single entry.
        std::vector<std::pair<size_t, int>> items;  // text length and input index after each
    } cases[] = {
        {"ab !", "about the", {{5, 2}, {6, 3}, {9, 4}}},
        {")))", "withwithwith", {{12, 3}}},
        {",/\x8D,paul", "St.Paul", {{3, 3}, {7, 8}}},
    };
    for (const auto& c : cases) {
        // The full reading comes first with ample room; if that is wrong, the lengths listed for
        // the cut readings mean nothing.
        ASSERT_EQ(Read(1, c.brl), c.text);
        // Runs up to the text's length plus one, the first capacity that holds everything with its
        // terminator.
        for (size_t cap = 1; cap <= c.text.size() + 1; ++cap) {
            size_t len = 0;
            int resume = 0;
            for (const auto& item : c.items) {
                // Strictly less, because the terminator needs a byte: with cap 5 "about" does not
                // fit, so nothing is kept and the index is 0; with cap 6 it does, and reading
                // resumes at 2. The last item that fits wins.
                if (item.first < cap) std::tie(len, resume) = item;
            }
            int consumed = -1;
            EXPECT_EQ(Read(1, c.brl, &consumed, cap), c.text.substr(0, len))
                << c.brl << ", cap " << cap;
            EXPECT_EQ(consumed, resume) << c.brl << ", cap " << cap;
        }
    }
}

// St. is the word ,/ with its full stop alone; cells before ,/ are read, not replaced.
// An index other than the built-in one decides, as it is handed over, which rows a first cell
// has.
TEST_F(RevEnglish, IndexAsHandedOver) {
    IdxEngTable* changed = MakeEngIndex();
    ASSERT_NE(changed, nullptr);
    changed['b' - 0x21].ch[0] = 0;  // no rows for b
    tr.SetRevEngInit(changed);
    Expect({
        {1, "b", "b", "no row: the cell itself"},
        {1, "ab", "about", "the rows of a stay"},
        {1, "!m", "them", ""},
    });
    tr.SetRevEngInit(index);
    Expect({{1, "b", "but", "the built-in rows again"}});
    FreeEngIndex(changed);
}

// St. is the word ,/ with its full stop alone; cells before ,/ are read, not replaced.
TEST_F(RevEnglish, StKeepsTheCellsBeforeIt) {
    // A lone ,/ reads "Still", but with cells before it in the word it reads "St". Those cells
    // keep their letter readings: in "we,/" neither w nor e is a whole word, so neither "will" nor
    // "every" appears.
    Expect({
        {1, "a,/\x8D", "aSt.", "the full stop is the punctuation translator's"},
        {1, "\x87,/\x8D", "(St.", "after the opening-parenthesis code"},
        {1, "we,/\x8D", "weSt.", ""},
    });
}
