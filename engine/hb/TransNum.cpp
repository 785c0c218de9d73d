#include "TransNum.h"

#include "Transmain.h"

unsigned long CTransNum::transnumber(const CByteReader& /*src*/, CByteWriter& /*des*/,
                                     passinfo* /*info*/) {
    // Number translation is not in place yet: decline, so the driver's chain goes on.
    NewTransmain->srccount = 0;
    NewTransmain->descount = 0;
    return 0;
}
