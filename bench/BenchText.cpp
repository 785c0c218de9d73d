#include "BenchText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "brailleWrapper.h"

namespace bench {
namespace {

constexpr char kDefaultText[] = "/usr/share/doc/debian/FAQ/debian-faq.ko.txt.gz";
constexpr char kDefaultWords[] = "/usr/share/dict/american-english";

// A variable that is set but empty counts as unset and gives the fallback.
std::string PathFrom(const char* variable, const char* fallback) {
    const char* env = std::getenv(variable);
    return env && *env ? env : fallback;
}

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\f' || c == L'\v';
}

}  // namespace

const Text& Faq() {
    static const Text text = [] {
        Text t;
        t.path = PathFrom("BRAILLE_BENCH_TEXT", kDefaultText);
        if (!ReadFile(t.path, t.utf8)) {
            std::fprintf(stderr, "braille_bench: cannot read %s (package debian-faq-ko)\n",
                         t.path.c_str());
            // ok is still false here, but path is filled in, so a caller can name the file.
            return t;
        }
        t.wide = DecodeUtf8(t.utf8);
        t.lines = Lines(t.wide);
        t.ok = !t.lines.empty();
        if (!t.ok) std::fprintf(stderr, "braille_bench: %s holds no text\n", t.path.c_str());
        return t;
    }();
    return text;
}

const Words& WordList() {
    static const Words list = [] {
        Words w;
        w.path = PathFrom("BRAILLE_BENCH_WORDS", kDefaultWords);
        std::string bytes;
        if (!ReadFile(w.path, bytes)) {
            std::fprintf(stderr, "braille_bench: cannot read %s (package wamerican)\n",
                         w.path.c_str());
            return w;
        }
        for (const std::wstring& line : Lines(DecodeUtf8(bytes))) {
            // One other character drops the whole word: "don't" stays, "café" goes.
            const bool plain = std::all_of(line.begin(), line.end(), [](wchar_t c) {
                return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'\'';
            });
            if (plain) w.words.push_back(line);
        }
        w.ok = !w.words.empty();
        if (!w.ok) std::fprintf(stderr, "braille_bench: %s holds no words\n", w.path.c_str());
        return w;
    }();
    return list;
}

const std::vector<std::wstring>& FaqEnglishRuns() {
    static const std::vector<std::wstring> runs = [] {
        std::vector<std::wstring> out;
        if (!Faq().ok) return out;
        const auto printable = [](wchar_t c) { return c >= 0x20 && c <= 0x7E; };
        const auto trimmed = [](wchar_t c) { return std::wcschr(L" ,.;:?!", c) != nullptr; };
        for (const std::wstring& line : Faq().lines) {
            for (size_t i = 0; i < line.size();) {
                if (!printable(line[i])) {
                    ++i;
                    continue;
                }
                size_t end = i;
                while (end < line.size() && printable(line[end])) ++end;
                size_t a = i, b = end;
                while (a < b && trimmed(line[a])) ++a;
                while (b > a && trimmed(line[b - 1])) --b;
                const bool letter = std::any_of(
                    line.begin() + static_cast<std::ptrdiff_t>(a),
                    line.begin() + static_cast<std::ptrdiff_t>(b),
                    [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); });
                if (letter) out.push_back(line.substr(a, b - a));
                i = end;
            }
        }
        return out;
    }();
    return runs;
}

// Through gzip -dcf, which also passes an uncompressed file through.
bool ReadFile(const std::string& path, std::string& bytes) {
    // popen succeeds once the shell starts, even if gzip then finds no file, so a missing file is
    // caught here first.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    std::string quoted = "'";
    // Inside single quotes the shell takes everything literally except the quote itself, which has
    // to close the string, add an escaped quote and reopen it: it's becomes 'it'\''s'.
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += '\'';
    std::FILE* pipe = popen(("gzip -dcf -- " + quoted).c_str(), "r");
    if (!pipe) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) bytes.append(buf, n);
    // A non-zero status means gzip failed, perhaps after part of the data was appended, so bytes
    // is usable only when the result is true.
    return pclose(pipe) == 0 && !bytes.empty();
}

