#include "RevTransMain.h"

#include <algorithm>
#include <iterator>

#include "Ksc5601Tables.h"

CRevTransMain::CRevTransMain()
    : m_CurrWord(CRevTransEng::kCurrWordSize), m_ConvWord(CRevTransEng::kConvWordSize) {
    // Both translators keep a raw pointer back to this object, so it must stay at its address for
    // as long as they are used.
    m_cRevTransEng.SetRevTransmain(this);
    m_cRevTransHan.SetRevTransmain(this);
    // TransMain leaves these four values alone, so what the setters put here holds for all later
    // translations.
    info.grade = 1;
    info.bMath = false;
    info.bUndefinedChar = false;
    info.bReTransMath = false;
}

CRevTransMain::~CRevTransMain() = default;

int CRevTransMain::TransMain(const CByteReader& src, CByteWriter& des) {
    // The modes and the previous-item state start afresh on each call, so nothing from an earlier
    // text affects the first item of this one.
    info.glomode = 1;
    info.locmode = 1;
    info.prevproc = PREV_START;
    info.prevchar = 0;
    return Translate(src, des, &info);
}

// The tests run in order and the first match wins: the Hangul test precedes the number test, and
// '#' is settled as a number before the English and punctuation tests see it.
int CRevTransMain::FindCharType(const CByteReader& src, size_t srcindex) {
    const BYTE c = src[static_cast<ptrdiff_t>(srcindex)];
    if (IsHangulCell(c)) return REV_HANGUL;
    if (c == '#' || IsDigitCode(c) || c == BRL_KOREAN_NUMSIGN) return REV_NUMBER;
    if (IsEnglishCell(c)) return REV_ENGLISH;
    if (IsPunctCode(c)) return REV_PUNCT;
    if (c == BRL_BLANK || c == BRL_SEPARATOR) return REV_SPACE;
    if (IsLineBreak(c)) return REV_PARAGRAPH;
    if (IsControlByte(c)) return REV_CONTROL;
    switch (c) {
        case BRL_RESERVATION:
            return REV_RESERVATION;
        case BRL_EXTENSION:
            return REV_EXTENSION;
        case BRL_ATSIGN:
            return REV_ATSIGN;
        case BRL_UNDEFINED:
            return REV_UNDEFINED;
        default:
            return REV_NONE;
    }
}

std::wstring CRevTransMain::GetUndefString(int ch) {
    if (ch == BRL_BLANK) return L"0";
    const int key = CharToKeyValue(static_cast<unsigned>(ch));
    if (key < 0) return std::wstring();
    static const struct {
        int bit;
        wchar_t digit;
    } kDots[] = {{KEY_DOT1, L'1'}, {KEY_DOT2, L'2'}, {KEY_DOT3, L'3'},
                 {KEY_DOT4, L'4'}, {KEY_DOT5, L'5'}, {KEY_DOT6, L'6'}};
    // The key is a bit mask with one bit per dot. The table is in ascending order, so dots 1, 2
    // and 5 give "125".
    std::wstring dots;
    for (const auto& d : kDots) {
        if (key & d.bit) dots += d.digit;
    }
    return dots;
}

int CRevTransMain::TransSpace(const CByteReader& src, CByteWriter& des, passinfo* pInfo) {
    int used = 0;
    // A separator is consumed without output: blank, separator, blank writes two blanks and
    // returns 3. A blank that does not fit leaves the loop before it is counted.
    for (BYTE c; (c = src[used]) == BRL_BLANK || c == BRL_SEPARATOR; ++used) {
        if (c == BRL_BLANK && !des.Put(BRL_BLANK)) break;
    }
    if (used > 0) {
        pInfo->prevproc = PREV_SPACE;
        pInfo->prevchar = static_cast<int8_t>(src[used - 1]);
    }
    return used;
}

int CRevTransMain::TransParagraph(const CByteReader& src, CByteWriter& des, passinfo* pInfo) {
    int used = 0;
    while (IsLineBreak(src[used]) && des.Put(src[used])) ++used;
    if (used > 0) {
        pInfo->prevproc = PREV_START;
        // A line break ends a local mode by returning to the global one.
        pInfo->locmode = pInfo->glomode;
        pInfo->prevchar = static_cast<int8_t>(src[used - 1]);
    }
    return used;
}

int CRevTransMain::TransControlCom(const CByteReader& src, CByteWriter& des, passinfo* pInfo) {
    int used = 0;
    while (IsControlByte(src[used]) && des.Put(src[used])) ++used;
    // prevproc keeps its value, so control bytes do not hide the kind of item before them.
    if (used > 0) pInfo->prevchar = static_cast<int8_t>(src[used - 1]);
    return used;
}

