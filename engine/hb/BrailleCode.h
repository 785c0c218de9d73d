// The braille code shared by both translation directions and the display code:
// the translation state record, the byte codes, the byte classes and the key table.
#ifndef BRAILLE_ENGINE_HB_BRAILLECODE_H
#define BRAILLE_ENGINE_HB_BRAILLECODE_H

#include <cstdint>

#include "Types.h"

// Translation state; one per driver, handed to every translator of that direction.
// An aggregate: owners value-initialise it.
struct passinfo {
    int8_t prevproc;  // kind of the item translated last (PREV_*)
    int grade;        // translation option: 0 uncontracted, 1 contracted, 2 copy
    int8_t glomode;   // script of the text as a whole: 1 Korean, 0 English
    int8_t locmode;   // script now in force
    int8_t prevchar;  // last source byte consumed (0xFF after a Hangul run)
    int16_t prevcho, prevjung, prevjong;
    int flags;  // English translator state bits
    DWORD dwFlags;
    BOOL bMath;
    BOOL bReTransMath;
    BOOL bUndefinedChar;
    BOOL bMathStart;
    int iPrevMarkMode[5];
    int iFmtType;
    int iFmtLen;
};

// Values of passinfo::prevproc.
enum : int8_t {
    PREV_START = 0,  // start of the text or of a paragraph
    PREV_SPACE = 1,
    PREV_PUNCT = 2,  // punctuation or an extension code
    PREV_NUMBER = 3,
    PREV_ENGLISH = 4,
    PREV_HANGUL = 5,
};

// Byte codes of the braille code.
constexpr BYTE BRL_BLANK = 0x20;
constexpr BYTE BRL_SEPARATOR = 0x7F;    // empty cell keeping two neighbours apart
constexpr BYTE BRL_PUNCT_FIRST = 0x80;  // 32 punctuation codes 0x80-0x9F
constexpr BYTE BRL_PUNCT_LAST = 0x9F;
constexpr BYTE BRL_DIGIT_FIRST = 0xC0;  // digits 1-9 at 0xC0-0xC8, 0 at 0xC9
constexpr BYTE BRL_DIGIT_ZERO = 0xC9;
constexpr BYTE BRL_RESERVATION = 0xD5;  // followed by 0x80 or 0x81
constexpr BYTE BRL_EXTENSION = 0xD6;    // followed by a two-byte KS C 5601 character
constexpr BYTE BRL_ATSIGN = 0xD7;
constexpr BYTE BRL_MATH_OPEN = 0x82;   // after BRL_ATSIGN
constexpr BYTE BRL_MATH_CLOSE = 0x83;  // after BRL_ATSIGN
constexpr BYTE BRL_UNDEFINED = 0xD8;   // undefined-cell markers: 0xD8 0x84 ... 0xD8 0x85
constexpr BYTE BRL_UNDEFINED_OPEN = 0x84;
constexpr BYTE BRL_UNDEFINED_CLOSE = 0x85;
constexpr BYTE BRL_YEOL = 0xDC;            // the abbreviation cell of 열
constexpr BYTE BRL_JAMO_INDICATOR = 0xDD;  // before a consonant or vowel standing alone
constexpr BYTE BRL_VOWEL_SEPARATOR = 0xDE;
constexpr BYTE BRL_KOREAN_NUMSIGN = 0xFC;  // read backward only

// The mark written for a character nobody translates.
constexpr char BRL_UNDEFINED_MARK[] = "_e_";

// --- ASCII classes (locale independent) ----------------------------------------------------

constexpr bool IsAsciiLetter(unsigned b) {
    return (b | 0x20u) >= 'a' && (b | 0x20u) <= 'z';
}
constexpr bool IsAsciiDigit(unsigned b) {
    return b >= '0' && b <= '9';
}
// The 32 punctuation characters of ASCII (what ispunct gives in the C locale).
constexpr bool IsAsciiPunct(unsigned b) {
    return (b >= 0x21 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x60) ||
           (b >= 0x7B && b <= 0x7E);
}
// The signs of computer text, next to which no English wordsign is written.
constexpr bool IsComputerSign(unsigned b) {
    return b == '#' || b == '$' || b == '%' || b == '&' || b == '<' || b == '>' || b == '[' ||
           b == '\\' || b == ']' || b == '^' || b == '_' || b == '{' || b == '|' || b == '}' ||
           b == '~' || b == '@' || b == '`';
}

// --- Punctuation and digit codes -----------------------------------------------------------

