// Braille written as text: Unicode braille patterns, braille ASCII or hex bytes, and back.
#ifndef BRAILLE_TOOLS_CLI_CELLTEXT_H
#define BRAILLE_TOOLS_CLI_CELLTEXT_H

#include <string>

enum class CellForm { kUnicode, kAscii, kHex };

// Display bytes (braille ASCII, one per cell) in the given form, as UTF-8. Unicode: every byte
// 0x20-0x7E becomes its pattern U+2800 + dots (a blank is U+2800); ASCII: the bytes as they
// are; hex: "A4 20 26". In the cell forms control bytes stay as they are and other bytes, which
// are no cells, are read as KS C 5601 text.
std::string RenderCells(const std::string& bytes, CellForm form);

// Bytes as upper-case hex pairs separated by blanks.
std::string RenderHex(const std::string& bytes);

// Hex pairs, with blanks anywhere between pairs, as bytes. On failure returns false and sets
// error to what is wrong, with its 1-based column.
bool ParseHex(const std::string& line, std::string& bytes, std::string& error);

// A line of cells (Unicode braille patterns U+2800-U+283F, blanks, or braille-ASCII
// characters 0x20-0x7E) as braille-ASCII display bytes, letters and 0x60-0x7E in the lower
// case that display reading writes. Patterns with dots 7 or 8 and other characters fail, with
// error naming the character and its 1-based column.
bool ParseCells(const std::wstring& line, std::string& bytes, std::string& error);

// KS C 5601 text as UTF-8. A byte pair that is no KS C 5601 character becomes U+FFFD and
// clears *complete.
std::string KscToUtf8(const std::string& ksc, bool* complete);

#endif
