// The texts the benchmarks read, loaded once: the Korean Debian FAQ (mixed Korean/English UTF-8)
// and the system English word list, and the conversions between them and the library's inputs.
//
// BRAILLE_BENCH_TEXT names another UTF-8 text, gzipped or plain; BRAILLE_BENCH_WORDS another word
// list (one word a line).
#ifndef BRAILLE_BENCH_BENCHTEXT_H
#define BRAILLE_BENCH_BENCHTEXT_H

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

constexpr size_t kMiB = 1024 * 1024;

// Zero-terminated braille code.
using Code = std::vector<unsigned char>;

struct Text {
    bool ok = false;
    std::string path;
    std::string utf8;                 // the file's bytes
    std::wstring wide;                // its characters
    std::vector<std::wstring> lines;  // its lines, trimmed, empty lines dropped
};

struct Words {
    bool ok = false;
    std::string path;
    std::vector<std::wstring> words;  // the words of ASCII letters and apostrophes
};

// The FAQ; on failure ok is false and the reason has been printed to standard error (once).
const Text& Faq();
// The English runs of the FAQ's lines: maximal runs of printable ASCII that hold a letter,
// blanks and the marks , . ; : ? ! at either end trimmed (empty without the FAQ).
const std::vector<std::wstring>& FaqEnglishRuns();
const Words& WordList();

// The file's bytes, gunzipped when compressed.
bool ReadFile(const std::string& path, std::string& bytes);

// UTF-8 to code points (a malformed sequence becomes U+FFFD) and back.
std::wstring DecodeUtf8(const std::string& s);
std::string EncodeUtf8(const std::wstring& s);

// The lines of the text, trimmed of blanks, tabs and carriage returns, empty lines dropped.
std::vector<std::wstring> Lines(const std::wstring& text);

// The text repeated, cut after the first line break at or past minBytes bytes of UTF-8.
std::string Repeat(const std::string& utf8, size_t minBytes);

// The line with the longest UTF-8 form (an empty string for no lines).
const std::wstring& LongestLine(const std::vector<std::wstring>& lines);

// The text as a zero-terminated wide string, as Braille_TransForward takes it.
std::vector<wchar_t> WideInput(const std::wstring& text);

// Braille code of the lines through Braille_TransForward, one call per line, the pieces joined
// by blanks; the lines are repeated until the code holds at least minBytes (once for 0).
Code ForwardCode(const std::vector<std::wstring>& lines, size_t minBytes);

// The braille code Braille_TransForward writes for the zero-terminated text, zero-terminated.
Code ForwardOnce(std::vector<wchar_t>& text);

}  // namespace bench

#endif  // BRAILLE_BENCH_BENCHTEXT_H
