// Cells read back into text: the share of the lines of real text whose cells (forward
// translation, then display reading, as a braille display or file holds them) read back in
// automatic mode as the very line. A row of the report, not a timing.
#include <cstdio>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "BenchText.h"
#include "libbraille.h"

namespace bench {

namespace {

// The lines of UTF-8 text trimmed of blanks, tabs and no-break spaces, empty lines dropped.
std::vector<std::string> TrimmedLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        const auto blankAt = [&line](size_t i) {
            if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') return size_t{1};
            return line.compare(i, 2, "\xC2\xA0") == 0 ? size_t{2} : size_t{0};
        };
        size_t a = 0;
        while (a < line.size() && blankAt(a) > 0) a += blankAt(a);
        line.erase(0, a);
        while (!line.empty()) {
            if (line.back() == ' ' || line.back() == '\t' || line.back() == '\r') {
                line.pop_back();
            } else if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\xC2\xA0") == 0) {
                line.resize(line.size() - 2);
            } else {
                break;
            }
        }
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

template <class F>
std::string Sized(F call) {
    std::string out(256, '\0');
    int n = call(&out[0], out.size());
    if (n >= static_cast<int>(out.size())) {
        out.assign(static_cast<size_t>(n) + 1, '\0');
        n = call(&out[0], out.size());
    }
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

}  // namespace

std::vector<CellsRow> CellsRows() {
    std::vector<CellsRow> rows;
    std::string licences;
    for (const char* name : {"GPL-3", "LGPL-2.1", "Apache-2.0", "Artistic", "MPL-2.0"}) {
        std::string bytes;
        if (ReadFile(std::string("/usr/share/common-licenses/") + name, bytes)) licences += bytes;
    }
    const struct {
        const char* what;
        std::string text;
        double target;
    } texts[] = {
        {"Korean Debian FAQ", Faq().ok ? Faq().utf8 : std::string(), 0.90},
        {"licence prose (GPL-3, LGPL-2.1, Apache-2.0, Artistic, MPL-2.0)", licences, 0.95}};
    braille_t* b = braille_new();
    if (b == nullptr) return rows;
    for (const auto& t : texts) {
        if (t.text.empty()) continue;
        CellsRow row{t.what, 0, 0, t.target};
        for (const std::string& line : TrimmedLines(t.text)) {
            const std::string code = Sized([&](char* o, size_t s) {
                return braille_forward(b, line.data(), line.size(),
                                       reinterpret_cast<unsigned char*>(o), s);
            });
            const std::string display = Sized([&](char* o, size_t s) {
                return braille_display(b, reinterpret_cast<const unsigned char*>(code.data()),
                                       code.size(), o, s);
            });
            const std::string cells = Sized([&](char* o, size_t s) {
                return braille_to_unicode(display.data(), display.size(), o, s);
            });
            const std::string back = Sized([&](char* o, size_t s) {
                return braille_read_cells(b, cells.data(), cells.size(), BRAILLE_LANG_AUTO, o, s);
            });
            ++row.lines;
            row.same += back == line;
        }
        rows.push_back(row);
    }
    braille_free(b);
    return rows;
}

}  // namespace bench
