// The plain C interface on the library's own front end: the road of one call, grades, buffer
// counts, whole mixed sentences in both directions, and display reading and word wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BrailleTrans.h"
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

// Display text of braille code through Braille_TransForwardReadDisplay.
std::string ReadDisplay(const std::string& code) {
    std::vector<unsigned char> in(code.begin(), code.end());
    in.push_back(0);
    std::vector<unsigned char> out(10 * code.size() + 1, 0);
    const int n =
        Braille_TransForwardReadDisplay(in.data(), out.data(), static_cast<int>(out.size() - 1));
    EXPECT_EQ(n, static_cast<int>(std::strlen(reinterpret_cast<const char*>(out.data()))));
    return std::string(reinterpret_cast<const char*>(out.data()));
}

// Display text of the range [start, end) of braille code through
// Braille_TransForwardReadDisplay2.
std::string ReadDisplay2(const std::string& code, int start, int end) {
    std::vector<unsigned char> in(code.begin(), code.end());
    in.push_back(0);
    std::vector<unsigned char> out(10 * code.size() + 1, 0);
    const int n = Braille_TransForwardReadDisplay2(in.data(), start, end, out.data(),
                                                   static_cast<int>(out.size() - 1));
    EXPECT_EQ(n, static_cast<int>(std::strlen(reinterpret_cast<const char*>(out.data()))));
    return std::string(reinterpret_cast<const char*>(out.data()));
}

// Lines of braille code through Braille_TransForwardReadWordwrap, which returns 0.
std::string Wordwrap(const std::string& code) {
    std::vector<unsigned char> in(code.begin(), code.end());
    in.push_back(0);
    std::vector<unsigned char> out(10 * code.size() + 64, 0);
    EXPECT_EQ(
        Braille_TransForwardReadWordwrap(in.data(), out.data(), static_cast<int>(out.size() - 1)),
        0);
    return std::string(reinterpret_cast<const char*>(out.data()));
}

TEST_F(BrailleWrapper, RoadOfOneCall) {
    std::wstring text = L"\uAC00 and";
    std::vector<unsigned char> out(100, 0x55);
    EXPECT_EQ(Braille_TransForward(&text[0], out.data(), 100), 80);
    EXPECT_EQ(Hex(out.data(), 4), "A4 20 26 00 ");
    for (int i = 3; i < 80; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 0) << i;
    for (int i = 80; i < 100; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 0x55) << i;
    EXPECT_EQ(Backward("\xA4 &"), "가 and");
    EXPECT_EQ(ReadDisplay(Forward("가 and")), "$ 0&4");
    EXPECT_EQ(Wordwrap(Forward("가 and")), "$ 0&4\r\n");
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
    // Every translating plain function, and the forwarding function under it: while open each
    // gives output of the code of a Hanja and English; closed, each returns 0 and writes
    // nothing, not even the line break word wrap zeroes in its input.
    const std::wstring text = L"가 漢字 and";
    const std::string code = Forward("가 漢字 and");
    ASSERT_FALSE(code.empty());
    struct Plain {
        const char* name;
        std::function<int(std::vector<unsigned char>& in, std::vector<unsigned char>& out)> call;
    };
    const auto size = [](const std::vector<unsigned char>& out) {
        return static_cast<int>(out.size()) - 1;
    };
    const auto chars = [](std::vector<unsigned char>& out) {
        return reinterpret_cast<char*>(out.data());
    };
    const std::vector<Plain> plain = {
        {"Braille_TransForward",
         [&](auto&, auto& out) {
             return Braille_TransForward(text.c_str(), out.data(), size(out));
         }},
        {"BrailleTransForward",
         [&](auto&, auto& out) {
             return BrailleTransForward(text.c_str(), out.data(), size(out));
         }},
        {"Braille_TransBackward",
         [&](auto& in, auto& out) {
             return Braille_TransBackward(in.data(), chars(out), size(out));
         }},
        {"BrailleTransBackward",
         [&](auto& in, auto& out) {
             return BrailleTransBackward(in.data(), chars(out), size(out));
         }},
        {"Braille_TransForwardReadDisplay",
         [&](auto& in, auto& out) {
             return Braille_TransForwardReadDisplay(in.data(), out.data(), size(out));
         }},
        {"BrailleTransForwardReadDisplay",
         [&](auto& in, auto& out) {
             return BrailleTransForwardReadDisplay(in.data(), out.data(), size(out));
         }},
        {"Braille_TransForwardReadDisplay2",
         [&](auto& in, auto& out) {
             return Braille_TransForwardReadDisplay2(in.data(), 0, -1, out.data(), size(out));
         }},
        {"BrailleTransForwardReadDisplay2",
         [&](auto& in, auto& out) {
             return BrailleTransForwardReadDisplay2(in.data(), 0, -1, out.data(), size(out));
         }},
        {"Braille_TransForwardReadWordwrap",
         [&](auto& in, auto& out) {
             return Braille_TransForwardReadWordwrap(in.data(), out.data(), size(out));
         }},
        {"BrailleTransForwardReadWordWrap",
         [&](auto& in, auto& out) {
             return BrailleTransForwardReadWordWrap(in.data(), out.data(), size(out));
         }},
    };
    for (const bool open : {true, false, true}) {
        if (open)
            Braille_Open();
        else
            Braille_Close();
        for (const Plain& f : plain) {
            std::vector<unsigned char> in(code.begin(), code.end());
            in.insert(in.end(), {'\r', '\n', 0});
            const std::vector<unsigned char> input = in;
            std::vector<unsigned char> out(16 * text.size() + 1, 0x55);
            const int n = f.call(in, out);
            const bool untouched =
                std::all_of(out.begin(), out.end(), [](unsigned char b) { return b == 0x55; });
            if (open) {
                EXPECT_FALSE(untouched) << f.name << " open";
                // The display functions show the Hanja's reading, j3.
                if (std::strstr(f.name, "Display") != nullptr) {
                    EXPECT_EQ(std::string(chars(out), static_cast<size_t>(n)), "$ j3. 0&\r\n")
                        << f.name;
                }
            } else {
                EXPECT_EQ(n, 0) << f.name << " closed";
                EXPECT_TRUE(untouched) << f.name << " closed";
                EXPECT_EQ(in, input) << f.name << " closed";
            }
        }
    }
}

