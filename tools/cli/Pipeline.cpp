#include "Pipeline.h"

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
