#include "TransNum.h"

#include <algorithm>
#include <cstdio>

#include "Transmain.h"
#include "Transpun.h"

unsigned long CTransNum::transnumber(const CByteReader& src, CByteWriter& des, passinfo* info) {
    NewTransmain->srccount = 0;
    NewTransmain->descount = 0;
    if (!IsAsciiDigit(src[0])) return 0;

    const bool edit = NewTransmain->GetEditBrl() != 0;
    const char grade = static_cast<char>(std::min(info->grade, 2));
    const size_t start = des.size();
    size_t s = 0;
    // Digits, then the marks after them, as long as a digit follows the marks (a full output,
    // or a stop, ends the step, which the driver then drops).
    while (IsAsciiDigit(src[s]) && !des.full()) {
        if (!edit && s == 0 && info->grade < 2) des.Put('#');
        const CByteReader digits = src.From(s);
        const size_t first = des.size();
        const int run = edit ? digtobra_Ext(digits, des, grade) : digtobra(digits, des, grade);
        // One cell or code per digit.
        for (int k = 0; k < run; ++k) NewTransmain->LogPosition(digits.From(k), first + k);
        s += static_cast<size_t>(run);
        const CByteReader marks = src.From(s);
        NewTransmain->LogPosition(marks, des.size());
        s += static_cast<size_t>(edit ? digbuho_Edit(marks, des, info) : digbuho(marks, des, info));
        const BYTE c = src[s];
        if (IsHangulLeadByte(c) || IsAsciiLetter(c)) break;
    }

    info->prevproc = PREV_NUMBER;
    info->prevchar = static_cast<int8_t>(src[s - 1]);
    NewTransmain->srccount = s;
    NewTransmain->descount = des.size() - start;
    return s;
}

int CTransNum::digtobra(const CByteReader& src, CByteWriter& des, char grade) {
    int n = 0;
    for (; n < kMaxDigitRun && IsAsciiDigit(src[n]); ++n) {
        const BYTE d = src[n];
        // Below grade 2, 1 to 9 become a to i and 0 becomes j: '7' gives 'a' + 6, which is 'g'.
        des.Put(grade >= 2 ? d : d == '0' ? BYTE('j') : BYTE('a' + (d - '1')));
    }
    return n;
}

int CTransNum::digtobra_Ext(const CByteReader& src, CByteWriter& des, char /*grade*/) {
    int n = 0;
    for (; n < kMaxDigitRun && IsAsciiDigit(src[n]); ++n) des.Put(DigitCode(src[n]));
    return n;
}

int CTransNum::digbuho(const CByteReader& src, CByteWriter& des, passinfo* info) {
    // A mark belongs to the number only if a digit follows: the point in 3.5 is taken, the one
    // ending a sentence is left.
    if (!IsAsciiDigit(src[1])) return 0;
    const bool plain = info->grade >= 2;
    const bool korean = info->locmode != 0;
    const char* cells = nullptr;
    switch (src[0]) {
        case ',':
            cells = plain ? "," : "1";
            break;
        case '-':
            cells = "-";
            break;
        case '/':
            cells = "/";
            break;
        case '.':
            cells = plain ? "." : korean ? "'" : ".";
            break;
        case ':':
            cells = plain ? ":" : korean ? "\"1" : "3";
            break;
        default:
            return 0;
    }
    des.PutString(cells);
    // Counts source bytes, not cells: a colon in Korean text writes two cells and still returns 1.
    return 1;
}

int CTransNum::digbuho_Edit(const CByteReader& src, CByteWriter& des, passinfo* info) {
    CTranspun pun;
    pun.SetTransmain(NewTransmain);
    // Starts at 0 for this call, so its final value is the number of bytes consumed.
    unsigned long srcindex = 0;
    unsigned long desindex = 0;
    pun.transbuho(src, des, srcindex, desindex, info);
    return static_cast<int>(srcindex);
}

int CTransNum::inttobra(CByteWriter& str, int val) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d", val);
    BYTE cells[sizeof digits + 1];
    cells[0] = '#';
    for (int k = 0; k < n; ++k) {
        // Adding 0x30 maps '1' (0x31) to 'a' (0x61), so 205 becomes #bje and 4 is returned. If the
        // writer refuses the cells, the result is 0.
        cells[k + 1] = digits[k] == '0' ? BYTE('j') : BYTE(digits[k] + 0x30);
    }
    return str.Put(cells, static_cast<size_t>(n) + 1) ? n + 1 : 0;
}
