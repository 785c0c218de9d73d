// Forward translation facade: KS C 5601 text in, braille code out.
#ifndef BRAILLE_ENGINE_HB_TRANSLATE_H
#define BRAILLE_ENGINE_HB_TRANSLATE_H

#include <cstddef>
#include <memory>

#include "StopSignal.h"
#include "Transmain.h"
#include "Types.h"

class CTranslate {
public:
    CTranslate();
    virtual ~CTranslate();
    CTranslate(const CTranslate&) = delete;
    CTranslate& operator=(const CTranslate&) = delete;

    void TransInit() {}
    // Translates the zero-terminated src into des, which holds desSize bytes including the
    // terminator. des is always zero-terminated (when desSize > 0) and never written past.
    // Returns the source bytes translated: the length of src, or less when the translation
    // was stopped or des filled up (des then holds the translation of exactly that prefix).
    // A call of its own on m_stop, or part of the call that runs on it (a front end's).
    int Translate(const char* src, BYTE* des, size_t desSize);
    // The same for a source of at most srcLen bytes (it ends early at a zero byte).
    int Translate(const char* src, size_t srcLen, BYTE* des, size_t desSize);

    void SetTransOption(DWORD dwFlags) { m_pTransmain->SetOption(dwFlags); }
    void SetFormatter(UINT nFormatter) { m_pTransmain->m_nFormatter = nFormatter; }
    void SetShowJonSiotD(BOOL bMode) { m_pTransmain->m_bShowJonSiotD = bMode; }
    void SetYakja(BOOL bYak) { m_pTransmain->m_bYakja = bYak; }
    void SetLabeler(BOOL bLabeler) { m_pTransmain->m_bLabeler = bLabeler; }
    void SetDeviceQWERTY(BOOL bQWERTY) { m_pTransmain->m_bQWERTYDevice = bQWERTY; }
    void SetJamoEscape(BOOL bEscape) { m_pTransmain->m_bJamoEscape = bEscape; }
    // Hands the forward English index to the English translator.
    void SetEngInit(int** pPt) { m_pTransmain->NewTransEng.SetEngInit(pPt); }
    // May be called from another thread: the call running on m_stop (a translation, or the
    // front-end call it belongs to) stops soon after; nothing when none runs.
    void StopTranslate() { m_stop.Request(); }

    // The stop signal of the translator and of the front end that owns it.
    CStopSignal m_stop;
    std::unique_ptr<CTransmain> m_pTransmain;
};

#endif  // BRAILLE_ENGINE_HB_TRANSLATE_H
