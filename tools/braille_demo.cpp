// Forward-translates one line of UTF-8 text and prints the braille code in hex and as
// Unicode braille patterns (one pattern per cell).
//
//   braille_demo [text...]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BrailleCode.h"
#include "Translate.h"
#include "utf8Decoder.h"

namespace {

const char kDefaultLine[] = "점자 braille 123";

void PutPattern(std::string& out, int dots) {
    const unsigned cp = 0x2800u + static_cast<unsigned>(dots);
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

// The cells of a braille code byte string: English cells as they are, Hangul cells as their
// byte minus 0x80, punctuation codes as the cell of their ASCII mark, separators as blanks.
std::string ToPatterns(const BYTE* code, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        const BYTE b = code[i];
        if (b == '\n' || b == '\r') {
            if (b == '\n') out += '\n';
        } else if (b >= 0x20 && b <= 0x7E) {
            PutPattern(out, BrailleAsciiDots(b));
        } else if (b == BRL_SEPARATOR) {
            PutPattern(out, 0);
        } else if (IsPunctCode(b)) {
            PutPattern(out, BrailleAsciiDots(static_cast<BYTE>(PunctChar(b))));
        } else if (b >= 0xA0) {
            PutPattern(out, BrailleAsciiDots(b - 0x80u));
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string text;
    for (int a = 1; a < argc; ++a) {
        if (a > 1) text += ' ';
        text += argv[a];
    }
    if (text.empty()) text = kDefaultLine;

    std::vector<char> ksc(text.size() * 2 + 2);
    const int kscLen =
        decode_UTF8(reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()), ksc.data(), static_cast<int>(ksc.size()));
    if (kscLen < 0) {
        std::fprintf(stderr, "braille_demo: text could not be converted\n");
        return 1;
    }

    CTranslate translator;
    translator.SetTransOption(1);
    std::vector<BYTE> code(static_cast<size_t>(kscLen) * 16 + 1);
    translator.Translate(ksc.data(), code.data(), code.size());
    const size_t n = std::strlen(reinterpret_cast<const char*>(code.data()));

    std::printf("text:    %s\n", text.c_str());
    std::printf("braille:");
    for (size_t i = 0; i < n; ++i) std::printf(" %02X", code[i]);
    std::printf("\ncells:   %s\n", ToPatterns(code.data(), n).c_str());
    return 0;
}
