#include "RevTranslate.h"

CRevTranslate::CRevTranslate() : m_pRevTransMain(new CRevTransMain) {}

CRevTranslate::~CRevTranslate() = default;

int CRevTranslate::RevTrans(const BYTE* src, char* des, size_t desSize) {
    CByteWriter out(reinterpret_cast<BYTE*>(des), des ? desSize : 0);
    out.SetStopSignal(m_pStop);
    return m_pRevTransMain->TransMain(CByteReader::FromCString(reinterpret_cast<const char*>(src)),
                                      out);
}

int CRevTranslate::RevTrans(const BYTE* src, size_t srcLen, char* des, size_t desSize) {
    CByteWriter out(reinterpret_cast<BYTE*>(des), des ? desSize : 0);
    out.SetStopSignal(m_pStop);
    return m_pRevTransMain->TransMain(CByteReader::FromBounded(src, srcLen), out);
}

int CRevTranslate::RevTrans(const CByteReader& src, std::vector<char>& des, size_t desSize) {
    CByteWriter out(des, desSize);
    out.SetStopSignal(m_pStop);
    return m_pRevTransMain->TransMain(src, out);
}