TEST_F(BrailleWrapper, DisplayReadsUnitsAndEnglishSigns) {
    struct Case {
        const char* code;  // hex
        const char* text;
    };
    const Case cases[] = {
        {"E0 20 61 62 20 E0", "` 0ab4 `"},  // English after Hangul, Hangul after English
        {"E0 20 61 62", "` 0ab"},           // no end sign at the end of the string
        {"E0 20 61", "` 0a4"},              // but a single letter there gets one
        {"61 62", "ab"},                    // English alone gets no signs
        {"C0", "#a"},                       // a digit at position 0 takes the number sign
        {"D5 80", "_+"},                    // 0x80 belongs to the reservation code
        {"D8 84 61 62 D8 85", "ab"},        // an undefined-cell block shows its cells unchanged
        {"E0 20 D8 84 61 62 D8 85 20 E0", "` ab `"},
        {"D7 82 E0 20 61 62 20 E0 D7 83", "` ab `"},  // no English signs in mathematics
        {"E0", "`"},
        {"AD", "/"},
        {"DE", "-"},
        {"7F", " "},
        {"09 41", "\tA"},  // control bytes pass through
    };
    for (const Case& c : cases) EXPECT_EQ(ReadDisplay(Unhex(c.code)), c.text) << c.code;
}

TEST_F(BrailleWrapper, DisplayMarkersLastFromCallToCall) {
    EXPECT_EQ(ReadDisplay(Unhex("D7 82")), "");
    EXPECT_EQ(ReadDisplay(Unhex("E0 20 61 62")), "` ab");
    EXPECT_EQ(ReadDisplay(Unhex("D7 83")), "");
    EXPECT_EQ(ReadDisplay(Unhex("E0 20 61 62")), "` 0ab");

    EXPECT_EQ(ReadDisplay(Unhex("D8 84")), "");
    EXPECT_EQ(ReadDisplay(Unhex("E0 20 61 62")), "` ab");
    EXPECT_EQ(ReadDisplay(Unhex("D7 82")), "");
    Braille_Open();  // clears both
    EXPECT_EQ(ReadDisplay(Unhex("E0 20 61 62")), "` 0ab");
}

TEST_F(BrailleWrapper, DisplayNullsAndSizes) {
    std::string code = Unhex("E0 20 61 62 20 E0");
    std::vector<unsigned char> in(code.begin(), code.end());
    in.push_back(0);
    std::vector<unsigned char> out(16, 0x55);
    unsigned char empty[] = {0};
    EXPECT_EQ(Braille_TransForwardReadDisplay(empty, out.data(), 16), 0);
    EXPECT_EQ(Braille_TransForwardReadDisplay(nullptr, out.data(), 16), 0);
    EXPECT_EQ(Braille_TransForwardReadDisplay(in.data(), nullptr, 16), 0);
    EXPECT_EQ(Braille_TransForwardReadDisplay(in.data(), out.data(), 0), 0);
    EXPECT_EQ(Braille_TransForwardReadDisplay(in.data(), out.data(), -5), 0);
    EXPECT_EQ(Braille_TransForwardReadDisplay2(empty, 0, -1, out.data(), 16), 0);
    EXPECT_EQ(Braille_TransForwardReadDisplay2(nullptr, 0, -1, out.data(), 16), 0);
    EXPECT_EQ(Braille_TransForwardReadDisplay2(in.data(), 0, -1, nullptr, 16), 0);
    EXPECT_EQ(Braille_TransForwardReadDisplay2(in.data(), 0, -1, out.data(), 0), 0);
    EXPECT_EQ(out, std::vector<unsigned char>(16, 0x55));

    // Exactly outputLength bytes of a longer text, no terminator.
    EXPECT_EQ(Braille_TransForwardReadDisplay(in.data(), out.data(), 3), 3);
    EXPECT_EQ(Hex(out.data(), 4), "60 20 30 55 ");
    std::fill(out.begin(), out.end(), 0x55);
    EXPECT_EQ(Braille_TransForwardReadDisplay2(in.data(), 2, -1, out.data(), 2), 2);
    EXPECT_EQ(Hex(out.data(), 3), "30 61 55 ");
    // The display text fills the buffer exactly.
    std::fill(out.begin(), out.end(), 0x55);
    EXPECT_EQ(Braille_TransForwardReadDisplay(in.data(), out.data(), 8), 8);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 9), "` 0ab4 `\x55");
}

