#include "BrailleDisplay.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "BrailleTransMain.h"
#include "StringUtils.h"
#include "utf8Decoder.h"

namespace {

constexpr BYTE kFullStopCode = 0x8D;
constexpr BYTE kSlashCell = 0xAD;      // Hangul cell shown as a slash
constexpr BYTE kNumberCell = 0xFC;     // shown as the number sign
constexpr BYTE kBlankCode = 0xFF;      // shown as a blank
constexpr int kFileTypeText = 605;     // letters copied, but signs still written
constexpr BYTE kCloseQuoteRow = 0xA1;  // 0xD6 0xA1 0xB1 / 0xAF: the closing quotation marks
constexpr BYTE kCloseDouble = 0xB1;
constexpr BYTE kCloseSingle = 0xAF;
// Bytes of code that reading passes between two looks at a stop request.
constexpr int kStopPoll = static_cast<int>(kStopPollStride);

bool InRange(unsigned b, unsigned lo, unsigned hi) {
    return b >= lo && b <= hi;
}

// Appends text as wide characters: ASCII as it is, anything else through KscToWide.
void AppendWidened(const std::string& text, std::wstring& out) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            out += KscToWide(text);
            return;
        }
    }
    // In chunks through a small buffer: the string grows by appends, as it would character by
    // character (a resize takes more).
    wchar_t chunk[128];
    for (size_t i = 0; i < text.size();) {
        const size_t n = std::min(text.size() - i, sizeof chunk / sizeof chunk[0]);
        for (size_t k = 0; k < n; ++k) chunk[k] = static_cast<wchar_t>(text[i + k]);
        out.append(chunk, n);
        i += n;
    }
}

// The display text of a one-byte unit that shows the same wherever it stands, 0 for the others.
constexpr char SimpleCell(unsigned b) {
    switch (b) {
        case BRL_SEPARATOR:
        case kBlankCode:
        case BRL_BLANK:
            return ' ';
        case kSlashCell:
            return '/';
        case BRL_VOWEL_SEPARATOR:
            return '-';
        case kNumberCell:
            return '#';
        case BRL_JAMO_INDICATOR:
            return 0;
        default:
            break;
    }
    if (IsHangulCell(b)) return static_cast<char>(b - 0x80);
    if (IsControlByte(b)) return static_cast<char>(b);
    return 0;
}

struct SimpleCellTable {
    char cell[256];
};

constexpr SimpleCellTable MakeSimpleCells() {
    SimpleCellTable t{};
    for (unsigned b = 0; b < 256; ++b) t.cell[b] = SimpleCell(b);
    return t;
}

constexpr SimpleCellTable kSimpleCells = MakeSimpleCells();

// The character of a unit of a run that reading passes in one step: its simple cell, or the
// English cell itself.
constexpr SimpleCellTable MakeRunChars() {
    SimpleCellTable t{};
    for (unsigned b = 0; b < 256; ++b) {
        t.cell[b] = kSimpleCells.cell[b] != 0 ? kSimpleCells.cell[b] : static_cast<char>(b);
    }
    return t;
}

constexpr SimpleCellTable kRunChars = MakeRunChars();

// The kinds of byte a plain cell is made of: a cell of one cell and one character wherever it
// stands (a blank, a Hangul cell other than the jamo indicator), and an English cell, which is
// one inside a word.
constexpr unsigned kPlainOne = 1;
constexpr unsigned kPlainEnglish = 2;

struct PlainKindTable {
    unsigned char kind[256];
};

constexpr PlainKindTable MakePlainKinds() {
    PlainKindTable t{};
    for (unsigned b = 0; b < 256; ++b) {
        t.kind[b] = b == BRL_BLANK || (IsHangulCell(b) && b != BRL_JAMO_INDICATOR) ? kPlainOne
                    : IsEnglishCell(b)                                             ? kPlainEnglish
                                                                                   : 0;
    }
    return t;
}

constexpr PlainKindTable kPlainKinds = MakePlainKinds();

// A display line (KS C 5601 bytes) appended to the lines of a word wrap: as wide characters, or
// as the low bytes of those characters. ascii: the line is known to be plain ASCII.
void AppendLine(const std::string& text, bool ascii, std::wstring& out) {
    if (ascii) {
        out.append(text.begin(), text.end());
    } else {
        AppendWidened(text, out);
    }
}
void AppendLine(const std::string& text, bool ascii, std::string& out) {
    if (ascii) {
        out.append(text);
        return;
    }
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            for (wchar_t w : KscToWide(text)) out.push_back(static_cast<char>(w & 0xFF));
            return;
        }
    }
    out.append(text);
}

}  // namespace

// Display text as reading appends it, unit by unit: to a wide line, or to display bytes as long
// as every character read is ASCII other than zero (those bytes are then the line's display
// bytes). From the first other character on, the wide line takes over what came before.
class CBrailleDisplay::Text {
public:
    explicit Text(std::wstring& wide) : m_wide(wide) {}
    Text(std::wstring& wide, std::string& bytes) : m_wide(wide), m_bytes(&bytes) {}

