#include "RevTransEng.h"

#include <algorithm>
#include <cstring>

#include "RevTransMain.h"
#include "TransEng.h"

namespace {

// Elements of strIndex.
enum : int {
    IDX_END = 0,     // input index after the current word
    IDX_SPACES = 1,  // spaces skipped before it
    IDX_CURSOR = 2,  // next cell of the word to read
    IDX_STOP = 3,    // STOP_*
    IDX_STATE = 4,   // comparison state (ST_*)
    IDX_PREV = 5,    // the state before the last change
};

// STOP_AFTER_LETTER_SIGN is set once a letter has been read under a letter sign; a # met after
// that turns it into STOP_HERE, which makes TransEnglish return at the cursor and not at the
// word's end.
enum : int { STOP_NONE = 0, STOP_AFTER_LETTER_SIGN = 1, STOP_HERE = 2 };

// Comparison states.
enum : int {
    ST_NORMAL = 0,
    ST_NUMBER = 1,
    ST_CAPITAL_WORD = 2,
    ST_CAPITAL_NEXT = 3,
    ST_LETTER = 4,
    ST_LETTER_CAPITAL = 5,
    ST_ASCII_NEXT = 6,
    ST_ASCII = 7,
    ST_PLUS_NUMBER = 8,
    ST_LETTER_CAPITAL_WORD = 9,
};

// The indicator rows' texts and the states they set.
const struct {
    const char* repl;
    int state;
    // False for the last two: a plus-number row still has its letters to write, and FindTblIndex
    // deals with termination before ConvWord could see it.
    bool special;  // writes nothing
} kStates[] = {
    {"number start", ST_NUMBER, true},
    {"capital start", ST_CAPITAL_WORD, true},
    {"capital next", ST_CAPITAL_NEXT, true},
    {"letter next", ST_LETTER, true},
    {"letter next capital", ST_LETTER_CAPITAL, true},
    {"letter capital start", ST_LETTER_CAPITAL_WORD, true},
    {"ASCII next", ST_ASCII_NEXT, true},
    {"ASCII start", ST_ASCII, true},
    {"plus number start", ST_PLUS_NUMBER, false},
    {"termination", ST_NORMAL, false},
};
constexpr char kTermination[] = "termination";

// A row's text is at most this long, so a step never writes more.
constexpr size_t kMaxStepText = sizeof(RevEngTable::repl);

constexpr BYTE kFullStopCode = PunctCode('.');
constexpr BYTE kTildeCode = PunctCode('~');

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
char ToUpper(char c) {
    return IsLower(c) ? char(c - 'a' + 'A') : c;
}
char ToLower(char c) {
    return IsUpper(c) ? char(c - 'A' + 'a') : c;
}
bool IsWhite(BYTE b) {
    return b == ' ' || (b >= 0x09 && b <= 0x0D);
}
// A cell that stands for a digit after the number sign.
bool IsDigitLetter(char c) {
    return (c >= 'a' && c <= 'j') || (c >= 'A' && c <= 'J');
}
// strchr also finds the terminating zero, so without the first test a zero character would count
// as a member of the set.
bool InSet(char c, const char* set) {
    return c != 0 && std::strchr(set, c) != nullptr;
}
// Whether b is the punctuation code of one of the characters of set.
bool IsCodeOf(BYTE b, const char* set) {
    return IsPunctCode(b) && InSet(PunctChar(b), set);
}

bool InList(const char (*list)[20], int rows, char c) {
    for (int i = 0; i < rows; ++i) {
        if (list[i][0] == c && list[i][1] == 0 && c != 0) return true;
    }
    return false;
}
// One of the letters whose cell alone reads as a whole word.
bool IsDefendLetter(char c) {
    return InList(RevEngTrans::DefendYakTB, RevEngTrans::DEFEND_YAK_ROWS, c);
}
bool IsDefendCell(char c) {
    return IsDefendLetter(c) || InList(RevEngTrans::DefendYakTB2, RevEngTrans::DEFEND_YAK2_ROWS, c);
}

// Whether cells are one of the endings the forward translator writes after a word: 'd 'll
// 'm 's 't 're 've.
bool IsEnding(const char* s, size_t n) {
    if (n < 2 || n > 3 || s[0] != '\'') return false;
    if (n == 2) return s[1] == 'd' || s[1] == 'm' || s[1] == 's' || s[1] == 't';
    return (s[1] == 'l' && s[2] == 'l') || (s[1] == 'r' && s[2] == 'e') ||
           (s[1] == 'v' && s[2] == 'e');
}

// Whether the forward translator writes the wordsign of text only where no mark, digit or
// Hangul stands next to it.
bool IsDefendedWord(const char* text) {
    return CTransEng::IsDefendYak(text) != nullptr || CTransEng::IsDefendLowYak(text) != nullptr;
}

// The English cells of a word as read, 0 for the bytes that are none: the same, or (for the
// table) with the cells of the upper braille-ASCII half as the table writes them.
struct CellMap {
    char to[256];
};
constexpr CellMap MakeCellMap(const char* from, const char* to) {
    CellMap m{};
    for (int b = 0; b < 256; ++b) m.to[b] = IsEnglishCell(unsigned(b)) ? static_cast<char>(b) : 0;
    for (size_t i = 0; from[i]; ++i) m.to[BYTE(from[i])] = to[i];
    return m;
}
constexpr CellMap kSameCells = MakeCellMap("", "");
constexpr CellMap kTableCells = MakeCellMap("{|}~`", "[\\]^@");

// The marks before and after a one-letter word that keep it from reading as its wordsign.
constexpr char kMarksWritten[] = ":;?\",.!()-'";
constexpr char kMarkCodes[] = "!\"'(),-./:;?";
constexpr char kClosingCellsAfter[] = "32814067-'";

// How a cell closes a word (IsTPC).
enum : unsigned char { CLOSES_NOT, CLOSES, CLOSES_BUT_AFTER_9, CLOSES_AFTER_APOSTROPHE };
struct Closing {
    unsigned char how[256];
};
constexpr Closing kClosing = [] {
    Closing c{};
    for (const char* k = " \n\r78"; *k; ++k) c.how[BYTE(*k)] = CLOSES;
    c.how[0] = CLOSES;
    for (const char* k = "\"',-012346"; *k; ++k) c.how[BYTE(*k)] = CLOSES_BUT_AFTER_9;
    c.how[BYTE('s')] = c.how[BYTE('S')] = CLOSES_AFTER_APOSTROPHE;
    return c;
}();

// Uncontracted, the lower cells are marks.
constexpr char kLowerCells[] = "1234678";
// Parallel to kLowerCells, position by position: 4 is the fourth cell and gives the full stop, 7
// the sixth and gives the closing parenthesis.
constexpr char kLowerMarks[] = ",;:.!)?";

// The cells whose own rows IsPassedOver skips in some contexts.
enum : unsigned char { PASS_NONE, PASS_COMMA_N, PASS_DASH, PASS_AC };

// The first test of a condition, on the character before the cells: 1 (-1) when it needs
// (excludes) a letter or digit there, 0 when it has none.
int AfterWordChar(const char* comm) {
    return std::strncmp(comm, "xc", 2) == 0 ? -1 : comm[0] == 'c' ? 1 : 0;
}

// The rows that can match at a first cell c and the cell s after it (0 when none is compared),
// after a letter or digit or not: those of c's group in the built-in index that are one cell
// long or go on with s and whose first test holds there, in table order, each with the key and
// mask of its RowInfo. Each list ends in an entry that any window matches, of row kNoRow.
// Derived from engtblbuf once; unusable (ok false) should the pool not hold them.
constexpr int kFirstCell = 0x21;
constexpr int kLastCell = 0x7E;
constexpr int kCells = kLastCell - kFirstCell + 1;
constexpr uint16_t kNoRow = 0xFFFF;

struct Candidate {
    uint32_t key;
    uint32_t mask;
    uint32_t row;
};

struct PairRows {
    // [after a letter or digit][c - kFirstCell][Column(s)]
    uint16_t start[2][kCells][kCells + 1];
    Candidate pool[4 * REV_ENG_ROWS];
    int groupStart[kCells];  // the rows of c's lists, as an index gives them to ReadByTable
    int groupEnd[kCells];
    bool ok;
};

// The column of PairRows::start for the cell s after the first: 0 for none (nor for a byte
// that is no cell: no row goes on with one).
unsigned Column(BYTE s) {
    const unsigned i = s - unsigned{kFirstCell};
    return i < unsigned{kCells} ? i + 1 : 0;
}

// The key of the first four cells of comp, one per byte from the low one, and the bytes it fills.
void KeyOf(const char* comp, uint32_t& key, uint32_t& mask) {
    key = mask = 0;
    for (size_t k = 0; k < 4 && comp[k]; ++k) {
        key |= uint32_t{BYTE(comp[k])} << (8 * k);
        mask |= uint32_t{0xFF} << (8 * k);
    }
}

struct BuiltPairs {
    PairRows p = {};
    BuiltPairs();
};

BuiltPairs::BuiltPairs() {
    constexpr size_t kPool = sizeof(p.pool) / sizeof(p.pool[0]);
    size_t used = 0;
    bool ok = true;
    // The rows of c's group that begin with c and go on with s (or end there) and whose
    // first test holds after a letter or digit (wordChar 1) or not (-1).
    const auto list = [&](int c, BYTE s, int wordChar) {
        const size_t start = used;
        for (int r = p.groupStart[c - kFirstCell]; r <= p.groupEnd[c - kFirstCell]; ++r) {
            const RevEngTable& row = engtblbuf[r];
            const BYTE second = BYTE(row.comp[1]);
            ok = ok && (second == 0 || Column(second) != 0);
            if (BYTE(row.comp[0]) != c || (second != 0 && second != s) ||
                AfterWordChar(row.comm) == -wordChar) {
                continue;
            }
            ok = ok && used + 1 < kPool;
            if (!ok) break;
            Candidate& e = p.pool[used++];
            KeyOf(row.comp, e.key, e.mask);
            e.row = static_cast<uint32_t>(r);
        }
        ok = ok && used < kPool;
        if (ok) p.pool[used++] = Candidate{0, 0, kNoRow};
        return static_cast<uint16_t>(start);
    };
    const IdxEngTable* index = DefaultRevEngIndex();
    for (int c = kFirstCell; c <= kLastCell && ok; ++c) {
        const IdxEngTable& e = index[c - kFirstCell];
        p.groupStart[c - kFirstCell] = e.ch[0] ? std::max(e.iStart, 0) : 0;
        p.groupEnd[c - kFirstCell] = e.ch[0] ? std::min(e.iEnd, REV_ENG_ROWS - 1) : -1;
        bool goesOn[kCells + 1] = {};
        for (const RevEngTable& row : engtblbuf) {
            if (BYTE(row.comp[0]) == c) goesOn[Column(BYTE(row.comp[1]))] = true;
        }
        for (int after = 0; after < 2 && ok; ++after) {
            uint16_t* start = p.start[after][c - kFirstCell];
            const int wordChar = after ? 1 : -1;
            const uint16_t alone = list(c, 0, wordChar);
            for (int i = 0; i <= kCells; ++i) start[i] = alone;
            for (int i = 1; i <= kCells && ok; ++i) {
                if (goesOn[i]) start[i] = list(c, BYTE(kFirstCell + i - 1), wordChar);
            }
        }
    }
    p.ok = ok;
}

inline const PairRows& PairIndex() {
    static const BuiltPairs built;
    return built.p;
}

}  // namespace

