// The handle of the reentrant interface (libbraille.h), inside the library.
#ifndef BRAILLE_API_BRAILLEHANDLE_H
#define BRAILLE_API_BRAILLEHANDLE_H

#include <string>
#include <vector>

#include "BrailleTransMain.h"

// A handle: a front end of its own, open for its whole life, and the buffers its calls reuse.
// Each call is a call on the front end's stop signal, which braille_stop requests.
struct braille {
    CBrailleTransMain front;
    std::string ksc;
    std::string code;
    std::string text;
    std::vector<uint32_t> charOfByte;
    CBrailleTransMain::StepLog steps;
    CBrailleTransMain::UnitLog units;
};

#endif  // BRAILLE_API_BRAILLEHANDLE_H
