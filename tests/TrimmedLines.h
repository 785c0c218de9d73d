// The lines of real text as the round-trip figures count them.
#ifndef BRAILLE_TESTS_TRIMMEDLINES_H
#define BRAILLE_TESTS_TRIMMEDLINES_H

#include <cstddef>
#include <string>
#include <vector>

// The lines of UTF-8 text trimmed of blanks, tabs, carriage returns and no-break spaces
// (indentation a display shows as blank cells and forward translation leaves out at the end),
// empty lines dropped.
inline std::vector<std::string> TrimmedLines(const std::string& text) {
    // The length of the blank that starts at i, or 0.
    const auto blankAt = [](const std::string& s, size_t i) -> size_t {
        if (s[i] == ' ' || s[i] == '\t' || s[i] == '\r') return 1;
        return s.compare(i, 2, "\xC2\xA0") == 0 ? 2 : 0;
    };
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && blankAt(line, 0) > 0) line.erase(0, blankAt(line, 0));
        for (bool more = true; more && !line.empty();) {
            more = false;
            if (blankAt(line, line.size() - 1) == 1) {
                line.pop_back();
                more = true;
            } else if (line.size() >= 2 && blankAt(line, line.size() - 2) == 2) {
                line.resize(line.size() - 2);
                more = true;
            }
        }
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

#endif  // BRAILLE_TESTS_TRIMMEDLINES_H