bool CRevTransEng::Defended(int r) {
    static const struct Built {
        bool rows[REV_ENG_ROWS] = {};
        Built() {
            for (int k = 0; k < REV_ENG_ROWS; ++k) rows[k] = IsDefendedWord(engtblbuf[k].repl);
        }
    } built;
    return built.rows[r];
}

const CRevTransEng::RowInfo* CRevTransEng::RowInfos() {
    static const struct Built {
        RowInfo rows[REV_ENG_ROWS] = {};
        Built() {
            for (int r = 0; r < REV_ENG_ROWS; ++r) {
                const RevEngTable& row = engtblbuf[r];
                RowInfo& info = rows[r];
                info.compLen = static_cast<unsigned char>(std::strlen(row.comp));
                KeyOf(row.comp, info.key, info.mask);
                info.afterWordChar = static_cast<signed char>(AfterWordChar(row.comm));
                info.replLen = static_cast<unsigned char>(std::strlen(row.repl));
                info.state = -1;
                for (const auto& s : kStates) {
                    if (std::strcmp(row.repl, s.repl) == 0) {
                        info.state = static_cast<signed char>(s.state);
                        info.special = s.special;
                        break;
                    }
                }
                info.termination = std::strcmp(row.repl, kTermination) == 0;
                // What follows that first test holds everywhere.
                info.rest =
                    static_cast<unsigned char>(info.afterWordChar < 0 ? 2 : info.afterWordChar);
                const char* rest = row.comm + info.rest;
                info.always = rest[std::strspn(rest, "a")] == 0;
                info.wholeWord = std::strcmp(row.comm, "xce") == 0;
                info.pass = std::strcmp(row.comp, ",n") == 0   ? PASS_COMMA_N
                            : std::strcmp(row.comp, "-") == 0  ? PASS_DASH
                            : std::strcmp(row.comp, "ac") == 0 ? PASS_AC
                                                               : PASS_NONE;
                info.initial = info.compLen == 1 && info.wholeWord && IsDefendLetter(row.comp[0]);
                info.passedOver = info.wholeWord || info.pass != PASS_NONE;
            }
        }
    } built;
    return built.rows;
}

