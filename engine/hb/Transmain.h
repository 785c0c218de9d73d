// The forward driver: walks KS C 5601 text, classifies each position and hands it to the
// translator of its class, falling back along a fixed chain when one declines.
#ifndef BRAILLE_ENGINE_HB_TRANSMAIN_H
#define BRAILLE_ENGINE_HB_TRANSMAIN_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "BrailleCode.h"
#include "ByteIO.h"
#include "StopSignal.h"
#include "TransEng.h"
#include "TransHan.h"
#include "TransNum.h"
#include "Transpun.h"
#include "Types.h"

// Character classes of FindCharType.
enum : int {
    CHAR_HANGUL = 0,
    CHAR_ENGLISH = 1,
    CHAR_PUNCT = 2,
    CHAR_DIGIT = 3,
    CHAR_SPACE = 4,
    CHAR_LINEBREAK = 5,
    CHAR_CONTROL = 6,
    CHAR_KSSYMBOL = 8,
    CHAR_MATH = 9,
    CHAR_COMPUTER_BRAILLE = 11,
    CHAR_HANJA = 12,
    CHAR_UNDEFINED = -1,
};

class CTransmain {
public:
    CTransmain();
    virtual ~CTransmain();
    CTransmain(const CTransmain&) = delete;
    CTransmain& operator=(const CTransmain&) = delete;

    void SetOption(DWORD dwFlags);
    UINT GetEditBrl() const { return m_nEditBrl; }
    void SetEditBrl(UINT nBrl) { m_nEditBrl = nBrl; }

    // Starts a translation of src into des; returns the source bytes translated.
    int TransMain(const CByteReader& src, CByteWriter& des);
    // The dispatch loop. Stops at the end of src, on a stop request, or when des is full;
    // returns the source index reached (everything before it is in des). A stop is looked at
    // before every step and, through des, within long steps.
    unsigned long translate(const CByteReader& src, CByteWriter& des, passinfo* info);
    // Class of the character at the start of src (one of CHAR_*). May change info->bMathStart.
    int FindCharType(const CByteReader& src, passinfo* info);

    UINT GetMode(passinfo* info) const { return info->locmode != 0 ? 1 : 0; }
    void SetMode(UINT nMode, passinfo* info);
    unsigned long TransMode(const CByteReader& src, CByteWriter& des, passinfo* info);

    static int charscomp(char ch, const char* string);
    // Appends str to buf and sets *index to the new length of buf.
    static void stradd(CByteWriter& buf, unsigned long* index, const BYTE* str);
    static void setflag(passinfo* info, int flag, char status);

    // Context of the current call (see prevSrcIndex / prevDesIndex).
    BOOL IsPrevHangle(BOOL bEngMode) const;
    BOOL IsPrevEnglish() const;
    BOOL IsHanglePara();
    BOOL IsNextHangle(const CByteReader& src, passinfo* info) const;
    BOOL IsFormatter(const CByteReader& pSrc, passinfo* info);

    // The driver's own translators; each returns the source bytes consumed (0 declines).
    unsigned long transspace(const CByteReader& src, CByteWriter& des, passinfo* info);
    unsigned long transpara(const CByteReader& src, CByteWriter& des, passinfo* info);
    unsigned long TransControlCom(const CByteReader& src, CByteWriter& des, passinfo* info);
    unsigned long transbana(const CByteReader& src, CByteWriter& des, passinfo* info);

    void inittrans(passinfo* info);
    // Writes the undefined mark and returns its length.
    int Err(const CByteReader& src, CByteWriter& des, passinfo* info);

    CTranspun NewTranspun;
    CTransEng NewTransEng;
    CTransNum NewTransNum;
    CTransHan NewTransHan;
    passinfo m_info{};
    unsigned long srccount = 0;  // source bytes consumed by the translator called last
    unsigned long descount = 0;  // output bytes written by the translator called last
    int prevSrcIndex = 0;        // where the current Hangul, English or punctuation call started
    int prevDesIndex = 0;
    CByteReader prevSrcChars;                   // the whole source of the current translation
    const CByteWriter* prevDesChars = nullptr;  // the whole output of the current translation
    BOOL m_bShowJonSiotD = true;
    BOOL m_bYakja = true;
    BOOL m_bLabeler = false;
    BOOL m_bLabelerModeStart = false;
    BOOL m_bFormatterStartC1 = false;
    BOOL m_bFormatterStartTI = false;
    BOOL m_bFormatterStartTAT = false;
    BOOL m_bQWERTYDevice = false;
    // The source bytes 0xD6 0xA4 c, c the trail byte of an initial consonant, mark that jamo as
    // standing alone. Text converted from Unicode cannot hold the mark (there 0xD6 0xA4 is the
    // Hanja 聯 and c the lead byte of what follows it), so the front end turns it off.
    BOOL m_bJamoEscape = true;
    UINT m_nFormatter = 0;
    UINT m_nEditBrl = 1;
    // The stop signal of the call this translation belongs to (CTranslate's); null: none.
    const CStopSignal* m_pStop = nullptr;
    bool StopRequested() const { return m_pStop != nullptr && m_pStop->Requested(); }
    // When set, every dispatch step appends where it started: (source index, output index),
    // and the translators add where each syllable, letter group or digit inside it starts.
    std::vector<std::pair<uint32_t, uint32_t>>* m_pStepLog = nullptr;
    // For the step log: the braille of the source byte at src, a view into the current
    // translation's source, starts at output index d.
    size_t StepLogSize() const { return m_pStepLog ? m_pStepLog->size() : 0; }
    void TruncateStepLog(size_t n) {
        if (m_pStepLog && n < m_pStepLog->size()) m_pStepLog->resize(n);
    }
    void LogPosition(const CByteReader& src, size_t d) {
        if (m_pStepLog == nullptr) return;
        const BYTE* base = prevSrcChars.data();
        if (src.data() < base || src.data() > base + prevSrcChars.size()) return;
        m_pStepLog->emplace_back(static_cast<uint32_t>(src.data() - base),
                                 static_cast<uint32_t>(d));
    }
    char cbi[5];  // 0x1C c b i 0x1F: opens a computer-braille passage
    char txi[5];  // 0x1C t x i 0x1F: closes it

private:
    enum Step { STEP_PUNCT, STEP_NUMBER, STEP_SPACE, STEP_PARA, STEP_CONTROL, STEP_HANJA };
    // Offers the position to the chain from first on; true when one translator took it.
    bool RunChain(Step first, const CByteReader& src, size_t i, CByteWriter& des, passinfo* info);
    bool FullStopDropped(const CByteReader& src, size_t i, const CByteWriter& des,
                         const passinfo* info) const;
    // The at-sign code for one source byte; always takes the position.
    bool WriteAtSign(CByteWriter& des, passinfo* info);
    void WriteUndefined(const CByteReader& src, size_t i, CByteWriter& des, passinfo* info);

    unsigned long Dispatch(const CByteReader& src, CByteWriter& des, passinfo* info);
    // Keeps, of the step log's entries from mark on, those that lie inside what the step took
    // (source below srcEnd, output up to desEnd) with their sources increasing.
    void KeepStepLog(size_t mark, size_t srcEnd, size_t desEnd);

    // IsHanglePara of the source it was last computed for.
    const BYTE* m_pHangleParaSrc = nullptr;
    size_t m_nHangleParaLen = 0;
    BOOL m_bHanglePara = false;
};

#endif  // BRAILLE_ENGINE_HB_TRANSMAIN_H
