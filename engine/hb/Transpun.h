// Punctuation forward translation: punctuation codes, separators, runs of full stops,
// dot-number blocks, and KS C 5601 symbols carried as extension codes.
#ifndef BRAILLE_ENGINE_HB_TRANSPUN_H
#define BRAILLE_ENGINE_HB_TRANSPUN_H

#include "BrailleCode.h"
#include "ByteIO.h"
#include "Types.h"

class CTransmain;

class CTranspun {
public:
    CTranspun() = default;
    virtual ~CTranspun() = default;

    void SetTransmain(CTransmain* pTransmain) { NewTransmain = pTransmain; }

    // The driver's entry for ASCII punctuation; returns the source bytes consumed
    // (0 declines the position).
    unsigned long transbuho(const CByteReader& src, CByteWriter& des, passinfo* info);

    // The driver's entry for KS C 5601 symbols; always consumes at least one byte of a
    // non-empty source.
    unsigned long transExtCode(const CByteReader& src, CByteWriter& des, passinfo* info);
    // A symbol of rows 0xA1-0xA9 at srcindex becomes an extension code (srcindex + 2);
    // anything else is skipped alone (srcindex + 1). Returns the new srcindex.
    unsigned long transExtCode(const CByteReader& src, CByteWriter& des, unsigned long& srcindex);

    // Key code of a dot number '0'-'6' ('0' is the space key), else 0.
    static WPARAM GetBrailleKey(int ch);
    // The character of a key code, or 0.
    static WPARAM FindKeyValue(WPARAM wParam) { return WPARAM(KeyToCharValue(wParam)); }

    CTransmain* NewTransmain = nullptr;
};

#endif  // BRAILLE_ENGINE_HB_TRANSPUN_H
