// Symbol display conversion: the display cells of the punctuation codes.
#ifndef BRAILLE_WRAPPER_BRAILLETRANSBUHO_H
#define BRAILLE_WRAPPER_BRAILLETRANSBUHO_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ByteIO.h"
#include "Types.h"

// Kind of data on the display.
enum DATATYPE : UINT {
    BRLTYPE = 0,  // braille
    TXTTYPE = 1,  // text
};

// Converts the punctuation codes 0x80-0x9F of a braille code line into the braille-ASCII
// cells the display shows for them. Lines are zero-terminated; positions are byte indexes.
// Language arguments: 0 Korean, 1 English. Results are wide strings of braille-ASCII cells,
// empty when there is nothing to show (absent line, position outside the line, no symbol).
class CBrailleTransBuho {
public:
    CBrailleTransBuho();
    ~CBrailleTransBuho();

    void SetDataType(UINT nDataType) { m_nDataType = nDataType; }
    UINT GetDataType() const { return m_nDataType; }
    // 0 uncontracted, 1 contracted, 2 letters copied; set by the front end with its own grade.
    void SetDisplayGradeofBrl(UINT nDisplayGradeofBrl) {
        m_nDisplayGradeofBrl = nDisplayGradeofBrl;
    }
    UINT GetDisplayGradeofBrl() const { return m_nDisplayGradeofBrl; }

    // Returns the display cells of the punctuation code at nStartPos.
    std::wstring ConvBuho(int nStartPos, BYTE* sLine);
    // The same on a line already measured.
    std::wstring ConvBuho(int nStartPos, const CByteReader& line);
    // Returns the cells of the symbol of table row i at nStartPos; empty for a row outside
    // the table. Sets m_nIdx to i.
    std::wstring ExtensionSymbol(int i, int nStartPos, BYTE* sLine);
    // Returns the table form of row m_nIdx for the language and number context.
    std::wstring ExtensionSymbol_Defualt(int iLengu, BOOL bMath, BOOL iNextNumber);
    // Returns the cells of the dollar sign at iPos.
    std::wstring ExtensionSymbol_Dollor(int iLengu, int iPos, BYTE* pszChars, BOOL bMath,
                                        BOOL iNextNumber);
    // Returns the opening or closing form of the double quotation mark at nStartPos.
    std::wstring ExtensionSymbol_DoubleQuotation(int iLangu, int nStartPos, BYTE* sLine);
    // Returns the opening or closing form of the single quotation mark at nStartPos, or the
    // apostrophe after a plural s.
    std::wstring ExtensionSymbol_SingleQuotation(int iLangu, int nStartPos, BYTE* sLine);
    // Returns the cells of the comparison sign < or > at iPos (sign or angle bracket).
    std::wstring ExtensionSymbol_thanbuho(int iLengu, int iPos, BYTE* pszChars, BOOL bMath,
                                          BOOL iNextNumber);
    // Returns the cells of the bracket ( ) [ ] { } at nStartPos.
    std::wstring ExtensionSymbol_Parenthesis(int iLangu, int nStartPos, BYTE* sLine);

    // Returns 1 when the symbol at nStartPos stands in English context, 0 for Korean.
    int GetLeng(int nStartPos, BYTE* sLine);
    // Returns 1 when the nearest letter cell before nStartPos is English, 0 when it is
    // Hangul or nStartPos is not in the line, all bits set when there is none.
    UINT IsPrevEng(int nStartPos, BYTE* pszChars);
    // Returns 1 when the nearest letter cell after nStartPos is English, 0 when it is Hangul
    // or the line is absent, all bits set when there is none.
    UINT IsNextEng(int nStartPos, BYTE* pszChars);
    // Returns 1 when the symbol at nStartPos stands in number context, else 0.
    int IsNumeral(BYTE* sChars, int nStartPos);
    // Returns true when a Korean word follows nStartPos.
    BOOL IncludeKorea(int nStartPos, BYTE* sLine);
    // Returns the position of the ( that opens the bracket closed before nStartPos, or -1.
    int FindLeftParenthesis(int nStartPos, BYTE* sLine);
    // Returns true when the byte at nStartPos belongs to a marker sequence.
    static BOOL IsSpecialChar(int nStartPos, BYTE* pszChars);
    static BOOL IsSpecialChar(int nStartPos, const BYTE* pszChars);
    // The same on a line already measured.
    static BOOL SpecialAt(const CByteReader& line, int p) {
        if (p < 0 || static_cast<size_t>(p) >= line.size()) return false;
        const BYTE c = line[p];
        if (c < 0x80 || (c > 0x85 && (c < 0xD5 || c > 0xD8))) return false;
        const BYTE prev = line[p - 1];  // 0 at position 0
        if (c == 0xD5) return p >= 1 && line[p + 1] == 0x80;
        if (c == 0x80 || c == 0x81) return prev == 0xD5;
        if (c == 0xD6 || c == 0xD7 || c == 0xD8) return true;
        if (c == 0x82 || c == 0x83) return true;
        if (c == 0x84 || c == 0x85) return prev == 0xD8;
        return false;
    }

