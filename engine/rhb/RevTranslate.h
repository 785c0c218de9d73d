// Backward translation facade: braille code in, KS C 5601 text out.
#ifndef BRAILLE_ENGINE_RHB_REVTRANSLATE_H
#define BRAILLE_ENGINE_RHB_REVTRANSLATE_H

#include <cstddef>
#include <memory>
#include <vector>

#include "RevTransMain.h"
#include "StopSignal.h"
#include "Types.h"

class CRevTranslate {
public:
    CRevTranslate();
    virtual ~CRevTranslate();
    CRevTranslate(const CRevTranslate&) = delete;
    CRevTranslate& operator=(const CRevTranslate&) = delete;

    // Translates the zero-terminated braille code src into des, which holds desSize bytes
    // including the terminator. des is always zero-terminated (when desSize > 0) and never
    // written past. Returns the input bytes translated: the length of src, or, when des fills
    // up, the index of the item that did not fit (des then holds the text as far as it fitted).
    int RevTrans(const BYTE* src, char* des, size_t desSize);
    // The same for an input of at most srcLen bytes (it ends early at a zero byte).
    int RevTrans(const BYTE* src, size_t srcLen, char* des, size_t desSize);
    // The same for the input src (read up to its first zero byte) into des, which grows as the
    // text comes, up to desSize bytes in all.
    int RevTrans(const CByteReader& src, std::vector<char>& des, size_t desSize);

    void RevTransInit() {}
    void SetRevTransOption(DWORD dwFlags) { m_pRevTransMain->SetRevTransOption(dwFlags); }
    void SetMath(BOOL pMath) { m_pRevTransMain->SetMath(pMath); }
    void SetUndefined(BOOL pUndefined) { m_pRevTransMain->SetUndefined(pUndefined); }
    void SetMathReTrans(BOOL pMathRetrans) { m_pRevTransMain->SetMathReTrans(pMathRetrans); }
    // Hands the backward English first-cell index to the English translator.
    void SetRevEngInit(void* pPt) { m_pRevTransMain->m_cRevTransEng.SetRevEngInit(pPt); }
    // Hands the punctuation index (MakePunIndex) to the punctuation translator.
    void SetRevPunInit(void* pPt) { m_pRevTransMain->m_cRevTransPun.SetRevPunInit(pPt); }
    void SetDeviceQWERTY(BOOL bQWERTY) { m_pRevTransMain->SetDeviceQWERTY(bQWERTY); }
    void SetSaveBufferMode(BOOL bMode) { m_pRevTransMain->SetSaveBufferMode(bMode); }
    // A stop requested on signal (null: none) ends a translation early, with the text of a
    // prefix of the input. The signal belongs to the caller (a front end's call).
    void SetStopSignal(const CStopSignal* signal) { m_pStop = signal; }

    std::unique_ptr<CRevTransMain> m_pRevTransMain;

private:
    const CStopSignal* m_pStop = nullptr;
};

#endif  // BRAILLE_ENGINE_RHB_REVTRANSLATE_H
