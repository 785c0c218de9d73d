#include "Transmain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CTransmain::CTransmain() {
    NewTransEng.SetTransmain(this);
    NewTransNum.SetTransmain(this);
    NewTranspun.SetTransmain(this);
    NewTransHan.SetTransmain(this);
    // Both marks are plain five-byte arrays without a terminating zero, so they are compared by
    // sizeof and never as C strings.
    const char opener[5] = {28, 'c', 'b', 'i', 31};
    const char closer[5] = {28, 't', 'x', 'i', 31};
    std::memcpy(cbi, opener, sizeof cbi);
    std::memcpy(txi, closer, sizeof txi);
    // Until the first SetOption: contracted, edit-braille mode on.
    m_info.grade = 1;
    m_info.dwFlags = 1;
    m_info.glomode = m_info.locmode = 1;
}

CTransmain::~CTransmain() = default;

// One value serves as both grade and flag word. Edit-braille mode goes back on, so SetEditBrl(0)
// has to come after this call to last.
void CTransmain::SetOption(DWORD dwFlags) {
    m_info.dwFlags = dwFlags;
    m_info.grade = static_cast<int>(dwFlags);
    m_nEditBrl = 1;
}

// Resets the context of the preceding text but leaves grade and dwFlags alone, so options set once
// hold for later translations.
void CTransmain::inittrans(passinfo* info) {
    info->glomode = 1;
    info->flags = 0;
    info->prevproc = PREV_START;
    info->prevchar = 0;
    info->locmode = 1;
    info->bMath = false;
    info->bUndefinedChar = false;
    info->bMathStart = false;
}

int CTransmain::TransMain(const CByteReader& src, CByteWriter& des) {
    inittrans(&m_info);
    return static_cast<int>(translate(src, des, &m_info));
}

void CTransmain::SetMode(UINT nMode, passinfo* info) {
    info->locmode = info->glomode = nMode != 0 ? 1 : 0;
}

unsigned long CTransmain::TransMode(const CByteReader&, CByteWriter&, passinfo* info) {
    info->locmode = info->glomode = info->locmode ? 0 : 1;
    return 0;
}

int CTransmain::charscomp(char ch, const char* string) {
    if (!string) return 0;
    for (; *string; ++string) {
        if (*string == ch) return 1;
    }
    return 0;
}

void CTransmain::stradd(CByteWriter& buf, unsigned long* index, const BYTE* str) {
    if (str) buf.PutString(reinterpret_cast<const char*>(str));
    if (index) *index = buf.size();
}

void CTransmain::setflag(passinfo* info, int flag, char status) {
    if (status)
        info->flags |= flag;
    else
        info->flags &= ~flag;
}

// --- Dispatch ------------------------------------------------------------------------------

unsigned long CTransmain::translate(const CByteReader& src, CByteWriter& des, passinfo* info) {
    m_bLabelerModeStart = false;
    m_bFormatterStartC1 = m_bFormatterStartTI = m_bFormatterStartTAT = false;
    prevSrcChars = src;
    prevDesChars = &des;
    prevSrcIndex = prevDesIndex = 0;
    m_pHangleParaSrc = nullptr;
    m_nHangleParaLen = 0;
    const unsigned long reached = Dispatch(src, des, info);
    // The views belong to the caller: keep none beyond the call.
    prevSrcChars = CByteReader();
    prevDesChars = nullptr;
    return reached;
}

