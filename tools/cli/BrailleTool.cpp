#include "BrailleTool.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Brf.h"
#include "CellText.h"
#include "DisplayCode.h"
#include "KscText.h"
#include "Pipeline.h"
#include "TextCodec.h"
#include "ToolOptions.h"
#include "brailleWrapper.h"
#include "libbraille.h"

namespace {

const char kUsage[] =
    R"(Usage: braille [OPTION]... [MODE] [TEXT]...
Translate text into braille, or braille back into text, with libbraille.

The words of TEXT are read as one line; without TEXT (or with the TEXT "-", which needs no
mode) the lines of each --input FILE in turn, or of standard input, are read one by one.
Each line gives its result on a line of its own (wrap: as many lines as it needs), a line with
faults too, so that output lines match input lines.

Modes:
  forward   text to braille (the default without TEXT; before TEXT a mode is named): the
            cells of its braille, or its braille code with -f hex
  display   text to display text, the cells of a braille display; -f hex shows its bytes
  wrap      text to the lines of a display of --cells cells
  back      braille to text: Unicode braille (the default), braille ASCII in either case
            (-f ascii or -f brf), or braille code in hex (-f hex)
  stages    every stage of each line: braille code in hex, display, text read back from the
            code, wrapped lines

Options:
  -g, --grade 0|1       uncontracted (0) or contracted (1, the default) braille
  -f, --format FORM     how braille is written, and read by back: unicode (the default),
                        ascii (braille ASCII, lower case), brf (braille-ready pages for
                        embossers) or hex
  -c, --cells N         cells of a line for wrap, stages (default 32) and -f brf (default 40;
                        at least 10)
  -l, --lines N         lines of a -f brf page (default 25)
      --page-numbers[=bottom|top]
                        number the -f brf pages at the right of their last (or first) line
      --upper           write braille ASCII (-f ascii) in upper case
      --lang auto|ko|en back: read cells that no English sign marks as Korean (ko), English
                        (en), or by the vote of their words (auto, the default)
  -e, --encoding ENC    the text read and written: utf-8 (the default) or cp949 (EUC-KR and
                        its extension of Korean Windows); braille is UTF-8 or ASCII
  -i, --input FILE      read the lines of FILE; may be given more than once ("-": standard
                        input)
  -o, --output FILE     write to FILE ("-": standard output); inputs of 4 MB or more
                        then show their progress on standard error when it is a terminal
  -v, --verbose         let the library's log lines through to standard error
  -h, --help            show this help
      --version         show the version of braille and libbraille

An option takes its value as the next argument or attached (--grade=0, -g0); options may
stand anywhere before "--", which ends them. An option that the mode does not use is an error.

Examples:
  braille forward 점자 braille 123
  braille -f hex forward 안녕하세요          the braille code
  braille -g 0 -c 20 wrap -i letter.txt
  braille -f brf --page-numbers -i book.txt -o book.brf
  braille -e cp949 -f ascii forward -i euc-kr.txt
  braille back ⠨⠎⠢⠨
  braille -f ascii back .S5.
  braille -f hex forward -i text.txt | braille -f hex back -     the text again

Braille in Unicode is six-dot cells U+2800-U+283F (a blank cell is U+2800), and U+28C0 (dots
7 and 8) for the separator that keeps an English passage ending in a digit apart from Hangul;
in braille ASCII the separator is the byte 7F, in BRF a blank. A BRF file holds the
characters 20-5F, each line ended by CR LF and each page by a form feed.

Bad input is reported on standard error with its file, line and column, and the rest of the
line is translated. In text, a byte (or CP949 pair) that stands for no character and a NUL
character are read as U+FFFD, and each character without braille (not in KS C 5601, an emoji
say) as one blank; Unicode's spaces are blanks without a message. Text that is not UTF-8 but
reads as CP949 gets a hint. back reads a character that is no cell (or not braille ASCII) as a
blank cell; in hex it leaves out a bad pair, a byte 00 or 0A, and names each byte that is no
braille code (the reading skips it, a byte 80 or more with the byte after it). Cells are read
back as a best effort: what they cannot tell apart is not reported. The library's log lines
(three for each Hanja) are kept back unless -v is given.

Exit status: 0 on success; 64 for a bad command line; 65 when bad input was reported; 66
when an input file cannot be opened; 73 when the output file cannot be created; 74 on a read
or write error.
)";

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

