// The wide symbols of KS C 5601 rows 0xA1-0xA9: their spoken names and display braille.
#ifndef BRAILLE_WRAPPER_EXTASCTABLE_H
#define BRAILLE_WRAPPER_EXTASCTABLE_H

#include "Types.h"

struct ExtAsciiTable {
    DWORD code;       // the KS code c1 x 256 + c2 of the row
    char speech[30];  // spoken Korean name, KS C 5601, ending with a blank; not read by the library
    char braille[10];  // braille-ASCII cells, zero-terminated; empty when the symbol shows nothing
};

constexpr int kExtAscRows = 9;      // lead bytes 0xA1-0xA9
constexpr int kExtAscColumns = 94;  // trail bytes 0xA1-0xFE

// Indexed by [c1 - 0xA1][c2 - 0xA1].
extern const ExtAsciiTable extasctable[kExtAscRows][kExtAscColumns];

#endif  // BRAILLE_WRAPPER_EXTASCTABLE_H
