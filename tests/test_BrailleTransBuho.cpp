#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BrailleTransBuho.h"
#include "TestBytes.h"

// Friend of the class: reads the punctuation table.
class BrailleTransBuhoTable : public ::testing::Test {
protected:
    static int Rows() { return CBrailleTransBuho::kPunTableRows; }
    static BYTE Code(int i) { return CBrailleTransBuho::m_sPunTable[i].m_cExtCode; }
    static char Mask(int i) { return CBrailleTransBuho::m_sPunTable[i].m_tcMask; }
    static char Symbol(int i) { return CBrailleTransBuho::m_sPunTable[i].m_tcSymbol; }
    static std::vector<const char*> Strings(int i) {
        const auto& r = CBrailleTransBuho::m_sPunTable[i];
        return {r.m_tcHanCom, r.m_tcHanMath, r.m_tcEngCom, r.m_tcEngMath};
    }
};

namespace {

// Braille code bytes: blank 20, English a b s S 61 62 73 53, Hangul A4, digits C0 C1,
// punctuation 80-9F (81 " 83 $ 84 % 85 & 86 ' 87 ( 88 ) 8C - 8D . 8E / 8F : 91 < 93 > 9F ~).
std::string W2S(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s.push_back(static_cast<char>(c));
    return s;
}

class BrailleTransBuho : public ::testing::Test {
protected:
    // A zero-terminated line from hex pairs; stays valid until the next call.
    BYTE* L(const char* hex) {
        m_line = Unhex(hex);
        return reinterpret_cast<BYTE*>(&m_line[0]);
    }
    std::string Conv(const char* hex, int pos) { return W2S(b.ConvBuho(pos, L(hex))); }

    struct Case {
        const char* line;
        int pos;
        UINT grade;
        const char* want;
    };
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            b.SetDisplayGradeofBrl(c.grade);
            EXPECT_EQ(Conv(c.line, c.pos), c.want)
                << "line " << c.line << " at " << c.pos << " grade " << c.grade;
        }
    }

    CBrailleTransBuho b;
    std::string m_line;
};

const UINT kNone = static_cast<UINT>(-1);

}  // namespace

TEST_F(BrailleTransBuhoTable, RowsCodesSymbolsAndMasks) {
    ASSERT_EQ(Rows(), 36);
    const char symbols[] = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\"\"''";
    const char masks[] = "67#d%&'()*51-4/32l=g8`v\\?^ua[b]t77''";
    for (int i = 0; i < 36; ++i) {
        EXPECT_EQ(Code(i), i < 32 ? 0x80 + i : (i < 34 ? 0x81 : 0x86)) << "row " << i;
        EXPECT_EQ(Symbol(i), symbols[i]) << "row " << i;
        EXPECT_EQ(Mask(i), masks[i]) << "row " << i;
        for (const char* s : Strings(i)) {
            EXPECT_NE(std::memchr(s, 0, 7), nullptr) << "row " << i;
            EXPECT_NE(s[0], 0) << "row " << i;
        }
    }
    // The second forms of the quotation marks, and the forms that differ by context.
    EXPECT_STREQ(Strings(33)[0], "0");
    EXPECT_STREQ(Strings(34)[3], ",8");
    EXPECT_STREQ(Strings(35)[2], "0'");
    EXPECT_STREQ(Strings(26)[3], ".");
    EXPECT_STREQ(Strings(10)[2], ";6");
    EXPECT_STREQ(Strings(29)[1], "_|");
    EXPECT_STREQ(Strings(23)[2], "@\\");
}

