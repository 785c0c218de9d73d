#include "BrailleTransMain.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "BrailleCode.h"
#include "BrailleDisplay.h"
#include "ByteIO.h"
#include "EngTable.h"
#include "ExtAscTable.h"
#include "HanjaReadings.h"
#include "Ksc5601Tables.h"
#include "KscText.h"
#include "PlatformLog.h"
#include "PunList.h"
#include "RevEngTable.h"
#include "StringUtils.h"
#include "utf8Decoder.h"

namespace {

// Bytes of braille code per input character, and of text per braille byte.
constexpr size_t kForwardFactor = 16;
constexpr size_t kBackwardFactor = 10;
// Output size of the scratch conversions of the wide-symbol code; one byte more is allocated so
// that their results always stay zero-terminated.
constexpr int kScratchSize = 1024;
// Scratch buffers kept from call to call hold at most this many bytes each afterwards.
constexpr size_t kKeepScratch = 64 * 1024;

using ScratchBuffer = std::unique_ptr<BYTE[]>;

// Functions below index the reader at places such as x - 1 or x + 3 without a range check, so
// CByteReader has to accept indexes just outside the line.
CByteReader Line(const BYTE* s) {
    return CByteReader::FromCString(reinterpret_cast<const char*>(s));
}
// A line of at most nLen bytes that ends at its first zero byte.
CByteReader Line(const BYTE* s, int nLen) {
    // A negative length would turn into a huge size_t in the cast, so zero and negative lengths
    // give an empty reader instead.
    return nLen > 0 ? CByteReader::FromBounded(s, static_cast<size_t>(nLen)) : CByteReader();
}

bool InRange(unsigned b, unsigned lo, unsigned hi) {
    return b >= lo && b <= hi;
}

// The byte at p belongs to a marker sequence (reservation, extension, at-sign, mathematics
// and undefined-cell markers).
bool IsMarkerAt(const CByteReader& s, ptrdiff_t p) {
    // SpecialAt takes an int, so the range is checked before the cast. A negative p, such as q - 1
    // at the start of a line, counts as no marker.
    return p >= 0 && p <= INT_MAX && CBrailleTransBuho::SpecialAt(s, static_cast<int>(p));
}

// An English cell, a Hangul cell or a digit code: what the spacing rules of operators call a
// neighbour.
bool IsCellOrDigit(unsigned b) {
    return IsEnglishCell(b) || IsHangulCell(b) || IsDigitCode(b);
}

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
      m_bOpen(false) {
    // The text comes from Unicode, where 0xD6 0xA4 is always the Hanja 聯.
    m_cTranslate.SetJamoEscape(false);
    // One stop signal for every call on the front end.
    m_cRevTrans.SetStopSignal(&StopSignal());
}

CBrailleTransMain::~CBrailleTransMain() {
    FreeIndexes();
}

// May be called again: indexes that already exist are kept, while both translators are initialised
// anew. Their options go back to 1, so a grade chosen earlier has to be set again after opening.
void CBrailleTransMain::OpenTranslator() {
    m_bMath = false;
    m_bUndefined = false;
    m_cTranslate.TransInit();
    m_cTranslate.SetTransOption(1);
    m_cRevTrans.RevTransInit();
    m_cRevTrans.SetRevTransOption(1);

    // The g_ pointers own the indexes and are the ones FreeIndexes releases; the m_ pointers are
    // set to the same addresses.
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
    // The scratch buffers go too: a closed library holds only its options.
    TrimScratch(0);
    m_displayScratch.Trim(0);
    ReleaseIfLarge(m_walkMarks, 0);
    ReleaseIfLarge(m_walkWindow, 0);
    m_cTransBuho.FreeLineIndex();
    m_bOpen = false;
}

// Each pointer is set to null after its index is freed. That lets the destructor run this again
// after CloseTranslator without freeing twice, and lets OpenTranslator see that the index is gone.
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

// The leading :: selects the free function. Without it the member would call itself without end;
// the same holds for the two functions below.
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

// The translators get 1 or 2, and 0 for any other grade, while the member and m_cTransBuho keep
// the raw value. With grade 5, for example, the translators run with option 0, but IsLogicPun
// still compares against 5.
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
    return TransForward(sInput.data(), sInput.size(), szOutput, nOutputSize);
}

int CBrailleTransMain::TransForward(const wchar_t* sInput, size_t nLength, BYTE* szOutput,
                                    int nOutputSize) {
    // Out of memory (or a size beyond what the heap can give) gives 0: no exception leaves the
    // library.
    const CStopScope call(StopSignal());
    int result = 0;
    try {
        result = Forward(sInput, nLength, szOutput, nOutputSize);
    } catch (const std::exception&) {
        result = 0;
    }
    TrimScratch(kKeepScratch);
    return result;
}

int CBrailleTransMain::TransBackward(const BYTE* szInput, char* szOutput, int nOutputSize) {
    const CStopScope call(StopSignal());
    int result = 0;
    try {
        result = Backward(szInput, szOutput, nOutputSize);
    } catch (const std::exception&) {
        result = 0;
    }
    TrimScratch(kKeepScratch);
    return result;
}

void CBrailleTransMain::TrimScratch(size_t maxBytes) {
    ReleaseIfLarge(m_ksc, maxBytes);
    ReleaseIfLarge(m_braille, maxBytes);
    ReleaseIfLarge(m_text, maxBytes);
    if (m_nCodeSize > maxBytes) {
        m_code.reset();
        m_nCodeSize = 0;
    }
}

// The result is the number of bytes filled in szOutput, trailing zeros included, and not the
// length of the braille. Three characters need 48 bytes: with room for 100 the result is 48, with
// room for 40 it is 40. In the second case the output can end without a zero byte.
int CBrailleTransMain::Forward(const wchar_t* sInput, size_t n, BYTE* szOutput, int nOutputSize) {
    if (nOutputSize <= 0 || szOutput == nullptr || sInput == nullptr || n == 0 || !m_bOpen)
        return 0;
    // Every buffer size must fit in an int for the code-set conversion.
    if (n > (static_cast<size_t>(INT_MAX) - 1) / kForwardFactor) return 0;

    // At most 2 * kLongestDecomposition (Decompositions.h) KS C 5601 bytes per wide character.
    m_ksc.clear();
    WideToKscText(sInput, n, m_ksc);

    // The translator writes into a zeroed buffer of 16n bytes: the caller's when it is that
    // large, else scratch of which the caller gets the first nOutputSize bytes.
    const size_t size = kForwardFactor * n;
    const size_t count = std::min(size, static_cast<size_t>(nOutputSize));
    BYTE* braille = szOutput;
    if (count < size) {
        m_braille.assign(size, 0);
        braille = m_braille.data();
    } else {
        // Clears just the 16n bytes that are handed to the translator; the rest of the caller's
        // buffer keeps its contents.
        std::memset(szOutput, 0, size);
    }
    m_cTranslate.Translate(m_ksc.data(), m_ksc.size(), braille, size);
    if (braille != szOutput) std::memcpy(szOutput, braille, count);
    return static_cast<int>(count);
}