bool CRevTransEng::PairListsFit(const IdxEngTable* index) {
    const PairRows& p = PairIndex();
    if (!p.ok) return false;
    if (!index) return true;  // the built-in copy
    for (int i = 0; i < kCells; ++i) {
        const IdxEngTable& e = index[i];
        const int first = e.ch[0] ? std::max(e.iStart, 0) : 0;
        const int last = e.ch[0] ? std::min(e.iEnd, REV_ENG_ROWS - 1) : -1;
        if (first != p.groupStart[i] || last != p.groupEnd[i]) return false;
    }
    return true;
}

void CRevTransEng::SetRevEngInit(void* pPt) {
    idxtblbuf = static_cast<const IdxEngTable*>(pPt);
    m_bPairLists = PairListsFit(idxtblbuf);
}

// Index 0 is the first byte of this call. A negative index reaches earlier input once TransEnglish
// has located the call in the driver's view: with m_origin 10, Src(-1) is byte 9.
BYTE CRevTransEng::Src(ptrdiff_t i) const {
    return m_input[m_origin + i];
}

char CRevTransEng::Cell(ptrdiff_t i) const {
    return i >= 0 && static_cast<size_t>(i) < m_wordLen ? m_word[i] : 0;
}

// Where a piece was cut, the word goes on in the input, so the next cell is read there; at a real
// word end the result is 0. The index sum holds because a cut piece gets no inserted letter sign.
char CRevTransEng::NextCell(size_t i) const {
    if (i < m_wordLen) return m_word[i];
    return m_bCut ? static_cast<char>(Src(m_wordStart + static_cast<ptrdiff_t>(i))) : 0;
}

void CRevTransEng::Emit(char c) {
    if (m_convLen + 1 < kConvWordSize) {
        m_conv[m_convLen++] = c;
        m_conv[m_convLen] = 0;
    }
}

void CRevTransEng::Emit(const char* text, size_t n) {
    // As many as Emit(char) one by one would keep.
    n = std::min(n, kConvWordSize - 1 - std::min(m_convLen, kConvWordSize - 1));
    std::memcpy(m_conv + m_convLen, text, n);
    m_convLen += n;
    m_conv[m_convLen] = 0;
}