TEST_F(BrailleTransBuho, FullStopsAndSlashes) {
    Check({
        // A run of dots: dot 6 among Hangul, dot 3 in an English line.
        {"A4 8D 8D 8D", 1, 1, ","},
        {"A4 8D 8D 8D", 2, 1, ","},
        {"A4 8D 8D 8D", 3, 1, ","},
        {"61 62 8D 8D 8D", 2, 1, "'"},
        {"61 62 8D 8D 8D", 4, 1, "'"},
        {"61 A4 8D 8D", 3, 1, ","},  // a Hangul cell anywhere makes the line Korean
        // A fourth dot that ends the line is an ordinary full stop; one that does not is not.
        {"A4 8D 8D 8D 8D", 4, 1, "4"},
        {"61 8D 8D 8D 8D", 4, 1, "4"},
        {"A4 8D 8D 8D 8D 8D", 4, 1, ","},
        {"A4 8D 8D 8D 8D 8D", 5, 1, "4"},
        // A single full stop: number forms between digits, the plain form at the end.
        {"C0 8D C1", 1, 1, "'"},
        {"61 20 C0 8D C1", 3, 1, "."},
        {"61 20 C0 8D C1", 3, 0, "."},
        {"C0 8D", 1, 1, "4"},
        // Slashes: the fraction line next to numbers, the table form otherwise.
        {"C0 8E 61", 1, 1, "/"},
        {"C0 8E", 1, 1, "/"},
        {"61 8E C0", 1, 1, "/"},
        {"A4 8F 8E A4", 2, 1, "/"},
        {"C0 8E 8E 61", 1, 1, "/"},
        {"C0 8E 8E 61", 2, 1, "/"},
        {"A4 8E A4", 1, 1, "_/"},
        {"C0 8E A4", 1, 1, "_/"},
        {"61 8E 62", 1, 1, "@/"},
        {"8E C0", 0, 1, "_/"},
    });
}

TEST_F(BrailleTransBuho, Quotations) {
    Check({
        {"81 A4", 0, 1, "8"},
        {"A4 20 81 A4", 2, 1, "8"},
        {"A4 81 A4 20", 1, 1, "0"},  // a blank two after: closing
        {"A4 81 20 A4", 1, 1, "0"},  // a blank right after
        {"C2 81", 1, 1, "0"},        // the last byte (inches)
        {"81 81", 1, 1, "0"},
        {"A4 81 A4 A4", 1, 1, "8"},           // no mark before: even count, opening
        {"A4 81 A4 A4 81 A4 A4", 4, 1, "0"},  // one mark before: closing
        {"A4 20 81 20", 2, 1, "8"},           // after a blank: opening, whatever follows
        {"73 86 20", 1, 1, "'"},              // plural s
        {"53 86 20", 1, 1, "'"},
        {"73 86", 1, 1, "0'"},  // the last byte: closing
        {"86 A4", 0, 1, ",8"},
        {"A4 86 A4 20", 1, 1, "0'"},
        {"A4 86 20 A4", 1, 1, "0'"},
        {"C2 86", 1, 1, "0'"},
        {"61 86 62 62", 1, 1, "'"},   // between English cells: the apostrophe
        {"6F 86 2C 62", 1, 1, "'"},   // the capital sign is a cell (O'Brien)
        {"A4 86 62 20", 1, 1, "0'"},  // Hangul before: not inside a word
        {"61 86 8C 62", 1, 1, "0'"},  // English context closes
        {"A4 86 A4 A4", 1, 1, ",8"},
        {"A4 86 A4 A4 86 A4 A4", 4, 1, "0'"},
    });
    b.ConvBuho(0, L("81 A4"));
    EXPECT_TRUE(b.m_bDoubleQuot);
    b.ConvBuho(1, L("A4 81 A4 20"));
    EXPECT_FALSE(b.m_bDoubleQuot);
    b.ConvBuho(0, L("86 A4"));
    EXPECT_TRUE(b.m_bSingleQuot);
    b.ConvBuho(1, L("A4 86 A4 20"));
    EXPECT_FALSE(b.m_bSingleQuot);
    b.m_bSingleQuot = true;
    b.ConvBuho(1, L("73 86 20"));  // the apostrophe leaves the flag alone
    EXPECT_TRUE(b.m_bSingleQuot);
    b.ConvBuho(1, L("61 86 62"));
    EXPECT_TRUE(b.m_bSingleQuot);
}

