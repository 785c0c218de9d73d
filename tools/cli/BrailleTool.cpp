#include "BrailleTool.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Brf.h"
#include "CellText.h"
#include "InputSample.h"
#include "Pipeline.h"
#include "TextCodec.h"
#include "ToolOptions.h"
#include "libbraille.h"

namespace {

// The ranges and defaults named here repeat those in Options and ParseArgs as plain text, so a
// change on one side needs the same change on the other. The raw string opens directly before its
// first word, so the help does not start with an empty line.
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
      --lang auto|ko|en
                        back: read cells that no English sign marks as Korean (ko), English
                        (en), or by the evidence of the cells (auto, the default)
  -e, --encoding ENC    the text read and written: utf-8 (the default) or cp949 (EUC-KR and
                        its extension of Korean Windows); braille is UTF-8 or ASCII
  -i, --input FILE      read the lines of FILE; may be given more than once ("-": standard
                        input)
  -o, --output FILE     write to FILE ("-": standard output); inputs of 4 MB or more
                        then show their progress on standard error when it is a terminal
  -a, --text            read every input as text, also one that looks binary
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
say) as one blank; Unicode's spaces are blanks without a message. A letter that KS C 5601
lacks but whose Unicode decomposition it holds once the accents are dropped is written as
that (é as e, ﬁ as fi) with a note, which is no bad input. Text that is not UTF-8 but reads as
CP949 gets a hint. back reads a character that is no cell (or not braille ASCII) as a
blank cell; in hex it leaves out a bad pair, a byte 00 or 0A, and names each byte that is no
braille code (the reading skips it, a byte 80 or more with the byte after it). Cells are read
back as a best effort: what they cannot tell apart is not reported. The library's log lines
(three for each Hanja) are kept back unless -v is given.

An input (a file, standard input) that looks binary is not translated: one message names
it, and the next input is read. It looks binary when its first 64 KB (what a pipe holds
ready) have a NUL byte, or when one byte in ten is a control byte that text does not hold
(tab, the line breaks, form feed, escape and 7F are text); UTF-16 text, which is not read
either, is named as such. -a reads it as text. Each input shows at most 20 messages (the
words of TEXT are one input), then the count of the rest; the hints said once are shown
besides.

A line longer than 64 MiB is reported, skipped and written as an empty line.

Exit status: 0 on success; 64 for a bad command line; 65 when bad input was reported (an
input not translated too); 66 when an input file cannot be opened; 71 when memory ran out for
a line; 73 when the output file cannot be created; 74 on a read or write error.
)";

std::string Hex2(unsigned b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", b & 0xFFu);
    return buf;
}

std::string Column(size_t index) {
    return " at column " + std::to_string(index + 1);
}

// "U+00E9", or with the character itself "U+00E9 'é'".
std::string CharName(uint32_t c, bool withChar) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    if (!withChar) return name;
    return std::string(name) + " '" + EncodeUtf8(std::u32string(1, c)) + "'";
}