    bool Wide() const { return m_bytes == nullptr; }
    size_t size() const { return m_bytes != nullptr ? m_bytes->size() : m_wide.size(); }
    // The characters of n one-byte units: their simple cells, or the English cells themselves.
    void PutRun(const BYTE* units, int n) {
        if (m_bytes != nullptr) {
            if (n < 16) {
                // A few bytes: appended one by one without a call.
                for (int k = 0; k < n; ++k) m_bytes->push_back(kRunChars.cell[units[k]]);
                return;
            }
            // Appended as they are, then mapped in place.
            const size_t at = m_bytes->size();
            m_bytes->append(reinterpret_cast<const char*>(units), static_cast<size_t>(n));
            char* out = &(*m_bytes)[at];
            for (int k = 0; k < n; ++k) out[k] = kRunChars.cell[BYTE(out[k])];
            return;
        }
        wchar_t chunk[128];
        for (int i = 0; i < n;) {
            const int m = std::min(n - i, static_cast<int>(sizeof chunk / sizeof chunk[0]));
            for (int k = 0; k < m; ++k) chunk[k] = kRunChars.cell[units[i + k]];
            m_wide.append(chunk, static_cast<size_t>(m));
            i += m;
        }
    }
    // The display text of a unit (KS C 5601 bytes), widened as a whole.
    void PutUnit(const std::string& text) {
        if (m_bytes != nullptr) {
            unsigned other = 0;  // not 0 when a character is 0 or not ASCII
            for (char c : text) other |= static_cast<unsigned char>(c) - 1u >= 0x7Fu;
            if (other == 0) {
                // A unit's text is a few characters: appended without a call.
                for (char c : text) m_bytes->push_back(c);
                return;
            }
            m_wide.assign(m_bytes->begin(), m_bytes->end());
            m_bytes = nullptr;
        }
        AppendWidened(text, m_wide);
    }

private:
    std::wstring& m_wide;
    std::string* m_bytes = nullptr;
};

void CBrailleDisplay::BuildPlain() {
    const size_t n = static_cast<size_t>(m_nLen);
    const size_t words = n / 64 + 1;
    std::vector<uint64_t>& plain = m_scratch.plain;
    plain.resize(words);
    const BYTE* d = m_line.data();
    // The kinds of the bytes of word w as two masks, bit i for byte 64 w + i (0 past the end).
    const auto kinds = [&](size_t w, uint64_t& one, uint64_t& english) {
        one = english = 0;
        const size_t base = w * 64;
        const size_t m = base < n ? std::min<size_t>(64, n - base) : 0;
        for (size_t i = 0; i < m; ++i) {
            const uint64_t k = kPlainKinds.kind[d[base + i]];
            one |= (k & kPlainOne) << i;
            english |= (k >> 1) << i;
        }
    };
    // No branch on the bytes, whose kinds alternate all the time in mixed text.
    uint64_t one, english, nextOne, nextEnglish;
    uint64_t prevEnglish = 0;
    kinds(0, one, english);
    for (size_t w = 0; w < words; ++w) {
        kinds(w + 1, nextOne, nextEnglish);
        const uint64_t before = (english << 1) | (prevEnglish >> 63);
        const uint64_t after = (english >> 1) | (nextEnglish << 63);
        plain[w] = one | (english & before & after);
        prevEnglish = english;
        one = nextOne;
        english = nextEnglish;
        // Stopped, the bits stay unfinished: reading looks at the stop before it reads.
        if (w % (kStopPoll / 64) == 0 && m_front.StopRequested()) break;
    }
    m_pPlain = plain.data();
}

int CBrailleDisplay::PlainRun(int p, int end) const {
    int q = p;
    while (q < end) {
        const int bit = q & 63;
        const uint64_t rest = ~(m_pPlain[q >> 6] >> bit);  // a 1 at the first byte not plain
        const int ones = rest == 0 ? 64 : __builtin_ctzll(rest);
        q += ones;
        if (ones < 64 - bit) break;
    }
    return std::min(q, end) - p;
}

int CBrailleDisplay::SimpleRun(int from, int end) const {
    // Only the cells between two English cells need the bytes around them, which lie inside
    // the line whenever the cell is not its first or last byte.
    const BYTE* d = m_line.data();
    int p = from;
    for (; p < end; ++p) {
        const BYTE b = d[p];
        if (kSimpleCells.cell[b] != 0) continue;
        if (IsEnglishCell(b) && p > 0 && p + 1 < m_nLen && IsEnglishCell(d[p - 1]) &&
            IsEnglishCell(d[p + 1])) {
            continue;
        }
        break;
    }
    return p - from;
}

// A line longer than kMaxLine is cut there, and an nLineLength that is negative or beyond the line
// stands for its full length. The scratch buffers belong to front, so displays on the same
// translator share them. BeginLine here is paired with EndLine in the destructor.
CBrailleDisplay::CBrailleDisplay(CBrailleTransMain& front, const CByteReader& line, int nLineLength)
    : m_front(front),
      m_scratch(front.m_displayScratch),
      m_line(line.data(), std::min(line.size(), static_cast<size_t>(kMaxLine))),
      m_nLen(static_cast<int>(m_line.size())),
      m_nLineLength(nLineLength < 0 || nLineLength > m_nLen ? m_nLen : nLineLength) {
    m_front.m_cTransBuho.BeginLine(m_line);
}

CBrailleDisplay::~CBrailleDisplay() {
    m_front.m_cTransBuho.EndLine();
}

// --- State ---------------------------------------------------------------------------------------

void CBrailleDisplay::SetMath(BOOL b) {
    // The mode is kept twice: in the translator, whose tests read it, and in the walk, so that a
    // later rendering can start again from this point with the same mode.
    m_front.m_bMath = b;
    m_walk.math = b ? 1 : 0;
}

void CBrailleDisplay::SetUndefined(BOOL b) {
    m_front.m_bUndefined = b;
    m_walk.undefined = b ? 1 : 0;
}

