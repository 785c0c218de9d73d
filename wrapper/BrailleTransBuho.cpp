#include "BrailleTransBuho.h"

#include <algorithm>
#include <cstring>

#include "BrailleCode.h"
#include "StringUtils.h"

namespace {

// Punctuation codes with rules of their own.
const BYTE kDoubleQuot = 0x81;
const BYTE kSingleQuot = 0x86;
const BYTE kLeftParen = 0x87;
const BYTE kRightParen = 0x88;
const BYTE kAsterisk = 0x89;
const BYTE kHyphen = 0x8C;
const BYTE kFullStop = 0x8D;
const BYTE kSlash = 0x8E;
const BYTE kColon = 0x8F;
const BYTE kLess = 0x91;
const BYTE kGreater = 0x93;
const BYTE kAtSign = 0x95;
const BYTE kLeftSquare = 0x96;
const BYTE kRightSquare = 0x98;
const BYTE kLeftBrace = 0x9C;
const BYTE kRightBrace = 0x9E;
const BYTE kTilde = 0x9F;
const BYTE kBlank = 0x20;
const BYTE kSeparator = 0x7F;

// Distinct from 0 (Hangul found) and 1 (English found), so callers can tell a side without letters
// from a Korean one.
const UINT kAll = static_cast<UINT>(-1);  // no letter cell found

bool IsDash(BYTE c) {
    return c == kHyphen || c == kTilde;
}
CByteReader Line(const BYTE* s) {
    return CByteReader::FromCString(reinterpret_cast<const char*>(s));
}
// True when p is a position of the line.
bool Inside(const CByteReader& line, int p) {
    return p >= 0 && static_cast<size_t>(p) < line.size();
}
int Length(const CByteReader& line) {
    return static_cast<int>(line.size());
}
// A one-cell undefined block (0xD8 0x84 x 0xD8 0x85) starts at q: the Korean search jumps it.
bool SkipsUndefinedBlock(const CByteReader& line, int q, int len) {
    return line[q] == 0xD8 && q + 1 < len && line[q + 1] == 0x84;
}

// A Hangul cell at q that is no part of a marker sequence.
bool IsKoreanCellAt(const CByteReader& line, int q) {
    // A marker can be up to three bytes long here, so the cell is refused when a sequence starts
    // at q, q - 1 or q - 2. Without the two backward tests a marker's later bytes could pass for
    // Korean text.
    return IsHangulCell(line[q]) && !CBrailleTransBuho::SpecialAt(line, q) &&
           !(CBrailleTransBuho::SpecialAt(line, q - 1) ||
             (q >= 2 && CBrailleTransBuho::SpecialAt(line, q - 2)));
}

// What a full stop stands for on line: English (1) when the line holds letters and no Hangul.
int FullStopLeng(const CByteReader& line) {
    bool letter = false;
    for (size_t q = 0; q < line.size(); ++q) {
        const BYTE c = line[static_cast<ptrdiff_t>(q)];
        // One Hangul cell settles the whole line, wherever it stands; a letter has to wait for the
        // end of the scan.
        if (IsHangulCell(c)) return 0;
        if (IsAsciiLetter(c)) letter = true;
    }
    return letter ? 1 : 0;
}

// The classes of position the line index answers LastOf and FirstOf for.
enum : int {
    kClassLeftParen,
    kClassRightParen,
    kClassLeftSquare,
    kClassRightSquare,
    kClassLeftBrace,
    kClassRightBrace,
    kClassBlank,
    kClassDash,
    kClassHangul,
    kClassGreater,
    kClassNumberStop,      // a byte that breaks a number, or a digit (Numeral)
    kClassDigit,           //
    kClassWalkStop,        // a <, a blank or another byte that ends the walk of a > (Than)
    kClassDigitOrHangul,   // a digit or Hangul cell, which the walk of a > passes
    kClassDashAfterParen,  // a dash right after a (: the only class not read from one byte
};
bool BreaksNumber(BYTE c);
// For each byte, the bits (1 << class) of the classes it belongs to.
struct ByteClasses {
    uint32_t mask[256];
    ByteClasses() : mask() {
        for (int b = 0; b < 256; ++b) {
            const BYTE c = static_cast<BYTE>(b);
            uint32_t m = 0;
            const auto set = [&m](int cls, bool in) {
                if (in) m |= 1u << cls;
            };
            set(kClassLeftParen, c == kLeftParen);
            set(kClassRightParen, c == kRightParen);
            set(kClassLeftSquare, c == kLeftSquare);
            set(kClassRightSquare, c == kRightSquare);
            set(kClassLeftBrace, c == kLeftBrace);
            set(kClassRightBrace, c == kRightBrace);
            set(kClassBlank, c == kBlank);
            set(kClassDash, IsDash(c));
            set(kClassHangul, IsHangulCell(c));
            set(kClassGreater, c == kGreater);
            set(kClassNumberStop, BreaksNumber(c) || IsDigitCode(c));
            set(kClassDigit, IsDigitCode(c));
            // The walk of a > to the left reads a <, then a digit or a Hangul cell, which it
            // passes, then a blank, and stops at any other byte but a > or a separator.
            const bool passed = c != kLess && (IsDigitCode(c) || IsHangulCell(c));
            set(kClassDigitOrHangul, passed);
            set(kClassWalkStop, !passed && c != kGreater && c != kSeparator);
            mask[b] = m;
        }
    }
};
const ByteClasses& Classes() {
    static const ByteClasses classes;
    return classes;
}
bool InClass(const CByteReader& line, int cls, int q) {
    if (cls == kClassDashAfterParen) return IsDash(line[q]) && line[q - 1] == kLeftParen;
    return (Classes().mask[line[q]] >> cls) & 1u;
}
int BracketClass(BYTE c) {
    switch (c) {
        case kLeftParen:
            return kClassLeftParen;
        case kRightParen:
            return kClassRightParen;
        case kLeftSquare:
            return kClassLeftSquare;
        case kRightSquare:
            return kClassRightSquare;
        case kLeftBrace:
            return kClassLeftBrace;
        default:
            return kClassRightBrace;
    }
}

bool BreaksNumber(BYTE c) {
    return IsHangulCell(c) || IsEnglishCell(c) || c == kBlank || c == kAtSign;
}

// A table string as wide characters, one per byte, up to its terminator.
std::wstring Widen(const char (&s)[7]) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s);
    size_t n = 0;
    while (n < sizeof s && b[n] != 0) ++n;
    return std::wstring(b, b + n);
}
// One character of a table string; a terminator gives the empty string.
std::wstring WidenChar(char c) {
    return c ? std::wstring(1, static_cast<wchar_t>(static_cast<unsigned char>(c)))
             : std::wstring();
}

}  // namespace