unsigned long CTransmain::Dispatch(const CByteReader& src, CByteWriter& des, passinfo* info) {
    if (src[0] == 0) return 0;

    size_t i = 0;
    for (;;) {
        srccount = descount = 0;
        if (StopRequested()) return i;

        const BYTE b = src[i];
        if (m_bLabeler && (b == '{' || (b == '}' && m_bLabelerModeStart))) {
            m_bLabelerModeStart = b == '{';
            ++i;
            if (src[i] == 0) return i;
            continue;
        }

        const size_t stepSrc = i;
        const size_t stepDes = des.size();
        const size_t logMark = m_pStepLog != nullptr ? m_pStepLog->size() : 0;
        if (m_pStepLog != nullptr)
            m_pStepLog->emplace_back(static_cast<uint32_t>(stepSrc),
                                     static_cast<uint32_t>(stepDes));
        const CByteReader here = src.From(i);
        bool taken = false;
        switch (FindCharType(here, info)) {
            case CHAR_HANGUL:
                prevSrcIndex = static_cast<int>(i);
                prevDesIndex = static_cast<int>(des.size());
                taken = NewTransHan.transhangul(here, des, info) != 0 && srccount > 0;
                if (!taken) taken = WriteAtSign(des, info);
                break;
            case CHAR_ENGLISH:
                prevSrcIndex = static_cast<int>(i);
                prevDesIndex = static_cast<int>(des.size());
                taken =
                    NewTransEng.transenglish(here, des, info, prevDesIndex) != 0 && srccount > 0;
                if (!taken) taken = RunChain(STEP_PUNCT, src, i, des, info);
                break;
            case CHAR_PUNCT:
                if (FullStopDropped(src, i, des, info)) {
                    srccount = 1;
                    taken = true;
                } else {
                    taken = RunChain(STEP_PUNCT, src, i, des, info);
                }
                break;
            case CHAR_DIGIT:
                taken = RunChain(STEP_NUMBER, src, i, des, info);
                break;
            case CHAR_SPACE:
                taken = RunChain(STEP_SPACE, src, i, des, info);
                break;
            case CHAR_LINEBREAK:
                taken = RunChain(STEP_PARA, src, i, des, info);
                break;
            case CHAR_CONTROL:
                taken = RunChain(STEP_CONTROL, src, i, des, info);
                break;
            case CHAR_KSSYMBOL:
                taken = NewTranspun.transExtCode(here, des, info) != 0 && srccount > 0;
                break;
            case CHAR_MATH:
                taken = WriteAtSign(des, info);
                break;
            case CHAR_COMPUTER_BRAILLE:
                taken = transbana(here, des, info) != 0;
                break;
            case CHAR_HANJA:
                taken = RunChain(STEP_HANJA, src, i, des, info);
                break;
            default:
                break;
        }
        // Every position advances: what no translator takes gets the undefined mark.
        if (!taken) WriteUndefined(src, i, des, info);
        if (m_pStepLog != nullptr && !des.full())
            KeepStepLog(logMark, stepSrc + srccount, des.size());

        if (des.full() || StopRequested()) {
            // The step did not fit, or a stop came during it: keep the output a whole
            // translation of src[0, stepSrc), and the log its steps.
            des.Truncate(stepDes);
            if (m_pStepLog != nullptr) m_pStepLog->resize(std::min(m_pStepLog->size(), logMark));
            return stepSrc;
        }
        i += srccount;
        if (src[i] == 0) return i;
    }
}

void CTransmain::KeepStepLog(size_t mark, size_t srcEnd, size_t desEnd) {
    std::vector<std::pair<uint32_t, uint32_t>>& log = *m_pStepLog;
    size_t kept = mark + 1;  // the step's own entry stays
    for (size_t k = mark + 1; k < log.size(); ++k) {
        // Stopped, the driver drops the step and its entries.
        if ((k & 0xFFFF) == 0 && StopRequested()) return;
        if (log[k].first > log[kept - 1].first && log[k].first < srcEnd && log[k].second <= desEnd)
            log[kept++] = log[k];
    }
    log.resize(kept);
}

bool CTransmain::RunChain(Step first, const CByteReader& src, size_t i, CByteWriter& des,
                          passinfo* info) {
    const CByteReader here = src.From(i);
    // Steps run in enum order from first and never wrap round: a declined digit is offered to
    // space, line break, control and Hanja, but not to punctuation.
    for (int step = first; step <= STEP_HANJA; ++step) {
        srccount = descount = 0;
        unsigned long taken = 0;
        switch (step) {
            case STEP_PUNCT:
                prevSrcIndex = static_cast<int>(i);
                prevDesIndex = static_cast<int>(des.size());
                taken = NewTranspun.transbuho(here, des, info);
                break;
            case STEP_NUMBER:
                taken = NewTransNum.transnumber(here, des, info);
                break;
            case STEP_SPACE:
                taken = transspace(here, des, info);
                break;
            case STEP_PARA:
                taken = transpara(here, des, info);
                break;
            case STEP_CONTROL:
                taken = TransControlCom(here, des, info);
                break;
            case STEP_HANJA:
                if (CTransHan::ISHanJa(here)) {
                    // A Hanja is carried through raw behind the extension code, three output bytes
                    // for two source bytes; prevproc and prevchar keep their earlier values.
                    des.Put(BRL_EXTENSION, here[0], here[1]);
                    srccount = 2;
                    descount = 3;
                    taken = 2;
                }
                break;
        }
        if (taken != 0 && srccount > 0) return true;
    }
    return false;
}

