// The translation front end: owns both translators and the symbol display converter, keeps the
// host's options, builds the shared table indexes and converts text encodings at the library's
// edge (wide text -> UTF-8 -> KS C 5601 forward; KS C 5601 out backward).
#ifndef BRAILLE_WRAPPER_BRAILLETRANSMAIN_H
#define BRAILLE_WRAPPER_BRAILLETRANSMAIN_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BrailleDisplay.h"
#include "BrailleTransBuho.h"
#include "ByteIO.h"
#include "RevTranslate.h"
#include "StopSignal.h"
#include "Translate.h"
#include "Types.h"

class CBrailleTransMain {
public:
    CBrailleTransMain();
    // Also frees the indexes of a front end that was never closed.
    ~CBrailleTransMain();
    CBrailleTransMain(const CBrailleTransMain&) = delete;
    CBrailleTransMain& operator=(const CBrailleTransMain&) = delete;

    // Resets both translators to option 1 and builds the three indexes unless they exist.
    // The display grade and the other options are kept.
    void OpenTranslator();
    // Frees the indexes and the scratch buffers. The options survive; translating is refused
    // until the next open.
    void CloseTranslator();
    // True between OpenTranslator and CloseTranslator.
    bool IsOpen() const { return m_bOpen; }

    // The stop signal of the calls on this front end (m_cTranslate's): StopTranslate, or
    // Request from another thread, stops the call that runs. Each translating member below is
    // a call of its own on it, or part of the call that runs (the reentrant interface opens a
    // scope around each of its calls); every loop that can run long polls it. A stopped
    // TransForward or TransBackward gives the translation of a prefix of its input, a stopped
    // TransForwardReadDisplay, TransForwardReadDisplay2 or AutoWordWrap into a buffer writes
    // nothing and returns 0, and the operations of the reentrant interface leave a partial
    // result that the caller drops.
    CStopSignal& StopSignal() { return m_cTranslate.m_stop; }
    bool StopRequested() const { return m_cTranslate.m_stop.Requested(); }

    // Text to braille code. Writes min(16 x sInput.size(), nOutputSize) bytes to szOutput: the
    // braille code, zero-terminated, then zeros. The text ends before its first zero character,
    // surrogate or value outside Unicode. Returns the bytes written; 0 (nothing written) for
    // empty text, a null szOutput, nOutputSize <= 0, a front end that is not open, or text too
    // long to allocate for (more than 134,217,727 characters).
    int TransForward(std::wstring sInput, BYTE* szOutput, int nOutputSize);
    // As above, for the nLength characters at sInput (which need no terminator).
    int TransForward(const wchar_t* sInput, size_t nLength, BYTE* szOutput, int nOutputSize);
    // Zero-terminated braille code to KS C 5601 text. Copies the text to szOutput up to its
    // terminator or nOutputSize bytes, adding no zero, and returns the bytes copied; 0 for a
    // null pointer, nOutputSize <= 0, empty input or a front end that is not open.
    int TransBackward(const BYTE* szInput, char* szOutput, int nOutputSize);

    // Stores the grade; the translators get option 1 for grade 1, 2 for 2 and 0 for any other
    // value; the symbol display converter gets the grade itself.
    void SetDisplayGradeofBrl(UINT nDisplayGradeofBrl);
    UINT GetDisplayGradeofBrl() const { return m_nDisplayGradeofBrl; }
    void SetFormatter(BOOL bMode);
    void SetCellCount(int cellcount) { m_nCellCount = static_cast<UINT>(cellcount); }
    void SetFileType(UINT nFileType) { m_nFileType = nFileType; }
    UINT GetFileType() const { return m_nFileType; }

    // The index builders; OpenTranslator calls them.
    int** initeng();
    void* MakeEngIndex();
    void* MakePunIndex();

    // 27 for the apostrophe, 1-26 for 'a'-'z', 0 for anything else: the rows and columns of the
    // forward English index.
    int getindex(char c);