// Rows 0 to 31 stand in code order, so a row's number is its code minus 0x80; Than and Parenthesis
// index the table that way. Rows 32 to 35 repeat codes 0x81 and 0x86, and the search in ConvBuho
// stops at the first match, so the quotation methods reach them by number. Inserting or reordering
// rows breaks these indexes and the row numbers in ExtensionSymbol_Defualt.
const CBrailleTransBuho::PunTable CBrailleTransBuho::m_sPunTable[kPunTableRows] = {
    {0x80, '6', "6", "6", "6", "6", '!'},       {0x81, '7', "8", "8", "8", "8", '"'},
    {0x82, '#', "_#", "#", "@#", "@#", '#'},    {0x83, 'd', "@d", "@d", "@4", "@4", '$'},
    {0x84, '%', "0p", "0p", "@3p", "@3p", '%'}, {0x85, '&', "_&", "_&", "@&", "@&", '&'},
    {0x86, '\'', "'", "'", "'", "'", '\''},     {0x87, '(', "-", "-", "7", "7", '('},
    {0x88, ')', "-", "-", "7", "7", ')'},       {0x89, '*', "99", "*", "99", "*", '*'},
    {0x8A, '5', "5", "5", ";6", "5", '+'},      {0x8B, '1', "\"", "1", "1", "1", ','},
    {0x8C, '-', "-", "-", "-", "-", '-'},       {0x8D, '4', "4", "'", "4", ".", '.'},
    {0x8E, '/', "_/", "_/", "@/", "_/", '/'},   {0x8F, '3', "\"1", "\"1", "3", "3", ':'},
    {0x90, '2', ";2", ";2", "2", "2", ';'},     {0x91, 'l', "_<", "99", "@<", "99", '<'},
    {0x92, '=', "33", "33", ";7", "33", '='},   {0x93, 'g', "_>", "55", "@>", "55", '>'},
    {0x94, '8', "8", "8", "8", "8", '?'},       {0x95, '`', "_@", "_@", "@", "@", '@'},
    {0x96, 'v', "8'", "8'", ",7", ",7", '['},   {0x97, '\\', "_\\", "_\\", "@\\", "@\\", '\\'},
    {0x98, '?', ",0", ",0", "7'", "7'", ']'},   {0x99, '^', "_^", "_^", "@^", "@^", '^'},
    {0x9A, 'u', "__", "__", "@_", ".", '_'},    {0x9B, 'a', "_`", "_`", "@`", "@`", '`'},
    {0x9C, '[', "82", "82", "@{", "@{", '{'},   {0x9D, 'b', "_|", "_|", "@|", "@|", '|'},
    {0x9E, ']', ";0", ";0", "@}", "@}", '}'},   {0x9F, 't', "--", "--", "--", "--", '~'},
    {0x81, '7', "8", "8", "8", "8", '"'},       {0x81, '7', "0", "0", "0", "0", '"'},
    {0x86, '\'', ",8", ",8", ",8", ",8", '\''}, {0x86, '\'', "0'", "0'", "0'", "0'", '\''},
};

// Rows of the second forms of the quotation marks.
namespace {
const UINT kRowDoubleOpen = 32;
const UINT kRowDoubleClose = 33;
const UINT kRowSingleOpen = 34;
const UINT kRowSingleClose = 35;
const UINT kRowDollar = 3;
}  // namespace

CBrailleTransBuho::CBrailleTransBuho()
    : m_nIdx(0),
      m_nDataType(BRLTYPE),
      m_nDisplayGradeofBrl(1),
      m_bSingleQuot(false),
      m_bDoubleQuot(false),
      m_bLinkDisplay(false) {}

CBrailleTransBuho::~CBrailleTransBuho() = default;

// The unsigned comparison also turns away a negative number converted to UINT. Callers answer null
// with an empty string.
const CBrailleTransBuho::PunTable* CBrailleTransBuho::Row(UINT nRow) {
    static_assert(sizeof(PunTable) == 31, "31-byte rows");
    return nRow < static_cast<UINT>(kPunTableRows) ? &m_sPunTable[nRow] : nullptr;
}

// ---------------------------------------------------------------------------------------
// Byte classes and context

BOOL CBrailleTransBuho::IsSpecialChar(int nStartPos, BYTE* pszChars) {
    // The cast selects the const overload; without it this function would call itself without end.
    return IsSpecialChar(nStartPos, static_cast<const BYTE*>(pszChars));
}

BOOL CBrailleTransBuho::IsSpecialChar(int nStartPos, const BYTE* pszChars) {
    return SpecialAt(Line(pszChars), nStartPos);
}

UINT CBrailleTransBuho::IsPrevEng(int nStartPos, BYTE* pszChars) {
    return PrevEng(Line(pszChars), nStartPos);
}

// The walks of PrevEng and NextEng go from a position to one next to it or past an undefined
// block, as the bytes there say, so every position on a walk leads to the walk's answer. On the
// line begun, the positions of the last walk that it reached without passing a block are kept
// with that answer: a later walk that comes to one of them stops there, so reading a line from
// left to right walks each stretch once.
UINT CBrailleTransBuho::PrevEng(const CByteReader& line, int p) const {
    if (!Inside(line, p)) return 0;
    const bool memo = IsIndexedLine(line);
    const int top = p - 1;
    int q = top;
    int low = top;  // the lowest position reached before any block was passed
    bool jumped = false, merged = false;
    UINT result = kAll;
    while (q >= 0) {
        if (memo && q >= m_prevWalk.low && q <= m_prevWalk.high) {
            result = m_prevWalk.result;
            merged = true;
            break;
        }
        const BYTE c = line[q];
        if (IsEnglishCell(c)) {
            result = 1;
            break;
        }
        if (q >= 1) {
            if (c == 0x85 && line[q - 1] == 0xD8) {
                q -= 5;  // a one-cell undefined block D8 84 x D8 85
                jumped = true;
                continue;
            }
            if (SpecialAt(line, q - 1) || (q >= 2 && SpecialAt(line, q - 2))) {
                if (!jumped) low = q - 1;
                --q;
                continue;
            }
        }
        if (IsHangulCell(c)) {
            result = 0;
            break;
        }
        if (!jumped) low = q - 1;
        --q;
    }
    if (memo && top >= 0) {
        if (merged && !jumped) {
            m_prevWalk.high = std::max(m_prevWalk.high, top);
        } else {
            m_prevWalk = {std::max(low, 0), top, result};
        }
    }
    return result;
}

UINT CBrailleTransBuho::IsNextEng(int nStartPos, BYTE* pszChars) {
    if (!pszChars || nStartPos < 0) return 0;
    return NextEng(Line(pszChars), nStartPos);
}

