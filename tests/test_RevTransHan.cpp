#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "RevTranslate.h"
#include "TestBytes.h"
#include "TestRevTranslate.h"
#include "TestTranslate.h"
#include "utf8Decoder.h"

namespace {

struct Case {
    const char* brl;   // Hangul cells, hex
    const char* text;  // expected text, UTF-8
};

// The bytes of the Hangul-cell class.
std::vector<BYTE> HangulCells() {
    std::vector<BYTE> cells;
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (IsHangulCell(static_cast<unsigned>(b))) cells.push_back(static_cast<BYTE>(b));
    }
    return cells;
}

class RevHangul : public ::testing::Test {
protected:
    void SetUp() override { tr.SetRevTransOption(1); }

    std::string Read(const char* hex) { return RevTransText(tr, Unhex(hex)); }
    void Expect(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const std::string got = Read(c.brl);
            EXPECT_EQ(got, Ksc(c.text))
                << c.brl << "-> " << Utf8(got) << " (" << Hex(got) << "), expected " << c.text;
        }
    }
    passinfo& info() { return tr.m_pRevTransMain->info; }

    CRevTranslate tr;
};

}  // namespace

TEST_F(RevHangul, Syllables) {
    Expect({
        // Initial, vowel, final; the initial ㅇ is not written.
        {"E0 BC", "가"},
        {"E0 BC E1", "각"},
        {"E0 BC B1 E1", "갉"},
        {"E5 ED B1", "물"},
        {"BC F5", "아오"},
        {"F5", "오"},
        {"F0 F2", "웨"},
        {"ED F2", "위"},
        {"E0 ED F2", "귀"},
        {"BE F2", "얘"},
        {"E7", "운"},
        // Consonant + ㅏ: 가 and 사 have cells of their own, the others the plain consonant,
        // whose reading depends on what follows, or a dedicated code that always reads so.
        {"A4", "가"},
        {"A4 E1", "각"},
        {"FE E1", "박"},
        {"E3", "나"},
        {"E3 BC", "나"},
        {"E3 BC EF", "나이"},
        {"E3 B3", "난"},
        {"E3 FA", "는"},  // the consonant before a vowel-and-final abbreviation is its initial
        {"E3 BF", "넉"},
        {"E3 BC BF", "나억"},
        {"E3 F6 F2", "놰"},
        {"CA BC", "나아"},
        {"CA B3", "난"},
        {"CB CC CD CE CF D0 D1 D2", "다마바자카타파하"},
        {"AC CB AC CD AC CE", "따빠짜"},
        {"EC AC EC", "사싸"},
        // Vowel + final.
        {"BF", "억"},
        {"E0 BF", "걱"},
        {"F4 E1", "얽"},
        {"DC E2", "엷"},
        {"F8 A7", "옧"},
        {"A8 BD E7 A6 FA A1 F1", "온옹운울은을인"},
        // ㅓ ㅇ after ㅅ ㅆ ㅈ ㅉ ㅊ is the cell of 영.
        {"AC FD", "성"},
        {"AE FD", "정"},
        {"BB FD", "청"},
        {"AC AE FD", "쩡"},
        {"AC AC FD", "썽"},
        {"E0 FD", "경"},
        // Words and fixed syllables.
        {"E1 F3", "그래서"},
        {"E1 BA", "그리하여"},
        {"E1 BC", "ㄱ아"},  // no word for that pair: a final standing alone, then 아
        {"A4 E1 E3", "각나"},
        {"DF F3", "것"},
        {"AC DF F3", "껏"},
        {"E8 AF B3", "톈"},
        // 0xAF: the vowel ㅖ, the final ㅆ, and the vowel separator before it.
        {"E0 BC AF", "갔"},
        {"E0 BC DE AF", "가예"},
        {"BC DE AF", "아예"},
        {"F6 DE F2", "와애"},
        {"F6 F2", "왜"},
        {"BE DE F2", "야애"},
        {"E3 AF", "났"},
        {"E3 AF AB", "녜요"},
        {"E3 AF F4", "녜얼"},
        {"E3 AF A7", "녯"},
        {"E9 AF", "뎨"},
        {"E5 AF", "몌"},
        {"AE AF", "잤"},
        {"AE AF AF", "졨"},
        {"AC E9 AF", "땄"},
        {"AC FE AF", "빴"},
        {"E0 AD", "계"},
        {"E8 AD", "톄"},
        // Letters on their own.
        {"DD E0", "ㄱ"},
        {"DD E1", "ㄱ"},
        {"DD BC", "ㅏ"},
        {"DD AD", "ㅖ"},
        {"DD AF", "ㅆ"},
        {"DD AC E9", "ㄸ"},
        {"E0", "ㄱ"},
        {"AC E0", "ㄲ"},
        {"B7", "ㅇ"},
        // Cells no syllable starts with are dropped by the driver, one byte at a time; A0 is
        // no Hangul cell and goes with the byte after it.
        {"DD", ""},
        {"DE", ""},
        {"DE F2", "애"},
        {"A3", ""},
        {"E0 BC A0 E0 BC", "가아"},
    });
}

