/*
 * Checks how digits and the marks among them become braille, both through the driver's translate
 * over a whole text and by calling transnumber, digtobra and inttobra directly. The fixture
 * reaches one CTransmain through its CTranslate, so m_info outlives a table row, and runs that
 * need a clean state call inittrans first. Grade and edit-braille mode are chosen before that;
 * afterwards the bytes written, the length consumed and the state left behind are compared.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "TestBytes.h"
#include "Translate.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes B(const char* s) {
    return Bytes(s, s + std::strlen(s));
}
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const Bytes Na = {0xB3, 0xAA};     // 나
const Bytes Won = {0xBF, 0xF8};    // 원
const Bytes Nyeon = {0xB3, 0xE2};  // 년

enum Mode { EDIT, PLAIN };  // edit-braille mode on or off
enum Script { KOREAN = 1, ENGLISH = 0 };

class NumberForward : public ::testing::Test {
protected:
    void SetUp() override { tr.SetTransOption(1); }

    // Sets both switches on each call, so a table row does not inherit the mode of the row before
    // it.
    void Set(int grade, Mode mode) {
        tr.SetTransOption(static_cast<DWORD>(grade));
        main().SetEditBrl(mode == EDIT ? 1 : 0);
    }

    // Translates a whole text through the driver, starting in the given script mode.
    Bytes Run(const Bytes& src, Script script = KOREAN, int* consumed = nullptr) {
        // Sixteen output bytes for each source byte, plus one for the terminator the writer keeps
        // after its data.
        std::vector<BYTE> out(src.size() * 16 + 1);
        CByteWriter des(out.data(), out.size());
        main().inittrans(&main().m_info);
        main().m_info.locmode = main().m_info.glomode = static_cast<int8_t>(script);
        const unsigned long n =
            main().translate(CByteReader(src.data(), src.size()), des, &main().m_info);
        if (consumed) *consumed = static_cast<int>(n);
        return Bytes(des.data(), des.data() + des.size());
    }

    CTransmain& main() { return *tr.m_pTransmain; }
    CTranslate tr;
};

}  // namespace

// In grade 1 with edit-braille mode off a number opens with one '#', and a mark between two digits
// stays inside it: "1:30" gives #a, the mark's cells, then cj. A plus sign ends the number, so
// "1+2" gives '#' twice. With edit-braille mode on there is no '#', and '1' to '9' then '0' map to
// 0xC0 to 0xC9.
TEST_F(NumberForward, DigitsAndMarks) {
    struct Case {
        int grade;
        Mode mode;
        Script script;
        Bytes src;
        Bytes out;
        bool prefix;  // the text ends in Hangul: check only the bytes before it
    } cases[] = {
        {1, EDIT, KOREAN, B("123"), {0xC0, 0xC1, 0xC2}, false},
        {2,
         EDIT,
         KOREAN,
         B("1234567890"),
         {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9},
         false},
        {1, PLAIN, KOREAN, B("1234567890"), B("#abcdefghij"), false},
        {0, PLAIN, KOREAN, B("123"), B("#abc"), false},
        {2, PLAIN, KOREAN, B("1230"), B("1230"), false},
        // Edit-braille mode: the punctuation core takes every mark after the digits.
        {1, EDIT, KOREAN, B("3.14"), {0xC2, 0x8D, 0xC0, 0xC3}, false},
        {1, EDIT, KOREAN, B("1+2"), {0xC0, 0x8A, 0xC1}, false},
        {1, EDIT, KOREAN, B("1..2"), {0xC0, 0x8D, 0x8D, 0xC1}, false},
        {1, EDIT, KOREAN, B("1!?3"), {0xC0, 0x80, 0x94, 0xC2}, false},
        {1, EDIT, KOREAN, B("12, 3"), {0xC0, 0xC1, 0x8B, 0x20, 0xC2}, false},
        {1, EDIT, KOREAN, B("10 "), {0xC0, 0xC9, 0x20}, false},
        {1, EDIT, KOREAN, B("2,000") + Won, {0xC1, 0x8B, 0xC9, 0xC9, 0xC9}, true},
        {1, EDIT, KOREAN, B("1..") + Na, {0xC0, 0x8D, 0x8D, 0x7F}, true},
        // Edit-braille mode off: one mark between two digits, cells by grade and script.
        {1, PLAIN, KOREAN, B("1:30"), B("#a\"1cj"), false},
        {1, PLAIN, ENGLISH, B("1:30"), B("#a3cj"), false},
        {2, PLAIN, KOREAN, B("1:30"), B("1:30"), false},
        {1, PLAIN, KOREAN, B("1.5"), B("#a'e"), false},
        {1, PLAIN, ENGLISH, B("1.5"), B("#a.e"), false},
        {2, PLAIN, ENGLISH, B("1.5"), B("1.5"), false},
        {1, PLAIN, KOREAN, B("1,000"), B("#a1jjj"), false},
        {1, PLAIN, ENGLISH, B("1,000"), B("#a1jjj"), false},
        {2, PLAIN, KOREAN, B("1,000"), B("1,000"), false},
        {0, PLAIN, KOREAN, B("1-2/3"), B("#a-b/c"), false},
        {2, PLAIN, KOREAN, B("1-2/3"), B("1-2/3"), false},
        // A mark not followed by a digit, or one the number does not take, ends it.
        {1, PLAIN, KOREAN, B("1. "), {'#', 'a', 0x8D, 0x20}, false},
        {1, PLAIN, KOREAN, B("1+2"), {'#', 'a', 0x8A, '#', 'b'}, false},
        {1, PLAIN, KOREAN, B("3-") + Na, {'#', 'c', 0x8C}, true},
    };
    for (const Case& c : cases) {
        Set(c.grade, c.mode);
        int n = 0;
        Bytes out = Run(c.src, c.script, &n);
        // Cuts only a longer result; a shorter one stays as it is and fails the comparison. For
        // "2,000" and 원 the first five bytes are compared and the code for the Hangul after them
        // is ignored.
        if (c.prefix && out.size() > c.out.size()) out.resize(c.out.size());
        EXPECT_EQ(Hex(out), Hex(c.out)) << "source " << Hex(c.src) << "grade " << c.grade
                                        << (c.mode == EDIT ? " edit" : " plain")
                                        << (c.script == KOREAN ? " Korean" : " English");
        EXPECT_EQ(n, static_cast<int>(c.src.size())) << "source " << Hex(c.src);
    }
}

// Calls transnumber without the driver, to see where it stops. With edit mode on it takes the
// marks after the digits as well, so "3-" before 나 consumes 2 bytes and leaves '-' in prevchar.
// With it off the hyphen has no digit after it, so only the '3' is consumed.
TEST_F(NumberForward, StateHandedToTheNextTranslator) {
    struct Case {
        Mode mode;
        Bytes src;
        unsigned long consumed;
        char prevchar;
        Bytes out;
    } cases[] = {
        {EDIT, B("2,000") + Won, 5, '0', {0xC1, 0x8B, 0xC9, 0xC9, 0xC9}},
        {EDIT, B("3-") + Na, 2, '-', {0xC2, 0x8C}},
        {EDIT, B("3") + Nyeon, 1, '3', {0xC2}},
        {EDIT, B("12ab"), 2, '2', {0xC0, 0xC1}},
        {EDIT, B("7. x"), 2, '.', {0xC6, 0x8D}},
        {PLAIN, B("3-") + Na, 1, '3', B("#c")},
        {PLAIN, B("1.5kg"), 3, '5', B("#a'e")},
    };
    for (const Case& c : cases) {
        Set(1, c.mode);
        passinfo& info = main().m_info;
        main().inittrans(&info);
        info.prevproc = PREV_SPACE;
        BYTE buf[64] = {};
        CByteWriter des(buf, sizeof buf);
        const unsigned long n =
            main().NewTransNum.transnumber(CByteReader(c.src.data(), c.src.size()), des, &info);
        EXPECT_EQ(n, c.consumed) << Hex(c.src);
        EXPECT_EQ(main().srccount, c.consumed) << Hex(c.src);
        EXPECT_EQ(main().descount, c.out.size()) << Hex(c.src);
        EXPECT_EQ(Hex(Bytes(buf, buf + des.size())), Hex(c.out)) << Hex(c.src);
        EXPECT_EQ(info.prevproc, PREV_NUMBER) << Hex(c.src);
        EXPECT_EQ(info.prevchar, c.prevchar) << Hex(c.src);
    }

    // Anything but a digit is declined and leaves the state alone.
    passinfo& info = main().m_info;
    info.prevproc = PREV_SPACE;
    BYTE buf[8] = {};
    CByteWriter des(buf, sizeof buf);
    // The digit has to be the very first byte: ".5" is declined although a digit follows, and so
    // is an empty source.
    const Bytes notNumbers[] = {B("a1"), B(".5"), B(""), Na};
    for (const Bytes& src : notNumbers) {
        EXPECT_EQ(main().NewTransNum.transnumber(CByteReader(src.data(), src.size()), des, &info),
                  0u);
        // The last table row left 3 here, so a declined call must reset the count.
        EXPECT_EQ(main().srccount, 0u);
        EXPECT_EQ(des.size(), 0u);
        EXPECT_EQ(info.prevproc, PREV_SPACE);
    }
}

TEST_F(NumberForward, DigitRunsOfAnyLength) {
    // The lengths lie on both sides of 256, the number of digits digtobra converts in one call, as
    // the end of this test shows.
    for (size_t len : {255u, 256u, 257u, 513u, 100000u}) {
        const Bytes digits(len, '7');
        int n = 0;
        Set(1, EDIT);
        EXPECT_EQ(Run(digits, KOREAN, &n), Bytes(len, 0xC6)) << len;
        EXPECT_EQ(n, static_cast<int>(len));
        Set(1, PLAIN);
        EXPECT_EQ(Run(digits, KOREAN, &n), B("#") + Bytes(len, 'g')) << "one number sign, " << len;
        Set(2, PLAIN);
        EXPECT_EQ(Run(digits + B(".5"), KOREAN, &n), digits + B(".5")) << len;
    }
    BYTE buf[300] = {};
    CByteWriter des(buf, sizeof buf);
    const Bytes digits(300, '1');
    // 300 digits fit in the buffer, so the stop at 256 comes from digtobra and not from the
    // writer.
    EXPECT_EQ(CTransNum::digtobra(CByteReader(digits.data(), digits.size()), des, 1), 256);
    EXPECT_EQ(des.size(), 256u);
}

TEST_F(NumberForward, BoundedOutput) {
    const Bytes sources[] = {
        B("123,456.78 9^1 2^ 10:30"),
        B("3.14") + Na + B("2...!") + Won,
    };
    for (const Mode mode : {EDIT, PLAIN}) {
        Set(1, mode);
        for (const Bytes& src : sources) {
            const Bytes whole = Run(src);
            // Starts where only the terminator fits and ends at the first capacity that holds the
            // whole text and its terminator.
            for (size_t cap = 1; cap <= whole.size() + 1; ++cap) {
                std::vector<BYTE> buf(cap + 4, 0xEE);
                CByteWriter des(buf.data(), cap);
                main().inittrans(&main().m_info);
                const unsigned long taken =
                    main().translate(CByteReader(src.data(), src.size()), des, &main().m_info);
                for (size_t k = cap; k < buf.size(); ++k) ASSERT_EQ(buf[k], 0xEE) << cap;
                ASSERT_LE(taken, src.size());
                // The terminator has to follow the data directly, so that strlen and the writer's
                // size agree; without it strlen would count on into the 0xEE bytes.
                const size_t len = std::strlen(reinterpret_cast<char*>(buf.data()));
                ASSERT_EQ(len, des.size());
                EXPECT_EQ(Hex(buf.data(), len), Hex(whole.data(), len)) << "capacity " << cap;
            }
        }
    }

    // The unused integer form writes whole or not at all.
    BYTE small[4] = {};
    CByteWriter tiny(small, sizeof small);
    // "#ajbd" needs five bytes and a terminator, so four are too few.
    EXPECT_EQ(CTransNum::inttobra(tiny, 1024), 0);
    EXPECT_EQ(tiny.size(), 0u);
    BYTE big[16] = {};
    CByteWriter w(big, sizeof big);
    EXPECT_EQ(CTransNum::inttobra(w, 1024), 5);
    EXPECT_STREQ(reinterpret_cast<char*>(big), "#ajbd");
    w.Truncate(0);
    // INT_MIN has no positive counterpart in int; its ten digits, the number sign and one cell for
    // the minus make 12.
    EXPECT_EQ(CTransNum::inttobra(w, INT_MIN), 12);
}
