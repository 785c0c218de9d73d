#include "BrailleTransMain.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "EngTable.h"
#include "PunList.h"
#include "RevEngTable.h"
#include "StringUtils.h"
#include "utf8Decoder.h"

namespace {

// Bytes of braille code per input character, and of text per braille byte.
constexpr size_t kForwardFactor = 16;
constexpr size_t kBackwardFactor = 10;
// Bytes of UTF-8 (and so of KS C 5601) per wide character.
constexpr size_t kUtf8Factor = 4;

}  // namespace

CBrailleTransMain::CBrailleTransMain()
    : m_ptNull(-1, -1),
      g_EngIdxPt(nullptr),
      g_RevEngIdxPt(nullptr),
      g_RevPunIdxPt(nullptr),
      m_EngIdxPt(nullptr),
      m_RevEngIdxPt(nullptr),
      m_RevPunIdxPt(nullptr),
      m_ptCursorPos(0, 0),
      m_bShowCmd(false),
      m_bCursor(false),
      m_bMath(false),
      m_bUndefined(false),
      m_bAsciiOnly(false),
      m_nFileType(601),
      m_nDisplayGradeofBrl(1),
      m_nCellCount(32),
      m_bOpen(false) {}

CBrailleTransMain::~CBrailleTransMain() {
    FreeIndexes();
}

void CBrailleTransMain::OpenTranslator() {
    m_bMath = false;
    m_bUndefined = false;
    m_cTranslate.TransInit();
    m_cTranslate.SetTransOption(1);
    m_cRevTrans.RevTransInit();
    m_cRevTrans.SetRevTransOption(1);

    if (g_EngIdxPt == nullptr) g_EngIdxPt = initeng();
    m_EngIdxPt = g_EngIdxPt;
    if (g_RevEngIdxPt == nullptr) g_RevEngIdxPt = MakeEngIndex();
    m_RevEngIdxPt = g_RevEngIdxPt;
    if (g_RevPunIdxPt == nullptr) g_RevPunIdxPt = MakePunIndex();
    m_RevPunIdxPt = g_RevPunIdxPt;

    // An index that could not be built is null: the translators then use their built-in copy.
    m_cTranslate.SetEngInit(g_EngIdxPt);
    m_cRevTrans.SetRevEngInit(g_RevEngIdxPt);
    m_cRevTrans.SetRevPunInit(g_RevPunIdxPt);
    m_bOpen = true;
}

void CBrailleTransMain::CloseTranslator() {
    // The translators must not keep pointers to the freed indexes.
    m_cTranslate.SetEngInit(nullptr);
    m_cRevTrans.SetRevEngInit(nullptr);
    m_cRevTrans.SetRevPunInit(nullptr);
    FreeIndexes();
    m_bOpen = false;
}

void CBrailleTransMain::FreeIndexes() {
    if (g_EngIdxPt != nullptr) {
        freeeng(g_EngIdxPt);
        g_EngIdxPt = nullptr;
    }
    if (g_RevEngIdxPt != nullptr) {
        FreeEngIndex(static_cast<IdxEngTable*>(g_RevEngIdxPt));
        g_RevEngIdxPt = nullptr;
    }
    if (g_RevPunIdxPt != nullptr) {
        FreePunIndex(static_cast<IdxKorTable*>(g_RevPunIdxPt));
        g_RevPunIdxPt = nullptr;
    }
}

int** CBrailleTransMain::initeng() {
    return ::initeng();
}

void* CBrailleTransMain::MakeEngIndex() {
    return ::MakeEngIndex();
}

void* CBrailleTransMain::MakePunIndex() {
    return ::MakePunIndex();
}

int CBrailleTransMain::getindex(char c) {
    return EngCharRow(c);
}

void CBrailleTransMain::SetDisplayGradeofBrl(UINT nDisplayGradeofBrl) {
    m_nDisplayGradeofBrl = nDisplayGradeofBrl;
    const DWORD option = nDisplayGradeofBrl == 1 ? 1 : nDisplayGradeofBrl == 2 ? 2 : 0;
    m_cTranslate.SetTransOption(option);
    m_cRevTrans.SetRevTransOption(option);
    m_cTransBuho.SetDisplayGradeofBrl(nDisplayGradeofBrl);
}

void CBrailleTransMain::SetFormatter(BOOL bMode) {
    m_cTranslate.SetFormatter(bMode ? 1 : 0);
}

int CBrailleTransMain::TransForward(std::wstring sInput, BYTE* szOutput, int nOutputSize) {
    // Out of memory (or a size beyond what the heap can give) gives 0: no exception leaves the
    // library.
    try {
        return Forward(sInput, szOutput, nOutputSize);
    } catch (const std::exception&) {
        return 0;
    }
}

int CBrailleTransMain::TransBackward(BYTE* szInput, char* szOutput, int nOutputSize) {
    try {
        return Backward(szInput, szOutput, nOutputSize);
    } catch (const std::exception&) {
        return 0;
    }
}

int CBrailleTransMain::Forward(const std::wstring& sInput, BYTE* szOutput, int nOutputSize) {
    const size_t n = sInput.size();
    if (nOutputSize <= 0 || szOutput == nullptr || n == 0 || !m_bOpen) return 0;
    // Every buffer size must fit in an int for the code-set conversion.
    if (n > (static_cast<size_t>(INT_MAX) - 1) / kForwardFactor) return 0;

    const std::string utf8 = WideToUtf8(sInput);  // at most 4n bytes
    // A character becomes at most as many KS C 5601 bytes as it has UTF-8 bytes, so the text
    // and its terminator fit.
    std::vector<char> ksc(kUtf8Factor * n + 1, 0);
    decode_UTF8(reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()),
                ksc.data(), static_cast<int>(ksc.size()));

    std::vector<BYTE> braille(kForwardFactor * n, 0);
    m_cTranslate.Translate(ksc.data(), braille.data(), braille.size());

    const size_t count = std::min(braille.size(), static_cast<size_t>(nOutputSize));
    std::memcpy(szOutput, braille.data(), count);
    return static_cast<int>(count);
}

int CBrailleTransMain::Backward(BYTE* szInput, char* szOutput, int nOutputSize) {
    if (szInput == nullptr || szOutput == nullptr || nOutputSize <= 0 || !m_bOpen) return 0;
    const size_t ilen = std::strlen(reinterpret_cast<const char*>(szInput));
    if (ilen == 0 || ilen > SIZE_MAX / kBackwardFactor) return 0;

    std::vector<char> text(kBackwardFactor * ilen, 0);
    m_cRevTrans.RevTrans(szInput, ilen, text.data(), text.size());

    const size_t len = strnlen(text.data(), text.size());
    const size_t count = std::min(len, static_cast<size_t>(nOutputSize));
    std::memcpy(szOutput, text.data(), count);
    return static_cast<int>(count);
}
