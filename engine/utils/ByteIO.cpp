/*
 * Finds the end of a bounded input and keeps the output zero-terminated after each change.
 */
#include "ByteIO.h"

CByteReader CByteReader::FromBounded(const BYTE* data, size_t maxLength) {
    if (!data) return CByteReader();
    const void* zero = std::memchr(data, 0, maxLength);
    return CByteReader(
        data, zero ? static_cast<size_t>(static_cast<const BYTE*>(zero) - data) : maxLength);
}

CByteWriter::CByteWriter(BYTE* buffer, size_t capacity)
    : m_pBuffer(capacity ? buffer : nullptr), m_nCapacity(buffer ? capacity : 0) {
    if (m_nCapacity) m_pBuffer[0] = 0;
    // With no storage the writer is full from the start, so Put does not reach the null buffer.
    m_bFull = m_nCapacity == 0;
}

bool CByteWriter::Put(const void* bytes, size_t n) {
    if (n == 0) return true;
    if (m_bFull || n > room()) {
        m_bFull = true;
        return false;
    }
    std::memcpy(m_pBuffer + m_nLength, bytes, n);
    m_nLength += n;
    m_pBuffer[m_nLength] = 0;
    return true;
}

void CByteWriter::Truncate(size_t length) {
    if (length >= m_nLength) return;
    // The full flag is left as it is: cutting the text does not reopen a full writer.
    m_nLength = length;
    m_pBuffer[m_nLength] = 0;
}
