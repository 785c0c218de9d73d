// A C++ program that knows libbraille only from its installed headers and library: literals and
// const buffers go straight into the read-only inputs. Built with warnings as errors.
#include <brailleWrapper.h>

#include <cstdio>
#include <string>

int main() {
    unsigned char code[64] = {};
    Braille_Open();
    const int n = Braille_TransForward(L"\uC810\uC790", code, sizeof code - 1);  // 점자
    const unsigned char* braille = code;
    unsigned char display[64] = {};
    const int m = Braille_TransForwardReadDisplay(braille, display, sizeof display - 1);
    Braille_Close();
    if (n <= 0 || m <= 0) return 1;
    std::printf("version %s\ndisplay %s\n", Braille_GetVersion(),
                reinterpret_cast<const char*>(display));
    return 0;
}
