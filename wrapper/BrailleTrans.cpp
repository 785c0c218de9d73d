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
    return m_pTransMain.TransForward(std::wstring(sInput, std::wcslen(sInput)), szOutput,
                                     nOutputSize);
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
    if (szInput == nullptr || szOutput == nullptr || nOutputSize <= 0) return 0;
    const std::wstring lines = m_pTransMain.AutoWordWrap(szInput);
    const size_t count = std::min(lines.size(), static_cast<size_t>(nOutputSize));
    for (size_t i = 0; i < count; ++i) szOutput[i] = static_cast<BYTE>(lines[i] & 0xFF);
    return 0;
}

}  // extern "C"
