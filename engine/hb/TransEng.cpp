#include "TransEng.h"

#include <cstring>

#include "RevEngTable.h"
#include "StringUtils.h"
#include "Transmain.h"

namespace {

bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
char ToLower(char c) {
    return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
char ToUpper(char c) {
    return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}
bool StartsWith(const char* s, const char* prefix) {
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}
bool Equals(const char* s, const char* t) {
    return std::strcmp(s, t) == 0;
}
bool IsLetterOrDigit(BYTE b) {
    return IsAsciiLetter(b) || IsAsciiDigit(b);
}
bool IsOneOf(const char* word, std::initializer_list<const char*> words) {
    for (const char* w : words) {
        if (Equals(word, w)) return true;
    }
    return false;
}
// Whether only blanks and line breaks stand from k to the end of src.
bool OnlyBlanksFollow(const CByteReader& src, size_t k) {
    for (; src[k] != 0; ++k) {
        if (src[k] != ' ' && src[k] != '\n' && src[k] != '\r') return false;
    }
    return true;
}
template <size_t Rows, size_t Slot>
const char* FindSlot(const char (&table)[Rows][Slot], const char* word) {
    char lower[CTransEng::kMaxWord + 1];
    const size_t len = std::strlen(word);
    if (len == 0 || len >= sizeof lower) return nullptr;  // no word, or longer than any slot
    std::memcpy(lower, word, len + 1);
    strlwr(lower);
    for (size_t k = 0; k < Rows; ++k) {
        if (table[k][0] == lower[0] && Equals(lower, table[k])) return table[k];
    }
    return nullptr;
}

// The letters of contracted cells, for the cells the short forms use.
bool LettersOfCells(const char* cells, char* out, size_t size) {
    size_t n = 0;
    for (const char* c = cells; *c; ++c) {
        const char* letters = *c == '*'                   ? "ch"
                              : *c == '/'                 ? "st"
                              : *c == '%'                 ? "sh"
                              : *c == '?'                 ? "th"
                              : *c == ':'                 ? "wh"
                              : (*c == ']' || *c == '}')  ? "er"
                              : (*c == '\\' || *c == '|') ? "ou"
                              : *c == '"' && c[1] == 'o'  ? "one"
                                                          : nullptr;
        if (*c == '"' && c[1] == 'o') ++c;
        char one[2] = {*c, 0};
        if (!letters) {
            if (!IsLower(*c)) return false;
            letters = one;
        }
        const size_t k = std::strlen(letters);
        if (n + k >= size) return false;
        std::memcpy(out + n, letters, k);
        n += k;
    }
    out[n] = 0;
    return true;
}

// The rows of short forms (about ab, much m*): their cells, read as letters, are a letter group
// that standing alone takes the letter sign.
struct ShortForms {
    bool row[ENG_TABLE_ROWS] = {};
    ShortForms() {
        for (int r = 0; r < ENG_TABLE_ROWS; ++r) {
            const engtablet& t = engtablebuf[r];
            char letters[CTransEng::kMaxWord + 1];
            // (One-cell group signs such as sh and st are no short forms.)
            row[r] = (t.type == ENG_ANYWHERE || t.type == ENG_START) && t.match[1] != 0 &&
                     t.replace[0] != 0 && t.replace[1] != 0 && !Equals(t.match, t.replace) &&
                     LettersOfCells(t.replace, letters, sizeof letters) &&
                     CTransEng::IsYak(letters) != nullptr;
        }
    }
};
bool IsShortFormRow(int row) {
    static const ShortForms forms;
    return row >= 0 && row < ENG_TABLE_ROWS && forms.row[row];
}

// Whether the backward table reads a word beginning with word[0..end) as one compound
// (hereafter, roundabout, letterbomb, couldn't): a row not after a letter whose text begins
// the word (is the word, for a row of the whole word) and takes in the short form that ends
// at end.
bool ReadAsCompound(const char* word, size_t end) {
    for (const RevEngTable& r : engtblbuf) {
        const bool whole = Equals(r.comm, "xce");
        if (!whole && !Equals(r.comm, "xca") && !Equals(r.comm, "xcb")) continue;
        const size_t n = std::strlen(r.repl);
        if (n < end) continue;
        size_t k = 0;
        while (k < n && word[k] != 0 && ToLower(word[k]) == r.repl[k]) ++k;
        if (k == n && (!whole || word[k] == 0)) return true;
    }
    return false;
}

// Whether the backward table would read the cells at the start of a word (after its capital
// signs) as the beginning of a compound that the word is not (nonsuch in nonscheduled): of
// the rows of two cells or more that those cells begin with, in table order, the first that
// can stand at the start of a word is one not after a letter, with any cells after it, whose
// text does not begin the word, or one of the whole word whose text is not the word.
struct CompoundRows {
    // The rows of at least two cells, by their first two cells (printable ASCII), in table
    // order: those of cells a b are rows[start[k] .. start[k + 1]) for k = Key(a, b).
    static constexpr int kCells = 0x7F - 0x21;
    static int Key(BYTE a, BYTE b) {
        const unsigned i = a - 0x21u, j = b - 0x21u;
        return i < unsigned{kCells} && j < unsigned{kCells} ? int(i) * kCells + int(j) : -1;
    }
    uint16_t start[kCells * kCells + 1] = {};
    short rows[REV_ENG_ROWS] = {};
    CompoundRows() {
        // Counted by key, placed in table order with start[k] as the cursor of key k, which
        // leaves it at the start of key k + 1: shifted by one at the end.
        const auto keyOf = [](const RevEngTable& row) {
            return row.comp[0] != 0 ? Key(BYTE(row.comp[0]), BYTE(row.comp[1])) : -1;
        };
        for (const RevEngTable& row : engtblbuf) {
            if (keyOf(row) >= 0) ++start[keyOf(row) + 1];
        }
        for (int k = 0; k < kCells * kCells; ++k) start[k + 1] += start[k];
        for (int r = 0; r < REV_ENG_ROWS; ++r) {
            const int k = keyOf(engtblbuf[r]);
            if (k >= 0) rows[start[k]++] = static_cast<short>(r);
        }
        for (int k = kCells * kCells; k > 0; --k) start[k] = start[k - 1];
        start[0] = 0;
    }
};

bool MisreadAsCompound(const CByteWriter& des, size_t start, const char* word) {
    static const CompoundRows compounds;
    size_t at = start;
    while (at < des.size() && des[static_cast<ptrdiff_t>(at)] == ',') ++at;
    if (at + 1 >= des.size()) return false;
    const int key =
        CompoundRows::Key(des[static_cast<ptrdiff_t>(at)], des[static_cast<ptrdiff_t>(at + 1)]);
    if (key < 0) return false;
    const size_t cells = des.size() - at;
    for (int i = compounds.start[key]; i < compounds.start[key + 1]; ++i) {
        const RevEngTable& row = engtblbuf[compounds.rows[i]];
        const size_t n = std::strlen(row.comp);
        if (n > cells) continue;
        size_t k = 2;
        while (k < n && des[static_cast<ptrdiff_t>(at + k)] == static_cast<BYTE>(row.comp[k])) ++k;
        if (k < n) continue;
        if (row.comm[0] == 'c') continue;  // needs a letter before it
        const bool whole = Equals(row.comm, "xce");
        if (whole && n < cells) continue;  // the whole word only
        if (!whole && !Equals(row.comm, "xca") && !Equals(row.comm, "xcb")) return false;
        size_t m = 0;
        while (row.repl[m] != 0 && ToLower(word[m]) == row.repl[m]) ++m;
        if (whole) return row.repl[m] != 0 || word[m] != 0;  // andwith is no "and with"
        return row.repl[m] != 0 && row.repl[m] != ' ';       // (into takes its space)
    }
    return false;
}

// Whether the backward table reads the cells of a row at the end of a longer word as the row's
// text (letter in newsletter, children in grandchildren).
bool ReadAtEnd(const engtablet& r) {
    for (const RevEngTable& b : engtblbuf) {
        if (Equals(b.comm, "cd") && Equals(b.comp, r.replace) && Equals(b.repl, r.match))
            return true;
    }
    return false;
}

// Whether a full-width Latin or a Greek letter stands at e (before it a letter takes no letter
// sign).
bool WideLetterAt(const CByteReader& src, size_t e) {
    const BYTE c = src[e], next = src[e + 1];
    return (c == 0xA3 && ((next >= 0xC1 && next <= 0xDA) || (next >= 0xE1 && next <= 0xFA))) ||
           (c == 0xA5 && next >= 0xC1 && next <= 0xF8);
}

}  // namespace

// State of one call: the word, the position in it and the flags that live for the call.
struct CTransEng::WordState {
    WordState(const CByteReader& s, CByteWriter& d, passinfo* i) : src(s), des(d), info(i) {}