// Pairs other than these four change nothing, so callers may pass the first two bytes of a unit
// without testing them first.
void CBrailleDisplay::ApplyMarker(BYTE b, BYTE next) {
    if (b == BRL_ATSIGN && next == BRL_MATH_OPEN) SetMath(true);
    if (b == BRL_ATSIGN && next == BRL_MATH_CLOSE) SetMath(false);
    if (b == BRL_UNDEFINED && next == BRL_UNDEFINED_OPEN) SetUndefined(true);
    if (b == BRL_UNDEFINED && next == BRL_UNDEFINED_CLOSE) SetUndefined(false);
}

// Markers right behind a unit are taken with it, so they do not become units of their own. Two
// rounds cover the separator between undefined cells: 0xD8 0x85 0xD8 0x84 at 3-6 moves the
// position from 3 to 7 and switches the mode off and on again.
void CBrailleDisplay::TakeMarkersAfterUnit() {
    for (int i = 0; i < 2 && m_line[m_walk.pos] == BRL_UNDEFINED; ++i) {
        ApplyMarker(BRL_UNDEFINED, m_line[m_walk.pos + 1]);
        m_walk.pos += 2;
    }
}

bool CBrailleDisplay::Grade2Text() const {
    return m_front.m_nDisplayGradeofBrl == 2 && m_front.m_nFileType != kFileTypeText;
}

// --- Units ---------------------------------------------------------------------------------------

int CBrailleDisplay::UnitLast(int p) const {
    // Has to give the same unit lengths as ReadUnit, or skipped and rendered units would drift
    // apart. An extension code counts three bytes even where the line ends inside it, so the
    // result can lie past the end; the loops that use it compare with their end again.
    const BYTE b = m_line[p];
    const bool hasNext = p + 1 < m_nLen;
    switch (b) {
        case BRL_RESERVATION:
            return hasNext && (m_line[p + 1] == 0x80 || m_line[p + 1] == 0x81) ? p + 1 : p;
        case BRL_ATSIGN:
        case BRL_UNDEFINED:
            return hasNext ? p + 1 : p;
        case BRL_EXTENSION:
            return p + 2;
        default:
            return p;
    }
}

std::string CBrailleDisplay::ReadUnit(int& p) {
    std::string text;
    ReadUnitInto(p, text);
    return text;
}

void CBrailleDisplay::ReadUnitInto(int& p, std::string& text) {
    text.clear();
    if (p < 0 || p >= m_nLen) return;
    const BYTE b = m_line[p];
    if (IsEnglishCell(b)) {
        // The commonest unit past the one-byte runs, and none of the cases below.
        EnglishUnit(p, text);
        return;
    }
    const bool hasNext = p + 1 < m_nLen;
    const BYTE next = m_line[p + 1];

    switch (b) {
        case BRL_RESERVATION:
            if (hasNext && next == 0x80) {
                ++p;
                text = "_+";
            } else if (hasNext && next == 0x81) {
                ++p;
                text = "_:";
            }
            return;
        case BRL_ATSIGN:
        case BRL_UNDEFINED:
            if (hasNext) {
                ApplyMarker(b, next);
                ++p;
            }
            return;
        case BRL_EXTENSION:
            WideUnit(p, text);
            return;
        case BRL_JAMO_INDICATOR:
            if (m_front.CheckWord(m_line, p)) text = '=';
            return;
        default:
            break;
    }
    if (const char cell = kSimpleCells.cell[b]) {
        text = cell;
    } else if (IsPunctCode(b)) {
        // Word wrap measures a line's symbols before it renders them.
        if (m_nWrapLine >= 0) {
            SymbolText(p, text);
        } else {
            AppendKsc(m_front.m_cTransBuho.ConvBuho(p, m_line), text);
        }
    } else if (IsDigitCode(b)) {
        DigitUnit(p, text);
    } else {
        EnglishUnit(p, text);
    }
}

void CBrailleDisplay::DigitUnit(int p, std::string& text) {
    const BYTE b = m_line[p];
    if (Grade2Text()) {
        text = b == BRL_DIGIT_ZERO ? '0' : static_cast<char>(b - 0x8F);
        return;
    }
    if (NumberSign(p)) text = '#';
    text += static_cast<char>(b - 0x5F);
}

bool CBrailleDisplay::NumberSign(int p) const {
    if (m_front.IsNumberSign(m_line, p)) return true;
    // A wrapped line shows a number cut at the end of the line before as display reading shows
    // one at the start of a text (its first digit, or the first after a mark of the number,
    // takes the sign), unless the sign cell itself ended that line. Display grade 2 shows no
    // signs.
    const int s = m_nWrapLine;
    if (s <= 0 || p < s || m_front.m_nDisplayGradeofBrl == 2) return false;
    if (p == s && m_line[s - 1] == kNumberCell) return false;
    return m_front.IsNumberSign(m_line.From(static_cast<size_t>(s)), p - s);
}

void CBrailleDisplay::EnglishUnit(int p, std::string& text) {
    const BYTE b = m_line[p];
    if (m_front.m_bUndefined) {
        text = static_cast<char>(b);
        return;
    }

    // After an English cell no passage starts, and before one none ends.
    const bool start = !Grade2Text() && !m_front.m_bMath && !IsEnglishCell(m_line[p - 1]) &&
                       FirstEng(p) && !m_front.CheckEngPrevWide(m_line, p) &&
                       !m_front.CheckEngPrevWideContinue(m_line, p);
    if (!start) {
        text = static_cast<char>(b);
    } else if (b != ';') {
        text = '0';
        text += static_cast<char>(b);
    } else if (p >= 1 && IsDigitCode(m_line[p - 1])) {
        text = "0";  // the letter sign after a number
    } else {
        // A single letter directly followed by Hangul needs no letter sign, unless it begins the
        // line.
        const bool hangulAfter =
            (p + 2 < m_nLen && IsHangulCell(m_line[p + 2])) ||
            (p + 3 < m_nLen && m_line[p + 2] == BRL_BLANK && IsHangulCell(m_line[p + 3]));
        int q = p - 1;
        while (q >= 0 && m_line[q] == BRL_BLANK) --q;
        text = hangulAfter && q >= 0 ? "0" : "0;";
    }
    if (!IsEnglishCell(m_line[p + 1])) EnglishEnd(p, text, false);
}