// True for a '.' right after a jamo in mode 1, unless an ASCII letter follows. The last two output
// bytes reveal the jamo: its indicator, then its cell. A stop at the very end of the source
// qualifies too, since the zero there is no letter.
bool CTransmain::FullStopDropped(const CByteReader& src, size_t i, const CByteWriter& des,
                                 const passinfo* info) const {
    const ptrdiff_t d = static_cast<ptrdiff_t>(des.size());
    return info->prevproc == PREV_HANGUL && info->locmode == 1 &&
           des[d - 2] == BRL_JAMO_INDICATOR && CTransHan::CheckJamo(des[d - 1]) && src[i] == '.' &&
           !IsAsciiLetter(src[i + 1]);
}

bool CTransmain::WriteAtSign(CByteWriter& des, passinfo* info) {
    des.Put(BRL_ATSIGN);
    info->prevchar = '@';
    srccount = 1;
    descount = 1;
    return true;
}

void CTransmain::WriteUndefined(const CByteReader& src, size_t i, CByteWriter& des,
                                passinfo* info) {
    des.PutString(BRL_UNDEFINED_MARK);
    // A high byte takes its partner along so that a two-byte character gets one mark; with a zero
    // behind it only one byte is taken, which keeps the index from stepping over the end.
    srccount = (src[i] >= 0x80 && src[i + 1] != 0) ? 2 : 1;
    descount = 3;
    info->prevchar = static_cast<int8_t>(src[i + srccount - 1]);
}

int CTransmain::Err(const CByteReader& src, CByteWriter& des, passinfo* info) {
    WriteUndefined(src, 0, des, info);
    return 3;
}

// --- Classification ------------------------------------------------------------------------

int CTransmain::FindCharType(const CByteReader& src, passinfo* info) {
    // Call this once per position: a matching @e clears bMathStart, so a second call would class
    // the same bytes differently. Leads 0xB0 to 0xC8 return at once, while later classes can still
    // be overridden by the final checks; 0xA4 0xD4, for instance, is first Hangul and ends as a
    // symbol.
    const BYTE b0 = src[0], b1 = src[1], b2 = src[2];
    if (b0 >= 0xB0 && b0 <= 0xC8) return CHAR_HANGUL;

    int type = CHAR_UNDEFINED;
    bool classified = false;
    if (b0 == 0x90 || b0 == 0xA4 || CTransHan::IsUniHan(src)) {
        type = CHAR_HANGUL;
        classified = true;
    } else if (b0 == '@') {
        // @m counts only at a start or after a space, and @e only when an @m is open and no space
        // precedes it; any other @ falls to the ASCII tests.
        if (b1 == 'e' && info->bMathStart && info->prevproc != PREV_SPACE) {
            info->bMathStart = false;
            type = CHAR_MATH;
            classified = true;
        } else if (b1 == 'm' && (info->prevproc == PREV_START || info->prevproc == PREV_SPACE)) {
            info->bMathStart = true;
            type = CHAR_MATH;
            classified = true;
        }
    } else if (IsAsciiLetter(b0)) {
        type = CHAR_ENGLISH;
        classified = true;
    } else if (b0 >= 0xA1 && b0 <= 0xA9) {
        type = CHAR_KSSYMBOL;
        classified = true;
    }
    // The opener of computer braille is tested ahead of the control class since its first byte,
    // 0x1C, is itself a control code.
    if (!classified) {
        if (IsAsciiPunct(b0))
            type = CHAR_PUNCT;
        else if (IsAsciiDigit(b0))
            type = CHAR_DIGIT;
        else if (IsLineBreak(b0))
            type = CHAR_LINEBREAK;
        else if (b0 == 0x20)
            type = CHAR_SPACE;
        else if (src.StartsWith(0, cbi, sizeof cbi))
            type = CHAR_COMPUTER_BRAILLE;
        else if (IsControlByte(b0))
            type = CHAR_CONTROL;
        else if (CTransHan::ISHanJa(src))
            type = CHAR_HANJA;
    }

    // Final checks.
    if (b0 == BRL_EXTENSION && b1 == 0xA4 && m_bJamoEscape) {
        // A jamo marked as an initial consonant.
        if (CTransHan::FindChoSungExt(b2) >= 0) return CHAR_HANGUL;
    }
    // Kana and Cyrillic are carried through as the symbols of rows 0xA1-0xA9 are.
    if (IsKanaOrCyrillic(b0, b1)) return CHAR_KSSYMBOL;
    // The Hangul filler and the archaic jamo, which the Hangul translator has no cells for.
    if (b0 == 0xA4 && b1 >= 0xD4) return CHAR_KSSYMBOL;
    return type;
}

