#include "StringUtils.h"

#include <cstddef>
#include <cstdint>

namespace {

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
        pos = s.find(from, pos >= from.size() - 1 ? pos - (from.size() - 1) : 0);
    }
    return s;
}

std::wstring changeInt(int nChar) {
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
    out.reserve(s.size());
    for (const wchar_t wc : s) {
        // wchar_t is signed on some targets: a negative value lands above U+10FFFF.
        const auto u = static_cast<std::uint32_t>(wc);
        if (u == 0 || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) break;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (u >> 18));
            out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}
