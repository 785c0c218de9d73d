#include "ByteIO.h"

#include <algorithm>

CByteReader CByteReader::FromBounded(const BYTE* data, size_t maxLength) {
    if (!data) return CByteReader();
    const void* zero = std::memchr(data, 0, maxLength);
    return CByteReader(
        data, zero ? static_cast<size_t>(static_cast<const BYTE*>(zero) - data) : maxLength);
}

namespace {
// The first size a growing writer takes: room for a word or a line without growing.
constexpr size_t kFirstGrowth = 256;
}  // namespace

CByteWriter::CByteWriter(BYTE* buffer, size_t capacity)
    : m_pBuffer(capacity ? buffer : nullptr), m_nCapacity(buffer ? capacity : 0) {
    if (m_nCapacity) m_pBuffer[0] = 0;
    m_bFull = m_nCapacity == 0;
    m_nAllocated = m_nCapacity;
    m_nCheckAt = m_nAllocated;
}

CByteWriter::CByteWriter(std::vector<char>& storage, size_t capacity)
    : m_pBuffer(nullptr), m_nCapacity(capacity), m_pStorage(&storage) {
    m_bFull = m_nCapacity == 0;
    if (m_bFull) return;
    Grow(1);
    m_pBuffer[0] = 0;
}

void CByteWriter::Grow(size_t need) {
    std::vector<char>& v = *m_pStorage;
    if (v.size() < need) {
        const size_t doubled = v.size() > m_nCapacity / 2 ? m_nCapacity : 2 * v.size();
        v.resize(std::min(m_nCapacity, std::max({need, doubled, kFirstGrowth})));
    }
    m_pBuffer = reinterpret_cast<BYTE*>(v.data());
    m_nAllocated = std::min(v.size(), m_nCapacity);
    m_nCheckAt = m_nAllocated;
}

void CByteWriter::SetStopSignal(const CStopSignal* signal) {
    m_pStop = signal;
    m_nCheckAt = signal != nullptr ? std::min(m_nAllocated, m_nLength + 1) : m_nAllocated;
}

bool CByteWriter::Check(size_t need) {
    if (m_pStop != nullptr && m_pStop->Requested()) {
        m_bFull = true;
        return false;
    }
    if (need >= m_nAllocated) Grow(need + 1);
    if (m_pStop != nullptr) m_nCheckAt = std::min(m_nAllocated, need + kStopPollBytes);
    return true;
}

void CByteWriter::Truncate(size_t length) {
    if (length >= m_nLength) return;
    // The full flag is left as it is: cutting the text does not reopen a full writer.
    m_nLength = length;
    m_pBuffer[m_nLength] = 0;
}