int CRevTransEng::TransEnglish(const CByteReader& src, CByteWriter& des, passinfo* info,
                               char* mCurrWord, char* mConvWord, int* strIndex) {
    m_info = info;
    const BYTE first = src[0];
    if (!IsEnglishCell(first)) return 0;
    if (info->grade == 2 && IsAsciiLetter(first)) return des.Put(first) ? 1 : 0;

    // Look-behind rules read the input before this call through the driver's view of it.
    m_input = src;
    m_origin = 0;
    if (NewRevTransmain) {
        const CByteReader& whole = NewRevTransmain->prevSrcChars;
        const size_t at = static_cast<size_t>(NewRevTransmain->prevSrcIndex);
        if (at < whole.size() && whole.data() + at == src.data()) {
            m_input = whole;
            m_origin = static_cast<ptrdiff_t>(at);
        }
    }
    m_srcLen = static_cast<ptrdiff_t>(src.size());
    m_src = src.data();
    m_word = mCurrWord;
    m_conv = mConvWord;
    m_strIndex = strIndex;
    m_des = &des;
    m_bYakja = info->grade == 1;
    m_bCut = false;
    strIndex[IDX_END] = strIndex[IDX_STOP] = strIndex[IDX_STATE] = 0;
    const size_t callMark = des.size();

    for (;;) {
        const int before = strIndex[IDX_END];
        m_bContinued = m_bCut;
        m_wordStart = FindCurrWord();
        const bool grade2 = info->grade == 2;

        // A single letter that would read as its wordsign is read as a letter after a letter
        // sign: after Hangul, before Hangul, or after the at-sign code.
        if (!grade2 && !m_bContinued && !m_bCut) {
            // (The word's cells are in the table's form already: the first is read from the input.)
            if (m_wordLen == 2 && m_src[m_wordStart] == '`' && IsDefendLetter(m_word[1])) {
                m_word[0] = ';';
            } else if (m_wordLen == 1 && IsDefendLetter(m_word[0])) {
                const bool afterHangul =
                    IsHangulCell(BYTE(info->prevchar)) && info->prevproc != PREV_PUNCT;
                const bool prevEnglish = NewRevTransmain && NewRevTransmain->IsPrevEnglish();
                const int end = strIndex[IDX_END];
                const bool beforeHangul = IsWhite(Src(end)) && IsHangulCell(Src(end + 1));
                if (afterHangul ||
                    (!prevEnglish && (beforeHangul || BYTE(info->prevchar) == PunctCode('@')))) {
                    m_word[1] = m_word[0];
                    m_word[0] = ';';
                    m_word[2] = 0;
                    m_wordLen = 2;
                }
            }
        }

        m_convLen = 0;
        m_conv[0] = 0;
        if (!m_bContinued) m_lastChar = 0;
        m_pendingSpaces = static_cast<size_t>(strIndex[IDX_SPACES]);
        m_bFlushed = false;
        m_bFlushFailed = false;
        if (grade2) {
            Emit(m_word, m_wordLen);
        } else if (m_wordLen == 3 && std::memcmp(m_word, ",/", 2) == 0 &&
                   BYTE(m_word[2]) == kFullStopCode) {
            Emit("St.", 3);
        } else if (!(m_bYakja && !m_bContinued && !m_bCut && ReadJoinedWords())) {
            ConvEngByTbl();
        }

        // A later word of the same call is written only when it fits whole, so that the
        // bytes returned are exactly those whose text was written.
        if (before > 0 && !m_bContinued && !m_bFlushed &&
            des.room() < m_pendingSpaces + m_convLen) {
            return before;
        }
        if (!Flush()) {
            // The text of a word longer than its buffers did not fit: the item is dropped
            // whole, and des is full.
            des.Truncate(callMark);
            return std::max(1, strIndex[IDX_END]);
        }

        if (strIndex[IDX_STOP] == STOP_HERE) {
            return std::max(1, m_wordStart + strIndex[IDX_CURSOR]);
        }
        const int p = strIndex[IDX_END];
        if (m_bCut) continue;  // the rest of a word longer than the cell buffer
        if (p + 1 >= m_srcLen || !IsEnglishCell(Src(p)) || Src(p + 1) == 0xFF) return p;
        // The input goes on with English cells after St.
    }
}

// Writes the pending spaces, then the text, and empties m_conv for more of the same word. The
// spaces are counted down as they go out, so a second flush adds none. A failure is remembered:
// FindTblIndex stops on it, and the last Flush in TransEnglish reports it again.
bool CRevTransEng::Flush() {
    if (m_bFlushFailed) return false;
    if (m_convLen > 0) m_lastChar = m_conv[m_convLen - 1];
    for (; m_pendingSpaces > 0; --m_pendingSpaces) {
        if (!m_des->Put(' ')) return !(m_bFlushFailed = true);
    }
    if (!m_des->Put(m_conv, m_convLen)) return !(m_bFlushFailed = true);
    m_bFlushed = true;
    m_convLen = 0;
    m_conv[0] = 0;
    return true;
}

int CRevTransEng::FindCurrWord() {
    const BYTE* src = m_src;
    const ptrdiff_t srcLen = m_srcLen;
    ptrdiff_t p = m_strIndex[IDX_END];
    if (!m_bContinued) m_strIndex[IDX_STOP] = STOP_NONE;
    const ptrdiff_t spaced = p;
    while (p < srcLen && src[p] == ' ') ++p;
    m_strIndex[IDX_SPACES] = static_cast<int>(p - spaced);
    const int start = static_cast<int>(p);
    const ptrdiff_t end = std::min<ptrdiff_t>(srcLen, p + ptrdiff_t{kCurrWordSize - 1});
    const char* map = m_bYakja ? kTableCells.to : kSameCells.to;
    const BYTE* from = src + p;
    const size_t most = static_cast<size_t>(end - p);
    char* word = m_word;
    size_t n = 0;
    for (char cell; n < most && (cell = map[from[n]]) != 0; ++n) word[n] = cell;
    p += static_cast<ptrdiff_t>(n);
    m_wordLen = n;
    // A word longer than the buffer is read in pieces; the next piece goes on with its state.
    m_bCut = p < srcLen && IsEnglishCell(src[p]);
    // The full stop of St. belongs to the word.
    if (m_wordLen == 2 && m_word[0] == ',' && m_word[1] == '/' && Src(p) == kFullStopCode) {
        m_word[m_wordLen++] = static_cast<char>(Src(p++));
    }
    // The three cells past the terminator read as 0 too, as the rows' keys hold them.
    if (m_wordLen + 4 <= kCurrWordSize) {
        std::memset(m_word + m_wordLen, 0, 4);
    } else {
        std::memset(m_word + m_wordLen, 0, kCurrWordSize - m_wordLen);
    }
    m_strIndex[IDX_END] = static_cast<int>(p);
    return start;
}

bool CRevTransEng::ReadJoinedWords() {
    // The cells of a run of joined wordsigns read as its words with their blanks.
    const size_t n = m_wordLen;
    if (!IsJoinedWordsigns(m_word, n)) return false;
    for (size_t k = 0; k < n; ++k) {
        if (k > 0) Emit(' ');
        const char c = m_word[k];
        const char* word = c == '&'   ? "and"
                           : c == '=' ? "for"
                           : c == '(' ? "of"
                           : c == ')' ? "with"
                           : c == '!' ? "the"
                                      : "a";
        Emit(word, std::strlen(word));
    }
    m_strIndex[IDX_CURSOR] = static_cast<int>(n);
    return true;
}

