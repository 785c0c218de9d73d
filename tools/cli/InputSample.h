// What the leading bytes of an input show it to be: text, or a binary file or UTF-16 text, which
// the command does not translate unless told to read it as text.
#ifndef BRAILLE_TOOLS_CLI_INPUTSAMPLE_H
#define BRAILLE_TOOLS_CLI_INPUTSAMPLE_H

#include <cstddef>
#include <string>

#include "TextCodec.h"

// The most bytes of an input looked at before its first line is translated.
constexpr size_t kSampleBytes = size_t(64) << 10;

struct InputLook {
    enum Kind {
        kText,
        kNul,      // binary: a NUL byte that is not UTF-16's
        kControl,  // binary: one byte in ten or more (and 4 at least) is a control byte that
                   // text does not hold
        kUtf16,    // UTF-16 text: a byte-order mark, or NUL bytes that read as UTF-16 text
    };
    Kind kind = kText;
    // kNul: the line and column of the first NUL byte, from 1; the column counts characters in
    // the encoding, as the messages of a line do.
    size_t line = 0, column = 0;
    // Control bytes that text does not hold (C0 controls other than BEL, BS, tab, the line
    // breaks, form feed and escape; bytes 80-9F outside a UTF-8 or CP949 character), of the
    // bytes looked at.
    size_t odd = 0, looked = 0;
    bool bigEndian = false;  // kUtf16: the byte order
};

// What sample, the leading bytes of an input, looks like. Text is read in encoding, but a
// sample that is UTF-8 or CP949 is text either way (the byte 7F, braille ASCII's separator,
// too); a character that the end of the sample may cut is not looked at.
InputLook LookAtSample(const std::string& sample, Encoding encoding);

#endif
