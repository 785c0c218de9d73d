// Unicode text as the KS C 5601 text that the forward engine reads, normalised on the way in:
//
// - a byte-order mark (U+FEFF) as the first character of a text is dropped;
// - conjoining jamo are composed into syllables by Unicode's algorithm (L V, L V T, LV T);
// - a character that code page 949 lacks becomes its decomposition (Decompositions.h: é e,
//   ﬃ ffi, the no-break space a space) where it has one, else one blank, whatever its length
//   in UTF-8 or UTF-16; so do a lone surrogate, a value above U+10FFFF (or a negative
//   wchar_t), and U+0000 in text given with a length. Nothing ends a text early.
//
// Every other character becomes its one or two KS C 5601 bytes (code page 949, Cyrillic and
// kana included). A wide character gives at most 2 * kLongestDecomposition bytes.
#ifndef BRAILLE_WRAPPER_KSCTEXT_H
#define BRAILLE_WRAPPER_KSCTEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "StopSignal.h"

// Collects the KS C 5601 form of a text given one character at a time.
class CKscText {
public:
    // ksc receives the text (appended; no terminator). charOfByte, if not null, receives for
    // each byte appended the index of the character it comes from (a composed syllable: its first
    // jamo; a decomposed character: every byte of its decomposition). blanks, if not null,
    // receives the index of each character that became a blank for want of a KS C 5601 form,
    // decomposed that of each character written as its decomposition.
    explicit CKscText(std::string& ksc, std::vector<uint32_t>* charOfByte = nullptr,
                      std::vector<size_t>* blanks = nullptr,
                      std::vector<size_t>* decomposed = nullptr);
    CKscText(const CKscText&) = delete;
    CKscText& operator=(const CKscText&) = delete;

    // The character u (any 32-bit value), the input's character number index.
    void Put(uint32_t u, size_t index);
    // Ends the text: a jamo still waiting for its partner is written.
    void Finish();

private:
    void Emit(uint32_t u, size_t index);
    // Appends the KS C 5601 form of u; false when code page 949 lacks u.
    bool AppendChar(uint32_t u);

    std::string& m_ksc;
    std::vector<uint32_t>* m_charOfByte;
    std::vector<size_t>* m_blanks;
    std::vector<size_t>* m_decomposed;
    bool m_first = true;
    // A leading jamo, or a syllable without a final, waiting for what may join it.
    uint32_t m_pending = 0;
    size_t m_pendingIndex = 0;
};

// n wide characters (UTF-32, or UTF-16 where wchar_t has 16 bits) as KS C 5601 text. A high
// surrogate directly followed by a low one is one character, also where wchar_t has 32 bits
// (hosts that hand over UTF-16 units one per wchar_t). Character indexes count wchar_t units.
void WideToKscText(const wchar_t* s, size_t n, std::string& ksc,
                   std::vector<size_t>* blanks = nullptr);

// n bytes of UTF-8 as KS C 5601 text. Character indexes count the characters of the text; a
// byte that begins no well-formed sequence is one character without a form (a blank).
// A stop requested on stop (null: none) ends the conversion early, with a prefix of the text.
void Utf8ToKscText(const char* s, size_t n, std::string& ksc,
                   std::vector<uint32_t>* charOfByte = nullptr,
                   std::vector<size_t>* blanks = nullptr, const CStopSignal* stop = nullptr);

#endif  // BRAILLE_WRAPPER_KSCTEXT_H
