// Display reading and word wrap: braille code read as the cells of a braille display.
//
// CBrailleDisplay works on one line of braille code, measured once, for a front end whose
// options it reads and whose marker state (m_bMath, m_bUndefined) it updates. The front end's
// TransForwardReadData, TransForwardReadDisplay, TransForwardReadDisplay2, GetDisplaySize,
// GetWordWrapSize and AutoWordWrap are built on it.
#ifndef BRAILLE_WRAPPER_BRAILLEDISPLAY_H
#define BRAILLE_WRAPPER_BRAILLEDISPLAY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BrailleCode.h"
#include "ByteIO.h"
#include "Types.h"

class CBrailleTransMain;

// Extension codes of letters and numerals at i: 0xD6 0xA3 x Latin, 0xD6 0xA5 x Roman numerals
// and Greek.
inline bool IsWideCapital(const CByteReader& s, ptrdiff_t i) {
    return s[i] == BRL_EXTENSION && s[i + 1] == 0xA3 && s[i + 2] >= 0xC1 && s[i + 2] <= 0xDA;
}
inline bool IsWideSmall(const CByteReader& s, ptrdiff_t i) {
    return s[i] == BRL_EXTENSION && s[i + 1] == 0xA3 && s[i + 2] >= 0xE1 && s[i + 2] <= 0xFA;
}
inline bool IsWideLetter(const CByteReader& s, ptrdiff_t i) {
    return IsWideCapital(s, i) || IsWideSmall(s, i);
}
inline bool IsWideGreek(const CByteReader& s, ptrdiff_t i) {
    return s[i] == BRL_EXTENSION && s[i + 1] == 0xA5 && s[i + 2] >= 0xC1 && s[i + 2] <= 0xF8;
}
inline bool IsWideRoman(const CByteReader& s, ptrdiff_t i) {
    return s[i] == BRL_EXTENSION && s[i + 1] == 0xA5 &&
           ((s[i + 2] >= 0xA1 && s[i + 2] <= 0xAA) || (s[i + 2] >= 0xB0 && s[i + 2] <= 0xB9));
}

// Buffers that display reading and word wrap use on every call, kept by the front end from
// call to call so that reading allocates only when a text outgrows them.
struct DisplayScratch {
    std::wstring line;  // the display text of a range or display line, as read
    std::string bytes;  // its display bytes
    std::string utf8;   // the conversion of non-ASCII display text
    std::vector<char> ksc;
    std::string lines;  // the lines of a word wrap, as bytes
    std::wstring unit;  // the cells of a wide symbol
    std::string cells;  // the display text of one unit, as it is built
    // The units of a word-wrap line as logged: a run of one-byte units of one character each as
    // one entry.
    struct LoggedUnits {
        LoggedUnits(int f, int p, size_t o) : first(f), plain(p), offset(o) {}
        int first;      // the first byte
        int plain;      // the bytes of such a run; 0 for any other unit
        size_t offset;  // where the display text starts
    };
    std::vector<LoggedUnits> units;
    std::vector<uint64_t> plain;  // see CBrailleDisplay::m_pPlain
    // Frees the buffers that grew past maxBytes.
    void Trim(size_t maxBytes);
};

class CBrailleDisplay {
public:
    // A place in the walk over the units of a line: the start of the next unit, and the value
    // the last mathematics and undefined-cell markers walked gave (-1: none yet, so the front
    // end's own state holds). Walking on from a saved place gives what a walk from position 0
    // gives, which lets word wrap read line after line in one pass.
    struct Walk {
        int pos = 0;
        signed char math = -1;
        signed char undefined = -1;
    };

    // nLineLength bounds the look-ahead of the English end rules; a negative value or one past
    // the line's end stands for the line's end. Lines are read up to kMaxLine bytes.
    CBrailleDisplay(CBrailleTransMain& front, const CByteReader& line, int nLineLength = -1);
    ~CBrailleDisplay();
    CBrailleDisplay(const CBrailleDisplay&) = delete;
    CBrailleDisplay& operator=(const CBrailleDisplay&) = delete;

    static const int kMaxLine = 0x1FFFFFFF;