void CBrailleDisplay::WideUnit(int& p, std::string& out) {
    const BYTE c1 = m_line[p + 1];
    const BYTE c2 = m_line[p + 2];
    std::wstring& text = m_scratch.unit;
    m_front.ConvWideBuho(m_line, p, text);

    // Hangul letters show the jamo indicator only in words with archaic letters.
    if (c1 == 0xA4 && InRange(c2, 0xA1, 0xD3) && !m_front.CheckWord(m_line, p)) {
        text.erase(std::remove(text.begin(), text.end(), L'='), text.end());
    }
    const bool capital = IsWideCapital(m_line, p);
    if (capital) {
        // Inside a run of capitals the capital sign is written once; the letter always stays.
        const auto dropCapitalSign = [&text] {
            if (!text.empty() && text[0] == L',') text.erase(0, 1);
        };
        if (m_front.CheckUpper(m_line, p)) dropCapitalSign();
        if (m_front.CheckWordEnglish(m_line, p)) {
            if (p >= 3 && IsWideCapital(m_line, p - 3)) {
                dropCapitalSign();
            } else if (IsWideCapital(m_line, p + 3)) {
                text.insert(0, 1, L',');
            }
        }
    }

    const bool greek = IsWideGreek(m_line, p);
    const bool englishLike = capital || IsWideSmall(m_line, p) || IsWideRoman(m_line, p) || greek;
    bool start = false;
    if (englishLike && !m_front.m_bMath && m_front.IsFirstEng(m_line, p, true)) {
        // English earlier in the same word needs no second start sign.
        bool found = false;
        for (int cur = p;;) {
            if (cur >= 3 && (IsWideLetter(m_line, cur - 3) || IsWideGreek(m_line, cur - 3))) {
                found = true;
                break;
            }
            if (cur <= 1) break;
            --cur;
            const BYTE c = m_line[cur];
            if (IsEnglishCell(c)) {
                found = true;
                break;
            }
            if (c == BRL_BLANK && !IsPunctCode(m_line[cur - 1])) break;
        }
        start = !found && !(p >= 3 && IsWideRoman(m_line, p - 3));
    }
    const bool endCheck = englishLike && !greek && !(start && IsWideRoman(m_line, p + 3));

    if (start) out = '0';
    AppendKsc(text, out);
    p += 2;
    if (endCheck) EnglishEnd(p, out, true);
}

// Both ends are left out, so a q on the last byte gives an empty range and the answer true.
bool CBrailleDisplay::OnlyBlanksAfter(int q, int end) const {
    for (int i = q + 1; i < end; ++i) {
        if (m_line[i] != BRL_BLANK) return false;
    }
    return true;
}

void CBrailleDisplay::EnglishEnd(int q, std::string& text, bool bWide) {
    if (Grade2Text()) return;
    if (q + 1 < m_nLineLength && m_line[q + 1] == kFullStopCode) return;
    const size_t r = text.empty() ? 0 : text.size() - 1;

    if (!m_front.m_bMath && (bWide ? m_front.IsLastEng(m_line, q, true) : LastEng(q)) &&
        !m_front.CheckEngNextWide(m_line, q)) {
        std::wstring sLogic;
        if (m_front.IsLogicPun(m_line, q, sLogic) != 0) {
            // The mark ends the passage; some take Korean cells in its place.
            if (!sLogic.empty()) {
                text.resize(r);
                AppendKsc(sLogic, text);
            }
            return;
        }
        if (q == m_nLen - 1) {
            text += '4';
            return;
        }
        const BYTE next = m_line[q + 1];
        if (IsDigitCode(next)) return;
        if (IsHangulCell(next)) {
            for (int i = q;; --i) {
                const BYTE c = m_line[i - 1];
                if (i <= 0 || c == 0 || CBrailleTransBuho::SpecialAt(m_line, i - 1) ||
                    CBrailleTransBuho::SpecialAt(m_line, i - 2) ||
                    CBrailleTransBuho::SpecialAt(m_line, i - 3) || IsHangulCell(c) ||
                    c == BRL_BLANK) {
                    text += '4';
                    return;
                }
                if (IsDigitCode(c)) {
                    text += static_cast<char>(BRL_SEPARATOR);
                    return;
                }
            }
        }
        if (next == BRL_EXTENSION && m_line[q + 2] == kCloseQuoteRow &&
            (m_line[q + 3] == kCloseDouble || m_line[q + 3] == kCloseSingle)) {
            return;
        }
        text += '4';
        return;
    }

    // Only blanks follow: a passage of one word that touches Korean gets its end sign here.
    if (q >= 1 && OnlyBlanksAfter(q, m_nLen) &&
        (FirstEng(q) || (m_line[q - 1] == ';' && FirstEng(q - 1)))) {
        text += '4';
    }
}

CBrailleDisplay::EnglishEdge& CBrailleDisplay::Edge(int p) {
    EnglishEdge& edge = m_edges[static_cast<unsigned>(p) % kEdgeMemo];
    if (edge.pos != p) edge = EnglishEdge{p, -1, -1};
    return edge;
}

bool CBrailleDisplay::FirstEng(int p) {
    if (m_nWrapLine < 0) return m_front.IsFirstEng(m_line, p, false);
    EnglishEdge& edge = Edge(p);
    if (edge.first < 0) edge.first = m_front.IsFirstEng(m_line, p, false) ? 1 : 0;
    return edge.first != 0;
}

