// Forwarding functions over the library's one front-end object, m_pTransMain.
// C linkage; exported by these names. The header compiles as C too.
#ifndef BRAILLE_WRAPPER_BRAILLETRANS_H
#define BRAILLE_WRAPPER_BRAILLETRANS_H

#include "Types.h"

#ifdef __cplusplus
#include <cwchar>

#include "BrailleTransMain.h"

// The front end of the library: built when the library is loaded, destroyed when it is
// unloaded. An object, whatever its name says.
extern CBrailleTransMain m_pTransMain;

extern "C" {
#else
#include <wchar.h>
#endif

void BrailleTransOpen(void);
void BrailleTransClose(void);
// Display grade 1 for true, 0 for false.
void BrailleSetGrade(bool bMode);
void BrailleSetCellCount(int cellcount);
void SetFormatter(bool bMode);
// sInput is a zero-terminated wide string (null gives 0); see CBrailleTransMain::TransForward.
int BrailleTransForward(wchar_t* sInput, BYTE* szOutput, int nOutputSize);
// See CBrailleTransMain::TransBackward.
int BrailleTransBackward(BYTE* szInput, char* szOutput, int nOutputSize);
// See CBrailleTransMain::TransForwardReadDisplay.
int BrailleTransForwardReadDisplay(BYTE* szInput, BYTE* szOutput, int nOutputSize);
// See CBrailleTransMain::TransForwardReadDisplay2.
int BrailleTransForwardReadDisplay2(BYTE* szInput, int nStartPos, int nEndPos, BYTE* szOutput,
                                    int nOutputSize);
// Word-wraps szInput (CBrailleTransMain::AutoWordWrap) and stores the low byte of each
// character of the lines into szOutput, at most nOutputSize of them, adding no terminator.
// Returns 0 whatever it writes.
int BrailleTransForwardReadWordWrap(BYTE* szInput, BYTE* szOutput, int nOutputSize);

#ifdef __cplusplus
}
#endif

#endif  // BRAILLE_WRAPPER_BRAILLETRANS_H