    int size() const { return m_nLen; }

    // The display text (KS C 5601 bytes) of the unit at p; p becomes the unit's last byte.
    // Empty, p unchanged, when p lies outside the line.
    std::string ReadUnit(int& p);
    // Walks on from walk while its position lies below end, appending to line the display text
    // of every unit whose last byte lies at or after from. When first is given, it receives the
    // walk as it stood before the first such unit (the walk's end when there is none); when last
    // is given, the walk as it stood before the last unit walked (unchanged when there is none).
    void ReadRange(Walk& walk, int from, int end, std::wstring& line, Walk* first = nullptr,
                   Walk* last = nullptr);
    // The same, giving the display bytes of what it reads (those DisplayBytes gives for the
    // line). bytes must not be a buffer of the front end's scratch other than its bytes.
    // first and last as for ReadRange; returns whether the text read was held as wide
    // characters (it was not plain ASCII).
    bool ReadRangeBytes(Walk& walk, int from, int end, std::string& bytes, Walk* first = nullptr,
                        Walk* last = nullptr);
    // The display bytes of a line read: its characters as KS C 5601 text, one byte per
    // character position.
    static std::string DisplayBytes(const std::wstring& line);
    // The same into out, converting through the scratch's utf8 and ksc.
    static void DisplayBytes(const std::wstring& line, DisplayScratch& scratch, std::string& out);

    // See CBrailleTransMain::GetDisplaySize and GetWordWrapSize; iLen bounds the measuring.
    void Measure(CPoint ptStart, CPoint& ptEnd, int icnt, int iLen);
    BOOL NextLine(CPoint ptStart, CPoint& ptEnd, int icnt, int iLen);
    // When set, reading appends each unit it renders: (its first byte, where its display text
    // starts in the text read: in the line of ReadRange, in all the lines of Wrap). Wrap also
    // logs (-1, position) for each "\r\n" it ends a line with.
    void SetUnitLog(std::vector<std::pair<int32_t, uint32_t>>* log) { m_pUnitLog = log; }

    // Every display line of the line for the given number of cells, each followed by "\r\n". A
    // line that goes on with a number cut at the end of the line before starts with the number
    // sign.
    std::wstring Wrap(int cells);
    // The same, appended to result.
    void Wrap(int cells, std::wstring& result);
    // The same as the low bytes of those characters.
    void Wrap(int cells, std::string& result);

private:
    // Where reading puts display text; see BrailleDisplay.cpp.
    class Text;

    // The last byte of the unit at p as display reading and as measuring divide the line.
    int UnitLast(int p) const;
    int MeasuredUnitLast(int p, int iLen) const;
    // Walking display reading's units from the unit that starts at from: the first start at or
    // after target, or the end of the line.
    int UnitStartFrom(int from, int target) const;

    void SetMath(BOOL b);
    void SetUndefined(BOOL b);
    // The marker b next: the mathematics and undefined-cell markers open and close their
    // passages.
    void ApplyMarker(BYTE b, BYTE next);
    // The undefined-cell markers that directly follow a unit, at most two.
    void TakeMarkersAfterUnit();

