/*
 * Runs the braille command: ParseArgs turns the arguments into Options, RunBrailleTool chooses
 * where the lines come from and sets up the library, and one Tool then handles the lines in turn.
 * Tool::Line sends text through Text and ForwardCode to a renderer, and braille input through Code
 * and Back. Results go to out and messages to err. A fault in a line does not stop the run: the
 * line still gives its output, and Fail keeps the fault in m_status until the exit code is formed.
 */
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
#include "KscText.h"
#include "Pipeline.h"
#include "brailleWrapper.h"

namespace {

// The ranges and defaults named here repeat those in Options and ParseArgs as plain text, so a
// change on one side needs the same change on the other. The raw string opens directly before its
// first word, so the help does not start with an empty line.
const char kUsage[] =
    R"(Usage: braille [OPTION]... [MODE] [TEXT]...
Translate text into braille, or braille back into text, with libbraille.

The words of TEXT are read as one line; without TEXT the lines of --input FILE, or of
standard input, are read one by one, as UTF-8. Each line gives its result on a line of its
own (wrap: as many lines as it needs), a line with faults too, so that output lines match
input lines.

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

Braille in Unicode is six-dot cells U+2800-U+283F (a blank cell is U+2800), and U+28C0 (dots
7 and 8) for the separator that keeps an English passage ending in a digit apart from Hangul;
in braille ASCII the separator is the byte 7F.

Bad input is reported on standard error with its line and column, and the rest of the line
is translated. In text, a byte that begins no UTF-8 character and a NUL character are read
as U+FFFD, and each character without braille (not in KS C 5601, an emoji say) as one blank;
Unicode's spaces are blanks without a message. back reads a character that is no cell (or
not braille ASCII) as a blank cell; in hex it leaves out a bad pair, a byte 00 or 0A, and
names each byte that is no braille code (the reading skips it, a byte 80 or more with the
byte after it). Cells are read back as a best effort: what they cannot tell apart is not
reported.

Exit status: 0 on success; 64 for a bad command line; 65 when bad input was reported; 66
when the input file cannot be opened; 74 on a read or write error.
)";

enum class Mode { kForward, kDisplay, kWrap, kBack, kStages };

// The initial values are those of a run without options. An empty text vector means that lines are
// read from a stream; a single empty word on the command line still counts as TEXT and gives one
// empty line to translate.
struct Options {
    Mode mode = Mode::kForward;
    int grade = 1;
    int cells = 32;
    CellForm form = CellForm::kUnicode;
    bool help = false;
    bool version = false;
    // Kept apart from input, so that --input together with TEXT is refused whatever value was
    // given.
    bool haveInput = false;
    std::string input;
    std::vector<std::string> text;
};

// Accepts a whole decimal number from lo to hi and leaves value alone otherwise. strtol stops at
// the first character it cannot use, so *end is not 0 for "12x", nor for "abc", where nothing was
// read. It sets errno on overflow but does not clear it on success, hence the reset before the
// call. Leading blanks and a plus sign pass, as strtol takes them.
bool ParseInt(const std::string& s, int lo, int hi, int& value) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v < lo || v > hi) return false;
    value = static_cast<int>(v);
    return true;
}

// Names must match exactly, without abbreviation or change of case; mode is left as it was when
// none fits.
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
    // options turns false at "--", and from there a word with a leading dash is a mode or text:
    // "-- forward -x" translates "-x". Before that, options may stand anywhere, even between the
    // words of TEXT.
    bool options = true, haveMode = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options && a == "--") {
            options = false;
            continue;
        }
        // A lone "-" is too short to be an option and counts as a word.
        if (options && a.size() > 1 && a[0] == '-') {
            if (a == "-h" || a == "--help") {
                // Parsing goes on after help and version, so a fault later in the command line
                // still ends in a usage error instead of the help.
                opt.help = true;
                continue;
            }
            if (a == "--version") {
                opt.version = true;
                continue;
            }
            // The option's name and value: "--grade 1", "--grade=1", "-g 1" or "-g1".
            std::string name = a, value;
            // Tells an empty value from an absent one: "--grade=" has an attached, empty value
            // that ParseInt refuses, while "--grade" takes the next argument.
            bool attached = false;
            if (a.compare(0, 2, "--") == 0) {
                const size_t eq = a.find('=');
                if (eq != std::string::npos) {
                    name = a.substr(0, eq);
                    value = a.substr(eq + 1);
                    attached = true;
                }
            } else if (a.size() > 2) {
                // The rest of a short option is its value as it stands: "-c20" gives "20", but
                // "-c=20" gives "=20", which ParseInt refuses.
                name = a.substr(0, 2);
                value = a.substr(2);
                attached = true;
            }
            // Checked before a value is fetched, so that an unknown option at the end is called
            // unknown and not short of a value. The final else below relies on this too: what
            // reaches it can only be -i or --input.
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
                // The next argument is taken whatever it looks like, which lets "-i -" name
                // standard input. Stepping i keeps the loop from reading the value again as a
                // word.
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
        // The first word that is no option must name a mode, even if it was meant as text, so the
        // message shows the command with forward put in front. Later words are TEXT, also when
        // they spell a mode.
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
    // Tested after the loop because the two can come in either order.
    if (opt.haveInput && !opt.text.empty()) {
        error = "give TEXT or --input, not both";
        return false;
    }
    return true;
}

