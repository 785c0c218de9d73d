// The Korean Debian FAQ (package debian-faq, ~196 KB of UTF-8) as real test text: Korean with
// English, digits, punctuation, URLs and a few KS X 1001 symbols.
#ifndef BRAILLE_TESTS_TESTFAQ_H
#define BRAILLE_TESTS_TESTFAQ_H

#include <cstdio>
#include <string>
#include <vector>

constexpr char kFaqGzPath[] = "/usr/share/doc/debian/FAQ/debian-faq.ko.txt.gz";

// The UTF-8 text of the FAQ, read once through gzip; empty when it is not installed.
inline const std::string& FaqText() {
    static const std::string text = [] {
        std::string t;
        FILE* f = std::fopen(kFaqGzPath, "rb");
        if (f == nullptr) return t;
        std::fclose(f);
        if (FILE* pipe = popen((std::string("gzip -dc ") + kFaqGzPath).c_str(), "r")) {
            char buf[8192];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) t.append(buf, n);
            if (pclose(pipe) != 0) t.clear();
        }
        return t;
    }();
    return text;
}

// Wide characters (code points) of UTF-8 text; a malformed sequence gives U+FFFD per byte.
inline std::wstring WideOfUtf8(const std::string& s) {
    std::wstring w;
    const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    for (size_t i = 0; i < s.size();) {
        const unsigned b = at(i);
        const size_t len = b < 0x80         ? 1
                           : (b >> 5) == 6  ? 2
                           : (b >> 4) == 14 ? 3
                           : (b >> 3) == 30 ? 4
                                            : 0;
        unsigned u = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len != 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
            ok = (at(i + k) & 0xC0) == 0x80;
            u = u << 6 | (at(i + k) & 0x3Fu);
        }
        if (ok) {
            w += static_cast<wchar_t>(u);
            i += len;
        } else {
            w += L'\uFFFD';
            ++i;
        }
    }
    return w;
}

// The paragraphs of the FAQ (blocks between empty lines), each line trimmed of blanks, tabs
// and no-break spaces (the text's indentation) and the lines joined with one blank.
inline const std::vector<std::string>& FaqParagraphs() {
    static const std::vector<std::string> paragraphs = [] {
        std::vector<std::string> out;
        std::string para;
        const std::string& text = FaqText();
        const auto isPad = [&](size_t i) {
            return text[i] == ' ' || text[i] == '\t' ||
                   (text.compare(i, 2, "\xC2\xA0") == 0);  // U+00A0 in UTF-8
        };
        for (size_t pos = 0; pos < text.size();) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            size_t a = pos, b = end;
            while (a < b && isPad(a)) a += text[a] == '\xC2' ? 2 : 1;
            while (b > a) {
                if (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r') {
                    --b;
                } else if (b - a >= 2 && text.compare(b - 2, 2, "\xC2\xA0") == 0) {
                    b -= 2;
                } else {
                    break;
                }
            }
            if (a == b) {
                if (!para.empty()) out.push_back(para);
                para.clear();
            } else {
                if (!para.empty()) para += ' ';
                para.append(text, a, b - a);
            }
            pos = end + 1;
        }
        if (!para.empty()) out.push_back(para);
        return out;
    }();
    return paragraphs;
}

#endif  // BRAILLE_TESTS_TESTFAQ_H