    bool Grade2Text() const;
    // Whether the digit at p shows the number sign: where display reading starts a number, and
    // at the start of a wrapped line that goes on with one.
    bool NumberSign(int p) const;
    // ReadUnit into text (KS C 5601 bytes), which it replaces.
    void ReadUnitInto(int& p, std::string& text);
    void ReadRangeInto(Walk& walk, int from, int end, Text& out, Walk* first, Walk* last);
    void DigitUnit(int p, std::string& text);
    void EnglishUnit(int p, std::string& text);
    void WideUnit(int& p, std::string& text);
    void EnglishEnd(int q, std::string& text, bool bWide);
    bool OnlyBlanksAfter(int q, int end) const;
    // The display text of an English cell, one cell wide or two with a start sign, and one
    // more with an end sign: the width measuring gives it.
    int EnglishWidth(int l, int iLen);
    // An English cell between English cells: inside a word no sign starts or ends a passage
    // (no marker byte is an English cell).
    bool InsideEnglishWord(int p) const {
        return IsEnglishCell(m_line[p]) && IsEnglishCell(m_line[p - 1]) &&
               IsEnglishCell(m_line[p + 1]);
    }
    // How many of the bytes from from on, below end, are one-byte units that show one
    // character each and pass no marker: simple cells and English cells inside a word.
    int SimpleRun(int from, int end) const;
    // Fills m_scratch.plain for the line and points m_pPlain at it.
    void BuildPlain();
    // Whether the byte at p is a plain cell (m_pPlain must be set).
    bool Plain(int p) const { return (m_pPlain[p >> 6] >> (p & 63)) & 1; }
    // How many plain cells start at p, below end (m_pPlain must be set).
    int PlainRun(int p, int end) const;
    // IsFirstEng and IsLastEng of the front end for an English cell at p, remembered in word
    // wrap: measuring and reading ask them of the same cells, and they depend only on the line.
    bool FirstEng(int p);
    bool LastEng(int p);
    // The display cells of the punctuation code at p (ConvBuho), remembered: their memo, null
    // when they do not fit one.
    struct SymbolMemo;
    const SymbolMemo* Symbol(int p);
    int SymbolWidth(int p);
    // Appends their display text (KS C 5601 bytes).
    void SymbolText(int p, std::string& text);
    using UnitLog = std::vector<DisplayScratch::LoggedUnits>;
    // Renders positions from to end of the line, starting from the walk at *start, which then
    // moves to the first unit rendered. next receives the walk before the first unit whose last
    // byte lies at or after end: where the line that starts at end starts its walk.
    void RenderLine(Walk& start, int from, int end, std::string& text, Walk& next);
    // The walk a line that ends at end hands on, from the walk where its walk stopped and the
    // walk before its last unit.
    Walk NextWalk(const Walk& stop, const Walk& last, int end) const;
    // What RenderLine from start gives for a shorter end, cut from the rendering whose units
    // (their first bytes and where their text starts) are logged: the text is not read again.
    void CutLine(const Walk& start, int end, const UnitLog& units, std::string& text, Walk& next);
    // The cells a display line takes: control bytes take none, and blanks at its end spill
    // over.
    static size_t Cells(const std::string& text);
    // The start of the last unit that begins in [from, end).
    int LastUnitStart(int from, int end) const;
    template <class Lines>
    void WrapTo(int cells, Lines& result);

    CBrailleTransMain& m_front;
    DisplayScratch& m_scratch;  // the front end's
    CByteReader m_line;
    int m_nLen;
    int m_nLineLength;
    Walk m_walk;
    int m_nWrapLine = -1;  // the start of the line Wrap measures and renders, -1 outside Wrap
    // The punctuation codes converted last, by position: their width in cells and their
    // display text. Measuring converts a line's symbols and rendering takes them from here; a
    // symbol's cells depend only on the line and its position.
    struct SymbolMemo {
        int pos = -1;
        unsigned char width = 0;
        unsigned char len = 0;
        char text[16];
    };
    static const int kSymbolMemo = 64;
    SymbolMemo m_symbols[kSymbolMemo];
    struct EnglishEdge {
        int pos = -1;
        signed char first = -1;  // -1: not asked yet
        signed char last = -1;
    };
    static const int kEdgeMemo = 64;
    EnglishEdge m_edges[kEdgeMemo];
    EnglishEdge& Edge(int p);
    bool m_bWideLine = false;  // the line Wrap rendered last is held as wide characters
    // Inside Wrap, and while ReadRangeBytes reads most of the line: a bit per byte of the line,
    // set for the plain cells, which measuring counts as one cell each and reading shows as one
    // character each (a blank, a Hangul cell, an English cell inside a word), so that both pass
    // a run of them in one step.
    const uint64_t* m_pPlain = nullptr;
    std::vector<std::pair<int32_t, uint32_t>>* m_pUnitLog = nullptr;
    UnitLog* m_pLineLog = nullptr;  // inside Wrap: the log of the line it renders
};

#endif  // BRAILLE_WRAPPER_BRAILLEDISPLAY_H
