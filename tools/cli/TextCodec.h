// Text read and written in the encodings the tool offers: UTF-8, and code page 949 (CP949, the
// superset of EUC-KR that Korean Windows writes), converted through the C library's iconv.
#ifndef BRAILLE_TOOLS_CLI_TEXTCODEC_H
#define BRAILLE_TOOLS_CLI_TEXTCODEC_H

#include <cstddef>
#include <string>
#include <vector>

enum class Encoding { kUtf8, kCp949 };

// The encoding of a name given on the command line: utf-8 (utf8), cp949 (euc-kr, uhc), in any
// case. False for another name.
bool ParseEncoding(const std::string& name, Encoding& encoding);

// Whether the C library's iconv converts CP949; without it no byte of 0x80 or more is a CP949
// character.
bool Cp949Available();

// A byte, or a two-byte CP949 code, that stands for no character: the index of the character
// it stands for (one U+FFFD), and its bytes.
struct BadBytes {
    size_t index;
    std::string bytes;
};

// The characters of a line in the encoding, each bad byte or code one U+FFFD (listed in bad when
// that is not null). UTF-8: a byte that begins no well-formed sequence. CP949: a lone byte 80 or
// FF, a lead byte without a trail byte, or a pair that code page 949 does not assign.
std::u32string DecodeText(const std::string& line, Encoding encoding, std::vector<BadBytes>* bad);

// The same characters as UTF-8, without a UTF-32 copy of the line: a line of well-formed UTF-8
// comes back as it is (moved, not copied).
std::string DecodeTextAsUtf8(std::string line, Encoding encoding, std::vector<BadBytes>* bad);

// The characters as bytes of the encoding. In CP949 a character that it lacks is written as '?'
// and counted in *unwritten (when not null); the first such index goes to *firstUnwritten.
std::string EncodeText(const std::u32string& text, Encoding encoding, size_t* unwritten = nullptr,
                       size_t* firstUnwritten = nullptr);

// The length of the CP949 character that starts the n > 0 bytes at s: 1 for an ASCII byte, 2 for
// a pair that code page 949 assigns, 0 when they begin no character.
size_t Cp949Length(const unsigned char* s, size_t n);

// Whether bytes that are not well-formed UTF-8 read as CP949 text without a bad code, with at
// least one character outside ASCII.
bool ReadsAsCp949(const std::string& line);

// Whether a line holds characters outside ASCII and is well-formed UTF-8, which CP949 Korean
// text almost never is.
bool ReadsAsUtf8(const std::string& line);

// KS C 5601 (CP949) text as UTF-8. A byte pair that is no character becomes U+FFFD and clears
// *complete (when not null).
std::string KscToUtf8(const std::string& ksc, bool* complete);

#endif