UINT CBrailleTransBuho::NextEng(const CByteReader& line, int p) const {
    if (p < 0) return 0;
    const int len = Length(line);
    if (p >= len) return kAll;
    const bool memo = IsIndexedLine(line);
    const int first = p + 1;
    int q = first;
    int high = first;  // the highest position reached before any block was passed
    bool jumped = false, merged = false;
    UINT result = kAll;
    while (q < len) {
        if (memo && q >= m_nextWalk.low && q <= m_nextWalk.high) {
            result = m_nextWalk.result;
            merged = true;
            break;
        }
        const BYTE c = line[q];
        if (IsEnglishCell(c)) {
            result = 1;
            break;
        }
        if (c == 0xD8 && q + 1 < len && line[q + 1] == 0x84) {
            q += 5;
            jumped = true;
            continue;
        }
        if (IsHangulCell(c) && !SpecialAt(line, q) &&
            !(SpecialAt(line, q - 1) || (q >= 2 && SpecialAt(line, q - 2)))) {
            result = 0;
            break;
        }
        ++q;
        if (!jumped) high = q;
    }
    if (memo && first < len) {
        if (merged && !jumped) {
            m_nextWalk.low = std::min(m_nextWalk.low, first);
        } else {
            m_nextWalk = {first, std::min(high, len), result};
        }
    }
    return result;
}

int CBrailleTransBuho::GetLeng(int nStartPos, BYTE* sLine) {
    return Leng(Line(sLine), nStartPos);
}

// Decides the language of the sign at p: 1 for English, 0 for Korean or undecided. A full stop is
// judged by the whole line, other signs by the nearest letter cell on each side. Hangul on either
// side wins: English before and Hangul after gives 0, while English before and no letters after
// gives 1.
int CBrailleTransBuho::Leng(const CByteReader& line, int p) const {
    if (!Inside(line, p)) return 0;
    if (line[p] == kFullStop) {
        if (!IsIndexedLine(line)) return FullStopLeng(line);
        // The answer is the same for every full stop of the line, so it is computed once. A
        // negative value means not computed yet, and BeginLine restores it.
        if (m_nFullStopLeng < 0) m_nFullStopLeng = FullStopLeng(line);
        return m_nFullStopLeng;
    }
    const UINT prev = PrevEng(line, p);
    const UINT next = NextEng(line, p);
    if (prev == 0 || next == 0) return 0;
    if (next == 1) return 1;
    return prev == 1 ? 1 : 0;
}

int CBrailleTransBuho::IsNumeral(BYTE* sChars, int nStartPos) {
    return Numeral(Line(sChars), nStartPos);
}

int CBrailleTransBuho::Numeral(const CByteReader& line, int p) const {
    if (!Inside(line, p)) return 0;
    const int len = Length(line);
    if (IsIndexedLine(line)) {
        // The nearest digit or byte that breaks a number on either side.
        const int before = LastOf(line, kClassNumberStop, p - 1);
        const int after = FirstOf(line, kClassNumberStop, p + 1);
        if ((before >= 0 && BreaksNumber(line[before])) ||
            (after >= 0 && BreaksNumber(line[after]))) {
            return 0;
        }
        if (p == 0 && p == len - 1) return 0;
        if (line[p] != kAsterisk) return 1;
        // The asterisk is no digit, so any digit of the line is one elsewhere.
        return before >= 0 || after >= 0 || FirstOf(line, kClassDigit, 0) >= 0 ? 1 : 0;
    }
    const auto breaksNumber = BreaksNumber;
    bool digitBefore = false;
    for (int q = p - 1; q >= 0; --q) {
        const BYTE c = line[q];
        if (breaksNumber(c)) return 0;
        if (IsDigitCode(c)) {
            digitBefore = true;
            break;
        }
    }
    bool digitAfter = false;
    for (int q = p + 1; q < len; ++q) {
        const BYTE c = line[q];
        if (breaksNumber(c)) return 0;
        if (IsDigitCode(c)) {
            digitAfter = true;
            break;
        }
    }
    if (p == 0 && p == len - 1) return 0;
    if (line[p] != kAsterisk) return 1;
    // The asterisk counts as a sign of multiplication only with a digit somewhere.
    if (digitBefore || digitAfter) return 1;
    for (int q = 0; q < len; ++q) {
        if (q != p && IsDigitCode(line[q])) return 1;
    }
    return 0;
}

BOOL CBrailleTransBuho::IncludeKorea(int nStartPos, BYTE* sLine) {
    if (!sLine) return false;
    return KoreanAhead(Line(sLine), nStartPos);
}

// Tells whether a Hangul cell stands anywhere after p, jumping undefined blocks and ignoring
// marker bytes. For the line given to BeginLine the answer is a table lookup; another line is
// walked each time.
BOOL CBrailleTransBuho::KoreanAhead(const CByteReader& line, int p) const {
    const int len = Length(line);
    if (p < 0 || p >= len) return false;
    if (IsIndexedLine(line)) {
        BuildKoreanAhead();
        // The table holds the result of a walk that starts at its index, and the search excludes p
        // itself, hence p + 1.
        return p + 1 < len && m_koreanAhead[static_cast<size_t>(p + 1)] != 0;
    }
    for (int q = p + 1; q < len;) {
        if (SkipsUndefinedBlock(line, q, len)) {
            q += 5;
            continue;
        }
        if (IsKoreanCellAt(line, q)) return true;
        ++q;
    }
    return false;
}

// Lines are told apart by address and length, not by content. A buffer rewritten in place between
// BeginLine and EndLine would therefore get answers for its old text. An empty line never matches,
// which is how EndLine switches the index off.
bool CBrailleTransBuho::IsIndexedLine(const CByteReader& line) const {
    return !line.empty() && line.data() == m_indexedLine.data() &&
           line.size() == m_indexedLine.size();
}

void CBrailleTransBuho::BuildKoreanAhead() const {
    // Built when first asked for, so lines that never need it cost nothing. Afterwards repeated
    // questions on one line no longer walk its rest each time.
    if (m_bKoreanAheadBuilt) return;
    const CByteReader& line = m_indexedLine;
    const int len = Length(line);
    // KoreanAhead's walk as a recurrence from the end of the line.
    m_koreanAhead.assign(static_cast<size_t>(len) + 5, 0);
    // Going backwards, the entries an element depends on are already filled. The entry at len
    // stays 0 and ends the chain. A block starting at 2 takes its answer from entry 7, so the cell
    // inside it is not counted.
    for (int q = len - 1; q >= 0; --q) {
        BYTE ahead;
        if (SkipsUndefinedBlock(line, q, len)) {
            ahead = q + 5 < len ? m_koreanAhead[static_cast<size_t>(q + 5)] : 0;
        } else {
            ahead = IsKoreanCellAt(line, q) ? 1 : m_koreanAhead[static_cast<size_t>(q + 1)];
        }
        m_koreanAhead[static_cast<size_t>(q)] = ahead;
    }
    m_bKoreanAheadBuilt = true;
}