// Between BeginLine and EndLine the marks are counted from an index; the forms stay the same,
// in any order of positions, and a line that is not the indexed one is counted as before.
TEST_F(BrailleTransBuho, QuotationIndexGivesTheSameForms) {
    std::mt19937 rng(11);
    const BYTE pool[] = {0x81, 0x86, 0xA4, 0x61, 0x73, 0x20, 0xD5};
    std::string s(600, ' ');
    for (char& c : s) c = static_cast<char>(pool[rng() % sizeof pool]);
    BYTE* line = reinterpret_cast<BYTE*>(&s[0]);
    const int n = static_cast<int>(s.size());
    std::vector<std::wstring> plain;
    for (int p = 0; p < n; ++p) plain.push_back(b.ConvBuho(p, line));

    const CByteReader reader(line, s.size());
    b.BeginLine(reader);
    for (int p = n - 1; p >= 0; --p) EXPECT_EQ(b.ConvBuho(p, reader), plain[p]) << p;
    EXPECT_EQ(W2S(b.ConvBuho(4, L("A4 81 A4 A4 81 A4 A4"))), "0");  // another line
    b.EndLine();
    for (int p = 0; p < n; ++p) EXPECT_EQ(b.ConvBuho(p, line), plain[p]) << p;
}

TEST_F(BrailleTransBuho, SignsByContextAndGrade) {
    Check({
        // Dollar.
        {"C0 83 C1", 1, 1, "d"},
        {"20 83 A4", 1, 1, "0@d "},
        {"A4 20 83 C0", 2, 1, "@d"},
        {"C0 83 20", 1, 1, "0@d"},
        {"61 20 83 C0", 2, 1, "@4"},
        {"61 C0 83 C1", 2, 1, "4"},
        // Percent after a digit in English context, at every grade; Korean.
        {"61 20 C0 84", 3, 0, "@3p"},
        {"61 20 C0 84", 3, 1, "@3p"},
        {"61 20 C0 84", 3, 2, "@3p"},
        {"A4 20 C0 84", 3, 1, "0p"},
        // Equals: number form next to a digit.
        {"61 C0 92 C1", 2, 1, "33"},
        {"61 92 62", 1, 1, ";7"},
        {"A4 92 A4", 1, 1, "33"},
        // English number context: grade 0 drops the leading sign of some rows.
        {"61 C0 85 C1", 2, 0, "&"},
        {"61 C0 85 C1", 2, 1, "@&"},
        {"61 C0 85 C1", 2, 2, "@&"},
        {"61 C0 9A C1", 2, 0, ""},
        {"61 C0 9A C1", 2, 1, "."},
        {"61 C0 9F C1", 2, 0, "-"},
        {"61 C0 9F C1", 2, 1, "--"},
        // Asterisk: multiplication only with a digit.
        {"C0 89 C1", 1, 1, "*"},
        {"C0 8D 89 8D", 2, 1, "*"},
        {"8D 89 8D", 1, 1, "99"},
        {"A4 89 A4", 1, 1, "99"},
        // Comma: number form between digits, the plain form at the end.
        {"C0 8B C1", 1, 1, "1"},
        {"C0 8B", 1, 1, "\""},
        // After a Greek letter the context is English.
        {"D6 A5 C1 8A 20", 3, 1, ";6"},
        {"D6 A5 B0 8A 20", 3, 1, "5"},
        // Positions outside the line, bytes that are not punctuation codes.
        {"80", 1, 1, ""},
        {"80", 5, 1, ""},
        {"80", -1, 1, ""},
        {"A4", 0, 1, ""},
        {"", 0, 1, ""},
    });
    EXPECT_EQ(W2S(b.ConvBuho(0, nullptr)), "");
}

TEST_F(BrailleTransBuho, RowsOutsideTheTable) {
    BYTE* line = L("86 A4");
    b.m_nIdx = 5;
    for (int row : {-1, 36, 1000}) {
        EXPECT_EQ(W2S(b.ExtensionSymbol(row, 0, line)), "") << row;
        EXPECT_EQ(b.m_nIdx, 5u);
    }
    EXPECT_EQ(W2S(b.ExtensionSymbol(34, 0, line)), ",8");
    EXPECT_EQ(b.m_nIdx, 34u);
    EXPECT_EQ(W2S(b.ExtensionSymbol(3, 0, nullptr)), "");
    b.m_nIdx = 99;
    EXPECT_EQ(W2S(b.ExtensionSymbol_Defualt(0, false, false)), "");
    EXPECT_EQ(W2S(b.ExtensionSymbol_Dollor(0, 0, line, false, false)), "");
}

