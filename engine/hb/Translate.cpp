/*
 * Wraps the caller's source and output buffers in reader and writer views and passes them to one
 * owned CTransmain, whose options persist from call to call.
 */
#include "Translate.h"

CTranslate::CTranslate() : m_pTransmain(new CTransmain) {}

CTranslate::~CTranslate() = default;

int CTranslate::Translate(const char* src, BYTE* des, size_t desSize) {
    CByteWriter out(des, desSize);
    return m_pTransmain->TransMain(CByteReader::FromCString(src), out);
}

int CTranslate::Translate(const char* src, size_t srcLen, BYTE* des, size_t desSize) {
    CByteWriter out(des, desSize);
    return m_pTransmain->TransMain(
        CByteReader::FromBounded(reinterpret_cast<const BYTE*>(src), srcLen), out);
}