void CBrailleTransBuho::BuildSummary() const {
    if (m_bSummaryBuilt) return;
    const size_t len = m_indexedLine.size();
    const BYTE* data = m_indexedLine.data();
    // Level 0 has a bit per chunk, each level above a bit per word of the one below.
    size_t bits = (len + 63) / 64;
    size_t total = 0;
    int levels = 0;
    do {
        const size_t words = (bits + 63) / 64;
        m_levelStart[static_cast<size_t>(levels)] = total;
        m_levelWords[static_cast<size_t>(levels)] = words;
        total += words;
        ++levels;
        bits = words;
    } while (bits > 1 && levels < kSummaryLevels);
    m_summaryWords = total;
    m_summaryLevels = levels;
    m_summary.assign(total * kClasses, 0);
    const ByteClasses& classes = Classes();
    const uint32_t dashBit = 1u << kClassDash;
    for (size_t chunk = 0; chunk * 64 < len; ++chunk) {
        const size_t first = chunk * 64;
        const size_t end = std::min(len, first + 64);
        uint32_t in = 0;
        for (size_t q = first; q < end; ++q) in |= classes.mask[data[q]];
        if (in & dashBit) {
            for (size_t q = first; q < end; ++q) {
                if (IsDash(data[q]) && q >= 1 && data[q - 1] == kLeftParen) {
                    in |= 1u << kClassDashAfterParen;
                    break;
                }
            }
        }
        for (; in != 0; in &= in - 1) {
            const int cls = __builtin_ctz(in);
            m_summary[static_cast<size_t>(cls) * total + chunk / 64] |= uint64_t(1) << (chunk % 64);
        }
    }
    for (int cls = 0; cls < kClasses; ++cls) {
        uint64_t* base = m_summary.data() + static_cast<size_t>(cls) * total;
        for (int level = 1; level < levels; ++level) {
            const uint64_t* below = base + m_levelStart[static_cast<size_t>(level - 1)];
            uint64_t* above = base + m_levelStart[static_cast<size_t>(level)];
            for (size_t w = 0; w < m_levelWords[static_cast<size_t>(level - 1)]; ++w) {
                if (below[w] != 0) above[w / 64] |= uint64_t(1) << (w % 64);
            }
        }
    }
    m_bSummaryBuilt = true;
}

long CBrailleTransBuho::LastChunk(int cls, long k) const {
    const uint64_t* base = m_summary.data() + static_cast<size_t>(cls) * m_summaryWords;
    int level = 0;
    for (;;) {
        if (k < 0) return -1;
        const uint64_t* bits = base + m_levelStart[static_cast<size_t>(level)];
        const uint64_t word = bits[k / 64] & (~uint64_t(0) >> (63 - k % 64));
        if (word != 0) {
            k = (k & ~63L) | (63 - __builtin_clzll(word));
            break;
        }
        if (++level == m_summaryLevels) return -1;
        k = k / 64 - 1;
    }
    // Down the levels: the last bit of each word found.
    while (level-- > 0) {
        const uint64_t word =
            base[m_levelStart[static_cast<size_t>(level)] + static_cast<size_t>(k)];
        k = k * 64 + (63 - __builtin_clzll(word));
    }
    return k;
}

long CBrailleTransBuho::FirstChunk(int cls, long k) const {
    const uint64_t* base = m_summary.data() + static_cast<size_t>(cls) * m_summaryWords;
    int level = 0;
    for (;;) {
        if (static_cast<size_t>(k / 64) >= m_levelWords[static_cast<size_t>(level)]) return -1;
        const uint64_t* bits = base + m_levelStart[static_cast<size_t>(level)];
        const uint64_t word = bits[k / 64] & (~uint64_t(0) << (k % 64));
        if (word != 0) {
            k = (k & ~63L) | __builtin_ctzll(word);
            break;
        }
        if (++level == m_summaryLevels) return -1;
        k = k / 64 + 1;
    }
    while (level-- > 0) {
        const uint64_t word =
            base[m_levelStart[static_cast<size_t>(level)] + static_cast<size_t>(k)];
        k = k * 64 + __builtin_ctzll(word);
    }
    return k;
}

const std::vector<int>& CBrailleTransBuho::ClassPositions(int cls) const {
    std::vector<int>& list = m_classPos[static_cast<size_t>(cls)];
    const unsigned bit = 1u << cls;
    if (!(m_classBuilt & bit)) {
        // Counted first: the list takes its size once, with no growth to twice it.
        const int len = Length(m_indexedLine);
        list.clear();
        const int byte = cls == kClassLeftParen ? kLeftParen : cls == kClassGreater ? kGreater : -1;
        if (byte >= 0) {
            // A class of one byte value: found with memchr.
            const BYTE* const data = m_indexedLine.data();
            const BYTE* const end = data + len;
            const auto each = [&](auto&& f) {
                for (const BYTE* q = data; (q = static_cast<const BYTE*>(std::memchr(
                                                q, byte, static_cast<size_t>(end - q)))) != nullptr;
                     ++q)
                    f(static_cast<int>(q - data));
            };
            size_t count = 0;
            each([&](int) { ++count; });
            list.reserve(count);
            each([&](int q) { list.push_back(q); });
        } else {
            size_t count = 0;
            for (int q = 0; q < len; ++q) count += InClass(m_indexedLine, cls, q) ? 1 : 0;
            list.reserve(count);
            for (int q = 0; q < len; ++q) {
                if (InClass(m_indexedLine, cls, q)) list.push_back(q);
            }
        }
        m_classBuilt |= bit;
    }
    return list;
}

int CBrailleTransBuho::LastOf(const CByteReader& line, int cls, int from) const {
    from = std::min(from, Length(line) - 1);
    if (from < 0) return -1;
    const auto lastIn = [&](int high, int low) {
        if (cls == kClassDashAfterParen) {
            for (int q = high; q >= low; --q) {
                if (InClass(line, cls, q)) return q;
            }
            return -1;
        }
        const BYTE* data = line.data();
        const uint32_t* mask = Classes().mask;
        for (int q = high; q >= low; --q) {
            if ((mask[data[q]] >> cls) & 1u) return q;
        }
        return -1;
    };
    if (!IsIndexedLine(line)) return lastIn(from, 0);
    BuildSummary();
    const int q = lastIn(from, from & ~63);
    if (q >= 0) return q;
    const long chunk = LastChunk(cls, from / 64 - 1);
    if (chunk < 0) return -1;
    const int low = static_cast<int>(chunk * 64);
    return lastIn(std::min(low + 63, Length(line) - 1), low);
}