// 1234567 -> "1,234,567".
std::string Grouped(uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

// Display text and code are written in pieces of about this many bytes, never one string of the
// whole rendering.
constexpr size_t kPiece = 16384;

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
        : m_opt(opt), m_args(args), m_out(out), m_err(err), m_stages(SharedStages()) {
        if (opt.form == Form::kBrf && opt.mode != Mode::kBack)
            m_pager = std::make_unique<BrfPager>(out, opt.Cells(), opt.lines, opt.pageNumbers);
    }

    // Translates one line of input; line numbers count from 1. Whatever the line holds, it
    // gives its output: one line, or its wrapped lines; an empty line when it cannot be
    // translated, with a message.
    void Line(std::string line, const std::string& where, long number);
    // A line that was not read: a message with the status, and an empty line for it.
    void Lost(const std::string& where, long number, const std::string& message, int status);
    // An input that is not translated: its message, and the status of bad input.
    void Refuse(const std::string& where, const std::string& message) {
        m_err << "braille: " << where << ": " << message << '\n';
        Raise(kExitData);
    }
    // Ends an input: the count of its messages that were not shown.
    void EndInput(const std::string& where);
    // Ends the output (the last BRF page).
    void Finish() {
        if (m_pager) m_pager->Finish();
    }
    int Status() const { return m_status; }

private:
    // A message of the line at a 1-based column (0: of the whole line, before the others); a
    // hint said once is shown whatever the bound.
    struct Message {
        size_t column;
        std::string text;
        bool once;
    };
    // A fault of the input, which sets the exit status; a hint, which does not.
    void Fail(size_t column, const std::string& message, int status = kExitData) {
        Hint(column, message);
        Raise(status);
    }
    void Hint(size_t column, const std::string& message, bool once = false) {
        m_messages.push_back({column, message, once});
    }
    // The exit status: the gravest so far (a higher code is graver).
    void Raise(int status) { m_status = std::max(m_status, status); }
    // Writes the line's messages in the order of their columns.
    void FlushMessages(const std::string& where, long number);
    void Translate(std::string line);
    // A line of text as well-formed UTF-8 without zero bytes, bad bytes and NUL characters as
    // U+FFFD; reports them and the characters that the library translates as blanks for want
    // of braille.
    std::string Text(std::string line);
    // The characters without braille in text, reported as one message.
    void ReportBlanks(const std::string& text, const std::vector<size_t>& reported);
    // The braille code of a line of braille input in the form chosen, reporting what it could
    // not read.
    std::string Code(const std::string& line);
    // The text of braille code in the output encoding, reporting the U+FFFD it holds.
    std::string Back(const std::string& code);
    // Text in the output encoding.
    std::string Written(const std::string& utf8) {
        return m_opt.encoding == Encoding::kUtf8
                   ? utf8
                   : EncodeText(DecodeUtf8(utf8, nullptr), m_opt.encoding);
    }
    // Display text (or its lines) in the form chosen, written in pieces.
    void PutCells(const char* display, size_t n);
    void PutCells(const std::string& display) { PutCells(display.data(), display.size()); }
    void PutHex(const std::string& bytes);
    // Calls f on each line of wrap's output, without its "\r\n".
    template <class F>
    void EachLine(const std::string& lines, F f);
    // The buffers given back when a line made them large.
    void ReleaseBuffers();

    const Options& m_opt;
    const std::vector<std::string>& m_args;
    std::ostream& m_out;
    std::ostream& m_err;
    Stages& m_stages;
    std::unique_ptr<BrfPager> m_pager;
    std::vector<Message> m_messages;
    // The extension codes of the line that read as U+FFFD, at their 1-based columns.
    std::vector<size_t> m_noCharacter;
    // The library's notes on the characters of a line (braille_forward_notes).
    std::vector<braille_note_t> m_notes = std::vector<braille_note_t>(16);
    std::string m_code, m_display, m_lines, m_back, m_piece;
    int m_status = kExitOk;
    size_t m_shown = 0, m_hidden = 0;  // the messages of the input, hints said once aside
    bool m_hintedEncoding = false;
    bool m_hintedAscii = false;
};

void Tool::FlushMessages(const std::string& where, long number) {
    std::stable_sort(m_messages.begin(), m_messages.end(),
                     [](const Message& a, const Message& b) { return a.column < b.column; });
    for (const Message& m : m_messages) {
        if (!m.once && m_shown == kMaxMessages) {
            ++m_hidden;
            continue;
        }
        if (!m.once) ++m_shown;
        m_err << "braille: " << where << ':' << number << ": " << m.text << '\n';
    }
    m_messages.clear();
}

void Tool::EndInput(const std::string& where) {
    if (m_hidden > 0)
        m_err << "braille: " << where << ": " << Grouped(m_hidden)
              << (m_hidden == 1 ? " more message" : " more messages") << " not shown\n";
    m_shown = m_hidden = 0;
}