std::string Hex2(unsigned b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", b & 0xFFu);
    return buf;
}

std::string Column(size_t index) {
    return " at column " + std::to_string(index + 1);
}

// Lines longer than this (in characters) are not translated: the library's buffers are sized
// in int.
constexpr size_t kMaxLineChars = static_cast<size_t>(INT_MAX / 32);

// Holds what lasts from line to line: the options, the two streams and the status so far. opt, out
// and err are kept by reference and must outlive the Tool.
class Tool {
public:
    Tool(const Options& opt, std::ostream& out, std::ostream& err)
        : m_opt(opt), m_out(out), m_err(err) {}

    // Translates one line of input; line numbers count from 1. Whatever the line holds, it
    // gives its output: one line, or its wrapped lines.
    void Line(const std::string& raw, const std::string& where, long number);
    int Status() const { return m_status; }
    // The status goes from kExitOk to kExitData and is not set back by later good lines, so one
    // fault anywhere decides it for the whole run.
    void Fail(const std::string& where, long number, const std::string& message) {
        m_err << "braille: " << where << ':' << number << ": " << message << '\n';
        m_status = kExitData;
    }

private:
    // The characters of a line of text, invalid UTF-8 and NUL characters as U+FFFD; reports
    // them and the characters that the library translates as blanks for want of braille.
    std::u32string Text(const std::string& line, const std::string& where, long number);
    // The braille code of a line of braille input in the form chosen, reporting what it could
    // not read.
    std::string Code(const std::string& line, const std::string& where, long number);
    // The text read from braille code, as UTF-8. It reports at most one fault for a line, however
    // many byte pairs fail.
    std::string Back(const std::string& code, const std::string& where, long number);

    const Options& m_opt;
    std::ostream& m_out;
    std::ostream& m_err;
    int m_status = kExitOk;
};

std::u32string Tool::Text(const std::string& line, const std::string& where, long number) {
    std::vector<InvalidByte> invalid;
    std::u32string text = DecodeUtf8(line, &invalid);
    // With a 32-bit int the limit is 2147483647 / 32 = 67108863 characters. The check comes before
    // the library sees the line, and the empty result lets Line carry on and still write output
    // for it.
    if (text.size() > kMaxLineChars) {
        Fail(where, number,
             "line too long (over " + std::to_string(kMaxLineChars) +
                 " characters): written as an empty line");
        return std::u32string();
    }
    // Characters reported on their own, and not again as characters without braille.
    std::vector<bool> reported(text.size(), false);
    // DecodeUtf8 lists the invalid bytes in the order of their indexes, so one iterator moving
    // along with i meets each of them. A U+FFFD that stands in the input itself is not in the list
    // and is left to the library's check below.
    auto bad = invalid.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (bad != invalid.end() && bad->index == i) {
            Fail(where, number,
                 "invalid UTF-8 byte " + Hex2(bad->byte) + Column(i) + ": read as U+FFFD, a blank");
            ++bad;
        } else if (text[i] == 0) {
            Fail(where, number, "NUL character" + Column(i) + ": read as U+FFFD, a blank");
            text[i] = 0xFFFD;
        } else {
            continue;
        }
        reported[i] = true;
    }
    // The library's own account of the characters it writes as blanks (a byte-order mark at
    // the start, which it drops, and composed jamo are none); Unicode's spaces are right as
    // blanks.
    std::string ksc;
    // The call is made for blanks alone; ksc is not used afterwards. It gets the undecoded line,
    // yet its indexes fit text and reported, because an invalid byte counts as one character in
    // both.
    std::vector<size_t> blanks;
    Utf8ToKscText(line.data(), line.size(), ksc, nullptr, &blanks);
    size_t first = 0, count = 0;
    for (size_t i : blanks) {
        // The bounds test has to come first, as it guards the two lookups after it.
        if (i >= text.size() || reported[i] || IsOtherSpace(text[i])) continue;
        if (count++ == 0) first = i;
    }
    // One message covers the line: three such characters give the count 3 and the column of the
    // first, so text in another script does not bring a message for each character.
    if (count > 0) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(text[first]));
        const std::string at = std::string(name) + Column(first);
        Fail(where, number,
             count == 1 ? at + " has no braille (not in KS C 5601): translated as a blank"
                        : std::to_string(count) +
                              " characters have no braille (not in KS C 5601), the first " + at +
                              ": translated as blanks");
    }
    return text;
}

