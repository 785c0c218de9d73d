/*
 * Turns braille codes for punctuation and extension characters into text, and looks up symbol text
 * in a table without writing it. TransBuho and transExtCode return how much input they took and
 * record its last byte in passinfo; when they return 0, passinfo is left as it was.
 * IsExtentionBuho picks an index entry by the first cell, and CompNextColum compares the cells
 * after it with the rows of that group.
 */
#include "RevTransPun.h"

namespace {

constexpr BYTE kFullStopCode = 0x8D;

}  // namespace

int CRevTransPun::IsThreeComma(const CByteReader& src) {
    return src[0] == kFullStopCode && src[1] == kFullStopCode && src[2] == kFullStopCode;
}

int CRevTransPun::TransBuho(const CByteReader& src, CByteWriter& des, passinfo* info) {
    const BYTE c = src[0];
    if (c == 0) return 0;
    int used = 0;
    if (IsThreeComma(src)) {
        while (src[used] == kFullStopCode) {
            // A full writer ends the run early, so used counts just the codes whose stop was
            // written.
            if (!des.Put('.')) break;
            ++used;
        }
    } else if (IsPunctCode(c)) {
        if (des.Put(BYTE(PunctChar(c)))) used = 1;
    } else {
        return 0;
    }
    if (used > 0) {
        info->prevproc = PREV_PUNCT;
        info->prevchar = static_cast<int8_t>(src[used - 1]);
    }
    return used;
}

unsigned long CRevTransPun::transExtCode(const CByteReader& src, CByteWriter& des, passinfo* info) {
    if (src[0] != BRL_EXTENSION) return 0;
    // An input that ends inside the character gives what lies before its end.
    const size_t avail = src.size() - 1 < 2 ? src.size() - 1 : 2;
    // Past the end these read as 0, and avail keeps those zeros out of the output.
    const BYTE ch[2] = {src[1], src[2]};
    if (!des.Put(ch, avail)) return 0;
    info->prevproc = PREV_PUNCT;
    info->prevchar = static_cast<int8_t>(src[avail]);
    return static_cast<unsigned long>(1 + avail);
}

const char* CRevTransPun::IsExtentionBuho(const CByteReader& src) const {
    const BYTE first = src[0];
    if (first < 0x21 || first > 0x7E) return nullptr;
    const int entry = first - 0x21;
    if (Index()[entry].ch == 0) return nullptr;
    int matched = 0;
    return CompNextColum(src, entry, matched);
}

const char* CRevTransPun::CompNextColum(const CByteReader& src, int iSrch_Idx,
                                        int& srcindex) const {
    if (iSrch_Idx < 0 || iSrch_Idx >= PUN_INDEX_ENTRIES) return nullptr;
    const IdxKorTable& group = Index()[iSrch_Idx];
    if (group.ch == 0) return nullptr;
    // iEnd is inclusive, and the first row that matches wins, so row order decides between a
    // pattern and a longer one that begins with it.
    for (int row = group.iStart; row <= group.iEnd && row < PUNLIST_ROWS; ++row) {
        const char follow[3] = {punlist[row].cRev1, punlist[row].cRev2, punlist[row].cRev3};
        int count = 0;
        bool match = true;
        for (char cell : follow) {
            // A zero cell ends the row's pattern; a row with no following cells matches with a
            // count of 0.
            if (cell == 0) break;
            if (src[1 + count] != static_cast<BYTE>(cell)) {
                match = false;
                break;
            }
            ++count;
        }
        if (match) {
            srcindex = count;
            return punlist[row].cVal;
        }
    }
    return nullptr;
}
