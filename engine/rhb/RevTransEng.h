// English backward translation: English cells to Latin text, one word per call.
//
// Grade 1 reads contracted braille: at each position of the word the first row of the
// backward English table whose cells match and whose condition holds is taken, and indicator
// rows (number, capital, letter, ASCII) switch a comparison state. Grade 0 reads uncontracted
// braille (letters and the capital and letter signs); grade 2 copies the cells.
#ifndef BRAILLE_ENGINE_RHB_REVTRANSENG_H
#define BRAILLE_ENGINE_RHB_REVTRANSENG_H

#include <cstddef>
#include <cstdint>

#include "BrailleCode.h"
#include "ByteIO.h"
#include "RevEngTable.h"
#include "Types.h"

class CRevTransMain;

class CRevTransEng {
public:
    // Sizes of the driver's working buffers, terminator included. A longer word is read as
    // several words; a word whose text would not fit is cut there and the rest read anew.
    static constexpr size_t kCurrWordSize = 2000;
    static constexpr size_t kConvWordSize = 4000;

    CRevTransEng() = default;
    virtual ~CRevTransEng() = default;

    void SetRevTransmain(CRevTransMain* imsiRevTrans) { NewRevTransmain = imsiRevTrans; }
    // The first-cell index (MakeEngIndex), read as it is now; without one the built-in copy is
    // used.
    void SetRevEngInit(void* pPt);
    // The index handed over; null when the built-in copy is used.
    const IdxEngTable* GetRevEngInit() const { return idxtblbuf; }
    void EngInit() {}

    // Translates the English word at the start of src and appends its text to des. mCurrWord
    // (kCurrWordSize bytes), mConvWord (kConvWordSize bytes) and strIndex (6 ints) are the
    // driver's working buffers. Returns the input bytes consumed; 0 declines the position
    // (src does not start with an English cell), which the driver then offers to its chain.
    int TransEnglish(const CByteReader& src, CByteWriter& des, passinfo* info, char* mCurrWord,
                     char* mConvWord, int* strIndex);

    BOOL m_bYakja = false;  // contractions are read (grade 1)
    CRevTransMain* NewRevTransmain = nullptr;
    passinfo* m_info = nullptr;

private:
    // One word: finds it from strIndex[0] on and copies its cells into mCurrWord (for the
    // table, m_bYakja, in the table's form). Returns the input index at which it starts.
    int FindCurrWord();
    // Translates mCurrWord by the table into mConvWord.
    // Reads a word of joined wordsigns (and the, for of the, ...); false when it is none.
    bool ReadJoinedWords();
    void ConvEngByTbl();
    // Reads mCurrWord from the cursor to its end (or a stop): at each position the first row
    // that matches and whose condition holds writes its text; a cell no row takes, itself.
    void ReadByTable();
    // The cells of the word from cursor on that the rows' keys are matched against in state.
    uint32_t Window(int cursor, int state) const;
    // The same near the end of the cell buffer, in a state that compares more than one cell.
    uint32_t WindowAtEnd(int cursor) const;
    // Uncontracted reading: writes the cell at the cursor (with the sign before it) and moves on.
    void ReadUncontracted();
    // What the search needs of each row of engtblbuf, derived from it once.
    struct RowInfo {
        // The first four cells, one per byte from the low one, and the bytes they fill.
        uint32_t key;
        uint32_t mask;
        unsigned char compLen;
        signed char afterWordChar;  // 1 (-1): the condition needs (excludes) a letter or digit
                                    // just written; 0 either
        unsigned char replLen;
        signed char state;   // the comparison state repl names, or -1
        bool special;        // repl names a state and writes nothing
        bool termination;    // repl is "termination"
        unsigned char rest;  // where the condition goes on after that first test
        bool always;         // the condition holds wherever its first test does
        bool wholeWord;      // the condition is "xce"
        bool initial;        // a one-letter wordsign, passed over before a full stop
        bool passedOver;     // IsPassedOver can hold
        unsigned char pass;  // the cells' own IsPassedOver case (PASS_*)
    };
    static const RowInfo* RowInfos();
    // Whether the forward translator keeps the word of row r away from marks, digits and
    // Hangul (the one-letter and the lower wordsigns).
    static bool Defended(int r);
    // Whether the pair lists of the rows (derived from the built-in index) hold for index
    // (null: the built-in copy).
    static bool PairListsFit(const IdxEngTable* index);
    // The first row from r to last whose first cells match window, last + 1 when none.
    static int NextKeyed(const RowInfo* rows, int r, int last, uint32_t window);

