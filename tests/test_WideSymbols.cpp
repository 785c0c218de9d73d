// Display cells of wide symbols and Hanja, the scratch conversions behind them, and the log
// lines of the Hanja lookup.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BrailleTransMain.h"
#include "HanjaReadings.h"
#include "StringUtils.h"
#include "TestBytes.h"
#include "TestTranslate.h"
#include "libbraille.h"

namespace {

// Collects what is written to standard error (file descriptor 2) while it lives.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = dup(2);
        if (m_file != nullptr && m_saved >= 0) dup2(fileno(m_file), 2);
    }
    ~StderrCapture() { Restore(); }

    // Stops capturing and returns the lines written.
    std::vector<std::string> Lines() {
        Restore();
        std::vector<std::string> lines;
        if (m_file == nullptr) return lines;
        std::rewind(m_file);
        std::string text;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, m_file)) > 0) text.append(buf, n);
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    void Restore() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, 2);
            close(m_saved);
            m_saved = -1;
        }
    }

    std::FILE* m_file = nullptr;
    int m_saved = -1;
};

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Narrow(const std::wstring& w) {
    std::string s;
    for (const wchar_t c : w) s += static_cast<uint32_t>(c) < 0x100 ? static_cast<char>(c) : '?';
    return s;
}

class WideSymbols : public ::testing::Test {
protected:
    void SetUp() override { tm.OpenTranslator(); }

    // Display cells of the extension code at x of line, as braille ASCII.
    std::string Cells(const std::string& line, int x) {
        std::vector<BYTE> buf(line.begin(), line.end());
        buf.push_back(0);
        return Narrow(tm.ConvWideBuho(CPoint(x, 0), buf.data()));
    }
    std::string Cells(const std::string& line) {
        const size_t x = line.rfind('\xD6');
        return Cells(line, x == std::string::npos ? 0 : static_cast<int>(x));
    }

    CBrailleTransMain tm;
};

// The braille-ASCII cells that display reading shows for a forward translation.
std::string DisplayOf(const std::string& braille) {
    std::string s;
    for (const char ch : braille) {
        const auto b = static_cast<BYTE>(ch);
        s += b == 0xDE ? '-' : b == 0xDD ? '=' : static_cast<char>(static_cast<BYTE>(b - 0x80));
    }
    return s;
}

TEST_F(WideSymbols, SymbolsAndTheirSpacing) {
    struct Case {
        const char* line;  // hex; the extension code is the last 0xD6
        const char* cells;
    };
    const Case cases[] = {
        {"D6 A3 C1", ",a"},              // full-width A alone
        {"D6 A3 E1", "a"},               // full-width a
        {"D6 A1 A1", " "},               // ideographic space
        {"D6 A6 A1", ",'"},              // the one box-drawing entry
        {"D6 A6 A2", "_e_"},             // an empty entry: the undefined mark
        {"D6 A9 AC", "_e_"},             // ß
        {"D6 AA A1", "_e_"},             // Hiragana
        {"D6 AB F6", "_e_"},             // Katakana
        {"D6 AC F1", "_e_"},             // Cyrillic
        {"61 D6 A3 AB 62", " 5 "},       // plus between English cells
        {"D6 A3 AB 62", "5"},            // at the start: no rule
        {"A1 D6 A3 AB C0", " 5 "},       // between Hangul and a digit
        {"0A D6 A3 AB 62", "5"},         // after a line feed: no blank behind either
        {"61 D6 A3 AB", " 5"},           // at the end: nothing after
        {"D6 A4 A1 D6 A3 AB 62", "5 "},  // after another wide code: no blank in front
        {"20 D6 A3 AB 20", "5"},         // between blanks
        {"61 D6 A3 BD 62", " 33 "},      // equals
        {"61 D6 A3 AD 62", " 9 "},       // minus
        {"A1 D6 A1 A6 A1", " ,,, "},     // ellipsis between Hangul
        {"61 D6 A1 A6 62", ",,,"},       // between English: no blanks
        {"D6 A4 A1 D6 A1 A6 A1", ",,, "},
        {"C0 D6 A3 A4", "0@d"},      // dollar after a digit, at the end
        {"20 D6 A3 A4 20", "0@d"},   // standing alone
        {"D6 A3 A4", "0@d"},         // alone at the start and the end
        {"61 D6 A3 A4 20", "@d"},    // after an English cell
        {"20 D6 A3 A4 A1", "0@d "},  // before Hangul
        {"61 D6 A3 A4 A1", "@d "},
        {"20 D6 A3 A4 61", "@d"},  // alone before English: no prefix
        {"D6 A3 C1 C0 D6 A3 A4", "0@d"},
        {"D6 A3 C0 D6 A3 A4", "@d"},  // the digit-like byte ends a wide code
        {"D6 A3 C1 D6 A3 DC", "@w"},  // won after a wide code and no digit
        {"C0 D6 A1 CB", "0@c"},       // cent
        {"C0 D6 A2 E6", "0@e"},       // euro
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(Cells(Unhex(c.line))), Hex(c.cells)) << c.line;
}