void CRevTransEng::ConvEngByTbl() {
    m_coreEnd = SetEndPosition(m_word, m_wordLen, false);
    m_coreEndS = SetEndPosition(m_word, m_wordLen, true);
    m_convLen = 0;
    m_conv[0] = 0;
    m_strIndex[IDX_CURSOR] = 0;
    if (!m_bContinued) m_strIndex[IDX_STATE] = ST_NORMAL;
    ReadByTable();
}

int CRevTransEng::NextKeyed(const RowInfo* rows, int r, int last, uint32_t window) {
    while (r <= last && (window & rows[r].mask) != rows[r].key) ++r;
    return r;
}

inline uint32_t CRevTransEng::Window(int cursor, int state) const {
    const BYTE* w = reinterpret_cast<const BYTE*>(m_word + cursor);
    // Under a letter sign, or for a digit of a number, only a row of one cell can match.
    if (state == ST_LETTER || state == ST_LETTER_CAPITAL || state == ST_LETTER_CAPITAL_WORD ||
        (state == ST_NUMBER && w[0] >= 'a' && w[0] <= 'j')) {
        return w[0];
    }
    // The cells past the word read as 0 (FindCurrWord leaves three of them).
    if (static_cast<size_t>(cursor) + 4 <= kCurrWordSize) {
        return uint32_t{w[0]} | uint32_t{w[1]} << 8 | uint32_t{w[2]} << 16 | uint32_t{w[3]} << 24;
    }
    return WindowAtEnd(cursor);
}

uint32_t CRevTransEng::WindowAtEnd(int cursor) const {
    uint32_t window = 0;
    for (size_t k = 0; k < 4 && static_cast<size_t>(cursor) + k < m_wordLen; ++k) {
        window |= uint32_t{BYTE(m_word[static_cast<size_t>(cursor) + k])} << (8 * k);
    }
    return window;
}

void CRevTransEng::ReadByTable() {
    int& cursor = m_strIndex[IDX_CURSOR];
    int& state = m_strIndex[IDX_STATE];
    const IdxEngTable* index = idxtblbuf ? idxtblbuf : DefaultRevEngIndex();
    const RowInfo* rows = m_rows;
    const PairRows& pairs = PairIndex();
    const bool lists = m_bPairLists;
    const bool math = m_info->bMath;
    while (static_cast<size_t>(cursor) < m_wordLen) {
        // A text longer than its buffer goes out in parts.
        if (m_convLen + kMaxStepText >= kConvWordSize && !Flush()) return;
        const char c = m_word[cursor];

        if (!m_bYakja) {
            ReadUncontracted();
            continue;
        }

        if (IsUpper(c) || (math && IsAsciiLetter(BYTE(c)))) {
            bool upper = state == ST_CAPITAL_WORD || state == ST_LETTER_CAPITAL_WORD;
            if (state == ST_CAPITAL_NEXT || state == ST_LETTER_CAPITAL) {
                upper = !IsAsciiLetter(BYTE(LastWritten()));
                state = ST_NORMAL;
            }
            Emit(upper ? ToUpper(c) : ToLower(c));
            ++cursor;
            continue;
        }

        if (c == '#' && m_strIndex[IDX_STOP] == STOP_AFTER_LETTER_SIGN) {
            // A number after a letter sign is left to the number translator.
            m_strIndex[IDX_STOP] = STOP_HERE;
            return;
        }
        // The rows are matched against the next four cells, 0 past the word, as their keys
        // hold them (past four, against the rest of the word). The window changes only when a
        // termination row is taken.
        size_t left = m_wordLen - static_cast<size_t>(cursor);
        uint32_t window = Window(cursor, state);
        int wordChar = IsChar(LastWritten()) ? 1 : -1;
        // The rows of c (first to last) by the index, or the candidates of the pair list.
        const unsigned cell = BYTE(c) - unsigned{kFirstCell};
        int first = 0, last = -1;
        const Candidate* next = nullptr;
        if (lists && cell < unsigned{kCells}) {
            first = pairs.groupStart[cell];
            last = pairs.groupEnd[cell];
            next = pairs.pool + pairs.start[wordChar > 0][cell][Column(BYTE(window >> 8))];
        } else {
            const int entry = BYTE(c) - 0x21;
            if (entry >= 0 && entry < ENG_INDEX_ENTRIES && index[entry].ch[0] != 0) {
                first = std::max(index[entry].iStart, 0);
                last = std::min(index[entry].iEnd, REV_ENG_ROWS - 1);
            }
        }
        bool taken = false;
        for (int r = first - 1;;) {
            if (next) {
                while ((window & next->mask) != next->key) ++next;
                r = static_cast<int>(next++->row);
            } else {
                r = NextKeyed(rows, r + 1, last, window);
            }
            if (r > last) break;
            const RowInfo& ri = rows[r];
            const size_t compLen = ri.compLen;
            if (compLen > 4 &&
                (compLen > left ||
                 std::memcmp(m_word + cursor + 4, engtblbuf[r].comp + 4, compLen - 4) != 0)) {
                continue;
            }
            // The first test of the condition, then the rest of it.
            // (The rest of a whole-word condition is the match alone.)
            if (ri.afterWordChar == -wordChar) continue;
            if (!ri.always && !(ri.wholeWord ? IsMatch(r) : IsCorrectIdx(r))) {
                continue;
            }
            if (ri.passedOver && IsPassedOver(r)) continue;
            SetNextCompare(r);
            const int rowStart = cursor;
            cursor += static_cast<int>(compLen);
            taken = true;
            if (ri.termination) {
                // An ASCII termination: the rows after it are tried from the new cursor.
                state = ST_NORMAL;
                if (static_cast<size_t>(cursor) >= m_wordLen) break;
                left = m_wordLen - static_cast<size_t>(cursor);
                window = Window(cursor, state);
                wordChar = IsChar(LastWritten()) ? 1 : -1;
                next = nullptr;
                continue;
            }
            if (!ri.special && state == ST_NORMAL) {
                // The whole text field: the test at the top of the loop leaves room for it.
                std::memcpy(m_conv + m_convLen, engtblbuf[r].repl, kMaxStepText);
                m_convLen += ri.replLen;
                m_conv[m_convLen] = 0;
            } else {
                ConvWord(r, 0, rowStart);
            }
            break;
        }
        if (taken) continue;

        // No row: the cell stands for itself.
        const bool capital = state == ST_CAPITAL_WORD || state == ST_CAPITAL_NEXT;
        Emit(capital && IsAsciiLetter(BYTE(c)) ? ToUpper(c) : ToLower(c));
        if (state == ST_CAPITAL_NEXT) state = ST_NORMAL;
        ++cursor;
    }
}

