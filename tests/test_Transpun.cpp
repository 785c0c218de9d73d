/*
 * Checks how ASCII punctuation turns into braille codes in forward translation. Whole texts go
 * through the translator from their start, while other cases set the preceding context by hand and
 * call the punctuation routine directly, since its separators depend on what stands before and
 * after the run. Results are compared as hex strings together with the number of source bytes
 * consumed. Further tests cover dot-number blocks between carets, very long runs, tight output
 * buffers and the look-ahead helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "TestBytes.h"
#include "TestTranslate.h"
#include "Translate.h"

namespace {

using Bytes = std::vector<BYTE>;

// Two-byte Korean codes written as numbers, so the test input does not depend on the encoding of
// this source file.
const BYTE GA[] = {0xB0, 0xA1};  // 가
const BYTE NA[] = {0xB3, 0xAA};  // 나

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
// Takes the bytes up to, and without, the terminating zero.
Bytes B(const char* s) {
    return Bytes(s, s + std::strlen(s));
}
const Bytes Ga(GA, GA + 2);
const Bytes Na(NA, NA + 2);

// Each test gets a fresh fixture, but the cases inside one test share a single translator. A case
// therefore also checks that nothing left over from the previous text changes the result.
class PunctuationForward : public ::testing::Test {
protected:
    void SetUp() override { tr.SetTransOption(1); }

    // Translates a whole text from its start.
    Bytes Run(const Bytes& src, int* consumed = nullptr) {
        const std::string out = TranslateText(tr, std::string(src.begin(), src.end()), consumed);
        return Bytes(out.begin(), out.end());
    }

    // Calls the driver's punctuation entry at a position with the given context.
    Bytes Entry(const Bytes& src, int8_t prevproc, int prevSrcIndex, unsigned long* consumed) {
        // The context has to be set before each call, because a call that consumes something
        // leaves prevproc at PREV_PUNCT.
        main().m_info.prevproc = prevproc;
        main().m_info.prevchar = 0;
        main().prevSrcIndex = prevSrcIndex;
        BYTE buf[64] = {};
        CByteWriter des(buf, sizeof buf);
        *consumed =
            main().NewTranspun.transbuho(CByteReader(src.data(), src.size()), des, &main().m_info);
        // The returned count must agree with the driver's own source counter, and the writer's
        // size with its output counter.
        EXPECT_EQ(main().srccount, *consumed);
        EXPECT_EQ(main().descount, des.size());
        return Bytes(buf, buf + des.size());
    }

    // Whole texts; `prefix` cases end in Hangul and check only what comes before it.
    struct TextCase {
        Bytes src;
        Bytes out;
        bool prefix;
    };
    void Check(const std::vector<TextCase>& cases) {
        for (const TextCase& c : cases) {
            int n = 0;
            Bytes out = Run(c.src, &n);
            // Trims only a longer result. An output shorter than the expected prefix stays as it
            // is and fails the comparison.
            if (c.prefix && out.size() > c.out.size()) out.resize(c.out.size());
            EXPECT_EQ(Hex(out), Hex(c.out)) << "source " << Hex(c.src);
            // Prefix cases must consume the whole source too, including the Hangul whose output is
            // not compared.
            EXPECT_EQ(n, static_cast<int>(c.src.size())) << "source " << Hex(c.src);
        }
    }

    CTransmain& main() { return *tr.m_pTransmain; }
    CTranslate tr;
};

}  // namespace

TEST_F(PunctuationForward, MarksAndFullStops) {
    Bytes allMarks, allCodes;
    // The 32 marks map to 0x80-0x9F by their rank in ASCII order. For example, '!' is the first
    // and gives 0x80, '*' is the tenth and gives 0x89, and '.' is the fourteenth and gives 0x8D.
    for (unsigned ch = 0x21; ch < 0x7F; ++ch) {
        if (IsAsciiPunct(ch)) allMarks.push_back(BYTE(ch));
    }
    for (unsigned code = 0x80; code <= 0x9F; ++code) allCodes.push_back(BYTE(code));

    Check({
        {allMarks, allCodes, false},  // one run of every mark in ASCII order
        {B("?!"), {0x94, 0x80}, false},
        {B("."), {0x8D}, false},
        {B("..."), {0x8D, 0x8D, 0x8D}, false},
        {B(". ."), {0x8D, 0x20, 0x8D}, false},
        {B("!..?"), {0x80, 0x8D, 0x8D, 0x94}, false},
        {Cat({B("...."), Ga}), {0x8D, 0x8D, 0x8D, 0x8D, 0x7F}, true},
        {Cat({B("."), Ga}), {0x8D}, true},  // no separator after a single stop
        {B("+"), {0x8A}, false},
        {B("*"), {0x89}, false},
        {B("^"), {0x99}, false},
        {B("!^"), {0x80, 0x99}, false},
    });
}

TEST_F(PunctuationForward, AsteriskBeforeHangul) {
    // At the start of a text the asterisk gets 0x7F on both sides. After a blank only the one
    // behind it remains, and it comes directly after the asterisk even when another mark stands
    // before the Hangul.
    Check({
        {Cat({B("*"), Ga}), {0x7F, 0x89, 0x7F}, true},
        {Cat({B("**"), Ga}), {0x7F, 0x89, 0x7F, 0x7F, 0x89, 0x7F}, true},
        {Cat({B(" *"), Ga}), {0x20, 0x89, 0x7F}, true},
        {Cat({B(" *!"), Ga}), {0x20, 0x89, 0x7F, 0x80}, true},
        {B("* "), {0x89, 0x20}, false},
    });
}

TEST_F(PunctuationForward, ContextOfTheCall) {
    struct Case {
        Bytes src;
        int8_t prevproc;
        int prevSrcIndex;
        Bytes out;
        // Source bytes taken by this one call. It can be less than the run: "+!" before Hangul
        // stops after the plus, so 1 of 4 bytes is taken.
        unsigned long consumed;
    } cases[] = {
        // '+' between a word and Hangul or a letter; the call ends after it.
        {Cat({B("+"), Na}), PREV_HANGUL, 2, {0x7F, 0x8A}, 1},
        {Cat({B("+"), Na}), PREV_ENGLISH, 2, {0x7F, 0x8A}, 1},
        {B("+a"), PREV_HANGUL, 2, {0x7F, 0x8A, 0x7F}, 1},
        {Cat({B("+!"), Na}), PREV_HANGUL, 2, {0x7F, 0x8A}, 1},
        {Cat({B("+"), Na}), PREV_PUNCT, 2, {0x8A}, 1},
        {Cat({B("+"), Na}), PREV_NUMBER, 2, {0x8A}, 1},
        {B("+1"), PREV_HANGUL, 2, {0x8A}, 1},
        {B("+"), PREV_HANGUL, 2, {0x8A}, 1},
        // '*' before Hangul, inside a text.
        {Cat({B("*"), Ga}), PREV_HANGUL, 2, {0x89}, 1},
        {Cat({B("*"), Ga}), PREV_SPACE, 3, {0x89, 0x7F}, 1},
        {Cat({B("*!"), Ga}), PREV_SPACE, 3, {0x89, 0x7F, 0x80}, 2},
        // '*' closing a text right after Hangul.
        {B("*"), PREV_HANGUL, 2, {0x7F, 0x89}, 1},
        {B("*"), PREV_HANGUL, 0, {0x7F, 0x89}, 1},
        {B("*"), PREV_ENGLISH, 2, {0x89}, 1},
        {B("*!"), PREV_HANGUL, 2, {0x89, 0x80}, 2},
        {B("!*"), PREV_HANGUL, 2, {0x80, 0x89}, 2},
        // A run of full stops ends the call.
        {Cat({B(".."), Ga}), PREV_START, 0, {0x8D, 0x8D, 0x7F}, 2},
        {B("!..!"), PREV_START, 0, {0x80, 0x8D, 0x8D}, 3},
        // Anything but punctuation is declined.
        {B("a!"), PREV_START, 0, {}, 0},
        {Ga, PREV_START, 0, {}, 0},
    };
    for (const Case& c : cases) {
        unsigned long n = 99;
        const Bytes out = Entry(c.src, c.prevproc, c.prevSrcIndex, &n);
        EXPECT_EQ(Hex(out), Hex(c.out))
            << "source " << Hex(c.src) << "prevproc " << int(c.prevproc);
        EXPECT_EQ(n, c.consumed) << "source " << Hex(c.src);
        // The guard also protects the index below, since n - 1 would wrap around for a declined
        // call.
        if (n > 0) {
            EXPECT_EQ(main().m_info.prevproc, PREV_PUNCT);
            EXPECT_EQ(BYTE(main().m_info.prevchar), c.src[n - 1]);
        } else {
            EXPECT_EQ(main().m_info.prevproc, c.prevproc) << "a declined call changes nothing";
        }
    }
}

TEST_F(PunctuationForward, DotNumberBlocks) {
    const BYTE O = 0xD8, OPEN = 0x84, CLOSE = 0x85;
    // Each group of digits names the dots of one cell and gets its own block: in "^1 12^", dot 1
    // gives 'a' and dots 1 and 2 give 'b'. In "^,^" the comma gives a blank cell, and the empty
    // group after it still gives an empty block.
    Check({
        {B("^1245^"), {O, OPEN, 'g', O, CLOSE}, false},
        {B("^1 12^"), {O, OPEN, 'a', O, CLOSE, O, OPEN, 'b', O, CLOSE}, false},
        {B("^,^"), {O, OPEN, ' ', O, CLOSE, O, OPEN, O, CLOSE}, false},
        {B("^ 1,,12 ^"),
         {O, OPEN, 'a', O, CLOSE, O, OPEN, ' ', O, CLOSE, O, OPEN, 'b', O, CLOSE, O, OPEN, O,
          CLOSE},
         false},
        {B("^1  12^"), {O, OPEN, 'a', O, CLOSE, O, OPEN, 'b', O, CLOSE}, false},
        {B("^0^"), {O, OPEN, ' ', O, CLOSE}, false},
        {B("^102^"), {O, OPEN, 'b', O, CLOSE}, false},  // the space key yields
        {B("^1^^12^"), {O, OPEN, 'a', O, CLOSE, O, OPEN, 'b', O, CLOSE}, false},
        {B("!^3^!"), {0x80, O, OPEN, '\'', O, CLOSE, 0x80}, false},
        // Not a block: the '^' is a mark and what follows is translated as usual.
        {B("^12"), {0x99, 0xC0, 0xC1}, false},
        {B("^^"), {0x99, 0x99}, false},
        {B("^17^"), {0x99, 0xC0, 0xC6, 0x99}, false},
        {B("^1 ,"), {0x99, 0xC0, 0x20, 0x8B}, false},
    });
}

TEST_F(PunctuationForward, DotNumberCellOfEveryCombination) {
    // Every non-empty set of the dot numbers 0-6 gives one cell of exactly its dots 1-6;
    // '0' alone gives a blank. No combination may write a zero byte.
    for (unsigned set = 1; set < 0x80; ++set) {
        Bytes src = {'^'};
        int dots = 0;
        for (int d = 0; d <= 6; ++d) {
            if (set & (1u << d)) {
                src.push_back(BYTE('0' + d));
                // Dot d is bit d - 1 of the mask. Digit 0 adds no bit, so "^0^" expects an empty
                // mask.
                if (d > 0) dots |= 1 << (d - 1);
            }
        }
        src.push_back('^');
        const Bytes out = Run(src);
        // Must stop the test on failure, because the lines below index all five bytes: two for the
        // opening, the cell, and two for the closing.
        ASSERT_EQ(out.size(), 5u) << Hex(src);
        EXPECT_EQ(Hex(Bytes{out[0], out[1], out[3], out[4]}), "D8 84 D8 85 ") << Hex(src);
        EXPECT_GE(out[2], 0x20) << Hex(src);
        EXPECT_LE(out[2], 0x7E) << Hex(src);
        EXPECT_EQ(BrailleAsciiDots(out[2]), dots) << Hex(src);
    }
}

TEST_F(PunctuationForward, LongRunsAndBoundedOutput) {
    // Long runs are taken whole, one code per mark.
    const Bytes stars(100000, '*');
    int n = 0;
    const Bytes out = Run(Cat({stars, Ga}), &n);
    Bytes separated;
    for (size_t k = 0; k < stars.size(); ++k) separated.insert(separated.end(), {0x7F, 0x89, 0x7F});
    // std::equal below reads as many bytes from the output as there are expected ones, so the
    // length has to be checked first.
    ASSERT_GE(out.size(), separated.size());
    EXPECT_TRUE(std::equal(separated.begin(), separated.end(), out.begin()));
    // A run handed over in many calls: only the first one starts the text.
    Bytes mixed, mixedOut = {0x7F, 0x89, 0x7F, 0x8D, 0x8D};
    for (int k = 0; k < 50000; ++k) mixed.insert(mixed.end(), {'*', '.', '.'});
    // Starts at 1 because the initial value of mixedOut already holds the first group, the one
    // whose asterisk has separators.
    for (int k = 1; k < 50000; ++k) mixedOut.insert(mixedOut.end(), {0x89, 0x8D, 0x8D});
    mixedOut.push_back(0x7F);
    Bytes mixedRun = Run(Cat({mixed, Ga}), &n);
    ASSERT_GE(mixedRun.size(), mixedOut.size());
    mixedRun.resize(mixedOut.size());
    EXPECT_TRUE(mixedRun == mixedOut);

    // Longer than 65,535, so a count cut to 16 bits would show up as 4,464.
    const Bytes bangs(70000, '!');
    EXPECT_EQ(Run(bangs, &n), Bytes(bangs.size(), 0x80));
    EXPECT_EQ(n, static_cast<int>(bangs.size()));

    // Any capacity: nothing is written past it, and what is written is a prefix of the whole
    // translation, cut between two steps.
    const Bytes sources[] = {
        B("^1 2,3^...*+^1245^"),
        Cat({B("*"), Ga, B(" ^,,^ ...."), Na, B("+")}),
        B("?!^12 ...!!!!"),
    };
    for (const Bytes& src : sources) {
        const Bytes whole = Run(src);
        const std::string s(src.begin(), src.end());
        // The last capacity is one more than the translation, which leaves exactly the room for
        // the terminating zero.
        for (size_t cap = 0; cap <= whole.size() + 1; ++cap) {
            // Four guard bytes follow the stated capacity, and any write past it changes one of
            // them.
            std::vector<BYTE> buf(cap + 4, 0xEE);
            const int taken = tr.Translate(s.c_str(), buf.data(), cap);
            for (size_t k = cap; k < buf.size(); ++k) ASSERT_EQ(buf[k], 0xEE) << "capacity " << cap;
            ASSERT_LE(static_cast<size_t>(taken), src.size());
            // With no capacity not even a terminator can be written, so strlen would run past the
            // end of the buffer.
            if (cap == 0) continue;
            const size_t len = std::strlen(reinterpret_cast<char*>(buf.data()));
            ASSERT_LT(len, cap);
            // Since len is below cap, and cap is at most one more than the whole size, this never
            // reads past the end of whole.
            EXPECT_EQ(Hex(buf.data(), len), Hex(whole.data(), len)) << "capacity " << cap;
            if (cap > whole.size()) {
                EXPECT_EQ(taken, static_cast<int>(src.size()));
            }
        }
    }
}

TEST(PunctuationHelpers, NextWordAfterTheRun) {
    // A temporary passed here lives only until the end of the expression that makes it, so a
    // reader built from one should not be kept.
    auto reader = [](const Bytes& b) { return CByteReader(b.data(), b.size()); };
    const Bytes toHangul = Cat({B("!?"), Ga});
    // The look-ahead passes over the marks and judges what follows them. A blank or the end of the
    // text after the run counts as neither kind of word.
    EXPECT_TRUE(CTranspun::IsNextHanGle(reader(toHangul)));
    EXPECT_FALSE(CTranspun::IsNextEnglish(reader(toHangul)));
    EXPECT_TRUE(CTranspun::IsNextEnglish(reader(B("(a"))));
    EXPECT_FALSE(CTranspun::IsNextHanGle(reader(B("!! "))));
    EXPECT_FALSE(CTranspun::IsNextHanGle(reader(B("!!"))));
    EXPECT_FALSE(CTranspun::IsNextEnglish(reader(B(""))));
}