    // --- Wide symbols and Hanja -----------------------------------------------------------
    // Below, a line of braille code is a zero-terminated byte string; positions are byte
    // indexes, and nothing at or past its terminator (or past nLen) is read.

    // Display cells (braille ASCII) of the extension code 0xD6 c1 c2 at ptCursor.x of pszChars:
    // a symbol of rows 0xA1-0xA9 from the wide-symbol table, with blanks and a leading `0` for
    // some operators and currency signs; a Hanja as the cells of its Korean reading, contracted
    // as the braille byte after it asks; a symbol without cells of its own, a kana or a Cyrillic
    // letter as the undefined mark "_e_". Empty for anything else, and for a Hanja while the
    // front end is not open. Any position of a 32-bit x works.
    std::wstring ConvWideBuho(CPoint ptCursor, BYTE* pszChars);
    std::wstring ConvWideBuho(const CByteReader& s, LONG x);
    // The same into cells (cleared first), whose storage serves again.
    void ConvWideBuho(const CByteReader& s, LONG x, std::wstring& cells);
    // The reading (a Hangul syllable) of the Hanja whose two KS C 5601 bytes start at pChar;
    // 0 outside the Hanja rows or for a null pointer. Writes three information lines tagged
    // "ConvWideBuho" to the platform log.
    unsigned short getHanjaString(char* pChar);
    // Forward-translates strData into a new zeroed buffer (1,024 bytes of braille code and a
    // terminator that always stays zero). The caller frees it with delete[].
    HANPCHAR StrToHanBrl(std::wstring strData);
    // Sets the backward translator's option to the display grade itself (2 when m_bAsciiOnly),
    // which stays set, and back-translates strData into a new zeroed buffer (1,024 bytes of
    // KS C 5601 text and a terminator that always stays zero). The caller frees it with delete[].
    HANPCHAR BrlToStr(HANPCHAR strData);
    // BrlToStr for a non-empty strData; otherwise a new empty string. Freed with delete[].
    HANPCHAR HanBrlToHanStr(HANPCHAR strData);
    // The backward translator's option as BrlToStr leaves it.
    void SetBackwardOptionForDisplay();

    // --- Predicates on braille code used while reading the display ---------------------------
    // Each also comes in a form that takes the line already measured, for callers that ask many
    // questions of one line.

    // The unit at nStartPos starts an English passage that touches Korean text. Unless bWide,
    // the byte there must be an English cell outside a marker sequence.
    BOOL IsFirstEng(int nStartPos, BYTE* pszChars, bool bWide);
    BOOL IsFirstEng(const CByteReader& s, int nStartPos, bool bWide);
    // A Hangul cell follows the unit at nStartPos before any further English or punctuation.
    BOOL IsLastEng(int nStartPos, BYTE* pszChars, bool bWide);
    BOOL IsLastEng(const CByteReader& s, int nStartPos, bool bWide);
    // The digit code at pCurrX needs the number sign.
    BOOL IsNumberSign(BYTE* pszChars, int pCurrX);
    BOOL IsNumberSign(const CByteReader& s, int pCurrX);
    // False for the bytes a number continues across with one number sign: digit codes, the
    // comma, hyphen, full stop and colon (codes and ASCII); true for every other byte.
    BOOL IsAddNumberSignAfterBuho(int ch);
    // The English cell at nStartPos read as a punctuation mark of English braille: its
    // punctuation code, or 0. For some marks sLogic receives their Korean-braille cells.
    TCHAR IsLogicPun(int nStartPos, BYTE* pszChars, std::wstring& sLogic);
    TCHAR IsLogicPun(const CByteReader& s, int nStartPos, std::wstring& sLogic);
    // The byte at nStartPos belongs to a marker sequence.
    BOOL IsSpecialChar(int nStartPos, BYTE* pszChars);
    // A `,,` run of capitals is open in the word before p.
    BOOL CheckUpper(HANPCHAR szInput, int p);
    BOOL CheckUpper(const CByteReader& s, int p);
    // The word holding p contains no archaic Hangul letter (wide codes 0xD6 0xA4 ...).
    BOOL CheckWord(HANPCHAR szInput, int p, int nLen);
    BOOL CheckWord(const CByteReader& s, int p);
    // The wide letter at p belongs to a word of wide letters.
    BOOL CheckWordEnglish(HANPCHAR szInput, int p, int nLen);
    BOOL CheckWordEnglish(const CByteReader& s, int p);
    // A wide Latin or Greek letter ends just before p.
    BOOL CheckEngPrevWide(HANPCHAR szInput, int p, int nLen);
    BOOL CheckEngPrevWide(const CByteReader& s, int p);
    // A wide Latin or Greek letter follows p directly.
    BOOL CheckEngNextWide(HANPCHAR szInput, int p, int nLen);
    BOOL CheckEngNextWide(const CByteReader& s, int p);
    // Walking back over ASCII and full-stop codes from p reaches a wide Latin or Greek letter.
    BOOL CheckEngPrevWideContinue(HANPCHAR szInput, int p);
    BOOL CheckEngPrevWideContinue(const CByteReader& s, int p);

