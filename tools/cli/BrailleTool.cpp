#include "BrailleTool.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "CellText.h"
#include "DisplayCode.h"
#include "Pipeline.h"
#include "StringUtils.h"
#include "brailleWrapper.h"

namespace {

const char kUsage[] =
    R"(Usage: braille [OPTION]... [MODE] [TEXT]...
Translate text into braille, or braille back into text, with libbraille.

The words of TEXT are read as one line; without TEXT the lines of --input FILE, or of
standard input, are read one by one, as UTF-8. Each line gives its result on a line of its
own (wrap: as many lines as it needs).

Modes:
  forward   text to braille (the default without TEXT; before TEXT a mode is named): the
            cells of its braille, or its braille code with -f hex
  display   text to display text, the cells of a braille display; -f hex shows its bytes
  wrap      text to the lines of a display of --cells cells
  back      braille to text: display text in Unicode braille (the default) or braille
            ASCII (-f ascii), or braille code in hex (-f hex)
  stages    every stage of each line: braille code in hex, display, text read back from the
            code, wrapped lines

Options:
  -g, --grade 0|1     uncontracted (0) or contracted (1, the default) braille
  -c, --cells N       cells of a display line for wrap and stages (1-1000, default 32)
  -f, --format FORM   how braille is written, and read by back: unicode (the default),
                      ascii (braille ASCII) or hex
  -i, --input FILE    read the lines of FILE ("-": standard input)
  -h, --help          show this help
      --version       show the version of braille and libbraille

Examples:
  braille forward 점자 braille 123
  braille -f hex forward 안녕하세요          the braille code
  braille -g 0 -c 20 wrap -i letter.txt
  braille back ⠨⠎⠢⠨
  braille -f ascii back .s5.
  braille -f hex forward -i text.txt | braille -f hex back     the text again

Exit status: 0 on success; 64 for a bad command line; 65 when a line could not be read
(invalid UTF-8, a NUL character, bad braille input: the line is skipped) or holds a
character without braille (it is translated as a blank), each reported with its line
number while the other lines go on; 66 when the input file cannot be opened; 74 on a read
or write error.
)";

enum class Mode { kForward, kDisplay, kWrap, kBack, kStages };

struct Options {
    Mode mode = Mode::kForward;
    int grade = 1;
    int cells = 32;
    CellForm form = CellForm::kUnicode;
    bool help = false;
    bool version = false;
    bool haveInput = false;
    std::string input;
    std::vector<std::string> text;
};

bool ParseInt(const std::string& s, int lo, int hi, int& value) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v < lo || v > hi) return false;
    value = static_cast<int>(v);
    return true;
}

bool ParseMode(const std::string& s, Mode& mode) {
    static const struct {
        const char* name;
        Mode mode;
    } kModes[] = {{"forward", Mode::kForward},
                  {"display", Mode::kDisplay},
                  {"wrap", Mode::kWrap},
                  {"back", Mode::kBack},
                  {"stages", Mode::kStages}};
    for (const auto& m : kModes) {
        if (s == m.name) {
            mode = m.mode;
            return true;
        }
    }
    return false;
}

// Fills opt from args; on a fault returns false with the message in error.
bool ParseArgs(const std::vector<std::string>& args, Options& opt, std::string& error) {
    bool options = true, haveMode = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options && a == "--") {
            options = false;
            continue;
        }
        if (options && a.size() > 1 && a[0] == '-') {
            if (a == "-h" || a == "--help") {
                opt.help = true;
                continue;
            }
            if (a == "--version") {
                opt.version = true;
                continue;
            }
            // The option's name and value: "--grade 1", "--grade=1", "-g 1" or "-g1".
            std::string name = a, value;
            bool attached = false;
            if (a.compare(0, 2, "--") == 0) {
                const size_t eq = a.find('=');
                if (eq != std::string::npos) {
                    name = a.substr(0, eq);
                    value = a.substr(eq + 1);
                    attached = true;
                }
            } else if (a.size() > 2) {
                name = a.substr(0, 2);
                value = a.substr(2);
                attached = true;
            }
            const bool known = name == "-g" || name == "--grade" || name == "-c" ||
                               name == "--cells" || name == "-f" || name == "--format" ||
                               name == "-i" || name == "--input";
            if (!known) {
                error = "unknown option '" + a + "'";
                return false;
            }
            if (!attached) {
                if (i + 1 >= args.size()) {
                    error = "option '" + name + "' needs a value";
                    return false;
                }
                value = args[++i];
            }
            if (name == "-g" || name == "--grade") {
                if (!ParseInt(value, 0, 1, opt.grade)) {
                    error = "--grade must be 0 or 1, not '" + value + "'";
                    return false;
                }
            } else if (name == "-c" || name == "--cells") {
                if (!ParseInt(value, 1, 1000, opt.cells)) {
                    error = "--cells must be a number from 1 to 1000, not '" + value + "'";
                    return false;
                }
            } else if (name == "-f" || name == "--format") {
                if (value == "unicode") {
                    opt.form = CellForm::kUnicode;
                } else if (value == "ascii") {
                    opt.form = CellForm::kAscii;
                } else if (value == "hex") {
                    opt.form = CellForm::kHex;
                } else {
                    error = "--format must be unicode, ascii or hex, not '" + value + "'";
                    return false;
                }
            } else {
                opt.haveInput = true;
                opt.input = value;
            }
            continue;
        }
        if (!haveMode) {
            if (!ParseMode(a, opt.mode)) {
                error = "unknown mode '" + a +
                        "' (forward, display, wrap, back or stages; "
                        "to translate it, write: braille forward " +
                        a + ")";
                return false;
            }
            haveMode = true;
            continue;
        }
        opt.text.push_back(a);
    }
    if (opt.haveInput && !opt.text.empty()) {
        error = "give TEXT or --input, not both";
        return false;
    }
    return true;
}

