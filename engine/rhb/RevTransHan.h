// Hangul backward translation: runs of Hangul cells to KS C 5601 syllables and letters.
#ifndef BRAILLE_ENGINE_RHB_REVTRANSHAN_H
#define BRAILLE_ENGINE_RHB_REVTRANSHAN_H

#include "BrailleCode.h"
#include "ByteIO.h"
#include "HanTable.h"
#include "Types.h"

class CRevTransMain;

class CRevTransHan {
public:
    CRevTransHan() = default;
    virtual ~CRevTransHan() = default;

    void SetRevTransmain(CRevTransMain* imsiRevTrans) { NewRevTransmain = imsiRevTrans; }

    // Reads the run of Hangul cells at the start of src and appends its text to des; returns
    // the input bytes consumed (0 when the first byte cannot start a syllable).
    int TransHangle(const CByteReader& src, CByteWriter& des, passinfo* info);

    // Recognizers at the start of src: the matched row, or -1 (IsJong: the final, or 0).
    static short IsCho(const CByteReader& src);
    static short IsJung(const CByteReader& src);
    static short IsJong(const CByteReader& src);
    static short IsYakja1(const CByteReader& src);
    static short IsYakja1ofCho(const CByteReader& src);
    short IsYakja2(const CByteReader& src, passinfo* info) const;

    // Appends a syllable, or the letters of an initial and a final; returns the cells to consume.
    int AddChoJungJong(const CByteReader& src, CByteWriter& des, short Cho, short Jung,
                       short Jong);
    // Merges two finals (-1: none).
    static short JongSerch(short JongFir, short JongSec);
    // The fixed syllables 것, 껏 and 톈; advances *srcindex past them.
    BOOL ExceptProcess(const CByteReader& src, CByteWriter& des, unsigned long* srcindex,
                       passinfo* info);

    CRevTransMain* NewRevTransmain = nullptr;
};

#endif  // BRAILLE_ENGINE_RHB_REVTRANSHAN_H