    // Between BeginLine and EndLine, conversions on that line (same bytes, same length) count
    // the quotation marks before a position from an index built once, so reading a long line
    // stays linear. The line must not change until EndLine.
    void BeginLine(const CByteReader& line);
    void EndLine();
    // Frees the storage the index keeps for the next line.
    void FreeLineIndex();
    // Whether line is the one begun (and not empty), and a number that changes with every
    // BeginLine and EndLine: what a caller keeping answers of its own for the line checks.
    bool IsIndexedLine(const CByteReader& line) const;
    unsigned LineSerial() const { return m_nLineSerial; }

    UINT m_nIdx;
    UINT m_nDataType;
    UINT m_nDisplayGradeofBrl;
    BOOL m_bSingleQuot;  // the last single quotation mark converted opened a quotation
    BOOL m_bDoubleQuot;  // the last double quotation mark converted opened a quotation
    BOOL m_bLinkDisplay;

private:
    friend class BrailleTransBuhoTable;  // the table tests

    struct PunTable {
        HANCHAR m_cExtCode;   // punctuation code
        char m_tcMask;        // braille-ASCII cell of the code (not used by the conversion)
        char m_tcHanCom[7];   // Korean context
        char m_tcHanMath[7];  // Korean, number context
        char m_tcEngCom[7];   // English context
        char m_tcEngMath[7];  // English, number context
        char m_tcSymbol;      // the ASCII symbol
    };
    // Builds m_koreanAhead for the line begun, once.
    void BuildKoreanAhead() const;

    CByteReader m_indexedLine;
    bool m_bIndexed = false;
    unsigned m_nLineSerial = 0;
    // Line-wide answers for the line begun, built on first use: what Leng gives for a full stop
    // (it depends on the whole line), and for each position whether the walk of KoreanAhead
    // from there meets Hangul.
    mutable int m_nFullStopLeng = -1;  // -1: not found yet
    mutable bool m_bKoreanAheadBuilt = false;
    mutable std::vector<BYTE> m_koreanAhead;
    // Positions low to high of the line begun, all of which lead PrevEng's (NextEng's) walk to
    // result; none when low > high.
    struct Walk {
        int low = 1;
        int high = 0;
        UINT result = 0;
    };
    mutable Walk m_prevWalk;
    mutable Walk m_nextWalk;
    std::vector<int> m_doubleQuotes;  // positions of the marks on m_indexedLine
    std::vector<int> m_singleQuotes;
    // The marks of a kind before pos on m_indexedLine, until the index is built.
    struct MarkCount {
        int pos = 0;
        int count = 0;
    };
    MarkCount m_doubleCount;
    MarkCount m_singleCount;

