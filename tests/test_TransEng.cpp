#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "TestBytes.h"
#include "TestTranslate.h"
#include "Translate.h"

namespace {

// The punctuation code of an ASCII mark, as output.
std::string P(char mark) {
    return std::string(1, static_cast<char>(PunctCode(static_cast<BYTE>(mark))));
}

// Braille code as text: English cells as they are, every other byte as <XX>.
std::string Show(const std::string& code) {
    std::string out;
    for (unsigned char b : code) {
        if (b >= 0x20 && b <= 0x7E) {
            out += static_cast<char>(b);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", b);
            out += hex;
        }
    }
    return out;
}

class EnglishForward : public ::testing::Test {
protected:
    // Translates a UTF-8 text at the given grade through the whole forward driver.
    std::string T(const std::string& utf8, int grade = 1) {
        tr.SetTransOption(static_cast<DWORD>(grade));
        int consumed = 0;
        const std::string src = Ksc(utf8.c_str());
        const std::string out = TranslateText(tr, src, &consumed);
        EXPECT_EQ(consumed, static_cast<int>(src.size())) << utf8;
        return out;
    }
    CTransmain& main() { return *tr.m_pTransmain; }
    CTranslate tr;
};

struct Case {
    int grade;
    const char* src;
    std::string expected;
};

}  // namespace

TEST_F(EnglishForward, Words) {
    const Case cases[] = {
        // Contractions, and words no row contracts (written letter for letter, in capitals).
        {1, "and", "&"},
        {1, "the", "!"},
        {1, "about", "ab"},
        {1, "after", "af"},
        {1, "afternoon", "afn"},
        {1, "nation", "n,n"},
        {1, "cat", "CAT"},
        {1, "knowledge", "k"},
        {1, "compute", "-pute"},
        {1, "tables", "ta#s"},
        {1, "table", "ta#"},
        {1, "Table", ",ta#"},
        // Uncontracted: every row writes its own letters.
        {0, "Hello", ",HELLO"},
        {0, "and", "AND"},
        {0, "a", "a"},
        // Copy: the word as it stands.
        {2, "McDonald's", "McDonald's"},
        {2, "and", "and"},
        // Capitals.
        {1, "ABC", ",,ABC"},
        {1, "McDonald", ",mc,donald"},
        {0, "McDonald", ",mc,donald"},
        {1, "WHO", ",,who"},
        {1, "Because", ",2c"},
        {1, "AND", ",,&"},
        {1, "US", ",,US"},  // us is no wordsign in an all-capital word
        {1, "us", "u"},
        // Short-form letter groups need the letter sign; "St." does not.
        {1, "ab", ";AB"},
        {1, "AB", ";,,AB"},
        {1, "St. Paul", ",/" + P('.') + " ,PAUL"},
        // The prefix be.
        {1, "be", "2"},
        {1, "became", "2came"},
        {1, "beneficial", "BENEFICIAL"},
        {1, "benefit", "b5efit"},
        {1, "bell", "BELL"},
        // Rows limited by what follows them.
        {1, "unblock", "UNBLOCK"},
        {1, "unblessed", "unb.s$"},  // not "unbl" before "ess"
        {1, "tablet", "ta#t"},       // "tabl" only before "ea"
        {1, "rea", "REA"},
        {1, "reab", "r1b"},  // "rea" as letters only before a non-letter
        {1, "ing", "9g"},    // the ending is not used at the start of a word
        {1, "sing", "s+"},
        // Apostrophes: endings, and apostrophes that end the word.
        {1, "it's", "x's"},
        {1, "don't", "DON'T"},
        {1, "don`t", "DON'T"},  // a grave accent stands for an apostrophe
        {1, "o'x", "o" + P('\'') + "x"},
        {1, "dogs'", "DOGS" + P('\'')},
        {0, "rock'n'roll", "rock" + P('\'') + "n" + P('\'') + "ROLL"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Show(T(c.src, c.grade)), Show(c.expected)) << c.src << " grade " << c.grade;
    }
}

