// Number backward translation: number signs, digit codes and the marks inside numbers.
#ifndef BRAILLE_ENGINE_RHB_REVTRANSNUM_H
#define BRAILLE_ENGINE_RHB_REVTRANSNUM_H

#include "BrailleCode.h"
#include "ByteIO.h"
#include "RevTransPun.h"
#include "Types.h"

class CRevTransNum {
public:
    CRevTransNum() = default;
    virtual ~CRevTransNum() = default;

    // Reads the number at the start of src and appends its text; returns the input bytes
    // consumed (0 when the first byte belongs to no number).
    int TransNumber(const CByteReader& src, CByteWriter& des, passinfo* info);
    // A hyphen followed by a digit form at the start of src: writes both and returns 2, else 0.
    int IsDigitBuho(const CByteReader& src, CByteWriter& des, passinfo* info);

    CRevTransPun m_cRevTransPun;
};

#endif  // BRAILLE_ENGINE_RHB_REVTRANSNUM_H
