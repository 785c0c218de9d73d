// Long runs of one character on one line: each punctuation mark, a jamo, a wide letter, and one
// long word. Forward translation, display reading, word wrap and positions must cost the same
// per byte on a run as on one four times as long; a rule that looks along the whole run for
// every cell shows as a cost per byte that grows with the run.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "libbraille.h"

namespace bench {
namespace {

constexpr size_t kRunSmall = 16 * 1024;  // bytes of text
constexpr size_t kRunLarge = 4 * kRunSmall;
constexpr size_t kWordSmall = 256 * 1024;  // the long word of word wrap
constexpr size_t kWordLarge = 4 * kWordSmall;
constexpr double kRunMaxRatio = 2.0;
constexpr int kRunPasses = 5;
constexpr int kRunRounds = 3;

// The characters repeated: the marks, a jamo, a wide letter.
const char* const kRunChars[] = {"-", "?", "!", ",", "*", "(", ")", "\"", "'",  "/",
                                 "~", "%", "#", "_", ":", ";", ".", "<",  ">",  "[",
                                 "]", "{", "}", "$", "&", "@", "+", "=",  "ㄱ", "Ａ"};

enum class Op { Forward, Display, Wrap, Positions };
const char* OpName(Op op) {
    switch (op) {
        case Op::Forward:
            return "forward";
        case Op::Display:
            return "display reading";
        case Op::Wrap:
            return "word wrap, 32 cells";
        default:
            return "positions";
    }
}

std::string Repeat(const std::string& unit, size_t bytes) {
    std::string s;
    s.reserve(bytes + unit.size());
    while (s.size() + unit.size() <= bytes) s += unit;
    return s;
}

// Seconds of one call of op on text (its code made before timing), best of the passes; -1 when
// a call fails.
double Time(braille_t* b, Op op, const std::string& text) {
    const int n = braille_forward(b, text.data(), text.size(), nullptr, 0);
    if (n < 0) return -1;
    std::vector<unsigned char> code(static_cast<size_t>(n) + 1);
    braille_forward(b, text.data(), text.size(), code.data(), code.size());
    const size_t len = static_cast<size_t>(n);
    std::vector<char> out;
    std::vector<int> cellOfChar, charOfCell;
    if (op == Op::Display || op == Op::Wrap) {
        const int m = op == Op::Display ? braille_display(b, code.data(), len, nullptr, 0)
                                        : braille_wrap(b, code.data(), len, nullptr, 0);
        if (m < 0) return -1;
        out.resize(static_cast<size_t>(m) + 1);
    } else if (op == Op::Positions) {
        const int m = braille_positions(b, text.data(), text.size(), 0, nullptr, 0, nullptr, 0);
        if (m < 0) return -1;
        cellOfChar.resize(text.size() + 1);
        charOfCell.resize(static_cast<size_t>(m) + 1);
    }
    double best = std::numeric_limits<double>::infinity();
    for (int pass = 0; pass < kRunPasses; ++pass) {
        const double t0 = ThreadSeconds();
        int r = 0;
        switch (op) {
            case Op::Forward:
                r = braille_forward(b, text.data(), text.size(), code.data(), code.size());
                break;
            case Op::Display:
                r = braille_display(b, code.data(), len, out.data(), out.size());
                break;
            case Op::Wrap:
                r = braille_wrap(b, code.data(), len, out.data(), out.size());
                break;
            case Op::Positions:
                r = braille_positions(b, text.data(), text.size(), 0, cellOfChar.data(),
                                      cellOfChar.size(), charOfCell.data(), charOfCell.size());
                break;
        }
        if (r < 0) return -1;
        best = std::min(best, ThreadSeconds() - t0);
        // Already far past linear: the passes need not go on.
        if (best > 1.0) break;
    }
    return best;
}

void MeasureRun(braille_t* b, RunRow& row, Op op, const std::string& unit) {
    const std::string small = Repeat(unit, row.smallBytes);
    const std::string large = Repeat(unit, row.largeBytes);
    for (int round = 0; round < kRunRounds; ++round) {
        const double ts = Time(b, op, small), tl = Time(b, op, large);
        if (ts < 0 || tl < 0) {
            row.small = row.large = 0;  // failed calls fail the row
            return;
        }
        const double s = ts * 1e9 / static_cast<double>(small.size());
        const double l = tl * 1e9 / static_cast<double>(large.size());
        if (round == 0 || l / s < row.large / row.small) {
            row.small = s;
            row.large = l;
        }
        if (row.large <= kRunMaxRatio * row.small) break;
    }
}

}  // namespace

std::vector<RunRow> RunScaling() {
    std::vector<RunRow> rows;
    braille_t* b = braille_new();
    if (b == nullptr) return rows;
    braille_set_cells(b, 32);
    for (const Op op : {Op::Forward, Op::Display, Op::Wrap, Op::Positions}) {
        for (const char* c : kRunChars) {
            RunRow row{OpName(op), c, kRunSmall, kRunLarge};
            MeasureRun(b, row, op, c);
            rows.push_back(row);
        }
    }
    RunRow word{OpName(Op::Wrap), "long word z", kWordSmall, kWordLarge};
    MeasureRun(b, word, Op::Wrap, "z");
    rows.push_back(word);
    braille_free(b);
    return rows;
}

bool RunScalingOk(const RunRow& row) {
    return row.small > 0 && row.large <= kRunMaxRatio * row.small;
}

double RunMaxRatio() {
    return kRunMaxRatio;
}

int CheckRuns() {
    const std::vector<RunRow> rows = RunScaling();
    std::printf(
        "\nPer-byte cost on one line of a character repeated, %zu and %zu bytes of text (the "
        "long word: %zu and %zu), best of %d passes; fails above %.1fx\n",
        kRunSmall, kRunLarge, kWordSmall, kWordLarge, kRunPasses, kRunMaxRatio);
    std::printf("%-22s %-12s %12s %12s %7s\n", "operation", "run", "small ns/B", "large ns/B",
                "ratio");
    bool ok = !rows.empty();
    for (const RunRow& r : rows) {
        const bool pass = RunScalingOk(r);
        ok = ok && pass;
        std::printf("%-22s %-12s %12.2f %12.2f %7.2f  %s\n", r.operation.c_str(), r.run.c_str(),
                    r.small, r.large, r.small > 0 ? r.large / r.small : 0.0, pass ? "ok" : "FAIL");
    }
    return ok ? 0 : 1;
}

}  // namespace bench
