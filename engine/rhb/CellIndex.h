// First-cell indexes over tables whose rows are grouped by their first cell.
#ifndef BRAILLE_ENGINE_RHB_CELLINDEX_H
#define BRAILLE_ENGINE_RHB_CELLINDEX_H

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

#endif  // BRAILLE_ENGINE_RHB_CELLINDEX_H
