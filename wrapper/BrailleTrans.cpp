#include "BrailleTrans.h"

#include "BrailleTransMain.h"

#include <mutex>

CBrailleTransMain m_pTransMain;

// A function-local static is built on first use, so the lock exists even for a call made during
// static initialisation. The mutex is not recursive: an exported function that called another one
// while holding its guard would deadlock.
std::mutex& LegacyLock() {
    static std::mutex lock;
    return lock;
}

namespace {
using Guard = std::lock_guard<std::mutex>;
}  // namespace

// Every translating function below gives 0 and writes nothing while the front end is closed
// (before the first BrailleTransOpen and after BrailleTransClose).

extern "C" {

void BrailleTransOpen(void) {
    const Guard guard(LegacyLock());
    m_pTransMain.OpenTranslator();
}

void BrailleTransClose(void) {
    const Guard guard(LegacyLock());
    m_pTransMain.CloseTranslator();
}

void BrailleSetGrade(bool bMode) {
    const Guard guard(LegacyLock());
    m_pTransMain.SetDisplayGradeofBrl(bMode ? 1 : 0);
}

void BrailleSetCellCount(int cellcount) {
    const Guard guard(LegacyLock());
    m_pTransMain.SetCellCount(cellcount);
}

void SetFormatter(bool bMode) {
    const Guard guard(LegacyLock());
    m_pTransMain.SetFormatter(bMode);
}

int BrailleTransForward(const wchar_t* sInput, unsigned char* szOutput, int nOutputSize) {
    const Guard guard(LegacyLock());
    if (sInput == nullptr || !m_pTransMain.IsOpen()) return 0;
    return m_pTransMain.TransForward(sInput, std::wcslen(sInput), szOutput, nOutputSize);
}

int BrailleTransBackward(const unsigned char* szInput, char* szOutput, int nOutputSize) {
    const Guard guard(LegacyLock());
    if (!m_pTransMain.IsOpen()) return 0;
    return m_pTransMain.TransBackward(szInput, szOutput, nOutputSize);
}

int BrailleTransForwardReadDisplay(const unsigned char* szInput, unsigned char* szOutput,
                                   int nOutputSize) {
    const Guard guard(LegacyLock());
    if (!m_pTransMain.IsOpen()) return 0;
    return m_pTransMain.TransForwardReadDisplay(szInput, szOutput, nOutputSize);
}

int BrailleTransForwardReadDisplay2(const unsigned char* szInput, int nStartPos, int nEndPos,
                                    unsigned char* szOutput, int nOutputSize) {
    const Guard guard(LegacyLock());
    if (!m_pTransMain.IsOpen()) return 0;
    return m_pTransMain.TransForwardReadDisplay2(szInput, nStartPos, nEndPos, szOutput,
                                                 nOutputSize);
}

int BrailleTransForwardReadWordWrap(unsigned char* szInput, unsigned char* szOutput,
                                    int nOutputSize) {
    const Guard guard(LegacyLock());
    // Closed, the input's line break is left as it is too.
    if (m_pTransMain.IsOpen()) m_pTransMain.AutoWordWrap(szInput, szOutput, nOutputSize);
    return 0;
}

}  // extern "C"