// The punctuation code of an ASCII punctuation character, or 0.
constexpr BYTE PunctCode(unsigned ch) {
    return ch >= 0x21 && ch <= 0x2F   ? BYTE(ch + 0x5F)
           : ch >= 0x3A && ch <= 0x40 ? BYTE(ch + 0x55)
           : ch >= 0x5B && ch <= 0x60 ? BYTE(ch + 0x3B)
           : ch >= 0x7B && ch <= 0x7E ? BYTE(ch + 0x21)
                                      : BYTE(0);
}
// The ASCII character of a punctuation code, or 0.
constexpr char PunctChar(unsigned code) {
    return code >= 0x80 && code <= 0x8E   ? char(code - 0x5F)
           : code >= 0x8F && code <= 0x95 ? char(code - 0x55)
           : code >= 0x96 && code <= 0x9B ? char(code - 0x3B)
           : code >= 0x9C && code <= 0x9F ? char(code - 0x21)
                                          : char(0);
}
// The digit code of an ASCII digit, or 0.
constexpr BYTE DigitCode(unsigned ch) {
    return ch == '0' ? BRL_DIGIT_ZERO : IsAsciiDigit(ch) ? BYTE(BRL_DIGIT_FIRST + (ch - '1')) : 0;
}
// The ASCII digit of a digit code, or 0.
constexpr char DigitChar(unsigned code) {
    return code == BRL_DIGIT_ZERO                             ? '0'
           : code >= BRL_DIGIT_FIRST && code < BRL_DIGIT_ZERO ? char('1' + (code - BRL_DIGIT_FIRST))
                                                              : char(0);
}

// --- Byte classes as read by the backward engine and the display code ----------------------

constexpr bool IsControlByte(unsigned b) {
    return b >= 0x01 && b <= 0x1F;
}
constexpr bool IsLineBreak(unsigned b) {
    return b == 0x0A || b == 0x0D;
}
constexpr bool IsEnglishCell(unsigned b) {
    return b >= 0x21 && b <= 0x7E;
}
constexpr bool IsPunctCode(unsigned b) {
    return b >= BRL_PUNCT_FIRST && b <= BRL_PUNCT_LAST;
}
constexpr bool IsDigitCode(unsigned b) {
    return b >= BRL_DIGIT_FIRST && b <= BRL_DIGIT_ZERO;
}
// Hangul cells as read (also the forward driver's test of preceding output).
constexpr bool IsHangulCell(unsigned b) {
    return (b >= 0xA1 && b <= 0xBF) || (b >= 0xCA && b <= 0xD2) || (b >= 0xDC && b <= 0xFB) ||
           b == 0xFD || b == 0xFE;
}

// --- KS C 5601 source classes ----------------------------------------------------------------

// A byte that opens a Hangul character for the run rules: a KS X 1001 syllable row, the
// code-page-949 lead 0x90, or the jamo row 0xA4.
constexpr bool IsHangulLeadByte(unsigned b) {
    return (b >= 0xB0 && b <= 0xC8) || b == 0x90 || b == 0xA4;
}
// A character of the kana rows of KS X 1001 (0xAA Hiragana, 0xAB Katakana) or of its Cyrillic
// row 0xAC; unassigned positions are not.
constexpr bool IsKanaOrCyrillic(unsigned lead, unsigned trail) {
    return (lead == 0xAA && trail >= 0xA1 && trail <= 0xF3) ||
           (lead == 0xAB && trail >= 0xA1 && trail <= 0xF6) ||
           (lead == 0xAC && ((trail >= 0xA1 && trail <= 0xC1) || (trail >= 0xD1 && trail <= 0xF1)));
}

// --- Cells -----------------------------------------------------------------------------------

// The six dots of a braille-ASCII character 0x20-0x7E as a bit set, dot n in bit n-1
// (the order of the Unicode braille patterns); 0x60-0x7E are the cells of 0x40-0x5E.
// Other bytes have no cell and give 0.
int BrailleAsciiDots(unsigned ch);
// The Unicode braille pattern that shows the separator byte 0x7F of display text: dots 7 and 8
// (U+28C0), which a six-dot display leaves empty and which reads back as 0x7F.
constexpr unsigned BRL_SEPARATOR_PATTERN = 0x28C0;

// --- Key table ---------------------------------------------------------------------------------

// Eight-key braille keyboard key codes.
constexpr unsigned KEY_DOT1 = 0x08, KEY_DOT2 = 0x04, KEY_DOT3 = 0x02, KEY_DOT4 = 0x20,
                   KEY_DOT5 = 0x40, KEY_DOT6 = 0x80, KEY_DOT7 = 0x01, KEY_SPACE = 0x10;

// Rows 0-94: {key code, braille-ASCII character 0x20-0x7E}; row 95: {-1, -1}.
constexpr int KEY_TABLE_ROWS = 96;
extern const int nKeyToCharValue[KEY_TABLE_ROWS][2];

// The character of the first row whose key code is key, or 0.
int KeyToCharValue(unsigned key);
// The key code of a braille-ASCII character 0x20-0x7E, or -1.
int CharToKeyValue(unsigned ch);

#endif  // BRAILLE_ENGINE_HB_BRAILLECODE_H
