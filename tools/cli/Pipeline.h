// The library's stages on strings, through its plain C interface, with buffers that hold every
// result. Open the library (Braille_Open) first.
#ifndef BRAILLE_TOOLS_CLI_PIPELINE_H
#define BRAILLE_TOOLS_CLI_PIPELINE_H

#include <cstddef>
#include <string>
#include <vector>

// The braille code of text, without its terminator.
std::string ForwardCode(std::wstring text);
// The display text of braille code.
std::string DisplayText(const std::string& code);
// Braille code read back as KS C 5601 text.
std::string BackwardText(const std::string& code);
// The display lines of braille code at the cell count set, without their "\r\n".
std::vector<std::string> WrapLines(const std::string& code);

// A byte of braille code that backward translation does not read.
struct UnreadByte {
    enum Kind {
        kNoCode,       // of no byte class: skipped, a byte of 0x80 or more with the next byte
        kNoBlock,      // 0xD8 not followed by 0x84: skipped alone
        kInBlock,      // a byte of an undefined-cell block that is no cell and no marker
        kCutShort,     // an extension code 0xD6 with fewer than two bytes after it
        kSteppedOver,  // a 0x01 where an item would start
    };
    size_t pos;
    Kind kind;
    bool withNext;  // the skip takes the byte after it too
};

// The bytes of code that Braille_TransBackward leaves unread, found the way its driver steps
// through the code at the top level.
std::vector<UnreadByte> UnreadBytes(const std::string& code);

#endif
