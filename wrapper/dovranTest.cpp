#include "dovranTest.h"

#include <langinfo.h>
#include <unistd.h>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "BrailleTrans.h"
#include "StringUtils.h"
#include "Types.h"

FILE* cData = nullptr;
char* pszTemp = nullptr;
wchar_t sTextData[kTextDataSize];

namespace {

const char kDefaultFile[] = "c:\\program1\\modern.txt";

// "점자 (Braille) 1/2 칸" in KS C 5601: Hangul words, a parenthesised Latin word, a fraction.
const char kSampleLine[] = "\xC1\xA1\xC0\xDA (Braille) 1/2 \xC4\xAD";

bool CodeSetHoldsKorean() {
    const char* set = nl_langinfo(CODESET);
    return std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "EUC-KR") == 0 ||
           std::strcmp(set, "CP949") == 0;
}

void SetHarnessLocale() {
    if (std::setlocale(LC_ALL, "korean") != nullptr) return;
    if (std::setlocale(LC_ALL, "") != nullptr && CodeSetHoldsKorean()) return;
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) std::setlocale(LC_ALL, "");
}

// KS C 5601 bytes (library output) as wide text for printing in any locale.
std::wstring Ksc(const void* bytes) {
    return KscToWide(static_cast<const char*>(bytes));
}

}  // namespace

wchar_t* CharToWChar(const char* pstrSrc) {
    const size_t len = std::strlen(pstrSrc);
    wchar_t* out = new wchar_t[len + 1]();
    if (std::mbstowcs(out, pstrSrc, len + 1) != static_cast<size_t>(-1)) return out;

    // Not text of the locale: convert what is, one U+FFFD per byte that is not.
    std::mbstate_t state{};
    size_t i = 0, o = 0;
    while (i < len) {
        wchar_t wc = 0;
        const size_t r = std::mbrtowc(&wc, pstrSrc + i, len - i, &state);
        if (r == static_cast<size_t>(-1) || r == static_cast<size_t>(-2)) {
            out[o++] = 0xFFFD;
            ++i;
            state = std::mbstate_t{};
        } else {
            out[o++] = wc;
            i += r == 0 ? 1 : r;
        }
    }
    out[o] = 0;
    return out;
}

void ConvertBraille(int /*nSize*/) {
    const int n = static_cast<int>(std::strlen(pszTemp));

    wchar_t* converted = CharToWChar(pszTemp);
    std::wprintf(L"pszTemp = %ls \n", converted);
    // The line is shorter than sTextData (fgets reads at most kTextDataSize - 1 bytes), and so
    // is its conversion; the copy is bounded all the same so the text stays terminated.
    std::wmemset(sTextData, 0, kTextDataSize);
    std::wcsncpy(sTextData, converted, kTextDataSize - 1);
    delete[] converted;
    std::wprintf(L"sTextData = %ls \n", sTextData);

    BrailleSetGrade(true);

    // Every buffer has one zero byte beyond the size given, so each stays a string.
    BYTE* szBraille = new BYTE[4 * n + 1]();
    BrailleTransForward(sTextData, szBraille, 4 * n);

    BYTE* szDisplay = new BYTE[4 * n + 1]();
    BrailleTransForwardReadDisplay(szBraille, szDisplay, 4 * n);
    std::wprintf(L"szDisplay = %ls \r\n", Ksc(szDisplay).c_str());

    char* szReversText = new char[10 * n + 1]();
    BrailleTransBackward(szBraille, szReversText, 10 * n);
    std::wprintf(L"szReversText = %ls \r\n", Ksc(szReversText).c_str());

    BYTE* szDisplay2 = new BYTE[8 * n + 1]();
    BrailleTransForwardReadWordWrap(szBraille, szDisplay2, 8 * n);
    std::wprintf(L"szDisplay2=========================\r\n%ls", Ksc(szDisplay2).c_str());

    delete[] szBraille;
    delete[] szDisplay;
    delete[] szReversText;
    delete[] szDisplay2;
}

int main(int argc, char** argv) {
    SetHarnessLocale();
    BrailleTransOpen();

    // Read only: the harness never writes the file.
    cData = std::fopen(argc > 1 ? argv[1] : kDefaultFile, "rb");
    std::wprintf(L"cData = %d \n", cData != nullptr ? fileno(cData) : 0);
    pszTemp = new char[kLineBufferSize];

    if (cData != nullptr) {
        for (;;) {
            std::memset(pszTemp, 0, kLineBufferSize);
            std::wmemset(sTextData, 0, kTextDataSize);
            if (std::fgets(pszTemp, kTextDataSize, cData) == nullptr) pszTemp[0] = 0;
            const int nSize = static_cast<int>(std::strlen(pszTemp));
            std::wprintf(L"pszTemp nSize = %d \n", nSize);
            if (nSize == 0) break;
            ConvertBraille(nSize);
        }
        std::fclose(cData);
        cData = nullptr;
    } else {
        // The sample in the locale's encoding (the same bytes in a KS C 5601 locale).
        std::memset(pszTemp, 0, kLineBufferSize);
        const std::wstring line = KscToWide(kSampleLine);
        if (std::wcstombs(pszTemp, line.c_str(), kLineBufferSize - 1) == static_cast<size_t>(-1))
            std::memcpy(pszTemp, kSampleLine, sizeof kSampleLine);
        ConvertBraille(static_cast<int>(std::strlen(pszTemp)));
    }

    delete[] pszTemp;
    pszTemp = nullptr;
    BrailleTransClose();
    return 0;
}
