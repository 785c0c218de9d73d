#include "TransHan.h"

#include "Ksc5601Tables.h"
#include "Transmain.h"

const BYTE ChoSungExtTbl[19] = {0xA1, 0xA2, 0xA4, 0xA7, 0xA8, 0xA9, 0xB1, 0xB2, 0xB3, 0xB5,
                                0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE};

int CTransHan::FindChoSungExt(BYTE trail) {
    for (int k = 0; k < 19; ++k) {
        if (ChoSungExtTbl[k] == trail) return k;
    }
    return -1;
}

unsigned long CTransHan::transhangul(const CByteReader& /*src*/, CByteWriter& /*des*/,
                                     passinfo* /*info*/) {
    // Syllable translation is not in place yet: decline, so the driver writes its mark.
    NewTransmain->srccount = 0;
    NewTransmain->descount = 0;
    return 0;
}

BOOL CTransHan::IsUniHan(const CByteReader& src) {
    const unsigned code = unsigned(src[0]) << 8 | src[1];
    if (code < kKscMainFirst || code > kKscMainLast) return false;
    return IsHanUniCode(ksc2uni_code[code - kKscMainFirst]);
}

BOOL CTransHan::IsHanUniCode(unsigned short code) {
    return code >= UniCodeHangeulBase && code <= UniCodeHangeulLast;
}

BOOL CTransHan::ISHanJa(const CByteReader& src) {
    return src[0] >= 0xCA && src[0] <= 0xFD && src[1] >= 0xA1 && src[1] <= 0xFE;
}

BOOL CTransHan::ISHanJa2(const CByteReader& src) {
    if (src[0] != 0xFF) return false;
    const BYTE trail = src[1];
    if (trail >= 0x34 && trail < 0x9F) return true;
    if (trail == 0x9F) return src[2] < 0xA6;
    if (trail == 0xF9) return true;
    if (trail == 0xFA) return src[2] < 0x0C;
    return false;
}

BOOL CTransHan::CheckJamo(BYTE des) {
    switch (des) {
        case 0xE1:
        case 0xB3:
        case 0xB9:
        case 0xB1:
        case 0xB5:
        case 0xE2:
        case 0xA7:
        case 0xB7:
        case 0xEB:
        case 0xB2:
        case 0xB6:
        case 0xB8:
        case 0xB4:
        case 0xB0:
            return true;
        default:
            return false;
    }
}
