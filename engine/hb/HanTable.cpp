#include "HanTable.h"

// clang-format off
const char ChoSungTbl[2 * HAN_CHO_COUNT + 1] =
    "\xA4\xA1" "\xA4\xA2" "\xA4\xA4" "\xA4\xA7" "\xA4\xA8" "\xA4\xA9" "\xA4\xB1"   // ㄱㄲㄴㄷㄸㄹㅁ
    "\xA4\xB2" "\xA4\xB3" "\xA4\xB5" "\xA4\xB6" "\xA4\xB7" "\xA4\xB8" "\xA4\xB9"   // ㅂㅃㅅㅆㅇㅈㅉ
    "\xA4\xBA" "\xA4\xBB" "\xA4\xBC" "\xA4\xBD" "\xA4\xBE";                        // ㅊㅋㅌㅍㅎ

const char JungSungTbl[2 * HAN_JUNG_COUNT + 1] =
    "\xA4\xBF" "\xA4\xC0" "\xA4\xC1" "\xA4\xC2" "\xA4\xC3" "\xA4\xC4" "\xA4\xC5"   // ㅏㅐㅑㅒㅓㅔㅕ
    "\xA4\xC6" "\xA4\xC7" "\xA4\xC8" "\xA4\xC9" "\xA4\xCA" "\xA4\xCB" "\xA4\xCC"   // ㅖㅗㅘㅙㅚㅛㅜ
    "\xA4\xCD" "\xA4\xCE" "\xA4\xCF" "\xA4\xD0" "\xA4\xD1" "\xA4\xD2" "\xA4\xD3";  // ㅝㅞㅟㅠㅡㅢㅣ

const char JongSungTbl[2 * HAN_JONG_COUNT + 1] =
    "  "       "\xA4\xA1" "\xA4\xA2" "\xA4\xA3" "\xA4\xA4" "\xA4\xA5" "\xA4\xA6"   // -ㄱㄲㄳㄴㄵㄶ
    "\xA4\xA7" "\xA4\xA9" "\xA4\xAA" "\xA4\xAB" "\xA4\xAC" "\xA4\xAD" "\xA4\xAE"   // ㄷㄹㄺㄻㄼㄽㄾ
    "\xA4\xAF" "\xA4\xB0" "\xA4\xB1" "\xA4\xB2" "\xA4\xB4" "\xA4\xB5" "\xA4\xB6"   // ㄿㅀㅁㅂㅄㅅㅆ
    "\xA4\xB7" "\xA4\xB8" "\xA4\xBA" "\xA4\xBB" "\xA4\xBC" "\xA4\xBD" "\xA4\xBE";  // ㅇㅈㅊㅋㅌㅍㅎ

const BYTE ChoSungExtTbl[HAN_CHO_COUNT] = {
    0xA1, 0xA2, 0xA4, 0xA7, 0xA8, 0xA9, 0xB1, 0xB2, 0xB3, 0xB5,
    0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE,
};

const BYTE ChoBrl[HAN_CHO_COUNT][3] = {
    {0xE0},       // ㄱ 4
    {0xAC, 0xE0}, // ㄲ 6, 4
    {0xE3},       // ㄴ 1-4
    {0xE9},       // ㄷ 2-4
    {0xAC, 0xE9}, // ㄸ
    {0xA2},       // ㄹ 5
    {0xE5},       // ㅁ 1-5
    {0xFE},       // ㅂ 4-5
    {0xAC, 0xFE}, // ㅃ
    {0xAC},       // ㅅ 6
    {0xAC, 0xAC}, // ㅆ
    {0xB7},       // ㅇ 2-3-5-6
    {0xAE},       // ㅈ 4-6
    {0xAC, 0xAE}, // ㅉ
    {0xBB},       // ㅊ 5-6
    {0xE6},       // ㅋ 1-2-4
    {0xE8},       // ㅌ 1-2-5
    {0xE4},       // ㅍ 1-4-5
    {0xEA},       // ㅎ 2-4-5
};

const BYTE JungBrl[HAN_JUNG_COUNT][3] = {
    {0xBC},       // ㅏ 1-2-6
    {0xF2},       // ㅐ 1-2-3-5
    {0xBE},       // ㅑ 3-4-5
    {0xBE, 0xF2}, // ㅒ
    {0xF3},       // ㅓ 2-3-4
    {0xEE},       // ㅔ 1-3-4-5
    {0xBA},       // ㅕ 1-5-6
    {0xAF},       // ㅖ 3-4
    {0xF5},       // ㅗ 1-3-6
    {0xF6},       // ㅘ 1-2-3-6
    {0xF6, 0xF2}, // ㅙ
    {0xF9},       // ㅚ 1-3-4-5-6
    {0xAB},       // ㅛ 3-4-6
    {0xED},       // ㅜ 1-3-4
    {0xF0},       // ㅝ 1-2-3-4
    {0xF0, 0xF2}, // ㅞ
    {0xED, 0xF2}, // ㅟ
    {0xA5},       // ㅠ 1-4-6
    {0xFB},       // ㅡ 2-4-6
    {0xF7},       // ㅢ 2-4-5-6
    {0xEF},       // ㅣ 1-3-5
};

