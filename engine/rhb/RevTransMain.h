// The backward driver: walks braille code, classifies each byte by its value and hands the
// position to the translator of its class, falling back along a fixed chain when one declines.
#ifndef BRAILLE_ENGINE_RHB_REVTRANSMAIN_H
#define BRAILLE_ENGINE_RHB_REVTRANSMAIN_H

#include <string>
#include <vector>

#include "BrailleCode.h"
#include "ByteIO.h"
#include "RevTransEng.h"
#include "RevTransHan.h"
#include "RevTransNum.h"
#include "RevTransPun.h"
#include "RevTransReservation.h"
#include "Types.h"

// Byte classes of FindCharType.
enum : int {
    REV_HANGUL = 0,
    REV_ENGLISH = 1,
    REV_PUNCT = 2,
    REV_NUMBER = 3,
    REV_SPACE = 4,
    REV_PARAGRAPH = 5,
    REV_CONTROL = 6,
    REV_RESERVATION = 7,
    REV_EXTENSION = 8,
    REV_ATSIGN = 9,
    REV_UNDEFINED = 10,
    REV_NONE = -1,
};

// A byte that Translate does not read as it stands (FindUnread).
struct UnreadCode {
    enum Kind {
        kNoCode = 1,   // of no byte class: skipped, a byte of 0x80 or more with the next byte
        kNoBlock,      // 0xD8 not followed by 0x84: skipped alone
        kInBlock,      // a byte of an undefined-cell block that is no cell and no marker
        kCutShort,     // an extension code with fewer than two bytes after it
        kSteppedOver,  // a 0x01 where an item would start
        kNoCharacter,  // an extension code whose two bytes are no KS C 5601 character
    };
    size_t pos;
    Kind kind;
    int skipped;  // bytes from pos left out of the reading: 0, 1 or 2
};

class CRevTransMain {
public:
    CRevTransMain();
    virtual ~CRevTransMain();
    CRevTransMain(const CRevTransMain&) = delete;
    CRevTransMain& operator=(const CRevTransMain&) = delete;

    // Starts a translation of src into des; returns the input bytes translated.
    int TransMain(const CByteReader& src, CByteWriter& des);
    // The dispatch loop. Stops at the end of src or when des is full; returns the input index
    // reached (the item there did not fit whole).
    int Translate(const CByteReader& src, CByteWriter& des, passinfo* info);
    // The bytes of src that Translate skips or reads as no character, found the way it steps
    // through the items at the top level, in the order of src; appended to unread.
    static void FindUnread(const CByteReader& src, std::vector<UnreadCode>& unread);
    // Class of src[srcindex] (one of REV_*).
    static int FindCharType(const CByteReader& src, size_t srcindex);
    // The dot numbers of the cell of a braille-ASCII character ("0" for the blank); empty for
    // bytes that are no cell.
    static std::wstring GetUndefString(int ch);

    // The driver's own translators; each returns the input bytes consumed (0 declines).
    int TransSpace(const CByteReader& src, CByteWriter& des, passinfo* info);
    int TransParagraph(const CByteReader& src, CByteWriter& des, passinfo* info);
    int TransControlCom(const CByteReader& src, CByteWriter& des, passinfo* info);

    // Whether the item before the current English run ended in a letter.
    BOOL IsPrevEnglish() const;

    // Appends the zero-terminated str to buf.
    static void stradd(CByteWriter& buf, const char* str) { buf.PutString(str); }

    void SetRevTransOption(DWORD dwFlags) { info.grade = static_cast<int>(dwFlags); }
    void SetMath(BOOL pMath) { info.bMath = pMath; }
    void SetUndefined(BOOL pUndefined) { info.bUndefinedChar = pUndefined; }
    void SetMathReTrans(BOOL pMathRetrans) { info.bReTransMath = pMathRetrans; }
    void SetDeviceQWERTY(BOOL bQWERTY) { m_bQWERTYDevice = bQWERTY; }
    void SetSaveBufferMode(BOOL bMode) { m_bSaveBufferMode = bMode; }

    CRevTransPun m_cRevTransPun;
    CRevTransEng m_cRevTransEng;
    int prevSrcIndex = 0;      // input index at which the current English run starts
    int prevDesIndex = 0;      // output length at that moment
    CByteReader prevSrcChars;  // the whole input of the current translation
    const CByteWriter* prevDesChars = nullptr;  // the whole output of the current translation
    BOOL m_bQWERTYDevice = false;
    BOOL m_bSaveBufferMode = false;
    passinfo info{};
    CRevTransHan m_cRevTransHan;
    CRevTransNum m_cRevTransNum;
    CRevTransReservation m_cRevTransRevservation;

private:
    enum Step {
        STEP_PUNCT,
        STEP_NUMBER,
        STEP_SPACE,
        STEP_PARA,
        STEP_CONTROL,
        STEP_RESERVATION,
        STEP_EXTENSION
    };
    // Offers the position to the chain from first on; the bytes consumed, 0 when every
    // translator declined.
    int RunChain(Step first, const CByteReader& at, CByteWriter& des, passinfo* info);
    // The undefined-cell block at src[i]; returns the bytes consumed.
    int TransUndefined(const CByteReader& src, size_t i, CByteWriter& des, passinfo* info);

    // Working buffers of the English translator, reused by every word of a translation.
    std::vector<char> m_CurrWord;
    std::vector<char> m_ConvWord;
    int m_strIndex[6] = {};
};

#endif  // BRAILLE_ENGINE_RHB_REVTRANSMAIN_H