// The byte offset of the first byte of s that does not begin a well-formed UTF-8 sequence
// (overlong forms, surrogates and values above U+10FFFF are not), or npos.
size_t InvalidUtf8(const std::string& s) {
    const size_t good = WellFormedUtf8(s.data(), s.size(), nullptr);
    return good == s.size() ? std::string::npos : good;
}

// A blank of Unicode that KS C 5601 lacks (no-break, en, em, thin spaces ...): a blank cell.
bool IsOtherSpace(wchar_t c) {
    return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F;
}

// A character that KS C 5601 (code page 949), and so the translator, cannot hold.
bool WithoutBraille(wchar_t c) {
    if (c < 0x80 || (c >= 0xAC00 && c <= 0xD7A3)) return false;
    const std::string ksc = WideToKsc(std::wstring(1, c));
    return ksc.find_first_not_of(' ') == std::string::npos;
}

class Tool {
public:
    Tool(const Options& opt, std::ostream& out, std::ostream& err)
        : m_opt(opt), m_out(out), m_err(err) {}

    // Translates one line of input; line numbers count from 1.
    void Line(const std::string& raw, const std::string& where, long number);
    int Status() const { return m_status; }
    void Fail(const std::string& where, long number, const std::string& message) {
        m_err << "braille: " << where << ':' << number << ": " << message << '\n';
        m_status = kExitData;
    }

private:
    bool Text(const std::string& line, const std::string& where, long number, std::wstring& text);
    // The braille code of a line of braille input in the form chosen.
    bool Code(const std::string& line, const std::string& where, long number, std::string& code);
    std::string Back(const std::string& code, const std::string& where, long number);

    const Options& m_opt;
    std::ostream& m_out;
    std::ostream& m_err;
    int m_status = kExitOk;
};

bool Tool::Text(const std::string& line, const std::string& where, long number,
                std::wstring& text) {
    const size_t bad = InvalidUtf8(line);
    if (bad != std::string::npos) {
        Fail(where, number, "invalid UTF-8 at byte " + std::to_string(bad + 1) + ": line skipped");
        return false;
    }
    const size_t nul = line.find('\0');
    if (nul != std::string::npos) {
        Fail(where, number, "NUL character at byte " + std::to_string(nul + 1) + ": line skipped");
        return false;
    }
    text = Utf8ToWide(line);
    if (text.size() > static_cast<size_t>(INT_MAX / 32)) {
        Fail(where, number, "line too long: line skipped");
        return false;
    }
    // Characters without braille become blanks, reported once a line.
    size_t first = 0, count = 0;
    wchar_t firstChar = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsOtherSpace(text[i])) {
            text[i] = L' ';
        } else if (WithoutBraille(text[i])) {
            if (count++ == 0) {
                first = i;
                firstChar = text[i];
            }
            text[i] = L' ';
        }
    }
    if (count > 0) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(firstChar));
        const std::string at = std::string(name) + " at column " + std::to_string(first + 1);
        Fail(where, number,
             count == 1 ? at + " has no braille (not in KS C 5601): translated as a blank"
                        : std::to_string(count) +
                              " characters have no braille (not in KS C 5601), the first " + at +
                              ": translated as blanks");
    }
    return true;
}

