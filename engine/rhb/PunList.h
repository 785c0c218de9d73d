// The extension-symbol list: braille cell sequences and the symbol texts they stand for, with
// the index of its groups by first cell.
#ifndef BRAILLE_ENGINE_RHB_PUNLIST_H
#define BRAILLE_ENGINE_RHB_PUNLIST_H

#include "Types.h"

struct PunList {
    int iFlag;                        // category 0-3 (not consulted by the lookup)
    char cCode;                       // first cell, braille ASCII
    char cRev1, cRev2, cRev3, cRev4;  // following cells, 0 where the sequence is shorter
    const char* cVal;                 // the symbol, KS C 5601 text
};

constexpr int PUNLIST_ROWS = 117;
extern const PunList punlist[PUNLIST_ROWS];

// One index entry: the group of rows that begin with the cell ch (ch 0: no group).
struct IdxKorTable {
    char ch;
    int iStart;
    int iEnd;  // inclusive
};

// Entries in an index; the entry of a first cell c (0x21-0x7E) is at c - 0x21.
constexpr int PUN_INDEX_ENTRIES = PUNLIST_ROWS;

// A new index of punlist, from malloc (release it with FreePunIndex); null when out of memory.
IdxKorTable* MakePunIndex();
void FreePunIndex(IdxKorTable* index);
// The same index, built once in static storage.
const IdxKorTable* DefaultPunIndex();

#endif  // BRAILLE_ENGINE_RHB_PUNLIST_H
