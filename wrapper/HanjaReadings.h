// The Korean reading of every Hanja of KS C 5601.
#ifndef BRAILLE_WRAPPER_HANJAREADINGS_H
#define BRAILLE_WRAPPER_HANJAREADINGS_H

#include <cstdint>

constexpr int kHanjaFirstCode = 0xCAA1;  // first Hanja of KS C 5601
constexpr int kHanjaLastCode = 0xFDFE;   // last Hanja
constexpr int kHanjaReadingCount = kHanjaLastCode - kHanjaFirstCode + 1;  // 13,150

// Indexed by (KS code - 0xCAA1): the Hangul syllable (U+AC00-U+D7A3) of the Hanja's reading;
// 0 where the trail byte is not 0xA1-0xFE.
extern const uint16_t Ksc5601ToUTF16Hanja[kHanjaReadingCount];

#endif  // BRAILLE_WRAPPER_HANJAREADINGS_H
