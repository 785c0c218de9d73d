// The library's stages on strings, through its plain C interface, with buffers that hold every
// result. Open the library (Braille_Open) first.
#ifndef BRAILLE_TOOLS_CLI_PIPELINE_H
#define BRAILLE_TOOLS_CLI_PIPELINE_H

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

#endif