const BYTE JongBrl[HAN_JONG_COUNT][3] = {
    {},           // none
    {0xE1},       // ㄱ 1
    {0xE1, 0xE1}, // ㄲ
    {0xE1, 0xA7}, // ㄳ
    {0xB3},       // ㄴ 2-5
    {0xB3, 0xEB}, // ㄵ
    {0xB3, 0xB0}, // ㄶ
    {0xB9},       // ㄷ 3-5
    {0xB1},       // ㄹ 2
    {0xB1, 0xE1}, // ㄺ
    {0xB1, 0xB5}, // ㄻ
    {0xB1, 0xE2}, // ㄼ
    {0xB1, 0xA7}, // ㄽ
    {0xB1, 0xB8}, // ㄾ
    {0xB1, 0xB4}, // ㄿ
    {0xB1, 0xB0}, // ㅀ
    {0xB5},       // ㅁ 2-6
    {0xE2},       // ㅂ 1-2
    {0xE2, 0xA7}, // ㅄ
    {0xA7},       // ㅅ 3
    {0xAF},       // ㅆ 3-4
    {0xB7},       // ㅇ 2-3-5-6
    {0xEB},       // ㅈ 1-3
    {0xB2},       // ㅊ 2-3
    {0xB6},       // ㅋ 2-3-5
    {0xB8},       // ㅌ 2-3-6
    {0xB4},       // ㅍ 2-5-6
    {0xB0},       // ㅎ 3-5-6
};

const BYTE ConsonantBrl[HAN_CHO_COUNT][4] = {
    {0xDD, 0xE1},       // ㄱ
    {0xDD, 0xAC, 0xE0}, // ㄲ
    {0xDD, 0xB3},       // ㄴ
    {0xDD, 0xB9},       // ㄷ
    {0xDD, 0xAC, 0xE9}, // ㄸ
    {0xDD, 0xB1},       // ㄹ
    {0xDD, 0xB5},       // ㅁ
    {0xDD, 0xE2},       // ㅂ
    {0xDD, 0xAC, 0xFE}, // ㅃ
    {0xDD, 0xA7},       // ㅅ
    {0xDD, 0xAC, 0xAC}, // ㅆ
    {0xDD, 0xB7},       // ㅇ
    {0xDD, 0xEB},       // ㅈ
    {0xDD, 0xAC, 0xAE}, // ㅉ
    {0xDD, 0xB2},       // ㅊ
    {0xDD, 0xB6},       // ㅋ
    {0xDD, 0xB8},       // ㅌ
    {0xDD, 0xB4},       // ㅍ
    {0xDD, 0xB0},       // ㅎ
};

const BYTE Yakja1Brl[HAN_YAKJA1_ROWS][3] = {
    {0xA4},       // 가 1-2-4-6
    {0xAC, 0xA4}, // 까
    {0xE3},       // 나
    {0xE9},       // 다
    {0xAC, 0xE9}, // 따
    {0xE5},       // 마
    {0xFE},       // 바
    {0xAC, 0xFE}, // 빠
    {0xEC},       // 사 1-2-3
    {0xAC, 0xEC}, // 싸
    {0xAE},       // 자
    {0xAC, 0xAE}, // 짜
    {0xE6},       // 카
    {0xE8},       // 타
    {0xE4},       // 파
    {0xEA},       // 하
};

const BYTE Yakja1_ChoJung[HAN_YAKJA1_ROWS][2] = {
    {CHO_G, JUNG_A},  {CHO_GG, JUNG_A}, {CHO_N, JUNG_A},  {CHO_D, JUNG_A},
    {CHO_DD, JUNG_A}, {CHO_M, JUNG_A},  {CHO_B, JUNG_A},  {CHO_BB, JUNG_A},
    {CHO_S, JUNG_A},  {CHO_SS, JUNG_A}, {CHO_J, JUNG_A},  {CHO_JJ, JUNG_A},
    {CHO_K, JUNG_A},  {CHO_T, JUNG_A},  {CHO_P, JUNG_A},  {CHO_H, JUNG_A},
};

