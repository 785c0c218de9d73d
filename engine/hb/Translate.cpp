#include "Translate.h"

#include <cstring>

CTranslate::CTranslate() : m_pTransmain(new CTransmain) {
    m_pTransmain->m_pStop = &m_stop;
}

CTranslate::~CTranslate() = default;

int CTranslate::Translate(const char* src, BYTE* des, size_t desSize) {
    return Translate(src, src != nullptr ? std::strlen(src) : 0, des, desSize);
}

int CTranslate::Translate(const char* src, size_t srcLen, BYTE* des, size_t desSize) {
    const CStopScope call(m_stop);
    CByteWriter out(des, desSize);
    out.SetStopSignal(&m_stop);
    return m_pTransmain->TransMain(
        CByteReader::FromBounded(reinterpret_cast<const BYTE*>(src), srcLen), out);
}
