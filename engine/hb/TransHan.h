// Hangul forward translation: syllables, jamo and abbreviations to Hangul cells.
#ifndef BRAILLE_ENGINE_HB_TRANSHAN_H
#define BRAILLE_ENGINE_HB_TRANSHAN_H

#include <string>

#include "BrailleCode.h"
#include "ByteIO.h"
#include "HanTable.h"
#include "Types.h"

class CTransmain;

constexpr unsigned UniCodeHangeulBase = 0xAC00;
constexpr unsigned UniCodeHangeulLast = 0xD7A3;

class CTransHan {
public:
    CTransHan() = default;
    virtual ~CTransHan() = default;

    void SetTransmain(CTransmain* pTransmain) { NewTransmain = pTransmain; }

    // Translates the run of Hangul characters at the start of src; returns the source bytes
    // consumed (0 declines the position).
    unsigned long transhangul(const CByteReader& src, CByteWriter& des, passinfo* info);

    // Splits the two-byte character at the start of src into initial, vowel and final
    // indexes (final 0: none). False, with all three -1, when it is no precomposed syllable.
    static BOOL HanDiv(const CByteReader& src, int& Cho, int& Jung, int& Jong);
    // The same for a text of at most two bytes; fails on anything longer.
    static BOOL HanDivPas(const CByteReader& src, int& Cho, int& Jung, int& Jong);
    // The code points of KS C 5601 text (an unassigned character comes out as U+0020).
    static std::u16string ConvertUni(const CByteReader& src);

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

    // Steps of the run. yaksearch writes the cells of a conjunction at the start of src and
    // returns its length in bytes (0: none); ExceptProcess writes a syllable with cells of its
    // own; JamoSerch writes a character of row 0xA4 that is no syllable.
    int yaksearch(const CByteReader& src, CByteWriter& des);
    BOOL ExceptProcess(const CByteReader& src, CByteWriter& des);
    void JamoSerch(const CByteReader& src, CByteWriter& des, passinfo* info);
    // The abbreviation row of the current syllable, or -1: Yakja1Brl (vowel ㅏ) and Yakja2Brl.
    int YakSerch1() const;
    int YakSerch2() const;

    unsigned long TransMode(const CByteReader& src, CByteWriter& des, passinfo* info);

    int Cho = -1, Jung = -1, Jong = -1;
    int preCho = -1, preJung = -1, preJong = -1;
    int nextCho = -1, nextJung = -1, nextJong = -1;
    std::wstring m_sHjHgMap1, m_sHjHgMap2, m_sHjHgMap3;
    CTransmain* NewTransmain = nullptr;

private:
    // A QWERTY device in grade 2: no abbreviations, initial ㅇ written, initial forms alone.
    bool QwertyGrade2(const passinfo* info) const;
    void WriteSyllable(CByteWriter& des, bool noAbbrev, bool plain) const;
};

#endif  // BRAILLE_ENGINE_HB_TRANSHAN_H
