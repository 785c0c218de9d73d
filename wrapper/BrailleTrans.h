/* Forwarding functions over the library's one front-end object (m_pTransMain, declared in
 * BrailleTransMain.h). As the functions of brailleWrapper.h, the translating ones return 0 and
 * write nothing while it is closed. C linkage; exported by these names. The header compiles as
 * C too. */
#ifndef BRAILLE_WRAPPER_BRAILLETRANS_H
#define BRAILLE_WRAPPER_BRAILLETRANS_H

#ifdef __cplusplus
#include <cwchar>
extern "C" {
#else
#include <stdbool.h>
#include <wchar.h>
#endif

#include "BrailleExport.h"

BRAILLE_API void BrailleTransOpen(void);
BRAILLE_API void BrailleTransClose(void);
/* Display grade 1 for true, 0 for false. */
BRAILLE_API void BrailleSetGrade(bool bMode);
BRAILLE_API void BrailleSetCellCount(int cellcount);
BRAILLE_API void SetFormatter(bool bMode);
/* sInput is a zero-terminated wide string (null gives 0); as Braille_TransForward. */
BRAILLE_API int BrailleTransForward(const wchar_t* sInput, unsigned char* szOutput,
                                    int nOutputSize);
/* As Braille_TransBackward. */
BRAILLE_API int BrailleTransBackward(const unsigned char* szInput, char* szOutput, int nOutputSize);
/* As Braille_TransForwardReadDisplay. */
BRAILLE_API int BrailleTransForwardReadDisplay(const unsigned char* szInput,
                                               unsigned char* szOutput, int nOutputSize);
/* As Braille_TransForwardReadDisplay2. */
BRAILLE_API int BrailleTransForwardReadDisplay2(const unsigned char* szInput, int nStartPos,
                                                int nEndPos, unsigned char* szOutput,
                                                int nOutputSize);
/* Word-wraps szInput and stores the low byte of each character of the lines into szOutput, at
 * most nOutputSize of them, adding no terminator. Returns 0 whatever it writes. As
 * Braille_TransForwardReadWordwrap, it zeroes a line break at the end of szInput. */
BRAILLE_API int BrailleTransForwardReadWordWrap(unsigned char* szInput, unsigned char* szOutput,
                                                int nOutputSize);

#ifdef __cplusplus
}
#endif

#endif /* BRAILLE_WRAPPER_BRAILLETRANS_H */
