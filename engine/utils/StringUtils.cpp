#include "StringUtils.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Ksc5601Tables.h"
#include "utf8Decoder.h"

namespace {

// A fixed set, so the result does not depend on the locale; U+00A0 and U+3000 are kept.
inline bool isTrimSpace(wchar_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20;
}

}  // namespace

void ltrim(std::wstring& s) {
    std::size_t i = 0;
    while (i < s.size() && isTrimSpace(s[i])) ++i;
    s.erase(0, i);
}

void rtrim(std::wstring& s) {
    std::size_t n = s.size();
    while (n > 0 && isTrimSpace(s[n - 1])) --n;
    s.erase(n);
}

void trim(std::wstring& s) {
    ltrim(s);
    rtrim(s);
}

std::wstring ltrimmed(std::wstring s) {
    ltrim(s);
    return s;
}

std::wstring rtrimmed(std::wstring s) {
    rtrim(s);
    return s;
}

std::wstring trimmed(std::wstring s) {
    trim(s);
    return s;
}

std::wstring replaceAll(std::wstring s, const wchar_t* oldStr, const wchar_t* newStr) {
    if (oldStr == nullptr || *oldStr == L'\0') return s;
    const std::wstring from(oldStr);
    const std::wstring to(newStr ? newStr : L"");

    if (to.find(from) != std::wstring::npos) {
        // Resuming after the inserted text keeps it from being searched: "aba" with "a" replaced
        // by "aa" gives "aabaa".
        for (std::size_t pos = s.find(from); pos != std::wstring::npos;
             pos = s.find(from, pos + to.size())) {
            s.replace(pos, from.size(), to);
        }
        return s;
    }

    // Searching again from the beginning after each replacement finds the same occurrence as
    // searching from the first position whose occurrence could overlap the replacement: the
    // text before it is unchanged and held no occurrence.
    for (std::size_t pos = s.find(from); pos != std::wstring::npos;) {
        s.replace(pos, from.size(), to);
        // A new occurrence can start at most from.size() - 1 characters before the replacement.
        // Removing "ab" from "aabb" finds it at 1, steps back to 0 and finds the "ab" just formed.
        // The test keeps the unsigned subtraction from wrapping near the start.
        pos = s.find(from, pos >= from.size() - 1 ? pos - (from.size() - 1) : 0);
    }
    return s;
}

std::wstring changeInt(int nChar) {
    // The mask comes before the cast, so -1 gives U+00FF; 0 gives a string of one zero character,
    // not an empty one.
    return std::wstring(1, static_cast<wchar_t>(nChar & 0xFF));
}

char* strlwr(char* s) {
    if (s == nullptr) return s;
    for (char* p = s; *p != '\0'; ++p) {
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    }
    return s;
}

std::string WideToUtf8(const std::wstring& s) {
    std::string out;
    AppendUtf8(s.data(), s.size(), out);
    return out;
}

void AppendUtf8(const wchar_t* s, size_t n, std::string& out) {
    // Room for n bytes at least, grown geometrically: reserving exactly what is needed (or less
    // than the capacity, which libc++ takes as a request to shrink) would make a loop of short
    // appends quadratic.
    if (out.capacity() - out.size() < n) out.reserve(std::max(out.size() + n, 2 * out.capacity()));
    for (size_t i = 0; i < n; ++i) {
        // wchar_t is signed on some targets: a negative value lands above U+10FFFF.
        const auto u = static_cast<std::uint32_t>(s[i]);
        if (u == 0 || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) break;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            const char b[2] = {static_cast<char>(0xC0 | (u >> 6)),
                               static_cast<char>(0x80 | (u & 0x3F))};
            out.append(b, 2);
        } else if (u < 0x10000) {
            const char b[3] = {static_cast<char>(0xE0 | (u >> 12)),
                               static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                               static_cast<char>(0x80 | (u & 0x3F))};
            out.append(b, 3);
        } else {
            const char b[4] = {
                static_cast<char>(0xF0 | (u >> 18)), static_cast<char>(0x80 | ((u >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((u >> 6) & 0x3F)), static_cast<char>(0x80 | (u & 0x3F))};
            out.append(b, 4);
        }
    }
}

std::wstring Utf8ToWide(const std::string& s) {
    std::wstring out;
    // Enough for any input: a character never yields more wide units than it has bytes, even as a
    // surrogate pair.
    out.reserve(s.size());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s.data());
    uint32_t u = 0;
    for (size_t i = 0, len; i < s.size() && b[i] != 0; i += len) {
        len = DecodeUtf8Char(b + i, s.size() - i, u);
        if (len == 0) break;
        if (sizeof(wchar_t) == 2 && u >= 0x10000) {
            // UTF-16 targets: a surrogate pair.
            out += static_cast<wchar_t>(0xD800 + ((u - 0x10000) >> 10));
            // U+1F600 gives D83D DE00: the remainder 0xF600 splits into 0x3D and 0x200.
            out += static_cast<wchar_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(u);
        }
    }
    return out;
}

