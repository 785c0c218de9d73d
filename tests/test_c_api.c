/* A C caller of the library's plain and reentrant interfaces. */
#include <string.h>
#include <wchar.h>

#include "BrailleTrans.h"
#include "brailleWrapper.h"
#include "libbraille.h"
#include "utf8Decoder.h"

/* 0 when the road of one call gives its braille code both ways, else the failing step. */
int CApiRoadOfOneCall(void) {
    wchar_t text[] = {0xAC00, L' ', L'a', L'n', L'd', 0};
    unsigned char code[100] = {0};
    char back[64] = {0};
    int rc = 0;
    Braille_Open();
    Braille_SetGrade(1);
    Braille_SetFormatter(false);
    if (strcmp(Braille_GetVersion(), BRAILLE_EXPECTED_VERSION) != 0)
        rc = 9;
    else if (Braille_TransForward(text, code, 100) != 80)
        rc = 1;
    else if (memcmp(code, "\xA4\x20\x26\x00", 4) != 0)
        rc = 2;
    else if (Braille_TransBackward(code, back, 64) != 6)
        rc = 3;
    else if (strcmp(back, "\xB0\xA1 and") != 0)
        rc = 4;
    else if (BrailleTransForward(text, code, 10) != 10)
        rc = 5;
    Braille_Close();
    return rc;
}

/* 0 when the braille code of the road of one call reads as display text and as one line
 * through every display function, else the failing step. */
int CApiDisplayOfOneCall(void) {
    unsigned char code[] = {0xA4, 0x20, 0x26, 0x0D, 0x0A, 0};
    unsigned char out[32] = {0};
    int rc = 0;
    Braille_Open();
    Braille_SetCellCount(32);
    if (Braille_TransForwardReadWordwrap(code, out, 32) != 0)
        rc = 1;
    else if (strcmp((const char*)out, "$ 0&4\r\n") != 0)
        rc = 2;
    else if (memcmp(code, "\xA4\x20\x26\0\0", 6) != 0)
        rc = 3;
    else if (BrailleTransForwardReadWordWrap(code, out, 32) != 0)
        rc = 4;
    else if (Braille_TransForwardReadDisplay(code, out, 32) != 5 || memcmp(out, "$ 0&4", 5) != 0)
        rc = 5;
    else if (BrailleTransForwardReadDisplay(code, out, 2) != 2)
        rc = 6;
    else if (Braille_TransForwardReadDisplay2(code, 2, -1, out, 32) != 3 ||
             memcmp(out, "0&4", 3) != 0)
        rc = 7;
    else if (BrailleTransForwardReadDisplay2(code, 0, 0, out, 32) != 0)
        rc = 8;
    Braille_Close();
    return rc;
}

/* 0 when a handle's results, measured first, fill buffers of exactly their size and a buffer one
 * byte short is reported as cut, else the failing step. */
int CApiHandleSizesItsBuffers(void) {
    const char text[] = "\xEA\xB0\x80 and"; /* 가 and */
    unsigned char code[8];
    char lines[16];
    int n, rc = 0;
    braille_t* b = braille_new();
    if (b == NULL) return 9;
    n = braille_forward(b, text, BRAILLE_NUL_TERMINATED, NULL, 0);
    if (n != 3)
        rc = 1;
    else if (braille_forward(b, text, strlen(text), code, (size_t)n + 1) != n ||
             memcmp(code, "\xA4\x20\x26", 4) != 0)
        rc = 2;
    else if (braille_forward(b, text, strlen(text), code, (size_t)n) != n || code[n - 1] != 0)
        rc = 3; /* cut: the result says 3, the buffer holds 2 bytes and the zero */
    else if (braille_set_cells(b, 3) != 0 ||
             braille_wrap(b, (const unsigned char*)"\xA4\x20\x26", 3, lines, sizeof lines) != 9 ||
             strcmp(lines, "$ \r\n0&4\r\n") != 0)
        rc = 4;
    else if (strcmp(braille_version(), BRAILLE_EXPECTED_VERSION) != 0)
        rc = 5;
    braille_free(b);
    return rc;
}
