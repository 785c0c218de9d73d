/*
 * Converts between braille-ASCII characters, six-dot cells and keyboard key codes by looking them
 * up in two constant tables. The key table has its rows in character order, so a character finds
 * its key code by position while a key code has to be searched for. The dot string is indexed by
 * cell, so it is inverted once to answer the opposite question.
 */
#include "BrailleCode.h"

// Key code = the keys of the character's six-dot cell (North American Braille ASCII;
// 0x60-0x7E share the cells of 0x40-0x5E), plus dot 7 for 0x40-0x5E; the space key alone
// for the blank.
const int nKeyToCharValue[KEY_TABLE_ROWS][2] = {
    {0x10, ' '},  {0xA6, '!'}, {0x40, '"'}, {0xE2, '#'}, {0xAC, '$'},  {0xA8, '%'}, {0xAE, '&'},
    {0x02, '\''}, {0xCE, '('}, {0xE6, ')'}, {0x88, '*'}, {0xA2, '+'},  {0x80, ','}, {0x82, '-'},
    {0xA0, '.'},  {0x22, '/'}, {0xC2, '0'}, {0x04, '1'}, {0x06, '2'},  {0x44, '3'}, {0xC4, '4'},
    {0x84, '5'},  {0x46, '6'}, {0xC6, '7'}, {0x86, '8'}, {0x42, '9'},  {0xC8, ':'}, {0xC0, ';'},
    {0x8C, '<'},  {0xEE, '='}, {0x62, '>'}, {0xE8, '?'}, {0x21, '@'},  {0x09, 'A'}, {0x0D, 'B'},
    {0x29, 'C'},  {0x69, 'D'}, {0x49, 'E'}, {0x2D, 'F'}, {0x6D, 'G'},  {0x4D, 'H'}, {0x25, 'I'},
    {0x65, 'J'},  {0x0B, 'K'}, {0x0F, 'L'}, {0x2B, 'M'}, {0x6B, 'N'},  {0x4B, 'O'}, {0x2F, 'P'},
    {0x6F, 'Q'},  {0x4F, 'R'}, {0x27, 'S'}, {0x67, 'T'}, {0x8B, 'U'},  {0x8F, 'V'}, {0xE5, 'W'},
    {0xAB, 'X'},  {0xEB, 'Y'}, {0xCB, 'Z'}, {0xA5, '['}, {0xCD, '\\'}, {0xED, ']'}, {0x61, '^'},
    {0xE0, '_'},  {0x20, '`'}, {0x08, 'a'}, {0x0C, 'b'}, {0x28, 'c'},  {0x68, 'd'}, {0x48, 'e'},
    {0x2C, 'f'},  {0x6C, 'g'}, {0x4C, 'h'}, {0x24, 'i'}, {0x64, 'j'},  {0x0A, 'k'}, {0x0E, 'l'},
    {0x2A, 'm'},  {0x6A, 'n'}, {0x4A, 'o'}, {0x2E, 'p'}, {0x6E, 'q'},  {0x4E, 'r'}, {0x26, 's'},
    {0x66, 't'},  {0x8A, 'u'}, {0x8E, 'v'}, {0xE4, 'w'}, {0xAA, 'x'},  {0xEA, 'y'}, {0xCA, 'z'},
    {0xA4, '{'},  {0xCC, '|'}, {0xEC, '}'}, {0x60, '~'}, {-1, -1},
};

// North American Braille ASCII, indexed by the dot bit set.
static const char kBrailleAsciiByDots[65] =
    " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

int BrailleAsciiDots(unsigned ch) {
    static const auto table = [] {
        struct Dots {
            signed char bits[64];
        } t{};
        // Inverts the string: 'B' stands at index 3, so its entry becomes 3, dots 1 and 2.
        for (int d = 0; d < 64; ++d)
            t.bits[kBrailleAsciiByDots[d] - 0x20] = static_cast<signed char>(d);
        return t;
    }();
    if (ch < 0x20 || ch > 0x7E) return 0;
    // Folds 0x60-0x7E onto 0x40-0x5E, which have the same cells: 'b' (0x62) becomes 'B' (0x42).
    if (ch >= 0x60) ch -= 0x20;
    return table.bits[ch - 0x20];
}

int KeyToCharValue(unsigned key) {
    for (const auto& row : nKeyToCharValue) {
        // The sign test skips the closing row, whose -1 would equal key 0xFFFFFFFF after the cast.
        if (row[0] >= 0 && static_cast<unsigned>(row[0]) == key) return row[1];
    }
    return 0;
}

int CharToKeyValue(unsigned ch) {
    // 'A' is 0x41, so row 33 gives 0x09, dot 1 plus dot 7.
    return ch >= 0x20 && ch <= 0x7E ? nKeyToCharValue[ch - 0x20][0] : -1;
}
