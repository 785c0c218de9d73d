#include "Pipeline.h"

#include <new>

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

static_assert(UnreadByte::kNoCode == BRAILLE_UNREAD_NO_CODE &&
                  UnreadByte::kNoBlock == BRAILLE_UNREAD_NO_BLOCK &&
                  UnreadByte::kInBlock == BRAILLE_UNREAD_IN_BLOCK &&
                  UnreadByte::kCutShort == BRAILLE_UNREAD_CUT_SHORT &&
                  UnreadByte::kSteppedOver == BRAILLE_UNREAD_STEPPED_OVER &&
                  UnreadByte::kNoCharacter == BRAILLE_UNREAD_NO_CHARACTER,
              "the kinds are the library's");

std::vector<UnreadByte> UnreadBytes(const std::string& code) {
    std::vector<braille_unread_t> found(16);
    int n = 0;
    for (;;) {
        n = braille_unread_bytes(Bytes(code), code.size(), found.data(), found.size());
        if (n < 0 || static_cast<size_t>(n) <= found.size()) break;
        found.resize(static_cast<size_t>(n));
    }
    if (n == BRAILLE_ENOMEM) throw std::bad_alloc();
    if (n < 0) throw StageError(n);
    std::vector<UnreadByte> unread;
    unread.reserve(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const braille_unread_t& f = found[static_cast<size_t>(k)];
        unread.push_back({f.pos, static_cast<UnreadByte::Kind>(f.kind), f.skipped == 2});
    }
    return unread;
}
