// Number forward translation: digits and the marks inside numbers.
#ifndef BRAILLE_ENGINE_HB_TRANSNUM_H
#define BRAILLE_ENGINE_HB_TRANSNUM_H

#include "BrailleCode.h"
#include "ByteIO.h"
#include "Types.h"

class CTransmain;

class CTransNum {
public:
    CTransNum() = default;
    virtual ~CTransNum() = default;

    void SetTransmain(CTransmain* pTransmain) { NewTransmain = pTransmain; }

    // Translates the number at the start of src; returns the source bytes consumed
    // (0 declines the position).
    unsigned long transnumber(const CByteReader& src, CByteWriter& des, passinfo* info);

    // The character of a key code, or 0.
    static WPARAM FindKeyValue(unsigned wParam) { return WPARAM(KeyToCharValue(wParam)); }

    CTransmain* NewTransmain = nullptr;
};

#endif  // BRAILLE_ENGINE_HB_TRANSNUM_H