bool CBrailleDisplay::LastEng(int p) {
    if (m_nWrapLine < 0) return m_front.IsLastEng(m_line, p, false);
    EnglishEdge& edge = Edge(p);
    if (edge.last < 0) edge.last = m_front.IsLastEng(m_line, p, false) ? 1 : 0;
    return edge.last != 0;
}

const CBrailleDisplay::SymbolMemo* CBrailleDisplay::Symbol(int p) {
    SymbolMemo& memo = m_symbols[static_cast<unsigned>(p) % kSymbolMemo];
    if (memo.pos == p && p >= 0) return &memo;
    const std::wstring cells = m_front.m_cTransBuho.ConvBuho(p, m_line);
    std::string text;
    AppendKsc(cells, text);
    if (text.size() > sizeof memo.text || cells.size() > 255) return nullptr;
    memo.pos = p;
    memo.width = static_cast<unsigned char>(cells.size());
    memo.len = static_cast<unsigned char>(text.size());
    std::copy(text.begin(), text.end(), memo.text);
    return &memo;
}

int CBrailleDisplay::SymbolWidth(int p) {
    if (const SymbolMemo* memo = Symbol(p)) return memo->width;
    return static_cast<int>(m_front.m_cTransBuho.ConvBuho(p, m_line).size());
}

void CBrailleDisplay::SymbolText(int p, std::string& text) {
    if (const SymbolMemo* memo = Symbol(p)) {
        text.append(memo->text, memo->len);
    } else {
        AppendKsc(m_front.m_cTransBuho.ConvBuho(p, m_line), text);
    }
}

// --- Walks ---------------------------------------------------------------------------------------

void CBrailleDisplay::ReadRange(Walk& walk, int from, int end, std::wstring& line, Walk* first,
                                Walk* last) {
    Text out(line);
    ReadRangeInto(walk, from, end, out, first, last);
}

bool CBrailleDisplay::ReadRangeBytes(Walk& walk, int from, int end, std::string& bytes, Walk* first,
                                     Walk* last) {
    std::wstring& line = m_scratch.line;
    line.clear();
    bytes.clear();
    // Kept as bytes while it is plain ASCII, which its display bytes then are.
    Text out(line, bytes);
    // Reading most of a line passes its plain cells run by run, as word wrap does.
    const bool plain = m_pPlain == nullptr && m_nLen >= 64 &&
                       static_cast<long long>(std::min(end, m_nLen)) - from >= m_nLen / 2;
    if (plain) BuildPlain();
    ReadRangeInto(walk, from, end, out, first, last);
    if (plain) m_pPlain = nullptr;
    if (out.Wide()) DisplayBytes(line, m_scratch, bytes);
    return out.Wide();
}

void CBrailleDisplay::ReadRangeInto(Walk& walk, int from, int end, Text& out, Walk* first,
                                    Walk* last) {
    m_walk = walk;
    if (m_walk.math >= 0) m_front.m_bMath = m_walk.math != 0;
    if (m_walk.undefined >= 0) m_front.m_bUndefined = m_walk.undefined != 0;
    end = std::min(end, m_nLen);
    // Before the range only the markers count.
    while (m_walk.pos < end && UnitLast(m_walk.pos) < from) {
        int p = m_walk.pos;
        if (last != nullptr) *last = m_walk;
        const BYTE b = m_line[p];
        // Reading a Hanja reads the cell after it back, which leaves the backward translator at
        // the display grade.
        if (b == BRL_EXTENSION && InRange(m_line[p + 1], 0xCA, 0xFD) &&
            InRange(m_line[p + 2], 0xA1, 0xFE) && m_line[p + 3] != 0) {
            m_front.SetBackwardOptionForDisplay();
        }
        p = UnitLast(p);
        if (p > m_walk.pos) ApplyMarker(b, m_line[p]);
        m_walk.pos = p + 1;
        if (m_line[m_walk.pos] == BRL_UNDEFINED) TakeMarkersAfterUnit();
    }
    if (first != nullptr) *first = m_walk;

    const CByteReader line = m_line;
    std::vector<std::pair<int32_t, uint32_t>>* const log = m_pUnitLog;
    UnitLog* const lineLog = m_pLineLog;
    std::string& unit = m_scratch.cells;
    int pos = m_walk.pos;
    // Runs stop at each place where a stop request is looked at.
    for (int poll = pos; pos < end;) {
        if (pos >= poll) {
            if (m_front.StopRequested()) break;
            poll = pos + kStopPoll;
        }
        const int runEnd = std::min(end, poll);
        const int run =
            m_pPlain != nullptr && Plain(pos) ? PlainRun(pos, runEnd) : SimpleRun(pos, runEnd);
        if (run > 0) {
            // One-byte units of one character each, which leave the markers alone: the cells
            // of the simple-cell table, and English cells inside a word, where no sign starts
            // or ends a passage.
            if (last != nullptr) *last = Walk{pos + run - 1, m_walk.math, m_walk.undefined};
            if (lineLog != nullptr) lineLog->emplace_back(pos, run, out.size());
            if (log != nullptr) {
                const size_t at = out.size();
                for (int k = 0; k < run; ++k) {
                    log->emplace_back(pos + k, static_cast<uint32_t>(at + static_cast<size_t>(k)));
                }
            }
            out.PutRun(line.data() + pos, run);
            pos += run;
        } else {
            if (last != nullptr) *last = Walk{pos, m_walk.math, m_walk.undefined};
            if (lineLog != nullptr) lineLog->emplace_back(pos, 0, out.size());
            if (log != nullptr) log->emplace_back(pos, static_cast<uint32_t>(out.size()));
            ReadUnitInto(pos, unit);
            if (!unit.empty()) out.PutUnit(unit);
            ++pos;
        }
        if (line[pos] == BRL_UNDEFINED) {
            m_walk.pos = pos;
            TakeMarkersAfterUnit();
            pos = m_walk.pos;
        }
    }
    m_walk.pos = pos;
    walk = m_walk;
}

