// Display reading and word wrap of real text through the plain interface: the Korean Debian FAQ
// forward-translated, read as display text and wrapped for displays of 1 to 80 cells; and the
// one-pass word wrap against a word wrap that re-reads the braille code for every line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "BrailleCode.h"
#include "BrailleTransMain.h"
#include "TestBytes.h"
#include "TestFaq.h"
#include "TestTranslate.h"
#include "brailleWrapper.h"

namespace {

constexpr int kCellCounts[] = {1, 14, 20, 32, 40, 80};
const std::vector<int> kSmallCellCounts = {1, 2, 3, 5, 8, 14};
// Every kSampleStep-th paragraph of the FAQ is wrapped on its own.
constexpr size_t kSampleStep = 6;
// The paragraphs from kChunkFirst on, joined with blanks up to kChunkChars characters, are
// translated as one text: several KB of braille code.
constexpr size_t kChunkFirst = 60;
constexpr size_t kChunkChars = 2500;

std::vector<int> AllCellCounts() {
    return std::vector<int>(std::begin(kCellCounts), std::end(kCellCounts));
}

BYTE* Bytes(std::string& s) {
    return reinterpret_cast<BYTE*>(&s[0]);
}

// The front end as the host leaves it after opening: no passage open, the given options.
void Reset(int grade, int cells) {
    Braille_Open();
    Braille_SetGrade(grade);
    Braille_SetCellCount(cells);
}

std::string Forward(const std::wstring& text) {
    std::wstring in = text;
    std::vector<BYTE> out(16 * in.size() + 1, 0);
    Braille_TransForward(&in[0], out.data(), static_cast<int>(out.size() - 1));
    return std::string(reinterpret_cast<const char*>(out.data()));
}

std::string Display(const std::string& brl) {
    std::string in = brl;
    std::vector<BYTE> out(10 * in.size() + 16, 0);
    const int n = Braille_TransForwardReadDisplay(Bytes(in), out.data(), int(out.size()));
    EXPECT_LT(n, int(out.size()));
    return std::string(out.begin(), out.begin() + std::max(n, 0));
}

// What Braille_TransForwardReadWordwrap writes: the lines, "\r\n" after each.
std::string WordWrap(const std::string& brl) {
    std::string in = brl;
    std::vector<BYTE> out(16 * in.size() + 64, 0);
    EXPECT_EQ(Braille_TransForwardReadWordwrap(Bytes(in), out.data(), int(out.size())), 0);
    EXPECT_EQ(out.back(), 0) << "the output buffer is full";
    return std::string(reinterpret_cast<const char*>(out.data()));
}

std::vector<std::string> SplitLines(const std::string& wrapped) {
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < wrapped.size();) {
        const size_t end = wrapped.find("\r\n", pos);
        if (end == std::string::npos) break;
        lines.push_back(wrapped.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// Wide characters of display text, as word wrap appends it (KS C 5601 through UTF-8).
std::wstring Widen(const std::string& display) {
    if (std::all_of(display.begin(), display.end(), [](char c) { return BYTE(c) < 0x80; })) {
        return std::wstring(display.begin(), display.end());
    }
    return WideOfUtf8(Utf8(display));
}

// Word-wrapped lines for a failure message, "\r\n" spelled out.
std::string Shown(const std::wstring& lines) {
    std::string s;
    for (wchar_t c : lines) {
        if (c == L'\r') {
            s += "\\r";
        } else if (c == L'\n') {
            s += "\\n";
        } else {
            s += char(c & 0xFF);
        }
    }
    return s;
}

// --- The display text of each unit ------------------------------------------------------------

// A unit of the display walk: its first and last byte, and where its text stands in the
// display of the whole braille code.
struct UnitText {
    int first;
    int last;
    size_t offset;
    std::string text;
};

// The units of brl, read one by one from an opened front end as the whole-string walk reads
// them: the two undefined-cell markers that may directly follow a unit belong to the walk.
std::vector<UnitText> UnitTexts(const std::string& brl, int grade) {
    Reset(grade, 32);
    std::string in = brl;
    const int n = int(in.size());
    std::vector<UnitText> units;
    size_t offset = 0;
    for (int p = 0, steps = 0; p < n && steps < n; ++steps) {
        int last = p;
        char* text = m_pTransMain.TransForwardReadData(Bytes(in), last, n);
        units.push_back({p, last, offset, text});
        offset += units.back().text.size();
        delete[] text;
        p = last + 1;
        for (int k = 0; k < 2 && p < n && BYTE(in[size_t(p)]) == BRL_UNDEFINED; ++k, p += 2) {
            if (p + 1 < n && BYTE(in[size_t(p) + 1]) == BRL_UNDEFINED_OPEN) {
                m_pTransMain.m_bUndefined = true;
            } else if (p + 1 < n && BYTE(in[size_t(p) + 1]) == BRL_UNDEFINED_CLOSE) {
                m_pTransMain.m_bUndefined = false;
            }
        }
    }
    return units;
}

// The display offset of the unit that starts at position p.
size_t OffsetOf(const std::vector<UnitText>& units, size_t p) {
    for (const UnitText& u : units) {
        if (size_t(u.first) >= p) return u.offset;
    }
    return units.empty() ? 0 : units.back().offset + units.back().text.size();
}

// --- Lines against the whole display ----------------------------------------------------------

std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Where each line, its blanks at both ends left out, stands in the whole display (from starts to
// ends); fault tells where they part when the lines joined are not the whole display, blanks at
// the breaks aside. A line that goes on with a number starts with a number sign, or has one after
// a mark of the number, that the whole display does not show there.
struct Alignment {
    std::vector<size_t> starts, ends;
    std::string fault;
};

Alignment Align(const std::vector<std::string>& lines, const std::string& whole) {
    Alignment a;
    size_t i = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        std::string line = Trimmed(lines[k]);
        while (i < whole.size() && whole[i] == ' ') ++i;
        // The sign stands at the line's start, or after a mark of the number.
        for (size_t j = 0; i > 0 && whole[i - 1] != ' ' && j < 3 && j + 1 < line.size(); ++j) {
            if (line[j] == '#' && line[j + 1] >= 'a' && line[j + 1] <= 'j' &&
                whole.compare(i, j, line, 0, j) == 0 && whole[i + j] == line[j + 1]) {
                line.erase(j, 1);
                break;
            }
        }
        if (whole.compare(i, line.size(), line) != 0) {
            a.fault = "line " + std::to_string(k) + " of " + std::to_string(lines.size()) +
                      " is \"" + lines[k] + "\" where the whole display has \"" +
                      whole.substr(i, line.size() + 8) + "\" (display offset " + std::to_string(i) +
                      ")";
            return a;
        }
        a.starts.push_back(i);
        i += line.size();
        a.ends.push_back(i);
    }
    while (i < whole.size() && whole[i] == ' ') ++i;
    if (i != whole.size()) a.fault = "the lines end before \"" + whole.substr(i, 40) + "\"";
    return a;
}

// What went wrong over many cases: a count and the first few descriptions.
class Faults {
public:
    void Add(const std::string& what) {
        if (++m_count <= 6) m_text += "  " + what + "\n";
    }
    int count() const { return m_count; }
    const std::string& text() const { return m_text; }

private:
    int m_count = 0;
    std::string m_text;
};

std::string Case(const std::string& name, int grade, int cells) {
    return name + ", grade " + std::to_string(grade) + ", " + std::to_string(cells) + " cells";
}

// --- Texts ------------------------------------------------------------------------------------

// A text to wrap: its name and braille code, translated in grade 0 and in grade 1.
struct Text {
    std::string name;
    std::string brl[2];
};

std::vector<Text> Translated(const std::vector<std::pair<std::string, std::wstring>>& texts) {
    std::vector<Text> out;
    for (const auto& t : texts) out.push_back({t.first, {}});
    for (int grade : {0, 1}) {
        Reset(grade, 32);
        for (size_t i = 0; i < texts.size(); ++i) out[i].brl[grade] = Forward(texts[i].second);
    }
    return out;
}

const std::vector<Text>& FaqSample() {
    static const std::vector<Text> sample = [] {
        std::vector<std::pair<std::string, std::wstring>> texts;
        const std::vector<std::string>& paras = FaqParagraphs();
        for (size_t i = 0; i < paras.size(); i += kSampleStep) {
            texts.push_back({"paragraph " + std::to_string(i), WideOfUtf8(paras[i])});
        }
        return Translated(texts);
    }();
    return sample;
}

const Text& FaqChunk() {
    static const Text chunk = [] {
        const std::vector<std::string>& paras = FaqParagraphs();
        std::wstring text;
        for (size_t i = kChunkFirst; i < paras.size() && text.size() < kChunkChars; ++i) {
            if (!text.empty()) text += L' ';
            text += WideOfUtf8(paras[i]);
        }
        return Translated({{"paragraphs " + std::to_string(kChunkFirst) + "-", text}})[0];
    }();
    return chunk;
}

// Braille code in grade 1 with a mathematics passage and with undefined cells (runs of
// one-cell blocks as forward translation writes dot numbers between two ^, and one block of
// several cells), each long enough to span lines. Inside them English cells show no start and
// end signs.
const std::vector<Text>& MarkerTexts() {
    static const std::vector<Text> texts = [] {
        Reset(1, 32);
        const std::string math = Forward(L"다음 abc 값과 ") + "\xD7\x82" +
                                 Forward(L"x는 a와 b의 합이고 y는 c와 d의 차이며 z는 e다") +
                                 "\xD7\x83" + Forward(L" 그러므로 abc 값은 크다");
        const std::string undefined = Forward(
            L"점자 ^1245 12 1 145 1 12 14 145 15 124 1245 125 134 1345 135 1234 12345 1235 "
            L"234 2345 136 1236 2456 1346^기호와 ab 한글");
        const std::string blanks = Forward(L"점자 ^1245 12,,1 145 1,,12 14^기호 abc 값");
        // One block of several cells opened at the start of the text, a Hangul cell among them.
        const std::string block = Unhex(
            "D8 84 3B 61 62 63 20 64 65 66 20 A4 67 68 20 69 6A 6B 6C 20 A4 6D 6E 6F 70 D8 85 A4 "
            "20 61 62 20 A4");
        return std::vector<Text>{{"mathematics passage", {"", math}},
                                 {"undefined cells", {"", undefined}},
                                 {"undefined cells with blanks", {"", blanks}},
                                 {"undefined block at the start", {"", block}}};
    }();
    return texts;
}

// Units of several bytes, wider than a small display, after a blank.
const std::vector<Text>& WideUnitTexts() {
    static const std::vector<Text> texts = {
        {"reservation code", {"", Unhex("A4 A4 20 A4 D5 80 A4")}},
        {"arrow", {"", Unhex("A4 A4 20 D6 A1 E6 E3")}},
        {"reference mark", {"", Unhex("A4 A4 20 A4 D6 A1 D8 E3")}},
        // Measured as a one-cell undefined block, a marker pair took the first byte of the code
        // after it; a line after a blank in a block started two bytes on, inside the code.
        {"wide letter after two undefined markers",
         {"", Unhex("D6 A3 C1 D6 A3 C1 D8 84 D8 84 D6 A3 E1 81 D6 A3 E1 D6 A3 C1")}},
        {"Hanja after an undefined marker and a blank",
         {"", Unhex("D8 84 20 D6 CA A1 D6 CA A1 A4 D6 A3 C1")}},
        {"undefined block of a blank cell", {"", Unhex("A4 A4 D8 84 20 D8 85 A4 A4 A4")}},
        // An at-sign takes the byte after it even when that begins an extension code.
        {"wide letters after an at-sign that opens nothing",
         {"", Unhex("D7 D6 D6 A3 C1 D6 A3 C1")}},
    };
    return texts;
}

// --- Word wrap through the plain interface ----------------------------------------------------

struct Wrapped {
    std::string whole;               // the display text of the whole braille code
    std::string raw;                 // what Braille_TransForwardReadWordwrap wrote
    std::vector<std::string> lines;  // its lines, without their "\r\n"
};

Wrapped Wrap(const std::string& brl, int grade, int cells) {
    Wrapped w;
    Reset(grade, cells);
    w.whole = Display(brl);
    Reset(grade, cells);
    w.raw = WordWrap(brl);
    w.lines = SplitLines(w.raw);
    return w;
}

// Every line ends in "\r\n" and together they hold the display of the whole text.
void CheckContent(const std::vector<Text>& texts, const std::vector<int>& grades,
                  const std::vector<int>& cellCounts) {
    Faults faults;
    for (int grade : grades) {
        for (const Text& t : texts) {
            for (int cells : cellCounts) {
                const Wrapped w = Wrap(t.brl[grade], grade, cells);
                const std::string where = Case(t.name, grade, cells);
                if (w.raw.size() < 2 || w.raw.compare(w.raw.size() - 2, 2, "\r\n") != 0) {
                    faults.Add(where + ": the lines do not end in \\r\\n: \"" + w.raw + "\"");
                    continue;
                }
                const std::string fault = Align(w.lines, w.whole).fault;
                if (!fault.empty())
                    faults.Add(where + ": " + fault + "; braille " + Hex(t.brl[grade]));
            }
        }
    }
    EXPECT_EQ(faults.count(), 0) << "wrapped lines that do not hold the whole display:\n"
                                 << faults.text();
}

// A line that holds more than one unit is no wider than the display, blanks at its end aside.
// The units of a line are those whose display text it holds.
void CheckWidths(const std::vector<Text>& texts) {
    Faults faults;
    for (int grade : {0, 1}) {
        for (const Text& t : texts) {
            const std::vector<UnitText> units = UnitTexts(t.brl[grade], grade);
            for (int cells : kCellCounts) {
                const Wrapped w = Wrap(t.brl[grade], grade, cells);
                const Alignment a = Align(w.lines, w.whole);
                if (!a.fault.empty()) continue;  // CheckContent reports it
                for (size_t k = 0; k < w.lines.size(); ++k) {
                    const std::string& line = w.lines[k];
                    const size_t width = line.find_last_not_of(' ') + 1;
                    if (width <= size_t(cells)) continue;
                    const size_t from = a.starts[k], to = a.ends[k];
                    std::string held;
                    int count = 0;
                    auto u = std::partition_point(
                        units.begin(), units.end(),
                        [&](const UnitText& x) { return x.offset + x.text.size() <= from; });
                    for (; u != units.end() && u->offset < to; ++u) {
                        if (u->text.find_first_not_of(' ') == std::string::npos) continue;
                        ++count;
                        held += Hex(
                            t.brl[grade].substr(size_t(u->first), size_t(u->last - u->first + 1)));
                    }
                    if (count < 2) continue;
                    faults.Add(Case(t.name, grade, cells) + ": line " + std::to_string(k) + " \"" +
                               line + "\" is " + std::to_string(width) + " cells; units " + held);
                }
            }
        }
    }
    EXPECT_EQ(faults.count(), 0) << "lines of several units wider than the display:\n"
                                 << faults.text();
}

// --- The re-reading word wrap -----------------------------------------------------------------

// The display bytes of the units from start up to end, read from position 0 from the marker
// state given.
std::string Render(const std::string& brl, int start, int end, BOOL math, BOOL undefined) {
    m_pTransMain.m_bMath = math;
    m_pTransMain.m_bUndefined = undefined;
    std::string copy = brl;
    const int n = int(brl.size());
    std::vector<BYTE> out(10 * size_t(n) + 1, 0);
    const int len = Braille_TransForwardReadDisplay2(Bytes(copy), start, end, out.data(), 10 * n);
    return std::string(out.begin(), out.begin() + std::max(len, 0));
}

// The last byte of the unit at p, as display reading divides braille code; the marker state
// is left as it was.
int UnitLast(std::string& brl, int p) {
    const BOOL math = m_pTransMain.m_bMath, undefined = m_pTransMain.m_bUndefined;
    delete[] m_pTransMain.TransForwardReadData(Bytes(brl), p, int(brl.size()));
    m_pTransMain.m_bMath = math;
    m_pTransMain.m_bUndefined = undefined;
    return p;
}

// The start of the last unit that begins in [from, end), counting units from from.
int LastUnitStart(std::string brl, int from, int end) {
    int last = from;
    for (int p = from; p < end; p = UnitLast(brl, p) + 1) last = p;
    return last;
}

// The cells a display line takes: control bytes take none, blanks at its end spill over.
size_t Cells(const std::string& text) {
    const size_t end = text.find_last_not_of(' ') + 1;
    return size_t(std::count_if(text.begin(), text.begin() + ptrdiff_t(end),
                                [](char c) { return !IsControlByte(BYTE(c)); }));
}

// Word wrap that re-reads the braille code from position 0 for every line: the line loop over
// the library's GetWordWrapSize and TransForwardReadDisplay2, called in the order AutoWordWrap
// calls them (both change m_bMath at the mathematics markers). Each line is read from the
// marker state the call found. A line other than the last that comes out wider than the display
// with no blank at the cell count is cut back to the last blank before the measured start, else
// by its last unit, never to or before the line start. Any line that still takes more cells than
// the display, the last one too, breaks before its last word, else loses its last unit, until it
// fits or holds one unit. A line that goes on with a number, whose first digit (within its first
// four bytes) takes the number sign as at the start of a text but not in the whole code (not
// after the sign cell, below display grade 2), is measured one cell narrower and shows the sign
// before that digit.
std::wstring ReferenceWrap(std::string brl, int cells) {
    for (int i = 0; i < 2 && !brl.empty() && IsLineBreak(BYTE(brl.back())); ++i) brl.pop_back();
    const int n = int(brl.size());
    const int c = std::max(cells, 1);
    const BOOL math = m_pTransMain.m_bMath, undefined = m_pTransMain.m_bUndefined;
    std::string chars = brl;
    const CPoint none = m_pTransMain.m_ptNull;
    std::wstring result;
    for (int s = 0;;) {
        // The digit that takes the number sign only because the line starts before it: the
        // first digit of the line, within its first four bytes, judged as at a text's start.
        int signAt = -1;
        if (s > 0 && m_pTransMain.m_nDisplayGradeofBrl != 2) {
            std::string rest = brl.substr(size_t(s));
            for (int p = s; p < std::min(n, s + 4); ++p) {
                if (!IsDigitCode(BYTE(brl[size_t(p)]))) continue;
                if (!(p == s && BYTE(brl[size_t(s) - 1]) == BRL_KOREAN_NUMSIGN) &&
                    !m_pTransMain.IsNumberSign(Bytes(chars), p) &&
                    m_pTransMain.IsNumberSign(Bytes(rest), p - s)) {
                    signAt = p;
                }
                break;
            }
        }
        const bool number = signAt >= 0;
        CPoint w(0, 0);
        m_pTransMain.GetWordWrapSize(CPoint(s, 0), w, number ? std::max(c - 1, 1) : c, Bytes(chars),
                                     n);
        const bool last = w.x >= n || w == none;
        if (!last && w.x <= s) {
            ADD_FAILURE() << "GetWordWrapSize gives next start " << w.x << " for the line at " << s
                          << ", cells " << c << ": " << Hex(brl);
            break;
        }
        if (last) w.x = n;
        const bool sign = number && Render(brl, signAt, signAt + 1, math, undefined) ==
                                        std::string(1, char(BYTE(brl[size_t(signAt)]) - 0x5F));
        const auto render = [&](int end) {
            if (!sign || end <= signAt) return Render(brl, s, end, math, undefined);
            return Render(brl, s, signAt, math, undefined) + "#" +
                   Render(brl, signAt, end, math, undefined);
        };
        std::string text = render(w.x);
        if (!last && text.size() > size_t(c) && text[size_t(c)] != ' ') {
            const int measured = w.x;
            if (w.x >= 3) {
                for (int k = w.x - 1; k >= 2; --k) {
                    if (brl[size_t(k)] == ' ') {
                        w.x = k;
                        break;
                    }
                }
            }
            if (w.x <= s) w.x = LastUnitStart(brl, s, measured);
            if (w.x <= s) w.x = measured;
            text = render(w.x);
        }
        while (Cells(text) > size_t(c)) {
            int k = w.x - 1;
            while (k > s && brl[size_t(k)] == ' ') --k;
            while (k > s && brl[size_t(k)] != ' ') --k;
            const int next = k > s ? k + 1 : LastUnitStart(brl, s, w.x);
            if (next <= s) break;
            w.x = next;
            text = render(w.x);
        }
        result += Widen(text) + L"\r\n";
        if (w.x >= n) break;
        s = w.x;
    }
    return result;
}

// The marker state of the front end, as text for a message.
std::string MarkerState() {
    return std::string(m_pTransMain.m_bMath ? "math" : "-") + "/" +
           (m_pTransMain.m_bUndefined ? "undefined" : "-");
}

// AutoWordWrap against the re-reading word wrap, both from an opened front end that has read
// prelude: the lines and the marker state they leave.
void CheckOnePass(const std::vector<Text>& texts, const std::vector<int>& grades,
                  const std::vector<int>& cellCounts, const std::string& prelude = "") {
    Faults faults;
    for (int grade : grades) {
        for (const Text& t : texts) {
            for (int cells : cellCounts) {
                const auto start = [&] {
                    Reset(grade, cells);
                    if (!prelude.empty()) Display(prelude);
                };
                start();
                const std::wstring expected = ReferenceWrap(t.brl[grade], cells);
                const std::string expectedState = MarkerState();
                start();
                std::string copy = t.brl[grade];
                const std::wstring actual = m_pTransMain.AutoWordWrap(Bytes(copy));
                const std::string actualState = MarkerState();
                if (actual != expected || actualState != expectedState) {
                    faults.Add(Case(t.name, grade, cells) + ":\n    one pass   \"" + Shown(actual) +
                               "\" " + actualState + "\n    re-reading \"" + Shown(expected) +
                               "\" " + expectedState + "\n    braille " + Hex(t.brl[grade]));
                }
            }
        }
    }
    EXPECT_EQ(faults.count(), 0) << "word wraps that differ:\n" << faults.text();
}

std::string Without(std::string brl, const char* marker) {
    for (size_t p; (p = brl.find(marker)) != std::string::npos;) brl.erase(p, 2);
    return brl;
}

// Leaves the front end with its default options for the tests that follow.
class DisplayPipelineMarkers : public ::testing::Test {
protected:
    void TearDown() override { Reset(1, 32); }
};

// The tests on the FAQ (package debian-faq-ko; tools/setup.sh installs it).
class DisplayPipeline : public DisplayPipelineMarkers {
protected:
    void SetUp() override {
        if (FaqText().empty()) GTEST_SKIP() << kFaqGzPath << " is not installed";
    }
};

class DisplayPipelineOnePass : public DisplayPipeline {};

}  // namespace

// The sample is real and varied: Korean, English, digits, punctuation, URLs, symbols.
TEST_F(DisplayPipeline, SampleIsVaried) {
    std::string all;
    for (const Text& t : FaqSample()) all += t.brl[1];
    const auto count = [&](bool (*is)(unsigned)) {
        return std::count_if(all.begin(), all.end(), [&](char c) { return is(BYTE(c)); });
    };
    EXPECT_GT(FaqSample().size(), 100u);
    EXPECT_GT(count(IsHangulCell), 3000);
    EXPECT_GT(count([](unsigned b) { return IsAsciiLetter(b); }), 1000);
    EXPECT_GT(count(IsDigitCode), 50);
    EXPECT_GT(count(IsPunctCode), 300);
    EXPECT_GT(count([](unsigned b) { return b == BRL_EXTENSION; }), 2);
    EXPECT_NE(all.find("\x8F\x8E\x8E"), std::string::npos) << "no URL (://) in the sample";
    EXPECT_GT(FaqChunk().brl[0].size(), 3000u);
    EXPECT_GT(FaqChunk().brl[1].size(), 3000u);
}

// The units read one by one are the units of the whole-string walk.
TEST_F(DisplayPipeline, UnitsMakeTheWholeDisplay) {
    for (int grade : {0, 1}) {
        std::vector<Text> texts = {FaqChunk()};
        if (grade == 1) texts.insert(texts.end(), MarkerTexts().begin(), MarkerTexts().end());
        for (const Text& t : texts) {
            std::string joined;
            for (const UnitText& u : UnitTexts(t.brl[grade], grade)) joined += u.text;
            Reset(grade, 32);
            EXPECT_EQ(joined, Display(t.brl[grade])) << Case(t.name, grade, 32);
        }
    }
}

TEST_F(DisplayPipeline, FaqParagraphs) {
    CheckContent(FaqSample(), {0, 1}, AllCellCounts());
}

TEST_F(DisplayPipeline, FaqChunk) {
    CheckContent({FaqChunk()}, {0, 1}, AllCellCounts());
}

TEST_F(DisplayPipeline, FaqLinesFitTheDisplay) {
    std::vector<Text> texts = FaqSample();
    texts.push_back(FaqChunk());
    CheckWidths(texts);
}

// A passage spans several lines, and every line shows its cells as the whole display does: the
// markers before a line take effect in it, and none after it does.
TEST_F(DisplayPipelineMarkers, AcrossLines) {
    for (const Text& t : MarkerTexts()) {
        const std::string& brl = t.brl[1];
        const bool math = brl.find("\xD7\x82") != std::string::npos;
        const char* open = math ? "\xD7\x82" : "\xD8\x84";
        const char* close = math ? "\xD7\x83" : "\xD8\x85";
        Reset(1, 32);
        ASSERT_NE(Display(brl), Display(Without(Without(brl, open), close)))
            << t.name << ": the markers change nothing";
        const std::vector<UnitText> units = UnitTexts(brl, 1);
        const size_t from = OffsetOf(units, brl.find(open));
        const size_t to = OffsetOf(units, brl.rfind(close));
        for (int cells : kSmallCellCounts) {
            const Wrapped w = Wrap(brl, 1, cells);
            const Alignment a = Align(w.lines, w.whole);
            if (!a.fault.empty()) continue;  // CheckContent below reports it
            const size_t inside = size_t(std::count_if(
                a.starts.begin(), a.starts.end(), [&](size_t x) { return x > from && x < to; }));
            EXPECT_GE(inside, cells < 14 ? 2u : 1u)
                << Case(t.name, 1, cells) << ": the passage does not span lines";
        }
    }
    CheckContent(MarkerTexts(), {1}, kSmallCellCounts);
}

// A mathematics marker that the measuring of a line passes, though the line breaks before it,
// leaves the English of that line as the whole display shows it ("$ 0ab4 ").
TEST_F(DisplayPipelineMarkers, MathMarkerPastTheBreak) {
    const Text t{"math marker past the break",
                 {"", Unhex("A4 20 61 62 20 A4 D7 82 A4 A4 A4 A4 A4 A4 D7 83")}};
    CheckContent({t}, {1}, {9});
}

// A unit of several bytes at a break is shown on one line only.
TEST_F(DisplayPipelineMarkers, WideUnitAtTheBreak) {
    CheckContent(WideUnitTexts(), {1}, {1, 2, 3});
}

// Quotation marks in their contexts, from text to display cells: data/quotation_marks.tsv.
TEST_F(DisplayPipelineMarkers, QuotationMarks) {
    std::ifstream file(BRAILLE_TEST_DATA "/quotation_marks.tsv");
    ASSERT_TRUE(file.is_open());
    Reset(1, 32);
    int cases = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t a = line.find('\t');
        const size_t b = line.find('\t', a + 1);
        ASSERT_NE(b, std::string::npos) << line;
        const std::string text = line.substr(a + 1, b - a - 1);
        EXPECT_EQ(Display(Forward(WideOfUtf8(text))), line.substr(b + 1))
            << line.substr(0, a) << ": " << text;
        ++cases;
    }
    EXPECT_GT(cases, 20);
}

TEST_F(DisplayPipelineOnePass, FaqParagraphs) {
    CheckOnePass(FaqSample(), {0, 1}, AllCellCounts());
}

TEST_F(DisplayPipelineOnePass, FaqChunk) {
    CheckOnePass({FaqChunk()}, {0, 1}, AllCellCounts());
}

TEST_F(DisplayPipelineMarkers, OnePassEqualsRereading) {
    std::vector<Text> texts = MarkerTexts();
    Reset(1, 32);
    texts.insert(texts.end(), WideUnitTexts().begin(), WideUnitTexts().end());
    texts.push_back({"math marker past the break",
                     {"", Unhex("A4 20 61 62 20 A4 D7 82 A4 A4 A4 A4 A4 A4 D7 83 20 A4 20 61")}});
    texts.push_back(
        {"open passage", {"", Forward(L"값 abc ") + "\xD7\x82" + Forward(L"x는 a와 b")}});
    CheckOnePass(texts, {1}, kSmallCellCounts);
    // Passages that an earlier call opened.
    CheckOnePass(texts, {1}, {3, 14}, "\xD7\x82");
    CheckOnePass(texts, {1}, {3, 14}, "\xA4\xD8\x84\x61");
}

// Random braille code of every kind of unit, the markers included, wrapped in one pass and by
// re-reading: the same lines and the same state, also with passages an earlier call opened.
TEST_F(DisplayPipelineMarkers, OnePassEqualsRereadingOnRandomCode) {
    static const char* const kUnits[] = {" ",
                                         " ",
                                         "a",
                                         "b",
                                         "A",
                                         ";",
                                         ",",
                                         "4",
                                         "'",
                                         "\xE0",
                                         "\xA4",
                                         "\xAD",
                                         "\xDD",
                                         "\xDE",
                                         "\xC0",
                                         "\xC9",
                                         "\xFC",
                                         "\x7F",
                                         "\x80",
                                         "\x81",
                                         "\x86",
                                         "\x87",
                                         "\x88",
                                         "\x8D",
                                         "\x91",
                                         "\xD5\x80",
                                         "\xD5\x81",
                                         "\xD5",
                                         "\xD7\x82",
                                         "\xD7\x83",
                                         "\xD8\x84",
                                         "\xD8\x85",
                                         "\xD8",
                                         "\xD6\xA1\xE6",
                                         "\xD6\xA3\xC1",
                                         "\xD6\xA3\xE1",
                                         "\xD6\xA5\xB0",
                                         "\xD6\xA4\xA1",
                                         "\xD6\xA1\xB1",
                                         "\t"};
    uint32_t state = 2463534242u;  // xorshift: the same sequence on every platform
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    std::vector<Text> texts;
    for (int i = 0; i < 40; ++i) {
        std::string brl;
        const uint32_t units = 4 + next() % 40;
        for (uint32_t u = 0; u < units; ++u) brl += kUnits[next() % std::size(kUnits)];
        texts.push_back({"random " + std::to_string(i), {"", brl}});
    }
    CheckOnePass(texts, {1}, {1, 2, 3, 4, 6});
    CheckOnePass(texts, {1}, {2, 5}, "\xD7\x82");
    CheckOnePass(texts, {1}, {2, 5}, "\xA4\xD8\x84\x61");
}