int CBrailleTransMain::Backward(const BYTE* szInput, char* szOutput, int nOutputSize) {
    if (szInput == nullptr || szOutput == nullptr || nOutputSize <= 0 || !m_bOpen) return 0;
    const size_t ilen = std::strlen(reinterpret_cast<const char*>(szInput));
    if (ilen == 0 || ilen > SIZE_MAX / kBackwardFactor) return 0;

    // The factor bounds the text; the buffer grows only as far as the text goes.
    m_cRevTrans.RevTrans(CByteReader(szInput, ilen), m_text, kBackwardFactor * ilen);

    const size_t len = strnlen(m_text.data(), m_text.size());
    const size_t count = std::min(len, static_cast<size_t>(nOutputSize));
    std::memcpy(szOutput, m_text.data(), count);
    return static_cast<int>(count);
}

// --- Wide symbols and Hanja --------------------------------------------------------------------

std::wstring CBrailleTransMain::ConvWideBuho(CPoint ptCursor, BYTE* pszChars) {
    return ConvWideBuho(Line(pszChars), ptCursor.x);
}

std::wstring CBrailleTransMain::ConvWideBuho(const CByteReader& s, LONG x) {
    std::wstring cells;
    ConvWideBuho(s, x, cells);
    return cells;
}

// Handles one three-byte sequence: the extension byte at x, then the two bytes of a KS C 5601
// code. Lead bytes 0xCA to 0xFD are read as Hanja and 0xA1 to 0xA9 as symbols from the table. If x
// is not on an extension byte, or the second code byte is out of range, cells stays empty.
void CBrailleTransMain::ConvWideBuho(const CByteReader& s, LONG x, std::wstring& cells) {
    cells.clear();
    if (x < 0 || static_cast<size_t>(x) >= s.size() || s[x] != BRL_EXTENSION) return;
    const BYTE c1 = s[x + 1];
    const BYTE c2 = s[x + 2];
    if (!InRange(c2, 0xA1, 0xFE)) return;
    if (InRange(c1, 0xCA, 0xFD)) {
        cells = HanjaCells(s, x, c1, c2);
    } else if (InRange(c1, 0xA1, 0xA9)) {
        WideSymbolCells(s, x, c1, c2, cells);
    }
    // A character of KS X 1001 without braille of its own still shows, as the undefined mark.
    if (cells.empty() && (IsKanaOrCyrillic(c1, c2) ||
                          (InRange(c1, 0xA1, 0xA9) && KscCodePoint(c1 * 256u + c2) != 0))) {
        for (const char* m = BRL_UNDEFINED_MARK; *m != 0; ++m) cells += static_cast<wchar_t>(*m);
    }
}

// Takes the cells from the table and then adds cells that depend on the neighbours. Code 0xA3AB,
// for example, is row 2, column 10. The caller must have checked both bytes, because they index
// the table directly. The neighbours are the byte before the sequence and the one after its three
// bytes.
void CBrailleTransMain::WideSymbolCells(const CByteReader& s, int x, BYTE c1, BYTE c2,
                                        std::wstring& text) {
    const ptrdiff_t ilen = static_cast<ptrdiff_t>(s.size());
    for (const char* b = extasctable[c1 - 0xA1][c2 - 0xA1].braille; *b != 0; ++b)
        text += static_cast<wchar_t>(static_cast<unsigned char>(*b));

    const unsigned code = c1 * 256u + c2;
    const BYTE before = s[x - 1];
    const BYTE after = s[x + 3];
    // The sign follows another wide code directly.
    const bool afterWide = x >= 3 && s[x - 3] == BRL_EXTENSION;

    switch (code) {
        case 0xA3AA:  // asterisk
        case 0xA3AB:  // plus
        case 0xA3BD:  // equals
        case 0xA3AD:  // minus
            // At the start of a line neither space is added. When the sign follows a wide code,
            // the byte before it is that code's last byte and not a cell, so no space goes in
            // front.
            if (x >= 1) {
                if (IsCellOrDigit(before) && !afterWide) text.insert(0, 1, L' ');
                if (before != 0x0A && x + 3 < ilen && IsCellOrDigit(after)) text += L' ';
            }
            break;
        case 0xA1A6:  // ellipsis
            // Unlike the operators above, only Hangul cells count as neighbours here, and the
            // space behind is added at the start of a line too.
            if (x >= 1 && IsHangulCell(before) && !afterWide) text.insert(0, 1, L' ');
            if (x + 3 < ilen && IsHangulCell(after)) text += L' ';
            break;
        case 0xA1CB:  // cent
        case 0xA1CC:  // pound
        case 0xA1CD:  // yen
        case 0xA2E6:  // euro
        case 0xA3DC:  // won
        case 0xA3A4:  // dollar
            // After a digit the sign gets a leading 0 cell. At the line start or after a blank it
            // gets one only if it stands alone or Hangul follows, so a sign in front of a number
            // stays without it. Hangul behind the sign adds a space in every case.
            if (x >= 1 && IsDigitCode(before)) {
                if (!afterWide) text.insert(0, 1, L'0');
            } else if (x == 0 || before == BRL_BLANK) {
                // Standing alone: the sign is written as a word of its own.
                if (x + 3 == ilen || after == BRL_BLANK || IsHangulCell(after)) {
                    text.insert(0, 1, L'0');
                }
            }
            if (x < ilen - 1 && IsHangulCell(after)) text += L' ';
            break;
        default:
            break;
    }
}