BOOL CRevTransMain::IsPrevEnglish() const {
    int back;
    if (info.prevproc == PREV_PUNCT) {
        back = 3;
    } else if (info.prevproc == PREV_SPACE) {
        back = 2;
    } else {
        return false;
    }
    // With a run starting at index 5 after a space, index 3 is examined, just before the space at
    // 4; after punctuation it is index 2, leaving two bytes between. The guard keeps the index
    // from going negative near the start of the input.
    if (prevSrcIndex < back) return false;
    return IsAsciiLetter(prevSrcChars[prevSrcIndex - back]);
}

int CRevTransMain::RunChain(Step first, const CByteReader& at, CByteWriter& des, passinfo* pInfo) {
    // The loop relies on the declaration order of Step. Entering at STEP_SPACE, for example, never
    // offers the position to punctuation or numbers.
    for (int step = first; step <= STEP_EXTENSION; ++step) {
        int used = 0;
        switch (step) {
            case STEP_PUNCT:
                used = m_cRevTransPun.TransBuho(at, des, pInfo);
                break;
            case STEP_NUMBER:
                used = m_cRevTransNum.TransNumber(at, des, pInfo);
                break;
            case STEP_SPACE:
                used = TransSpace(at, des, pInfo);
                break;
            case STEP_PARA:
                used = TransParagraph(at, des, pInfo);
                break;
            case STEP_CONTROL:
                used = TransControlCom(at, des, pInfo);
                break;
            case STEP_RESERVATION:
                used = m_cRevTransRevservation.TransRev(at, des, pInfo);
                break;
            case STEP_EXTENSION:
                used = static_cast<int>(m_cRevTransPun.transExtCode(at, des, pInfo));
                break;
        }
        if (used > 0) return used;
        // With a full writer, 0 may mean lack of room and not a refusal, so later translators are
        // not tried.
        if (des.full()) return 0;
    }
    return 0;
}

int CRevTransMain::TransUndefined(const CByteReader& src, size_t i, CByteWriter& des,
                                  passinfo* pInfo) {
    // Without the opening byte this is no block, and the marker alone is consumed with no output.
    if (src[static_cast<ptrdiff_t>(i) + 1] != BRL_UNDEFINED_OPEN) return 1;
    const bool spaced = pInfo->bUndefinedChar;
    const size_t len = src.size();
    // Two cells with dots 125 and 12 come out as ^125,12^ here; in spaced form the cells read "1 2
    // 5, 1 2" without carets.
    if (!spaced) des.Put('^');
    size_t m = spaced ? i : i + 2;
    static const BYTE kSeparator[4] = {BRL_UNDEFINED, BRL_UNDEFINED_CLOSE, BRL_UNDEFINED,
                                       BRL_UNDEFINED_OPEN};
    while (m < len) {
        const BYTE c = src[static_cast<ptrdiff_t>(m)];
        if (c >= 0x21 && c <= 0x7E) {
            const std::wstring dots = GetUndefString(c);
            for (size_t k = 0; k < dots.size(); ++k) {
                des.Put(BYTE(dots[k]));
                if (spaced && k + 1 < dots.size()) des.Put(' ');
            }
        } else if (c == BRL_BLANK) {
            des.Put('0');
        }
        // The four-byte separator begins with the same two bytes as the closing mark, so it must
        // be tested first or a block would end after its first cell. A block without a closing
        // mark runs to the end of the input.
        if (src.StartsWith(m, kSeparator, 4)) {
            des.PutString(spaced ? ", " : ",");
            m += 4;
        } else if (src.StartsWith(m, kSeparator, 2)) {
            m += 2;
            break;
        } else {
            ++m;
        }
    }
    if (!spaced) {
        des.Put('^');
        pInfo->prevproc = PREV_PUNCT;
    }
    return static_cast<int>((m < len ? m : len) - i);
}

