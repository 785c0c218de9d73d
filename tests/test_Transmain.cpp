#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestBytes.h"
#include "TestTranslate.h"
#include "Translate.h"

namespace {

using Bytes = std::vector<BYTE>;

std::string Str(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

class ForwardDriver : public ::testing::Test {
protected:
    void SetUp() override { tr.SetTransOption(1); }

    // Translates src (no zero byte inside) and returns the braille code written.
    Bytes Run(const Bytes& src, int* consumed = nullptr) {
        const std::string out = TranslateText(tr, Str(src), consumed);
        return Bytes(out.begin(), out.end());
    }
    Bytes Run(const char* s, int* consumed = nullptr) {
        return Run(Bytes(s, s + std::strlen(s)), consumed);
    }

    // Classifies the character src begins with. The answer for '@' depends on prevproc and
    // bMathStart in m_info, and the call can change bMathStart, so the order of calls matters.
    int Type(const Bytes& src) {
        return main().FindCharType(CByteReader(src.data(), src.size()), &main().m_info);
    }

    CTransmain& main() { return *tr.m_pTransmain; }
    CTranslate tr;
};

}  // namespace

TEST_F(ForwardDriver, EmptySourceWritesNothing) {
    int n = -1;
    EXPECT_TRUE(Run("", &n).empty());
    EXPECT_EQ(n, 0);
    BYTE out[4] = {1, 2, 3, 4};
    // Even a null source leaves a terminated, empty output: out[0] held 1 before the call.
    EXPECT_EQ(tr.Translate(nullptr, out, sizeof out), 0);
    EXPECT_EQ(out[0], 0);
}

// A two-byte symbol, kana, Cyrillic or Hanja code keeps its bytes behind a 0xD6 prefix, so 0xA1
// 0xDA becomes three bytes. An unassigned code becomes one '_e_' for the whole pair. The 0x1C
// 'cbi' 0x1F marker opens a section as '_+' and the 'txi' one closes it as '_:'; a section still
// open at the end gets no closing code.
TEST_F(ForwardDriver, DriverOwnPositions) {
    struct Case {
        Bytes src;
        Bytes out;
    } cases[] = {
        {{' ', ' '}, {0x20, 0x20}},
        {{'\r', '\n', '\n'}, {'\r', '\n', '\n'}},
        {{0x01, 0x1B, 0x02}, {0x01, 0x1B, 0x02}},
        {{0xA1, 0xDA}, {0xD6, 0xA1, 0xDA}},   // KS C 5601 symbol
        {{0xA4, 0xD6}, {0xD6, 0xA4, 0xD6}},   // archaic jamo
        {{0xCA, 0xA1}, {0xD6, 0xCA, 0xA1}},   // Hanja
        {{' ', 0xAA, 0xA2, 0xAA, 0xF3, ' '},  // Hiragana
         {' ', 0xD6, 0xAA, 0xA2, 0xD6, 0xAA, 0xF3, ' '}},
        {{0xAB, 0xA1, 0xAC, 0xF1}, {0xD6, 0xAB, 0xA1, 0xD6, 0xAC, 0xF1}},  // Katakana, Cyrillic
        {{0xAC, 0xC2}, {'_', 'e', '_'}},                                   // unassigned
        {{0x1C, 'c', 'b', 'i', 0x1F, 'a', 'b', 0x1C, 't', 'x', 'i', 0x1F},
         {'_', '+', 'a', 'b', '_', ':'}},
        {{0x1C, 'c', 'b', 'i', 0x1F, 'a', 'b'}, {'_', '+', 'a', 'b'}},
        {{0x1C, 'c', 'b', 'i', 0x1F, 0x1C, 't', 'x', 'i', 0x1F, ' '}, {'_', '+', '_', ':', ' '}},
        {{0xC9, 0xA1}, {'_', 'e', '_'}},  // user-defined row
        {{0xC9}, {'_', 'e', '_'}},        // lead byte before the terminator
        {{0x80, 0x41, ' '}, {'_', 'e', '_', ' '}},
        {{0xFF, 0xFF}, {'_', 'e', '_'}},
        {{0xA1, 0x30}, {0xC9}},  // lead byte consumed alone; the digit follows
    };
    for (const Case& c : cases) {
        int n = 0;
        const Bytes out = Run(c.src, &n);
        EXPECT_EQ(Hex(out), Hex(c.out)) << "source " << Hex(c.src);
        // The source must be consumed to its end even where a byte writes nothing: of 0xA1 0x30
        // only the digit gives output, yet 2 is expected.
        EXPECT_EQ(n, static_cast<int>(c.src.size())) << "source " << Hex(c.src);
    }
}

TEST_F(ForwardDriver, StateAfterDriverSteps) {
    Run("  ");
    EXPECT_EQ(main().m_info.prevproc, PREV_SPACE);
    EXPECT_EQ(main().m_info.prevchar, 0x20);

    Run(Bytes{0xA1, 0xDA});
    EXPECT_EQ(main().m_info.prevproc, PREV_PUNCT);
    EXPECT_EQ(BYTE(main().m_info.prevchar), 0xDA);

    // A line break restores the text's script mode and clears paragraph flags.
    passinfo& info = main().m_info;
    info.prevproc = PREV_ENGLISH;
    // The two modes differ here, so the 1 expected in locmode shows that it was taken from
    // glomode.
    info.locmode = 0;
    info.glomode = 1;
    info.flags = 0x7F;
    // This writer has no room at all; the state still has to change and the bytes still count as
    // consumed.
    CByteWriter sink(nullptr, 0);
    const BYTE crlf[] = {'\r', '\n'};
    EXPECT_EQ(main().transpara(CByteReader(crlf, 2), sink, &info), 2u);
    EXPECT_EQ(info.prevproc, PREV_START);
    EXPECT_EQ(info.locmode, 1);
    EXPECT_EQ(info.flags, 0x7C);
    EXPECT_EQ(info.prevchar, '\n');

    info.flags = 0x7F;
    const BYTE sp[] = {' '};
    main().transspace(CByteReader(sp, 1), sink, &info);
    EXPECT_EQ(info.flags, 0x5F) << "a run of spaces clears bit 0x20";

    // The undefined mark records the last byte skipped.
    Run(Bytes{0xC9, 0xA1});
    EXPECT_EQ(BYTE(main().m_info.prevchar), 0xA1);
}

// The fields are first filled with values a reset does not leave, such as 0 for the modes that
// return to 1, so the checks show that the reset reached them. The grade and dwFlags are the
// exception: they come from SetTransOption and have to survive.
TEST_F(ForwardDriver, EveryTranslationStartsAfresh) {
    tr.SetTransOption(2);
    passinfo& info = main().m_info;
    info.prevproc = PREV_HANGUL;
    info.glomode = info.locmode = 0;
    info.flags = 0xFF;
    info.bMath = info.bUndefinedChar = info.bMathStart = true;
    Run(Bytes{0x01});  // a control byte changes none of the reset fields
    EXPECT_EQ(info.prevproc, PREV_START);
    EXPECT_EQ(info.glomode, 1);
    EXPECT_EQ(info.locmode, 1);
    EXPECT_EQ(info.flags, 0);
    EXPECT_FALSE(info.bMath);
    EXPECT_FALSE(info.bUndefinedChar);
    EXPECT_FALSE(info.bMathStart);
    EXPECT_EQ(info.grade, 2) << "the option persists";
    EXPECT_EQ(info.dwFlags, 2u);
    EXPECT_EQ(main().GetEditBrl(), 1u);
}

// Many codes sit at the edge of a range: 0xA4 0xD3 is still Hangul and 0xA4 0xD4 already a symbol;
// 0xAA 0xF3 is a symbol and 0xAA 0xF4 undefined. After 0xD6 0xA4 a third byte decides: 0xA1 or
// 0xBE makes it Hangul, 0xA3 leaves a Hanja. The 'cbi' marker needs its closing 0x1F; without it
// the 0x1C is a plain control byte.
TEST_F(ForwardDriver, Classification) {
    struct Case {
        Bytes src;
        int type;
    } cases[] = {
        {{0xB0, 0xA1}, CHAR_HANGUL},
        {{0xC8, 0xFE}, CHAR_HANGUL},
        {{0x90, 0x41}, CHAR_HANGUL},
        {{0x81, 0x41}, CHAR_HANGUL},  // extension syllable
        {{0xC6, 0x52}, CHAR_HANGUL},
        {{0xC7, 0x53}, CHAR_HANGUL},  // by its lead byte
        {{0xA4, 0xA1}, CHAR_HANGUL},
        {{0xA4, 0xD3}, CHAR_HANGUL},
        {{0xA4, 0xD4}, CHAR_KSSYMBOL},  // the Hangul filler
        {{0xA4, 0xD5}, CHAR_KSSYMBOL},  // archaic jamo
        {{0xA4, 0xD6}, CHAR_KSSYMBOL},
        {{0xA1, 0xA1}, CHAR_KSSYMBOL},
        {{0xA9, 0xFE}, CHAR_KSSYMBOL},
        {{0xAA, 0xA1}, CHAR_KSSYMBOL},  // Hiragana
        {{0xAA, 0xF3}, CHAR_KSSYMBOL},
        {{0xAA, 0xF4}, CHAR_UNDEFINED},  // unassigned
        {{0xAB, 0xA1}, CHAR_KSSYMBOL},   // Katakana
        {{0xAB, 0xF6}, CHAR_KSSYMBOL},
        {{0xAB, 0xF7}, CHAR_UNDEFINED},
        {{0xAC, 0xA1}, CHAR_KSSYMBOL},  // Cyrillic
        {{0xAC, 0xF1}, CHAR_KSSYMBOL},
        {{0xAC, 0xC2}, CHAR_UNDEFINED},
        {{0xCA, 0xA1}, CHAR_HANJA},
        {{0xFD, 0xFE}, CHAR_HANJA},
        {{0xD6, 0xA4, 0xA1}, CHAR_HANGUL},
        {{0xD6, 0xA4, 0xBE}, CHAR_HANGUL},
        {{0xD6, 0xA4, 0xA3}, CHAR_HANJA},
        {{'a'}, CHAR_ENGLISH},
        {{'Z'}, CHAR_ENGLISH},
        {{'!'}, CHAR_PUNCT},
        {{'~'}, CHAR_PUNCT},
        {{'@', 'x'}, CHAR_PUNCT},
        {{'7'}, CHAR_DIGIT},
        {{' '}, CHAR_SPACE},
        {{'\n'}, CHAR_LINEBREAK},
        {{'\r'}, CHAR_LINEBREAK},
        {{0x1C, 'c', 'b', 'i', 0x1F}, CHAR_COMPUTER_BRAILLE},
        {{0x1C, 'c', 'b', 'i'}, CHAR_CONTROL},
        {{0x09}, CHAR_CONTROL},
        {{0x7F}, CHAR_UNDEFINED},
        {{0x80}, CHAR_UNDEFINED},
        {{0xC9, 0xA1}, CHAR_UNDEFINED},
        {{0xFE, 0xA1}, CHAR_UNDEFINED},
    };
    for (const Case& c : cases) EXPECT_EQ(Type(c.src), c.type) << Hex(c.src);
}

// The steps build on each other: '@m' opens a section and sets bMathStart, and '@e' closes it only
// while that flag is set and the character before was not a space.
TEST_F(ForwardDriver, MathematicsMarkers) {
    passinfo& info = main().m_info;
    info.prevproc = PREV_START;
    info.bMathStart = false;
    EXPECT_EQ(Type({'@', 'm'}), CHAR_MATH);
    EXPECT_TRUE(info.bMathStart);
    info.prevproc = PREV_SPACE;
    EXPECT_EQ(Type({'@', 'e'}), CHAR_PUNCT) << "no closing marker right after a space";
    info.prevproc = PREV_ENGLISH;
    EXPECT_EQ(Type({'@', 'e'}), CHAR_MATH);
    EXPECT_FALSE(info.bMathStart);
    EXPECT_EQ(Type({'@', 'e'}), CHAR_PUNCT) << "no section is open";
    info.prevproc = PREV_HANGUL;
    EXPECT_EQ(Type({'@', 'm'}), CHAR_PUNCT) << "after Hangul the at sign is punctuation";

    // At the start of a text the marker gives the at-sign code, then the letters follow.
    const Bytes out = Run("@m");
    // ASSERT stops the test here, because reading out[0] of an empty vector is undefined.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], BRL_ATSIGN);
    EXPECT_TRUE(main().m_info.bMathStart);
}

TEST_F(ForwardDriver, TextOfLettersSpacesAndDigits) {
    const Bytes src = {'a', 'b', 'c', ' ', ' ', '1', '2', '3'};
    const int expected[] = {CHAR_ENGLISH, CHAR_ENGLISH, CHAR_ENGLISH, CHAR_SPACE,
                            CHAR_SPACE,   CHAR_DIGIT,   CHAR_DIGIT,   CHAR_DIGIT};
    for (size_t k = 0; k < src.size(); ++k) {
        EXPECT_EQ(Type(Bytes(src.begin() + static_cast<ptrdiff_t>(k), src.end())), expected[k]);
    }
    int n = 0;
    const Bytes out = Run(src, &n);
    EXPECT_EQ(n, 8);
    EXPECT_NE(Str(out).find("  "), std::string::npos) << "the two spaces stay two blanks";
}

// A full stop is left out when the output ends in 0xDD and a consonant code, prevproc is
// PREV_HANGUL, and a space or the end of the text follows. The rows after the first two each break
// one of these conditions.
TEST_F(ForwardDriver, FullStopAfterStandaloneConsonant) {
    struct Case {
        Bytes src;
        Bytes prior;  // output already written
        int8_t prevproc;
        bool dropped;
    } cases[] = {
        {{'.'}, {0xDD, 0xE1}, PREV_HANGUL, true},
        {{'.', ' '}, {0xDD, 0xB0}, PREV_HANGUL, true},
        {{'.', 'a'}, {0xDD, 0xE1}, PREV_HANGUL, false},
        {{'.'}, {0xDD, 0xBC}, PREV_HANGUL, false},  // a vowel, not a consonant
        {{'.'}, {0xA4, 0xE1}, PREV_HANGUL, false},
        {{'.'}, {0xDD, 0xE1}, PREV_SPACE, false},
    };
    for (const Case& c : cases) {
        BYTE buf[32] = {};
        CByteWriter des(buf, sizeof buf);
        des.Put(c.prior.data(), c.prior.size());
        passinfo& info = main().m_info;
        info.prevproc = c.prevproc;
        info.locmode = 1;
        main().translate(CByteReader(c.src.data(), c.src.size()), des, &info);
        // With 2 bytes written before, ". " ends at 3 when the full stop is dropped, since the
        // space still adds one byte, and goes beyond 3 when it is kept. A lone "." that is dropped
        // leaves the size at 2.
        const bool dropped = des.size() == c.prior.size() + (c.src.size() > 1 ? 1 : 0);
        EXPECT_EQ(dropped, c.dropped) << Hex(c.src) << "after " << Hex(c.prior);
    }
}

TEST_F(ForwardDriver, LabelBraces) {
    tr.SetLabeler(true);
    EXPECT_EQ(Str(Run("{  }")), "  ") << "braces of a label section give no output";
    EXPECT_EQ(Str(Run("{")), "");
    // The run before ended with a section still open, so this also shows that an open section does
    // not last into the next translation.
    EXPECT_EQ(Hex(Run("}  ")), "9E 20 20 ") << "a closing brace outside a section is translated";
    tr.SetLabeler(false);
    EXPECT_EQ(Hex(Run("{  }")), "9C 20 20 9E ");
}

TEST_F(ForwardDriver, OutputIsBoundedAndAWholePrefix) {
    std::mt19937 rng(12345);
    // Lead bytes, marker pieces and braces are mixed so that codes and sections can be cut short
    // anywhere. There is no zero byte, because the source is passed as a C string and would end
    // there.
    const BYTE alphabet[] = {' ',  '\n', 0x01, 0x1C, 'c',  'b',  'i',  0x1F, 't',  'x',
                             'a',  '.',  '{',  '}',  '@',  'm',  'e',  '5',  0xA1, 0xDA,
                             0xA4, 0xD6, 0xCA, 0xAA, 0xB0, 0xC9, 0x90, 0xFF, 0x80};
    tr.SetLabeler(true);
    for (int round = 0; round < 400; ++round) {
        Bytes src(rng() % 40 + 1);
        for (BYTE& b : src) b = alphabet[rng() % sizeof alphabet];
        const std::string s = Str(src);
        const size_t capacity = rng() % 24;
        std::vector<BYTE> buf(capacity + 8, 0xEE);
        const int n = tr.Translate(s.c_str(), buf.data(), capacity);
        for (size_t k = capacity; k < buf.size(); ++k) ASSERT_EQ(buf[k], 0xEE) << "write past end";
        ASSERT_GE(n, 0);
        ASSERT_LE(static_cast<size_t>(n), src.size());
        // With no capacity there is no terminator to find, and strlen would run into the 0xEE
        // bytes; the guard loop above has already checked that nothing was written.
        if (capacity == 0) continue;
        const size_t len = std::strlen(reinterpret_cast<char*>(buf.data()));
        ASSERT_LT(len, capacity);
        // What was written is a prefix of the unbounded translation, cut between steps.
        const Bytes full = Run(src);
        ASSERT_LE(len, full.size());
        EXPECT_EQ(Hex(Bytes(buf.begin(), buf.begin() + static_cast<ptrdiff_t>(len))),
                  Hex(Bytes(full.begin(), full.begin() + static_cast<ptrdiff_t>(len))))
            << "source " << Hex(src) << "capacity " << capacity;
        // Reporting the whole source as consumed promises that no output was cut off.
        if (static_cast<size_t>(n) == src.size()) {
            EXPECT_EQ(len, full.size());
        }
    }
}

TEST_F(ForwardDriver, BoundedSourceLength) {
    const char src[] = {' ', ' ', ' ', ' '};  // no terminator
    BYTE out[16];
    EXPECT_EQ(tr.Translate(src, 2, out, sizeof out), 2);
    EXPECT_STREQ(reinterpret_cast<char*>(out), "  ");
}

TEST_F(ForwardDriver, StopFromAnotherThread) {
    // One step per byte: control byte, space, control byte, ...
    std::string src;
    for (int k = 0; k < 4 << 20; ++k) src += (k & 1) ? ' ' : '\x01';
    std::vector<BYTE> out(src.size() + 1);
    std::atomic<int> result{-1};
    std::thread worker([&] { result = tr.Translate(src.c_str(), out.data(), out.size()); });
    while (!tr.m_stop.Running() && result < 0) std::this_thread::yield();
    tr.StopTranslate();
    worker.join();
    ASSERT_GE(result, 0);
    EXPECT_LT(static_cast<size_t>(result), src.size()) << "the translation stopped early";
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(out.data())), static_cast<size_t>(result));
    // A later translation runs to the end again, and a stop while none runs reaches nothing.
    EXPECT_EQ(tr.Translate("  ", out.data(), out.size()), 2);
    tr.StopTranslate();
    EXPECT_EQ(tr.Translate("  ", out.data(), out.size()), 2);
}

