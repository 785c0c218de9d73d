// The reentrant interface on any bytes, read as UTF-8 text and as braille code: every result
// measured, then written into heap blocks of exactly the chosen size, and checked against the
// snprintf contract; the position maps checked for range and order.
//
// Input: grade, cell count, flags (bit 0: wrapped maps), output size (3 bytes), then the
// payload.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "libbraille.h"

namespace {

// Calls f(out, size) as the contract allows: measuring, then into a block of the chosen size
// filled with a guard byte. Returns the whole result (from a block of its own size), or the
// error, which must then be the same both times and leave the block as it was.
template <class F>
int Sized(F&& f, const SizeChoice& choice, std::string& whole) {
    const int n = f(nullptr, 0);
    const int natural = n >= 0 ? n + 1 : 8;
    const int size = std::max(choice.Of(static_cast<size_t>(natural)), 0);
    Block out(size, 0xA5);
    const int r = f(out.data(), out.size());
    FUZZ_CHECK(r == n);
    if (n < 0) {
        FUZZ_CHECK(out.AllFrom(0, 0xA5));
        return n;
    }
    Block exact(n + 1, 0xA5);
    FUZZ_CHECK(f(exact.data(), exact.size()) == n);
    FUZZ_CHECK(exact[static_cast<size_t>(n)] == 0);
    whole.assign(exact.chars(), static_cast<size_t>(n));
    if (size > 0) {
        const size_t kept = std::min(static_cast<size_t>(n), static_cast<size_t>(size) - 1);
        FUZZ_CHECK(std::memcmp(out.data(), exact.data(), kept) == 0);
        FUZZ_CHECK(out[kept] == 0);
    }
    return n;
}

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// The functions from braille code to text, which share one signature.
using CodeFunction = int (*)(braille_t*, const unsigned char*, size_t, char*, size_t);

int FromCode(CodeFunction f, braille_t* b, const std::string& code, const SizeChoice& choice,
             std::string& whole) {
    return Sized(
        [&](uint8_t* out, size_t s) {
            return f(b, Bytes(code), code.size(), reinterpret_cast<char*>(out), s);
        },
        choice, whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int grade = static_cast<int>(in.Pick(3));
    const int cells = 1 + static_cast<int>(in.Pick(80));
    const int flags = in.Byte() & BRAILLE_POSITIONS_WRAPPED;
    const SizeChoice choice = in.Size();
    const Block payload(in.Rest(), in.RestSize(), false);
    const char* text = reinterpret_cast<const char*>(payload.data());
    const size_t len = payload.size();

    braille_t* b = braille_new();
    FUZZ_CHECK(b != nullptr);
    FUZZ_CHECK(braille_set_grade(b, grade) == 0);
    FUZZ_CHECK(braille_set_cells(b, cells) == 0);

    // As text.
    std::string code;
    const int n =
        Sized([&](uint8_t* out, size_t s) { return braille_forward(b, text, len, out, s); }, choice,
              code);
    FUZZ_CHECK(n >= 0 || n == BRAILLE_ETEXT);
    FUZZ_CHECK(code.find('\0') == std::string::npos);
    if (n >= 0) {
        std::string display, lines, back, unicode;
        FUZZ_CHECK(FromCode(braille_display, b, code, choice, display) >= 0);
        FUZZ_CHECK(FromCode(braille_wrap, b, code, choice, lines) >= 0);
        FUZZ_CHECK(FromCode(braille_backward, b, code, choice, back) >= 0);
        FUZZ_CHECK(Sized(
                       [&](uint8_t* out, size_t s) {
                           return braille_to_unicode(display.data(), display.size(),
                                                     reinterpret_cast<char*>(out), s);
                       },
                       choice, unicode) >= 0);

        // The cells read back, in each language: always some text.
        const int language = static_cast<int>(static_cast<unsigned>(n) % 3);
        std::string read;
        FUZZ_CHECK(Sized(
                       [&](uint8_t* o, size_t s) {
                           return braille_read_cells(b, unicode.data(), unicode.size(), language,
                                                     reinterpret_cast<char*>(o), s);
                       },
                       choice, read) >= 0);

        // The maps: as long as the display they index, in range and non-decreasing.
        size_t chars = 0;
        for (size_t i = 0; i < len; ++i) chars += (payload.data()[i] & 0xC0) != 0x80;
        const std::string& shown = flags ? lines : display;
        std::vector<int> cellOfChar(chars + 1, -9), charOfCell(shown.size() + 1, -9);
        const int m = braille_positions(b, text, len, flags, cellOfChar.data(), chars,
                                        charOfCell.data(), shown.size());
        FUZZ_CHECK(m == static_cast<int>(shown.size()));
        FUZZ_CHECK(cellOfChar[chars] == -9 && charOfCell[shown.size()] == -9);
        int prev = 0;
        for (size_t i = 0; i < chars; ++i) {
            FUZZ_CHECK(cellOfChar[i] >= prev && cellOfChar[i] <= m);
            prev = cellOfChar[i];
        }
        prev = 0;
        for (size_t j = 0; j < shown.size(); ++j) {
            if (charOfCell[j] == -1 && flags) continue;
            FUZZ_CHECK(charOfCell[j] >= 0 && static_cast<size_t>(charOfCell[j]) < chars);
            FUZZ_CHECK(charOfCell[j] >= prev);
            prev = charOfCell[j];
        }
    }

    // As braille code.
    const bool zero = std::memchr(payload.data(), 0, len) != nullptr;
    const std::string raw(text, len);
    std::string out;
    for (const CodeFunction f : {braille_display, braille_wrap, braille_backward}) {
        const int r = FromCode(f, b, raw, choice, out);
        FUZZ_CHECK(zero ? r == BRAILLE_ECODE : r >= 0);
    }

    // As cells: some text, or the error of input that is not cells.
    const int r = Sized(
        [&](uint8_t* o, size_t s) {
            return braille_read_cells(b, text, len, BRAILLE_LANG_AUTO, reinterpret_cast<char*>(o),
                                      s);
        },
        choice, out);
    FUZZ_CHECK(r >= 0 || r == BRAILLE_ECELLS || r == BRAILLE_ETEXT);

    braille_free(b);
    return 0;
}