void CRevTransEng::ReadUncontracted() {
    int& cursor = m_strIndex[IDX_CURSOR];
    int& state = m_strIndex[IDX_STATE];
    const char c = ToLower(m_word[cursor]);
    int signs = 0;
    switch (c) {
        case '1':
        case '2':
        case '3':
        case '4':
        case '6':
        case '7':
        case '8':
            Emit(kLowerMarks[std::strchr(kLowerCells, c) - kLowerCells]);
            ++cursor;
            return;
        case '#':
            Emit('#');
            ++cursor;
            return;
        case ';':
            // Before capital signs the letter sign only guards the letters after a number.
            if (Cell(cursor + 1) == ',') {
                ++cursor;
                return;
            }
            signs = 1;
            break;
        case ',':
            signs = Cell(cursor + 1) == ',' ? 2 : 1;
            state = signs == 2 ? ST_CAPITAL_WORD : ST_CAPITAL_NEXT;
            break;
        default:
            ConvWord(-1, c, cursor);
            ++cursor;
            return;
    }
    // A sign: the cell after it is written at once.
    cursor += signs;
    if (static_cast<size_t>(cursor) < m_wordLen) {
        const char d = m_word[cursor++];
        const bool capital = state == ST_CAPITAL_WORD || state == ST_CAPITAL_NEXT;
        Emit(IsAsciiLetter(BYTE(d)) ? (capital ? ToUpper(d) : ToLower(d)) : d);
        if (state == ST_CAPITAL_NEXT) state = ST_NORMAL;
    }
}

void CRevTransEng::SetNextCompare(int r) {
    m_strIndex[IDX_PREV] = m_strIndex[IDX_STATE];
    const int state = m_rows[r].state;
    if (state >= 0) m_strIndex[IDX_STATE] = state;
}

void CRevTransEng::ConvWord(int r, char ch, int rowStart) {
    int& state = m_strIndex[IDX_STATE];
    const char* text = &ch;
    size_t n = 1;
    if (r >= 0) {
        const RevEngTable& row = engtblbuf[r];
        const RowInfo& info = m_rows[r];
        if (info.special) return;
        const bool cells = state == ST_ASCII_NEXT || state == ST_ASCII || state == ST_PLUS_NUMBER;
        text = cells ? row.comp : row.repl;
        n = cells ? info.compLen : info.replLen;
    }
    if (n == 0) return;
    switch (state) {
        case ST_NUMBER: {
            const char c = text[0];
            if (IsDigitLetter(c)) {
                Emit("1234567890"[ToLower(c) - 'a']);
            } else if (InSet(c, ",-.:")) {
                Emit(c);
            } else {
                // Not part of the number: read the row's cells again from the normal state.
                m_strIndex[IDX_CURSOR] = rowStart;
                state = ST_NORMAL;
            }
            break;
        }
        case ST_CAPITAL_WORD:
        case ST_LETTER_CAPITAL_WORD: {
            bool ended = false;
            for (size_t i = 0; i < n; ++i) {
                ended |= !IsAsciiLetter(BYTE(text[i]));
                Emit(ToUpper(text[i]));
            }
            if (ended) state = ST_NORMAL;
            break;
        }
        case ST_CAPITAL_NEXT:
        case ST_LETTER_CAPITAL:
            Emit(ToUpper(text[0]));
            Emit(text + 1, n - 1);
            if (state == ST_LETTER_CAPITAL) m_strIndex[IDX_STOP] = STOP_AFTER_LETTER_SIGN;
            state = ST_NORMAL;
            break;
        case ST_LETTER:
            m_strIndex[IDX_STOP] = STOP_AFTER_LETTER_SIGN;
            Emit(text, n);
            break;
        case ST_ASCII:
            Emit(text, n);
            break;
        case ST_PLUS_NUMBER: {
            const int prev = m_strIndex[IDX_PREV];
            for (size_t i = 0; i + 1 < n; ++i) {
                const bool upper = prev == ST_CAPITAL_WORD || (prev == ST_CAPITAL_NEXT && i == 0);
                Emit(upper ? ToUpper(text[i]) : text[i]);
            }
            state = ST_NUMBER;
            break;
        }
        default:
            Emit(text, n);
            state = ST_NORMAL;
            break;
    }
}

// --- Conditions ----------------------------------------------------------------------------

bool CRevTransEng::IsCorrectIdx(int r) const {
    const RevEngTable& row = engtblbuf[r];
    const size_t compLen = m_rows[r].compLen;
    const int cursor = m_strIndex[IDX_CURSOR];
    const auto test = [&](char code, int pos) {
        switch (code) {
            case 'a':
                return true;
            case 'c':
                return IsChar(SetChar(pos, compLen));
            case 's':
                return IsSpace(pos, compLen);
            case 'n':
                return IsNumber(pos, compLen);
            case 'b':
                return IsBegging(row.comp, compLen);
            case 'd':
                return IsEnd(compLen);
            case 'm':
                return IsMiddle(compLen);
            case 'e':
                return IsMatch(r);
            case '~':
                return Src(m_wordStart + cursor + 1) == kTildeCode;
            default:
                return IsEqualChar(SetChar(pos, compLen), code);
        }
    };
    const size_t rest = m_rows[r].rest;
    int pos = rest > 0 ? 2 : 1;
    for (const char* c = row.comm + rest; *c;) {
        bool ok = true;
        if (*c == 'x') {
            // Negates c and s; before any other letter it has no effect and the letter goes.
            const char what = c[1];
            if (what == 'c' || what == 's') ok = !test(what, pos);
            c += what ? 2 : 1;
        } else if (*c == 'p') {
            ok = (Src(m_wordStart + cursor - 2) == '-' && Src(m_wordStart + cursor - 1) == '-') ||
                 m_info->prevproc == PREV_PUNCT;
            c += c[1] ? 2 : 1;
        } else {
            ok = test(*c, pos);
            ++c;
        }
        if (!ok) return false;
        pos = 2;
    }
    return true;
}

