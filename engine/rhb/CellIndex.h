// First-cell indexes over tables whose rows are grouped by their first cell.
#ifndef BRAILLE_ENGINE_RHB_CELLINDEX_H
#define BRAILLE_ENGINE_RHB_CELLINDEX_H

#include <cstdlib>

// Fills index (entries entries, zeroed) for a table of rows rows: the entry of a first cell c
// (cellOf(row)) is at c - 0x21 and gets the group's first and last row (iStart, iEnd);
// setCh(entry, row) records the cell. Rows whose cell has no entry are left out.
template <class Entry, class CellOf, class SetCh>
void BuildCellIndex(Entry* index, int entries, int rows, CellOf cellOf, SetCh setCh) {
    int group = -1;  // entry of the group being walked
    for (int row = 0; row < rows; ++row) {
        const int entry = static_cast<int>(cellOf(row)) - 0x21;
        if (entry < 0 || entry >= entries || entry == group) continue;
        if (group >= 0) index[group].iEnd = row - 1;
        setCh(index[entry], row);
        index[entry].iStart = row;
        group = entry;
    }
    if (group >= 0) index[group].iEnd = rows - 1;
}

// A new index of entries entries from calloc, filled by build; null when out of memory.
template <class Entry>
Entry* NewCellIndex(int entries, void (*build)(Entry*)) {
    auto* index = static_cast<Entry*>(std::calloc(static_cast<size_t>(entries), sizeof(Entry)));
    if (index) build(index);
    return index;
}

// The same index, filled once in static storage.
template <class Entry, int Entries, void (*Build)(Entry*)>
const Entry* StaticCellIndex() {
    static const struct Built {
        Entry entries[Entries] = {};
        Built() { Build(entries); }
    } built;
    return built.entries;
}

#endif  // BRAILLE_ENGINE_RHB_CELLINDEX_H
