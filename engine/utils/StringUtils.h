// Small helpers on wide strings and byte strings.
//
// Whitespace for trimming is exactly U+0009-U+000D and U+0020.
#ifndef BRAILLE_ENGINE_UTILS_STRINGUTILS_H
#define BRAILLE_ENGINE_UTILS_STRINGUTILS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "StopSignal.h"

// In place.
void ltrim(std::wstring& s);
void rtrim(std::wstring& s);
void trim(std::wstring& s);

// On a copy, which is returned.
std::wstring ltrimmed(std::wstring s);
std::wstring rtrimmed(std::wstring s);
std::wstring trimmed(std::wstring s);

// Replaces oldStr by newStr until no occurrence is left, so occurrences formed by a
// replacement and its neighbours are replaced too ("ab" removed from "aabb" gives "").
// When newStr itself contains oldStr, which would never end, a single left-to-right pass
// is made instead: the search continues after each inserted newStr. An empty or null
// oldStr returns s unchanged; a null newStr counts as empty.
std::wstring replaceAll(std::wstring s, const wchar_t* oldStr, const wchar_t* newStr);

// A one-character string holding the low 8 bits of nChar.
std::wstring changeInt(int nChar);

// Lowers 'A'-'Z' in place and returns s; every other byte, including those of two-byte
// KS C 5601 characters, is kept; a null s is returned as is. C++ linkage: the library does not
// export a C symbol that a C library of the process may also define.
char* strlwr(char* s);

// The UTF-8 form of s, independent of the locale. Stops before the first character that has no
// UTF-8 form (a surrogate, or a value above U+10FFFF or below 0) and at a zero character.
std::string WideToUtf8(const std::wstring& s);
// WideToUtf8 of the n characters at s, appended to out.
void AppendUtf8(const wchar_t* s, size_t n, std::string& out);

// Scratch buffers that live from call to call keep their storage, unless a call made one grow
// past maxBytes: that one is freed, so that one large call does not hold memory for good.
template <class Container>
void ReleaseIfLarge(Container& c, size_t maxBytes) {
    if (c.capacity() * sizeof(typename Container::value_type) > maxBytes) Container().swap(c);
}

// The characters of UTF-8 text, independent of the locale. Stops at a zero byte and before the
// first byte that does not begin a well-formed sequence (overlong forms, surrogates and values
// above U+10FFFF included), keeping what came before it.
std::wstring Utf8ToWide(const std::string& s);

// KS C 5601 text as wide characters, through UTF-8 (encode_UTF8, then Utf8ToWide). Stops at a
// zero byte. ASCII text is copied as it is.
std::wstring KscToWide(const std::string& text);

// Wide characters as KS C 5601 text, through UTF-8 (WideToUtf8, then decode_UTF8): characters
// without a KS C 5601 form become blanks. ASCII text is copied as it is.
std::string WideToKsc(const std::wstring& text);
// WideToKsc(text) appended to out.
void AppendKsc(const std::wstring& text, std::string& out);

// The length (1-4) of the well-formed UTF-8 sequence that starts the n > 0 bytes at s, with its
// code point in u; 0 when s begins none (an overlong form, a surrogate, a value above U+10FFFF,
// a stray or cut sequence). A zero byte is a character of its own.
inline size_t DecodeUtf8Char(const unsigned char* s, size_t n, uint32_t& u) {
    const unsigned b0 = s[0];
    if (b0 < 0x80) {
        u = b0;
        return 1;
    }
    size_t follow;
    uint32_t least;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        follow = 1, u = b0 & 0x1F, least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        follow = 2, u = b0 & 0x0F, least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        follow = 3, u = b0 & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (n <= follow) return 0;
    for (size_t k = 1; k <= follow; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0;
        u = u << 6 | (s[k] & 0x3Fu);
    }
    if (u < least || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
    return follow + 1;
}

// The length of the longest prefix of the n bytes at s that is well-formed UTF-8 (no overlong
// form, surrogate or value above U+10FFFF; a zero byte is a character), and its characters in
// *chars unless chars is null. A stop requested on stop (null: none) ends the scan early, with
// a shorter prefix.
size_t WellFormedUtf8(const char* s, size_t n, size_t* chars, const CStopSignal* stop = nullptr);

// The n bytes of KS C 5601 text at ksc appended to out as UTF-8. A code that has no Unicode
// form, and a lead byte without its trail byte, become U+FFFD. A stop requested on stop ends
// it early.
void AppendKscAsUtf8(const char* ksc, size_t n, std::string& out,
                     const CStopSignal* stop = nullptr);

// How many bytes a loop that polls a stop signal goes between two polls.
constexpr size_t kStopPollStride = 64 * 1024;

#endif  // BRAILLE_ENGINE_UTILS_STRINGUTILS_H