// A progress line on standard error: the share of the input read, when it changes.
class Progress {
public:
    Progress(std::ostream& err, uint64_t total) : m_err(err), m_total(total) {}
    void Add(uint64_t bytes) {
        if (m_total == 0) return;
        m_done += bytes;
        const int percent = static_cast<int>(m_done >= m_total ? 100 : m_done * 100 / m_total);
        if (percent != m_percent) {
            m_percent = percent;
            m_err << "\rbraille: " << percent << "% of " << Megabytes() << std::flush;
        }
    }
    void Finish() {
        if (m_total == 0) return;
        m_err << "\rbraille: 100% of " << Megabytes() << ", done.\n" << std::flush;
    }

private:
    std::string Megabytes() const {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(m_total) / 1e6);
        return buf;
    }
    std::ostream& m_err;
    uint64_t m_total;
    uint64_t m_done = 0;
    int m_percent = -1;
};

class Tool {
public:
    Tool(const Options& opt, const std::vector<std::string>& args, std::ostream& out,
         std::ostream& err)
        : m_opt(opt), m_args(args), m_out(out), m_err(err) {
        if (opt.form == Form::kBrf && opt.mode != Mode::kBack)
            m_pager = std::make_unique<BrfPager>(out, opt.Cells(), opt.lines, opt.pageNumbers);
    }

    // Translates one line of input; line numbers count from 1. Whatever the line holds, it
    // gives its output: one line, or its wrapped lines.
    void Line(const std::string& raw, const std::string& where, long number);
    // Ends the output (the last BRF page).
    void Finish() {
        if (m_pager) m_pager->Finish();
    }
    int Status() const { return m_status; }

private:
    // A fault of the input, which sets the exit status; a hint, which does not.
    void Fail(const std::string& where, long number, const std::string& message) {
        Hint(where, number, message);
        m_status = kExitData;
    }
    void Hint(const std::string& where, long number, const std::string& message) {
        m_err << "braille: " << where << ':' << number << ": " << message << '\n';
    }
    // The characters of a line of text, bad bytes and NUL characters as U+FFFD; reports them
    // and the characters that the library translates as blanks for want of braille.
    std::u32string Text(const std::string& line, const std::string& where, long number);
    // The braille code of a line of braille input in the form chosen, reporting what it could
    // not read.
    std::string Code(const std::string& line, const std::string& where, long number);
    // The text of braille code in the output encoding.
    std::string Back(const std::string& code, const std::string& where, long number);
    // Text in the output encoding.
    std::string Written(const std::u32string& text) { return EncodeText(text, m_opt.encoding); }
    std::string Cells(const std::string& display) {
        return RenderCells(display, m_opt.CellFormOf(), m_opt.upper);
    }

    const Options& m_opt;
    const std::vector<std::string>& m_args;
    std::ostream& m_out;
    std::ostream& m_err;
    std::unique_ptr<BrfPager> m_pager;
    int m_status = kExitOk;
    bool m_hintedEncoding = false;
    bool m_hintedAscii = false;
};