// --- The driver's own translators ----------------------------------------------------------

unsigned long CTransmain::transspace(const CByteReader& src, CByteWriter& des, passinfo* info) {
    info->flags &= ~0x20;
    size_t n = 0;
    while (src[n] == ' ') ++n;
    for (size_t k = 0; k < n && !des.full(); ++k) {
        LogPosition(src.From(k), des.size());
        des.Put(BRL_BLANK);
    }
    if (n > 0) {
        info->prevproc = PREV_SPACE;
        info->prevchar = 0x20;
    }
    srccount = descount = n;
    return n;
}

// Copies the whole run of line breaks unchanged and starts a new paragraph: PREV_START lets @m and
// the opening formatter marks match again, and the local mode returns to the global one.
unsigned long CTransmain::transpara(const CByteReader& src, CByteWriter& des, passinfo* info) {
    size_t n = 0;
    while (IsLineBreak(src[n])) ++n;
    des.Put(src.data(), n);
    if (n > 0) {
        info->prevproc = PREV_START;
        info->locmode = info->glomode;
        info->flags &= ~0x03;
        info->prevchar = static_cast<int8_t>(src[n - 1]);
    }
    srccount = descount = n;
    return n;
}

// Copies control bytes unchanged and leaves prevproc alone, so the text after them still sees what
// stood before them.
unsigned long CTransmain::TransControlCom(const CByteReader& src, CByteWriter& des,
                                          passinfo* info) {
    size_t n = 0;
    while (IsControlByte(src[n])) ++n;
    des.Put(src.data(), n);
    if (n > 0) info->prevchar = static_cast<int8_t>(src[n - 1]);
    srccount = descount = n;
    return n;
}

// src must begin with the opener, whose five bytes are skipped unchecked. The passage is copied
// raw, so opener, abc and closer turn 13 source bytes into the 7 bytes _+abc_: in the output.
// Without a closer everything to the end is copied and no closing pair is written.
unsigned long CTransmain::transbana(const CByteReader& src, CByteWriter& des, passinfo*) {
    const size_t start = des.size();
    des.Put('_', '+');
    size_t j = sizeof cbi;
    while (src[j] != 0 && !src.StartsWith(j, txi, sizeof txi)) ++j;
    des.Put(src.data() + sizeof cbi, j - sizeof cbi);
    if (src.StartsWith(j, txi, sizeof txi)) {
        des.Put('_', ':');
        j += sizeof txi;
    }
    srccount = j;
    descount = des.size() - start;
    return j;
}

// --- Context queries -----------------------------------------------------------------------

BOOL CTransmain::IsPrevHangle(BOOL bEngMode) const {
    // Looks back from where the current call began in the output. After a space, des[prevDesIndex
    // - 1] is the blank and the byte before it is judged, so only one blank is looked past.
    if (!prevDesChars) return false;
    const CByteWriter& des = *prevDesChars;
    if (m_info.prevproc == PREV_PUNCT) {
        return prevDesIndex >= 3 && IsHangulCell(des[prevDesIndex - 3]);
    }
    if (m_info.prevproc == PREV_SPACE) {
        if (prevDesIndex < 2) return false;
        // An extension code four back is followed by lead, trail and blank, so the byte two back
        // is a raw trail byte and no cell; English mode rejects it.
        if (prevDesIndex >= 4 && des[prevDesIndex - 4] == BRL_EXTENSION && bEngMode) return false;
        return IsHangulCell(des[prevDesIndex - 2]);
    }
    return false;
}

BOOL CTransmain::IsPrevEnglish() const {
    if (!prevDesChars) return false;
    const CByteWriter& des = *prevDesChars;
    if (m_info.prevproc == PREV_PUNCT) {
        if (prevDesIndex < 3) return false;
        if (IsAsciiLetter(des[prevDesIndex - 3])) return true;
        // The source is asked as well: with prevSrcIndex 7, byte 6 is the mark and byte 5 is
        // tested for a letter.
        return prevSrcIndex >= 2 && IsAsciiLetter(prevSrcChars[prevSrcIndex - 2]);
    }
    if (m_info.prevproc == PREV_SPACE) {
        return prevDesIndex >= 2 && IsAsciiLetter(des[prevDesIndex - 2]);
    }
    return false;
}

