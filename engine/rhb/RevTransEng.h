// English backward translation: English cells to Latin text.
#ifndef BRAILLE_ENGINE_RHB_REVTRANSENG_H
#define BRAILLE_ENGINE_RHB_REVTRANSENG_H

#include "BrailleCode.h"
#include "ByteIO.h"
#include "Types.h"

class CRevTransMain;

class CRevTransEng {
public:
    // Sizes of the driver's working buffers.
    static constexpr size_t kCurrWordSize = 2000;
    static constexpr size_t kConvWordSize = 4000;

    CRevTransEng() = default;
    virtual ~CRevTransEng() = default;

    void SetRevTransmain(CRevTransMain* imsiRevTrans) { NewRevTransmain = imsiRevTrans; }
    void SetRevEngInit(void* pPt) { idxtblbuf = pPt; }
    void EngInit() {}

    // Translates the English word at the start of src; returns the input bytes consumed
    // (0 declines the position, which the driver then offers to its chain).
    int TransEnglish(const CByteReader& src, CByteWriter& des, passinfo* info, char* mCurrWord,
                     char* mConvWord, int* strIndex);

    CRevTransMain* NewRevTransmain = nullptr;

private:
    void* idxtblbuf = nullptr;
};

#endif  // BRAILLE_ENGINE_RHB_REVTRANSENG_H
