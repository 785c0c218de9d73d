// Number forward translation: digits and the marks inside numbers.
#ifndef BRAILLE_ENGINE_HB_TRANSNUM_H
#define BRAILLE_ENGINE_HB_TRANSNUM_H

#include "BrailleCode.h"
#include "ByteIO.h"
#include "Types.h"

class CTransmain;

class CTransNum {
public:
    // Digits converted by one call of digtobra or digtobra_Ext.
    static constexpr int kMaxDigitRun = 256;

    CTransNum() = default;
    virtual ~CTransNum() = default;

    void SetTransmain(CTransmain* pTransmain) { NewTransmain = pTransmain; }

    // Translates the number at the start of src; returns the source bytes consumed
    // (0 declines the position).
    unsigned long transnumber(const CByteReader& src, CByteWriter& des, passinfo* info);

    // The leading digits of src (at most kMaxDigitRun) as cells: a-j below grade 2, the
    // digits themselves from grade 2 on. Returns the digits taken.
    static int digtobra(const CByteReader& src, CByteWriter& des, char grade);
    // The same as digit codes; grade is not consulted.
    static int digtobra_Ext(const CByteReader& src, CByteWriter& des, char grade);
    // One mark between two digits, as cells (edit-braille mode off). Returns 1 when it took
    // the mark, else 0.
    static int digbuho(const CByteReader& src, CByteWriter& des, passinfo* info);
    // The marks after the digits, through the punctuation translator's core (edit-braille
    // mode). Returns the source bytes taken.
    int digbuho_Edit(const CByteReader& src, CByteWriter& des, passinfo* info);
    // '#' and the decimal digits of val with '0' as 'j' and other bytes raised by 0x30.
    // Returns the bytes written (0 when they do not fit).
    static int inttobra(CByteWriter& str, int val);

    // The character of a key code, or 0.
    static WPARAM FindKeyValue(unsigned wParam) { return WPARAM(KeyToCharValue(wParam)); }

    CTransmain* NewTransmain = nullptr;
};

#endif  // BRAILLE_ENGINE_HB_TRANSNUM_H