const BYTE Yakja2Brl[HAN_YAKJA2_ROWS][3] = {
    {0xBF},       // 억 1-4-5-6
    {0xBF, 0xE1}, // ㅓ ㄲ
    {0xBF, 0xA7}, // ㅓ ㄳ
    {0xA9},       // 언 2-3-4-5-6
    {0xA9, 0xEB}, // ㅓ ㄵ
    {0xF4},       // 얼 2-3-4-5
    {0xF4, 0xE1}, // ㅓ ㄺ
    {0xF4, 0xB5}, // ㅓ ㄻ
    {0xF4, 0xE2}, // ㅓ ㄼ
    {0xAA},       // 연 1-6
    {0xDC},       // 열 1-2-5-6
    {0xDC, 0xE2}, // ㅕ ㄼ
    {0xFD},       // 영 1-2-4-5-6
    {0xF8},       // 옥 1-3-4-6
    {0xF8, 0xE1}, // ㅗ ㄲ
    {0xF8, 0xA7}, // ㅗ ㄳ
    {0xA8},       // 온 1-2-3-5-6
    {0xBD},       // 옹 1-2-3-4-5-6
    {0xE7},       // 운 1-2-4-5
    {0xA6},       // 울 1-2-3-4-6
    {0xA6, 0xE1}, // ㅜ ㄺ
    {0xA6, 0xB5}, // ㅜ ㄻ
    {0xA6, 0xB8}, // ㅜ ㄾ
    {0xA6, 0xB0}, // ㅜ ㅀ
    {0xFA},       // 은 1-3-5-6
    {0xFA, 0xB0}, // ㅡ ㄶ
    {0xA1},       // 을 2-3-4-6
    {0xA1, 0xE1}, // ㅡ ㄺ
    {0xA1, 0xB5}, // ㅡ ㄻ
    {0xA1, 0xB4}, // ㅡ ㄿ
    {0xA1, 0xB0}, // ㅡ ㅀ
    {0xF1},       // 인 1-2-3-4-5
    {0xDC, 0xB5}, // ㅕ ㄻ
};

const BYTE Yakja2_JungJong[HAN_YAKJA2_ROWS][2] = {
    {JUNG_EO, JONG_G},  {JUNG_EO, JONG_GG},  {JUNG_EO, JONG_GS},  {JUNG_EO, JONG_N},
    {JUNG_EO, JONG_NJ}, {JUNG_EO, JONG_L},   {JUNG_EO, JONG_LG},  {JUNG_EO, JONG_LM},
    {JUNG_EO, JONG_LB}, {JUNG_YEO, JONG_N},  {JUNG_YEO, JONG_L},  {JUNG_YEO, JONG_LB},
    {JUNG_YEO, JONG_NG},{JUNG_O, JONG_G},    {JUNG_O, JONG_GG},   {JUNG_O, JONG_GS},
    {JUNG_O, JONG_N},   {JUNG_O, JONG_NG},   {JUNG_U, JONG_N},    {JUNG_U, JONG_L},
    {JUNG_U, JONG_LG},  {JUNG_U, JONG_LM},   {JUNG_U, JONG_LT},   {JUNG_U, JONG_LH},
    {JUNG_EU, JONG_N},  {JUNG_EU, JONG_NH},  {JUNG_EU, JONG_L},   {JUNG_EU, JONG_LG},
    {JUNG_EU, JONG_LM}, {JUNG_EU, JONG_LP},  {JUNG_EU, JONG_LH},  {JUNG_I, JONG_N},
    {JUNG_YEO, JONG_LM},
};

const char* const YakWord[HAN_YAKWORD_ROWS] = {
    "\xB1\xD7\xB7\xA1\xBC\xAD",          // 그래서
    "\xB1\xD7\xB7\xAF\xB3\xAA",          // 그러나
    "\xB1\xD7\xB7\xAF\xB8\xE9",          // 그러면
    "\xB1\xD7\xB7\xAF\xB9\xC7\xB7\xCE",  // 그러므로
    "\xB1\xD7\xB7\xB1\xB5\xA5",          // 그런데
    "\xB1\xD7\xB8\xAE\xB0\xED",          // 그리고
    "\xB1\xD7\xB8\xAE\xC7\xCF\xBF\xA9",  // 그리하여
};

const BYTE yak[HAN_YAKWORD_ROWS][3] = {
    {0xE1, 0xF3}, {0xE1, 0xE3}, {0xE1, 0xB3}, {0xE1, 0xB5},
    {0xE1, 0xEE}, {0xE1, 0xF5}, {0xE1, 0xBA},
};
// clang-format on

int FindHanJamo(const char* table, int count, BYTE lead, BYTE trail, int first) {
    for (int k = first < 0 ? 0 : first; k < count; ++k) {
        if (BYTE(table[2 * k]) == lead && BYTE(table[2 * k + 1]) == trail) return k;
    }
    return -1;
}
