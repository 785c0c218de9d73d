// Punctuation backward translation: punctuation codes, runs of full stops, extension codes and
// the extension-symbol lookup.
#ifndef BRAILLE_ENGINE_RHB_REVTRANSPUN_H
#define BRAILLE_ENGINE_RHB_REVTRANSPUN_H

#include "BrailleCode.h"
#include "ByteIO.h"
#include "PunList.h"
#include "Types.h"

class CRevTransPun {
public:
    CRevTransPun() = default;
    virtual ~CRevTransPun() = default;

    // A punctuation code, or a run of three or more full-stop codes; returns the input bytes
    // consumed (0 declines).
    int TransBuho(const CByteReader& src, CByteWriter& des, passinfo* info);
    // Whether src starts with three full-stop codes.
    static int IsThreeComma(const CByteReader& src);
    // The extension code 0xD6 and the KS C 5601 character after it, copied; returns the input
    // bytes consumed (0 declines).
    unsigned long transExtCode(const CByteReader& src, CByteWriter& des, passinfo* info);

    // The punctuation index to search (null: the built-in one).
    void SetRevPunInit(void* pPt) { idxKortblbuf = static_cast<const IdxKorTable*>(pPt); }
    // The index handed over; null when the built-in copy is used.
    const IdxKorTable* GetRevPunInit() const { return idxKortblbuf; }
    // The symbol text of the cells at the start of src, or null.
    const char* IsExtentionBuho(const CByteReader& src) const;
    // The lookup within the group of index entry iSrch_Idx; srcindex receives the number of
    // following cells of the row that matched.
    const char* CompNextColum(const CByteReader& src, int iSrch_Idx, int& srcindex) const;

private:
    const IdxKorTable* Index() const { return idxKortblbuf ? idxKortblbuf : DefaultPunIndex(); }
    const IdxKorTable* idxKortblbuf = nullptr;
};

#endif  // BRAILLE_ENGINE_RHB_REVTRANSPUN_H