namespace {

template <typename S>
bool IsAscii(const S& s) {
    for (auto c : s) {
        // Where char is signed, a byte from 0x80 up is negative; the cast turns it into a huge
        // value, which this test also rejects.
        if (static_cast<unsigned long>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

std::wstring KscToWide(const std::string& text) {
    const std::string ksc(text.c_str());  // up to the first zero byte
    if (IsAscii(ksc)) return std::wstring(ksc.begin(), ksc.end());
    unsigned char* utf8 = nullptr;
    int utf8Len = 0;
    std::wstring out;
    // A code that encode_UTF8 cannot place fails the whole conversion, so the result is empty and
    // not the part before that code.
    if (encode_UTF8(reinterpret_cast<const unsigned char*>(ksc.data()),
                    static_cast<int>(ksc.size()), &utf8, &utf8Len) == 0 &&
        utf8 != nullptr) {
        out = Utf8ToWide(std::string(reinterpret_cast<char*>(utf8), static_cast<size_t>(utf8Len)));
    }
    // encode_UTF8 hands over a malloc'd buffer on failure too, so it is freed on both paths;
    // freeing null does nothing.
    std::free(utf8);
    return out;
}

std::string WideToKsc(const std::wstring& text) {
    if (IsAscii(text)) {
        std::string out;
        for (wchar_t c : text) {
            if (c == 0) break;
            out += static_cast<char>(c);
        }
        return out;
    }
    const std::string utf8 = WideToUtf8(text);
    // A character gives at most as many KS C 5601 bytes as it has UTF-8 bytes.
    std::vector<char> ksc(utf8.size() + 1, 0);
    // The extra byte leaves room for the terminator, without which decode_UTF8 returns -1. A
    // character above U+FFFF becomes four blanks, one for each of its UTF-8 bytes.
    decode_UTF8(reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()),
                ksc.data(), static_cast<int>(ksc.size()));
    return std::string(ksc.data());
}

void AppendKsc(const std::wstring& text, std::string& out) {
    if (!IsAscii(text)) {
        out += WideToKsc(text);
        return;
    }
    for (wchar_t c : text) {
        if (c == 0) break;
        out += static_cast<char>(c);
    }
}

size_t WellFormedUtf8(const char* s, size_t n, size_t* chars, const CStopSignal* stop) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s);
    size_t count = 0, i = 0;
    uint32_t u = 0;
    bool bad = false;
    while (i < n && !bad) {
        // Stretches between two polls of the stop signal.
        const size_t end = stop != nullptr && n - i > kStopPollStride ? i + kStopPollStride : n;
        while (i < end) {
            // ASCII, the common case, without the call.
            if (b[i] < 0x80) {
                ++i;
            } else if (const size_t len = DecodeUtf8Char(b + i, n - i, u)) {
                i += len;
            } else {
                bad = true;
                break;
            }
            ++count;
        }
        if (stop != nullptr && stop->Requested()) break;
    }
    if (chars != nullptr) *chars = count;
    return i;
}

void AppendKscAsUtf8(const char* ksc, size_t n, std::string& out, const CStopSignal* stop) {
    const unsigned char* k = reinterpret_cast<const unsigned char*>(ksc);
    for (size_t i = 0, poll = kStopPollStride; i < n;) {
        if (i >= poll) {
            if (stop != nullptr && stop->Requested()) return;
            poll = i + kStopPollStride;
        }
        if (k[i] < 0x80) {
            out += static_cast<char>(k[i++]);
            continue;
        }
        unsigned cp = 0;
        if (i + 1 < n && k[i + 1] != 0)
            cp = KscCodePoint(static_cast<unsigned>(k[i]) << 8 | k[i + 1]);
        const wchar_t c = static_cast<wchar_t>(cp != 0 ? cp : 0xFFFD);
        AppendUtf8(&c, 1, out);
        i += i + 1 < n ? 2 : 1;
    }
}
