// The developer harness: pushes a text file, line by line, through forward translation,
// display reading, backward translation and word wrap, and prints every stage.
//
//   braille_harness [file]
//
// The file (default "c:\program1\modern.txt") is read in the encoding of the harness's locale:
// "korean" where the system has it, else the environment's locale, else C.UTF-8 when the
// environment's code set cannot hold Korean. When it cannot be opened, a fixed sample line is
// translated instead.
#ifndef BRAILLE_WRAPPER_DOVRANTEST_H
#define BRAILLE_WRAPPER_DOVRANTEST_H

#include <cstdio>
#include <cwchar>

extern FILE* cData;          // the open file
extern char* pszTemp;        // the current line, kLineBufferSize bytes
extern wchar_t sTextData[];  // the line as wide text, kTextDataSize characters

constexpr int kLineBufferSize = 1025;
constexpr int kTextDataSize = 1024;

// Runs every stage on the line in pszTemp; nSize is not used.
void ConvertBraille(int nSize);

// A new buffer of strlen(pstrSrc) + 1 wide characters holding pstrSrc converted in the current
// locale, a byte that begins no character becoming U+FFFD. The caller releases it (delete[]).
wchar_t* CharToWChar(const char* pstrSrc);

#endif
