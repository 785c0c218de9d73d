#include "RevTransReservation.h"

namespace {

constexpr BYTE kAsciiStart = 0x80;  // 0xD5 0x80: the ASCII-start indicator

}  // namespace

int CRevTransReservation::TransRev(const CByteReader& src, CByteWriter&, passinfo*) {
    if (src[0] != BRL_RESERVATION) return 0;
    // The indicator writes no text. After any other byte (0x81, the termination indicator,
    // among them) the code goes alone and the byte is read on its own.
    return src[1] == kAsciiStart ? 2 : 1;
}