TEST_F(WideSymbols, CodesThatShowNothing) {
    const char* lines[] = {
        "",          // empty
        "41",        // not an extension code
        "D6",        // cut short
        "D6 A3",     //
        "D6 A2 E8",  // unassigned
        "D6 AA F4",  //
        "D6 AD A1",  // row without characters
        "D6 C9 A1",  // between the symbol and Hanja rows
        "D6 FE A1",  // past the Hanja rows
        "D6 A3 A0",  // trail byte too small
        "D6 A3 FF",  // trail byte too large
        "D6 CA A0",
    };
    for (const char* line : lines) EXPECT_EQ(Cells(Unhex(line), 0), "") << line;
    std::vector<BYTE> line = {0xD6, 0xA3, 0xC1, 0};
    EXPECT_EQ(tm.ConvWideBuho(CPoint(-1, 0), line.data()), L"");
    EXPECT_EQ(tm.ConvWideBuho(CPoint(3, 0), line.data()), L"");
    EXPECT_EQ(tm.ConvWideBuho(CPoint(1000, 0), line.data()), L"");
    EXPECT_EQ(tm.ConvWideBuho(CPoint(0, 0), nullptr), L"");
}

TEST_F(WideSymbols, PositionsBeyondSixteenBits) {
    // A symbol and a Hanja past 40,000 bytes read the right bytes.
    std::string line(40001, ' ');
    line +=
        "a\xD6\xA3\xAB"
        "b";
    EXPECT_EQ(Cells(line, 40002), " 5 ");
    line += std::string(30000, ' ') + "\xD6\xCA\xA1";
    StderrCapture quiet;
    EXPECT_EQ(Cells(line, static_cast<int>(line.size()) - 3), "$");
}

TEST_F(WideSymbols, EverySymbolCodeInEveryContext) {
    const std::string contexts[][2] = {
        {"", ""},         {"\xA1", "\xA1"}, {"a", "b"},
        {"\xC0", "\xC1"}, {" ", " "},       {"\xD6\xA3\xC1", "\n"},
    };
    for (int c1 = 0xA1; c1 <= 0xA9; ++c1) {
        for (int c2 = 0xA1; c2 <= 0xFE; ++c2) {
            for (const auto& ctx : contexts) {
                const std::string code = {'\xD6', static_cast<char>(c1), static_cast<char>(c2)};
                const std::string cells = Cells(ctx[0] + code + ctx[1], int(ctx[0].size()));
                ASSERT_LE(cells.size(), 10u) << std::hex << c1 << c2;
                for (const char ch : cells) {
                    ASSERT_TRUE(ch >= 0x20 && ch <= 0x7E) << std::hex << c1 << c2;
                }
            }
        }
    }
}

TEST_F(WideSymbols, HanjaShowTheCellsOfTheirReading) {
    StderrCapture quiet;
    struct Case {
        const char* line;
        const char* cells;
    };
    const Case cases[] = {
        {"D6 CA A1", "$"},   // 伽 -> 가
        {"D6 CF CF", "`m"},  // 龜 -> 구, dot 4 as the engine writes it
        {"D6 D2 B1", "cr"},  // 耐 -> 내
        {"20 D6 CA A1 20", "$"},
        // The cell after the Hanja decides the contraction, then is cut off: a vowel after 구
        // asks for the vowel separator.
        {"D6 CF CF F2", "`m-"},
        // English after Hangul is spelt out or set apart, so the reading stands alone: a
        // contracted word (f for from) or the asterisk leaves no stray cells.
        {"D6 ED BF 66", "."},
        {"D6 CA A1 72", "$"},
        {"D6 CA A1 89", "$"},
        {"D6 CA A1 61", "$"},
    };
    for (const Case& c : cases) EXPECT_EQ(Cells(Unhex(c.line)), c.cells) << c.line;
}

