#include "utf8Decoder.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Ksc5601Tables.h"

namespace {

constexpr unsigned kKscHangulFirst = 0xB0A1;  // the Hangul syllables run to kKscMainLast

// Always three bytes, so an unmapped position (u = 0) gives E0 80 80.
inline size_t putUtf8Three(unsigned char* out, unsigned u) {
    out[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
    return 3;
}

// The shortest form of u, one to three bytes.
inline size_t putUtf8(unsigned char* out, unsigned u) {
    if (u < 0x80) {
        out[0] = static_cast<unsigned char>(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        return 2;
    }
    return putUtf8Three(out, u);
}

// Writes the conversion of one two-byte KS code; returns the byte count, or 0 when the code
// lies in no band.
inline size_t putKsc(unsigned char* out, unsigned code) {
    if (code >= kKscMainFirst && code <= kKscMainLast) {
        const unsigned u = KscCodePoint(code);
        if (u == 0) {  // unassigned: C0 A0, an overlong space
            out[0] = 0xC0;
            out[1] = 0xA0;
            return 2;
        }
        return putUtf8(out, u);
    }
    if (code >= kKscHanjaFirst && code <= kKscHanjaLast) {
        return putUtf8Three(out, hanja_ksc5601_uni[code - kKscHanjaFirst]);
    }
    return 0;
}

// A new malloc'd buffer holding len bytes of data and a zero byte; null if out of memory.
unsigned char* newResult(const unsigned char* data, size_t len) {
    unsigned char* buf = static_cast<unsigned char*>(std::malloc(len + 1));
    if (buf == nullptr) return nullptr;
    if (len > 0) std::memcpy(buf, data, len);
    buf[len] = 0;
    return buf;
}

inline bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

inline uint64_t load64(const unsigned char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// None of the eight bytes has its high bit set, and none is zero.
inline bool allAsciiNonZero(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    // (word - ones) & ~word has a high bit set in a byte that is zero (or past one that is).
    return ((word | ((word - kOnes) & ~word)) & kHighs) == 0;
}

}  // namespace

extern "C" int encode_UTF8(const unsigned char* instr, int szinstr, unsigned char** outstr,
                           int* outlen) {
    if (outstr == nullptr || outlen == nullptr) return -1;
    *outstr = nullptr;
    *outlen = 0;
    if (instr == nullptr || szinstr <= 0) {
        *outstr = newResult(nullptr, 0);
        return *outstr ? 0 : -1;
    }

    // Two input bytes give at most three output bytes; a lone lead byte at the end gives up to
    // three, after at most one ASCII byte of its pair.
    const size_t n = static_cast<size_t>(szinstr);
    unsigned char* work = static_cast<unsigned char*>(std::malloc((n / 2 + 1) * 3 + 1));
    if (work == nullptr) return -1;

    size_t count = 0;
    bool failed = false;
    for (size_t i = 0; i < n;) {
        // Runs of ASCII, eight bytes at a time while none of them is zero.
        while (i + 8 <= n) {
            const uint64_t word = load64(instr + i);
            if (!allAsciiNonZero(word)) break;
            std::memcpy(work + count, &word, 8);
            count += 8;
            i += 8;
        }
        // Runs of Hangul syllables (codes 0xB0A1-0xC8FE), which all take three bytes.
        while (i + 1 < n) {
            const unsigned code = static_cast<unsigned>(instr[i]) << 8 | instr[i + 1];
            if (code - kKscHangulFirst > kKscMainLast - kKscHangulFirst) break;
            const unsigned u = ksc2uni_code[code - kKscMainFirst];
            if (u < 0x800) break;
            count += putUtf8Three(work + count, u);
            i += 2;
        }
        if (i >= n) break;
        const unsigned char lead = instr[i];
        if (lead == 0) {
            work[count++] = 0;
            break;
        }
        if (lead < 0x80) {
            work[count++] = lead;
            ++i;
            continue;
        }
        // A lead byte in the last counted position pairs with 0, as the terminator would.
        const unsigned trail = i + 1 < n ? instr[i + 1] : 0;
        const size_t written = putKsc(work + count, (static_cast<unsigned>(lead) << 8) | trail);
        if (written == 0) {
            failed = true;
            break;
        }
        count += written;
        i += 2;
    }

    if (failed || count > static_cast<size_t>(INT_MAX)) {
        std::free(work);
        *outstr = newResult(nullptr, 0);
        if (*outstr != nullptr) *outlen = 1;
        return -1;
    }
    *outstr = newResult(work, count);
    std::free(work);
    if (*outstr == nullptr) return -1;
    *outlen = static_cast<int>(count);
    return 0;
}

extern "C" int decode_UTF8(const unsigned char* instr, int inlen, char* outstr, int szoutstr) {
    if (outstr == nullptr || szoutstr <= 0) return -1;
    std::memset(outstr, 0, static_cast<size_t>(szoutstr));
    if (instr == nullptr || inlen <= 0) return 0;

    const size_t n = static_cast<size_t>(inlen);
    const size_t cap = static_cast<size_t>(szoutstr);
    size_t count = 0;

    // Writes the KS code as two bytes, lead byte first; false when they do not fit.
    auto putCode = [&](unsigned code) {
        if (count + 2 > cap) return false;
        outstr[count++] = static_cast<char>(code >> 8);
        outstr[count++] = static_cast<char>(code & 0xFF);
        return true;
    };

    for (size_t i = 0; i < n;) {
        const unsigned char b = instr[i];
        if (b == 0) {
            outstr[count++] = 0;
            return count >= cap ? -1 : static_cast<int>(count);
        }
        if (b < 0x80) {
            outstr[count++] = static_cast<char>(b);
            ++i;
        } else if ((b & 0xE0) == 0xC0) {
            // The second byte is not checked, but the zero byte ends the text: when it lies
            // past inlen or is zero, the lead stands alone.
            const unsigned code =
                i + 1 < n && instr[i + 1] != 0
                    ? KscOfReverseTables((b & 0x1Fu) << 6 | (instr[i + 1] & 0x3Fu))
                    : 0;
            if (code != 0) {
                if (!putCode(code)) return -1;
                i += 2;
            } else {
                outstr[count++] = ' ';
                ++i;
            }
        } else if ((b & 0xF0) == 0xE0 && i + 2 < n && isContinuation(instr[i + 1]) &&
                   isContinuation(instr[i + 2])) {
            const unsigned u =
                (b & 0x0Fu) << 12 | (instr[i + 1] & 0x3Fu) << 6 | (instr[i + 2] & 0x3Fu);
            // An overlong form (below U+0800) is in no range of the three-byte forms.
            const unsigned code = u >= 0x800 ? KscOfReverseTables(u) : 0;
            if (code != 0) {
                if (!putCode(code)) return -1;
            } else {
                outstr[count++] = ' ';
            }
            i += 3;
        } else {
            outstr[count++] = ' ';
            ++i;
        }
        if (count >= cap) return -1;
    }
    outstr[count] = 0;
    return static_cast<int>(count);
}

extern "C" int is_UTF8(const unsigned char* str) {
    if (str == nullptr) return 0;
    const size_t len = std::strlen(reinterpret_cast<const char*>(str));
    for (size_t i = 0; i < len;) {
        const unsigned char b = str[i];
        size_t follow;
        if (b < 0x80) {
            follow = 0;
        } else if ((b & 0xE0) == 0xC0) {
            follow = 1;
        } else if ((b & 0xF0) == 0xE0) {
            follow = 2;
        } else if ((b & 0xF8) == 0xF0) {
            follow = 3;
        } else if ((b & 0xFC) == 0xF8) {
            follow = 4;
        } else if ((b & 0xFE) == 0xFC) {
            follow = 5;
        } else {
            return 0;
        }
        if (follow >= len - i) return 0;
        for (size_t k = 1; k <= follow; ++k) {
            if (!isContinuation(str[i + k])) return 0;
        }
        i += follow + 1;
    }
    return 1;
}

extern "C" char* UTF8toKSC5601(const char* /*str*/) {
    return nullptr;
}
