/* A program that knows libbraille only from its installed headers and library. Prints the
 * library's version, then the braille code of one text, its display and the text read back,
 * through the plain functions and then through a handle, whose buffers are sized by asking
 * first; exits 1 when a call fails. */
#include <brailleWrapper.h>
#include <libbraille.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <utf8Decoder.h>

/* The same text through a handle: each result is measured, then written into a buffer of
 * exactly its size. */
static int handle_road(void) {
    const char text[] = "\xEC\xA0\x90\xEC\x9E\x90 and 12"; /* 점자 and 12 */
    braille_t* b = braille_new();
    unsigned char* code = NULL;
    char *cells = NULL, *display = NULL;
    int n, m, k, rc = 1;
    if (b == NULL) return 1;
    n = braille_forward(b, text, strlen(text), NULL, 0);
    if (n <= 0 || (code = malloc((size_t)n + 1)) == NULL) goto done;
    if (braille_forward(b, text, strlen(text), code, (size_t)n + 1) != n) goto done;
    m = braille_display(b, code, (size_t)n, NULL, 0);
    if (m <= 0 || (display = malloc((size_t)m + 1)) == NULL) goto done;
    if (braille_display(b, code, (size_t)n, display, (size_t)m + 1) != m) goto done;
    k = braille_to_unicode(display, (size_t)m, NULL, 0);
    if (k <= 0 || (cells = malloc((size_t)k + 1)) == NULL) goto done;
    if (braille_to_unicode(display, (size_t)m, cells, (size_t)k + 1) != k) goto done;
    printf("handle %s %s\n", braille_version(), cells);
    rc = 0;
done:
    free(cells);
    free(display);
    free(code);
    braille_free(b);
    return rc;
}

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
    return handle_road();
}