std::string Tool::Text(std::string line) {
    // A file in the other encoding: said once, with the command that reads it so.
    const bool utf8 = m_opt.encoding == Encoding::kUtf8;
    const bool wellFormed = IsWellFormedUtf8(line);
    const bool cp949 = utf8 && !wellFormed && ReadsAsCp949(line);
    if (cp949 && !m_hintedEncoding) {
        m_hintedEncoding = true;
        Hint(0,
             "the text is not UTF-8 but reads as CP949 (EUC-KR); to read it so, write: " +
                 CommandLine(WithOption(m_args, "-e", "--encoding", "cp949")),
             true);
    }
    if (!utf8 && !m_hintedEncoding && ReadsAsUtf8(line)) {
        m_hintedEncoding = true;
        Hint(0,
             "the text reads as UTF-8, not CP949; to read it so, write: " +
                 CommandLine(WithOption(m_args, "-e", "--encoding", "")),
             true);
    }
    std::vector<BadBytes> bad;
    std::string text = DecodeTextAsUtf8(std::move(line), m_opt.encoding, &bad);
    // NUL characters become U+FFFD too.
    std::vector<size_t> nuls;
    if (text.find('\0') != std::string::npos) {
        std::string fixed;
        fixed.reserve(text.size() + 16);
        size_t index = 0;
        for (char c : text) {
            if (c == '\0') {
                nuls.push_back(index);
                fixed += kReplacementUtf8;
            } else {
                fixed += c;
            }
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++index;
        }
        text.swap(fixed);
    }
    if (cp949) {
        // The line is misread as a whole: one message, not one per byte.
        Fail(bad[0].index + 1, "the line is not UTF-8: " + std::to_string(bad.size()) +
                                   " bytes read as U+FFFD, blanks, the first" +
                                   Column(bad[0].index));
        return text;
    }
    // Characters reported on their own, and not again as characters without braille.
    std::vector<size_t> reported;
    reported.reserve(bad.size() + nuls.size());
    for (const BadBytes& b : bad) {
        Fail(b.index + 1, (utf8 ? "invalid UTF-8 byte " + RenderHex(b.bytes)
                                : (b.bytes.size() == 1 ? "byte " : "bytes ") + RenderHex(b.bytes) +
                                      " (no CP949 character)") +
                              Column(b.index) + ": read as U+FFFD, a blank");
        reported.push_back(b.index);
    }
    for (size_t i : nuls) {
        Fail(i + 1, "NUL character" + Column(i) + ": read as U+FFFD, a blank");
        reported.push_back(i);
    }
    std::sort(reported.begin(), reported.end());
    ReportBlanks(text, reported);
    return text;
}

// Notes are asked for a piece of the text at a time, so that a long line of characters
// without braille takes little memory: a piece of at least this many bytes, ended before a
// character that nothing before it joins (braille_forward_notes).
constexpr size_t kNotePiece = 16384;

// The end of the piece of well-formed text that starts at from, and its characters.
size_t NotePieceEnd(const std::string& text, size_t from, size_t& chars) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t at = from;
    chars = 0;
    while (at < text.size()) {
        char32_t c = 0;
        const size_t len = Utf8Char(s + at, text.size() - at, c);
        const bool joins = (c >= 0x1100 && c <= 0x11FF) || c == 0xFEFF;
        if (at - from >= kNotePiece && !joins) break;
        at += len > 0 ? len : 1;
        ++chars;
    }
    return at;
}

