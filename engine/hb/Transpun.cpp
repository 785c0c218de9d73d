#include "Transpun.h"

#include "Transmain.h"

namespace {

// Index of the first byte from `from` on that is not ASCII punctuation.
size_t SkipPunct(const CByteReader& src, size_t from) {
    while (IsAsciiPunct(src[from])) ++from;
    return from;
}

// A 7, 8 or 9 between carets is outside this set, so such text is no dot-number mark and its ^ is
// translated as plain punctuation.
bool IsDotNumberByte(BYTE b) {
    return b == ' ' || b == ',' || (b >= '0' && b <= '6');
}

// The braille-ASCII character of a cell of collected dot-number keys. The space key ('0')
// counts only when it stands alone: then the cell is a blank.
BYTE CellOfKeys(unsigned keys) {
    if (keys != KEY_SPACE) keys &= ~KEY_SPACE;
    const int ch = KeyToCharValue(keys);
    return ch > 0 ? static_cast<BYTE>(ch) : BRL_BLANK;
}

}  // namespace

unsigned long CTranspun::transbuho(const CByteReader& src, CByteWriter& des, passinfo* info) {
    const size_t start = des.size();
    unsigned long srcindex = 0;
    unsigned long desindex = 0;
    transbuho(src, des, srcindex, desindex, info);
    return EndCall(src, srcindex, des.size() - start, info);
}

unsigned long CTranspun::EndCall(const CByteReader& src, unsigned long srcindex, size_t written,
                                 passinfo* info) {
    // With nothing consumed the context stays as it was, so the next translator in the chain sees
    // the true predecessor.
    if (srcindex > 0) {
        info->prevproc = PREV_PUNCT;
        info->prevchar = static_cast<int8_t>(src[srcindex - 1]);
    }
    NewTransmain->srccount = srcindex;
    NewTransmain->descount = written;
    return srcindex;
}

unsigned long CTranspun::transbuho(const CByteReader& src, CByteWriter& des,
                                   unsigned long& srcindex, unsigned long& desindex,
                                   passinfo* info) {
    const unsigned long first = srcindex;
    const unsigned long desfirst = desindex;
    const size_t start = des.size();
    auto done = [&] {
        desindex = desfirst + (des.size() - start);
        return srcindex;
    };
    // The byte after the punctuation run at the start of src, found on first use. The rules
    // that need it test their cheap conditions first, so a run that the driver hands over in
    // several calls is scanned once, not once per call.
    size_t runEnd = 0;
    bool runEndKnown = false;
    auto next = [&] {
        if (!runEndKnown) {
            runEnd = SkipPunct(src, 0);
            runEndKnown = true;
        }
        return src[static_cast<ptrdiff_t>(runEnd)];
    };
    const BYTE star = PunctCode('*');
    const BYTE plus = PunctCode('+');
    const BYTE stop = PunctCode('.');

    while (IsAsciiPunct(src[srcindex]) && !des.full()) {
        const BYTE ch = src[srcindex];
        if (ch == '^' && transUnDefinedChar(src, des, srcindex, desindex)) return done();

        if (ch == '.' && src[srcindex + 1] == '.') {
            while (src[srcindex] == '.' && !des.full()) {
                des.Put(stop);
                ++srcindex;
            }
            if (IsHangulLeadByte(src[srcindex])) des.Put(BRL_SEPARATOR);
            return done();
        }

        if (ch == '+' && (info->prevproc == PREV_ENGLISH || info->prevproc == PREV_HANGUL) &&
            (IsHangulLeadByte(next()) || IsAsciiLetter(next()))) {
            des.Put(BRL_SEPARATOR, plus);
            ++srcindex;
            if (IsAsciiDigit(src[srcindex]) || IsAsciiLetter(src[srcindex])) {
                des.Put(BRL_SEPARATOR);
            }
            return done();
        }

        const bool startsText = NewTransmain && NewTransmain->prevSrcIndex == 0;
        if (ch == '*' && (startsText || info->prevproc == PREV_SPACE) && IsHangulLeadByte(next())) {
            if (startsText)
                des.Put(BRL_SEPARATOR, star, BRL_SEPARATOR);
            else
                des.Put(star, BRL_SEPARATOR);
            ++srcindex;
            continue;
        }

        if (ch == '*' && srcindex == first && src[srcindex + 1] == 0 &&
            info->prevproc == PREV_HANGUL) {
            des.Put(BRL_SEPARATOR, star);
            ++srcindex;
            return done();
        }

        des.Put(PunctCode(ch));
        ++srcindex;
    }
    return done();
}