std::wstring CBrailleTransMain::HanjaCells(const CByteReader& s, int x, BYTE c1, BYTE c2) {
    char hanja[2] = {static_cast<char>(c1), static_cast<char>(c2)};
    const unsigned short reading = getHanjaString(hanja);

    // The braille byte after the Hanja, read back as text, decides how the reading contracts at
    // its end; its cells are cut off again below.
    BYTE next[2] = {s[x + 3], 0};
    const ScratchBuffer nextText(HanBrlToHanStr(next));
    const std::wstring context = KscToWide(reinterpret_cast<const char*>(nextText.get()));

    const std::wstring readingText(1, static_cast<wchar_t>(reading));
    ScratchBuffer cells(StrToHanBrl(readingText + context));
    size_t count = std::strlen(reinterpret_cast<const char*>(cells.get()));
    if (!context.empty()) {
        const ScratchBuffer alone(StrToHanBrl(context));
        const size_t contextCells = std::strlen(reinterpret_cast<const char*>(alone.get()));
        bool cut = contextCells <= count &&
                   std::memcmp(cells.get() + count - contextCells, alone.get(), contextCells) == 0;
        for (size_t i = 0; cut && i < count - contextCells; ++i) cut = IsHangulCell(cells[i]);
        if (cut) {
            count -= contextCells;
        } else {
            // The context is not the end of the joint cells, or what stays of them is not all
            // Hangul (English after Hangul is spelt out in full, gets a separator): cutting
            // would keep some of the context, so the reading is taken alone.
            cells = ScratchBuffer(StrToHanBrl(readingText));
            count = std::strlen(reinterpret_cast<const char*>(cells.get()));
        }
    }

    std::wstring text;
    for (size_t i = 0; i < count; ++i) {
        const BYTE b = cells[i];
        if (b == BRL_VOWEL_SEPARATOR) {
            text += L'-';
        } else if (b == BRL_JAMO_INDICATOR) {
            text += L'=';
        } else {
            text += static_cast<wchar_t>(static_cast<BYTE>(b - 0x80));
        }
    }
    return text;
}

// The table is indexed by plain distance from the first code, so a lead byte one higher moves 256
// entries on. Codes below or beyond the table give 0.
unsigned short CBrailleTransMain::getHanjaString(char* pChar) {
    if (pChar == nullptr) return 0;
    const int code =
        static_cast<unsigned char>(pChar[0]) * 256 + static_cast<unsigned char>(pChar[1]);
    const int index = code - kHanjaFirstCode;
    const unsigned short reading =
        (index >= 0 && index < kHanjaReadingCount) ? Ksc5601ToUTF16Hanja[index] : 0;
    PlatformLogPrint(kLogInfo, "ConvWideBuho", "- iHanjaCode: 0x%04x", code);
    PlatformLogPrint(kLogInfo, "ConvWideBuho", "- iHanjaCode-0xCAA1: %d", index);
    PlatformLogPrint(kLogInfo, "ConvWideBuho", "- iHex: 0x%04x", reading);
    return reading;
}

// The caller owns the returned array and must release it with delete[]. The buffer suits 64
// characters at 16 bytes each; braille of longer text is cut at 1024 bytes. A failed translation
// leaves an empty string.
HANPCHAR CBrailleTransMain::StrToHanBrl(std::wstring strData) {
    ScratchBuffer buffer(new BYTE[kScratchSize + 1]());
    TransForward(std::move(strData), buffer.get(), kScratchSize);
    return buffer.release();
}

// ASCII-only display forces option 2. The option stays set in the reverse translator, so later
// TransBackward calls work with it too.
void CBrailleTransMain::SetBackwardOptionForDisplay() {
    m_cRevTrans.SetRevTransOption(m_bAsciiOnly ? 2 : m_nDisplayGradeofBrl);
}

// Returns a new zero-terminated array that the caller must delete[]. An untranslatable or empty
// input gives an empty string.
HANPCHAR CBrailleTransMain::BrlToStr(HANPCHAR strData) {
    SetBackwardOptionForDisplay();
    ScratchBuffer buffer(new BYTE[kScratchSize + 1]());
    TransBackward(strData, reinterpret_cast<char*>(buffer.get()), kScratchSize);
    return buffer.release();
}

// Null and empty input still give a newly allocated string, so the caller can read and delete[]
// the result in the same way.
HANPCHAR CBrailleTransMain::HanBrlToHanStr(HANPCHAR strData) {
    if (strData != nullptr && strData[0] != 0) return BrlToStr(strData);
    return new BYTE[1]();
}

// --- Predicates ----------------------------------------------------------------------------------

namespace {
// The walks kept per position q of the line begun. IsFirstEng's walk back from q: ends in
// English (false) or Korean (true), or reaches the start (then the walk forward decides); its
// walk forward from q, IsLastEng's and CheckWordEnglish's: true; CheckUpper's walk back from q:
// true; CheckWordEnglish's walk back from j = q, with an English cell seen or not: false.
const BYTE kWalkFirstBackKorean = 0x01;
const BYTE kWalkFirstBackEnded = 0x02;
const BYTE kWalkFirstAhead = 0x04;
const BYTE kWalkLastAhead = 0x08;
const BYTE kWalkUpper = 0x10;
const BYTE kWalkWordBack = 0x20;
const BYTE kWalkWordBackSaw = 0x40;
const BYTE kWalkWordAhead = 0x80;
}  // namespace

const BYTE kWalksAhead = kWalkFirstAhead | kWalkLastAhead | kWalkWordAhead;

void CBrailleTransMain::WalksBack(ptrdiff_t low, ptrdiff_t high, const BYTE* before,
                                  BYTE* out) const {
    const CByteReader& s = m_walkLine;
    const ptrdiff_t len = static_cast<ptrdiff_t>(s.size());
    const auto at = [&](ptrdiff_t q) -> BYTE {
        if (q < 0) return 0;
        return q < low ? before[q - low + 3] : out[q - low];
    };
    for (ptrdiff_t q = low; q < high; ++q) {
        BYTE f = 0;
        if (q < len) {
            const BYTE c = s[q];
            // IsFirstEng's walk back; before position 0 it has not ended.
            const BYTE prev = q >= 1 ? at(q - 1) & (kWalkFirstBackKorean | kWalkFirstBackEnded) : 0;
            if (IsMarkerAt(s, q)) {
                f = c == BRL_UNDEFINED_OPEN ? kWalkFirstBackEnded : prev;
            } else if (IsEnglishCell(c)) {
                f = kWalkFirstBackEnded;
            } else if (IsMarkerAt(s, q - 1) || IsMarkerAt(s, q - 2)) {
                f = prev;
            } else if (IsHangulCell(c)) {
                f = kWalkFirstBackEnded | kWalkFirstBackKorean;
            } else {
                f = prev;
            }
            // CheckUpper's walk back from q.
            if (c != BRL_BLANK &&
                ((q >= 1 && c == ',' && s[q - 1] == ',') || (q >= 1 && (at(q - 1) & kWalkUpper)))) {
                f |= kWalkUpper;
            }
        } else if (len >= 1 && (at(len - 1) & kWalkUpper)) {
            // CheckUpper from len (a position past the end reads as a zero byte, no blank).
            f = kWalkUpper;
        }
        // CheckWordEnglish's walk back from j = q: false bits, for saw = 0 and 1.
        if (q > 0) {
            const BYTE b = s[q - 1];
            if (b == BRL_BLANK) {
            } else if (q >= 3 && IsWideLetter(s, q - 3)) {
                // saw: false; not saw: the walk from q - 3 without English.
                f |= static_cast<BYTE>(kWalkWordBackSaw | (at(q - 3) & kWalkWordBack));
            } else if (IsEnglishCell(b)) {
                if (at(q - 1) & kWalkWordBackSaw) f |= kWalkWordBack | kWalkWordBackSaw;
            } else {
                f |= kWalkWordBack | kWalkWordBackSaw;
            }
        }
        out[q - low] = f;
    }
}

