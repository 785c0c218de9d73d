// Korean braille tables: the compatibility jamo of KS C 5601 row 0xA4 in syllable order and the
// cells of initials, vowels, finals and abbreviations. Both translation directions read them.
//
// A cell entry is a zero-terminated string of at most two Hangul cells (ConsonantBrl: three).
#ifndef BRAILLE_ENGINE_HB_HANTABLE_H
#define BRAILLE_ENGINE_HB_HANTABLE_H

#include "Types.h"

constexpr int HAN_CHO_COUNT = 19;
constexpr int HAN_JUNG_COUNT = 21;
constexpr int HAN_JONG_COUNT = 28;  // index 0: no final
constexpr int HAN_YAKJA1_ROWS = 16;
constexpr int HAN_YAKJA2_ROWS = 33;
constexpr int HAN_YAKWORD_ROWS = 7;

// Jamo indexes, in the order of the Unicode syllable arithmetic.
// clang-format off
enum HanCho {
    CHO_G, CHO_GG, CHO_N, CHO_D, CHO_DD, CHO_R, CHO_M, CHO_B, CHO_BB, CHO_S,
    CHO_SS, CHO_NG, CHO_J, CHO_JJ, CHO_CH, CHO_K, CHO_T, CHO_P, CHO_H
};
enum HanJung {
    JUNG_A, JUNG_AE, JUNG_YA, JUNG_YAE, JUNG_EO, JUNG_E, JUNG_YEO, JUNG_YE, JUNG_O, JUNG_WA,
    JUNG_WAE, JUNG_OE, JUNG_YO, JUNG_U, JUNG_WEO, JUNG_WE, JUNG_WI, JUNG_YU, JUNG_EU, JUNG_YI,
    JUNG_I
};
enum HanJong {
    JONG_NONE, JONG_G, JONG_GG, JONG_GS, JONG_N, JONG_NJ, JONG_NH, JONG_D, JONG_L, JONG_LG,
    JONG_LM, JONG_LB, JONG_LS, JONG_LT, JONG_LP, JONG_LH, JONG_M, JONG_B, JONG_BS, JONG_S,
    JONG_SS, JONG_NG, JONG_J, JONG_CH, JONG_K, JONG_T, JONG_P, JONG_H
};
// clang-format on

// The jamo as KS C 5601 text, two bytes per index; JongSungTbl starts with two spaces for
// "no final".
extern const char ChoSungTbl[2 * HAN_CHO_COUNT + 1];
extern const char JungSungTbl[2 * HAN_JUNG_COUNT + 1];
extern const char JongSungTbl[2 * HAN_JONG_COUNT + 1];
// Trail bytes of the initials in row 0xA4 (the second bytes of ChoSungTbl).
extern const BYTE ChoSungExtTbl[HAN_CHO_COUNT];

extern const BYTE ChoBrl[HAN_CHO_COUNT][3];
extern const BYTE JungBrl[HAN_JUNG_COUNT][3];
// Finals as forward translation writes them.
extern const BYTE JongBrl[HAN_JONG_COUNT][3];
// A consonant standing alone: the standalone-jamo indicator and its final form (initial form
// for the doubled consonants that have no final).
extern const BYTE ConsonantBrl[HAN_CHO_COUNT][4];

// Consonant + ㅏ abbreviations; Yakja1_ChoJung holds each row's initial and vowel index.
extern const BYTE Yakja1Brl[HAN_YAKJA1_ROWS][3];
extern const BYTE Yakja1_ChoJung[HAN_YAKJA1_ROWS][2];
// Vowel + final abbreviations; Yakja2_JungJong holds each row's vowel and final index. The
// last row (ㅕ ㄻ) is written forward only.
constexpr int HAN_YAKJA2_YEONG = 12;  // the row of 영
extern const BYTE Yakja2Brl[HAN_YAKJA2_ROWS][3];
extern const BYTE Yakja2_JungJong[HAN_YAKJA2_ROWS][2];

// Conjunction abbreviations: the words as KS C 5601 text and their two cells.
extern const char* const YakWord[HAN_YAKWORD_ROWS];
extern const BYTE yak[HAN_YAKWORD_ROWS][3];

// Index of the two-byte character (lead, trail) in a jamo string of count entries, searching
// from index first on; -1 when absent.
int FindHanJamo(const char* table, int count, BYTE lead, BYTE trail, int first = 0);

#endif  // BRAILLE_ENGINE_HB_HANTABLE_H