int CBrailleTransBuho::FirstOf(const CByteReader& line, int cls, int from) const {
    const int len = Length(line);
    if (from < 0) from = 0;
    if (from >= len) return -1;
    const auto firstIn = [&](int low, int end) {
        if (cls == kClassDashAfterParen) {
            for (int q = low; q < end; ++q) {
                if (InClass(line, cls, q)) return q;
            }
            return -1;
        }
        const BYTE* data = line.data();
        const uint32_t* mask = Classes().mask;
        for (int q = low; q < end; ++q) {
            if ((mask[data[q]] >> cls) & 1u) return q;
        }
        return -1;
    };
    if (!IsIndexedLine(line)) return firstIn(from, len);
    BuildSummary();
    const int chunkEnd = std::min(len, (from & ~63) + 64);
    const int q = firstIn(from, chunkEnd);
    if (q >= 0) return q;
    const long chunk = FirstChunk(cls, from / 64 + 1);
    if (chunk < 0) return -1;
    const int low = static_cast<int>(chunk * 64);
    return firstIn(low, std::min(len, low + 64));
}

// The < that a > at p pairs with (the nearest before it with as many < as > between), or -1.
int CBrailleTransBuho::LessOfGreater(int p) const {
    const std::vector<int>& greater = ClassPositions(kClassGreater);
    if (!m_bLessOfGreaterBuilt) {
        // Pairing from left to right: a > takes the last < not taken, none when all are.
        m_lessOfGreater.assign(greater.size(), -1);
        std::vector<int>& open = m_lessStack;
        open.clear();
        size_t g = 0;
        const int len = Length(m_indexedLine);
        for (int q = 0; q < len; ++q) {
            const BYTE c = m_indexedLine[q];
            if (c == kLess) {
                open.push_back(q);
            } else if (c == kGreater) {
                if (!open.empty()) {
                    m_lessOfGreater[g] = open.back();
                    open.pop_back();
                }
                ++g;
            }
        }
        m_bLessOfGreaterBuilt = true;
    }
    const auto it = std::lower_bound(greater.begin(), greater.end(), p);
    if (it == greater.end() || *it != p) return -1;
    return m_lessOfGreater[static_cast<size_t>(it - greater.begin())];
}

int CBrailleTransBuho::FindLeftParenthesis(int nStartPos, BYTE* sLine) {
    return LeftParenthesis(Line(sLine), nStartPos);
}

