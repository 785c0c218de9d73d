/* The library's plain C interface. Every function works on the library's one front end:
 * call Braille_Open before translating; Braille_Close frees the shared tables, and until the
 * next Braille_Open every translating function (forward, backward, both display readings, word
 * wrap) returns 0 and writes nothing, word wrap leaving its input alone too. Calls from several
 * threads are serialized by one lock.
 * C linkage; exported by these names. The header compiles as C too. */
#ifndef BRAILLE_JNI_BRAILLEWRAPPER_H
#define BRAILLE_JNI_BRAILLEWRAPPER_H

#ifdef __cplusplus
#include <cwchar>
extern "C" {
#else
#include <stdbool.h>
#include <wchar.h>
#endif

#include "BrailleExport.h"

/* The library's version, "MAJOR.MINOR.PATCH" (a static string). */
BRAILLE_API const char* Braille_GetVersion(void);

BRAILLE_API void Braille_Open(void);
BRAILLE_API void Braille_Close(void);
/* 0 selects uncontracted braille; any other value contracted. */
BRAILLE_API void Braille_SetGrade(int grade);
BRAILLE_API void Braille_SetCellCount(int cellcount);
BRAILLE_API void Braille_SetFormatter(bool formatter);

/* Translates the zero-terminated wide text into braille code. Writes
 * min(outputLength, 16 x wcslen(input)) bytes to output: the braille code, zero-terminated
 * when it is shorter than that, then zeros. A high surrogate followed by a low one is one
 * character; a leading byte-order mark is dropped and conjoining jamo are composed; a character
 * that code page 949 lacks is written as its Unicode decomposition without the marks where all
 * of that is in code page 949 (é as e, ﬁ as fi: the 16 bytes per character still hold it), and
 * any other (an emoji, a lone surrogate, a value outside Unicode) is one blank; the text goes on
 * after it. Returns the bytes written; 0, writing nothing, for empty text, a null pointer or
 * outputLength <= 0. */
BRAILLE_API int Braille_TransForward(const wchar_t* input, unsigned char* output, int outputLength);

/* Translates zero-terminated braille code back into KS C 5601 text. Copies the text to output
 * up to its end or outputLength bytes, adding no terminator (give a zero-filled buffer), and
 * returns the bytes copied; 0 for empty input, a null pointer or outputLength <= 0. */
BRAILLE_API int Braille_TransBackward(const unsigned char* input, char* output, int outputLength);

/* Reads zero-terminated braille code (what Braille_TransForward wrote) as display text: one
 * braille-ASCII byte per display cell. Writes at most outputLength bytes, adding no terminator,
 * and returns the bytes written; 0 for empty input, a null pointer or outputLength <= 0.
 * Mathematics passages and undefined-cell blocks opened by a call stay open for the next calls
 * until their closing marker (or Braille_Open). */
BRAILLE_API int Braille_TransForwardReadDisplay(const unsigned char* input, unsigned char* output,
                                                int outputLength);

/* As Braille_TransForwardReadDisplay, keeping the display text of the units whose last byte
 * lies at or after startPos, up to the unit that reaches endPos (-1: the end of the input). */
BRAILLE_API int Braille_TransForwardReadDisplay2(const unsigned char* input, int startPos,
                                                 int endPos, unsigned char* output,
                                                 int outputLength);

/* Word-wraps zero-terminated braille code into display lines of at most the cell count
 * (Braille_SetCellCount; below 1 counts as 1) and writes the lines, each ended by "\r\n", up
 * to outputLength bytes, adding no terminator (give a zero-filled buffer). Lines break at
 * blanks; a word longer than a line is cut. Returns 0 whatever it writes. A "\r\n" or line
 * break at the end of input is overwritten with zeros, so input is not const. */
BRAILLE_API int Braille_TransForwardReadWordwrap(unsigned char* input, unsigned char* output,
                                                 int outputLength);

#ifdef __cplusplus
}
#endif

#endif /* BRAILLE_JNI_BRAILLEWRAPPER_H */
