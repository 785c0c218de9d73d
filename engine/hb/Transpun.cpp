#include "Transpun.h"

#include "Transmain.h"

unsigned long CTranspun::transbuho(const CByteReader& /*src*/, CByteWriter& /*des*/,
                                   passinfo* /*info*/) {
    // Punctuation codes are not in place yet: decline, so the driver's chain goes on.
    NewTransmain->srccount = 0;
    NewTransmain->descount = 0;
    return 0;
}

unsigned long CTranspun::transExtCode(const CByteReader& src, CByteWriter& des, passinfo* info) {
    const size_t start = des.size();
    unsigned long srcindex = 0;
    transExtCode(src, des, srcindex);
    if (srcindex > 0) {
        info->prevproc = PREV_PUNCT;
        info->prevchar = static_cast<int8_t>(src[srcindex - 1]);
    }
    NewTransmain->srccount = srcindex;
    NewTransmain->descount = des.size() - start;
    return srcindex;
}

unsigned long CTranspun::transExtCode(const CByteReader& src, CByteWriter& des,
                                      unsigned long& srcindex) {
    if (srcindex >= src.size()) return srcindex;
    const BYTE lead = src[srcindex];
    const BYTE trail = src[srcindex + 1];
    if (lead >= 0xA1 && lead <= 0xA9 && trail >= 0xA0 && trail <= 0xFE) {
        des.Put(BRL_EXTENSION, lead, trail);
        srcindex += 2;
    } else {
        srcindex += 1;
    }
    return srcindex;
}

WPARAM CTranspun::GetBrailleKey(int ch) {
    switch (ch) {
        case '0':
            return KEY_SPACE;
        case '1':
            return KEY_DOT1;
        case '2':
            return KEY_DOT2;
        case '3':
            return KEY_DOT3;
        case '4':
            return KEY_DOT4;
        case '5':
            return KEY_DOT5;
        case '6':
            return KEY_DOT6;
        default:
            return 0;
    }
}
