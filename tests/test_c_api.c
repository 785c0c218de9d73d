/* A C caller of the library's plain interfaces. */
#include <string.h>
#include <wchar.h>

#include "BrailleTrans.h"
#include "brailleWrapper.h"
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
    if (Braille_TransForward(text, code, 100) != 80)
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