void CBrailleTransMain::WalksAhead(ptrdiff_t low, ptrdiff_t high, const BYTE* after,
                                   BYTE* out) const {
    const CByteReader& s = m_walkLine;
    const ptrdiff_t len = static_cast<ptrdiff_t>(s.size());
    // A walk from i at or past len finds nothing (IsFirstEng, IsLastEng) or everything it
    // needs (CheckWordEnglish).
    const auto ahead = [&](ptrdiff_t i, BYTE bit, bool past) -> bool {
        if (i >= len) return past;
        return ((i < high ? out[i - low] : after[i - high]) & bit) != 0;
    };
    for (ptrdiff_t i = high - 1; i >= low; --i) {
        if (i >= len) {
            out[i - low] = static_cast<BYTE>(out[i - low] | kWalkWordAhead);
            continue;
        }
        const BYTE b = s[i];
        BYTE f = 0;
        if (IsMarkerAt(s, i)) {
            if (ahead(i + (b == BRL_EXTENSION ? 3 : 1), kWalkFirstAhead, false))
                f |= kWalkFirstAhead;
        } else if (IsHangulCell(b) || ahead(i + 1, kWalkFirstAhead, false)) {
            f |= kWalkFirstAhead;
        }
        if (IsEnglishCell(b) || IsPunctCode(b) ||
            (b == BRL_RESERVATION && (s[i + 1] == 0x80 || s[i + 1] == 0x81))) {
        } else if (b == BRL_EXTENSION) {
            if (ahead(i + 3, kWalkLastAhead, false)) f |= kWalkLastAhead;
        } else if (IsHangulCell(b) || ahead(i + 1, kWalkLastAhead, false)) {
            f |= kWalkLastAhead;
        }
        if (IsWideLetter(s, i)) {
            if (ahead(i + 3, kWalkWordAhead, true)) f |= kWalkWordAhead;
        } else if (b != BRL_EXTENSION && (b == BRL_BLANK || IsHangulCell(b))) {
            f |= kWalkWordAhead;
        }
        out[i - low] = static_cast<BYTE>(out[i - low] | f);
    }
}

bool CBrailleTransMain::WalksOn(const CByteReader& s) {
    if (!m_cTransBuho.IsIndexedLine(s)) return false;
    if (m_walkSerial == m_cTransBuho.LineSerial() && m_walkLine.data() == s.data() &&
        m_walkLine.size() == s.size()) {
        return true;
    }
    m_walkLine = s;
    m_walkSerial = m_cTransBuho.LineSerial();
    m_walkWindow.resize(static_cast<size_t>(kWalkWindow));
    BYTE* out = m_walkWindow.data();
    static const BYTE kNone[3] = {};
    const ptrdiff_t end = static_cast<ptrdiff_t>(s.size()) + 1;  // positions 0 to len
    m_walkLow = 0;
    m_walkHigh = 0;
    if (end <= kWalkWindow) {
        // One window holds the line.
        m_walkMarks.clear();
        WalksBack(0, end, kNone, out);
        WalksAhead(0, end, kNone, out);
        m_walkHigh = end;
        return true;
    }
    // Mark k stands at k * kWalkStride: the walks back from left to right, each stride from
    // the bytes before it; then the walks forward from right to left.
    const size_t strides = static_cast<size_t>((end + kWalkStride - 1) / kWalkStride);
    m_walkMarks.assign((strides + 1) * 6, 0);
    BYTE* marks = m_walkMarks.data();
    // Stopped, the marks stay unfinished: the call's result is dropped.
    const size_t kPollStrides = kStopPollStride / static_cast<size_t>(kWalkStride);
    for (size_t k = 0; k < strides; ++k) {
        if (k % kPollStrides == 0 && StopRequested()) return true;
        const ptrdiff_t low = static_cast<ptrdiff_t>(k) * kWalkStride;
        const ptrdiff_t high = std::min(end, low + kWalkStride);
        WalksBack(low, high, marks + 6 * k, out);
        if (high - low == kWalkStride) std::memcpy(marks + 6 * (k + 1), out + kWalkStride - 3, 3);
    }
    for (size_t k = strides; k-- > 0;) {
        if (k % kPollStrides == 0 && StopRequested()) return true;
        const ptrdiff_t low = static_cast<ptrdiff_t>(k) * kWalkStride;
        const ptrdiff_t high = std::min(end, low + kWalkStride);
        std::memset(out, 0, static_cast<size_t>(high - low));
        WalksAhead(low, high, marks + 6 * (k + 1) + 3, out);
        for (ptrdiff_t i = 0; i < 3 && i < high - low; ++i) {
            marks[6 * k + 3 + static_cast<size_t>(i)] = static_cast<BYTE>(out[i] & kWalksAhead);
        }
    }
    return true;
}

void CBrailleTransMain::LoadWalks(ptrdiff_t q) {
    // A window from the mark a few positions before q, as the walks look around q.
    const ptrdiff_t end = static_cast<ptrdiff_t>(m_walkLine.size()) + 1;
    const ptrdiff_t low = q < 8 ? 0 : (q - 8) / kWalkStride * kWalkStride;
    const ptrdiff_t high = std::min(end, low + kWalkWindow);
    static const BYTE kNone[3] = {};
    const BYTE* marks = m_walkMarks.data();
    BYTE* out = m_walkWindow.data();
    WalksBack(low, high, marks + 6 * static_cast<size_t>(low / kWalkStride), out);
    WalksAhead(low, high,
               high < end ? marks + 6 * static_cast<size_t>(high / kWalkStride) + 3 : kNone, out);
    m_walkLow = low;
    m_walkHigh = high;
}