void Tool::ReportBlanks(const std::string& text, const std::vector<size_t>& reported) {
    // The library's own account of the characters it writes as blanks or as their
    // decompositions; Unicode's spaces are right as blanks.
    size_t first = 0, count = 0, firstDecomposed = 0, decomposedCount = 0;
    uint32_t firstChar = 0, firstDecomposedChar = 0;
    std::string firstWritten;
    auto next = reported.begin();
    for (size_t from = 0, before = 0; from < text.size();) {
        size_t chars = 0;
        const size_t to = NotePieceEnd(text, from, chars);
        const char* piece = text.data() + from;
        int n = braille_forward_notes(piece, to - from, m_notes.data(), m_notes.size());
        if (n > 0 && static_cast<size_t>(n) > m_notes.size()) {
            m_notes.resize(static_cast<size_t>(n));
            n = braille_forward_notes(piece, to - from, m_notes.data(), m_notes.size());
        }
        if (n == BRAILLE_ENOMEM) throw std::bad_alloc();
        if (n < 0) throw StageError(n);
        for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
            const braille_note_t& note = m_notes[k];
            const size_t i = before + note.index;
            const uint32_t c = static_cast<uint32_t>(note.character);
            if (IsOtherSpace(c)) continue;
            if (note.kind == BRAILLE_NOTE_DECOMPOSED) {
                if (decomposedCount++ == 0)
                    firstDecomposed = i, firstDecomposedChar = c, firstWritten = note.written;
                continue;
            }
            while (next != reported.end() && *next < i) ++next;
            if (next != reported.end() && *next == i) continue;
            if (count++ == 0) first = i, firstChar = c;
        }
        from = to;
        before += chars;
    }
    if (decomposedCount > 0) {
        // A note: the text is translated, as the letters without their marks.
        const std::string at = CharName(firstDecomposedChar, true) + Column(firstDecomposed);
        const std::string as = "'" + firstWritten + "'";
        Hint(firstDecomposed + 1,
             decomposedCount == 1
                 ? at + " is not in KS C 5601: written as " + as
                 : std::to_string(decomposedCount) +
                       " characters not in KS C 5601 are written as their decompositions, the "
                       "first " +
                       at + " as " + as);
    }
    if (count == 0) return;
    const std::string at = CharName(firstChar, false) + Column(first);
    Fail(first + 1, count == 1 ? at + " has no braille (not in KS C 5601): translated as a blank"
                               : std::to_string(count) +
                                     " characters have no braille (not in KS C 5601), the first " +
                                     at + ": translated as blanks");
}

std::string Tool::Code(const std::string& line) {
    Faults faults;
    std::string code;
    m_noCharacter.clear();
    if (m_opt.form == Form::kHex) {
        std::vector<size_t> columns;
        code = ParseHex(line, &columns, faults);
        for (const UnreadByte& u : UnreadBytes(code)) {
            const size_t column = columns[u.pos];
            const std::string byte = "byte " + Hex2(static_cast<unsigned char>(code[u.pos]));
            const std::string at = " at column " + std::to_string(column);
            switch (u.kind) {
                case UnreadByte::kNoCode:
                    faults.push_back({column, byte + at + " is no braille code: not read" +
                                                  (u.withNext ? " (with the byte after it)" : "")});
                    break;
                case UnreadByte::kNoBlock:
                    faults.push_back(
                        {column, byte + at + " opens no undefined-cell block: not read"});
                    break;
                case UnreadByte::kInBlock:
                    faults.push_back(
                        {column, byte + at + " is no cell of its undefined-cell block: not read"});
                    break;
                case UnreadByte::kCutShort:
                    faults.push_back(
                        {column, "the extension code" + at + " is cut short: not read whole"});
                    // The byte after it alone is a lead byte without its trail byte.
                    if (u.pos + 2 == code.size() &&
                        static_cast<unsigned char>(code[u.pos + 1]) >= 0x80)
                        m_noCharacter.push_back(column);
                    break;
                case UnreadByte::kSteppedOver:
                    faults.push_back({column, byte + at + " is stepped over: not read"});
                    break;
                case UnreadByte::kNoCharacter:
                    m_noCharacter.push_back(column);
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
                Hint(0,
                     "the line is braille ASCII, not Unicode braille; to read it so, write: " +
                         CommandLine(WithOption(m_args, "-f", "--format", "ascii")),
                     true);
            }
        }
        code = display;
    }
    for (Fault& f : faults) Fail(f.column, f.message);
    return code;
}

std::string Tool::Back(const std::string& code) {
    m_stages.Backward(code, m_back);
    size_t unreadable = 0;
    for (size_t at = m_back.find(kReplacementUtf8); at != std::string::npos;
         at = m_back.find(kReplacementUtf8, at + 3))
        ++unreadable;
    const std::string written =
        std::string(": written as ") + (m_opt.encoding == Encoding::kUtf8 ? "U+FFFD" : "'?'");
    // Each extension code whose bytes are no character, at its column (one whose first byte is
    // ASCII pairs its second with the byte after it, which may give a second U+FFFD).
    if (unreadable == 0) return Written(m_back);
    for (size_t column : m_noCharacter) {
        Fail(column, "the extension code at column " + std::to_string(column) +
                         " reads as a byte pair that is no KS C 5601 character" + written);
    }
    if (m_noCharacter.empty())
        Fail(0, "the braille reads as a byte pair that is no KS C 5601 character" + written);
    return Written(m_back);
}