bool CRevTransEng::IsPassedOver(int r) const {
    const RowInfo& info = m_rows[r];
    const int cursor = m_strIndex[IDX_CURSOR];
    const ptrdiff_t after = m_wordStart + cursor + static_cast<ptrdiff_t>(info.compLen);
    // A defended wordsign before a full-width Latin or a Greek letter (there a letter has no
    // letter sign, and the forward translator writes no one-cell wordsign).
    if (info.wholeWord && Src(after) == BRL_EXTENSION && Defended(r) &&
        ((Src(after + 1) == 0xA3 && Src(after + 2) >= 0xC1 && Src(after + 2) <= 0xFA) ||
         (Src(after + 1) == 0xA5 && Src(after + 2) >= 0xC1 && Src(after + 2) <= 0xF8))) {
        return true;
    }
    switch (info.pass) {
        case PASS_COMMA_N:
            if (cursor >= 3 && std::memcmp(m_word + cursor - 3, "brl", 3) == 0) return true;
            break;
        case PASS_DASH:
            if (Cell(cursor + 1) == ';') return true;
            break;
        case PASS_AC:
            if (Cell(cursor - 1) == '\\') return true;
            // ac ending a longer word is its letters (cardiac): the forward translator writes
            // according there in letters.
            if (std::strcmp(engtblbuf[r].comm, "cd") == 0) return true;
            break;
        default:
            break;
    }
    // A one-letter wordsign before a full stop and a letter written in English cells (an
    // initial: the forward translator writes its own initials as upper-case cells).
    return info.initial && Src(after) == '4' && IsAsciiLetter(Src(after + 1));
}

// The two sides differ in kind: position 1 gives a character of text, another position a cell not
// yet read. Nothing there counts as a space, so xc holds at the start of a word.
char CRevTransEng::SetChar(int pos, size_t compLen) const {
    if (pos == 1) {
        const char last = LastWritten();
        return last ? last : ' ';
    }
    const char next = NextCell(static_cast<size_t>(m_strIndex[IDX_CURSOR]) + compLen);
    return next ? next : ' ';
}

bool CRevTransEng::IsChar(char c) {
    return IsAsciiLetter(BYTE(c)) || IsAsciiDigit(BYTE(c));
}

bool CRevTransEng::IsSpace(int pos, size_t compLen) const {
    BYTE c;
    if (pos == 1) {
        c = BYTE(SetChar(1, compLen));
    } else {
        const int state = m_strIndex[IDX_STATE];
        // The right side is found from the word's start, not from the cursor: in ,5 the capital
        // sign adds 1, so the byte at word start + 2 is tested.
        const int signs = state == ST_CAPITAL_NEXT ? 1 : state == ST_CAPITAL_WORD ? 2 : 0;
        c = Src(m_wordStart + static_cast<ptrdiff_t>(compLen) + signs);
    }
    return (c == ' ' || c == '\n' || c == '\r' || c == 0) && m_info->prevproc < PREV_PUNCT;
}

bool CRevTransEng::IsNumber(int pos, size_t compLen) const {
    const char c = SetChar(pos, compLen);
    return pos == 1 ? IsAsciiDigit(BYTE(c)) : IsDigitLetter(c);
}

inline bool CRevTransEng::IsTPC(const char* str, size_t n, size_t i, bool sAfterApostrophe) {
    if (i >= n) return true;
    const BYTE c = BYTE(str[i]);
    const char prev = i > 0 ? str[i - 1] : 0;
    switch (kClosing.how[c]) {
        case CLOSES:
            return true;
        case CLOSES_BUT_AFTER_9:
            return prev != '9';
        case CLOSES_AFTER_APOSTROPHE:
            return sAfterApostrophe && prev == '\'';
        default:
            return false;
    }
}

// Length of the word without its closing cells. For x's it is 1 with sAfterApostrophe, as s and
// then the apostrophe come off, and 3 without it.
size_t CRevTransEng::SetEndPosition(const char* str, size_t n, bool sAfterApostrophe) {
    size_t k = n;
    while (k > 0 && IsTPC(str, n, k - 1, sAfterApostrophe)) --k;
    return k;
}

// Steps back over the indicator cells that set the current state, taking them to stand directly
// before the cursor: in ,,2 the cursor is 2 and the result 0. It can be negative in a continued
// piece, which IsBegging rejects.
int CRevTransEng::CorrectedCursor() const {
    int signs = 0;
    switch (m_strIndex[IDX_STATE]) {
        case ST_NUMBER:
        case ST_CAPITAL_NEXT:
        case ST_LETTER:
            signs = 1;
            break;
        case ST_CAPITAL_WORD:
        case ST_LETTER_CAPITAL:
            signs = 2;
            break;
        case ST_LETTER_CAPITAL_WORD:
            signs = 3;
            break;
        default:
            break;
    }
    return m_strIndex[IDX_CURSOR] - signs;
}

