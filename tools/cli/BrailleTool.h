// The braille command: text to braille code, display text or wrapped display lines, and
// braille back to text, through the library's plain C interface.
#ifndef BRAILLE_TOOLS_CLI_BRAILLETOOL_H
#define BRAILLE_TOOLS_CLI_BRAILLETOOL_H

#include <iosfwd>
#include <string>
#include <vector>

// Exit codes (those of sysexits.h).
constexpr int kExitOk = 0;
constexpr int kExitUsage = 64;    // a bad command line
constexpr int kExitData = 65;     // a line that could not be read or translated exactly
constexpr int kExitNoInput = 66;  // the input file cannot be opened
constexpr int kExitIo = 74;       // a read or write error

// Runs the command with args (without the program's name), with in as standard input.
// Results go to out, messages to err. Returns the exit code.
int RunBrailleTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err);

#endif
