// The translation front end: owns both translators and the symbol display converter, keeps the
// host's options, builds the shared table indexes and converts text encodings at the library's
// edge (wide text -> UTF-8 -> KS C 5601 forward; KS C 5601 out backward).
#ifndef BRAILLE_WRAPPER_BRAILLETRANSMAIN_H
#define BRAILLE_WRAPPER_BRAILLETRANSMAIN_H

#include <string>

#include "BrailleTransBuho.h"
#include "RevTranslate.h"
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
    // Frees the indexes. The options survive; translating is refused until the next open.
    void CloseTranslator();
    // True between OpenTranslator and CloseTranslator.
    bool IsOpen() const { return m_bOpen; }

    // Text to braille code. Writes min(16 x sInput.size(), nOutputSize) bytes to szOutput: the
    // braille code, zero-terminated, then zeros. The text ends before its first zero character,
    // surrogate or value outside Unicode. Returns the bytes written; 0 (nothing written) for
    // empty text, a null szOutput, nOutputSize <= 0, a front end that is not open, or text too
    // long to allocate for (more than 134,217,727 characters).
    int TransForward(std::wstring sInput, BYTE* szOutput, int nOutputSize);
    // Zero-terminated braille code to KS C 5601 text. Copies the text to szOutput up to its
    // terminator or nOutputSize bytes, adding no zero, and returns the bytes copied; 0 for a
    // null pointer, nOutputSize <= 0, empty input or a front end that is not open.
    int TransBackward(BYTE* szInput, char* szOutput, int nOutputSize);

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

private:
    int Forward(const std::wstring& sInput, BYTE* szOutput, int nOutputSize);
    int Backward(BYTE* szInput, char* szOutput, int nOutputSize);
    void FreeIndexes();

    bool m_bOpen;
};

#endif  // BRAILLE_WRAPPER_BRAILLETRANSMAIN_H