namespace {

// Most walks end within a few cells and are walked. On the line begun, all its walks together
// may take kWalkAllowance steps per byte of the line (each at least kShortWalk); a walk that
// runs past what is left (a long run of wide letters, say) is answered from the line's walks
// (WalksOn), which keeps every line linear. A walk returns kUndecided when its budget, which
// it counts down, runs out.
constexpr ptrdiff_t kShortWalk = 64;
constexpr ptrdiff_t kWalkAllowance = 8;
constexpr ptrdiff_t kNoBudget = PTRDIFF_MAX;
constexpr int kUndecided = -1;

int FirstEngWalk(const CByteReader& s, ptrdiff_t p, ptrdiff_t& budget) {
    const ptrdiff_t len = static_cast<ptrdiff_t>(s.size());
    // Backwards: Korean before any other English, marker sequences passed over.
    for (ptrdiff_t q = p - 1; q >= 0; --q) {
        if (--budget < 0) return kUndecided;
        const BYTE c = s[q];
        if (IsMarkerAt(s, q)) {
            // The start of an undefined-cell block ends the search.
            if (c == BRL_UNDEFINED_OPEN) return 0;
            continue;
        }
        if (IsEnglishCell(c)) return 0;
        if (IsMarkerAt(s, q - 1) || IsMarkerAt(s, q - 2)) continue;
        if (IsHangulCell(c)) return 1;
    }
    // Forwards: Korean anywhere after the unit.
    for (ptrdiff_t i = s[p] == BRL_EXTENSION ? p + 3 : p + 1; i < len;) {
        if (--budget < 0) return kUndecided;
        if (IsMarkerAt(s, i)) {
            i += s[i] == BRL_EXTENSION ? 3 : 1;
        } else if (IsHangulCell(s[i])) {
            return 1;
        } else {
            ++i;
        }
    }
    return 0;
}

int LastEngWalk(const CByteReader& s, ptrdiff_t p, ptrdiff_t& budget) {
    const ptrdiff_t len = static_cast<ptrdiff_t>(s.size());
    for (ptrdiff_t i = s[p] == BRL_EXTENSION ? p + 3 : p + 1; i < len;) {
        if (--budget < 0) return kUndecided;
        const BYTE b = s[i];
        if (IsEnglishCell(b) || IsPunctCode(b) ||
            (b == BRL_RESERVATION && (s[i + 1] == 0x80 || s[i + 1] == 0x81))) {
            return 0;
        }
        if (b == BRL_EXTENSION) {
            i += 3;
        } else if (IsHangulCell(b)) {
            return 1;
        } else {
            ++i;
        }
    }
    return 0;
}

int UpperWalk(const CByteReader& s, ptrdiff_t p, ptrdiff_t& budget) {
    for (ptrdiff_t i = std::min<ptrdiff_t>(p, static_cast<ptrdiff_t>(s.size())); i >= 0; --i) {
        if (--budget < 0) return kUndecided;
        if (s[i] == BRL_BLANK) return 0;
        if (i >= 1 && s[i] == ',' && s[i - 1] == ',') return 1;
    }
    return 0;
}

int WordEnglishWalk(const CByteReader& s, ptrdiff_t p, ptrdiff_t& budget) {
    const ptrdiff_t len = static_cast<ptrdiff_t>(s.size());
    // Backwards to the start of the word: wide letters, and English cells only after them.
    bool sawEnglish = false;
    for (ptrdiff_t j = p; j > 0;) {
        if (--budget < 0) return kUndecided;
        const BYTE b = s[j - 1];
        if (b == BRL_BLANK) break;
        if (j >= 3 && IsWideLetter(s, j - 3)) {
            if (sawEnglish) return 0;
            j -= 3;
        } else if (IsEnglishCell(b)) {
            sawEnglish = true;
            --j;
        } else {
            return 0;
        }
    }
    // Forwards to the end of the word: only wide letters, up to a blank or Korean.
    for (ptrdiff_t i = p + 3; i < len;) {
        if (--budget < 0) return kUndecided;
        if (IsWideLetter(s, i)) {
            i += 3;
        } else if (s[i] == BRL_EXTENSION) {
            return 0;
        } else {
            return s[i] == BRL_BLANK || IsHangulCell(s[i]) ? 1 : 0;
        }
    }
    return 1;
}

}  // namespace

template <class Walk>
int CBrailleTransMain::ShortWalk(const CByteReader& s, Walk walk) {
    ptrdiff_t budget = kNoBudget;
    if (!m_cTransBuho.IsIndexedLine(s)) return walk(budget);
    if (m_walkSpentSerial != m_cTransBuho.LineSerial()) {
        m_walkSpentSerial = m_cTransBuho.LineSerial();
        m_walkSpent = 0;
    }
    const ptrdiff_t allowance = kWalkAllowance * static_cast<ptrdiff_t>(s.size());
    budget = std::max(allowance - m_walkSpent, kShortWalk);
    const ptrdiff_t given = budget;
    const int result = walk(budget);
    m_walkSpent += given - std::max<ptrdiff_t>(budget, 0);
    return result;
}

BOOL CBrailleTransMain::IsSpecialChar(int nStartPos, BYTE* pszChars) {
    return CBrailleTransBuho::IsSpecialChar(nStartPos, pszChars);
}

BOOL CBrailleTransMain::IsFirstEng(int nStartPos, BYTE* pszChars, bool bWide) {
    return IsFirstEng(Line(pszChars), nStartPos, bWide);
}

BOOL CBrailleTransMain::IsFirstEng(const CByteReader& s, int nStartPos, bool bWide) {
    const ptrdiff_t len = static_cast<ptrdiff_t>(s.size());
    const ptrdiff_t p = std::max(nStartPos, 0);
    if (p >= len) return false;
    if (!bWide && (!IsEnglishCell(s[p]) || IsMarkerAt(s, p))) return false;
    const int walked = ShortWalk(s, [&](ptrdiff_t& b) { return FirstEngWalk(s, p, b); });
    if (walked != kUndecided) return walked != 0;
    if (WalksOn(s)) {
        const BYTE back = p >= 1 ? WalkAt(p - 1) : 0;
        if (back & kWalkFirstBackEnded) return (back & kWalkFirstBackKorean) != 0;
        const ptrdiff_t i = s[p] == BRL_EXTENSION ? p + 3 : p + 1;
        return i < len && (WalkAt(i) & kWalkFirstAhead) != 0;
    }
    ptrdiff_t unlimited = kNoBudget;
    return FirstEngWalk(s, p, unlimited) != 0;
}

BOOL CBrailleTransMain::IsLastEng(int nStartPos, BYTE* pszChars, bool bWide) {
    return IsLastEng(Line(pszChars), nStartPos, bWide);
}

BOOL CBrailleTransMain::IsLastEng(const CByteReader& s, int nStartPos, bool bWide) {
    const ptrdiff_t len = static_cast<ptrdiff_t>(s.size());
    const ptrdiff_t p = nStartPos;
    if (p < 0 || p >= len) return false;
    if (!bWide && !IsEnglishCell(s[p])) return false;
    const int walked = ShortWalk(s, [&](ptrdiff_t& b) { return LastEngWalk(s, p, b); });
    if (walked != kUndecided) return walked != 0;
    if (WalksOn(s)) {
        const ptrdiff_t i = s[p] == BRL_EXTENSION ? p + 3 : p + 1;
        return i < len && (WalkAt(i) & kWalkLastAhead) != 0;
    }
    ptrdiff_t unlimited = kNoBudget;
    return LastEngWalk(s, p, unlimited) != 0;
}

