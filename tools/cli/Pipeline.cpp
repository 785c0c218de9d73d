#include "Pipeline.h"

#include "BrailleCode.h"
#include "brailleWrapper.h"

namespace {

// The code as the zero-terminated input the library reads.
std::vector<unsigned char> Input(const std::string& code) {
    std::vector<unsigned char> in(code.begin(), code.end());
    in.push_back(0);
    return in;
}

}  // namespace

std::string ForwardCode(std::wstring text) {
    if (text.empty()) return {};
    const size_t size = 16 * text.size();
    std::vector<unsigned char> code(size + 1, 0);
    Braille_TransForward(&text[0], code.data(), static_cast<int>(size));
    return reinterpret_cast<const char*>(code.data());
}

std::string DisplayText(const std::string& code) {
    if (code.empty()) return {};
    std::vector<unsigned char> in = Input(code);
    // Far more than any unit's display text needs.
    const size_t size = 64 * code.size() + 64;
    std::vector<unsigned char> out(size + 1, 0);
    const int n = Braille_TransForwardReadDisplay(in.data(), out.data(), static_cast<int>(size));
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
}

std::string BackwardText(const std::string& code) {
    if (code.empty()) return {};
    std::vector<unsigned char> in = Input(code);
    // Ten bytes per code byte hold every reading; the spaced form of undefined cells needs
    // eleven.
    const size_t size = 12 * code.size() + 16;
    std::vector<char> out(size + 1, 0);
    const int n = Braille_TransBackward(in.data(), out.data(), static_cast<int>(size));
    return std::string(out.data(), static_cast<size_t>(n));
}

std::vector<std::string> WrapLines(const std::string& code) {
    std::vector<unsigned char> in = Input(code);
    // A line per unit at worst, each with its "\r\n".
    const size_t size = 128 * code.size() + 64;
    std::vector<unsigned char> out(size + 1, 0);
    Braille_TransForwardReadWordwrap(in.data(), out.data(), static_cast<int>(size));
    const std::string text(reinterpret_cast<const char*>(out.data()));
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
            if (n - i < 3) unread.push_back({i, UnreadByte::kCutShort, false});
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