BOOL CTransmain::IsHanglePara() {
    // Scanned once per source text, not once per call.
    if (m_pHangleParaSrc != prevSrcChars.data() || m_nHangleParaLen != prevSrcChars.size()) {
        m_pHangleParaSrc = prevSrcChars.data();
        m_nHangleParaLen = prevSrcChars.size();
        m_bHanglePara = false;
        for (size_t k = 0; k < prevSrcChars.size() && !m_bHanglePara; ++k) {
            m_bHanglePara = IsHangulLeadByte(prevSrcChars[k]);
            // A stop drops the step that asks, so the answer may stay unfinished.
            if ((k & 0xFFFF) == 0xFFFF && StopRequested()) break;
        }
    }
    return m_bHanglePara;
}

BOOL CTransmain::IsNextHangle(const CByteReader& src, passinfo* info) const {
    // In mode 1 the answer is yes at once. Otherwise the first Hangul lead or ASCII letter after
    // byte 0 decides, and reaching the end counts as Hangul: "1, a" gives false, "1, 2" gives
    // true.
    if (info->locmode != 0) return true;
    size_t k = 1;
    while (src[k] != 0 && !IsHangulLeadByte(src[k]) && !IsAsciiLetter(src[k])) ++k;
    return !IsAsciiLetter(src[k]);
}

// Recognizes a mark without consuming it and leaves its length in iFmtLen, which is untouched on
// false. Closing marks count only after their opening mark set the flag, and they clear it, so
// asking twice at one place can give a different answer.
BOOL CTransmain::IsFormatter(const CByteReader& pSrc, passinfo* info) {
    auto starts = [&](const char* a, const char* b = nullptr) {
        const size_t n = std::strlen(a);
        return pSrc.StartsWith(0, a, n) || (b && pSrc.StartsWith(0, b, n));
    };
    auto found = [&](int len) {
        info->iFmtLen = len;
        return true;
    };
    const size_t len = pSrc.size();

    if (m_bFormatterStartC1) {
        if (starts("@]")) {
            m_bFormatterStartC1 = false;
            return found(2);
        }
        if (starts("@@]")) {
            m_bFormatterStartC1 = false;
            return found(3);
        }
    }
    if (m_bFormatterStartTI && starts("@e", "@E")) {
        m_bFormatterStartTI = false;
        return found(2);
    }
    if (m_bFormatterStartTAT && starts("@@e", "@@E")) {
        m_bFormatterStartTAT = false;
        return found(3);
    }
    // Closing marks were tested above because they need not open a paragraph; from here on a mark
    // must.
    if (info->prevproc != PREV_START || len < 2) return false;

    if (starts("^Co", "^co")) return found(3);
    if (starts("@@t", "@@T") && len >= 3) {
        m_bFormatterStartTAT = true;
        return found(3);
    }
    if (starts("@@[")) {
        m_bFormatterStartC1 = true;
        return found(3);
    }
    if (starts("@[")) {
        m_bFormatterStartC1 = true;
        return found(2);
    }
    if (starts("@TI", "@ti")) {
        m_bFormatterStartTI = true;
        return found(3);
    }
    if (starts("@FC", "@fc")) return found(3);
    if (starts("@FF", "@ff")) {
        // @FF counts only if nothing but blanks, tabs and line ends follow it to the end of the
        // source; the length stays 3 without them.
        for (size_t k = 3; k < len; ++k) {
            const BYTE c = pSrc[k];
            if (c != '\t' && c != '\n' && c != '\r' && c != ' ') return false;
        }
        return found(3);
    }
    if (starts("@SP", "@sp") && len >= 4) {
        // At least one digit must follow, then a line end or the end of the source. @SP12 before a
        // line end gives k = 5, digits included and line end excluded; @SP alone and @SP12a are
        // refused.
        size_t k = 3;
        while (IsAsciiDigit(pSrc[k])) ++k;
        const BYTE end = pSrc[k];
        if (k > 3 && (end == '\r' || end == '\n' || end == 0)) return found(static_cast<int>(k));
    }
    return false;
}