// A final cell after a vowel-and-final abbreviation that merges with its final belongs to the
// syllable and is consumed; one that does not merge is read on its own.
TEST_F(RevHangul, MergedFinals) {
    Expect({
        {"DC B5", "엶"},
        {"E0 DC B5", "겲"},
        {"A9 B0", "얺"},
        {"FA EB", "읁"},
        {"A6 E2 BC", "욻아"},
        {"FD B3", "영ㄴ"},  // ㅇ and ㄴ do not merge
        {"A9 AF", "언예"},  // nor ㄴ and ㅆ: 0xAF is the next vowel
        {"BF E1", "얶"},
        {"BF E1 B3", "얶ㄴ"},  // nothing merges with ㄲ, which stays
        // An initial without vowel and a final: both letters, the final's cells consumed.
        {"E0 E1", "ㄱㄱ"},
        {"E0 B1 E1", "ㄱㄺ"},
        {"E0 E1 E1", "ㄱㄲ"},
        {"E0 E1 A7 BC", "ㄱㄳ아"},
    });
}

TEST_F(RevHangul, QwertyGrade2AndSaveBuffer) {
    // Abbreviations are read on a QWERTY device in grade 1 and elsewhere in grade 2.
    tr.SetDeviceQWERTY(true);
    Expect({{"A4", "가"}, {"E3 FA", "는"}, {"E7", "운"}});
    tr.SetDeviceQWERTY(false);
    tr.SetRevTransOption(2);
    Expect({{"A4", "가"}, {"E3", "나"}});

    tr.SetDeviceQWERTY(true);
    Expect({
        {"A4", ""},
        {"BF", ""},
        {"CA", ""},
        {"E3", "ㄴ"},
        {"E3 BC", "나"},
        {"E7", "ㅇ"},
        {"E7 BC", "아"},
        {"DD E7", "ㅇ"},
        {"E0 F3 B7", "겅"},
        {"AC F3 B7", "성"},
        {"E1 F3", "그래서"},  // words are read still
    });

    tr.SetSaveBufferMode(true);
    EXPECT_EQ(Read("E3"), "\xD6" + Ksc("ㄴ"));
    EXPECT_EQ(Read("DD E0 DD E1 DD BC"), "\xD6" + Ksc("ㄱㄱㅏ"));  // initial forms only
    EXPECT_EQ(Read("E7"), Ksc("ㅇ"));

    tr.SetDeviceQWERTY(false);
    tr.SetRevTransOption(1);
    EXPECT_EQ(Read("E0 BC E0"), Ksc("가") + "\xD6" + Ksc("ㄱ"));
}