void Tool::PutHex(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); i += kPiece) {
        if (i > 0) m_out << ' ';
        m_piece.assign(bytes, i, kPiece);
        m_out << RenderHex(m_piece);
    }
}

void Tool::PutCells(const char* display, size_t n) {
    if (m_opt.CellFormOf() == CellForm::kHex) {
        m_piece.assign(display, n);
        PutHex(m_piece);
        return;
    }
    const unsigned char* b = reinterpret_cast<const unsigned char*>(display);
    for (size_t i = 0; i < n;) {
        // A piece does not split the two bytes of a character that is no cell.
        size_t end = i;
        while (end < n && end - i < kPiece) end += b[end] >= 0x80 ? 2 : 1;
        end = std::min(end, n);
        m_piece.assign(display + i, end - i);
        m_out << RenderCells(m_piece, m_opt.CellFormOf(), m_opt.upper);
        i = end;
    }
}

template <class F>
void Tool::EachLine(const std::string& lines, F f) {
    for (size_t from = 0; from < lines.size();) {
        size_t end = lines.find("\r\n", from);
        if (end == std::string::npos) end = lines.size();
        f(lines.data() + from, end - from);
        from = end + 2;
    }
}

void Tool::ReleaseBuffers() {
    for (std::string* s : {&m_code, &m_display, &m_lines, &m_back}) ReleaseIfLarge(*s);
}

void Tool::Translate(std::string line) {
    if (m_opt.mode == Mode::kBack) {
        const std::string code = Code(line);
        std::string().swap(line);
        if (m_opt.form == Form::kHex) {
            m_out << Back(code) << '\n';
        } else {
            const int language = m_opt.language == Language::kKorean    ? BRAILLE_LANG_KOREAN
                                 : m_opt.language == Language::kEnglish ? BRAILLE_LANG_ENGLISH
                                                                        : BRAILLE_LANG_AUTO;
            m_stages.ReadCells(code, language, m_back);
            m_out << Written(m_back) << '\n';
        }
        return;
    }

    {
        const std::string text = Text(std::move(line));
        if (m_opt.mode == Mode::kStages) {
            m_out << "text:     ";
            if (m_opt.encoding == Encoding::kUtf8)
                m_out << text;
            else
                m_out << Written(text);
            m_out << '\n';
        }
        m_stages.Forward(text, m_code);
    }
    if (m_pager) {
        m_stages.Wrap(m_code, m_lines);
        if (m_lines.empty()) m_pager->Line("");
        EachLine(m_lines, [&](const char* l, size_t n) { m_pager->Line(BrfCells({l, n})); });
        return;
    }
    switch (m_opt.mode) {
        case Mode::kForward:
            if (m_opt.form == Form::kHex) {
                PutHex(m_code);
            } else {
                m_stages.Display(m_code, m_display);
                PutCells(m_display);
            }
            m_out << '\n';
            break;
        case Mode::kDisplay:
            m_stages.Display(m_code, m_display);
            PutCells(m_display);
            m_out << '\n';
            break;
        case Mode::kWrap:
            m_stages.Wrap(m_code, m_lines);
            if (m_lines.empty()) m_out << '\n';
            EachLine(m_lines, [&](const char* l, size_t n) {
                PutCells(l, n);
                m_out << '\n';
            });
            break;
        case Mode::kStages: {
            m_out << "code:     ";
            PutHex(m_code);
            m_stages.Display(m_code, m_display);
            m_out << "\ndisplay:  ";
            PutCells(m_display);
            m_out << "\nback:     " << Back(m_code) << '\n';
            m_stages.Wrap(m_code, m_lines);
            const char* label = "wrap:     ";
            // No line (empty code) shows as one empty line, as in wrap.
            if (m_lines.empty()) m_out << label << '\n';
            EachLine(m_lines, [&](const char* l, size_t n) {
                m_out << label;
                PutCells(l, n);
                m_out << '\n';
                label = "          ";
            });
            m_out << '\n';
            break;
        }
        case Mode::kBack:
            break;
    }
}