int CRevTransMain::Translate(const CByteReader& src, CByteWriter& des, passinfo* pInfo) {
    const size_t len = src.size();
    size_t srcindex = 0;
    m_cRevTransEng.EngInit();
    // The English translator reads its buffers only up to the lengths it wrote in the call.
    m_CurrWord[0] = 0;
    m_ConvWord[0] = 0;
    std::fill(std::begin(m_strIndex), std::end(m_strIndex), 0);
    prevSrcChars = src;
    prevDesChars = &des;

    while (srcindex < len && !des.full()) {
        // A single 0x01 is stepped over; a second one is then read as a control byte.
        if (src[static_cast<ptrdiff_t>(srcindex)] == 0x01 && ++srcindex >= len) break;
        const CByteReader at = src.From(srcindex);
        const BYTE c = at[0];
        int used = 0;
        bool chain = true;
        Step first = STEP_PUNCT;
        if (CRevTransPun::IsThreeComma(at)) {
            first = STEP_PUNCT;
        } else {
            switch (FindCharType(src, srcindex)) {
                case REV_HANGUL:
                    used = m_cRevTransHan.TransHangle(at, des, pInfo);
                    if (used == 0) used = 1;  // a cell no syllable starts with is dropped
                    chain = false;
                    break;
                case REV_ENGLISH:
                    prevSrcIndex = static_cast<int>(srcindex);
                    prevDesIndex = static_cast<int>(des.size());
                    used = m_cRevTransEng.TransEnglish(at, des, pInfo, m_CurrWord.data(),
                                                       m_ConvWord.data(), m_strIndex);
                    chain = used == 0;
                    break;
                case REV_PUNCT:
                    first = STEP_PUNCT;
                    break;
                case REV_NUMBER:
                    first = STEP_NUMBER;
                    break;
                case REV_SPACE:
                    first = STEP_SPACE;
                    break;
                case REV_PARAGRAPH:
                    first = STEP_PARA;
                    break;
                case REV_CONTROL:
                    first = STEP_CONTROL;
                    break;
                case REV_RESERVATION:
                    first = STEP_RESERVATION;
                    break;
                case REV_EXTENSION:
                    first = STEP_EXTENSION;
                    break;
                case REV_ATSIGN:
                    if (des.Put('@')) {
                        pInfo->prevchar = static_cast<int8_t>(PunctCode('@'));
                        pInfo->prevproc = PREV_PUNCT;
                        used = 1;
                    }
                    chain = false;
                    break;
                case REV_UNDEFINED:
                    used = TransUndefined(src, srcindex, des, pInfo);
                    chain = false;
                    break;
                default:
                    chain = false;
                    break;
            }
        }
        if (chain) used = RunChain(first, at, des, pInfo);
        if (des.full()) break;
        if (used == 0) {
            // Skip rule: nothing written; a byte with bit 7 set takes the next byte along.
            pInfo->prevchar = static_cast<int8_t>(c);
            used = c >= 0x80 ? 2 : 1;
        }
        srcindex += static_cast<size_t>(used);
    }
    return static_cast<int>(srcindex < len ? srcindex : len);
}

// Translate reads one item at a time and classes it by its first byte. An extension code
// (0xD6 b1 b2) takes three bytes, the ASCII-start reservation 0xD5 0x80 two, and an
// undefined-cell block 0xD8 0x84 ... 0xD8 0x85 runs to its closing marker (0xD8 0x85 0xD8 0x84
// inside it separates cells) or the end, reading only cells 0x20-0x7E. Line breaks go as a
// run, and so do other control bytes (0x01 among them). A 0x01 where an item would start is
// stepped over. A byte of no class is skipped, and when it has bit 7 set the byte after it goes
// too. Every other byte starts an item that its translator reads; what those translators drop
// in context (a lone indicator cell, say) is not looked for.
void CRevTransMain::FindUnread(const CByteReader& src, std::vector<UnreadCode>& unread) {
    const size_t n = src.size();
    const auto at = [&src](size_t i) { return src[static_cast<ptrdiff_t>(i)]; };
    for (size_t i = 0; i < n;) {
        if (at(i) == 0x01) {
            unread.push_back({i, UnreadCode::kSteppedOver, 1});
            if (++i >= n) break;
        }
        const BYTE c = at(i);
        switch (FindCharType(src, i)) {
            case REV_NONE: {
                const bool withNext = c >= 0x80 && i + 1 < n;
                unread.push_back({i, UnreadCode::kNoCode, withNext ? 2 : 1});
                i += c >= 0x80 ? 2 : 1;
                break;
            }
            case REV_EXTENSION:
                // Its two bytes are copied as a character.
                if (n - i < 3)
                    unread.push_back({i, UnreadCode::kCutShort, 0});
                else if (at(i + 1) < 0x80 || KscCodePoint(at(i + 1) << 8 | at(i + 2)) == 0)
                    unread.push_back({i, UnreadCode::kNoCharacter, 0});
                i += 3;
                break;
            case REV_PARAGRAPH:
                while (IsLineBreak(at(i))) ++i;
                break;
            case REV_CONTROL:
                while (IsControlByte(at(i))) ++i;
                break;
            case REV_RESERVATION:
                i += at(i + 1) == 0x80 ? 2 : 1;
                break;
            case REV_UNDEFINED:
                if (at(i + 1) != BRL_UNDEFINED_OPEN) {
                    unread.push_back({i, UnreadCode::kNoBlock, 1});
                    ++i;
                    break;
                }
                for (i += 2; i < n;) {
                    const bool marker = at(i) == BRL_UNDEFINED && at(i + 1) == BRL_UNDEFINED_CLOSE;
                    if (marker && at(i + 2) == BRL_UNDEFINED && at(i + 3) == BRL_UNDEFINED_OPEN) {
                        i += 4;
                    } else if (marker) {
                        i += 2;
                        break;
                    } else {
                        if (at(i) < 0x20 || at(i) > 0x7E)
                            unread.push_back({i, UnreadCode::kInBlock, 1});
                        ++i;
                    }
                }
                break;
            default:
                ++i;
                break;
        }
    }
}