// Hex input is braille code already, and its bytes are checked for those the reading passes over;
// cells become display bytes first and then code. Faults are gathered and reported at the end, so
// for hex the faults of the digits come before those of the codes, whatever their columns.
std::string Tool::Code(const std::string& line, const std::string& where, long number) {
    Faults faults;
    std::string code;
    if (m_opt.form == CellForm::kHex) {
        std::vector<size_t> columns;
        code = ParseHex(line, &columns, faults);
        // ParseHex adds one column for each byte it keeps, so u.pos indexes both code and columns.
        // "A4 0A 20" gives two bytes with columns 1 and 7: the pair left out has no entry, and
        // messages still point at the right digit.
        for (const UnreadByte& u : UnreadBytes(code)) {
            const std::string byte = "byte " + Hex2(static_cast<unsigned char>(code[u.pos]));
            // These columns count from 1 already, so Column, which adds 1, is not used.
            const std::string at = " at column " + std::to_string(columns[u.pos]);
            switch (u.kind) {
                case UnreadByte::kNoCode:
                    faults.push_back(byte + at + " is no braille code: not read" +
                                     (u.withNext ? " (with the byte after it)" : ""));
                    break;
                case UnreadByte::kNoBlock:
                    faults.push_back(byte + at + " opens no undefined-cell block: not read");
                    break;
                case UnreadByte::kInBlock:
                    faults.push_back(byte + at +
                                     " is no cell of its undefined-cell block: not read");
                    break;
                case UnreadByte::kCutShort:
                    faults.push_back("the extension code" + at + " is cut short: not read whole");
                    break;
                case UnreadByte::kSteppedOver:
                    faults.push_back(byte + at + " is stepped over: not read");
                    break;
            }
        }
    } else {
        const std::string display =
            m_opt.form == CellForm::kAscii ? ParseAscii(line, faults) : ParseCells(line, faults);
        code = DisplayToCode(display);
        // Keeps what stands before the first NUL. If there is none, find gives npos and substr
        // returns the whole string.
        code = code.substr(0, code.find('\0'));
    }
    for (const std::string& f : faults) Fail(where, number, f);
    return code;
}

std::string Tool::Back(const std::string& code, const std::string& where, long number) {
    // Must start as true, since KscToUtf8 only clears it.
    bool complete = true;
    const std::string text = KscToUtf8(BackwardText(code), &complete);
    if (!complete)
        Fail(where, number,
             "the braille reads as a byte pair that is no KS C 5601 character: written as "
             "U+FFFD");
    return text;
}

