// Braille written as text: Unicode braille patterns, braille ASCII or hex bytes, and back; and
// the characters of a line of UTF-8 input.
#ifndef BRAILLE_TOOLS_CLI_CELLTEXT_H
#define BRAILLE_TOOLS_CLI_CELLTEXT_H

#include <cstddef>
#include <string>
#include <vector>

enum class CellForm { kUnicode, kAscii, kHex };

// What could not be read of a line: the 1-based column it names, and its message, which names
// the column and what was done.
struct Fault {
    size_t column;
    std::string message;
};
using Faults = std::vector<Fault>;

// A byte of UTF-8 that does not begin a well-formed sequence (see WellFormedUtf8): the index of
// the character it stands for, and its value.
struct InvalidByte {
    size_t index;
    unsigned char byte;
};

// The length (1-4) of the well-formed UTF-8 sequence that starts the n > 0 bytes at s, with its
// character in c; 0 when s begins none (an overlong form, a surrogate, a value above U+10FFFF,
// a stray or cut sequence). A zero byte is a character of its own.
size_t Utf8Char(const unsigned char* s, size_t n, char32_t& c);
// Whether s is well-formed UTF-8 throughout (a zero byte is a character).
bool IsWellFormedUtf8(const std::string& s);
// Appends the UTF-8 of the character c.
void PutUtf8(std::string& out, char32_t c);

// The characters of a line of UTF-8, each invalid byte one U+FFFD (added to invalid when that is
// not null); so indexes are the character columns that the library counts.
std::u32string DecodeUtf8(const std::string& line, std::vector<InvalidByte>* invalid);
// Characters as UTF-8.
std::string EncodeUtf8(const std::u32string& text);
// Characters as wide characters (UTF-16 where wchar_t has 16 bits).
std::wstring ToWide(const std::u32string& text);

// A blank of Unicode that KS C 5601 lacks (no-break, en, em, thin spaces ...).
bool IsOtherSpace(char32_t c);

// Display bytes (braille ASCII, one per cell) in the given form, as UTF-8. Unicode: every byte
// 0x20-0x7E becomes its pattern U+2800 + dots (a blank is U+2800) and the separator 0x7F
// becomes U+28C0, as braille_to_unicode writes them; ASCII: each cell in one case, lower (letters
// and
// `{|}~) or with upper set upper (letters and @[\]^), the separator 0x7F as it is; hex:
// "A4 20 26". In the cell forms control bytes stay as they are and other bytes, which are no
// cells, are read as KS C 5601 text.
std::string RenderCells(const std::string& bytes, CellForm form, bool upper = false);

// Bytes as upper-case hex pairs separated by blanks.
std::string RenderHex(const std::string& bytes);

// Hex pairs, with blanks anywhere between pairs, as bytes; columns, if not null, receives the
// 1-based column of each byte's first digit. Left out, each a fault: a pair with a character
// that is no hex digit, a last digit without its partner, a byte 00 (it would end the code) and
// a byte 0A (a line break, which would split the line).
std::string ParseHex(const std::string& line, std::vector<size_t>* columns, Faults& faults);

// A line of Unicode braille as braille-ASCII display bytes: patterns U+2800-U+283F (letters
// and 0x60-0x7E in the lower case that display reading writes), U+28C0 as the separator 0x7F,
// blanks and tabs as they are, Unicode blanks and U+3000 as blanks. A byte-order mark at the
// start is dropped. Any other character (another eight-dot pattern, a letter or other braille
// ASCII, invalid UTF-8) is a fault, read as a blank cell.
std::string ParseCells(const std::string& line, Faults& faults);

// A line of braille ASCII, in either case, as display bytes: bytes 0x20-0x7F in the lower case
// that display reading writes, tabs as they are. A byte-order mark at the start and form feeds
// are dropped. Any other character, or byte of invalid UTF-8, is a fault, read as a blank cell.
std::string ParseAscii(const std::string& line, Faults& faults);

#endif
