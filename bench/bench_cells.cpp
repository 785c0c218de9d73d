// Cells read back into text: the share of the lines of real text whose cells (forward
// translation, then display reading, as a braille display or file holds them) read back in
// automatic mode as the very line. A row of the report, not a timing.
#include <cstdio>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "BenchText.h"
#include "TrimmedLines.h"
#include "libbraille.h"

namespace bench {

namespace {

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