    // --- Display reading and word wrap --------------------------------------------------------
    // Braille code (zero-terminated) becomes display text: one braille-ASCII byte per display
    // cell, control bytes passed through. The mathematics and undefined-cell markers set
    // m_bMath and m_bUndefined while reading; both last from one call to the next until a
    // closing marker or OpenTranslator clears them.

    // The display text of the unit at nStartPos of szInput, in a new zero-terminated buffer
    // that the caller frees with delete[] (empty when the unit shows nothing or nStartPos lies
    // outside the string). On return nStartPos is the unit's last byte. nLineLength is the
    // length of the string; a larger value is taken as the string's own length.
    char* TransForwardReadData(BYTE* szInput, int& nStartPos, int nLineLength);
    // The display text of the whole of szInput into szOutput: at most nOutputSize bytes, no
    // terminator added. Returns the bytes written; 0 for a null pointer, empty input or
    // nOutputSize <= 0 (the markers read still take effect).
    int TransForwardReadDisplay(const BYTE* szInput, BYTE* szOutput, int nOutputSize);
    // As TransForwardReadDisplay, keeping only the units whose last byte lies at or after
    // nStartSavePos, up to the unit that reaches nEndPos (-1: the end of the string). The
    // markers before the range take effect.
    int TransForwardReadDisplay2(const BYTE* szInput, int nStartSavePos, int nEndPos,
                                 BYTE* szOutput, int nOutputSize);

    // Measures at most icnt display cells of pszChars (iLen bytes) from ptStart.x (-1: from
    // 0). ptEnd receives the last position measured, one below the start when nothing fits
    // (INT_MIN for a start of INT_MIN), with ptStart.y as its y.
    void GetDisplaySize(CPoint ptStart, CPoint& ptEnd, int icnt, HANPCHAR pszChars, int iLen);
    // The start of the line after the one that begins at ptStart.x and holds icnt cells, broken
    // at a blank where one is near: true with ptEnd.x at that start, which always lies beyond
    // ptStart.x. False with ptEnd set to m_ptNull when the rest fits; false with ptEnd
    // unchanged when icnt < 1 or ptStart.y differs from ptEnd.y.
    BOOL GetWordWrapSize(CPoint ptStart, CPoint& ptEnd, int icnt, HANPCHAR pszChars, int iLen);
    // Every display line of pszChars for m_nCellCount cells (at least 1), each followed by
    // "\r\n". Overwrites up to two line-break bytes at the end of pszChars with zeros. A null
    // pointer gives the empty string.
    std::wstring AutoWordWrap(HANPCHAR pszChars);
    // AutoWordWrap, with the low byte of each character of its lines copied to szOutput, up to
    // nOutputSize bytes (no terminator added). Nothing is written for a null pointer or
    // nOutputSize <= 0.
    void AutoWordWrap(HANPCHAR pszChars, BYTE* szOutput, int nOutputSize);