void Tool::Line(std::string line, const std::string& where, long number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string lost;
    int status = kExitOk;
    try {
        Translate(std::move(line));
    } catch (const std::bad_alloc&) {
        lost = "out of memory";
        status = kExitNoMemory;
    } catch (const StageError& e) {
        lost = e.error() == BRAILLE_ETOOBIG
                   ? "too long for the library (a result over 2,147,483,647 bytes)"
                   : "refused by the library (error " + std::to_string(e.error()) + ")";
        status = kExitData;
    }
    ReleaseBuffers();
    if (!lost.empty()) {
        Fail(0, "the line is " + lost + ": written as an empty line", status);
        if (m_pager)
            m_pager->Line("");
        else
            m_out << '\n';
    }
    FlushMessages(where, number);
}

void Tool::Lost(const std::string& where, long number, const std::string& message, int status) {
    Fail(0, message, status);
    if (m_pager)
        m_pager->Line("");
    else
        m_out << '\n';
    FlushMessages(where, number);
    m_err.flush();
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

// Why an input is not translated; empty when it looks like text.
std::string NotText(const InputLook& look) {
    const std::string asText = ": not translated (--text reads it as text)";
    switch (look.kind) {
        case InputLook::kText:
            break;
        case InputLook::kNul:
            return "looks like a binary file (a NUL byte at line " + std::to_string(look.line) +
                   ", column " + std::to_string(look.column) + ")" + asText;
        case InputLook::kControl:
            return "looks like a binary file (" + Grouped(look.odd) + " of its first " +
                   Grouped(look.looked) + " bytes are control bytes)" + asText;
        case InputLook::kUtf16: {
            const std::string name = look.bigEndian ? "UTF-16BE" : "UTF-16LE";
            return "looks like " + name +
                   " text, which braille does not read: not translated (iconv -f " + name +
                   " -t UTF-8 converts it)";
        }
    }
    return "";
}

std::string TooLong(size_t limit) {
    return "the line is longer than " + Grouped(limit) +
           " bytes: not translated, skipped to its end, written as an empty line";
}

}  // namespace

const std::string& LineReader::Sample(size_t most) {
    m_sample.clear();
    m_sampleAt = 0;
    if (m_in.peek() == std::char_traits<char>::eof()) return m_sample;
    // What the input has ready: a file's bytes, or what a pipe holds now.
    while (m_sample.size() < most) {
        const size_t before = m_sample.size();
        m_sample.resize(std::min(most, before + sizeof m_chunk));
        const std::streamsize got = m_in.readsome(
            &m_sample[before], static_cast<std::streamsize>(m_sample.size() - before));
        m_sample.resize(before + static_cast<size_t>(std::max<std::streamsize>(got, 0)));
        if (got <= 0) break;
    }
    return m_sample;
}

bool LineReader::Piece(size_t& stored, bool& ended) {
    if (m_sampleAt < m_sample.size()) {
        // Up to a '\n' or a full buffer, as from the stream.
        const size_t from = m_sampleAt, lineBreak = m_sample.find('\n', from);
        const size_t end = lineBreak == std::string::npos ? m_sample.size() : lineBreak;
        stored = std::min(end - from, sizeof m_chunk - 1);
        m_sample.copy(m_chunk, stored, from);
        ended = from + stored == lineBreak;
        m_sampleAt = from + stored + (ended ? 1 : 0);
        m_consumed += m_sampleAt - from;
        if (m_sampleAt == m_sample.size()) {
            std::string().swap(m_sample);
            m_sampleAt = 0;
        }
        return true;
    }
    if (!m_in.good()) return false;
    m_in.getline(m_chunk, sizeof m_chunk);
    const size_t got = static_cast<size_t>(m_in.gcount());
    m_consumed += got;
    if (m_in.bad()) return false;
    // The '\n' was read (and counted); else the buffer filled (failbit alone), or the input
    // ended, after a last line without its '\n' or with nothing left (failbit too).
    const bool lineBreak = !m_in.fail() && !m_in.eof();
    stored = lineBreak ? got - 1 : got;
    ended = lineBreak || m_in.eof();
    if (m_in.fail() && !m_in.eof()) m_in.clear();
    return got > 0 || !m_in.eof();
}