    // Whether the condition code of row r holds at the cursor, its first test (afterWordChar,
    // when not 0) known to hold.
    bool IsCorrectIdx(int r) const;
    bool IsPassedOver(int r) const;
    void SetNextCompare(int r);
    // Writes the text of row r (or of the single cell ch when r is negative) by the state.
    void ConvWord(int r, char ch, int rowStart);

    // Neighbour of the sequence at the cursor: pos 1 before it, 2 after it.
    char SetChar(int pos, size_t compLen) const;
    static bool IsChar(char c);
    bool IsSpace(int pos, size_t compLen) const;
    bool IsNumber(int pos, size_t compLen) const;
    static bool IsEqualChar(char neighbour, char c) { return neighbour == c; }
    bool IsBegging(const char* comp, size_t compLen) const;
    bool IsEnd(size_t compLen) const;
    bool IsMiddle(size_t compLen) const;
    bool IsMatch(int r) const;
    // Whether cell i of the n cells str closes a word; sAfterApostrophe counts an s after an
    // apostrophe as closing.
    static bool IsTPC(const char* str, size_t n, size_t i, bool sAfterApostrophe);
    // Length of the core of the n cells str: without its last run of closing cells.
    static size_t SetEndPosition(const char* str, size_t n, bool sAfterApostrophe);

    // The cursor less the indicator cells the state has read.
    int CorrectedCursor() const;
    // Byte of the input at index i of this call (i may be negative: bytes before the call).
    BYTE Src(ptrdiff_t i) const;
    // Cell i of the word, or 0 outside it.
    char Cell(ptrdiff_t i) const;
    // Cell i of the word, or past its end the cell that follows a cut piece (0 otherwise).
    char NextCell(size_t i) const;
    // The last character of the word's text so far (0 before the first).
    char LastWritten() const { return m_convLen > 0 ? m_conv[m_convLen - 1] : m_lastChar; }
    // Appends the pending spaces and mConvWord to the output and empties mConvWord. False
    // (and false from then on) when it does not fit.
    bool Flush();
    void Emit(char c);
    void Emit(const char* text, size_t n);

    const IdxEngTable* idxtblbuf = nullptr;
    const RowInfo* m_rows = RowInfos();
    bool m_bPairLists = PairListsFit(nullptr);  // they hold for idxtblbuf

    // The word being read; set up by TransEnglish for the duration of one call.
    CByteReader m_input;          // the whole input of the translation
    ptrdiff_t m_origin = 0;       // index in m_input of the call's first byte
    ptrdiff_t m_srcLen = 0;       // bytes from the call's first byte to the end of the input
    const BYTE* m_src = nullptr;  // the call's first byte
    int m_wordStart = 0;          // input index (from the call's first byte) of the word
    char* m_word = nullptr;
    size_t m_wordLen = 0;
    size_t m_coreEnd = 0;   // the word without its closing cells ('s not closing)
    size_t m_coreEndS = 0;  // the same, 's closing
    char* m_conv = nullptr;
    size_t m_convLen = 0;
    int* m_strIndex = nullptr;
    CByteWriter* m_des = nullptr;
    size_t m_pendingSpaces = 0;  // spaces before the word, not written yet
    char m_lastChar = 0;         // last character of the word's text already written out
    bool m_bFlushed = false;     // part of the word's text is written out
    bool m_bFlushFailed = false;
    bool m_bCut = false;        // the word goes on past the cell buffer
    bool m_bContinued = false;  // this piece goes on from a cut one
};

#endif  // BRAILLE_ENGINE_RHB_REVTRANSENG_H
