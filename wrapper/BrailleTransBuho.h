// Symbol display conversion: the display cells of the punctuation codes.
#ifndef BRAILLE_WRAPPER_BRAILLETRANSBUHO_H
#define BRAILLE_WRAPPER_BRAILLETRANSBUHO_H

#include "Types.h"

// Kind of data on the display.
enum DATATYPE : UINT {
    BRLTYPE = 0,  // braille
    TXTTYPE = 1,  // text
};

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

    UINT m_nIdx;
    UINT m_nDataType;
    UINT m_nDisplayGradeofBrl;
    BOOL m_bSingleQuot;  // the last single quotation mark converted opened a quotation
    BOOL m_bDoubleQuot;  // the last double quotation mark converted opened a quotation
    BOOL m_bLinkDisplay;
};

#endif  // BRAILLE_WRAPPER_BRAILLETRANSBUHO_H