    // What the rules ask of the bytes around a position, answered from the line begun in time
    // independent of the distance looked over (a long run of marks reads in linear time):
    // the nearest position of a class of byte (kClass... in the .cpp) before or after a
    // position. The line is cut in chunks of 64 positions; m_summary holds, per class, a bit
    // per chunk that holds a position of the class, and levels above it (a bit per word of
    // the level below) up to one word: a search reads the bytes of its own chunk, finds the
    // nearest other chunk of the class through the levels, and reads that chunk. Built on
    // first use, for all classes in one pass: 1 bit per 64 positions and class.
    static const int kClasses = 15;
    static const int kSummaryLevels = 6;  // enough for 64^6 chunks
    mutable bool m_bSummaryBuilt = false;
    mutable std::vector<uint64_t> m_summary;
    mutable size_t m_summaryWords = 0;  // the words of one class, all levels
    mutable int m_summaryLevels = 0;
    mutable std::array<size_t, kSummaryLevels> m_levelStart{};
    mutable std::array<size_t, kSummaryLevels> m_levelWords{};
    void BuildSummary() const;
    // The last chunk at or below k (the first at or above k) holding a position of class cls,
    // or -1.
    long LastChunk(int cls, long k) const;
    long FirstChunk(int cls, long k) const;
    // The positions, low to high, of the > and the ( of the line begun (the lists of other
    // classes are not used), each list built on its first use; and for each > of the line
    // (in the order of its list) the < it pairs with, for each ( the answer of
    // LeftParenthesis there.
    mutable std::array<std::vector<int>, kClasses> m_classPos;
    mutable unsigned m_classBuilt = 0;
    mutable std::vector<int> m_lessOfGreater;
    mutable bool m_bLessOfGreaterBuilt = false;
    mutable std::vector<int> m_lessStack;  // scratch of the pairing
    mutable std::vector<int> m_leftOfLeftParen;
    mutable bool m_bLeftOfLeftParenBuilt = false;
    // The run of slashes found last: its first and last position, none when first > last.
    mutable int m_slashFirst = 1;
    mutable int m_slashLast = 0;
    const std::vector<int>& ClassPositions(int cls) const;
    // The last position at or below from (the first at or above) of class cls, or -1; on a
    // line not begun, by a walk.
    int LastOf(const CByteReader& line, int cls, int from) const;
    int FirstOf(const CByteReader& line, int cls, int from) const;
    int LessOfGreater(int p) const;
    // Releases what the line answers hold above keepBytes each.
    void ReleaseLineAnswers(size_t keepBytes);

    static const int kPunTableRows = 36;
    static const PunTable m_sPunTable[kPunTableRows];

    // The row m_nIdx, or null when m_nIdx lies outside the table.
    static const PunTable* Row(UINT nRow);

    UINT PrevEng(const CByteReader& line, int p) const;
    UINT NextEng(const CByteReader& line, int p) const;
    int Leng(const CByteReader& line, int p) const;
    int Numeral(const CByteReader& line, int p) const;
    BOOL KoreanAhead(const CByteReader& line, int p) const;
    int LeftParenthesis(const CByteReader& line, int p) const;
    std::wstring Symbol(int i, const CByteReader& line, int p);
    std::wstring Dollar(int iLengu, const CByteReader& line, int p, BOOL bMath,
                        BOOL iNextNumber) const;
    std::wstring DoubleQuotation(const CByteReader& line, int p);
    std::wstring SingleQuotation(const CByteReader& line, int p);
    // A quotation mark at p that does not follow a blank closes: it ends the line, or a blank
    // follows it directly or after one more byte (a full stop or a comma).
    static bool ClosesBeforeBlank(const CByteReader& line, int p);
    // The number of bytes equal to mark (a quotation mark code) before p.
    int MarksBefore(const CByteReader& line, int p, BYTE mark);
    std::wstring Than(int iLengu, const CByteReader& line, int p, BOOL bMath,
                      BOOL iNextNumber) const;
    // For a > at p, by walks to the left: the digit flag and whether a < ends the walk (set
    // in digit and foundLess), and the < it pairs with (returned), or -1.
    static int PartnerWalk(const CByteReader& line, int p, bool& digit, bool& foundLess);
    std::wstring Parenthesis(int iLangu, const CByteReader& line, int p) const;
    std::wstring ParenthesisKoreanOpen(const CByteReader& line, int p) const;
    std::wstring ParenthesisKoreanClose(int iLangu, const CByteReader& line, int p) const;
};

#endif  // BRAILLE_WRAPPER_BRAILLETRANSBUHO_H