std::string CBrailleDisplay::DisplayBytes(const std::wstring& line) {
    DisplayScratch scratch;
    std::string out;
    DisplayBytes(line, scratch, out);
    return out;
}

// The result has one byte per wide character of line. Pure ASCII is copied directly; a zero or a
// character from 0x80 up sends the line through UTF-8.
void CBrailleDisplay::DisplayBytes(const std::wstring& line, DisplayScratch& scratch,
                                   std::string& out) {
    const size_t L = line.size();
    bool ascii = true;
    for (wchar_t c : line) ascii = ascii && c > 0 && c < 0x80;
    if (ascii) {
        out.resize(L);
        for (size_t i = 0; i < L; ++i) out[i] = static_cast<char>(line[i]);
        return;
    }

    // At most L + 1 bytes of UTF-8 are converted; the result is read as L bytes.
    std::string& utf8 = scratch.utf8;
    utf8.clear();
    AppendUtf8(line.data(), L, utf8);
    if (utf8.size() > L + 1) utf8.resize(L + 1);
    std::vector<char>& ksc = scratch.ksc;
    ksc.resize(std::max(L, utf8.size()) + 2);  // decode_UTF8 fills it whole
    decode_UTF8(reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()),
                ksc.data(), static_cast<int>(ksc.size()));
    out.assign(ksc.data(), L);
}

void DisplayScratch::Trim(size_t maxBytes) {
    ReleaseIfLarge(line, maxBytes);
    ReleaseIfLarge(bytes, maxBytes);
    ReleaseIfLarge(utf8, maxBytes);
    ReleaseIfLarge(ksc, maxBytes);
    ReleaseIfLarge(lines, maxBytes);
    ReleaseIfLarge(unit, maxBytes);
    ReleaseIfLarge(cells, maxBytes);
    ReleaseIfLarge(units, maxBytes);
    ReleaseIfLarge(plain, maxBytes);
}

// --- Measuring and word wrap ---------------------------------------------------------------------

int CBrailleDisplay::MeasuredUnitLast(int l, int iLen) const {
    const BYTE b = m_line[l];
    const BYTE next = l + 1 < iLen ? m_line[l + 1] : 0;
    if (b == BRL_RESERVATION && (next == 0x80 || next == 0x81)) return l + 1;
    if (b == BRL_EXTENSION) return l + 2;
    if (b == BRL_ATSIGN && (next == BRL_MATH_OPEN || next == BRL_MATH_CLOSE)) return l + 1;
    // Display reading takes the byte after an at-sign with it: an extension code there is not
    // one, and measuring it as one would end a line inside the units read.
    if (b == BRL_ATSIGN && next == BRL_EXTENSION) return l + 1;
    if (b == BRL_UNDEFINED && next != 0) {
        // A block of one cell, five bytes; it ends where the unit holding its fifth byte ends,
        // so that no line starts inside an extension code.
        return std::max(l + 4, UnitStartFrom(l + 2, l + 5) - 1);
    }
    return l;
}

int CBrailleDisplay::UnitStartFrom(int from, int target) const {
    int p = from;
    while (p < target && p < m_nLen) p = UnitLast(p) + 1;
    return p;
}

int CBrailleDisplay::EnglishWidth(int l, int iLen) {
    const BYTE b = m_line[l];
    int width = 1;
    if (FirstEng(l)) {
        const bool noLetterSign = b == ';' && ((l >= 1 && IsDigitCode(m_line[l - 1])) ||
                                               (l + 2 < iLen && IsHangulCell(m_line[l + 2])) ||
                                               (l + 2 < iLen && m_line[l + 2] == BRL_BLANK &&
                                                l + 3 < iLen && IsHangulCell(m_line[l + 3])));
        if (!noLetterSign) width = 2;
    }
    if (l + 1 < iLen && m_line[l + 1] == kFullStopCode) return width;
    if (LastEng(l)) {
        std::wstring sLogic;
        if (m_front.IsLogicPun(m_line, l, sLogic) != 0) {
            if (sLogic.size() >= 2) width += static_cast<int>(sLogic.size()) - 1;
        } else if (!(l < iLen - 1 && IsDigitCode(m_line[l + 1]))) {
            ++width;
        }
    } else if (l >= 1 && OnlyBlanksAfter(l, std::min(iLen, m_nLen)) &&
               (FirstEng(l) || (m_line[l - 1] == ';' && FirstEng(l - 1)))) {
        ++width;
    }
    return width;
}