LineRead LineReader::Next(std::string& line) {
    line.clear();
    size_t stored = 0;
    bool ended = false;
    if (!Piece(stored, ended)) return m_in.bad() ? LineRead::kError : LineRead::kEnd;
    try {
        for (;;) {
            if (stored > m_limit - std::min(m_limit, line.size())) {
                std::string().swap(line);
                m_restUnread = !ended;
                return LineRead::kTooLong;
            }
            line.append(m_chunk, stored);
            if (ended) break;
            if (!Piece(stored, ended)) {
                if (m_in.bad()) return LineRead::kError;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        std::string().swap(line);
        m_restUnread = !ended;
        return LineRead::kNoMemory;
    }
    // A long line gives back what its growth left over.
    if (line.size() > sizeof m_chunk && line.capacity() - line.size() > line.size() / 8)
        line.shrink_to_fit();
    return LineRead::kLine;
}

bool LineReader::SkipRest() {
    size_t stored = 0;
    bool ended = !m_restUnread;
    m_restUnread = false;
    while (!ended && Piece(stored, ended)) {
    }
    return !m_in.bad();
}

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
            out << "braille (libbraille) " << braille_version() << "\n";
        out.flush();
        return out ? kExitOk : kExitIo;
    }

    if (opt.encoding == Encoding::kCp949 && !Cp949Available()) {
        err << "braille: the C library's iconv does not convert CP949\n";
        return kExitUnavailable;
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
    // Every stage runs on the shared handle.
    SharedStages().SetGrade(opt.grade);
    SharedStages().SetCells(opt.Cells());

    Tool tool(opt, args, *sink, err);
    int status = kExitOk;
    if (!opt.text.empty()) {
        std::string line;
        for (const std::string& word : opt.text) line += (line.empty() ? "" : " ") + word;
        if (line.size() > setting.maxLineBytes)
            tool.Lost("argument", 1, TooLong(setting.maxLineBytes), kExitData);
        else
            tool.Line(std::move(line), "argument", 1);
        tool.EndInput("argument");
    } else {
        if (inputs.empty()) inputs.push_back(Input{"standard input", nullptr, 0});
        for (Input& input : inputs) {
            std::istream& source = input.file ? *input.file : in;
            LineReader reader(source, setting.maxLineBytes);
            std::string line;
            long number = 0;
            uint64_t counted = 0;
            // Binary input is refused before its first line, from what the input has ready.
            const std::string why =
                opt.asText ? "" : NotText(LookAtSample(reader.Sample(kSampleBytes), opt.encoding));
            if (!why.empty()) tool.Refuse(input.name, why);
            while (*sink && why.empty()) {
                const LineRead read = reader.Next(line);
                if (read == LineRead::kEnd || read == LineRead::kError) break;
                ++number;
                if (read == LineRead::kLine) {
                    tool.Line(std::move(line), input.name, number);
                    line.clear();
                } else {
                    // Said at once: the rest of the line may be long, or endless.
                    const bool tooLong = read == LineRead::kTooLong;
                    tool.Lost(input.name, number,
                              tooLong ? TooLong(setting.maxLineBytes)
                                      : "out of memory reading the line: skipped to its end, "
                                        "written as an empty line",
                              tooLong ? kExitData : kExitNoMemory);
                    if (!reader.SkipRest()) break;
                }
                if (input.size != 0) progress.Add(reader.Consumed() - counted);
                counted = reader.Consumed();
            }
            tool.EndInput(input.name);
            if (source.bad()) {
                err << "braille: " << input.name << ": read error"
                    << (number > 0 ? " after line " + std::to_string(number) : std::string())
                    << '\n';
                status = kExitIo;
                break;
            }
        }
    }
    tool.Finish();
    if (status == kExitOk) progress.Finish();

    sink->flush();
    if (!*sink) {
        err << "braille: write error\n";
        return kExitIo;
    }
    return status != kExitOk ? status : tool.Status();
}