// Before an English cell or the asterisk, a Hanja shows the cells of its reading alone, in
// every grade; and the display keeps the cell after it.
TEST_F(WideSymbols, HanjaBeforeEnglishShowTheirReadingAlone) {
    StderrCapture quiet;
    for (UINT grade : {0u, 1u, 2u}) {
        tm.SetDisplayGradeofBrl(grade);
        for (int code = kHanjaFirstCode; code <= kHanjaLastCode; code += 37) {
            if ((code & 0xFF) < 0xA1 || (code & 0xFF) > 0xFE) continue;
            const std::string hanja = {'\xD6', char(code >> 8), char(code)};
            const std::string alone = Cells(hanja);
            for (int next = 0x21; next <= 0x89; next = next == 0x7E ? 0x89 : next + 1) {
                ASSERT_EQ(Cells(hanja + char(next)), alone)
                    << std::hex << code << " before " << next << ", grade " << grade;
            }
        }
    }
    tm.SetDisplayGradeofBrl(1);
    std::string code = Unhex("D6 ED BF 66");
    std::vector<BYTE> out(64, 0);
    const int n = tm.TransForwardReadDisplay(reinterpret_cast<BYTE*>(&code[0]), out.data(), 63);
    EXPECT_EQ(std::string(out.begin(), out.begin() + n), ".f");
}

// The information lines written while it lives, whatever the build's starting level.
class LogAtInfo {
public:
    LogAtInfo() : m_before(braille_set_log_level(BRAILLE_LOG_INFO)) {}
    ~LogAtInfo() { braille_set_log_level(m_before); }
    LogAtInfo(const LogAtInfo&) = delete;
    LogAtInfo& operator=(const LogAtInfo&) = delete;

private:
    int m_before;
};

TEST_F(WideSymbols, EveryHanjaShowsItsReading) {
    const LogAtInfo info;
    StderrCapture capture;
    int hanja = 0;
    for (int code = kHanjaFirstCode; code <= kHanjaLastCode; ++code) {
        if ((code & 0xFF) < 0xA1 || (code & 0xFF) > 0xFE) continue;
        ++hanja;
        const std::string line = {'\xD6', static_cast<char>(code >> 8), static_cast<char>(code)};
        const wchar_t reading = Ksc5601ToUTF16Hanja[code - kHanjaFirstCode];
        tm.m_cTranslate.SetTransOption(1);
        const std::string expected = DisplayOf(
            TranslateText(tm.m_cTranslate, Ksc(WideToUtf8(std::wstring(1, reading)).c_str())));
        ASSERT_FALSE(expected.empty()) << std::hex << code;
        ASSERT_EQ(Cells(line, 0), expected) << std::hex << code;
    }
    EXPECT_EQ(hanja, 4888);
    EXPECT_EQ(capture.Lines().size(), 3u * 4888);
}

TEST_F(WideSymbols, HanjaNeedAnOpenFrontEnd) {
    StderrCapture quiet;
    CBrailleTransMain closed;
    std::vector<BYTE> line = {0xD6, 0xCA, 0xA1, 0};
    EXPECT_EQ(closed.ConvWideBuho(CPoint(0, 0), line.data()), L"");
    // Symbols need no translator.
    line = {0xD6, 0xA3, 0xC1, 0};
    EXPECT_EQ(closed.ConvWideBuho(CPoint(0, 0), line.data()), L",a");
}

TEST_F(WideSymbols, HanjaLookupLogsThreeLines) {
    const LogAtInfo info;
    char code[2] = {'\xCA', '\xA1'};
    StderrCapture capture;
    EXPECT_EQ(tm.getHanjaString(code), 0xAC00);
    const std::vector<std::string> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3u);
    const char* messages[] = {"- iHanjaCode: 0xcaa1", "- iHanjaCode-0xCAA1: 0", "- iHex: 0xac00"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(lines[i].find("ConvWideBuho"), std::string::npos) << lines[i];
        EXPECT_TRUE(EndsWith(lines[i], messages[i])) << lines[i];
    }

    char last[2] = {'\xFD', '\xFE'};
    char outside[2] = {'\xA1', '\xA1'};
    StderrCapture more;
    EXPECT_EQ(tm.getHanjaString(last), 0xD790);
    EXPECT_EQ(tm.getHanjaString(outside), 0);  // not a Hanja: no table entry
    EXPECT_EQ(tm.getHanjaString(nullptr), 0);
    const std::vector<std::string> moreLines = more.Lines();
    ASSERT_EQ(moreLines.size(), 6u);
    EXPECT_TRUE(EndsWith(moreLines[1], "- iHanjaCode-0xCAA1: 13149"));
    EXPECT_TRUE(EndsWith(moreLines[4], "- iHanjaCode-0xCAA1: -10496"));
    EXPECT_TRUE(EndsWith(moreLines[5], "- iHex: 0x0000"));
}

