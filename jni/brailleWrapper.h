/* The library's plain C interface. Every function works on the library's one front end:
 * call Braille_Open before translating; Braille_Close frees the shared tables, and translating
 * is refused (returns 0) until the next Braille_Open. One thread at a time.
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

void Braille_Open(void);
void Braille_Close(void);
/* 0 selects uncontracted braille; any other value contracted. */
void Braille_SetGrade(int grade);
void Braille_SetCellCount(int cellcount);
void Braille_SetFormatter(bool formatter);

/* Translates the zero-terminated wide text into braille code. Writes
 * min(outputLength, 16 x wcslen(input)) bytes to output: the braille code, zero-terminated
 * when it is shorter than that, then zeros. The text ends before a surrogate or a value outside
 * Unicode. Returns the bytes written; 0, writing nothing, for empty text, a null pointer or
 * outputLength <= 0. */
int Braille_TransForward(wchar_t* input, unsigned char* output, int outputLength);

/* Translates zero-terminated braille code back into KS C 5601 text. Copies the text to output
 * up to its end or outputLength bytes, adding no terminator (give a zero-filled buffer), and
 * returns the bytes copied; 0 for empty input, a null pointer or outputLength <= 0. */
int Braille_TransBackward(unsigned char* input, char* output, int outputLength);

#ifdef __cplusplus
}
#endif

#endif /* BRAILLE_JNI_BRAILLEWRAPPER_H */