void Tool::Line(const std::string& raw, const std::string& where, long number) {
    // getline leaves the carriage return of a CRLF line end in the string. One is taken off here,
    // so that it does not count as part of the line; others stay.
    const std::string line =
        !raw.empty() && raw.back() == '\r' ? raw.substr(0, raw.size() - 1) : raw;
    const CellForm form = m_opt.form;

    if (m_opt.mode == Mode::kBack) {
        const std::string code = Code(line, where, number);
        m_out << Back(code, where, number) << '\n';
        return;
    }

    const std::u32string text = Text(line, where, number);
    // The modes below all start from this one code and differ only in how they show it.
    const std::string code = ForwardCode(ToWide(text));
    switch (m_opt.mode) {
        // Forward and display write the same cells and differ in hex alone: forward gives the
        // bytes of the code, display those of the display text made from it.
        case Mode::kForward:
            m_out << (form == CellForm::kHex ? RenderHex(code)
                                             : RenderCells(DisplayText(code), form))
                  << '\n';
            break;
        case Mode::kDisplay:
            m_out << RenderCells(DisplayText(code), form) << '\n';
            break;
        case Mode::kWrap: {
            std::vector<std::string> lines = WrapLines(code);
            // Without any wrapped line the input line would leave no trace in the output, so one
            // empty line stands for it.
            if (lines.empty()) lines.emplace_back();
            for (const std::string& l : lines) m_out << RenderCells(l, form) << '\n';
            break;
        }
        // The form chosen applies to the display and wrap lines; the code is shown in hex in any
        // case. Back can report a fault here too, which changes the exit status although the input
        // was text.
        case Mode::kStages: {
            m_out << "text:     " << EncodeUtf8(text) << '\n';
            m_out << "code:     " << RenderHex(code) << '\n';
            m_out << "display:  " << RenderCells(DisplayText(code), form) << '\n';
            m_out << "back:     " << Back(code, where, number) << '\n';
            // The first wrapped line carries the label and the others ten blanks, its width, so
            // that the cells line up.
            const char* label = "wrap:     ";
            for (const std::string& l : WrapLines(code)) {
                m_out << label << RenderCells(l, form) << '\n';
                label = "          ";
            }
            m_out << '\n';
            break;
        }
        // Line has already returned for this mode; the case completes the list of modes.
        case Mode::kBack:
            break;
    }
}

}  // namespace

// The early returns all come before Braille_Open, and nothing returns between it and
// Braille_Close, so the two calls stay paired. A new exit in that stretch would have to close the
// library as well.
int RunBrailleTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    Options opt;
    std::string error;
    if (!ParseArgs(args, opt, error)) {
        err << "braille: " << error << "\nTry 'braille --help'.\n";
        return kExitUsage;
    }
    // Answered before any input is opened; with both options given, help wins. The flush makes a
    // failed write show in the state of out, which decides the exit code.
    if (opt.help || opt.version) {
        if (opt.help)
            out << kUsage;
        else
            out << "braille (libbraille) " << Braille_GetVersion() << "\n";
        out.flush();
        return out ? kExitOk : kExitIo;
    }

    std::ifstream file;
    // Stays on in when --input is absent or "-"; a named file changes source and where together,
    // so that messages name the right input.
    std::istream* source = &in;
    std::string where = "standard input";
    if (opt.haveInput && opt.input != "-") {
        struct stat st;
        // On some systems a directory can be opened and only reading it fails, so it is refused
        // here with a message of its own. If stat itself fails, the open below reports the reason.
        if (stat(opt.input.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            err << "braille: cannot read '" << opt.input << "': it is a directory\n";
            return kExitNoInput;
        }
        // Binary mode passes the bytes on unchanged; Line deals with a carriage return at the end.
        file.open(opt.input, std::ios::binary);
        if (!file) {
            err << "braille: cannot open '" << opt.input << "': " << std::strerror(errno) << '\n';
            return kExitNoInput;
        }
        source = &file;
        where = opt.input;
    }

    // ForwardCode and WrapLines are given neither grade nor width, so both have to be set in the
    // library before the first line.
    Braille_Open();
    Braille_SetGrade(opt.grade);
    Braille_SetCellCount(opt.cells);

    Tool tool(opt, out, err);
    int status = kExitOk;
    if (!opt.text.empty()) {
        std::string line;
        // "a" and "b" give "a b". No blank is added while line is still empty, so empty words at
        // the start leave nothing behind, whereas one in the middle gives two blanks.
        for (const std::string& word : opt.text) line += (line.empty() ? "" : " ") + word;
        tool.Line(line, "argument", 1);
    } else {
        std::string line;
        // Raised before each call, so the first line is number 1. The loop tests out before it
        // reads, and therefore takes no more input once a write has failed.
        long number = 0;
        while (out && std::getline(*source, line)) tool.Line(line, where, ++number);
        // The loop ends in the same way at the end of the input and on a failure; badbit is what
        // marks a read error.
        if (source->bad()) {
            err << "braille: " << where << ": read error\n";
            status = kExitIo;
        }
    }
    Braille_Close();

    // Results may still wait in the stream's buffer, and a full disk may show only when they are
    // flushed, so out is tested after this.
    out.flush();
    if (!out) {
        err << "braille: write error\n";
        return kExitIo;
    }
    // A read error outranks faults in the lines, and the write error above outranks both.
    return status != kExitOk ? status : tool.Status();
}