// Returns false before writing or moving anything, so the caller can translate the ^ as plain
// punctuation. ^12,3^ becomes the opening pair, the cell of dots 1 and 2, a closing and an opening
// pair, the cell of dot 3 and the closing pair, with srcindex moved by 6.
BOOL CTranspun::transUnDefinedChar(const CByteReader& src, CByteWriter& des,
                                   unsigned long& srcindex, unsigned long& desindex) {
    const size_t open = srcindex;
    if (src[open + 1] == '^' || src[open + 1] == 0) return false;
    size_t close = open + 1;
    while (IsDotNumberByte(src[close])) ++close;
    if (src[close] != '^') return false;

    const size_t start = des.size();
    const BYTE cellEnd[4] = {BRL_UNDEFINED, BRL_UNDEFINED_CLOSE, BRL_UNDEFINED, BRL_UNDEFINED_OPEN};
    des.Put(BRL_UNDEFINED, BRL_UNDEFINED_OPEN);
    unsigned keys = 0;
    for (size_t k = open + 1; k < close; ++k) {
        const BYTE b = src[k];
        if (b == ' ' || b == ',') {
            // A comma with no keys collected stands for an empty cell, while a space in that place
            // is ignored: "1, 3" gives two cells and "1,,3" gives three.
            if (keys != 0)
                des.Put(CellOfKeys(keys));
            else if (b == ',')
                des.Put(BRL_BLANK);
            if (b == ',' || keys != 0) des.Put(cellEnd, sizeof cellEnd);
            keys = 0;
        } else {
            keys |= static_cast<unsigned>(GetBrailleKey(b));
        }
    }
    if (keys != 0) des.Put(CellOfKeys(keys));
    des.Put(BRL_UNDEFINED, BRL_UNDEFINED_CLOSE);

    srcindex = close + 1;
    desindex += des.size() - start;
    return true;
}

// Tests the first byte past any leading punctuation, which is src[0] itself when there is none.
BOOL CTranspun::IsNextHanGle(const CByteReader& src) {
    return IsHangulLeadByte(src[SkipPunct(src, 0)]);
}

BOOL CTranspun::IsNextEnglish(const CByteReader& src) {
    return IsAsciiLetter(src[SkipPunct(src, 0)]);
}

unsigned long CTranspun::transExtCode(const CByteReader& src, CByteWriter& des, passinfo* info) {
    const size_t start = des.size();
    unsigned long srcindex = 0;
    transExtCode(src, des, srcindex);
    return EndCall(src, srcindex, des.size() - start, info);
}

unsigned long CTranspun::transExtCode(const CByteReader& src, CByteWriter& des,
                                      unsigned long& srcindex) {
    if (srcindex >= src.size()) return srcindex;
    const BYTE lead = src[srcindex];
    const BYTE trail = src[srcindex + 1];
    // Three bytes are written for the two consumed. Otherwise one byte is consumed with no output,
    // so the caller still advances.
    if ((lead >= 0xA1 && lead <= 0xA9 && trail >= 0xA0 && trail <= 0xFE) ||
        IsKanaOrCyrillic(lead, trail)) {
        des.Put(BRL_EXTENSION, lead, trail);
        srcindex += 2;
    } else {
        srcindex += 1;
    }
    return srcindex;
}

// Other characters give 0, so OR-ing them into a cell adds no key.
WPARAM CTranspun::GetBrailleKey(int ch) {
    switch (ch) {
        case '0':
            return KEY_SPACE;
        case '1':
            return KEY_DOT1;
        case '2':
            return KEY_DOT2;
        case '3':
            return KEY_DOT3;
        case '4':
            return KEY_DOT4;
        case '5':
            return KEY_DOT5;
        case '6':
            return KEY_DOT6;
        default:
            return 0;
    }
}