void CBrailleDisplay::Measure(CPoint ptStart, CPoint& ptEnd, int icnt, int iLen) {
    const int start = ptStart.x == -1 ? 0 : static_cast<int>(ptStart.x);
    ptEnd = CPoint(start, ptStart.y);
    iLen = std::min(iLen, m_nLen);
    const bool grade2 = m_front.m_nDisplayGradeofBrl == 2;
    int count = 0;
    // Nothing measured: one below the start (INT_MIN has none and stands for itself).
    int last = start > INT_MIN ? start - 1 : start;
    for (int l = start; icnt > 0 && l >= 0 && l < iLen && m_line[l] != 0;) {
        if (m_pPlain != nullptr && iLen == m_nLen && Plain(l)) {
            // Plain cells, one cell each.
            // Looked at only as far as the line can take, so that a long run costs its lines.
            const int room = icnt - count;
            const int take = PlainRun(l, iLen - l > room ? l + room : iLen);
            last = l + take - 1;
            l += take;
            count += take;
            if (count >= icnt) break;
            continue;
        }
        const BYTE b = m_line[l];
        if (IsHangulCell(b) || b == BRL_BLANK || (l + 1 < iLen && InsideEnglishWord(l))) {
            // One byte, one cell: most of a line.
            last = l++;
            if (++count >= icnt) break;
            continue;
        }
        // The commonest unit past the plain cells, an English cell at the edge of a word, is
        // one byte and needs none of the tests below.
        const int unitLast = IsEnglishCell(b) ? l : MeasuredUnitLast(l, iLen);
        int width;
        if (IsEnglishCell(b)) {
            width = grade2 ? 1 : EnglishWidth(l, iLen);
        } else if (b == BRL_EXTENSION) {
            m_front.ConvWideBuho(m_line, l, m_scratch.unit);
            width = static_cast<int>(m_scratch.unit.size());
        } else if (unitLast > l) {
            // Reservation codes show two cells, the one-cell undefined block one; the
            // mathematics markers show nothing.
            width = b == BRL_RESERVATION ? 2 : b == BRL_UNDEFINED ? 1 : 0;
            if (b == BRL_ATSIGN && m_line[l + 1] == BRL_MATH_OPEN) m_front.m_bMath = true;
            if (b == BRL_ATSIGN && m_line[l + 1] == BRL_MATH_CLOSE) m_front.m_bMath = false;
        } else if (b == BRL_RESERVATION || b == BRL_ATSIGN || b == BRL_UNDEFINED) {
            width = 0;
        } else if (b == kBlankCode || IsHangulCell(b) || b == kNumberCell || b == BRL_BLANK) {
            width = 1;
        } else if (IsPunctCode(b)) {
            width = SymbolWidth(l);
            if (count + width > icnt) {
                // The symbol does not fit: the line ends before it.
                ptEnd.x = l - 1;
                return;
            }
        } else if (IsControlByte(b)) {
            width = m_front.m_bShowCmd ? 1 : 0;
        } else if (IsDigitCode(b)) {
            width = grade2 ? 1 : 1 + (NumberSign(l) ? 1 : 0);
        } else {
            width = grade2 ? 1 : EnglishWidth(l, iLen);
        }
        count += width;
        last = unitLast;
        l = unitLast + 1;
        if (count >= icnt) break;
    }
    ptEnd.x = last;
}

BOOL CBrailleDisplay::NextLine(CPoint ptStart, CPoint& ptEnd, int icnt, int iLen) {
    if (icnt < 1 || ptStart.y != ptEnd.y) return false;
    if (ptStart.x == -1) ptStart.x = 0;
    iLen = std::min(iLen, m_nLen);
    const int start = static_cast<int>(ptStart.x);
    if (start < 0 || start >= iLen) {
        ptEnd = m_front.m_ptNull;  // nothing to measure
        return false;
    }
    ptEnd = ptStart;
    Measure(ptStart, ptEnd, icnt, iLen);
    // A line holds at least its first unit, however wide.
    const int firstLast = MeasuredUnitLast(start, iLen);
    if (ptEnd.x < firstLast) ptEnd.x = firstLast;
    if (ptEnd.x >= iLen - 1) {
        ptEnd = m_front.m_ptNull;
        return false;
    }

    int e = static_cast<int>(ptEnd.x);
    if (m_line[e + 1] == BRL_BLANK) ++e;
    if (m_line[e] == BRL_BLANK) {
        // Blanks at the break stay on this line.
        int k = e + 1;
        while (k < iLen && m_line[k] == BRL_BLANK) ++k;
        ptEnd.x = k;
        return true;
    }
    // Inside a word: break at the last blank of the line, or cut the word.
    int k = e - 1;
    while (k > start && m_line[k] != BRL_BLANK) --k;
    if (k > start) {
        // A blank cell of an undefined block: its closing marker stays on this line, unless
        // the two bytes after the blank begin a longer unit (an extension code).
        const bool blockBefore =
            m_line[k - 2] == BRL_UNDEFINED && m_line[k - 1] == BRL_UNDEFINED_OPEN;
        ptEnd.x = blockBefore && UnitStartFrom(k + 1, k + 3) == k + 3 ? k + 3 : k + 1;
    } else {
        ptEnd.x = e + 1;
    }
    return true;
}

// Trailing blanks and control bytes take no cell: "a b  " counts three.
size_t CBrailleDisplay::Cells(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') --end;
    size_t cells = 0;
    for (size_t i = 0; i < end; ++i) cells += IsControlByte(static_cast<BYTE>(text[i])) ? 0 : 1;
    return cells;
}

// Expects from at the start of a unit. A result equal to from means there is a single unit, or
// none, and nothing can be cut off.
int CBrailleDisplay::LastUnitStart(int from, int end) const {
    int last = from;
    for (int p = from; p < end; p = UnitLast(p) + 1) last = p;
    return last;
}

void CBrailleDisplay::RenderLine(Walk& start, int from, int end, std::string& text, Walk& next) {
    Walk walk = start;
    Walk last;
    last.pos = -1;
    m_bWideLine = ReadRangeBytes(walk, from, end, text, &start, &last);
    next = NextWalk(walk, last, end);
}

CBrailleDisplay::Walk CBrailleDisplay::NextWalk(const Walk& stop, const Walk& last, int end) const {
    // The walk stops at the first unit that starts at or after end; a unit that starts before
    // end and reaches past it belongs to the next line too.
    return last.pos >= 0 && last.pos < end && UnitLast(last.pos) >= end ? last : stop;
}

