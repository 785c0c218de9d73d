#include "Pipeline.h"

#include <new>

#include "BrailleCode.h"
#include "Ksc5601Tables.h"
#include "libbraille.h"

namespace {

// Runs call(out, size) as the library's functions take it, into text: first into the room text
// has, at least guess bytes (a guess at the result's length, so that a long input is mostly
// translated once), then, when the result is longer, into exactly the room it needs.
template <class Call>
void Sized(std::string& text, size_t guess, Call call) {
    if (text.capacity() < guess) {
        // Cleared first, so that growing copies nothing.
        text.clear();
        text.reserve(guess);
    }
    text.resize(text.capacity());
    // A string's terminator slot takes the library's terminating zero.
    int n = call(&text[0], text.size() + 1);
    if (n >= 0 && static_cast<size_t>(n) > text.size()) {
        text.clear();
        text.resize(static_cast<size_t>(n));
        n = call(&text[0], text.size() + 1);
    }
    if (n < 0 || static_cast<size_t>(n) > text.size()) {
        text.clear();
        if (n == BRAILLE_ENOMEM) throw std::bad_alloc();
        throw StageError(n < 0 ? n : BRAILLE_ETOOBIG);
    }
    text.resize(static_cast<size_t>(n));
}

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

unsigned char* Bytes(char* s) {
    return reinterpret_cast<unsigned char*>(s);
}

}  // namespace

StageError::StageError(int error)
    : std::runtime_error("libbraille error " + std::to_string(error)), m_error(error) {}

Stages::Stages() : m_handle(braille_new()) {
    if (m_handle == nullptr) throw std::bad_alloc();
}

Stages::~Stages() {
    braille_free(m_handle);
}

void Stages::SetGrade(int grade) {
    braille_set_grade(m_handle, grade);
}

void Stages::SetCells(int cells) {
    if (braille_set_cells(m_handle, cells) == 0) m_cells = static_cast<size_t>(cells);
}

void Stages::Forward(const std::string& text, std::string& code) {
    // Braille code mostly takes two thirds of the UTF-8 of Korean text, three quarters of
    // English.
    Sized(code, text.size() - text.size() / 5 + 16, [&](char* out, size_t size) {
        return braille_forward(m_handle, text.data(), text.size(), Bytes(out), size);
    });
}

void Stages::Display(const std::string& code, std::string& display) {
    // About a cell per byte of code; signs add some.
    Sized(display, code.size() + code.size() / 4 + 16, [&](char* out, size_t size) {
        return braille_display(m_handle, Bytes(code), code.size(), out, size);
    });
}

void Stages::Backward(const std::string& code, std::string& text) {
    // A Hangul syllable takes about one and a half bytes of code and three of UTF-8.
    Sized(text, 2 * code.size() + 16, [&](char* out, size_t size) {
        return braille_backward(m_handle, Bytes(code), code.size(), out, size);
    });
}

void Stages::ReadCells(const std::string& cells, int language, std::string& text) {
    Sized(text, 2 * cells.size() + 16, [&](char* out, size_t size) {
        return braille_read_cells(m_handle, cells.data(), cells.size(), language, out, size);
    });
}

void Stages::Wrap(const std::string& code, std::string& lines) {
    // The display text, and "\r\n" for each line of cells.
    const size_t display = code.size() + code.size() / 4 + 16;
    Sized(lines, display + display / m_cells * 2 + 2, [&](char* out, size_t size) {
        return braille_wrap(m_handle, Bytes(code), code.size(), out, size);
    });
}

Stages& SharedStages() {
    static Stages stages;
    return stages;
}

void ReleaseIfLarge(std::string& buffer) {
    if (buffer.capacity() > kKeptBuffer) std::string().swap(buffer);
}

std::string ForwardCode(const std::string& text) {
    std::string code;
    SharedStages().Forward(text, code);
    return code;
}

std::string DisplayText(const std::string& code) {
    std::string display;
    SharedStages().Display(code, display);
    return display;
}

std::string BackwardText(const std::string& code) {
    std::string text;
    SharedStages().Backward(code, text);
    return text;
}

std::vector<std::string> WrapLines(const std::string& code) {
    std::string text;
    SharedStages().Wrap(code, text);
    std::vector<std::string> lines;
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find("\r\n", from);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

// The driver reads one item at a time and classes it by its first byte. An extension code
// (0xD6 b1 b2) takes three bytes, the ASCII-start reservation 0xD5 0x80 two, and an
// undefined-cell block 0xD8 0x84 ... 0xD8 0x85 runs to its closing marker (0xD8 0x85 0xD8 0x84
// inside it separates cells) or the end, reading only cells 0x20-0x7E. Line breaks go as a
// run, and so do other control bytes (0x01 among them). A 0x01 where an item would start is
// stepped over. A byte of no class is skipped, and when it has bit 7 set the byte after it goes
// too. Every other byte starts an item that its translator reads; what those
// translators drop in context (a lone indicator cell, say) is not looked for.
std::vector<UnreadByte> UnreadBytes(const std::string& code) {
    const auto at = [&code](size_t i) {
        return i < code.size() ? static_cast<unsigned char>(code[i]) : 0u;
    };
    const size_t n = code.size();
    std::vector<UnreadByte> unread;
    for (size_t i = 0; i < n;) {
        if (at(i) == 0x01) {
            unread.push_back({i, UnreadByte::kSteppedOver, false});
            if (++i >= n) break;
        }
        const unsigned c = at(i);
        const bool noClass = c == 0x00 || c == 0xA0 || c == 0xD3 || c == 0xD4 || c == 0xFF ||
                             (c >= 0xD9 && c <= 0xDB);
        if (noClass) {
            const bool withNext = c >= 0x80 && i + 1 < n;
            unread.push_back({i, UnreadByte::kNoCode, withNext});
            i += c >= 0x80 ? 2 : 1;
        } else if (c == BRL_EXTENSION) {
            // Its two bytes are copied as a character.
            if (n - i < 3)
                unread.push_back({i, UnreadByte::kCutShort, false});
            else if (at(i + 1) < 0x80 || KscCodePoint(at(i + 1) << 8 | at(i + 2)) == 0)
                unread.push_back({i, UnreadByte::kNoCharacter, false});
            i += 3;
        } else if (IsLineBreak(c)) {
            while (IsLineBreak(at(i))) ++i;
        } else if (IsControlByte(c)) {
            while (IsControlByte(at(i))) ++i;
        } else if (c == BRL_RESERVATION) {
            i += at(i + 1) == 0x80 ? 2 : 1;
        } else if (c == BRL_UNDEFINED && at(i + 1) != BRL_UNDEFINED_OPEN) {
            unread.push_back({i, UnreadByte::kNoBlock, false});
            ++i;
        } else if (c == BRL_UNDEFINED) {
            for (i += 2; i < n;) {
                const bool marker = at(i) == BRL_UNDEFINED && at(i + 1) == BRL_UNDEFINED_CLOSE;
                if (marker && at(i + 2) == BRL_UNDEFINED && at(i + 3) == BRL_UNDEFINED_OPEN) {
                    i += 4;
                } else if (marker) {
                    i += 2;
                    break;
                } else {
                    if (at(i) < 0x20 || at(i) > 0x7E)
                        unread.push_back({i, UnreadByte::kInBlock, false});
                    ++i;
                }
            }
        } else {
            ++i;
        }
    }
    return unread;
}
