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

    // Appends a syllable, or the letters of an initial and a final; returns the cells of the
    // final (0 without one), which the caller consumes unless an abbreviation held them.
    int AddChoJungJong(const CByteReader& src, CByteWriter& des, short Cho, short Jung, short Jong);
    // Merges two finals (-1: none): the final read from their cells put one after the other.
    static short JongSerch(short JongFir, short JongSec);
    // The fixed syllables 것, 껏 and 톈 at src[*srcindex]; advances *srcindex past them.
    BOOL ExceptProcess(const CByteReader& src, CByteWriter& des, unsigned long* srcindex,
                       passinfo* info);

    CRevTransMain* NewRevTransmain = nullptr;

private:
    // Jamo indexes of a syllable; -1 for none.
    struct Syllable {
        short cho = -1, jung = -1, jong = -1;
    };

    // A QWERTY device in grade 2: no abbreviations, and E7 is the initial ㅇ.
    bool QwertyGrade2(const passinfo* info) const;
    bool SaveBufferMode() const;
    // A letter written on its own at src (final, initial or vowel form); returns its cells, 0
    // when src holds none.
    int ReadLetter(const CByteReader& src, CByteWriter& des, const passinfo* info) const;
    // The general syllable at src; returns the cells consumed, 0 when src starts none.
    int ReadSyllable(const CByteReader& src, CByteWriter& des, passinfo* info, Syllable* syl);
};

#endif  // BRAILLE_ENGINE_RHB_REVTRANSHAN_H