    const CByteReader& src;
    CByteWriter& des;
    passinfo* info;
    char word[kMaxWord + 1] = {};
    int n = 0;
    int pos = 0;
    char wordcap = 0;
    bool contracted = false;
    bool letterSigned = false;
    bool signWritten = false;  // a letter sign stands before the word: one cell per row
    bool joiningSign = false;  // the word is written as a joining wordsign
    bool follow = false;       // another word or the end of the text follows a candidate
    bool nextLetter = false;   // a space and a letter follow a candidate
    int refusals = 0;          // lower-sign refusals so far
    size_t start = 0;          // des.size() at the start of the call
};

// --- The word ------------------------------------------------------------------------------

int CTransEng::getwordstr(const CByteReader& src, char* des, size_t desSize, int /*grade*/) {
    if (!des || desSize == 0) return 0;
    // Leaves room for the terminator. A longer word is cut here and its remainder stays in the
    // source.
    const size_t limit = desSize - 1 < static_cast<size_t>(kMaxWord) ? desSize - 1 : kMaxWord;
    size_t n = 0;
    for (; n < limit; ++n) {
        const BYTE b = src[n];
        if (IsAsciiLetter(b) || b == '\'') {
            des[n] = static_cast<char>(b);
        } else if (b == '`') {
            // One byte replaces one byte, so an offset in the word is also an offset in the
            // source.
            des[n] = '\'';
        } else {
            break;
        }
    }
    // A closing apostrophe is left in the source: "dogs'" gives "dogs" and 4. An apostrophe on its
    // own is kept, with length 1.
    if (n >= 2 && des[n - 1] == '\'') --n;
    des[n] = 0;
    return static_cast<int>(n);
}

// Gives 0 when the first character is no capital, 1 for a single capital or a capital with a
// lower-case letter somewhere after it ("The", "McD"), and 2 when no lower-case letter follows
// ("TO", "I'M").
char CTransEng::checkcapstatus(const char* str) {
    if (!str || !IsUpper(str[0])) return 0;
    if (str[1] == 0) return 1;
    for (const char* p = str + 1; *p; ++p) {
        if (IsLower(*p)) return 1;
    }
    return 2;
}

// Switches the state to English and writes no cells. With locmode already 0, glomode keeps its
// value.
unsigned long CTransEng::TransMode(const CByteReader&, CByteWriter&, passinfo* info) {
    if (info->locmode != 0) info->locmode = info->glomode = 0;
    return 0;
}

// --- Tables --------------------------------------------------------------------------------

int CTransEng::FirstRow(int first, int second) const {
    if (first < 0 || first >= ENG_INDEX_SIZE || second < 0 || second >= ENG_INDEX_SIZE) return -1;
    // An absent pair gives 0, which is also a real row. engsearch sorts this out by comparing the
    // pair of row 0 with the one asked for, and fails at once if they differ.
    return Index()[first][second];
}

// Searches from *index on and, on success, stores the matching row there and returns the match
// length. To go on after a refused row the caller adds 1 to *index and calls again; on failure
// *index is unchanged.
int CTransEng::engsearch(const char* str, int first, int second, int* index) const {
    if (!str || !index) return -1;
    for (int row = *index; row >= 0 && row < ENG_TABLE_ROWS; ++row) {
        int f, s;
        EngRowPair(row, &f, &s);
        if (f != first || s != second) break;  // the group ends (or never began here)
        // str starts with the match when they agree up to the match's end.
        const char* match = engtablebuf[row].match;
        // Stops at the end of str as well, since a zero there differs from the nonzero match
        // character.
        size_t len = 0;
        while (match[len] != 0 && str[len] == match[len]) ++len;
        if (match[len] == 0) {
            *index = row;
            return static_cast<int>(len);
        }
    }
    return -1;
}

// Binary search for the whole word, so betable must stay strictly ascending in strcmp order; a
// misplaced row could hide others.
int CTransEng::FindIndex(const char* pWord) {
    if (!pWord) return -1;
    int low = 0, high = ENG_BETABLE_ROWS - 1;
    while (low <= high) {
        const int probe = (low + high) / 2;
        const int cmp = std::strcmp(pWord, betable[probe]);
        if (cmp == 0) return probe;
        if (cmp < 0)
            high = probe - 1;
        else
            low = probe + 1;
    }
    return -1;
}

const char* CTransEng::IsYak(const char* wordstr) {
    return wordstr ? FindSlot(YakTB, wordstr) : nullptr;
}
const char* CTransEng::IsDefendYak(const char* wordstr) {
    return wordstr ? FindSlot(DefendYakTB, wordstr) : nullptr;
}
const char* CTransEng::IsDefendLowYak(const char* wordstr) {
    return wordstr ? FindSlot(DefendlowYakTB, wordstr) : nullptr;
}

// --- Acceptance ----------------------------------------------------------------------------

// Whether a wordsign ending the word before c may stand: not next to Hangul, digits or the
// signs of computer text. lowerSign adds the checks of the lower wordsigns.
bool CTransEng::DefendedWordsign(const WordState& w, BYTE c, size_t e, bool lowerSign) const {
    const CByteReader& src = w.src;
    const int prevproc = w.info->prevproc;
    if (c == ' ' && IsHangulLeadByte(src[e + 1])) return false;
    if (IsAsciiPunct(c) && src[e + 1] == ' ' && IsHangulLeadByte(src[e + 2])) return false;
    if (prevproc == PREV_HANGUL) return false;
    if ((prevproc == PREV_SPACE || prevproc == PREV_PUNCT) && NewTransmain &&
        NewTransmain->IsPrevHangle(true))
        return false;
    if (IsAsciiDigit(c) || IsComputerSign(c)) return false;
    if (lowerSign) {
        if (IsHangulLeadByte(c)) return false;
        if (NewTransmain && NewTransmain->prevSrcIndex == 0 && NewTransmain->IsHanglePara())
            return false;
    }
    return true;
}

bool CTransEng::Accept(WordState& w, int row, int m) const {
    const engtablet& r = engtablebuf[row];
    const int t = r.type;
    const CByteReader& src = w.src;
    passinfo* info = w.info;
    const int prevproc = info->prevproc;
    const size_t e = static_cast<size_t>(w.pos + m);
    const BYTE c = src[e];
    const bool atStart = w.pos == 0 && prevproc != PREV_ENGLISH;
    const bool endsWord = !IsAsciiLetter(c);

    if (c == 0 || (w.contracted && c == ' ' && IsLetterOrDigit(src[e + 1]))) w.follow = true;
    if (c == ' ' && IsAsciiLetter(src[e + 1])) w.nextLetter = true;
    const bool joinedBefore = (info->flags & ENG_FLAG_JOINED) != 0;

    // After a letter sign the cells are read one by one: no wordsign, no contraction of more
    // than one cell and no lower cell to begin the word (it would read as a mark). The
    // endings (the apostrophe rows) read cell by cell as they are.
    if (w.signWritten && row >= ENG_ROW_FIRST_LETTER &&
        (t == ENG_WORD || t == ENG_LOWER_WORD || t == ENG_JOINING || row == ENG_ROW_BE ||
         r.replace[0] == 0 || r.replace[1] != 0 ||
         (w.pos == 0 && IsAsciiDigit(static_cast<BYTE>(r.replace[0])))))
        return false;

    // 1. Position in the word.
    if (atStart) {
        if (row < ENG_ROW_FIRST_LETTER || t == ENG_INSIDE) return false;
        if (t == ENG_NOT_START && !(prevproc == PREV_PUNCT && StartsWith(w.word, "ing")))
            return false;
    } else if (row == ENG_ROW_BE || t == ENG_WORD || t == ENG_START || t == ENG_JOINING ||
               t == ENG_LOWER_WORD || t == ENG_START_PREFIX) {
        return false;
    }

    if (!endsWord) {
        // 2. More letters follow.
        if (row == ENG_ROW_REA || t == ENG_WORD || t == ENG_JOINING) return false;
    } else {
        // 3. The match ends the word.
        if (t == ENG_INSIDE || t == ENG_START_PREFIX) return false;
        if (t == ENG_START && Equals(r.match, "in")) return false;
        if (row == ENG_ROW_BE && joinedBefore) return false;
        if (w.pos == 0 &&
            (Equals(r.match, "by") || Equals(r.match, "to") || Equals(r.match, "into")) &&
            OnlyBlanksFollow(src, e))
            return false;
        info->flags &= ~ENG_FLAG_ARTICLE;
        if (t == ENG_ARTICLE && atStart && !Equals(r.match, "a") && !Equals(r.match, "the") &&
            w.nextLetter)
            info->flags |= ENG_FLAG_ARTICLE;
        if (t == ENG_LOWER_WORD && !(IsDefendLowYak(r.match) && DefendedWordsign(w, c, e, true)))
            return false;
        if (t == ENG_WORD) {
            if (Equals(r.match, "us") && w.wordcap == 2) return false;
            if (IsDefendYak(r.match) && !DefendedWordsign(w, c, e, false)) return false;
            // After an apostrophe, a number, an at sign or right after Hangul a letter is
            // written without its letter sign, so a one-cell wordsign there would read as the
            // letter.
            if (w.pos == 0 && r.replace[1] == 0 &&
                (AfterApostrophe() || prevproc == PREV_NUMBER || prevproc == PREV_HANGUL ||
                 info->prevchar == '@' || WideLetterAt(src, e)))
                return false;
            if ((Equals(r.match, "this") || Equals(r.match, "which")) && prevproc == PREV_PUNCT &&
                info->prevchar == '_')
                return false;
            // Still with a capital before a full stop would read as St.
            if (Equals(r.match, "still") && w.pos == 0 && IsUpper(static_cast<char>(src[0])) &&
                !IsUpper(static_cast<char>(src[1])) && c == '.')
                return false;
        }
    }

    // 4. Joining context: the flag lasts until the next row that gets this far.
    if (joinedBefore) {
        info->flags &= ~ENG_FLAG_JOINED;
        // (Nor were and enough: after the joined word no space would let them read as words.)
        if (endsWord && IsOneOf(r.replace, {"8", "9", "0", "7", "5"})) return false;
    }

    // 5. Lower signs (not after a number either: there they would read as marks).
    if (row == ENG_ROW_BE || t == ENG_LOWER_WORD) {
        if (prevproc == PREV_PUNCT || prevproc == PREV_NUMBER || IsAsciiPunct(c) ||
            (c == ' ' && IsHangulLeadByte(src[e + 1])) || (w.refusals == 0 && c != 0 && c != ' ')) {
            ++w.refusals;
            return false;
        }
    }

    // 6. Joining words.
    if (t == ENG_JOINING) {
        if (prevproc == PREV_NUMBER) return false;
        if (w.follow) {
            info->flags |= ENG_FLAG_JOINED;
            w.joiningSign = !joinedBefore;
            return !joinedBefore;
        }
        info->flags &= ~ENG_FLAG_JOINED;
        return false;
    }

    // 7. Exceptions.
    if (t == ENG_START && Equals(r.match, "unbl") && src.StartsWith(e, "ess", 3)) return false;
    if (t == ENG_START_PREFIX && Equals(r.match, "tabl") && src[e] == 'e' && src[e + 1] != 'a')
        return false;

    // A short form stands only as a word (or before an ending such as 's): inside a longer
    // word its cells would read as letters.
    if (IsShortFormRow(row) && !(atStart && !IsAsciiLetter(c)) && !ReadAsCompound(w.word, e) &&
        !(endsWord && ReadAtEnd(r)))
        return false;

    // according ending a longer word would read as the letters ac (cardiac).
    if (w.pos > 0 && endsWord && std::memcmp(r.match, "according", 10) == 0) return false;

    // 8.
    if (row == ENG_ROW_COM) return info->prevchar == '-' || c == '-' || c == '\'';
    if (row >= ENG_ROW_FIRST_LETTER) return true;
    return IsAsciiLetter(static_cast<BYTE>(info->prevchar)) && endsWord;
}

bool CTransEng::AfterApostrophe() const {
    return NewTransmain && NewTransmain->prevSrcIndex > 0 &&
           NewTransmain->prevSrcChars[NewTransmain->prevSrcIndex - 1] == '\'';
}

// Whether a word of one letter needs the letter sign before it (c follows the letter at e).
bool CTransEng::SingleLetterSign(const WordState& w, int row, BYTE c, size_t e) const {
    const passinfo* info = w.info;
    const BYTE prevchar = static_cast<BYTE>(info->prevchar);
    if (c == '.') return false;  // written in capitals instead
    if (AfterApostrophe()) return false;
    if (info->prevproc == PREV_PUNCT && IsAsciiPunct(c)) {
        if (engtablebuf[row].type != ENG_ANYWHERE || w.letterSigned) return false;
        // Not right after a block of one undefined cell.
        const CByteWriter& des = w.des;
        const ptrdiff_t d = static_cast<ptrdiff_t>(des.size());
        return !(d >= 5 && des[d - 5] == BRL_UNDEFINED && des[d - 4] == BRL_UNDEFINED_OPEN &&
                 des[d - 2] == BRL_UNDEFINED && des[d - 1] == BRL_UNDEFINED_CLOSE);
    }
    if (w.letterSigned) return false;
    if (IsAsciiDigit(prevchar)) return c == '~';
    return !(prevchar == '@' || WideLetterAt(w.src, e));
}

// --- The translator ------------------------------------------------------------------------

unsigned long CTransEng::transenglish(const CByteReader& src, CByteWriter& des, passinfo* info,
                                      int /*prevDesIndex*/) {
    auto done = [&](unsigned long taken, unsigned long written) {
        if (NewTransmain) {
            NewTransmain->srccount = taken;
            NewTransmain->descount = written;
        }
        return written;
    };
    if (!info) return done(0, 0);

    char word[kMaxWord + 1];
    if (getwordstr(src, word, sizeof word, info->grade) == 0) return done(0, 0);
    info->flags &= ~ENG_FLAG_SPACE;
    const passinfo before = *info;
    const size_t start = des.size();
    const size_t logged = NewTransmain ? NewTransmain->StepLogSize() : 0;
    bool signed_ = false;
    unsigned long taken = TranslateWord(src, des, info, false, &signed_);
    // Cells that would read as another word, or as joined words (fora), take the letter sign.
    if (!signed_ && info->grade == 1 && des.size() > start &&
        des[static_cast<ptrdiff_t>(start)] != ';' &&
        (MisreadAsCompound(des, start, word) ||
         (taken == std::strlen(word) &&
          IsJoinedWordsigns(reinterpret_cast<const char*>(des.data()) + start,
                            des.size() - start)))) {
        signed_ = true;
    }
    if (signed_) {
        // Again with the letter sign (TranslateWord also asks for it when the letters before
        // an apostrophe would read as a wordsign or a short form).
        des.Truncate(start);
        *info = before;
        if (NewTransmain) NewTransmain->TruncateStepLog(logged);
        taken = TranslateWord(src, des, info, true, &signed_);
    }
    return done(taken, static_cast<unsigned long>(des.size() - start));
}

unsigned long CTransEng::TranslateWord(const CByteReader& src, CByteWriter& des, passinfo* info,
                                       bool letterSign, bool* needsSign) {
    *needsSign = false;
    auto done = [](unsigned long taken, unsigned long /*written*/) { return taken; };
    WordState w(src, des, info);
    w.start = des.size();
    w.n = getwordstr(src, w.word, sizeof w.word, info->grade);
    const auto written = [&] { return static_cast<unsigned long>(des.size() - w.start); };

    // Copy mode.
    if (info->grade == 2 || (NewTransmain && NewTransmain->m_bLabelerModeStart)) {
        if (NewTransmain) {
            for (int k = 1; k < w.n; ++k) NewTransmain->LogPosition(src.From(k), w.start + k);
        }
        des.PutString(w.word);
        info->prevproc = PREV_ENGLISH;
        return done(static_cast<unsigned long>(w.n), written());
    }

    w.contracted = info->grade == 1;
    w.wordcap = checkcapstatus(w.word);

    // Letter groups that would read as a short form ("St." excepted).
    if (w.contracted && (letterSign || (IsYak(w.word) && !(StartsWith(w.word, "St") &&
                                                           src[1] != 0 && src[2] == '.')))) {
        des.Put(';');
        w.letterSigned = w.signWritten = true;
    }
    // After a number, the letters a-j would read as digits.
    const char first = ToLower(w.word[0]);
    if (info->prevproc == PREV_NUMBER && first >= 'a' && first <= 'j') {
        if (!w.letterSigned) {
            if (w.wordcap != 1) {
                const bool exempt = StartsWith(w.word, "cannot") || StartsWith(w.word, "day") ||
                                    StartsWith(w.word, "ever") || StartsWith(w.word, "father") ||
                                    StartsWith(w.word, "here");
                if (!exempt) {
                    des.Put(';');
                    w.signWritten = true;
                }
            } else if (w.contracted && w.n == 1) {
                des.Put(';');
                w.signWritten = true;
            }
        }
        w.letterSigned = true;
    }
    // The prefix be.
    if (w.contracted && !w.signWritten && StartsWith(w.word, "be")) {
        if (StartsWith(w.word, "benefic")) {
            des.PutString("be");
            w.pos = 2;
        } else if (FindIndex(w.word) != -1) {
            des.Put('2');
            w.pos = 2;
        }
    }
    if (Equals(w.word, "WHO")) {
        des.PutString(",,who");
        return done(3, written());
    }

    while (w.pos < w.n) {
        if (NewTransmain) NewTransmain->LogPosition(src.From(w.pos), des.size());
        char* rest = w.word + w.pos;
        const char cap = checkcapstatus(rest);
        if (info->locmode == 1) TransMode(src, des, info);
        const char* held = "";
        if (cap == 2) {
            des.PutString(",,");
            strlwr(rest);
        } else if (cap == 1) {
            rest[0] = ToLower(rest[0]);
            held = ",";
        }
        if (w.contracted && !w.signWritten && Equals(rest, "table")) {
            des.PutString(held);
            des.PutString("ta#");
            return done(static_cast<unsigned long>(w.pos + 5), written());
        }

        const int f = EngCharRow(rest[0]), s = EngCharRow(rest[1]);
        int row = FirstRow(f, s);
        int m = -1;
        bool accepted = false;
        while (row >= 0 && (m = engsearch(rest, f, s, &row)) > 0) {
            if (Accept(w, row, m)) {
                accepted = true;
                break;
            }
            ++row;
        }
        if (!accepted) {
            if (!IsAsciiLetter(static_cast<BYTE>(rest[0]))) break;  // an apostrophe: stop here
            row = FirstRow(f, 0);
            m = engsearch(rest, f, 0, &row);
            if (m <= 0) break;  // every letter has its one-letter row
        }

        const engtablet& r = engtablebuf[row];
        const size_t e = static_cast<size_t>(w.pos + m);
        const BYTE c = src[e];
        bool upper = false;
        if (w.contracted && w.n == 1 && r.match[1] == 0 && !IsLetterOrDigit(c) && rest[0] != 'a' &&
            rest[0] != 'i' && rest[0] != 'o') {
            if (SingleLetterSign(w, row, c, e)) des.Put(';');
            upper = c == '.';
            info->locmode = 0;
        }
        // A capital N or Y after a letter would read as the contraction ation or ally.
        if (w.contracted && *held && w.pos > 0 &&
            IsAsciiLetter(static_cast<BYTE>(w.word[w.pos - 1])) &&
            (rest[0] == 'n' || rest[0] == 'y'))
            des.Put(';');
        des.PutString(held);
        if (upper)
            des.Put(static_cast<BYTE>(ToUpper(r.replace[0])));
        else
            des.PutString(w.contracted ? r.replace : r.match);
        info->prevproc = PREV_ENGLISH;
        info->prevchar = static_cast<int8_t>(src[static_cast<size_t>(w.pos)]);
        w.pos = static_cast<int>(e);
    }
    if (w.pos == 0) {  // nothing translated (the word began with an unknown ending)
        des.Truncate(w.start);
        return done(0, 0);
    }
    const char* apostrophe = std::strchr(w.word, '\'');
    if (w.contracted && !w.signWritten && apostrophe && apostrophe > w.word) {
        // The letters before an apostrophe that ends the English word, or before an ending
        // ('s), stand alone there: a single letter or a short form's letters need the sign.
        const size_t k = static_cast<size_t>(apostrophe - w.word);
        char part[kMaxWord + 1];
        std::memcpy(part, w.word, k);
        part[k] = 0;
        const char one = ToLower(part[0]);
        *needsSign = (k == 1 && one != 'a' && one != 'i' && one != 'o') || IsYak(part);
    }

    // A word written letter for letter is shown in capitals.
    const size_t n = static_cast<size_t>(w.n);
    if (n != 1 && written() >= n) {
        const size_t from = des.size() - n;
        bool same = true;
        for (size_t k = 0; k < n && same; ++k) {
            same = des[static_cast<ptrdiff_t>(from + k)] == static_cast<BYTE>(ToLower(w.word[k]));
        }
        if (same) {
            des.Truncate(from);
            for (size_t k = 0; k < n; ++k) des.Put(static_cast<BYTE>(ToUpper(w.word[k])));
        }
    }

    const size_t pos = static_cast<size_t>(w.pos);
    info->flags &= ~ENG_FLAG_CAPS_BREAK;
    if (w.wordcap == 2 && (src[pos] == '\'' || src[pos] == '-') && IsAsciiLetter(src[pos + 1]))
        info->flags |= ENG_FLAG_CAPS_BREAK;
    info->prevproc = PREV_ENGLISH;
    info->prevchar = static_cast<int8_t>(src[pos - 1]);
    info->locmode = 0;

    // Joining words take the space after them.
    size_t taken = pos;
    if (w.contracted && src[pos] == ' ' && IsLetterOrDigit(src[pos + 1])) {
        // (A joining word written in letters keeps its space.)
        bool join = w.joiningSign && IsOneOf(w.word, {"by", "to", "into"});
        if (!join && IsOneOf(w.word, {"and", "for", "of", "with"})) {
            char next[kMaxWord + 1];
            getwordstr(src.From(pos + 1), next, sizeof next, info->grade);
            join = IsOneOf(next, {"the", "a", "of", "and"});
        }
        if (join) {
            info->prevproc = PREV_SPACE;
            ++taken;
        }
    }
    return done(static_cast<unsigned long>(taken), written());
}