TEST_F(BrailleTransBuho, ComparisonSigns) {
    Check({
        {"A4 91 A4", 1, 1, ",8"},
        {"A4 93 A4", 1, 1, "0'"},
        {"A4 A4 91 C0", 2, 1, ",8"},
        {"A4 91 C0", 1, 1, "99"},  // position 0 is not part of the word
        {"20 91 20", 1, 1, ",8"},
        {"91", 0, 1, ",8"},
        // A number in angle brackets inside Korean text.
        {"A4 20 91 C0 93 20 A4", 2, 1, "7"},
        {"A4 20 91 C0 93 20 A4", 4, 1, "7"},
        {"20 91 C0 7F C1 93 20", 1, 1, "7"},
        {"20 91 C0 7F C1 93 20", 5, 1, "7"},
        // A comparison between numbers.
        {"20 C0 91 C1 93 20", 2, 1, "99"},
        {"20 C0 91 C1 93 20", 4, 1, "55"},
        {"20 91 C0 93 C1", 1, 1, "99"},
        {"20 91 C0 93 C1", 3, 1, "55"},
        // The > takes the bracket form of its partner.
        {"A4 91 A4 20 C0 93 C1", 5, 1, "0'"},
        {"A4 91 A4 20 C0 93 C1", 1, 1, ",8"},
        // English context.
        {"61 20 C0 91 C1", 3, 1, "99"},
        {"61 20 C0 91 C1", 3, 0, "9"},
        {"61 20 C0 93 C1", 3, 0, "5"},
        {"61 20 C0 93 C1", 3, 2, "55"},
        {"61 91 62", 1, 1, ",8"},
        {"61 91 62", 1, 0, "<"},
        {"61 93 62", 1, 0, ">"},
    });
    for (int lang : {0, 1}) {
        EXPECT_EQ(W2S(b.ExtensionSymbol_thanbuho(lang, 1, L("20 91 20"), false, false)), ",8");
        EXPECT_EQ(W2S(b.ExtensionSymbol_thanbuho(lang, 1, L("20 93 20"), true, false)), "0'");
    }
    EXPECT_EQ(W2S(b.ExtensionSymbol_thanbuho(0, 1, L("20 8D 20"), false, false)), "");
    EXPECT_EQ(W2S(b.ExtensionSymbol_thanbuho(0, 3, L("20 91 20"), false, false)), "");

    b.m_bLinkDisplay = true;
    Check({
        {"A4 91 A4", 1, 1, ",-"},
        {"A4 93 A4", 1, 1, "-'"},
        {"A4 91 A4 20 C0 93 C1", 5, 1, "-'"},
    });
}

TEST_F(BrailleTransBuho, Brackets) {
    Check({
        // A pair followed by a dash takes part in a range.
        {"87 A4 88 9F", 0, 1, "82"},
        {"87 A4 88 9F", 2, 1, "82"},
        {"87 A4 88", 0, 1, "-"},
        {"87 A4 88", 2, 1, "-"},
        {"A4 8C 87 A4 88", 2, 1, "82"},
        {"A4 8C 87 A4 88", 4, 1, "82"},
        // A dash inside the pair, right before the ).
        {"87 A4 8C 88", 0, 1, "82"},
        {"87 A4 8C 88", 3, 1, ";0"},
        {"87 A4 8C A4 88", 0, 1, "-"},
        {"87 A4 8C A4 88", 4, 1, "-"},
        // English.
        {"87 61 62", 0, 1, "7"},
        {"61 87 62 88", 1, 1, "7"},
        {"61 87 62 88", 3, 1, "7"},
        {"61 9C 62 9E", 1, 0, "{"},
        {"61 9C 62 9E", 3, 0, "}"},
        {"61 9C 62 9E", 1, 1, "@{"},
        {"61 9C 62 9E", 3, 1, "@}"},
        // Korean square brackets and braces.
        {"A4 96 A4 98", 1, 1, "8'"},
        {"A4 96 A4 98", 3, 1, ",0"},
        {"A4 9C A4 9E", 1, 1, "82"},
        {"A4 9C A4 9E", 3, 1, ";0"},
        // Brackets without a partner; a ] does not close a (.
        {"A4 87 A4", 1, 1, "-"},
        {"A4 88", 1, 1, "-"},
        {"87 61 20 A4", 0, 1, "7"},
        {"87 61 98 A4", 0, 1, "7"},
    });
    for (int lang : {0, 1}) {
        EXPECT_EQ(W2S(b.ExtensionSymbol_Parenthesis(lang, 0, L("87 61 62"))), "7") << lang;
    }
    EXPECT_EQ(W2S(b.ExtensionSymbol_Parenthesis(0, 0, L("8D 61"))), "");

    // Text display at grade 2 shows English brackets as themselves.
    b.SetDataType(TXTTYPE);
    Check({
        {"61 87 62 88", 1, 2, "("},
        {"61 87 62 88", 3, 2, ")"},
        {"61 87 62 88", 1, 1, "7"},
        {"A4 87 A4 88", 1, 2, "-"},
    });
}