bool Tool::Code(const std::string& line, const std::string& where, long number, std::string& code) {
    std::string error;
    if (m_opt.form == CellForm::kHex) {
        if (!ParseHex(line, code, error)) {
            Fail(where, number, error + ": line skipped");
            return false;
        }
        return true;
    }
    std::string display;
    if (m_opt.form == CellForm::kAscii) {
        for (size_t i = 0; i < line.size(); ++i) {
            const unsigned char c = line[i];
            if ((c < 0x20 && c != '\t') || c > 0x7E) {
                Fail(where, number,
                     "byte " + std::to_string(i + 1) + " is not braille ASCII: line skipped");
                return false;
            }
        }
        display = line;
    } else {
        const size_t bad = InvalidUtf8(line);
        if (bad != std::string::npos) {
            Fail(where, number,
                 "invalid UTF-8 at byte " + std::to_string(bad + 1) + ": line skipped");
            return false;
        }
        if (!ParseCells(Utf8ToWide(line), display, error)) {
            Fail(where, number, error + ": line skipped");
            return false;
        }
    }
    code = DisplayToCode(display);
    code = code.substr(0, code.find('\0'));
    return true;
}

std::string Tool::Back(const std::string& code, const std::string& where, long number) {
    bool complete = true;
    const std::string text = KscToUtf8(BackwardText(code), &complete);
    if (!complete)
        Fail(where, number,
             "the braille reads as a byte pair that is no KS C 5601 character: written as "
             "U+FFFD");
    return text;
}

void Tool::Line(const std::string& raw, const std::string& where, long number) {
    const std::string line =
        !raw.empty() && raw.back() == '\r' ? raw.substr(0, raw.size() - 1) : raw;
    const CellForm form = m_opt.form;

    if (m_opt.mode == Mode::kBack) {
        std::string code;
        if (Code(line, where, number, code)) m_out << Back(code, where, number) << '\n';
        return;
    }

    std::wstring text;
    if (!Text(line, where, number, text)) return;
    const std::string code = ForwardCode(text);
    switch (m_opt.mode) {
        case Mode::kForward:
            m_out << (form == CellForm::kHex ? RenderHex(code)
                                             : RenderCells(DisplayText(code), form))
                  << '\n';
            break;
        case Mode::kDisplay:
            m_out << RenderCells(DisplayText(code), form) << '\n';
            break;
        case Mode::kWrap:
            for (const std::string& l : WrapLines(code)) m_out << RenderCells(l, form) << '\n';
            break;
        case Mode::kStages: {
            m_out << "text:     " << line << '\n';
            m_out << "code:     " << RenderHex(code) << '\n';
            m_out << "display:  " << RenderCells(DisplayText(code), form) << '\n';
            m_out << "back:     " << Back(code, where, number) << '\n';
            const char* label = "wrap:     ";
            for (const std::string& l : WrapLines(code)) {
                m_out << label << RenderCells(l, form) << '\n';
                label = "          ";
            }
            m_out << '\n';
            break;
        }
        case Mode::kBack:
            break;
    }
}

}  // namespace

int RunBrailleTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    Options opt;
    std::string error;
    if (!ParseArgs(args, opt, error)) {
        err << "braille: " << error << "\nTry 'braille --help'.\n";
        return kExitUsage;
    }
    if (opt.help || opt.version) {
        if (opt.help)
            out << kUsage;
        else
            out << "braille (libbraille) " << Braille_GetVersion() << "\n";
        out.flush();
        return out ? kExitOk : kExitIo;
    }

    std::ifstream file;
    std::istream* source = &in;
    std::string where = "standard input";
    if (opt.haveInput && opt.input != "-") {
        struct stat st;
        if (stat(opt.input.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            err << "braille: cannot read '" << opt.input << "': it is a directory\n";
            return kExitNoInput;
        }
        file.open(opt.input, std::ios::binary);
        if (!file) {
            err << "braille: cannot open '" << opt.input << "': " << std::strerror(errno) << '\n';
            return kExitNoInput;
        }
        source = &file;
        where = opt.input;
    }

    Braille_Open();
    Braille_SetGrade(opt.grade);
    Braille_SetCellCount(opt.cells);

    Tool tool(opt, out, err);
    int status = kExitOk;
    if (!opt.text.empty()) {
        std::string line;
        for (const std::string& word : opt.text) line += (line.empty() ? "" : " ") + word;
        tool.Line(line, "argument", 1);
    } else {
        std::string line;
        long number = 0;
        while (out && std::getline(*source, line)) tool.Line(line, where, ++number);
        if (source->bad()) {
            err << "braille: " << where << ": read error\n";
            status = kExitIo;
        }
    }
    Braille_Close();

    out.flush();
    if (!out) {
        err << "braille: write error\n";
        return kExitIo;
    }
    return status != kExitOk ? status : tool.Status();
}