BOOL CBrailleTransMain::IsNumberSign(BYTE* pszChars, int pCurrX) {
    return IsNumberSign(Line(pszChars), pCurrX);
}

BOOL CBrailleTransMain::IsNumberSign(const CByteReader& s, int pCurrX) {
    const ptrdiff_t x = pCurrX;
    if (x < 0) return false;
    if (x == 0) return true;
    const BYTE ch = s[x - 1];
    const BYTE pc = s[x - 2];
    const bool chPunct = IsPunctCode(ch) || IsAsciiPunct(ch);

    // A number after a middle dot that follows a number goes on without a sign.
    if (x >= 4 && s[x - 3] == BRL_EXTENSION && s[x - 2] == 0xA1 && s[x - 1] == 0xA4 &&
        IsDigitCode(s[x - 4])) {
        return false;
    }
    // Anything but a mark, a digit or the Korean number sign in front breaks the run of digits, so
    // a new sign is needed.
    if (!chPunct && !IsDigitCode(ch) && ch != BRL_KOREAN_NUMSIGN) return true;
    if (x >= 2 && IsDigitCode(pc) && IsAddNumberSignAfterBuho(ch)) return true;
    if (x == 1 && chPunct) return true;
    if (x >= 2 && chPunct && !IsDigitCode(pc)) return true;
    // A wide code stands directly in front. Its last byte came this far only because it looked
    // like one of the bytes tested above.
    if (x >= 3 && s[x - 3] == BRL_EXTENSION) return true;
    // The same wide code, with a single punctuation code between it and the number.
    if (IsPunctCode(ch) && x >= 4 && s[x - 4] == BRL_EXTENSION) return true;
    return false;
}

// Marks that join the parts of one number, as in 1,234 or 12:30, give false. Digits give false as
// well, and everything else gives true.
BOOL CBrailleTransMain::IsAddNumberSignAfterBuho(int ch) {
    switch (ch) {
        case 0x8B:  // comma
        case 0x8C:  // hyphen
        case 0x8D:  // full stop
        case 0x8F:  // colon
        case ',':
        case '-':
        case '.':
        case ':':
            return false;
        default:
            return !IsDigitCode(static_cast<unsigned>(ch));
    }
}

namespace {

// English punctuation marks that end an English passage: the cell, the display grade it needs
// (-1 any), its punctuation code and the Korean-braille cells it takes (null: none).
struct LogicPun {
    char cell;
    int grade;
    BYTE code;
    const wchar_t* cells;
};
// Each cell has just one row, so the first match settles the result. Rows without cells leave the
// caller's string as it was.
const LogicPun kLogicPuns[] = {
    {'"', 1, 0x94, L"8"},     {'\'', -1, 0x86, nullptr}, {'-', -1, 0x8C, nullptr},
    {'/', 0, 0x8E, L"_/"},    {'0', 1, 0x81, L"8"},      {'1', -1, 0x8B, L"\""},
    {'2', -1, 0x90, L";2"},   {'3', -1, 0x8F, L"\"1"},   {'4', -1, 0x8D, L"4"},
    {'.', -1, 0x8D, nullptr}, {'6', -1, 0x80, L"6"},     {'7', -1, 0x88, nullptr},
    {'8', 1, 0x94, L"8"},     {'_', 1, 0x9A, L"__"},     {'`', 1, 0x95, L"_`"},
    {'~', 1, 0x99, L"_~"},
};

}  // namespace

TCHAR CBrailleTransMain::IsLogicPun(int nStartPos, BYTE* pszChars, std::wstring& sLogic) {
    return IsLogicPun(Line(pszChars), nStartPos, sLogic);
}

// Returns the punctuation code, or 0 if the cell is no such mark in the current grade. The cell 0
// gives 0x81 and the text 8 in grade 1, but 0 in grade 2. sLogic is written only when the row has
// cells, so a caller must not read an old value from it.
TCHAR CBrailleTransMain::IsLogicPun(const CByteReader& s, int nStartPos, std::wstring& sLogic) {
    const ptrdiff_t q = nStartPos;
    if (q < 0 || static_cast<size_t>(q) >= s.size()) return 0;
    const BYTE cell = s[q];
    const BYTE before = s[q - 1];
    const bool contracted = m_nDisplayGradeofBrl == 1;
    for (const LogicPun& mark : kLogicPuns) {
        if (static_cast<BYTE>(mark.cell) != cell) continue;
        if (mark.grade >= 0 && m_nDisplayGradeofBrl != static_cast<UINT>(mark.grade)) return 0;
        // A closing single quotation mark after `7`; an apostrophe written `,8`.
        if (cell == '\'' && q > 0 && contracted && before == '7') return 0x98;
        // The grade test comes first, so this applies in grade 1 only. It also returns before
        // sLogic is set.
        if (cell == '8' && q > 0 && before == ',') return 0x86;
        if (mark.cells != nullptr) sLogic = mark.cells;
        return mark.code;
    }
    return 0;
}

BOOL CBrailleTransMain::CheckUpper(HANPCHAR szInput, int p) {
    return CheckUpper(Line(szInput), p);
}

BOOL CBrailleTransMain::CheckUpper(const CByteReader& s, int p) {
    if (p < 0) return false;
    const int walked = ShortWalk(s, [&](ptrdiff_t& b) { return UpperWalk(s, p, b); });
    if (walked != kUndecided) return walked != 0;
    if (WalksOn(s)) {
        return (WalkAt(std::min<ptrdiff_t>(p, static_cast<ptrdiff_t>(s.size()))) & kWalkUpper) != 0;
    }
    ptrdiff_t unlimited = kNoBudget;
    return UpperWalk(s, p, unlimited) != 0;
}

namespace {

// Archaic Hangul letters of the compatibility jamo row (0xD6 0xA4 x).
bool IsArchaicJamo(const CByteReader& s, ptrdiff_t i) {
    if (s[i] != BRL_EXTENSION || s[i + 1] != 0xA4) return false;
    const BYTE x = s[i + 2];
    return InRange(x, 0xD6, 0xEF) || InRange(x, 0xF1, 0xF4) || x == 0xF6 || x == 0xFD || x == 0xFE;
}

}  // namespace

BOOL CBrailleTransMain::CheckWord(HANPCHAR szInput, int p, int nLen) {
    return CheckWord(Line(szInput, nLen), p);
}

