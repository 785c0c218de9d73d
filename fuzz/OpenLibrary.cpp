// The library's front end, opened once for the targets that drive the Braille_* functions.
#include "brailleWrapper.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Braille_Open();
    return 0;
}