TEST_F(BrailleTransBuho, FindLeftParenthesisAndIncludeKorea) {
    BYTE* line = L("87 87 87 61 88 88");
    EXPECT_EQ(b.FindLeftParenthesis(6, line), 1);
    EXPECT_EQ(b.FindLeftParenthesis(5, line), 1);
    EXPECT_EQ(b.FindLeftParenthesis(4, line), 2);
    EXPECT_EQ(b.FindLeftParenthesis(100, line), 1);
    EXPECT_EQ(b.FindLeftParenthesis(0, line), -1);
    EXPECT_EQ(b.FindLeftParenthesis(-3, line), -1);
    EXPECT_EQ(b.FindLeftParenthesis(1, L("61")), -1);
    EXPECT_EQ(b.FindLeftParenthesis(1, nullptr), -1);

    EXPECT_TRUE(b.IncludeKorea(0, L("88 61 A4")));
    EXPECT_FALSE(b.IncludeKorea(0, L("88 61 62")));
    EXPECT_FALSE(b.IncludeKorea(0, L("88 D6 B0 A1")));           // a Hanja's code
    EXPECT_FALSE(b.IncludeKorea(0, L("88 D8 84 A4 D8 85 61")));  // an undefined cell
    EXPECT_FALSE(b.IncludeKorea(2, L("88 61 A4")));
    EXPECT_FALSE(b.IncludeKorea(0, nullptr));
}

// Positions at the ends of int lie outside every line; nothing computed from them wraps.
TEST_F(BrailleTransBuho, ExtremePositions) {
    for (const int p : {INT_MIN, INT_MAX}) {
        EXPECT_EQ(b.FindLeftParenthesis(p, L("87 61")), p < 0 ? -1 : 0) << p;
        EXPECT_FALSE(b.IncludeKorea(p, L("61 A4"))) << p;
        EXPECT_EQ(b.IsNextEng(p, L("A4 61")), p < 0 ? 0u : kNone) << p;
    }
}

TEST_F(BrailleTransBuho, LetterContext) {
    struct EngCase {
        const char* line;
        int pos;
        UINT prev, next;
    };
    const std::vector<EngCase> cases = {
        {"61 80 62", 1, 1, 1},
        {"A4 80 A4", 1, 0, 0},
        {"80", 0, kNone, kNone},
        {"20 C0 80 C1 20", 2, kNone, kNone},
        {"61 80", 1, 1, kNone},
        {"61 80", 2, 0, kNone},                 // at the end
        {"A4 D8 84 61 D8 85 80", 6, 0, kNone},  // the block is passed over
        {"80 D8 84 A4 D8 85 61", 0, kNone, 1},
        {"61 D6 B0 A1 80", 4, 1, kNone},  // extension code passed over
        {"80 D6 B0 A1 61", 0, kNone, 1},
        {"80 D6 B0 A1 A4", 0, kNone, 0},
    };
    for (const EngCase& c : cases) {
        EXPECT_EQ(b.IsPrevEng(c.pos, L(c.line)), c.prev) << c.line << " at " << c.pos;
        EXPECT_EQ(b.IsNextEng(c.pos, L(c.line)), c.next) << c.line << " at " << c.pos;
    }
    EXPECT_EQ(b.IsPrevEng(0, nullptr), 0u);
    EXPECT_EQ(b.IsNextEng(0, nullptr), 0u);
    EXPECT_EQ(b.IsPrevEng(-1, L("61 80")), 0u);

    struct IntCase {
        const char* line;
        int pos;
        int want;
    };
    for (const IntCase& c : std::vector<IntCase>{
             {"61 80 62", 1, 1},
             {"80 61", 0, 1},
             {"61 80", 1, 1},
             {"A4 80 61", 1, 0},
             {"80", 0, 0},
             {"61 8D", 1, 1},  // full stop: the whole line decides
             {"61 A4 8D", 2, 0},
             {"8D C0", 0, 0},
             {"61 8D", 5, 0},
         }) {
        EXPECT_EQ(b.GetLeng(c.pos, L(c.line)), c.want) << c.line << " at " << c.pos;
    }
    EXPECT_EQ(b.GetLeng(0, nullptr), 0);

    for (const IntCase& c : std::vector<IntCase>{
             {"C0 80 C1", 1, 1},
             {"C0 80 20", 1, 0},
             {"C0 80 A4", 1, 0},
             {"61 80 C0", 1, 0},
             {"C0 95 80 C1", 2, 0},  // at-sign code
             {"80", 0, 0},
             {"80 80", 0, 1},
             {"8D 89 8D", 1, 0},
             {"C0 8D 89 8D", 2, 1},
             {"C0 80", 5, 0},
         }) {
        EXPECT_EQ(b.IsNumeral(L(c.line), c.pos), c.want) << c.line << " at " << c.pos;
    }
    EXPECT_EQ(b.IsNumeral(nullptr, 0), 0);
}

