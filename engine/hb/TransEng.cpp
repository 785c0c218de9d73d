#include "TransEng.h"

#include "Transmain.h"

unsigned long CTransEng::transenglish(const CByteReader& /*src*/, CByteWriter& /*des*/,
                                      passinfo* /*info*/, int /*prevDesIndex*/) {
    // Word translation is not in place yet: decline, so the driver's chain goes on.
    NewTransmain->srccount = 0;
    NewTransmain->descount = 0;
    return 0;
}
