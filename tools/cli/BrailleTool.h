// The braille command: text to braille code, display text, wrapped display lines or
// braille-ready pages, and braille back to text, through the library's plain C interface.
#ifndef BRAILLE_TOOLS_CLI_BRAILLETOOL_H
#define BRAILLE_TOOLS_CLI_BRAILLETOOL_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// Exit codes (those of sysexits.h).
constexpr int kExitOk = 0;
constexpr int kExitUsage = 64;       // a bad command line
constexpr int kExitData = 65;        // a line that could not be read or translated exactly
constexpr int kExitNoInput = 66;     // an input file cannot be opened
constexpr int kExitCantCreate = 73;  // the output file cannot be created
constexpr int kExitIo = 74;          // a read or write error

// What the command knows of where it runs.
struct ToolSetting {
    bool errIsTerminal = false;          // standard error is a terminal: progress may show
    uint64_t progressFrom = 4ull << 20;  // input bytes from which -o shows progress
};

// Runs the command with args (without the program's name), with in as standard input.
// Results go to out (or the file of -o), messages to err. Returns the exit code.
int RunBrailleTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, const ToolSetting& setting = ToolSetting());

#endif
