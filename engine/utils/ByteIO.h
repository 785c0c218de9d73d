// Bounded access to byte strings.
//
// CByteReader is a read-only view of an input of known length: any position outside
// it reads as 0, so look-ahead and look-behind rules need no range checks of their own.
// CByteWriter appends to a caller's buffer of fixed capacity, or to a vector that grows as the
// output comes up to such a capacity, and keeps it zero-terminated. An append that does not
// fit in full is dropped and the writer becomes full; every later append is dropped as well,
// so the buffer always holds a whole prefix of the output. A writer given a stop signal also
// becomes full once a stop is requested, which it looks at every few kilobytes of output.
#ifndef BRAILLE_ENGINE_UTILS_BYTEIO_H
#define BRAILLE_ENGINE_UTILS_BYTEIO_H

#include <cstddef>
#include <cstring>
#include <vector>

#include "StopSignal.h"
#include "Types.h"

class CByteReader {
public:
    CByteReader() = default;
    CByteReader(const BYTE* data, size_t length) : m_pData(data), m_nLength(data ? length : 0) {}
    // A zero-terminated string; the view ends at the terminator.
    static CByteReader FromCString(const char* str) {
        return str ? CByteReader(reinterpret_cast<const BYTE*>(str), std::strlen(str))
                   : CByteReader();
    }
    // Reads at most maxLength bytes and stops at the first zero byte.
    static CByteReader FromBounded(const BYTE* data, size_t maxLength);

    // The byte at i, or 0 when i lies outside the view (negative included).
    BYTE operator[](ptrdiff_t i) const {
        return (i >= 0 && static_cast<size_t>(i) < m_nLength) ? m_pData[i] : 0;
    }
    size_t size() const { return m_nLength; }
    bool empty() const { return m_nLength == 0; }
    const BYTE* data() const { return m_pData; }

    // The view from offset on (empty when offset is past the end).
    CByteReader From(size_t offset) const {
        return offset < m_nLength ? CByteReader(m_pData + offset, m_nLength - offset)
                                  : CByteReader();
    }
    // True when the bytes at offset begin with the n bytes of prefix.
    bool StartsWith(size_t offset, const void* prefix, size_t n) const {
        return offset <= m_nLength && m_nLength - offset >= n &&
               std::memcmp(m_pData + offset, prefix, n) == 0;
    }

private:
    const BYTE* m_pData = nullptr;
    size_t m_nLength = 0;
};

class CByteWriter {
public:
    // capacity counts the terminating zero: at most capacity - 1 bytes of output fit.
    CByteWriter(BYTE* buffer, size_t capacity);
    // Writes into storage, which grows (never shrinks) as appends need, so that the capacity is
    // only the bound of the output and not memory taken up front. Its bytes past the
    // terminator are left as they were. Growing can throw std::bad_alloc.
    CByteWriter(std::vector<char>& storage, size_t capacity);

    // Appends n bytes, or nothing when they do not all fit. Returns whether they were written.
    bool Put(const void* bytes, size_t n) {
        if (n == 0) return true;
        if (m_bFull || n > room()) {
            m_bFull = true;
            return false;
        }
        if (m_nLength + n >= m_nCheckAt && !Check(m_nLength + n)) return false;
        std::memcpy(m_pBuffer + m_nLength, bytes, n);
        m_nLength += n;
        m_pBuffer[m_nLength] = 0;
        return true;
    }
    bool Put(BYTE b) { return Put(&b, 1); }
    bool Put(BYTE a, BYTE b) {
        const BYTE two[2] = {a, b};
        return Put(two, 2);
    }
    bool Put(BYTE a, BYTE b, BYTE c) {
        const BYTE three[3] = {a, b, c};
        return Put(three, 3);
    }
    bool PutString(const char* str) { return str ? Put(str, std::strlen(str)) : true; }

    // The byte already written at i, or 0 outside what was written (negative included).
    BYTE operator[](ptrdiff_t i) const {
        return (i >= 0 && static_cast<size_t>(i) < m_nLength) ? m_pBuffer[i] : 0;
    }
    // Cuts the output back to length (no effect when it is already shorter).
    void Truncate(size_t length);

    size_t size() const { return m_nLength; }
    size_t capacity() const { return m_nCapacity; }
    // Bytes that still fit before the terminator.
    size_t room() const { return m_nCapacity > m_nLength ? m_nCapacity - 1 - m_nLength : 0; }
    // True once an append was dropped for lack of room, or for a stop.
    bool full() const { return m_bFull; }
    const BYTE* data() const { return m_pBuffer; }

    // From now on, every kStopPollBytes bytes of output, a stop requested on signal (null: none)
    // makes the writer full.
    void SetStopSignal(const CStopSignal* signal);
    static constexpr size_t kStopPollBytes = 4096;

private:
    // Makes room for need bytes in all in the storage (within the capacity).
    void Grow(size_t need);
    // The slow path of an append that brings the output to need bytes: the stop signal looked
    // at, the storage grown. False (and full) when a stop was requested.
    bool Check(size_t need);

    BYTE* m_pBuffer;
    size_t m_nCapacity;
    size_t m_nLength = 0;
    bool m_bFull = false;
    std::vector<char>* m_pStorage = nullptr;
    size_t m_nAllocated = 0;  // bytes of the buffer that exist: the capacity without storage
    // An append that reaches this length takes the slow path: the first of m_nAllocated and the
    // next look at the stop signal.
    size_t m_nCheckAt = 0;
    const CStopSignal* m_pStop = nullptr;
};

#endif  // BRAILLE_ENGINE_UTILS_BYTEIO_H
