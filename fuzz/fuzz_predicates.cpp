// The front end's conversions and predicates on a line of braille code at any position
// (negative, past the end, INT_MIN, INT_MAX): wide symbols and Hanja, the English, number and
// marker predicates, the punctuation converter, and the scratch conversions StrToHanBrl,
// BrlToStr and HanBrlToHanStr on the line itself.
//
// Input: grade, language, symbol row, two positions and a length (5 bytes each), then the
// line.
#include <climits>
#include <cstring>
#include <string>

#include "BrailleTransMain.h"
#include "FuzzInput.h"
#include "brailleWrapper.h"

namespace {

int Position(FuzzInput& in, int n) {
    const uint8_t sel = in.Byte();
    const uint32_t arg = in.Dword();
    switch (sel % 8) {
        case 0:
            return -1;
        case 1:
            return -2 - static_cast<int>(arg % 8);
        case 2:
            return INT_MIN;
        case 3:
            return INT_MAX;
        case 4:
            return n + static_cast<int>(arg % 8);
        default:
            return static_cast<int>(arg % (static_cast<unsigned>(n) + 1));
    }
}

// Every predicate and converter at p; the text results must stay terminated.
void AtPosition(CBrailleTransMain& tm, BYTE* line, int p, int len, int lang, int row) {
    tm.ConvWideBuho(CPoint(p, 0), line);
    for (bool wide : {false, true}) {
        tm.IsFirstEng(p, line, wide);
        tm.IsLastEng(p, line, wide);
    }
    tm.IsNumberSign(line, p);
    tm.IsAddNumberSignAfterBuho(p);
    std::wstring logic;
    tm.IsLogicPun(p, line, logic);
    tm.IsSpecialChar(p, line);
    tm.CheckUpper(line, p);
    tm.CheckWord(line, p, len);
    tm.CheckWordEnglish(line, p, len);
    tm.CheckEngPrevWide(line, p, len);
    tm.CheckEngNextWide(line, p, len);
    tm.CheckEngPrevWideContinue(line, p);

    CBrailleTransBuho& buho = tm.m_cTransBuho;
    buho.ConvBuho(p, line);
    buho.ExtensionSymbol(row, p, line);
    buho.ExtensionSymbol_Defualt(lang, (row & 1) != 0, (row & 2) != 0);
    buho.ExtensionSymbol_Dollor(lang, p, line, (row & 1) != 0, (row & 2) != 0);
    buho.ExtensionSymbol_DoubleQuotation(lang, p, line);
    buho.ExtensionSymbol_SingleQuotation(lang, p, line);
    buho.ExtensionSymbol_thanbuho(lang, p, line, (row & 1) != 0, (row & 2) != 0);
    buho.ExtensionSymbol_Parenthesis(lang, p, line);
    buho.GetLeng(p, line);
    buho.IsPrevEng(p, line);
    buho.IsNextEng(p, line);
    buho.IsNumeral(line, p);
    buho.IncludeKorea(p, line);
    const int open = buho.FindLeftParenthesis(p, line);
    FUZZ_CHECK(open == -1 || (open >= 0 && open < p));
    CBrailleTransBuho::IsSpecialChar(p, static_cast<const BYTE*>(line));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const unsigned grade = in.Pick(3);
    const int lang = static_cast<int>(in.Pick(2));
    const int row = static_cast<int>(static_cast<int8_t>(in.Byte()));
    const size_t optionBytes = 3 + 5 + 5 + 5;
    const int guess = static_cast<int>(size > optionBytes ? size - optionBytes : 0);
    const int p = Position(in, guess);
    const int q = Position(in, guess);
    const int nLen = Position(in, guess);

    CBrailleTransMain& tm = m_pTransMain;
    tm.OpenTranslator();
    tm.SetDisplayGradeofBrl(grade);
    Block line(in.Rest(), in.RestSize(), true);
    AtPosition(tm, line.data(), p, nLen, lang, row);
    AtPosition(tm, line.data(), q, nLen, lang, row);

    // getHanjaString reads the two bytes at its pointer.
    if (line.size() >= 3) tm.getHanjaString(line.chars());

    // The scratch conversions: 1,024 bytes and a terminator that stays.
    std::wstring wide;
    for (size_t i = 0; i + 1 < line.size(); ++i) wide += static_cast<wchar_t>(line[i]);
    for (HANPCHAR out : {tm.StrToHanBrl(wide), tm.BrlToStr(line.data())}) {
        FUZZ_CHECK(strnlen(reinterpret_cast<const char*>(out), 1025) <= 1024);
        delete[] out;
    }
    HANPCHAR text = tm.HanBrlToHanStr(line.data());
    FUZZ_CHECK(std::strlen(reinterpret_cast<const char*>(text)) <= 1024);
    delete[] text;
    FUZZ_CHECK(std::memcmp(line.data(), in.Rest(), in.RestSize()) == 0);
    return 0;
}
