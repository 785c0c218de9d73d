// The English contraction table read backward: braille cell sequences with the condition under
// which each reads as its text (or switches an indicator state), and its first-cell index.
#ifndef BRAILLE_ENGINE_RHB_REVENGTABLE_H
#define BRAILLE_ENGINE_RHB_REVENGTABLE_H

#include "Types.h"

// One row; each field a zero-terminated string.
struct RevEngTable {
    char comp[40];  // the cells, braille ASCII with lower-case letters
    char comm[40];  // the condition code
    char repl[40];  // the text, or the name of an indicator state
};

constexpr int REV_ENG_ROWS = 483;
// Rows of one first cell are contiguous and tried in order.
extern const RevEngTable engtblbuf[REV_ENG_ROWS];

// The one-cell wordsigns as read backward (the forward list of the same name holds the words).
namespace RevEngTrans {
// The letters whose cell alone reads as a whole word, then an empty row.
constexpr int DEFEND_YAK_ROWS = 24;
extern const char DefendYakTB[DEFEND_YAK_ROWS][20];
// The single cells, other than letters, that read as a whole word.
constexpr int DEFEND_YAK2_ROWS = 11;
extern const char DefendYakTB2[DEFEND_YAK2_ROWS][20];
}  // namespace RevEngTrans

// One index entry: the rows iStart..iEnd (inclusive) begin with the character ch; an entry
// whose ch is empty begins no row.
struct IdxEngTable {
    char ch[6];
    int iStart;
    int iEnd;
};

// Entries in an index; the entry of a first cell c (0x21-0x84) is at c - 0x21.
constexpr int ENG_INDEX_ENTRIES = 100;

// Whether n cells are wordsigns that the forward translator joins: and, for, of or with, then
// of or and, then the, a, of or and (for a, of of the, and with a).
bool IsJoinedWordsigns(const char* cells, size_t n);

// A new index of engtblbuf, from malloc (release it with FreeEngIndex); null when out of memory.
IdxEngTable* MakeEngIndex();
void FreeEngIndex(IdxEngTable* index);
// The same index, built once in static storage.
const IdxEngTable* DefaultRevEngIndex();

#endif  // BRAILLE_ENGINE_RHB_REVENGTABLE_H
