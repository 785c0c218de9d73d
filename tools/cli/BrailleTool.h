// The braille command: text to braille code, display text, wrapped display lines or
// braille-ready pages, and braille back to text, through the library's public interface
// (libbraille.h) alone.
#ifndef BRAILLE_TOOLS_CLI_BRAILLETOOL_H
#define BRAILLE_TOOLS_CLI_BRAILLETOOL_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// Exit codes (those of sysexits.h).
constexpr int kExitOk = 0;
constexpr int kExitUsage = 64;        // a bad command line
constexpr int kExitData = 65;         // a line that could not be read or translated exactly
constexpr int kExitNoInput = 66;      // an input file cannot be opened
constexpr int kExitUnavailable = 69;  // the C library cannot convert the encoding asked for
constexpr int kExitNoMemory = 71;     // out of memory: a line could not be held or translated
constexpr int kExitCantCreate = 73;   // the output file cannot be created
constexpr int kExitIo = 74;           // a read or write error

// Lines longer than this (in bytes, without the line break) are not translated.
constexpr size_t kMaxLineBytes = size_t(64) << 20;

// The messages shown for an input (the words of TEXT are one), hints said once aside; the rest
// are counted in one message at its end.
constexpr size_t kMaxMessages = 20;

// What the command knows of where it runs.
struct ToolSetting {
    bool errIsTerminal = false;          // standard error is a terminal: progress may show
    uint64_t progressFrom = 4ull << 20;  // input bytes from which -o shows progress
    size_t maxLineBytes = kMaxLineBytes;
};

// How reading a line ended.
enum class LineRead {
    kLine,      // a line
    kEnd,       // no line: the end of the input
    kTooLong,   // the line passed the limit: not kept
    kNoMemory,  // the line did not fit in memory: not kept
    kError,     // a read error
};

// Reads the lines of a stream, keeping at most limit bytes of a line: it stops reading a line
// as soon as it passes the limit (or memory runs out), so that the caller can say so before
// SkipRest reads past the rest of it, which may be long or endless.
class LineReader {
public:
    LineReader(std::istream& in, size_t limit) : m_in(in), m_limit(limit) {}
    // Before the first line: the leading bytes of the input that it has ready, at most most
    // (waiting only for the first), which the lines read next then start with. Empty at the
    // end of the input or on a read error.
    const std::string& Sample(size_t most);
    // The next line, without its '\n', in line (empty unless kLine).
    LineRead Next(std::string& line);
    // After kTooLong or kNoMemory: reads and drops the rest of the line, up to and with its
    // '\n'. False on a read error.
    bool SkipRest();
    // Bytes read so far, line breaks included.
    uint64_t Consumed() const { return m_consumed; }

private:
    // Reads up to a '\n' or a full buffer into m_chunk: the bytes stored, and whether the
    // line ended. False at the end of the input or on a read error.
    bool Piece(size_t& stored, bool& ended);

    std::istream& m_in;
    size_t m_limit;
    bool m_restUnread = false;
    uint64_t m_consumed = 0;
    std::string m_sample;
    size_t m_sampleAt = 0;  // the bytes of m_sample read as lines
    char m_chunk[16384];
};

// Runs the command with args (without the program's name), with in as standard input.
// Results go to out (or the file of -o), messages to err. Returns the exit code.
int RunBrailleTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, const ToolSetting& setting = ToolSetting());

#endif