void CBrailleDisplay::CutLine(const Walk& start, int end, const UnitLog& units, std::string& text,
                              Walk& next) {
    // The text before the first unit at or after end; inside a logged run of one-byte units,
    // before its byte at end.
    size_t k = 0;
    while (k < units.size() && units[k].first < end) ++k;
    bool cut = k < units.size();
    size_t keep = cut ? units[k].offset : 0;
    if (k > 0 && end - units[k - 1].first < units[k - 1].plain) {
        cut = true;
        keep = units[k - 1].offset + static_cast<size_t>(end - units[k - 1].first);
    }
    // The logged offsets count characters, which are the bytes of a plain ASCII line.
    std::wstring& line = m_scratch.line;
    if (cut) {
        if (m_bWideLine) {
            line.resize(keep);
        } else {
            text.resize(keep);
        }
    }
    // The markers up to end, as rendering up to end leaves them.
    Walk walk = start;
    Walk last;
    last.pos = -1;
    std::wstring none;
    ReadRange(walk, INT_MAX, end, none, nullptr, &last);
    if (m_bWideLine) DisplayBytes(line, m_scratch, text);
    next = NextWalk(walk, last, end);
}

std::wstring CBrailleDisplay::Wrap(int cells) {
    std::wstring result;
    Wrap(cells, result);
    return result;
}

void CBrailleDisplay::Wrap(int cells, std::wstring& result) {
    WrapTo(cells, result);
}

void CBrailleDisplay::Wrap(int cells, std::string& result) {
    WrapTo(cells, result);
}

template <class Lines>
void CBrailleDisplay::WrapTo(int cells, Lines& result) {
    const int n = m_nLen;
    const int c = std::max(cells, 1);
    const size_t cellCount = static_cast<size_t>(c);
    std::string& text = m_scratch.bytes;
    UnitLog& units = m_scratch.units;
    std::vector<std::pair<int32_t, uint32_t>>* const callerLog = m_pUnitLog;
    // The walk before the first unit of the current line. It starts from the state the call
    // found, so the markers that measuring passes on the way do not reach the text before them;
    // each line's rendering leaves it where the next line starts.
    Walk lineStart;
    lineStart.math = m_front.m_bMath ? 1 : 0;
    lineStart.undefined = m_front.m_bUndefined ? 1 : 0;
    Walk nextStart;
    BuildPlain();
    // The last blank at or before blanksSeen, kept as the lines go on.
    int blanksSeen = -1;
    int lastBlank = -1;
    for (int s = 0;;) {
        if (m_front.StopRequested()) break;  // the caller drops the lines
        m_nWrapLine = s;
        CPoint w(0, 0);
        NextLine(CPoint(s, 0), w, c, n);
        const bool last = w == m_front.m_ptNull || w.x >= n || w.x <= s;
        if (last) w.x = n;
        // The line is read once, its units logged; a shorter line is that reading cut.
        units.clear();
        m_pUnitLog = nullptr;
        m_pLineLog = &units;
        RenderLine(lineStart, s, static_cast<int>(w.x), text, nextStart);
        m_pLineLog = nullptr;
        m_pUnitLog = callerLog;
        const auto cut = [&](int end) { CutLine(lineStart, end, units, text, nextStart); };
        if (!last && text.size() > cellCount && text[cellCount] != ' ') {
            // The line came out wider than measured: break it at an earlier blank.
            const LONG measured = w.x;
            if (w.x >= 3) {
                // The last blank from 2 on; one at or before s only says that there is one.
                LONG k = w.x - 1;
                while (k > s && k >= 2 && m_line[k] != BRL_BLANK) --k;
                if (k > s && k >= 2) {
                    w.x = k;
                } else {
                    for (; blanksSeen < s; ++blanksSeen) {
                        if (m_line[blanksSeen + 1] == BRL_BLANK) lastBlank = blanksSeen + 1;
                    }
                    if (lastBlank >= 2) w.x = lastBlank;
                }
            }
            // Else one unit less: a byte less could split a unit of several bytes.
            if (w.x <= s) w.x = LastUnitStart(s, static_cast<int>(measured));
            if (w.x <= s) w.x = measured;
            cut(static_cast<int>(w.x));
        }
        // Signs that measuring did not count can still overflow the line: break before its
        // last word, or else cut its last unit, until it fits or holds a single unit.
        while (text.size() > cellCount && Cells(text) > cellCount) {
            const int end = static_cast<int>(w.x);
            int k = end - 1;
            while (k > s && m_line[k] == BRL_BLANK) --k;
            while (k > s && m_line[k] != BRL_BLANK) --k;
            const int next = k > s ? k + 1 : LastUnitStart(s, end);
            if (next <= s) break;
            w.x = next;
            cut(next);
        }
        if (m_pUnitLog != nullptr) {
            for (const DisplayScratch::LoggedUnits& u : units) {
                if (u.first >= w.x) break;
                const int n = std::max(u.plain, 1);
                for (int i = 0; i < n && u.first + i < w.x; ++i) {
                    m_pUnitLog->emplace_back(u.first + i,
                                             static_cast<uint32_t>(u.offset + i + result.size()));
                }
            }
        }
        AppendLine(text, !m_bWideLine, result);
        if (m_pUnitLog != nullptr)
            m_pUnitLog->emplace_back(-1, static_cast<uint32_t>(result.size()));
        result.push_back('\r');
        result.push_back('\n');
        if (w.x >= n) break;
        s = static_cast<int>(w.x);
        lineStart = nextStart;
    }
    m_nWrapLine = -1;
    m_pPlain = nullptr;
}
