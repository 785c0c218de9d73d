// The braille command's command line: its modes and options, which options each mode uses, and
// command lines written back for hints that can be copied into a shell.
#ifndef BRAILLE_TOOLS_CLI_TOOLOPTIONS_H
#define BRAILLE_TOOLS_CLI_TOOLOPTIONS_H

#include <string>
#include <vector>

#include "Brf.h"
#include "CellText.h"
#include "TextCodec.h"

enum class Mode { kForward, kDisplay, kWrap, kBack, kStages };

// The form braille is written or read in: the cell forms of CellText, or braille-ready pages.
enum class Form { kUnicode, kAscii, kHex, kBrf };

// How back reads cells that no English sign marks: by their evidence, as Korean or as English.
enum class Language { kAuto, kKorean, kEnglish };

struct Options {
    Mode mode = Mode::kForward;
    int grade = 1;
    int cells = 0;  // 0: the default of the form (40 for BRF, 32 otherwise)
    int lines = 25;
    Form form = Form::kUnicode;
    Encoding encoding = Encoding::kUtf8;
    PageNumbers pageNumbers = PageNumbers::kNone;
    Language language = Language::kAuto;
    bool upper = false;
    bool verbose = false;
    bool asText = false;  // -a: read an input that looks binary as text
    bool help = false;
    bool version = false;
    std::vector<std::string> inputs;  // -i FILE, in order ("-": standard input)
    std::string output;               // -o FILE; empty: standard output
    std::vector<std::string> text;    // the words of TEXT
    // Every option given, by its long name ("--cells"), for the check of what the mode uses.
    std::vector<std::string> given;

    int Cells() const { return cells != 0 ? cells : form == Form::kBrf ? 40 : 32; }
    // The cell form of CellText for the forms that have one (BRF cells are braille ASCII).
    CellForm CellFormOf() const {
        return form == Form::kUnicode ? CellForm::kUnicode
               : form == Form::kHex   ? CellForm::kHex
                                      : CellForm::kAscii;
    }
};

// Fills opt from args (without the program's name); on a fault returns false with the message
// in error, which may end in a hint line.
bool ParseArgs(const std::vector<std::string>& args, Options& opt, std::string& error);

// A word as the shell reads it back: as it is when it holds only safe characters, else in
// single quotes.
std::string ShellWord(const std::string& word);

// "braille" and the words, each as ShellWord writes it.
std::string CommandLine(const std::vector<std::string>& args);

// args without the option of these names (and its value), and with "shortName value" first
// when value is not empty: the command line of a hint.
std::vector<std::string> WithOption(const std::vector<std::string>& args,
                                    const std::string& shortName, const std::string& longName,
                                    const std::string& value);

#endif
