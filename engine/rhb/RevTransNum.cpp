#include "RevTransNum.h"

namespace {

// The digit of a digit code 0xC0-0xC9 or of an ASCII digit, else 0.
char DigitForm(BYTE c) {
    if (IsDigitCode(c)) return DigitChar(c);
    return IsAsciiDigit(c) ? char(c) : char(0);
}

// The digit of a letter a-j in either case, else 0.
char LetterDigit(BYTE c) {
    const unsigned lower = c | 0x20u;
    if (lower < 'a' || lower > 'j') return 0;
    return lower == 'j' ? '0' : char('1' + (lower - 'a'));
}

}  // namespace

int CRevTransNum::IsDigitBuho(const CByteReader& src, CByteWriter& des, passinfo*) {
    if (src[0] != '-') return 0;
    const char digit = DigitForm(src[1]);
    if (digit == 0) return 0;
    return des.Put('-', BYTE(digit)) ? 2 : 0;
}

int CRevTransNum::TransNumber(const CByteReader& src, CByteWriter& des, passinfo* info) {
    const bool copy = info->grade == 2;
    bool signSeen = false;
    size_t i = 0;
    for (;; ++i) {
        const BYTE c = src[i];
        if (c == 0 || c == BRL_BLANK) break;
        if (c == '#' || c == BRL_KOREAN_NUMSIGN) {
            if (!copy) {
                signSeen = true;
                continue;
            }
            if (c == BRL_KOREAN_NUMSIGN || !des.Put(c)) break;
            continue;
        }
        const bool takesPart = IsDigitCode(c) || IsAsciiDigit(c) || c == '.' || c == '/' ||
                               c == '-' || (!copy && signSeen && LetterDigit(c) != 0);
        if (!takesPart) {
            if (copy && IsEnglishCell(c) && des.Put(c)) continue;
            break;
        }
        // The ordinal 1st: "#a/" at the end of the input or before a space.
        if (i == 2 && c == '/' && src[0] == '#' && src[1] == 'a' &&
            (src[3] == 0 || src[3] == BRL_BLANK)) {
            if (!des.PutString("st")) break;
            continue;
        }
        if (c == '-') {
            if (IsDigitBuho(src.From(i), des, info) == 0) break;
            ++i;  // the digit after the hyphen
            continue;
        }
        const char digit = IsDigitCode(c) ? DigitChar(c) : LetterDigit(c);
        if (digit == 0 || !des.Put(BYTE(digit))) break;
    }
    if (i > 0) {
        info->prevproc = PREV_NUMBER;
        info->prevchar = static_cast<int8_t>(src[i - 1]);
    }
    return static_cast<int>(i);
}
