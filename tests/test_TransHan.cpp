/*
 * Runs KS C 5601 Hangul through the forward translator and compares the braille bytes, printed as
 * hex, with expected codes. Most tests go through the whole driver with UTF-8 tables; a few call
 * the Hangul step directly and look at the pass state it reads and leaves behind. That state and
 * the device settings live in the fixture's translator, so within one test a setting stays in
 * force for the cases after it. Sweeps over the syllable range and random bytes check limits
 * rather than exact cells.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Ksc5601Tables.h"
#include "TestBytes.h"
#include "TestTranslate.h"
#include "Translate.h"
#include "utf8Decoder.h"

namespace {

using Bytes = std::vector<BYTE>;

// Bytes a forward translation writes for Hangul: cells, separators and indicators.
bool IsHangulOutput(BYTE b) {
    // The ranges leave out 0xC0 to 0xDB, where the number cells (0xC2 for 3) and the markers 0xD6
    // and 0xD7 lie.
    return (b >= 0xA0 && b <= 0xBF) || (b >= 0xDC && b <= 0xFE) || b == BRL_SEPARATOR;
}

// gtest builds a new fixture for each test, so a device or edit setting made on one translator
// does not reach the next test.
class HangulForward : public ::testing::Test {
protected:
    void SetUp() override { tr.SetTransOption(1); }

    // Takes KS C 5601 bytes, not UTF-8. If consumed is given, it receives the number of source
    // bytes taken.
    std::string Run(const std::string& ksc, int* consumed = nullptr) {
        return TranslateText(tr, ksc, consumed);
    }
    // Translation of a UTF-8 text, as hex.
    std::string Brl(const char* utf8) { return Hex(Run(Ksc(utf8))); }

    // The pass object inside tr. Tests set its m_info before a direct call and read srccount and
    // descount after it.
    CTransmain& main() { return *tr.m_pTransmain; }
    CTranslate tr;
};

// Hex() puts a blank after each byte, the last one too, so an expected string must end in a blank.
struct Case {
    const char* text;  // UTF-8
    const char* brl;   // expected braille code, as Hex() prints it
};

}  // namespace

TEST_F(HangulForward, Syllables) {
    // An initial ㅇ is not written, which explains many rows. The cell E3 alone is 나, but E3 EF
    // would read as 니, so 나이 spells out the vowel BC. AF is both ㅖ and the final ㅆ: without the
    // separator DE, 아예 would be BC AF, which reads as 았. 성 borrows FD, the cell of 영, so 셩 has to
    // be spelled out as AC BA B7.
    const Case cases[] = {
        {"가나다", "A4 E3 E9 "},
        {"나이", "E3 BC EF "},  // 나 before a syllable with initial ㅇ: not abbreviated
        {"가이", "A4 EF "},     // 가 keeps its abbreviation
        {"각", "A4 E1 "},
        {"깍", "AC A4 E1 "},
        {"안", "BC B3 "},
        {"라", "A2 BC "},
        {"차", "BB BC "},
        {"성", "AC FD "},
        {"셩", "AC BA B7 "},
        {"영", "FD "},
        {"정", "AE FD "},
        {"청", "BB FD "},
        {"멍", "E5 F3 B7 "},  // ㅓ ㅇ has no abbreviation
        {"억언얼연열영", "BF A9 F4 AA DC FD "},
        {"옥온옹운울은을인", "F8 A8 BD E7 A6 FA A1 F1 "},
        {"엶", "DC B5 "},     // ㅕ ㄻ
        {"값", "A4 E2 A7 "},  // 가 + ㅄ
        {"아예", "BC DE AF "},
        {"워애", "F0 DE F2 "},
        {"야애", "BE DE F2 "},
        {"오애", "F5 F2 "},     // no separator after ㅗ
        {"악예", "BC E1 AF "},  // the previous syllable has a final
        {"녜", "E3 AD "},
        {"졔", "AE AD "},
        {"계", "E0 AF "},
        {"닸", "E9 BC AF "},  // no abbreviation for 다 before ㅆ
        {"갔", "A4 AF "},
        {"샀", "EC AF "},
        {"것", "DF F3 "},
        {"껏", "AC DF F3 "},
        {"것이", "DF F3 EF "},
        {"힣", "EA EF B0 "},
        {"뷁", "FE F0 F2 B1 E1 "},
    };
    for (const Case& c : cases) EXPECT_EQ(Brl(c.text), c.brl) << c.text;
    // The code-page-949 syllable 0x90 0xAC has cells of its own.
    EXPECT_EQ(Hex(Run("\x90\xAC")), "E5 B2 ");
}

TEST_F(HangulForward, Conjunctions) {
    // A conjunction is shortened to two cells beginning with E1 only at the start of a run; what
    // follows it is translated as usual. A space starts a new run, so the second conjunction in
    // 그리고 그래서 is short again. After 또 (AC E9 F5) the syllables are written out: 그 E0 FB, 래 A2 F2,
    // 서 AC F3.
    const Case cases[] = {
        {"그래서", "E1 F3 "},
        {"그러나", "E1 E3 "},
        {"그러면", "E1 B3 "},
        {"그러므로", "E1 B5 "},
        {"그런데", "E1 EE "},
        {"그리고", "E1 F5 "},
        {"그리하여", "E1 BA "},
        {"그래서는", "E1 F3 E3 FA "},
        {"그리고 그래서", "E1 F5 20 E1 F3 "},
        // In the middle of a run: syllable by syllable.
        {"또그래서", "AC E9 F5 E0 FB A2 F2 AC F3 "},
        {"또그러나", "AC E9 F5 E0 FB A2 F3 E3 "},
        {"또그러면", "AC E9 F5 E0 FB A2 F3 E5 AA "},
        {"또그러므로", "AC E9 F5 E0 FB A2 F3 E5 FB A2 F5 "},
        {"또그런데", "AC E9 F5 E0 FB A2 A9 E9 EE "},
        {"또그리고", "AC E9 F5 E0 FB A2 EF E0 F5 "},
        {"또그리하여", "AC E9 F5 E0 FB A2 EF EA BC BA "},
    };
    for (const Case& c : cases) EXPECT_EQ(Brl(c.text), c.brl) << c.text;
}

TEST_F(HangulForward, StandaloneJamo) {
    // DD announces a lone jamo. A consonant takes its final form, so ㄱ is E1 as at the end of 각;
    // ㄸ, ㅃ and ㅉ have no final form and use their initial cells. ㅖ is AD here, because AF after DD
    // is already ㅆ.
    const Case cases[] = {
        {"ㄱ", "DD E1 "},
        {"ㄸ", "DD AC E9 "},
        {"ㅃ", "DD AC FE "},
        {"ㅉ", "DD AC AE "},
        {"ㅎ", "DD B0 "},
        {"ㄳ", "DD E1 A7 "},
        {"ㅆ", "DD AF "},
        {"ㅏ", "DD BC "},
        {"ㅖ", "DD AD "},
        {"ㅢ", "DD F7 "},
        {"ㄱㅏ", "DD E1 DD BC "},
        {"ㄱ.", "DD E1 "},     // the full stop after a lone consonant is dropped
        {"ㅤ", "D6 A4 D4 "},  // the filler is carried through, as archaic jamo are
    };
    for (const Case& c : cases) EXPECT_EQ(Brl(c.text), c.brl) << c.text;

    // An initial consonant marked by the extension byte.
    for (int k = 0; k < HAN_CHO_COUNT; ++k) {
        // Unlike a plain lone consonant, this three-byte form is written with the initial cells
        // from ChoBrl, after the same DD.
        const char src[] = {char(0xD6), char(0xA4), char(ChoSungExtTbl[k]), 0};
        std::string expected = "\xDD";
        // The entry is appended as a zero-terminated string, since an initial can take more than
        // one cell.
        expected += reinterpret_cast<const char*>(ChoBrl[k]);
        int n = 0;
        EXPECT_EQ(Hex(Run(src, &n)), Hex(expected)) << k;
        EXPECT_EQ(n, 3);
    }
}

TEST_F(HangulForward, StateAfterARun) {
    passinfo& info = main().m_info;
    Run(Ksc("가"));
    EXPECT_EQ(info.prevproc, PREV_HANGUL);
    EXPECT_EQ(info.locmode, 1);
    EXPECT_EQ(BYTE(info.prevchar), 0xFF);

    // The marked jamo leaves the state alone.
    info.prevproc = PREV_SPACE;
    // Values that a run of syllables would overwrite, as the checks above show, so a change by the
    // next call would be seen.
    info.prevchar = ' ';
    BYTE buf[16] = {};
    CByteWriter des(buf, sizeof buf);
    const BYTE marked[] = {0xD6, 0xA4, 0xA1};
    EXPECT_EQ(main().NewTransHan.transhangul(CByteReader(marked, 3), des, &info), 3u);
    EXPECT_EQ(info.prevproc, PREV_SPACE);
    EXPECT_EQ(info.prevchar, ' ');
    EXPECT_EQ(main().srccount, 3u);
    EXPECT_EQ(main().descount, 2u);

    // Not Hangul: declined.
    EXPECT_EQ(main().NewTransHan.transhangul(CByteReader::FromCString("a"), des, &info), 0u);
    // The count is set back to 0 and does not keep the 3 of the call before.
    EXPECT_EQ(main().srccount, 0u);
}

TEST_F(HangulForward, AfterEnglish) {
    passinfo& info = main().m_info;
    const std::string ga = Ksc("가");
    for (UINT edit : {1u, 0u}) {
        main().SetEditBrl(edit);
        info.prevproc = PREV_ENGLISH;
        // Both modes are cleared in each round, because the call leaves them at 1 and the second
        // round must start like the first.
        info.locmode = info.glomode = 0;
        BYTE buf[16] = {};
        CByteWriter des(buf, sizeof buf);
        main().NewTransHan.transhangul(CByteReader::FromCString(ga.c_str()), des, &info);
        // Outside edit mode the change from English to Hangul is marked by 0x34 before the cells.
        // In edit mode nothing is written, yet both modes still change.
        EXPECT_EQ(Hex(buf, des.size()), edit ? "A4 " : "34 A4 ") << "edit " << edit;
        EXPECT_EQ(info.locmode, 1);
        EXPECT_EQ(info.glomode, 1);
    }
}

TEST_F(HangulForward, NumberBoundary) {
    // 7F is the separator between a number and cells that could be read as digits. In 2,000원 none
    // is needed, as 원 begins with F0. A dash ends the number without a separator, but 나 after it
    // still loses its abbreviation and becomes E3 BC.
    const Case cases[] = {
        {"3년", "C2 7F E3 AA "},   // ㄴ would read as a digit
        {"3가", "C2 A4 "},         // ㄱ would not
        {"3운", "C2 7F E7 "},      // 운 reads as a digit too
        {"3-나", "C2 8C E3 BC "},  // 나 after a dash: not abbreviated
        {"3-년", "C2 8C E3 AA "},  // after a dash, no separator
        {"2,000원", "C1 8B C9 C9 C9 F0 B3 "},
        {"5하다", "C4 7F EA E9 "},
        {"5 하", "C4 20 EA "},  // a space ends the number
    };
    for (const Case& c : cases) EXPECT_EQ(Brl(c.text), c.brl) << c.text;

    // Outside edit-braille mode the number sign is written and a blank keeps them apart.
    main().SetEditBrl(0);
    // The digit 3 is now 0x23 0x63 ("#c") instead of the single C2, and 0x20 takes the place of
    // 7F. The setting stays on for the rest of the test, so these checks must follow the table.
    EXPECT_EQ(Brl("3년"), "23 63 20 E3 AA ");
    EXPECT_EQ(Brl("3가"), "23 63 A4 ");
}

TEST_F(HangulForward, PunctuationBoundary) {
    // Plus and asterisk get 7F on the side of the Hangul, and the asterisk gets one before it even
    // at the start of the text. At the end of the text none follows it. The percent sign is
    // followed by a blank instead.
    const Case cases[] = {
        {"가+나", "A4 7F 8A 7F E3 "}, {"%가", "84 20 A4 "}, {"....가", "8D 8D 8D 8D 7F A4 "},
        {"*가", "7F 89 7F A4 "},      {"가*", "A4 7F 89 "},
    };
    for (const Case& c : cases) EXPECT_EQ(Brl(c.text), c.brl) << c.text;
}

TEST_F(HangulForward, QwertyDevice) {
    tr.SetDeviceQWERTY(true);
    tr.SetTransOption(2);
    // Grade 2 on this device spells every syllable here, and the initial ㅇ is written as E7. That
    // cell keeps the vowels of 아예 apart, so DE is not needed. A lone consonant with an initial
    // form goes without DD.
    const Case grade2[] = {
        {"가", "E0 BC "},
        {"아", "E7 BC "},
        {"안", "E7 BC B3 "},
        {"성", "AC F3 B7 "},
        {"것", "E0 F3 A7 "},
        {"아예", "E7 BC E7 AF "},  // no vowel separator
        {"그래서", "E0 FB A2 F2 AC F3 "},
        {"ㄱ", "E0 "},
        {"ㄳ", "DD E1 A7 "},  // no initial form
        {"ㄸ", "AC E9 "},
        {"ㅖ", "DD AF "},
    };
    for (const Case& c : grade2) EXPECT_EQ(Brl(c.text), c.brl) << "grade 2: " << c.text;

    // Grade 1 keeps the abbreviations; the conjunctions follow SetYakja.
    tr.SetTransOption(1);
    EXPECT_EQ(Brl("그래서"), "E1 F3 ");
    EXPECT_EQ(Brl("가"), "A4 ");
    EXPECT_EQ(Brl("ㅖ"), "DD AF ") << "ㅖ alone keeps its cell on a QWERTY device";
    tr.SetYakja(false);
    EXPECT_EQ(Brl("그래서"), "E0 FB A2 F2 AC F3 ");
    // The flag set to false above is still in force; only the device changes, and the short form
    // returns.
    tr.SetDeviceQWERTY(false);
    EXPECT_EQ(Brl("그래서"), "E1 F3 ") << "SetYakja concerns QWERTY devices only";
}

TEST_F(HangulForward, IncompleteAndForeignBytes) {
    struct ByteCase {
        Bytes src;
        const char* brl;
        int consumed;
    } cases[] = {
        {{0xB0}, "D7 ", 1},  // a lead byte before the terminator
        {{0xB0, 0xA1, 0xB0}, "A4 D7 ", 3},
        {{0xA4}, "D7 ", 1},
        {{0x90}, "D7 ", 1},
        {{0xB0, 0x20, ' '}, "20 ", 3},   // a stray lead takes its next byte
        {{0xA4, 0xD5}, "D6 A4 D5 ", 2},  // ㅥ, the first archaic jamo
    };
    for (const ByteCase& c : cases) {
        int n = 0;
        const std::string src(c.src.begin(), c.src.end());
        EXPECT_EQ(Hex(Run(src, &n)), c.brl) << Hex(c.src);
        EXPECT_EQ(n, c.consumed) << Hex(c.src);
    }
}

TEST_F(HangulForward, EverySyllableAndJamo) {
    for (unsigned u = UniCodeHangeulBase; u <= UniCodeHangeulLast; ++u) {
        const unsigned ks = uni2ksc_code[u - UniCodeHangeulBase];
        ASSERT_NE(ks, 0u) << std::hex << u;
        const BYTE bytes[] = {BYTE(ks >> 8), BYTE(ks)};

        int cho = 0, jung = 0, jong = 0;
        ASSERT_TRUE(CTransHan::HanDiv(CByteReader(bytes, 2), cho, jung, jong));
        // Unicode orders the syllables by initial, vowel and final, with 21 vowels times 28
        // finals, or 588, to each initial. For 한, U+D55C, n is 10588: initial 18, remainder 4, so
        // vowel 0 and final 4.
        const unsigned n = u - UniCodeHangeulBase;
        ASSERT_EQ(cho, int(n / 588));
        ASSERT_EQ(jung, int(n % 588 / 28));
        ASSERT_EQ(jong, int(n % 28));

        // Alone and between two syllables, so that the look-ahead and look-behind rules run.
        const std::string alone(bytes, bytes + 2);
        // 아 has no final, as the vowel separator requires of the syllable before, and 이 begins
        // with ㅇ, which stops abbreviations such as that of 나.
        const std::string framed = Ksc("아") + alone + Ksc("이");
        for (const std::string& src : {alone, framed}) {
            int consumed = 0;
            const std::string out = Run(src, &consumed);
            ASSERT_EQ(consumed, int(src.size())) << std::hex << u;
            ASSERT_FALSE(out.empty()) << std::hex << u;
            // At most 16 output bytes for each two-byte character, so 48 for the framed text.
            ASSERT_LE(out.size(), 16 * src.size() / 2) << std::hex << u;
            for (char b : out) ASSERT_TRUE(IsHangulOutput(BYTE(b))) << std::hex << u << Hex(out);
        }
    }
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
        const char src[] = {char(0xA4), char(trail), 0};
        int consumed = 0;
        const std::string out = Run(src, &consumed);
        EXPECT_EQ(consumed, 2) << std::hex << trail;
        // These are copied after D6, a byte that IsHangulOutput refuses, so they must skip the
        // checks below.
        if (trail >= 0xD4) {
            EXPECT_EQ(Hex(out), Hex(std::string("\xD6") + src)) << "filler and archaic jamo";
            continue;
        }
        EXPECT_LE(out.size(), 16u);
        EXPECT_FALSE(out.empty()) << std::hex << trail;
        for (char b : out) EXPECT_TRUE(IsHangulOutput(BYTE(b))) << std::hex << trail;
    }
}

TEST_F(HangulForward, Decomposition) {
    int cho = 0, jung = 0, jong = 0;
    const std::string han = Ksc("한");
    EXPECT_TRUE(CTransHan::HanDivPas(CByteReader::FromCString(han.c_str()), cho, jung, jong));
    EXPECT_EQ(cho, CHO_H);
    EXPECT_EQ(jung, JUNG_A);
    EXPECT_EQ(jong, JONG_N);
    const std::string two = han + han;
    // HanDivPas accepts exactly one syllable; a second one makes it fail instead of being ignored.
    EXPECT_FALSE(CTransHan::HanDivPas(CByteReader::FromCString(two.c_str()), cho, jung, jong));
    EXPECT_FALSE(CTransHan::HanDiv(CByteReader::FromCString("\xA4\xA1"), cho, jung, jong));
    // After a refusal the outputs read -1, not the parts of 한 found above.
    EXPECT_EQ(cho, -1);
    EXPECT_EQ(jong, -1);
    EXPECT_FALSE(CTransHan::HanDiv(CByteReader::FromCString("\xB0"), cho, jung, jong));

    const std::string text = "a" + Ksc("가힣");
    EXPECT_EQ(CTransHan::ConvertUni(CByteReader::FromCString(text.c_str())), u"a가힣");
    EXPECT_TRUE(CTransHan::ConvertUni(CByteReader()).empty());
}

TEST_F(HangulForward, BoundedOnArbitraryText) {
    std::mt19937 rng(2026);
    const BYTE alphabet[] = {0xB0, 0xB1, 0xC6, 0xC8, 0xA4, 0x90, 0x81, 0xD6, 0xA1, 0xAC,
                             0xCD, 0xD3, 0xD5, 0xFE, 0x41, 0x52, '3',  '-',  '+',  '%',
                             '*',  '.',  ' ',  'a',  '^',  '1',  ',',  0x20};
    // The seed is fixed, so a failing round comes back on the next run.
    for (int round = 0; round < 2000; ++round) {
        std::string src(rng() % 24 + 1, ' ');
        for (char& b : src) b = char(alphabet[rng() % sizeof alphabet]);
        const std::string full = Run(src);
        // At least one byte, which leaves room for the terminating zero that strlen needs below.
        const size_t capacity = rng() % 20 + 1;
        // Eight guard bytes lie past the capacity given to Translate and must keep the value 0xEE.
        std::vector<BYTE> buf(capacity + 8, 0xEE);
        const int n = tr.Translate(src.c_str(), buf.data(), capacity);
        for (size_t k = capacity; k < buf.size(); ++k) ASSERT_EQ(buf[k], 0xEE) << Hex(src);
        ASSERT_GE(n, 0);
        ASSERT_LE(size_t(n), src.size());
        const size_t len = std::strlen(reinterpret_cast<char*>(buf.data()));
        // A short buffer may cut the output but not alter it: what fits must be the beginning of
        // the full translation.
        ASSERT_EQ(Hex(buf.data(), len), Hex(full.substr(0, len))) << Hex(src);
    }
}