int CBrailleTransBuho::LeftParenthesis(const CByteReader& line, int p) const {
    if (p <= 0) return -1;
    int count = 0;
    const int from = p - 1 < Length(line) - 1 ? p - 1 : Length(line) - 1;
    if (IsIndexedLine(line)) {
        // The walk below returns the nearest ( with no ) between it and p, else goes on as the
        // walk from that (: the answer at each ( is kept, from left to right.
        const std::vector<int>& left = ClassPositions(kClassLeftParen);
        if (!m_bLeftOfLeftParenBuilt) {
            m_leftOfLeftParen.assign(left.size(), -1);
            for (size_t i = 1; i < left.size(); ++i) {
                m_leftOfLeftParen[i] = LastOf(line, kClassRightParen, left[i] - 1) < left[i - 1]
                                           ? left[i - 1]
                                           : m_leftOfLeftParen[i - 1];
            }
            m_bLeftOfLeftParenBuilt = true;
        }
        const auto it = std::upper_bound(left.begin(), left.end(), from);
        if (it == left.begin()) return -1;
        const int o = *(it - 1);
        if (LastOf(line, kClassRightParen, from) < o) return o;
        return m_leftOfLeftParen[static_cast<size_t>(it - 1 - left.begin())];
    }
    const BYTE* data = line.data();
    for (int q = from; q >= 0; --q) {
        const BYTE c = data[q];
        if (c == kRightParen) {
            ++count;
        } else if (c == kLeftParen) {
            if (count == 0) return q;
            count = 0;  // one level is skipped, not counted down
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------
// Conversion

std::wstring CBrailleTransBuho::ConvBuho(int nStartPos, BYTE* sLine) {
    return ConvBuho(nStartPos, Line(sLine));
}

std::wstring CBrailleTransBuho::ConvBuho(int nStartPos, const CByteReader& line) {
    const int p = nStartPos;
    if (!Inside(line, p)) return std::wstring();
    const int len = Length(line);
    const BYTE c = line[p];
    if (!IsPunctCode(c)) return std::wstring();

    if (c == kFullStop) {
        int before = 0;
        while (before < 3 && line[p - 1 - before] == kFullStop) ++before;
        const bool run = (before >= 1 && before < 3) || (p + 1 < len && line[p + 1] == kFullStop);
        if (run) return Leng(line, p) == 1 ? L"'" : L",";
    }

    if (c == kSlash) {
        int first = p;
        int last = p;
        if (IsIndexedLine(line) && p >= m_slashFirst && p <= m_slashLast) {
            first = m_slashFirst;
            last = m_slashLast;
        } else {
            while (line[first - 1] == kSlash) --first;
            while (line[last + 1] == kSlash) ++last;
            if (IsIndexedLine(line)) {
                m_slashFirst = first;
                m_slashLast = last;
            }
        }
        const BYTE prev = line[first - 1];  // 0 when the run starts the line
        const BYTE next = line[last + 1];   // 0 when the run ends the line
        if (prev == kColon || (IsDigitCode(prev) && (next == 0 || IsEnglishCell(next))) ||
            (IsEnglishCell(prev) && (next == 0 || IsDigitCode(next)))) {
            return L"/";
        }
    }

    // The first row of a code: rows 0-31 hold the codes 0x80-0x9F in order.
    const int i = c - 0x80;
    m_nIdx = static_cast<UINT>(i);
    return Symbol(i, line, p);
}

std::wstring CBrailleTransBuho::ExtensionSymbol(int i, int nStartPos, BYTE* sLine) {
    if (!sLine) return std::wstring();
    return Symbol(i, Line(sLine), nStartPos);
}

// Collects the context that the forms depend on and picks the method by the row's symbol. It can
// be entered with any row number through ExtensionSymbol, so it checks the range and sets m_nIdx
// itself.
std::wstring CBrailleTransBuho::Symbol(int i, const CByteReader& line, int p) {
    if (i < 0 || i >= kPunTableRows || !Inside(line, p)) return std::wstring();
    m_nIdx = static_cast<UINT>(i);

    int lang = Leng(line, p);
    // A symbol after a Greek letter (extension code D6 A5 C1..F8) stands in English context.
    if (p >= 3 && line[p - 3] == 0xD6 && line[p - 2] == 0xA5 && line[p - 1] >= 0xC1 &&
        line[p - 1] <= 0xF8) {
        // PrevEng may not see Greek extension codes as English, so the three bytes before p are
        // tested here and override the language found.
        lang = 1;
    }
    const BOOL math = Numeral(line, p) != 0;
    const bool digitBefore = IsDigitCode(line[p - 1]);
    const bool digitAfter = IsDigitCode(line[p + 1]);

    switch (m_sPunTable[i].m_tcSymbol) {
        case '%':
        case '=':
            // A digit next to the sign is enough for the mathematical form. In "3% " Numeral gives
            // 0 because of the blank, yet the sign belongs to the 3.
            if (digitBefore || digitAfter) return ExtensionSymbol_Defualt(lang, true, digitAfter);
            return ExtensionSymbol_Defualt(lang, math, false);
        case '!':
        case '#':
        case '&':
        case '*':
        case '+':
        case '-':
        case '/':
        case ':':
        case ';':
        case '?':
        case '@':
        case '\\':
        case '^':
        case '_':
        case '`':
        case '|':
        case '~':
            return ExtensionSymbol_Defualt(lang, math, false);
        case ',':
        case '.':
            // At the end of the line these are sentence punctuation even after a digit. In "3.5."
            // the first stop keeps its number context, while for the last one Numeral would also
            // give 1 and is overruled.
            if (p == Length(line) - 1) return ExtensionSymbol_Defualt(lang, false, false);
            return ExtensionSymbol_Defualt(lang, math, false);
        case '$':
            return Dollar(lang, line, p, math, digitAfter);
        case '"':
            // Quotation marks take neither language nor number context from here; their methods
            // decide only between an opening and a closing form.
            return DoubleQuotation(line, p);
        case '\'':
            return SingleQuotation(line, p);
        case '(':
        case ')':
        case '[':
        case ']':
        case '{':
        case '}':
            return Parenthesis(lang, line, p);
        case '<':
        case '>':
            return Than(lang, line, p, math, false);
        default:
            return std::wstring();
    }
}

// Takes the common or mathematical form of the row in m_nIdx, so that member must be set first. A
// language other than 1 means the Korean columns.
std::wstring CBrailleTransBuho::ExtensionSymbol_Defualt(int iLengu, BOOL bMath, BOOL iNextNumber) {
    const PunTable* row = Row(m_nIdx);
    if (!row) return std::wstring();
    if (iLengu != 1) {
        if (!bMath) return Widen(row->m_tcHanCom);
        if (m_nIdx == kRowDollar && iNextNumber) return L"d";
        return Widen(row->m_tcHanMath);
    }
    if (!bMath) return Widen(row->m_tcEngCom);
    if (m_nIdx == kRowDollar && iNextNumber) return L"4";
    // Display grade 0 shortens some mathematical forms. The case labels are row numbers, that is,
    // the code minus 0x80: row 2 is 0x82, whose "@#" becomes "#".
    if (m_nDisplayGradeofBrl != 0) return Widen(row->m_tcEngMath);
    switch (m_nIdx) {
        case 2:
        case 5:
        case 17:
        case 19:
        case 23:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
            return WidenChar(row->m_tcEngMath[1]);  // without the leading sign
        default:
            return Widen(row->m_tcEngMath);
    }
}

std::wstring CBrailleTransBuho::ExtensionSymbol_Dollor(int iLengu, int iPos, BYTE* pszChars,
                                                       BOOL bMath, BOOL iNextNumber) {
    return Dollar(iLengu, Line(pszChars), iPos, bMath, iNextNumber);
}

// Writes a dollar sign from the row in m_nIdx; the line is used just for the neighbours. A number
// right after it in number context gives the short forms "4" and "d".
std::wstring CBrailleTransBuho::Dollar(int iLengu, const CByteReader& line, int p, BOOL bMath,
                                       BOOL iNextNumber) const {
    const PunTable* row = Row(m_nIdx);
    if (!row || !Inside(line, p)) return std::wstring();
    if (iLengu == 1) {
        if (bMath) return iNextNumber ? L"4" : Widen(row->m_tcEngMath);
        return Widen(row->m_tcEngCom);
    }
    std::wstring prefix, suffix;
    // In Korean text a following Hangul cell needs the sign set apart: "0" before it and a blank
    // after it. A digit before the sign also calls for the "0". With both, the common form becomes
    // "0@d ".
    if (IsHangulCell(line[p + 1])) {
        prefix = L"0";
        suffix = L" ";
    }
    if (IsDigitCode(line[p - 1])) prefix = L"0";
    // The short form drops the prefix as well, while the longer mathematical form keeps it but
    // takes no blank after it.
    if (bMath) return iNextNumber ? L"d" : prefix + Widen(row->m_tcHanMath);
    return prefix + Widen(row->m_tcHanCom) + suffix;
}

std::wstring CBrailleTransBuho::ExtensionSymbol_DoubleQuotation(int /*iLangu*/, int nStartPos,
                                                                BYTE* sLine) {
    return DoubleQuotation(Line(sLine), nStartPos);
}

std::wstring CBrailleTransBuho::DoubleQuotation(const CByteReader& line, int p) {
    if (!Inside(line, p)) return std::wstring();
    bool open;
    if (p == 0 || line[p - 1] == kBlank) {
        open = true;
    } else if (ClosesBeforeBlank(line, p)) {
        open = false;
    } else {
        const int count = MarksBefore(line, p, kDoubleQuot);
        open = count % 2 == 0;
    }
    m_bDoubleQuot = open;
    return Widen(m_sPunTable[open ? kRowDoubleOpen : kRowDoubleClose].m_tcHanCom);
}

std::wstring CBrailleTransBuho::ExtensionSymbol_SingleQuotation(int /*iLangu*/, int nStartPos,
                                                                BYTE* sLine) {
    return SingleQuotation(Line(sLine), nStartPos);
}

std::wstring CBrailleTransBuho::SingleQuotation(const CByteReader& line, int p) {
    if (!Inside(line, p)) return std::wstring();
    const BYTE prev = line[p - 1];
    if ((prev == 's' || prev == 'S') && line[p + 1] == kBlank) return L"'";
    // Inside an English word (Qur'an, O'Brien): the apostrophe.
    if (p > 0 && IsEnglishCell(prev) && IsEnglishCell(line[p + 1])) return L"'";
    bool open;
    if (p == 0 || prev == kBlank) {
        open = true;
    } else if (ClosesBeforeBlank(line, p)) {
        open = false;
    } else if (Leng(line, p) == 1) {
        open = false;
    } else {
        const int count = MarksBefore(line, p, kSingleQuot);
        open = count % 2 == 0;
    }
    m_bSingleQuot = open;
    return Widen(m_sPunTable[open ? kRowSingleOpen : kRowSingleClose].m_tcHanCom);
}

bool CBrailleTransBuho::ClosesBeforeBlank(const CByteReader& line, int p) {
    const size_t next = static_cast<size_t>(p) + 1;
    return next >= line.size() || line[p + 1] == kBlank || line[p + 2] == kBlank;
}

void CBrailleTransBuho::BeginLine(const CByteReader& line) {
    m_indexedLine = line;
    m_bIndexed = false;
    m_nFullStopLeng = -1;
    m_bKoreanAheadBuilt = false;
    m_prevWalk = Walk();
    m_nextWalk = Walk();
    m_doubleCount = MarkCount();
    m_singleCount = MarkCount();
    m_doubleQuotes.clear();
    m_singleQuotes.clear();
    ++m_nLineSerial;
    m_bSummaryBuilt = false;
    m_classBuilt = 0;
    m_bLessOfGreaterBuilt = false;
    m_bLeftOfLeftParenBuilt = false;
    m_slashFirst = 1;
    m_slashLast = 0;
}

void CBrailleTransBuho::EndLine() {
    BeginLine(CByteReader());
    // The positions serve the next line; only a line with very many marks frees them.
    ReleaseLineAnswers(16 * 1024);
}

void CBrailleTransBuho::FreeLineIndex() {
    EndLine();
    ReleaseLineAnswers(0);
}

void CBrailleTransBuho::ReleaseLineAnswers(size_t keepBytes) {
    ReleaseIfLarge(m_doubleQuotes, keepBytes);
    ReleaseIfLarge(m_singleQuotes, keepBytes);
    ReleaseIfLarge(m_koreanAhead, keepBytes);
    ReleaseIfLarge(m_summary, keepBytes);
    for (std::vector<int>& list : m_classPos) ReleaseIfLarge(list, keepBytes);
    ReleaseIfLarge(m_lessOfGreater, keepBytes);
    ReleaseIfLarge(m_leftOfLeftParen, keepBytes);
    ReleaseIfLarge(m_lessStack, keepBytes);
}

int CBrailleTransBuho::MarksBefore(const CByteReader& line, int p, BYTE mark) {
    if (line.data() != m_indexedLine.data() || line.size() != m_indexedLine.size() ||
        line.empty()) {
        int count = 0;
        for (int q = 0; q < p; ++q) count += line[q] == mark;
        return count;
    }
    // Reading from left to right counts on from the position asked for before; a position
    // further back builds the index.
    MarkCount& counted = mark == kDoubleQuot ? m_doubleCount : m_singleCount;
    if (!m_bIndexed && p >= counted.pos) {
        const int end = std::min(p, Length(line));
        const BYTE* const stop = line.data() + end;
        for (const BYTE* q = line.data() + counted.pos;
             (q = static_cast<const BYTE*>(std::memchr(q, mark, static_cast<size_t>(stop - q)))) !=
             nullptr;
             ++q) {
            ++counted.count;
        }
        counted.pos = end;
        return counted.count;
    }
    if (!m_bIndexed) {
        for (size_t q = 0; q < line.size(); ++q) {
            const BYTE c = line[static_cast<ptrdiff_t>(q)];
            if (c == kDoubleQuot) m_doubleQuotes.push_back(static_cast<int>(q));
            if (c == kSingleQuot) m_singleQuotes.push_back(static_cast<int>(q));
        }
        m_bIndexed = true;
    }
    const std::vector<int>& marks = mark == kDoubleQuot ? m_doubleQuotes : m_singleQuotes;
    return static_cast<int>(std::lower_bound(marks.begin(), marks.end(), p) - marks.begin());
}

// ---------------------------------------------------------------------------------------
// Comparison signs

std::wstring CBrailleTransBuho::ExtensionSymbol_thanbuho(int iLengu, int iPos, BYTE* pszChars,
                                                         BOOL bMath, BOOL iNextNumber) {
    return Than(iLengu, Line(pszChars), iPos, bMath, iNextNumber);
}

// The partner of a > is always a <, and a < never looks for a partner, so the recursion
// below is one level deep.
std::wstring CBrailleTransBuho::Than(int iLengu, const CByteReader& line, int p, BOOL bMath,
                                     BOOL iNextNumber) const {
    if (!Inside(line, p)) return std::wstring();
    const BYTE sign = line[p];
    if (sign != kLess && sign != kGreater) return std::wstring();
    const bool less = sign == kLess;
    const PunTable& row = m_sPunTable[sign - 0x80];
    const wchar_t* bracket = less ? (m_bLinkDisplay ? L",-" : L",8")  //
                                  : (m_bLinkDisplay ? L"-'" : L"0'");
    const int len = Length(line);

    // A Korean word around the sign: angle brackets.
    const int hangulAfter = FirstOf(line, kClassHangul, p + 1);
    if (hangulAfter >= 0) {
        const int blank = FirstOf(line, kClassBlank, p + 1);
        if (blank < 0 || hangulAfter < blank) return bracket;
    }
    const int hangulBefore = LastOf(line, kClassHangul, p - 1);
    if (hangulBefore >= 1 && hangulBefore > LastOf(line, kClassBlank, p - 1)) return bracket;
    // Standing alone between blanks.
    if ((p == 0 || line[p - 1] == kBlank) && (p == len - 1 || line[p + 1] == kBlank)) {
        return bracket;
    }

    if (iLengu == 1) {
        if (m_nDisplayGradeofBrl == 0) {
            return WidenChar(bMath ? row.m_tcEngMath[1] : row.m_tcEngCom[1]);
        }
        if (bMath) return less ? L"99" : L"55";
        return bracket;
    }

    if (less) {
        // < digits > : the number in angle brackets.
        bool digit = false;
        int closing = -1;
        for (int q = p + 1; q < len; ++q) {
            const BYTE c = line[q];
            if (c == kGreater) {
                closing = q;
                break;
            }
            if (IsDigitCode(c)) {
                digit = true;
            } else if (IsHangulCell(c)) {
                digit = false;
            } else if (c != kSeparator) {
                break;
            }
        }
        if (closing >= 0 && digit && !IsDigitCode(line[p - 1]) && !IsDigitCode(line[closing + 1])) {
            return L"7";
        }
        return Widen(row.m_tcHanMath);
    }

    bool digit = false;
    bool foundLess = false;
    int partner = -1;
    if (IsIndexedLine(line)) {
        // The walk to the left ends at its stop, the digit flag is that of the last digit or
        // Hangul cell it passes before a < or a blank (any other stop clears it).
        const int stop = LastOf(line, kClassWalkStop, p - 1);
        foundLess = stop >= 0 && line[stop] == kLess;
        if (stop < 0 || line[stop] == kLess || line[stop] == kBlank) {
            const int passed = FirstOf(line, kClassDigitOrHangul, stop + 1);
            digit = passed >= 0 && passed < p && IsDigitCode(line[passed]);
        }
        partner = LessOfGreater(p);
    } else {
        partner = PartnerWalk(line, p, digit, foundLess);
    }
    if (partner >= 0) {
        const std::wstring left = Than(0, line, partner, bMath, iNextNumber);
        if (m_bLinkDisplay && left == L",-") return L"-'";
        if (left == L",8") return L"0'";
    }
    if (foundLess && digit && !(partner >= 1 && IsDigitCode(line[partner - 1])) &&
        !IsDigitCode(line[p + 1])) {
        return L"7";
    }
    return Widen(row.m_tcHanMath);
}

int CBrailleTransBuho::PartnerWalk(const CByteReader& line, int p, bool& digit, bool& foundLess) {
    for (int q = p - 1; q >= 0; --q) {
        const BYTE c = line[q];
        if (c == kLess) {
            foundLess = true;
            break;
        }
        if (IsDigitCode(c)) {
            digit = true;
        } else if (IsHangulCell(c)) {
            digit = false;
        } else if (c == kBlank) {
            break;
        } else if (c != kGreater && c != kSeparator) {
            digit = false;
            break;
        }
    }
    int partner = -1;
    for (int q = p - 1, depth = 1; q >= 0; --q) {
        if (line[q] == kLess) {
            if (--depth == 0) {
                partner = q;
                break;
            }
        } else if (line[q] == kGreater) {
            ++depth;
        }
    }
    return partner;
}

// ---------------------------------------------------------------------------------------
// Brackets

std::wstring CBrailleTransBuho::ExtensionSymbol_Parenthesis(int iLangu, int nStartPos,
                                                            BYTE* sLine) {
    return Parenthesis(iLangu, Line(sLine), nStartPos);
}

// A closing bracket looks at its opening partner, which never looks further, so the
// recursion below is one level deep.
std::wstring CBrailleTransBuho::Parenthesis(int iLangu, const CByteReader& line, int p) const {
    if (!Inside(line, p)) return std::wstring();
    const BYTE c = line[p];
    BYTE open = 0, close = 0;
    switch (c) {
        case kLeftParen:
        case kRightParen:
            open = kLeftParen;
            close = kRightParen;
            break;
        case kLeftSquare:
        case kRightSquare:
            open = kLeftSquare;
            close = kRightSquare;
            break;
        case kLeftBrace:
        case kRightBrace:
            open = kLeftBrace;
            close = kRightBrace;
            break;
        default:
            return std::wstring();
    }
    const PunTable& row = m_sPunTable[c - 0x80];

    if (iLangu == 1 && m_nDisplayGradeofBrl == 2 && m_nDataType == TXTTYPE) {
        return WidenChar(row.m_tcSymbol);
    }

    int start = p, end = p;
    if (c == close) {
        const int q = LastOf(line, BracketClass(open), p - 1);
        if (q >= 0) start = q;
    } else {
        const int q = FirstOf(line, BracketClass(close), p + 1);
        if (q >= 0) end = q;
    }
    const UINT ps = PrevEng(line, start), ns = NextEng(line, start);
    const UINT pe = PrevEng(line, end);
    UINT ne = NextEng(line, end);
    if (pe != 0 && ne == 0) {
        const int blank = start < end ? FirstOf(line, kClassBlank, start) : -1;
        ne = blank >= 0 && blank < end;
    }

    bool english;
    if (ps == 0 || ns == 0) {
        english = false;
    } else if (ps == kAll && ns == kAll && pe == kAll && ne == kAll) {
        english = iLangu == 1;
    } else if (pe == 0 || ne == 0) {
        english = ps == 1 && ns == 1 && pe == 1 && ne == 0;
    } else {
        english = !(ns == 1 && ne == 1 && ps == kAll && pe == kAll && c == kRightParen &&
                    KoreanAhead(line, end));
    }

    if (english) {
        if (m_nDisplayGradeofBrl == 0 && (c == kLeftBrace || c == kRightBrace)) {
            return WidenChar(row.m_tcEngCom[1]);
        }
        return Widen(row.m_tcEngCom);
    }
    if (c == kLeftParen) return ParenthesisKoreanOpen(line, p);
    if (c == kRightParen) return ParenthesisKoreanClose(iLangu, line, p);
    return Widen(row.m_tcHanCom);
}

// Korean (: "82" when the pair takes part in a range written with a dash, else "-".
std::wstring CBrailleTransBuho::ParenthesisKoreanOpen(const CByteReader& line, int p) const {
    const int len = Length(line);
    if (IsDash(line[p - 1])) return L"82";

    const int closing = FirstOf(line, kClassRightParen, p + 1);
    if (closing >= 0) {
        if (IsDash(line[closing + 1])) return L"82";
        // A dash in the word before the bracket.
        if (LastOf(line, kClassDash, p - 1) > LastOf(line, kClassBlank, p - 1)) return L"82";
    }

    // Up to the closing bracket (or the end): after a blank any dash counts, before one only a
    // dash right after a (; a blank clears what came before it. A bracket pair with nothing
    // inside counts too.
    const int segmentEnd = closing >= 0 ? closing : len;
    const int lastBlank = LastOf(line, kClassBlank, segmentEnd - 1);
    bool b;
    if (lastBlank > p) {
        b = LastOf(line, kClassDash, segmentEnd - 1) > lastBlank;
    } else {
        const int q = FirstOf(line, kClassDashAfterParen, p + 1);
        b = q >= 0 && q < segmentEnd;
    }
    if (closing >= 0 && line[closing - 1] == kLeftParen) b = true;

    // The last dash before the first blank or ) after the bracket.
    const int blank = FirstOf(line, kClassBlank, p + 1);
    const int stop = blank < 0 ? closing : closing < 0 ? blank : std::min(blank, closing);
    int lastDash = -1;
    if (stop >= 0) {
        const int q = LastOf(line, kClassDash, stop - 1);
        if (q > p) lastDash = q;
    }
    if (stop >= 0) {
        bool dash = lastDash >= 0;
        if (dash && line[stop] == kRightParen && line[lastDash - 1] != kLeftParen) {
            dash = lastDash + 1 == stop;
        }
        if (b || dash) return L"82";
    }
    return Widen(m_sPunTable[kLeftParen - 0x80].m_tcHanCom);
}

// Korean ): "82" before a dash, ";0" or "-" after a range inside the pair.
std::wstring CBrailleTransBuho::ParenthesisKoreanClose(int iLangu, const CByteReader& line,
                                                       int p) const {
    if (IsDash(line[p + 1])) return L"82";
    const int k = LastOf(line, kClassLeftParen, p - 1);
    if (k < 0) return Widen(m_sPunTable[kRightParen - 0x80].m_tcHanCom);
    if (k >= 1 && IsDash(line[k - 1])) return L"82";

    const int dash = FirstOf(line, kClassDash, k + 1);
    if (dash >= 0 && dash < p) {
        const int m = LeftParenthesis(line, p);
        if (m < 0) return L";0";
        return Parenthesis(iLangu, line, m) == L"-" ? L"-" : L";0";
    }
    return Parenthesis(iLangu, line, k) == L"82" ? L";0" : L"-";
}