TEST_F(EnglishForward, Context) {
    const std::string twelve = T("12");
    const std::string ga = "\xA4";  // the cell of 가
    const Case cases[] = {
        // Joining words take the space after them.
        {1, "to go", "6g"},
        {1, "to", "TO"},
        {1, "to \r\n", "TO \r\n"},
        {1, "by", "BY"},
        {0, "to go", "TO GO"},
        {1, "and the", "&!"},
        {1, "for the", "=!"},
        {1, "into the", "96!"},
        {1, "with a", ")a"},
        // After a joining word: no second one, no be, no lower wordsign.
        {1, "to by", "6BY"},
        {1, "to be", "6BE"},
        {1, "to his", "6HIS"},
        // Lower wordsigns stand alone, away from punctuation and letters.
        {1, "his", "8"},
        {1, "his dog", "8 DOG"},
        {1, "his.", "HIS" + P('.')},
        {1, "wasp", "WASP"},
        {1, "be.", "BE" + P('.')},
        // English among Korean.
        {1, "가 and", ga + " &"},
        {1, "in", "9"},
        {1, "in the", "9 !"},
        {1, "in the 가", "IN ! " + ga},
        {1, "가 in", ga + " IN"},
        {1, "가 us", ga + " US"},
        {1, "us 가", "US " + ga},
        {1, "us", "u"},
        // After numbers the letters a-j need the letter sign.
        {1, "12abc", twelve + ";ABC"},
        {0, "12abc", twelve + ";ABC"},
        {1, "12day", twelve + "\"d"},
        {1, "12Abc", twelve + ",ABC"},
        {1, "12b", twelve + ";b"},
        {1, "12B", twelve + ";,b"},
        {1, "12st", twelve + ";/"},  // the short form's sign only
        {1, "12m", twelve + "m"},
        // After punctuation.
        {1, "(ing", P('(') + "+"},
        {1, "_this", P('_') + "?is"},
        {1, "(this", P('(') + "?"},
        // Single letters.
        {1, "b", ";b"},
        {1, " b", " ;b"},
        {1, "b.", "B" + P('.')},
        {1, "x, y", ";x" + P(',') + " ;y"},
        {1, "(b)", P('(') + ";b" + P(')')},
        {1, "a", "a"},
        {1, "I", ",i"},
        {0, "b", "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Show(T(c.src, c.grade)), Show(c.expected)) << c.src << " grade " << c.grade;
    }
}

TEST_F(EnglishForward, StateAfterAWord) {
    T("and");
    const passinfo& info = main().m_info;
    EXPECT_EQ(info.prevproc, PREV_ENGLISH);
    EXPECT_EQ(info.prevchar, 'd');
    EXPECT_EQ(info.locmode, 0);
    EXPECT_EQ(info.glomode, 0);

    // An all-capital word cut by an apostrophe before a letter is recorded (the next word
    // clears it again).
    BYTE buf[16] = {};
    CByteWriter des(buf, sizeof buf);
    main().NewTransEng.transenglish(CByteReader::FromCString("ABC'X"), des, &main().m_info, 0);
    EXPECT_EQ(main().srccount, 3u);
    EXPECT_EQ(main().m_info.flags & ENG_FLAG_CAPS_BREAK, ENG_FLAG_CAPS_BREAK);
    T("to");
    EXPECT_EQ(main().m_info.flags & ENG_FLAG_JOINED, 0) << "a refused joining word sets nothing";
}

TEST_F(EnglishForward, LabelSectionsCopy) {
    tr.SetLabeler(true);
    EXPECT_EQ(Show(T("{and} and")), "and &");
    tr.SetLabeler(false);
    EXPECT_EQ(Show(T("{and}")), Show(P('{') + "&" + P('}')));
}

TEST_F(EnglishForward, DirectCallsReadOnlyTheirInput) {
    tr.SetTransOption(1);
    passinfo& info = main().m_info;
    main().inittrans(&info);
    BYTE buf[32] = {};
    CByteWriter des(buf, sizeof buf);
    const char text[] = "andthe";
    // A view of three bytes with no terminator after them.
    const CByteReader word(reinterpret_cast<const BYTE*>(text), 3);
    EXPECT_EQ(main().NewTransEng.transenglish(word, des, &info, 0), 1u);
    EXPECT_EQ(main().srccount, 3u);
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "&");
    // No word at the position: declined, nothing written.
    EXPECT_EQ(main().NewTransEng.transenglish(CByteReader::FromCString("1a"), des, &info, 0), 0u);
    EXPECT_EQ(main().srccount, 0u);
    EXPECT_EQ(des.size(), 1u);
}

TEST_F(EnglishForward, LongWords) {
    // One call takes at most 80 letters; the rest is the next word.
    const std::string letters(200, 'a');
    EXPECT_EQ(T(letters, 0), std::string(200, 'A'));
    EXPECT_EQ(T(letters, 2), letters);
    EXPECT_EQ(T(letters, 1).size(), 200u);
    std::string mixed;
    for (int k = 0; k < 40; ++k) mixed += "the'`";
    EXPECT_FALSE(T(mixed, 1).empty());
}

TEST_F(EnglishForward, AnyTextStaysInBounds) {
    std::mt19937 rng(2024);
    const std::vector<std::string> pieces = {
        "a", "b", "e", "t", "h",        "A",        "W",        "'",  "`",   " ",  "-",  ".",
        ",", "1", "~", "@", "\xB0\xA1", "\xA3\xC1", "\xA5\xC1", "\n", "to ", "be", "in", "his"};
    for (int round = 0; round < 600; ++round) {
        std::string src;
        const size_t count = rng() % 60;
        for (size_t k = 0; k < count; ++k) src += pieces[rng() % pieces.size()];
        tr.SetTransOption(static_cast<DWORD>(round % 3));
        int consumed = -1;
        TranslateText(tr, src, &consumed);
        ASSERT_EQ(consumed, static_cast<int>(src.size())) << Hex(src);
        // A small buffer: cut between steps, never overrun.
        const size_t capacity = rng() % 16;
        std::vector<BYTE> small(capacity + 4, 0xEE);
        tr.Translate(src.c_str(), small.data(), capacity);
        for (size_t k = capacity; k < small.size(); ++k) ASSERT_EQ(small[k], 0xEE) << Hex(src);
    }
}
