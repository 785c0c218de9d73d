// Pairs of neighbouring cells as evidence for Korean against English (tools/gen_cell_model.py).
#ifndef BRAILLE_CELLS_CELLMODEL_H
#define BRAILLE_CELLS_CELLMODEL_H

// Cells 0-63 by their dots (dot n in bit n - 1, a blank 0); 64 is a line's start or end.
constexpr int kCellModelSize = 65;
constexpr int kCellModelBoundary = 64;

// 8 * log2(P_korean(b | a) / P_english(b | a)), rounded and clipped to -127..127.
extern const signed char kCellPairScore[kCellModelSize][kCellModelSize];

// Letter triples of English words: bit (a * 27 + b) * 27 + c for letters 0-25 (a-z) and 26,
// a word's edge.
constexpr int kEnglishTripleBytes = 27 * 27 * 27 / 8 + 1;
extern const unsigned char kEnglishTriples[kEnglishTripleBytes];
// Letter quadruples likewise: bit ((a * 27 + b) * 27 + c) * 27 + d.
constexpr int kEnglishQuadBytes = 27 * 27 * 27 * 27 / 8 + 1;
extern const unsigned char kEnglishQuads[kEnglishQuadBytes];

// Pairs of neighbouring Hangul syllables of Korean words: bit
// ((a * 11173 + b) * 2654435761 mod 2^32) >> 15 for syllables 0-11171 (from U+AC00) and 11172,
// a word's edge.
constexpr int kKoreanPairBits = 17;
constexpr int kKoreanPairBytes = (1 << kKoreanPairBits) / 8;
extern const unsigned char kKoreanPairs[kKoreanPairBytes];

#endif  // BRAILLE_CELLS_CELLMODEL_H
