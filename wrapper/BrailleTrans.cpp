#include "BrailleTrans.h"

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

}  // extern "C"
