/* A program that knows libbraille only from its installed headers and library. Prints the
 * library's version, then the braille code of one text, its display and the text read back;
 * exits 1 when a call fails. */
#include <brailleWrapper.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <utf8Decoder.h>

int main(void) {
    const wchar_t text[] = {0xC810, 0xC790, L' ', L'a', L'n', L'd', L' ', L'1', L'2', 0}; /* 점자 */
    unsigned char code[16 * 9 + 1] = {0};
    unsigned char display[256] = {0};
    char back[10 * sizeof code] = {0};
    unsigned char* utf8 = NULL;
    int length = 0, i;

    printf("version %s\n", Braille_GetVersion());
    Braille_Open();
    Braille_SetGrade(1);
    if (Braille_TransForward(text, code, sizeof code - 1) <= 0) return 1;
    printf("code");
    for (i = 0; code[i] != 0; i++) printf(" %02X", code[i]);
    printf("\n");
    if (Braille_TransForwardReadDisplay(code, display, sizeof display - 1) <= 0) return 1;
    printf("display %s\n", (const char*)display);
    if (Braille_TransBackward(code, back, sizeof back - 1) <= 0) return 1;
    if (encode_UTF8((const unsigned char*)back, (int)strlen(back) + 1, &utf8, &length) != 0)
        return 1;
    printf("back %s\n", (const char*)utf8);
    free(utf8);
    Braille_Close();
    return 0;
}
