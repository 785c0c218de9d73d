// Hangul forward translation: syllables, jamo and abbreviations to Hangul cells.
#ifndef BRAILLE_ENGINE_HB_TRANSHAN_H
#define BRAILLE_ENGINE_HB_TRANSHAN_H

#include <string>

#include "BrailleCode.h"
#include "ByteIO.h"
#include "Types.h"

class CTransmain;

constexpr unsigned UniCodeHangeulBase = 0xAC00;
constexpr unsigned UniCodeHangeulLast = 0xD7A3;

// Trail bytes of the 19 initial consonants in KS C 5601 row 0xA4, in jamo order.
extern const BYTE ChoSungExtTbl[19];

class CTransHan {
public:
    CTransHan() = default;
    virtual ~CTransHan() = default;

    void SetTransmain(CTransmain* pTransmain) { NewTransmain = pTransmain; }

    // Translates the Hangul run at the start of src; returns the source bytes consumed
    // (0 declines the position).
    unsigned long transhangul(const CByteReader& src, CByteWriter& des, passinfo* info);

    // Whether the (at most two-byte) character at src is a precomposed Hangul syllable.
    static BOOL IsUniHan(const CByteReader& src);
    static BOOL IsHanUniCode(unsigned short code);
    // Lead byte 0xCA-0xFD and trail byte 0xA1-0xFE.
    static BOOL ISHanJa(const CByteReader& src);
    // Lead byte 0xFF, trail 0x34-0x9F, 0xF9 or 0xFA, third byte below 0xA6 after 0x9F and
    // below 0x0C after 0xFA.
    static BOOL ISHanJa2(const CByteReader& src);
    // Position of trail in ChoSungExtTbl, or -1.
    static int FindChoSungExt(BYTE trail);
    // Whether des is the final-consonant cell of one of the 14 basic consonants.
    static BOOL CheckJamo(BYTE des);

    int Cho = -1, Jung = -1, Jong = -1;
    int preCho = -1, preJung = -1, preJong = -1;
    int nextCho = -1, nextJung = -1, nextJong = -1;
    std::wstring m_sHjHgMap1, m_sHjHgMap2, m_sHjHgMap3;
    CTransmain* NewTransmain = nullptr;
};

#endif  // BRAILLE_ENGINE_HB_TRANSHAN_H
