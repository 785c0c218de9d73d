#include "KscText.h"

#include "Decompositions.h"
#include "Ksc5601Tables.h"
#include "StringUtils.h"

namespace {

// Unicode's algorithmic Hangul composition.
constexpr uint32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
constexpr uint32_t kLCount = 19, kVCount = 21, kTCount = 28;
constexpr uint32_t kSCount = kLCount * kVCount * kTCount;

constexpr uint32_t kByteOrderMark = 0xFEFF;
// What a byte of UTF-8 that begins no character stands for: a value no character has.
constexpr uint32_t kNotACharacter = 0xFFFFFFFFu;

inline bool IsLeadingJamo(uint32_t u) {
    // Unsigned subtraction wraps for values below the base, so one comparison checks both ends of
    // the range.
    return u - kLBase < kLCount;
}
inline bool IsVowelJamo(uint32_t u) {
    return u - kVBase < kVCount;
}
inline bool IsTrailingJamo(uint32_t u) {
    // kTBase itself stands for no final consonant, so the 27 real finals start one above it.
    return u - (kTBase + 1) < kTCount - 1;
}
// A syllable without a final consonant.
inline bool IsLvSyllable(uint32_t u) {
    return u - kSBase < kSCount && (u - kSBase) % kTCount == 0;
}

}  // namespace

CKscText::CKscText(std::string& ksc, std::vector<uint32_t>* charOfByte, std::vector<size_t>* blanks,
                   std::vector<size_t>* decomposed)
    : m_ksc(ksc), m_charOfByte(charOfByte), m_blanks(blanks), m_decomposed(decomposed) {}

void CKscText::Put(uint32_t u, size_t index) {
    if (m_first) {
        m_first = false;
        if (u == kByteOrderMark) return;
    }
    if (m_pending != 0) {
        if (IsLeadingJamo(m_pending) && IsVowelJamo(u)) {
            // U+1112 and U+1161 give 0xAC00 + (18 x 21 + 0) x 28 = U+D558, which stays pending
            // because a final may follow; U+11AB then adds 4, giving U+D55C.
            m_pending = kSBase + ((m_pending - kLBase) * kVCount + (u - kVBase)) * kTCount;
            return;
        }
        if (IsLvSyllable(m_pending) && IsTrailingJamo(u)) {
            Emit(m_pending + (u - kTBase), m_pendingIndex);
            m_pending = 0;
            return;
        }
        // Nothing joined, so the held character goes out before u to keep the text in order.
        Emit(m_pending, m_pendingIndex);
        m_pending = 0;
    }
    if (IsLeadingJamo(u) || IsLvSyllable(u)) {
        m_pending = u;
        m_pendingIndex = index;
        return;
    }
    Emit(u, index);
}

void CKscText::Finish() {
    if (m_pending != 0) Emit(m_pending, m_pendingIndex);
    m_pending = 0;
}

void CKscText::Emit(uint32_t u, size_t index) {
    if (!AppendChar(u)) {
        const uint16_t* chars = nullptr;
        if (const size_t n = Decomposition(u, &chars)) {
            // Every character of a decomposition is in code page 949.
            for (size_t k = 0; k < n; ++k) AppendChar(chars[k]);
            if (m_decomposed != nullptr) m_decomposed->push_back(index);
        } else {
            m_ksc += ' ';
            if (m_blanks != nullptr) m_blanks->push_back(index);
        }
    }
    if (m_charOfByte != nullptr) m_charOfByte->resize(m_ksc.size(), static_cast<uint32_t>(index));
}

bool CKscText::AppendChar(uint32_t u) {
    if (u >= 0x01 && u < 0x80) {
        m_ksc += static_cast<char>(u);
    } else if (const unsigned code = KscOfCodePoint(u)) {
        m_ksc += static_cast<char>(code >> 8);
        m_ksc += static_cast<char>(code & 0xFF);
    } else {
        return false;
    }
    return true;
}

void WideToKscText(const wchar_t* s, size_t n, std::string& ksc, std::vector<size_t>* blanks) {
    CKscText text(ksc, nullptr, blanks);
    for (size_t i = 0; i < n; ++i) {
        // wchar_t is signed on some targets: a negative value lands above U+10FFFF.
        uint32_t u = static_cast<uint32_t>(s[i]);
        const size_t index = i;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
            const uint32_t low = static_cast<uint32_t>(s[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        text.Put(u, index);
    }
    text.Finish();
}

void Utf8ToKscText(const char* s, size_t n, std::string& ksc, std::vector<uint32_t>* charOfByte,
                   std::vector<size_t>* blanks, const CStopSignal* stop) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s);
    CKscText text(ksc, charOfByte, blanks);
    uint32_t u = 0;
    for (size_t i = 0, index = 0, poll = kStopPollStride; i < n; ++index) {
        if (i >= poll) {
            if (stop != nullptr && stop->Requested()) return;
            poll = i + kStopPollStride;
        }
        const size_t len = DecodeUtf8Char(b + i, n - i, u);
        text.Put(len > 0 ? u : kNotACharacter, index);
        i += len > 0 ? len : 1;
    }
    text.Finish();
}