TEST_F(RevHangul, StateAfterRun) {
    Read("E0 BC E1");
    EXPECT_EQ(info().prevproc, PREV_HANGUL);
    EXPECT_EQ(info().locmode, 1);
    EXPECT_EQ(info().prevchar, int8_t(0xE1));
    // prevcho, prevjung, prevjong: the syllable before the last one read.
    EXPECT_EQ(info().prevcho, -1);
    EXPECT_EQ(info().prevjung, -1);
    EXPECT_EQ(info().prevjong, -1);

    Read("E0 BC A6 E0 BC");  // 가 울 가
    EXPECT_EQ(info().prevcho, CHO_NG);
    EXPECT_EQ(info().prevjung, JUNG_U);
    EXPECT_EQ(info().prevjong, JONG_L);
    EXPECT_EQ(info().prevchar, int8_t(0xBC));

    Read("E1 F3 E0 BC");  // nothing describes a word abbreviation
    EXPECT_EQ(info().prevcho, -1);
    EXPECT_EQ(info().prevjung, -1);
    EXPECT_EQ(info().prevjong, -1);

    // The English sign 0xA3 switches to English and is dropped; a later run switches back.
    EXPECT_EQ(Read("E0 BC A3"), Ksc("가"));
    EXPECT_EQ(info().locmode, 0);
    EXPECT_EQ(info().prevproc, PREV_HANGUL);
    EXPECT_EQ(Read("A3 E0 BC"), Ksc("가"));
    EXPECT_EQ(info().locmode, 1);
}

// A buffer too small for the text is cut after a whole item and never written past.
TEST_F(RevHangul, SmallBufferCutsWholeItems) {
    const std::string brl = Unhex("E1 F3 A4 E1 DF F3 DD E0 DC B5 E3 AF AB");
    const std::string full = Ksc("그래서각것ㄱ엶녜요");
    ASSERT_EQ(RevTransText(tr, brl), full);
    const size_t ends[] = {0, 6, 8, 10, 12, 14, 16, 18};  // where the items end
    constexpr size_t kGuard = 16;
    for (size_t cap = 1; cap <= full.size() + 1; ++cap) {
        std::vector<char> out(cap + kGuard, '\xEE');
        const int n =
            tr.RevTrans(reinterpret_cast<const BYTE*>(brl.data()), brl.size(), out.data(), cap);
        EXPECT_LE(n, int(brl.size()));
        const size_t len = strnlen(out.data(), cap);
        ASSERT_LT(len, cap) << "not terminated, cap " << cap;
        EXPECT_EQ(std::string(out.data(), len), full.substr(0, len)) << "cap " << cap;
        size_t whole = 0;
        for (size_t e : ends) {
            if (e < cap) whole = e;
        }
        EXPECT_EQ(len, whole) << "cap " << cap;
        for (size_t k = cap; k < out.size(); ++k) ASSERT_EQ(out[k], '\xEE') << "cap " << cap;
    }
}

// Any run of Hangul cells is read to its end, and a small buffer is cut, never overflowed.
TEST_F(RevHangul, RandomCells) {
    const std::vector<BYTE> cells = HangulCells();
    std::mt19937 rng(20240613);
    std::uniform_int_distribution<size_t> pick(0, cells.size() - 1);
    constexpr size_t kGuard = 16;
    for (int round = 0; round < 3000; ++round) {
        tr.SetDeviceQWERTY(round % 4 == 1);
        tr.SetSaveBufferMode(round % 3 == 1);
        tr.SetRevTransOption(round % 4 == 1 || round % 5 == 0 ? 2 : 1);
        std::vector<BYTE> brl(std::uniform_int_distribution<size_t>(1, 40)(rng));
        for (BYTE& b : brl) b = cells[pick(rng)];

        // Ten bytes per cell hold the whole text.
        std::vector<char> big(brl.size() * 10 + 1 + kGuard, '\xEE');
        const size_t bigCap = brl.size() * 10 + 1;
        EXPECT_EQ(tr.RevTrans(brl.data(), brl.size(), big.data(), bigCap), int(brl.size()));
        const size_t bigLen = strnlen(big.data(), bigCap);
        ASSERT_LT(bigLen, bigCap) << Hex(brl);

        const size_t cap = std::uniform_int_distribution<size_t>(1, bigLen + 1)(rng);
        std::vector<char> small(cap + kGuard, '\xEE');
        EXPECT_LE(tr.RevTrans(brl.data(), brl.size(), small.data(), cap), int(brl.size()));
        const size_t len = strnlen(small.data(), cap);
        ASSERT_LT(len, cap) << Hex(brl);
        EXPECT_EQ(std::string(small.data(), len), std::string(big.data(), len)) << Hex(brl);
        for (size_t k = cap; k < small.size(); ++k) ASSERT_EQ(small[k], '\xEE') << Hex(brl);
        for (size_t k = bigCap; k < big.size(); ++k) ASSERT_EQ(big[k], '\xEE') << Hex(brl);
    }
}