TEST_F(BrailleTransBuho, SpecialChar) {
    struct SpecialCase {
        const char* line;
        int pos;
        bool want;
    };
    for (const SpecialCase& c : std::vector<SpecialCase>{
             {"20 D5 80", 1, true},
             {"D5 80", 0, false},
             {"20 D5 81", 1, false},
             {"D5 80", 1, true},
             {"D5 81", 1, true},
             {"20 80", 1, false},
             {"D6 B0 A1", 0, true},
             {"D7 82", 0, true},
             {"D7 82", 1, true},
             {"83", 0, true},
             {"D8 84", 1, true},
             {"D8 85", 1, true},
             {"20 84", 1, false},
             {"A4", 0, false},
             {"D6", 1, false},
             {"D6", -1, false},
         }) {
        BYTE* line = L(c.line);
        EXPECT_EQ(CBrailleTransBuho::IsSpecialChar(c.pos, line), c.want)
            << c.line << " at " << c.pos;
        const BYTE* cline = line;
        EXPECT_EQ(CBrailleTransBuho::IsSpecialChar(c.pos, cline), c.want);
    }
    EXPECT_FALSE(CBrailleTransBuho::IsSpecialChar(0, static_cast<BYTE*>(nullptr)));
}

// Long runs of brackets and comparison signs, and random lines: every position converts
// without reading outside the line or recursing without bound.
TEST_F(BrailleTransBuho, PathologicalLines) {
    std::vector<std::string> lines = {
        std::string(400, '\x87') + std::string(400, '\x88'),
        std::string(800, '\x88'),
        std::string(800, '\x91'),
        std::string(800, '\x93'),
    };
    std::string mixed;
    for (int i = 0; i < 160; ++i) mixed += "\x91\x87\x93\x88\x9F";
    lines.push_back(mixed);
    std::mt19937 rng(7);
    const BYTE pool[] = {0x20, 0x61, 0x73, 0x7F, 0xA4, 0xC0, 0xD5, 0xD6, 0xD7, 0xD8, 0x84,
                         0x85, 0x80, 0x81, 0x83, 0x86, 0x87, 0x88, 0x89, 0x8C, 0x8D, 0x8E,
                         0x8F, 0x91, 0x93, 0x96, 0x98, 0x9C, 0x9E, 0x9F, 0xA5, 0xFF};
    for (int n = 0; n < 200; ++n) {
        std::string s(1 + rng() % 40, ' ');
        for (char& c : s) c = static_cast<char>(pool[rng() % sizeof pool]);
        lines.push_back(s);
    }
    for (UINT grade : {0u, 1u, 2u}) {
        b.SetDisplayGradeofBrl(grade);
        for (std::string& s : lines) {
            BYTE* line = reinterpret_cast<BYTE*>(&s[0]);
            const int n = static_cast<int>(s.size());
            for (int p = 0; p <= n; ++p) {
                const std::wstring w = b.ConvBuho(p, line);
                EXPECT_LE(w.size(), 6u);
                EXPECT_LT(b.m_nIdx, 36u);
                if (p == n) {
                    EXPECT_TRUE(w.empty());
                }
            }
        }
    }
}