BOOL CBrailleTransMain::CheckWord(const CByteReader& s, int p) {
    const ptrdiff_t len = static_cast<ptrdiff_t>(s.size());
    if (p < 0) return true;
    if (p < len && s[p] != BRL_BLANK && m_cTransBuho.IsIndexedLine(s)) {
        // The answer is the same for every byte of the word: kept for the word last asked.
        WordAnswer& w = m_wordAnswer;
        if (w.serial != m_cTransBuho.LineSerial() || p < w.first || p > w.last) {
            ptrdiff_t first = p;
            while (first > 0 && s[first - 1] != BRL_BLANK) --first;
            ptrdiff_t last = p;
            while (last + 1 < len && s[last + 1] != BRL_BLANK) ++last;
            bool plain = true;
            for (ptrdiff_t i = first; i <= last && plain; ++i) plain = !IsArchaicJamo(s, i);
            w = {m_cTransBuho.LineSerial(), first, last, plain};
        }
        return w.plain;
    }
    for (ptrdiff_t i = std::min<ptrdiff_t>(p, len - 1); i >= 0 && s[i] != BRL_BLANK; --i) {
        if (IsArchaicJamo(s, i)) return false;
    }
    // Nothing follows a position at or past the end (where p + 1 could overflow).
    for (ptrdiff_t i = p < len ? static_cast<ptrdiff_t>(p) + 1 : len; i < len && s[i] != BRL_BLANK;
         ++i) {
        if (IsArchaicJamo(s, i)) return false;
    }
    return true;
}

BOOL CBrailleTransMain::CheckWordEnglish(HANPCHAR szInput, int p, int nLen) {
    return CheckWordEnglish(Line(szInput, nLen), p);
}

BOOL CBrailleTransMain::CheckWordEnglish(const CByteReader& s, int p) {
    const ptrdiff_t len = static_cast<ptrdiff_t>(s.size());
    if (p < 0) return false;
    const int walked = ShortWalk(s, [&](ptrdiff_t& b) { return WordEnglishWalk(s, p, b); });
    if (walked != kUndecided) return walked != 0;
    if (p <= len && WalksOn(s)) {
        if (WalkAt(p) & kWalkWordBack) return false;
        const ptrdiff_t i = static_cast<ptrdiff_t>(p) + 3;
        return i >= len || (WalkAt(i) & kWalkWordAhead) != 0;
    }
    ptrdiff_t unlimited = kNoBudget;
    return WordEnglishWalk(s, p, unlimited) != 0;
}

BOOL CBrailleTransMain::CheckEngPrevWide(HANPCHAR szInput, int p, int nLen) {
    return CheckEngPrevWide(Line(szInput, nLen), p);
}

// The wide code must end right before p, so it needs three bytes there.
BOOL CBrailleTransMain::CheckEngPrevWide(const CByteReader& s, int p) {
    return p > 2 && (IsWideLetter(s, p - 3) || IsWideGreek(s, p - 3));
}

BOOL CBrailleTransMain::CheckEngNextWide(HANPCHAR szInput, int p, int nLen) {
    return CheckEngNextWide(Line(szInput, nLen), p);
}

// The cell at p is one byte long, so the wide code would start at p + 1. The size test makes sure
// that all three of its bytes lie in the line: p = 0 needs at least 4 bytes.
BOOL CBrailleTransMain::CheckEngNextWide(const CByteReader& s, int p) {
    return p >= 0 && static_cast<size_t>(p) + 3 < s.size() &&
           (IsWideLetter(s, p + 1) || IsWideGreek(s, p + 1));
}

BOOL CBrailleTransMain::CheckEngPrevWideContinue(HANPCHAR szInput, int p) {
    return CheckEngPrevWideContinue(Line(szInput), p);
}

// Like CheckEngPrevWide, but printable ASCII and the full stop code 0x8D may lie between the wide
// code and p. Any other byte ends the search with false.
BOOL CBrailleTransMain::CheckEngPrevWideContinue(const CByteReader& s, int p) {
    for (ptrdiff_t i = p; i > 0;) {
        if (i >= 3 && (IsWideLetter(s, i - 3) || IsWideGreek(s, i - 3))) return true;
        const BYTE b = s[i - 1];
        if (!(InRange(b, 0x20, 0x7E) || b == 0x8D)) return false;
        --i;
    }
    return false;
}

// --- Display reading and word wrap --------------------------------------------------------------

namespace {

CByteReader DisplayLine(const BYTE* s) {
    return Line(s);
}

}  // namespace

