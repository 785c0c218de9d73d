// English forward translation: one word at a time, contracted or uncontracted.
#ifndef BRAILLE_ENGINE_HB_TRANSENG_H
#define BRAILLE_ENGINE_HB_TRANSENG_H

#include "BrailleCode.h"
#include "ByteIO.h"
#include "Types.h"

class CTransmain;

class CTransEng {
public:
    CTransEng() = default;
    virtual ~CTransEng() = default;

    void SetTransmain(CTransmain* pTransmain) { NewTransmain = pTransmain; }
    void SetEngInit(int** pPt) { engtabindex = pPt; }

    // Translates the word at the start of src; prevDesIndex is the driver's output index.
    // Returns the bytes written (0 declines the position).
    unsigned long transenglish(const CByteReader& src, CByteWriter& des, passinfo* info,
                               int prevDesIndex);

    CTransmain* NewTransmain = nullptr;
    int engtabentry = 0;
    int** engtabindex = nullptr;
};

#endif  // BRAILLE_ENGINE_HB_TRANSENG_H