    // --- Operations of the reentrant interface ------------------------------------------------
    // Inputs come with their lengths and hold no zero byte; nothing here writes to them.

    // Where each dispatch step of a forward translation started: (KS C 5601 byte, code byte).
    using StepLog = std::vector<std::pair<uint32_t, uint32_t>>;
    // Each display unit read: (its first code byte, where its display text starts).
    using UnitLog = std::vector<std::pair<int32_t, uint32_t>>;

    // UTF-8 text (n bytes) as KS C 5601 text, normalised as forward translation normalises
    // wide text (KscText.h). With charOfByte, also the character each KS C 5601 byte comes
    // from.
    void Utf8ToKsc(const char* utf8, size_t n, std::string& ksc, std::vector<uint32_t>* charOfByte);
    // Forward-translates KS C 5601 text of nChars characters into code, which grows past the
    // contract's 16 bytes per character when the braille needs it, so that nothing is cut.
    // False when StopTranslate stopped it (code then holds the braille of a prefix).
    bool ForwardKsc(const std::string& ksc, size_t nChars, std::string& code, StepLog* steps);
    // Braille code to UTF-8 text: the backward translator's KS C 5601 text, with U+FFFD for a
    // code that has no Unicode form.
    void BackwardUtf8(const BYTE* code, size_t n, std::string& text);
    // The display text of the whole code, read from a fresh marker state (no mathematics or
    // undefined-cell passage open), which the call leaves as the code does.
    void ReadDisplay(const BYTE* code, size_t n, std::string& display, UnitLog* units);
    // The display lines of the code for m_nCellCount cells, each followed by "\r\n", from a
    // fresh marker state; up to two line-break bytes at the end of the code are left out, and
    // code of nothing else gives no line. With
    // units, a pair (-1, position) also marks each "\r\n".
    void WrapCode(const BYTE* code, size_t n, std::string& lines, UnitLog* units);

    CPoint m_ptNull;      // no position
    int** g_EngIdxPt;     // forward English index, owned while open
    void* g_RevEngIdxPt;  // backward English first-cell index, owned while open
    void* g_RevPunIdxPt;  // punctuation first-cell index, owned while open
    int** m_EngIdxPt;     // copies taken at open; own nothing
    void* m_RevEngIdxPt;
    void* m_RevPunIdxPt;
    CTranslate m_cTranslate;
    CRevTranslate m_cRevTrans;
    CBrailleTransBuho m_cTransBuho;
    CPoint m_ptCursorPos;
    BOOL m_bShowCmd;
    BOOL m_bCursor;
    BOOL m_bMath;       // inside a mathematics passage while reading the display
    BOOL m_bUndefined;  // inside a passage of undefined characters while reading the display
    BOOL m_bAsciiOnly;
    UINT m_nFileType;
    UINT m_nDisplayGradeofBrl;  // 0 uncontracted, 1 contracted, 2 letters copied
    UINT m_nCellCount;          // cells on the braille display
    DisplayScratch m_displayScratch;

private:
    int Forward(const wchar_t* sInput, size_t n, BYTE* szOutput, int nOutputSize);
    int Backward(const BYTE* szInput, char* szOutput, int nOutputSize);
    // The cells of the symbol or Hanja c1 c2 whose extension code stands at x of s.
    void WideSymbolCells(const CByteReader& s, int x, BYTE c1, BYTE c2, std::wstring& text);
    std::wstring HanjaCells(const CByteReader& s, int x, BYTE c1, BYTE c2);
    void FreeIndexes();
    // Frees the scratch buffers that hold more than maxBytes; the others serve the next call.
    void TrimScratch(size_t maxBytes);
    // The wrapped lines of pszChars into lines (cleared first): a std::wstring, or a
    // std::string that takes the low byte of each character.
    template <class Lines>
    void WrapInto(HANPCHAR pszChars, Lines& lines);
    // The lines of the n bytes of code for m_nCellCount cells, appended to lines.
    template <class Lines>
    void WrapLines(const BYTE* code, size_t n, Lines& lines, UnitLog* units);