// A range reads its units in the context of the whole string: the Hangul before it, the end
// of the English after it, the markers before it.
TEST_F(BrailleWrapper, DisplayRangeReadsInContext) {
    const std::string code = Unhex("E0 20 61 62 20 E0");
    EXPECT_EQ(ReadDisplay2(code, 0, 0), "");
    EXPECT_EQ(ReadDisplay2(code, 0, -1), "` 0ab4 `");
    EXPECT_EQ(ReadDisplay2(code, 0, 6), "` 0ab4 `");
    EXPECT_EQ(ReadDisplay2(code, 2, 4), "0ab4");
    EXPECT_EQ(ReadDisplay2(code, 3, 4), "b4");
    EXPECT_EQ(ReadDisplay2(code, 4, -1), " `");
    EXPECT_EQ(ReadDisplay2(code, 6, -1), "");
    // Inside an undefined-cell block, the cells of the range show unchanged.
    EXPECT_EQ(ReadDisplay2(Unhex("E0 20 D8 84 61 62 D8 85 20 E0"), 4, 6), "ab");
    Braille_Open();
    EXPECT_EQ(ReadDisplay2(Unhex("D7 82 E0 20 61 62 20 E0 D7 83"), 4, 6), "ab");
}

TEST_F(BrailleWrapper, WordwrapLinesForTheCellCount) {
    struct Case {
        const char* code;  // hex
        int cells;
        const char* lines;
    };
    const Case cases[] = {
        {"61 62 20 63 64", 32, "ab cd\r\n"},
        {"61 62 20 63 64", 3, "ab \r\ncd\r\n"},          // cut at the blank
        {"61 62 20 63 64", 2, "ab \r\ncd\r\n"},          // width c + 3: the blank ends line one
        {"61 62 20 20 20 63 64", 2, "ab   \r\ncd\r\n"},  // blanks stay on the line they end
        {"61 62 63 64 65 66", 4, "abcd\r\nef\r\n"},      // a word longer than a line is cut
        {"61 62", 1, "a\r\nb\r\n"},
        {"61 62", 0, "a\r\nb\r\n"},  // below 1 counts as 1
        {"61 62", -3, "a\r\nb\r\n"},
        {"E0 20 61 62 20 E0", 32, "` 0ab4 `\r\n"},
        {"E0 20 61 62 20 E0", 4, "` \r\n0ab4 \r\n`\r\n"},  // signs from the context
        {"61 62 0D 0A", 32, "ab\r\n"},                     // a final line break is not a line
        {"61 62 0A", 32, "ab\r\n"},
        {"", 32, "\r\n"},  // one empty line
    };
    for (const Case& c : cases) {
        Braille_SetCellCount(c.cells);
        EXPECT_EQ(Wordwrap(Unhex(c.code)), c.lines) << c.code << " at " << c.cells;
    }
    Braille_SetCellCount(32);
}

TEST_F(BrailleWrapper, WordwrapNullsSizesAndTheZeroedLineBreak) {
    unsigned char in[] = {'a', 'b', ' ', 'c', 'd', '\r', '\n', 0};
    std::vector<unsigned char> out(16, 0x55);
    EXPECT_EQ(Braille_TransForwardReadWordwrap(nullptr, out.data(), 16), 0);
    EXPECT_EQ(Braille_TransForwardReadWordwrap(in, nullptr, 16), 0);
    EXPECT_EQ(Braille_TransForwardReadWordwrap(in, out.data(), 0), 0);
    EXPECT_EQ(Braille_TransForwardReadWordwrap(in, out.data(), -1), 0);
    EXPECT_EQ(out, std::vector<unsigned char>(16, 0x55));

    EXPECT_EQ(Braille_TransForwardReadWordwrap(in, out.data(), 4), 0);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 5), "ab c\x55");
    EXPECT_EQ(Hex(in, sizeof in), "61 62 20 63 64 00 00 00 ");
    std::fill(out.begin(), out.end(), 0x55);
    EXPECT_EQ(Braille_TransForwardReadWordwrap(in, out.data(), 7), 0);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 8), "ab cd\r\n\x55");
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
