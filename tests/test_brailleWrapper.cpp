// The plain C interface on the library's own front end: the road of one call, grades, buffer
// counts, and whole mixed sentences in both directions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestBytes.h"
#include "TestTranslate.h"
#include "Translate.h"
#include "brailleWrapper.h"

namespace {

class BrailleWrapper : public ::testing::Test {
protected:
    void SetUp() override { Braille_Open(); }
    void TearDown() override {
        Braille_SetGrade(1);
        Braille_Close();
    }
};

// Wide text of UTF-8, one character per code point.
std::wstring Wide(const char* utf8) {
    std::wstring w;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        unsigned u = *p;
        int extra = u >= 0xF0 ? 3 : u >= 0xE0 ? 2 : u >= 0xC0 ? 1 : 0;
        u &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        ++p;
        for (; extra > 0 && *p != 0; --extra, ++p) u = u << 6 | (*p & 0x3Fu);
        w += static_cast<wchar_t>(u);
    }
    return w;
}

// Braille code of the text through Braille_TransForward, up to its terminator.
std::string Forward(const char* utf8) {
    std::wstring w = Wide(utf8);
    std::vector<unsigned char> out(16 * w.size() + 1, 0);
    const int n = Braille_TransForward(&w[0], out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(n, static_cast<int>(16 * w.size()));
    return std::string(reinterpret_cast<const char*>(out.data()));
}

// UTF-8 text of braille code through Braille_TransBackward.
std::string Backward(const std::string& code) {
    std::vector<unsigned char> in(code.begin(), code.end());
    in.push_back(0);
    std::vector<char> out(10 * code.size() + 1, 0);
    const int n = Braille_TransBackward(in.data(), out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(n, static_cast<int>(std::strlen(out.data())));
    return Utf8(std::string(out.data()));
}

TEST_F(BrailleWrapper, RoadOfOneCall) {
    std::wstring text = L"\uAC00 and";
    std::vector<unsigned char> out(100, 0x55);
    EXPECT_EQ(Braille_TransForward(&text[0], out.data(), 100), 80);
    EXPECT_EQ(Hex(out.data(), 4), "A4 20 26 00 ");
    for (int i = 3; i < 80; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 0) << i;
    for (int i = 80; i < 100; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 0x55) << i;
    EXPECT_EQ(Backward("\xA4 &"), "가 and");
}

TEST_F(BrailleWrapper, EmptyAndNullArguments) {
    std::wstring empty;
    std::wstring text = L"abc";
    std::vector<unsigned char> out(100, 0x55);
    EXPECT_EQ(Braille_TransForward(&empty[0], out.data(), 100), 0);
    EXPECT_EQ(Braille_TransForward(nullptr, out.data(), 100), 0);
    EXPECT_EQ(Braille_TransForward(&text[0], nullptr, 100), 0);
    EXPECT_EQ(Braille_TransForward(&text[0], out.data(), 0), 0);
    EXPECT_EQ(out[0], 0x55);
    EXPECT_EQ(Braille_TransForward(&text[0], out.data(), 10), 10);

    unsigned char zero[] = {0};
    char back[8] = {'x'};
    EXPECT_EQ(Braille_TransBackward(zero, back, 8), 0);
    EXPECT_EQ(back[0], 'x');
    EXPECT_EQ(Braille_TransBackward(nullptr, back, 8), 0);
    EXPECT_EQ(Braille_TransBackward(zero, nullptr, 8), 0);
}

TEST_F(BrailleWrapper, GradeZeroIsUncontractedAnyOtherContracted) {
    Braille_SetGrade(0);
    EXPECT_EQ(Forward("and"), "AND");
    Braille_SetGrade(5);
    EXPECT_EQ(Forward("and"), "&");
    Braille_SetGrade(0);
    Braille_SetGrade(1);
    EXPECT_EQ(Forward("and"), "&");
    // Opening resets the translators to contracted braille.
    Braille_SetGrade(0);
    Braille_Open();
    EXPECT_EQ(Forward("and"), "&");
}

TEST_F(BrailleWrapper, ClosedRefusesThenReopens) {
    Braille_Close();
    std::wstring text = L"and";
    std::vector<unsigned char> out(100, 0x55);
    EXPECT_EQ(Braille_TransForward(&text[0], out.data(), 100), 0);
    EXPECT_EQ(out[0], 0x55);
    unsigned char code[] = {'&', 0};
    char back[8] = {};
    EXPECT_EQ(Braille_TransBackward(code, back, 8), 0);
    Braille_Open();
    EXPECT_EQ(Braille_TransForward(&text[0], out.data(), 100), 48);
    EXPECT_EQ(Braille_TransBackward(code, back, 8), 3);
    EXPECT_STREQ(back, "and");
}

// Mixed sentences: the interface gives what the forward engine gives for the same KS C 5601
// text, and backward translation gives the sentence back.
TEST_F(BrailleWrapper, MixedSentencesBothWays) {
    const char* const sentences[] = {
        "가 and",
        "한국어 점자와 English braille을 함께 씁니다.",
        "오늘은 2026년 12월 18일입니다.",
        "가격은 3,500원이고, 무게는 1.5kg입니다.",
        "\"안녕하세요?\" 하고 물었다.",
        "The quick brown fox jumps over the lazy dog.",
        "점자(braille)는 6개의 점으로 이루어집니다!",
        "Seoul은 한국의 수도이고, 인구는 약 940만 명입니다.",
        "질문: 무엇을 원하십니까? 답: 책과 연필.",
        "Hello, World! 123 + 456 = 579",
    };
    CTranslate engine;
    engine.SetTransOption(1);
    for (const char* s : sentences) {
        const std::string code = Forward(s);
        EXPECT_EQ(Hex(code), Hex(TranslateText(engine, Ksc(s)))) << s;
        EXPECT_EQ(Backward(code), s) << Hex(code);
    }
}

}  // namespace