bool CRevTransEng::IsBegging(const char* comp, size_t compLen) const {
    const int cursor = m_strIndex[IDX_CURSOR];
    const int o = CorrectedCursor();
    const size_t t = SetEndPosition(m_word, m_wordLen, true);
    if (o < 0 || t < static_cast<size_t>(o)) return false;
    if (cursor != 0 && t > 0 && o > 0 && IsTPC(m_word, m_wordLen, static_cast<size_t>(o) - 1, true))
        return true;
    const int prev = m_info->prevproc;
    if (prev != PREV_START && prev != PREV_SPACE && prev != PREV_PUNCT && prev != PREV_HANGUL) {
        return false;
    }
    if (m_bContinued) return false;
    const size_t hay = t > 0 ? t : m_wordLen;
    return static_cast<size_t>(cursor) + compLen <= hay &&
           std::memcmp(m_word + cursor, comp, compLen) == 0;
}

bool CRevTransEng::IsEnd(size_t compLen) const {
    // The sequence at the cursor is the last of the core, or only an ending follows it
    // (boyfriend's, could've).
    if (m_bCut) return false;
    const size_t cursor = static_cast<size_t>(m_strIndex[IDX_CURSOR]);
    const size_t t = m_coreEnd;
    return cursor + compLen == t ||
           (cursor + compLen < t && IsEnding(m_word + cursor + compLen, t - cursor - compLen));
}

bool CRevTransEng::IsMiddle(size_t compLen) const {
    const size_t after = static_cast<size_t>(m_strIndex[IDX_CURSOR]) + compLen;
    bool closing;
    if (after < m_wordLen || !m_bCut) {
        // A cell that could close the word closes it only in the run that ends it (the ea
        // before the time sign of teatime is inside the word).
        closing = IsTPC(m_word, m_wordLen, after, false) && after >= m_coreEnd;
    } else {
        const char pair[2] = {Cell(static_cast<ptrdiff_t>(after) - 1), NextCell(after)};
        closing = IsTPC(pair, 2, 1, false);
    }
    return IsAsciiLetter(BYTE(LastWritten())) && !closing;
}

bool CRevTransEng::IsMatch(int r) const {
    const char* comp = engtblbuf[r].comp;
    const size_t compLen = m_rows[r].compLen;
    const int state = m_strIndex[IDX_STATE];
    if (state == ST_LETTER || state == ST_LETTER_CAPITAL || state == ST_LETTER_CAPITAL_WORD) {
        return false;
    }
    const size_t cursor = static_cast<size_t>(m_strIndex[IDX_CURSOR]);
    if (cursor >= m_wordLen || m_bCut || m_bContinued) return false;
    const char* rest = m_word + cursor;
    size_t core = cursor == 0 ? m_coreEndS : SetEndPosition(rest, m_wordLen - cursor, true);
    const ptrdiff_t at = m_wordStart + static_cast<ptrdiff_t>(cursor);  // input index of the cell
    const char cell = rest[0];

    // The word's capital or letter signs stand between it and a mark before it.
    const ptrdiff_t lead = at - (static_cast<ptrdiff_t>(cursor) - CorrectedCursor());
    if (core == 1 && IsAsciiLetter(BYTE(cell))) {
        const BYTE next = Src(at + 1);
        // Between marks the forward translator writes a letter with its letter sign, so there
        // the cell alone is the word; after an apostrophe it writes the letter bare and no
        // one-cell wordsign.
        if (Src(lead - 1) == PunctCode('\'')) return false;
        const bool markBefore = InSet(LastWritten(), kMarksWritten);
        const bool markAfter =
            (InSet(char(next), kClosingCellsAfter) && (next != '-' || !IsDefendLetter(cell))) ||
            IsCodeOf(next, kMarkCodes);
        if (markBefore && markAfter) return false;
        if (Src(lead - 2) == BRL_UNDEFINED && Src(lead - 1) == BRL_UNDEFINED_CLOSE) return false;
        // A capital initial with its full stop in English cells (the forward translator
        // writes an initial as an upper-case cell).
        if ((state == ST_CAPITAL_WORD || state == ST_CAPITAL_NEXT) && next == '4') return false;
    }

    if (Src(at + 1) == '-' && IsDefendCell(cell)) return true;
    // The core is the sequence; the sequence may also take closing cells (the 's of it's).
    if (core > compLen && std::memcmp(rest, comp, compLen) == 0 &&
        IsEnding(rest + compLen, core - compLen)) {
        core = compLen;  // the word and an ending (could've)
    }
    if (core == 0 || core > compLen || std::memcmp(rest, comp, core) != 0) return false;
    // The forward translator writes a whole word that it does not keep away from marks,
    // digits and Hangul wherever the word stands (its letters alone take a letter sign),
    // except a one-cell sign after a number.
    if (core == compLen && !Defended(r)) {
        return compLen > 1 || m_info->prevproc < PREV_NUMBER;
    }
    // The forward translator keeps a defended wordsign away from a digit and from the signs
    // of computer text after it, and from a number or an at sign before it.
    const BYTE after = Src(at + static_cast<ptrdiff_t>(core));
    if (after == kTildeCode && core == 1 && IsDefendLetter(cell)) return true;
    if (IsDigitCode(after) || after == '_' || after == BRL_KOREAN_NUMSIGN ||
        (IsPunctCode(after) && IsComputerSign(BYTE(PunctChar(after))))) {
        return false;
    }
    const BYTE before = Src(lead - 1);
    if (before == BRL_KOREAN_NUMSIGN || IsDigitCode(before) || before == PunctCode('@')) {
        return false;
    }
    const char wordFirst = m_word[0];
    const BYTE inputFirst = Src(m_wordStart);
    // After a number a single cell is a letter (the forward translator writes no one-cell
    // wordsign there).
    if (BYTE(wordFirst) == inputFirst) return m_info->prevproc < PREV_NUMBER || compLen > 1;
    // Changed by normalization, not by a letter sign.
    static const char kNormalized[][2] = {
        {'\\', '|'}, {'@', '`'}, {'[', '{'}, {']', '}'}, {'^', '~'}};
    for (const auto& pair : kNormalized) {
        if (wordFirst == pair[0] && inputFirst == BYTE(pair[1])) return true;
    }
    return false;
}