// The caller owns the returned zero-terminated string and must release it with delete[]. If
// reading fails, the string is empty.
char* CBrailleTransMain::TransForwardReadData(BYTE* szInput, int& nStartPos, int nLineLength) {
    std::string text;
    try {
        CBrailleDisplay display(*this, DisplayLine(szInput), nLineLength);
        text = display.ReadUnit(nStartPos);
    } catch (const std::exception&) {
        text.clear();
    }
    char* out = new char[text.size() + 1];
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

int CBrailleTransMain::TransForwardReadDisplay(const BYTE* szInput, BYTE* szOutput,
                                               int nOutputSize) {
    return TransForwardReadDisplay2(szInput, 0, -1, szOutput, nOutputSize);
}

int CBrailleTransMain::TransForwardReadDisplay2(const BYTE* szInput, int nStartSavePos, int nEndPos,
                                                BYTE* szOutput, int nOutputSize) {
    // Without room for output the walk still takes effect: its markers open and close passages.
    if (szInput == nullptr) return 0;
    CStopScope call(StopSignal());
    int result = 0;
    try {
        CBrailleDisplay display(*this, DisplayLine(szInput));
        if (display.size() > 0) {
            const int end = nEndPos == -1 ? display.size() : nEndPos;
            CBrailleDisplay::Walk walk;
            std::string& bytes = m_displayScratch.bytes;
            display.ReadRangeBytes(walk, nStartSavePos, end, bytes);
            // A stopped reading is cut short: nothing of it is written.
            if (!call.Finish() && szOutput != nullptr && nOutputSize > 0) {
                const size_t count = std::min(bytes.size(), static_cast<size_t>(nOutputSize));
                if (count > 0) std::memcpy(szOutput, bytes.data(), count);
                result = static_cast<int>(count);
            }
        }
    } catch (const std::exception&) {
        result = 0;
    }
    m_displayScratch.Trim(kKeepScratch);
    ReleaseIfLarge(m_walkMarks, kKeepScratch);
    return result;
}

void CBrailleTransMain::GetDisplaySize(CPoint ptStart, CPoint& ptEnd, int icnt, HANPCHAR pszChars,
                                       int iLen) {
    try {
        CBrailleDisplay(*this, DisplayLine(pszChars)).Measure(ptStart, ptEnd, icnt, iLen);
    } catch (const std::exception&) {
        // On failure the end lies one column before the start, which is an empty range: start 5
        // gives end 4. INT_MIN is kept because subtracting from it would overflow.
        ptEnd =
            CPoint(ptStart.x == -1 || ptStart.x == INT_MIN ? ptStart.x : ptStart.x - 1, ptStart.y);
    }
}

// A failure looks the same as finding no line: the result is false and ptEnd is (-1, -1).
BOOL CBrailleTransMain::GetWordWrapSize(CPoint ptStart, CPoint& ptEnd, int icnt, HANPCHAR pszChars,
                                        int iLen) {
    try {
        return CBrailleDisplay(*this, DisplayLine(pszChars)).NextLine(ptStart, ptEnd, icnt, iLen);
    } catch (const std::exception&) {
        ptEnd = m_ptNull;
        return false;
    }
}

std::wstring CBrailleTransMain::AutoWordWrap(HANPCHAR pszChars) {
    std::wstring lines;
    WrapInto(pszChars, lines);
    return lines;
}

void CBrailleTransMain::AutoWordWrap(HANPCHAR pszChars, BYTE* szOutput, int nOutputSize) {
    if (pszChars == nullptr || szOutput == nullptr || nOutputSize <= 0) return;
    CStopScope call(StopSignal());
    std::string& lines = m_displayScratch.lines;
    WrapInto(pszChars, lines);
    // Stopped lines are cut short: nothing of them is written.
    if (!call.Finish())
        std::memcpy(szOutput, lines.data(),
                    std::min(lines.size(), static_cast<size_t>(nOutputSize)));
    m_displayScratch.Trim(kKeepScratch);
    ReleaseIfLarge(m_walkMarks, kKeepScratch);
}

template <class Lines>
void CBrailleTransMain::WrapInto(HANPCHAR pszChars, Lines& lines) {
    lines.clear();
    if (pszChars == nullptr) return;
    size_t len = std::strlen(reinterpret_cast<const char*>(pszChars));
    for (int i = 0; i < 2 && len > 0 && IsLineBreak(pszChars[len - 1]); ++i) pszChars[--len] = 0;
    try {
        WrapLines(pszChars, len, lines, nullptr);
    } catch (const std::exception&) {
        lines.clear();
    }
}

template <class Lines>
void CBrailleTransMain::WrapLines(const BYTE* code, size_t n, Lines& lines, UnitLog* units) {
    // A count above INT_MAX, set from a negative int, counts as 1 as well.
    const int cells =
        m_nCellCount > static_cast<UINT>(INT_MAX) ? 1 : static_cast<int>(m_nCellCount);
    CBrailleDisplay reader(*this, CByteReader(code, n));
    reader.SetUnitLog(units);
    reader.Wrap(cells, lines);
}

// --- Operations of the reentrant interface ---------------------------------------------------

void CBrailleTransMain::Utf8ToKsc(const char* utf8, size_t n, std::string& ksc,
                                  std::vector<uint32_t>* charOfByte) {
    ksc.clear();
    if (charOfByte != nullptr) charOfByte->clear();
    // Mostly at most one byte per byte of UTF-8 (a decomposition may give more): reserved, the
    // buffers mostly grow without copying.
    ksc.reserve(n);
    if (charOfByte != nullptr) charOfByte->reserve(n);
    Utf8ToKscText(utf8, n, ksc, charOfByte, nullptr, &StopSignal());
}

bool CBrailleTransMain::ForwardKsc(const std::string& ksc, size_t nChars, std::string& code,
                                   StepLog* steps) {
    code.clear();
    if (ksc.empty()) return true;
    CTransmain& driver = *m_cTranslate.m_pTransmain;
    size_t size = kForwardFactor * std::max<size_t>(nChars, 1) + 1;
    // Mostly an entry per source byte at most.
    if (steps != nullptr) steps->reserve(ksc.size() + 1);
    for (;;) {
        if (steps != nullptr) steps->clear();
        driver.m_pStepLog = steps;
        // Not zeroed: the translator keeps its output zero-terminated, and pages that the
        // braille does not reach are never touched.
        if (m_nCodeSize < size) {
            m_code.reset();
            m_code.reset(new BYTE[size]);
            m_nCodeSize = size;
        }
        const int reached = m_cTranslate.Translate(ksc.data(), ksc.size(), m_code.get(), size);
        driver.m_pStepLog = nullptr;
        const bool whole = reached >= 0 && static_cast<size_t>(reached) >= ksc.size();
        const bool stopped = !whole && driver.StopRequested();
        if (whole || stopped || size > SIZE_MAX / 2) {
            const char* braille = reinterpret_cast<const char*>(m_code.get());
            code.assign(braille, strnlen(braille, size));
            TrimScratch(kKeepScratch);
            return !stopped;
        }
        size *= 2;  // the braille did not fit
    }
}

void CBrailleTransMain::BackwardUtf8(const BYTE* code, size_t n, std::string& text) {
    text.clear();
    if (n == 0) return;
    if (n > SIZE_MAX / kBackwardFactor) throw std::bad_alloc();
    m_cRevTrans.RevTrans(CByteReader::FromBounded(code, n), m_text, kBackwardFactor * n);
    AppendKscAsUtf8(m_text.data(), strnlen(m_text.data(), m_text.size()), text, &StopSignal());
    TrimScratch(kKeepScratch);
}

void CBrailleTransMain::ReadDisplay(const BYTE* code, size_t n, std::string& display,
                                    UnitLog* units) {
    display.clear();
    if (units != nullptr) units->clear();
    m_bMath = false;
    m_bUndefined = false;
    if (n == 0) return;
    // At most a unit per byte: reserved, the log grows without copying (or a pause for a stop).
    if (units != nullptr) units->reserve(n);
    CBrailleDisplay reader(*this, CByteReader(code, n));
    reader.SetUnitLog(units);
    CBrailleDisplay::Walk walk;
    reader.ReadRangeBytes(walk, 0, reader.size(), display);
    m_displayScratch.Trim(kKeepScratch);
    ReleaseIfLarge(m_walkMarks, kKeepScratch);
}

void CBrailleTransMain::WrapCode(const BYTE* code, size_t n, std::string& lines, UnitLog* units) {
    lines.clear();
    if (units != nullptr) units->clear();
    m_bMath = false;
    m_bUndefined = false;
    for (int i = 0; i < 2 && n > 0 && IsLineBreak(code[n - 1]); ++i) --n;
    if (n == 0) return;  // no line at all
    // At most a unit per byte and a line break after each.
    if (units != nullptr) units->reserve(2 * n);
    WrapLines(code, n, lines, units);
    m_displayScratch.Trim(kKeepScratch);
    ReleaseIfLarge(m_walkMarks, kKeepScratch);
}