std::u32string Tool::Text(const std::string& line, const std::string& where, long number) {
    std::vector<BadBytes> bad;
    std::u32string text = DecodeText(line, m_opt.encoding, &bad);
    if (text.size() > kMaxLineChars) {
        Fail(where, number,
             "line too long (over " + std::to_string(kMaxLineChars) +
                 " characters): written as an empty line");
        return std::u32string();
    }
    // A file in the other encoding: said once, with the command that reads it so.
    const bool cp949 = m_opt.encoding == Encoding::kUtf8 && !bad.empty() && ReadsAsCp949(line);
    if (cp949 && !m_hintedEncoding) {
        m_hintedEncoding = true;
        Hint(where, number,
             "the text is not UTF-8 but reads as CP949 (EUC-KR); to read it so, write: " +
                 CommandLine(WithOption(m_args, "-e", "--encoding", "cp949")));
    }
    if (m_opt.encoding == Encoding::kCp949 && !m_hintedEncoding && ReadsAsUtf8(line)) {
        m_hintedEncoding = true;
        Hint(where, number,
             "the text reads as UTF-8, not CP949; to read it so, write: " +
                 CommandLine(WithOption(m_args, "-e", "--encoding", "")));
    }
    if (cp949) {
        // The line is misread as a whole: one message, not one per byte.
        Fail(where, number,
             "the line is not UTF-8: " + std::to_string(bad.size()) +
                 " bytes read as U+FFFD, blanks, the first" + Column(bad[0].index));
        for (char32_t& c : text) c = c == 0 ? 0xFFFD : c;
        return text;
    }
    // Characters reported on their own, and not again as characters without braille.
    std::vector<bool> reported(text.size(), false);
    auto next = bad.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (next != bad.end() && next->index == i) {
            Fail(where, number,
                 (m_opt.encoding == Encoding::kUtf8
                      ? "invalid UTF-8 byte " + RenderHex(next->bytes)
                      : (next->bytes.size() == 1 ? "byte " : "bytes ") + RenderHex(next->bytes) +
                            " (no CP949 character)") +
                     Column(i) + ": read as U+FFFD, a blank");
            ++next;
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
    const std::string utf8 = EncodeUtf8(text);
    std::string ksc;
    std::vector<size_t> blanks;
    Utf8ToKscText(utf8.data(), utf8.size(), ksc, nullptr, &blanks);
    size_t first = 0, count = 0;
    for (size_t i : blanks) {
        if (i >= text.size() || reported[i] || IsOtherSpace(text[i])) continue;
        if (count++ == 0) first = i;
    }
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

std::string Tool::Code(const std::string& line, const std::string& where, long number) {
    Faults faults;
    std::string code;
    if (m_opt.form == Form::kHex) {
        std::vector<size_t> columns;
        code = ParseHex(line, &columns, faults);
        for (const UnreadByte& u : UnreadBytes(code)) {
            const std::string byte = "byte " + Hex2(static_cast<unsigned char>(code[u.pos]));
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
        const bool unicode = m_opt.form == Form::kUnicode;
        const std::string display = unicode ? ParseCells(line, faults) : ParseAscii(line, faults);
        // Braille ASCII where Unicode braille was expected: said once.
        if (unicode && !faults.empty() && !m_hintedAscii &&
            line.find_first_not_of(" \t\r") != std::string::npos) {
            bool ascii = true;
            for (unsigned char c : line) ascii = ascii && (c == '\t' || (c >= 0x20 && c < 0x7F));
            if (ascii) {
                m_hintedAscii = true;
                Hint(where, number,
                     "the line is braille ASCII, not Unicode braille; to read it so, write: " +
                         CommandLine(WithOption(m_args, "-f", "--format", "ascii")));
            }
        }
        code = DisplayToCode(display, m_opt.language);
        code = code.substr(0, code.find('\0'));
    }
    for (const std::string& f : faults) Fail(where, number, f);
    return code;
}

std::string Tool::Back(const std::string& code, const std::string& where, long number) {
    bool complete = true;
    const std::string text = KscToUtf8(BackwardText(code), &complete);
    if (!complete)
        Fail(where, number,
             std::string("the braille reads as a byte pair that is no KS C 5601 character: "
                         "written as ") +
                 (m_opt.encoding == Encoding::kUtf8 ? "U+FFFD" : "'?'"));
    return m_opt.encoding == Encoding::kUtf8 ? text : Written(DecodeUtf8(text, nullptr));
}

void Tool::Line(const std::string& raw, const std::string& where, long number) {
    const std::string line =
        !raw.empty() && raw.back() == '\r' ? raw.substr(0, raw.size() - 1) : raw;

    if (m_opt.mode == Mode::kBack) {
        const std::string code = Code(line, where, number);
        m_out << Back(code, where, number) << '\n';
        return;
    }

    const std::u32string text = Text(line, where, number);
    const std::string code = ForwardCode(ToWide(text));
    if (m_pager) {
        const std::vector<std::string> lines = WrapLines(code);
        if (lines.empty()) m_pager->Line("");
        for (const std::string& l : lines) m_pager->Line(BrfCells(l));
        return;
    }
    switch (m_opt.mode) {
        case Mode::kForward:
            m_out << (m_opt.form == Form::kHex ? RenderHex(code) : Cells(DisplayText(code)))
                  << '\n';
            break;
        case Mode::kDisplay:
            m_out << Cells(DisplayText(code)) << '\n';
            break;
        case Mode::kWrap: {
            std::vector<std::string> lines = WrapLines(code);
            if (lines.empty()) lines.emplace_back();
            for (const std::string& l : lines) m_out << Cells(l) << '\n';
            break;
        }
        case Mode::kStages: {
            m_out << "text:     " << Written(text) << '\n';
            m_out << "code:     " << RenderHex(code) << '\n';
            m_out << "display:  " << Cells(DisplayText(code)) << '\n';
            m_out << "back:     " << Back(code, where, number) << '\n';
            const char* label = "wrap:     ";
            for (const std::string& l : WrapLines(code)) {
                m_out << label << Cells(l) << '\n';
                label = "          ";
            }
            m_out << '\n';
            break;
        }
        case Mode::kBack:
            break;
    }
}

// An input: a file opened, or standard input.
struct Input {
    std::string name;  // as messages name it
    std::unique_ptr<std::ifstream> file;
    uint64_t size = 0;  // bytes, for progress; 0 when not known
};

// Opens the inputs; false after reporting the first that cannot be read.
bool OpenInputs(const Options& opt, std::vector<Input>& inputs, std::ostream& err) {
    for (const std::string& path : opt.inputs) {
        Input input;
        if (path == "-") {
            input.name = "standard input";
            inputs.push_back(std::move(input));
            continue;
        }
        struct stat st {};
        const bool known = stat(path.c_str(), &st) == 0;
        if (known && S_ISDIR(st.st_mode)) {
            err << "braille: cannot read '" << path << "': it is a directory\n";
            return false;
        }
        input.file = std::make_unique<std::ifstream>(path, std::ios::binary);
        if (!*input.file) {
            err << "braille: cannot open '" << path << "': " << std::strerror(errno) << '\n';
            return false;
        }
        input.name = path;
        if (known && S_ISREG(st.st_mode)) input.size = static_cast<uint64_t>(st.st_size);
        inputs.push_back(std::move(input));
    }
    return true;
}

// Whether the output file is one of the input files, which writing it would destroy.
bool OutputIsAnInput(const Options& opt) {
    struct stat out;
    if (stat(opt.output.c_str(), &out) != 0) return false;
    for (const std::string& path : opt.inputs) {
        struct stat in;
        if (path != "-" && stat(path.c_str(), &in) == 0 && in.st_dev == out.st_dev &&
            in.st_ino == out.st_ino)
            return true;
    }
    return false;
}

// Sets the library's log threshold for the run and puts the one before back.
class LogLevel {
public:
    explicit LogLevel(int level) : m_before(braille_set_log_level(level)) {}
    ~LogLevel() {
        if (m_before >= 0) braille_set_log_level(m_before);
    }
    LogLevel(const LogLevel&) = delete;
    LogLevel& operator=(const LogLevel&) = delete;

private:
    int m_before;
};

}  // namespace

int RunBrailleTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, const ToolSetting& setting) {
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

    std::vector<Input> inputs;
    if (!OpenInputs(opt, inputs, err)) return kExitNoInput;
    std::ofstream file;
    std::ostream* sink = &out;
    if (!opt.output.empty() && opt.output != "-") {
        if (OutputIsAnInput(opt)) {
            err << "braille: '" << opt.output << "' is an input too: writing it would destroy it\n";
            return kExitUsage;
        }
        file.open(opt.output, std::ios::binary | std::ios::trunc);
        if (!file) {
            err << "braille: cannot create '" << opt.output << "': " << std::strerror(errno)
                << '\n';
            return kExitCantCreate;
        }
        sink = &file;
    }
    uint64_t total = 0;
    for (const Input& input : inputs) total += input.size;
    Progress progress(
        err,
        !opt.output.empty() && setting.errIsTerminal && total >= setting.progressFrom ? total : 0);

    const LogLevel log(opt.verbose ? BRAILLE_LOG_INFO : BRAILLE_LOG_WARN);
    Braille_Open();
    Braille_SetGrade(opt.grade);
    Braille_SetCellCount(opt.Cells());

    Tool tool(opt, args, *sink, err);
    int status = kExitOk;
    if (!opt.text.empty()) {
        std::string line;
        for (const std::string& word : opt.text) line += (line.empty() ? "" : " ") + word;
        tool.Line(line, "argument", 1);
    } else {
        if (inputs.empty()) inputs.push_back(Input{"standard input", nullptr, 0});
        for (Input& input : inputs) {
            std::istream& source = input.file ? *input.file : in;
            std::string line;
            long number = 0;
            while (*sink && std::getline(source, line)) {
                tool.Line(line, input.name, ++number);
                progress.Add(input.size != 0 ? line.size() + 1 : 0);
            }
            if (source.bad()) {
                err << "braille: " << input.name << ": read error\n";
                status = kExitIo;
                break;
            }
        }
    }
    tool.Finish();
    Braille_Close();
    if (status == kExitOk) progress.Finish();

    sink->flush();
    if (!*sink) {
        err << "braille: write error\n";
        return kExitIo;
    }
    return status != kExitOk ? status : tool.Status();
}