std::wstring DecodeUtf8(const std::string& s) {
    std::wstring out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length. Continuation bytes, 0xC0, 0xC1 and bytes from 0xF5 up
        // can't start a sequence and get 0.
        const int len = b < 0x80                ? 1
                        : b >= 0xC2 && b < 0xE0 ? 2
                        : b >= 0xE0 && b < 0xF0 ? 3
                        : b >= 0xF0 && b < 0xF5 ? 4
                                                : 0;
        // Keeps the lead byte's payload bits; each continuation byte adds six more. EA B0 80 goes
        // 0xA, 0x2B0, 0xAC00.
        char32_t cp = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (ok) {
            out += static_cast<wchar_t>(cp);
            i += len;
        } else {
            out += static_cast<wchar_t>(0xFFFD);
            // Skipping one byte, not len, keeps valid text that follows a broken sequence: EA B0
            // 41 gives U+FFFD twice and then A.
            ++i;
        }
    }
    return out;
}

std::string EncodeUtf8(const std::wstring& s) {
    std::string out;
    out.reserve(s.size() * 3);
    for (wchar_t wc : s) {
        // Each wchar_t is taken as a whole code point, so surrogate pairs are not joined.
        const auto cp = static_cast<char32_t>(wc);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find(L'\n', pos);
        if (eol == std::wstring::npos) eol = text.size();
        size_t b = pos, e = eol;
        while (b < e && IsBlank(text[b])) ++b;
        while (e > b && IsBlank(text[e - 1])) --e;
        if (b < e) lines.push_back(text.substr(b, e - b));
        // When no line break was left, eol is the text's size, so this ends the loop.
        pos = eol + 1;
    }
    return lines;
}

std::string Repeat(const std::string& utf8, size_t minBytes) {
    std::string out;
    // Without this an empty text would never reach minBytes and the loop below would not end.
    if (utf8.empty()) return out;
    while (out.size() < minBytes) out += utf8;
    // With "ab\ncd\n" and minBytes 7, two copies make 12 bytes, the break at index 8 is found and
    // 9 bytes remain. With no break from there on, the whole copies stay.
    const size_t eol = out.find('\n', minBytes);
    if (eol != std::string::npos) out.resize(eol + 1);
    return out;
}

// The result refers into lines or to the static empty string, so lines must outlive its use. Of
// equally long lines the first wins.
const std::wstring& LongestLine(const std::vector<std::wstring>& lines) {
    static const std::wstring none;
    const std::wstring* best = &none;
    size_t bestBytes = 0;
    for (const std::wstring& line : lines) {
        const size_t bytes = EncodeUtf8(line).size();
        if (bytes > bestBytes) {
            best = &line;
            bestBytes = bytes;
        }
    }
    return *best;
}

std::vector<wchar_t> WideInput(const std::wstring& text) {
    std::vector<wchar_t> input(text.begin(), text.end());
    input.push_back(0);
    return input;
}

Code ForwardOnce(std::vector<wchar_t>& text) {
    // The closing zero is not a character; the buffer gets 16 bytes for each real one and one more
    // for the terminator.
    const size_t chars = text.empty() ? 0 : text.size() - 1;
    std::vector<unsigned char> buf(16 * chars + 1, 0);
    const int n = Braille_TransForward(text.data(), buf.data(), static_cast<int>(buf.size()));
    // The code ends at the first zero byte or after n bytes, whichever comes first; a negative n
    // counts as no output.
    const size_t len =
        strnlen(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(std::max(n, 0)));
    Code code(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(len));
    code.push_back(0);
    return code;
}

// One call per line keeps every piece far from the output bound.
Code ForwardCode(const std::vector<std::wstring>& lines, size_t minBytes) {
    Code code;
    do {
        const size_t before = code.size();
        for (const std::wstring& line : lines) {
            std::vector<wchar_t> input = WideInput(line);
            const Code piece = ForwardOnce(input);
            // A piece of one byte is just the terminator; skipping it avoids a doubled blank.
            if (piece.size() <= 1) continue;
            if (!code.empty()) code.push_back(' ');
            code.insert(code.end(), piece.begin(), piece.end() - 1);
        }
        // A round that added nothing would repeat forever, as when there are no lines.
        if (code.size() == before) break;
    } while (code.size() < minBytes);
    code.push_back(0);
    return code;
}

}  // namespace bench
