// The reservation code 0xD5 of the braille code, read backward.
#ifndef BRAILLE_ENGINE_RHB_REVTRANSRESERVATION_H
#define BRAILLE_ENGINE_RHB_REVTRANSRESERVATION_H

#include "BrailleCode.h"
#include "ByteIO.h"
#include "Types.h"

class CRevTransReservation {
public:
    CRevTransReservation() = default;
    virtual ~CRevTransReservation() = default;

    // 0xD5 0x80 (the ASCII-start indicator) is consumed whole, 0xD5 before anything else alone;
    // neither writes text. Every other byte is declined (0).
    int TransRev(const CByteReader& src, CByteWriter& des, passinfo* info);
};

#endif  // BRAILLE_ENGINE_RHB_REVTRANSRESERVATION_H