TEST(LogLevel, ThresholdKeepsLowerPrioritiesOut) {
    const char hanja[] = "\xE6\xBC\xA2";  // U+6F22, whose display logs three lines
    braille_t* b = braille_new();
    ASSERT_NE(b, nullptr);
    const auto linesOfDisplay = [b, &hanja] {
        unsigned char code[64];
        char display[64];
        StderrCapture capture;
        const int n = braille_forward(b, hanja, BRAILLE_NUL_TERMINATED, code, sizeof code);
        EXPECT_GT(n, 0);
        EXPECT_GT(braille_display(b, code, static_cast<size_t>(n), display, sizeof display), 0);
        return capture.Lines().size();
    };
    // Through liblog every line at start, as the device expects; to standard error warnings
    // and above.
    EXPECT_EQ(linesOfDisplay(), BRAILLE_LOG_DEFAULT == BRAILLE_LOG_INFO ? 3u : 0u);
    EXPECT_EQ(braille_set_log_level(BRAILLE_LOG_WARN), BRAILLE_LOG_DEFAULT);
    EXPECT_EQ(linesOfDisplay(), 0u);
    EXPECT_EQ(braille_set_log_level(BRAILLE_LOG_VERBOSE - 1), BRAILLE_EINVAL);
    EXPECT_EQ(braille_set_log_level(BRAILLE_LOG_SILENT + 1), BRAILLE_EINVAL);
    EXPECT_EQ(braille_set_log_level(BRAILLE_LOG_SILENT), BRAILLE_LOG_WARN);
    EXPECT_EQ(linesOfDisplay(), 0u);
    EXPECT_EQ(braille_set_log_level(BRAILLE_LOG_INFO), BRAILLE_LOG_SILENT);
    EXPECT_EQ(linesOfDisplay(), 3u);
    braille_free(b);
}

TEST_F(WideSymbols, ScratchConversions) {
    std::unique_ptr<BYTE[]> braille(tm.StrToHanBrl(L"\uAC00\uB098"));
    const std::string forward = TranslateText(tm.m_cTranslate, Ksc("가나"));
    EXPECT_EQ(reinterpret_cast<char*>(braille.get()), forward);

    std::unique_ptr<BYTE[]> text(tm.BrlToStr(braille.get()));
    EXPECT_EQ(reinterpret_cast<char*>(text.get()), Ksc("가나"));
    std::unique_ptr<BYTE[]> viaHan(tm.HanBrlToHanStr(braille.get()));
    EXPECT_EQ(reinterpret_cast<char*>(viaHan.get()), Ksc("가나"));

    BYTE empty[1] = {0};
    std::unique_ptr<BYTE[]> none(tm.HanBrlToHanStr(empty));
    EXPECT_EQ(none[0], 0);
    std::unique_ptr<BYTE[]> null(tm.HanBrlToHanStr(nullptr));
    EXPECT_EQ(null[0], 0);

    // Long text: the buffers stay terminated at 1,024 bytes.
    std::unique_ptr<BYTE[]> longBraille(tm.StrToHanBrl(std::wstring(2000, L'\uAC00')));
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(longBraille.get())), 1024u);
    std::vector<BYTE> cells(3000, 0xA4);
    cells.push_back(0);
    std::unique_ptr<BYTE[]> longText(tm.BrlToStr(cells.data()));
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(longText.get())), 1024u);
}

TEST_F(WideSymbols, BackwardConversionKeepsTheDisplayGradeAsOption) {
    std::unique_ptr<BYTE[]> braille(tm.StrToHanBrl(L"and"));
    auto option = [&] { return tm.m_cRevTrans.m_pRevTransMain->info.grade; };
    for (const UINT grade : {0u, 1u, 2u, 5u}) {
        tm.SetDisplayGradeofBrl(1);
        tm.m_nDisplayGradeofBrl = grade;  // unmapped, as the grade is stored
        std::unique_ptr<BYTE[]> text(tm.BrlToStr(braille.get()));
        EXPECT_EQ(option(), static_cast<int>(grade));
    }
    tm.m_bAsciiOnly = true;
    std::unique_ptr<BYTE[]> text(tm.BrlToStr(braille.get()));
    EXPECT_EQ(option(), 2);
}

}  // namespace
