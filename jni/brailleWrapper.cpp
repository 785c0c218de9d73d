/*
 * Forwards the C interface to the front end functions of BrailleTrans.h, apart from the version
 * string, which comes from the build. No state is kept and no pointer, length or position is
 * checked at this level, so those rules rest with the functions called.
 */
#include "brailleWrapper.h"

#include "BrailleTrans.h"

#ifndef BRAILLE_VERSION
#error "BRAILLE_VERSION names the library's version (the build defines it)"
#endif

extern "C" {

const char* Braille_GetVersion(void) {
    return BRAILLE_VERSION;
}

void Braille_Open(void) {
    BrailleTransOpen();
}

void Braille_Close(void) {
    BrailleTransClose();
}

void Braille_SetGrade(int grade) {
    // The comparison leaves just two values to pass on: 0 gives false, while 1, 2 or -1 all give
    // true.
    BrailleSetGrade(grade != 0);
}

void Braille_SetCellCount(int cellcount) {
    BrailleSetCellCount(cellcount);
}

void Braille_SetFormatter(bool formatter) {
    SetFormatter(formatter);
}

int Braille_TransForward(const wchar_t* input, unsigned char* output, int outputLength) {
    return BrailleTransForward(input, output, outputLength);
}

int Braille_TransBackward(const unsigned char* input, char* output, int outputLength) {
    return BrailleTransBackward(input, output, outputLength);
}

int Braille_TransForwardReadDisplay(const unsigned char* input, unsigned char* output,
                                    int outputLength) {
    return BrailleTransForwardReadDisplay(input, output, outputLength);
}

int Braille_TransForwardReadDisplay2(const unsigned char* input, int startPos, int endPos,
                                     unsigned char* output, int outputLength) {
    // Both positions go through unaltered, since an endPos of -1 is a marker and not an offset.
    return BrailleTransForwardReadDisplay2(input, startPos, endPos, output, outputLength);
}

int Braille_TransForwardReadWordwrap(unsigned char* input, unsigned char* output,
                                     int outputLength) {
    // The result is no byte count, so a caller finds the end of the lines by the zeros it filled
    // output with beforehand.
    return BrailleTransForwardReadWordWrap(input, output, outputLength);
}

}  // extern "C"