TEST_F(ForwardDriver, StopMidTextLeavesNoState) {
    // Mixed Korean, English, numbers and punctuation, so that every translator is running when
    // the stop arrives; the stop keeps being sent until the translation returns.
    const std::string line =
        Ksc("점자는 \"손끝으로\" 읽는 글자입니다. Braille has 63 cells; 1/2 칸. ");
    // An empty line would never let the loop below reach its size.
    ASSERT_FALSE(line.empty());
    std::string src;
    while (src.size() < (2u << 20)) src += line;
    std::vector<BYTE> out(src.size() * 16 + 1, 0xEE);
    std::atomic<int> result{-1};
    std::thread worker([&] { result = tr.Translate(src.c_str(), out.data(), out.size()); });
    while (result < 0) {
        tr.StopTranslate();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_LT(static_cast<size_t>(result), src.size()) << "the translation stopped early";
    EXPECT_LT(strnlen(reinterpret_cast<char*>(out.data()), out.size()), out.size());
    // The next translation starts afresh: the same code as a translator that was never stopped.
    CTranslate fresh;
    fresh.SetTransOption(1);
    EXPECT_EQ(TranslateText(tr, line), TranslateText(fresh, line));
}

TEST_F(ForwardDriver, ContextQueries) {
    BYTE buf[16] = {};
    CByteWriter des(buf, sizeof buf);
    des.Put(0xA4, 0x8D, 0x7F);  // 가 . separator
    // The queries look back through this pointer, so what is later cut from or put into des is
    // seen without setting it again.
    main().prevDesChars = &des;
    passinfo& info = main().m_info;

    info.prevproc = PREV_PUNCT;
    // The index counts the output bytes to look back over. At 3 the last of them is the separator
    // 0x7F, which is taken as a sign of Hangul; at 2 it is the 0x8D of the full stop, which is
    // not.
    main().prevDesIndex = 3;
    EXPECT_TRUE(main().IsPrevHangle(false));
    main().prevDesIndex = 2;
    EXPECT_FALSE(main().IsPrevHangle(false));

    des.Truncate(0);
    const BYTE extBlank[] = {0xD6, 0xA1, 0xA4, ' '};  // extension code, blank
    des.Put(extBlank, 4);
    info.prevproc = PREV_SPACE;
    main().prevDesIndex = 4;
    EXPECT_TRUE(main().IsPrevHangle(false));
    EXPECT_FALSE(main().IsPrevHangle(true)) << "an extension code is no Hangul in English mode";

    des.Truncate(0);
    des.Put('a', ' ');
    main().prevDesIndex = 2;
    EXPECT_TRUE(main().IsPrevEnglish());
    info.prevproc = PREV_HANGUL;
    EXPECT_FALSE(main().IsPrevEnglish());

    // Punctuation: the output three back, else the source two back.
    des.Truncate(0);
    des.Put(0x80, 0x80, 0x80);
    info.prevproc = PREV_PUNCT;
    main().prevDesIndex = 3;
    const BYTE src[] = {'x', '!', '!'};
    main().prevSrcChars = CByteReader(src, 3);
    // Two back from index 2 is src[0], the 'x'; index 1 has nothing two back, so the answer is no.
    main().prevSrcIndex = 2;
    EXPECT_TRUE(main().IsPrevEnglish());
    main().prevSrcIndex = 1;
    EXPECT_FALSE(main().IsPrevEnglish());

    // In English mode the search steps over the 'x' it starts on, then over digits and marks, to
    // what decides: Hangul gives true, the letter 'b' false, and the end of the text true. In
    // Korean mode the source with 'b' gives true as well.
    info.locmode = 0;
    const BYTE next1[] = {'x', '1', '!', 0xB0, 0xA1};
    const BYTE next2[] = {'x', '1', '!', 'b'};
    const BYTE next3[] = {'x', '1'};
    EXPECT_TRUE(main().IsNextHangle(CByteReader(next1, 5), &info));
    EXPECT_FALSE(main().IsNextHangle(CByteReader(next2, 4), &info));
    EXPECT_TRUE(main().IsNextHangle(CByteReader(next3, 2), &info));
    info.locmode = 1;
    EXPECT_TRUE(main().IsNextHangle(CByteReader(next2, 4), &info));
}

// The search covers prevSrcChars up to its length: the letter 0xA4 0xA1 counts as Hangul, the
// symbol 0xA1 0xA1 does not, and a reader cut to 2 bytes does not reach the letter.
TEST_F(ForwardDriver, HangulAnywhereInTheText) {
    const BYTE withJamo[] = {'a', ' ', 0xA4, 0xA1};
    const BYTE plain[] = {'a', ' ', 0xA1, 0xA1};
    main().prevSrcChars = CByteReader(withJamo, 4);
    EXPECT_TRUE(main().IsHanglePara());
    main().prevSrcChars = CByteReader(plain, 4);
    EXPECT_FALSE(main().IsHanglePara());
    main().prevSrcChars = CByteReader(withJamo, 2);
    EXPECT_FALSE(main().IsHanglePara());
}

// The commands are matched in either letter case. "@FF" and "@SP" with its number must be followed
// by white space or the end of the text, and "@SP" needs at least one digit. iFmtLen counts the
// command alone: "@SP12\r" gives 5, without the carriage return.
TEST_F(ForwardDriver, FormatterCommands) {
    struct Case {
        const char* src;
        int8_t prevproc;
        bool found;
        int len;
    } cases[] = {
        {"^Co", PREV_START, true, 3},        {"^co", PREV_START, true, 3},
        {"^Co", PREV_SPACE, false, 0},       {"@FC", PREV_START, true, 3},
        {"@ff \r\n\t", PREV_START, true, 3}, {"@FFx", PREV_START, false, 0},
        {"@SP12\r", PREV_START, true, 5},    {"@sp7", PREV_START, true, 4},
        {"@SP", PREV_START, false, 0},       {"@SPx", PREV_START, false, 0},
        {"@SP1x", PREV_START, false, 0},     {"@", PREV_START, false, 0},
        {"@xy", PREV_START, false, 0},
    };
    for (const Case& c : cases) {
        main().m_info.prevproc = c.prevproc;
        main().m_info.iFmtLen = 0;
        const CByteReader r = CByteReader::FromCString(c.src);
        EXPECT_EQ(main().IsFormatter(r, &main().m_info), c.found) << c.src;
        if (c.found) {
            EXPECT_EQ(main().m_info.iFmtLen, c.len) << c.src;
        }
    }

    // Opening commands arm their closing forms, which work in any context.
    passinfo& info = main().m_info;
    info.prevproc = PREV_START;
    EXPECT_TRUE(main().IsFormatter(CByteReader::FromCString("@[x"), &info));
    EXPECT_TRUE(main().m_bFormatterStartC1);
    info.prevproc = PREV_ENGLISH;
    EXPECT_TRUE(main().IsFormatter(CByteReader::FromCString("@@]"), &info));
    EXPECT_EQ(info.iFmtLen, 3);
    EXPECT_FALSE(main().m_bFormatterStartC1);
    info.prevproc = PREV_START;
    EXPECT_TRUE(main().IsFormatter(CByteReader::FromCString("@TI"), &info));
    info.prevproc = PREV_ENGLISH;
    EXPECT_TRUE(main().IsFormatter(CByteReader::FromCString("@E"), &info));
    EXPECT_EQ(info.iFmtLen, 2);
    info.prevproc = PREV_START;
    EXPECT_TRUE(main().IsFormatter(CByteReader::FromCString("@@T"), &info));
    EXPECT_TRUE(main().m_bFormatterStartTAT);
    info.prevproc = PREV_ENGLISH;
    EXPECT_TRUE(main().IsFormatter(CByteReader::FromCString("@@e"), &info));
    EXPECT_FALSE(main().m_bFormatterStartTAT);
    // A translation clears the armed flags.
    main().m_bFormatterStartTI = true;
    Run(" ");
    EXPECT_FALSE(main().m_bFormatterStartTI);
}

TEST_F(ForwardDriver, ExtensionCodeCore) {
    BYTE buf[8] = {};
    CByteWriter des(buf, sizeof buf);
    const BYTE src[] = {0xA1, 0x30, 0xA9, 0xA0};
    const CByteReader r(src, 4);
    unsigned long i = 0;
    // The result is the source position after the code, not a count: from 0 the lone lead byte
    // gives 1, from 2 the pair gives 4. 0x30 is refused as a trail byte, while 0xA0 is accepted.
    EXPECT_EQ(main().NewTranspun.transExtCode(r, des, i), 1u) << "no trail byte: lead alone";
    EXPECT_EQ(des.size(), 0u);
    i = 2;
    EXPECT_EQ(main().NewTranspun.transExtCode(r, des, i), 4u);
    EXPECT_EQ(Hex(Bytes(buf, buf + des.size())), "D6 A9 A0 ");
}

TEST(ForwardDriverHelpers, SmallUtilities) {
    EXPECT_EQ(CTransmain::charscomp('b', "abc"), 1);
    EXPECT_EQ(CTransmain::charscomp('z', "abc"), 0);
    EXPECT_EQ(CTransmain::charscomp('a', nullptr), 0);

    BYTE buf[8] = {};
    CByteWriter w(buf, sizeof buf);
    unsigned long index = 0;
    // stradd moves index on by the length it adds, so it stands at 2 after this call and at 4
    // after the next.
    CTransmain::stradd(w, &index, reinterpret_cast<const BYTE*>("ab"));
    CTransmain::stradd(w, &index, reinterpret_cast<const BYTE*>("cd"));
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "abcd");
    EXPECT_EQ(index, 4u);

    passinfo info{};
    CTransmain::setflag(&info, 0x18, 1);
    EXPECT_EQ(info.flags, 0x18);
    CTransmain::setflag(&info, 0x08, 0);
    EXPECT_EQ(info.flags, 0x10);

    CTransmain m;
    m.SetMode(0, &info);
    EXPECT_EQ(m.GetMode(&info), 0u);
    CByteWriter none(nullptr, 0);
    m.TransMode(CByteReader(), none, &info);
    EXPECT_EQ(info.locmode, 1);
    EXPECT_EQ(info.glomode, 1);

    EXPECT_EQ(CTranspun::GetBrailleKey('0'), 0x10u);
    EXPECT_EQ(CTranspun::GetBrailleKey('6'), 0x80u);
    EXPECT_EQ(CTranspun::GetBrailleKey('7'), 0u);
    EXPECT_EQ(CTransNum::FindKeyValue(0x09), WPARAM('A'));
    // The same codes as in the full-stop test above: 0xE1 is a consonant after which the mark is
    // dropped, 0xBC the vowel after which it stays.
    EXPECT_TRUE(CTransHan::CheckJamo(0xE1));
    EXPECT_FALSE(CTransHan::CheckJamo(0xBC));
}
