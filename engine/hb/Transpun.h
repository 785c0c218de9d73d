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
    // The run of marks at src[srcindex]: appends their codes to des and advances srcindex
    // past what it took and desindex by the bytes written. Returns the new srcindex.
    unsigned long transbuho(const CByteReader& src, CByteWriter& des, unsigned long& srcindex,
                            unsigned long& desindex, passinfo* info);

    // The driver's entry for KS C 5601 symbols; always consumes at least one byte of a
    // non-empty source.
    unsigned long transExtCode(const CByteReader& src, CByteWriter& des, passinfo* info);
    // A symbol of rows 0xA1-0xA9, a kana or a Cyrillic letter at srcindex becomes an extension
    // code (srcindex + 2);
    // anything else is skipped alone (srcindex + 1). Returns the new srcindex.
    unsigned long transExtCode(const CByteReader& src, CByteWriter& des, unsigned long& srcindex);

    // The '^' at srcindex opens a block of cells given by dot numbers: writes the block and
    // advances both indexes past it. False, with nothing written, when no block is there.
    BOOL transUnDefinedChar(const CByteReader& src, CByteWriter& des, unsigned long& srcindex,
                            unsigned long& desindex);

    // Whether the first byte after the punctuation at the start of src opens Hangul.
    static BOOL IsNextHanGle(const CByteReader& src);
    // Whether the first byte after the punctuation at the start of src is an ASCII letter.
    static BOOL IsNextEnglish(const CByteReader& src);

    // Key code of a dot number '0'-'6' ('0' is the space key), else 0.
    static WPARAM GetBrailleKey(int ch);
    // The character of a key code, or 0.
    static WPARAM FindKeyValue(WPARAM wParam) { return WPARAM(KeyToCharValue(wParam)); }

    CTransmain* NewTransmain = nullptr;

private:
    // Records the state after a driver call that consumed srcindex bytes and wrote written.
    unsigned long EndCall(const CByteReader& src, unsigned long srcindex, size_t written,
                          passinfo* info);
};

#endif  // BRAILLE_ENGINE_HB_TRANSPUN_H