    bool m_bOpen;
    // Scratch of forward and backward translation, kept from call to call: the text as UTF-8,
    // as KS C 5601, the braille code when the caller's buffer is smaller than the translator's,
    // and the text read back.
    std::string m_ksc;
    std::vector<BYTE> m_braille;
    std::vector<char> m_text;
    // CheckWord's answer for the last word asked about on the line begun in m_cTransBuho
    // (its serial): the word's bytes first to last, so that a long word is walked once.
    struct WordAnswer {
        unsigned serial = 0;
        ptrdiff_t first = 1;
        ptrdiff_t last = 0;
        bool plain = true;
    };
    WordAnswer m_wordAnswer;
    // The walks of IsFirstEng, IsLastEng, CheckUpper and CheckWordEnglish as one byte per
    // position q (0 to the line's length) of the line begun in m_cTransBuho (the kWalk bits of
    // the .cpp), so that runs of wide letters read in linear time. Each byte follows from
    // the bytes of the three positions before it (the walks back) and after it (the walks
    // forward): on the first walk asked for on the line (m_walkSerial) one pass over it keeps
    // those bytes at every kWalkStride-th position (m_walkMarks), and a window of
    // kWalkWindow positions around the position asked for is worked out from the nearest
    // marks when the position lies outside the window worked out last.
    static const ptrdiff_t kWalkStride = 256;
    static const ptrdiff_t kWalkWindow = 8 * kWalkStride;
    std::vector<BYTE> m_walkMarks;   // per mark: the bytes of the 3 positions before, 3 after
    std::vector<BYTE> m_walkWindow;  // the bytes of m_walkLow to m_walkHigh
    ptrdiff_t m_walkLow = 0;
    ptrdiff_t m_walkHigh = 0;
    unsigned m_walkSerial = 0;
    CByteReader m_walkLine;
    // A walk of IsFirstEng, IsLastEng, CheckUpper or CheckWordEnglish, walk(budget), with what
    // is left of the line begun's allowance of steps (m_walkSpent of it spent); on another line
    // without a bound.
    template <class Walk>
    int ShortWalk(const CByteReader& s, Walk walk);
    ptrdiff_t m_walkSpent = 0;
    unsigned m_walkSpentSerial = 0;
    // Whether s is the line begun; prepares its walks.
    bool WalksOn(const CByteReader& s);
    // The walk byte at q, 0 <= q <= the length of the line WalksOn accepted.
    BYTE WalkAt(ptrdiff_t q) {
        if (q < m_walkLow || q >= m_walkHigh) LoadWalks(q);
        return m_walkWindow[static_cast<size_t>(q - m_walkLow)];
    }
    void LoadWalks(ptrdiff_t q);
    // Works the bits of the walks back (forward) of positions low to high (at most
    // kWalkWindow) out into out from the bytes of the three positions before (after) them;
    // the walks forward add theirs to out.
    void WalksBack(ptrdiff_t low, ptrdiff_t high, const BYTE* before, BYTE* out) const;
    void WalksAhead(ptrdiff_t low, ptrdiff_t high, const BYTE* after, BYTE* out) const;
    // The braille code of ForwardKsc, not zeroed between calls.
    std::unique_ptr<BYTE[]> m_code;
    size_t m_nCodeSize = 0;
};

// The front end of the library's plain functions (BrailleTrans.cpp): built when the library is
// loaded, destroyed when it is unloaded. An object, whatever its name says.
extern CBrailleTransMain m_pTransMain;
// Serializes the plain functions over m_pTransMain, so that hosts calling from several threads
// get one call at a time. CTranslate::StopTranslate does not take it.
std::mutex& LegacyLock();

#endif  // BRAILLE_WRAPPER_BRAILLETRANSMAIN_H
