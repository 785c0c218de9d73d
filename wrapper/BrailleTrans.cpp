#include "BrailleTrans.h"

#include <algorithm>
#include <string>

CBrailleTransMain m_pTransMain;

extern "C" {

void BrailleTransOpen(void) {
    m_pTransMain.OpenTranslator();
}

void BrailleTransClose(void) {
    m_pTransMain.CloseTranslator();
}

void BrailleSetGrade(bool bMode) {
    m_pTransMain.SetDisplayGradeofBrl(bMode ? 1 : 0);
}

void BrailleSetCellCount(int cellcount) {
    m_pTransMain.SetCellCount(cellcount);
}

void SetFormatter(bool bMode) {
    m_pTransMain.SetFormatter(bMode);
}

int BrailleTransForward(wchar_t* sInput, BYTE* szOutput, int nOutputSize) {
    if (sInput == nullptr) return 0;
    return m_pTransMain.TransForward(sInput, std::wcslen(sInput), szOutput, nOutputSize);
}

int BrailleTransBackward(BYTE* szInput, char* szOutput, int nOutputSize) {
    return m_pTransMain.TransBackward(szInput, szOutput, nOutputSize);
}

int BrailleTransForwardReadDisplay(BYTE* szInput, BYTE* szOutput, int nOutputSize) {
    return m_pTransMain.TransForwardReadDisplay(szInput, szOutput, nOutputSize);
}

int BrailleTransForwardReadDisplay2(BYTE* szInput, int nStartPos, int nEndPos, BYTE* szOutput,
                                    int nOutputSize) {
    return m_pTransMain.TransForwardReadDisplay2(szInput, nStartPos, nEndPos, szOutput,
                                                 nOutputSize);
}

int BrailleTransForwardReadWordWrap(BYTE* szInput, BYTE* szOutput, int nOutputSize) {
    m_pTransMain.AutoWordWrap(szInput, szOutput, nOutputSize);
    return 0;
}

}  // extern "C"
