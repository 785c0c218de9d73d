// braille_bench: the benchmarks of bench_display.cpp, bench_translate.cpp, bench_codeset.cpp and
// bench_threads.cpp.
//
//   braille_bench [benchmark flags]  Google Benchmark runs; --benchmark_format=json adds the heap
//                                    use per iteration (allocs_per_iter, max_bytes_used)
//   braille_bench --report           Markdown tables: throughput of ours against liblouis and
//                                    iconv, 8 threads against 1, display reading and word wrap
//                                    per byte, heap per call; exits 1 when the threads' output
//                                    differs from one thread's
//   braille_bench --check-targets    the same, and exits 1 when a ratio, speed-up or per-byte
//                                    cost misses its target; 77 without liblouis, the FAQ or
//                                    CP949 in iconv
//   braille_bench --heap             the heap table alone
//   braille_bench --tool-memory      the braille command's peak memory on one long line
//   braille_bench --check-scaling    exits 1 when display reading or word wrap costs more than
//                                    twice as much per byte at 128 KB as at 2 KB, or an operation
//                                    on a long run of one character (bench_runs.cpp) twice as
//                                    much at four times the run; 77 without the text
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "BenchText.h"
#include "HeapTracker.h"
#include "brailleWrapper.h"

namespace bench {
namespace {

// Handed to each RateRow's measure; the caption under the throughput heading quotes it as the
// least number of passes. Thread rows get kThreadRounds instead.
constexpr int kReportPasses = 5;
// With targets, a missed row is measured again up to this many rounds in all: a machine busy
// with other work can spoil one round, a slower implementation misses them all.
constexpr int kTargetRounds = 3;

// 1234567 -> "1,234,567".
std::string Grouped(int64_t n) {
    // The sign is set aside here and put back at the return, so the comma positions are counted
    // over digits alone.
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, that one included, are a multiple of
        // three: of the 7 digits of 1234567, at i = 1 (6 left) and i = 4 (3 left). The test i > 0
        // keeps 123 from becoming ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

// Zero or less stands for "not measured" and gives a dash. MB/s values arrive already scaled;
// other units arrive as plain counts per second and are scaled here, so 2500000 chars/s prints as
// "2.50 M chars/s" and 45600 as "45.6 k chars/s". Below 1000 the k stays: 500 gives "0.5 k".
std::string Rate(double v, const std::string& unit) {
    if (v <= 0) return "—";
    char buf[64];
    if (unit == "MB/s") {
        std::snprintf(buf, sizeof buf, "%.0f MB/s", v);
    } else if (v >= 1e6) {
        std::snprintf(buf, sizeof buf, "%.2f M %s", v / 1e6, unit.c_str());
    } else {
        std::snprintf(buf, sizeof buf, "%.1f k %s", v / 1e3, unit.c_str());
    }
    return buf;
}

// The format must hold exactly one conversion, for a double: "%.2fx" with 1.5 gives "1.50x".
// Results longer than 63 characters are cut.
std::string Fixed(double v, const char* format) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// 0 doubles as "not measured": it is returned when either side has no positive rate, which also
// avoids a division by zero. PrintRates and Missed rely on this.
double Ratio(const RateRow& r) {
    return r.ours > 0 && r.reference > 0 ? r.ours / r.reference : 0;
}

// A target of 0 means the row has none and so can't miss it. A row with a target but no
// measurement has ratio 0 and counts as missed, so it is retried and then fails.
bool Missed(const RateRow& r) {
    return r.target > 0 && Ratio(r) < r.target;
}

// An input that did not load just loses its line; the report goes on without it.
void PrintInputs() {
    const Text& faq = Faq();
    if (faq.ok) {
        std::printf("- text: %s, %zu bytes, %zu characters, %zu non-empty lines\n",
                    faq.path.c_str(), faq.utf8.size(), faq.wide.size(), faq.lines.size());
    }
    const Words& words = WordList();
    if (words.ok) {
        std::printf("- words: %s, %zu words of ASCII letters and apostrophes\n", words.path.c_str(),
                    words.words.size());
    }
}

// The throughput table; with targets, a target and a result column. False when a target is
// missed or its row could not be measured.
bool PrintRates(bool targets) {
    std::vector<RateRow> rows = TranslateRates();
    const std::vector<RateRow> codeset = CodesetRates();
    rows.insert(rows.end(), codeset.begin(), codeset.end());
    // By reference, because measure is handed the row itself and the table below reads the rates
    // from it.
    for (RateRow& r : rows) {
        for (int round = 0; round < (targets ? kTargetRounds : 1); ++round) {
            r.measure(r, kReportPasses);
            // Rows without a target leave after one round. With a target of 2.0, rounds giving 1.8
            // and then 2.1 stop at the second, and the table shows the row as that last round left
            // it.
            if (!Missed(r)) break;
        }
    }

    std::printf("### Throughput\n\n");
    std::printf(
        "Best pass of at least %d and %.2f s (thread CPU time) after one warm-up pass; ratio = "
        "ours / reference",
        kReportPasses, kMinSeconds);
    if (targets) {
        std::printf("; a row below its target is measured again, up to %d rounds in all",
                    kTargetRounds);
    }
    std::printf(".\n");
    PrintInputs();
    for (const auto& lines : {TranslateContext(), CodesetContext()}) {
        for (const std::string& line : lines) std::printf("- %s\n", line.c_str());
    }
    // The optional cells here and in the separator row below must match in number, or the Markdown
    // table breaks; the result column has an empty heading.
    std::printf("\n| operation | ours | reference | ratio |%s\n", targets ? " target | |" : "");
    std::printf("|---|---:|---:|---:|%s\n", targets ? "---:|---|" : "");
    bool ok = true;
    std::vector<std::string> notes;
    for (const RateRow& r : rows) {
        const double ratio = Ratio(r);
        const bool measured = ratio > 0;
        // Decided apart from the ratio: a reference that ran still shows its rate when ours has
        // none.
        const std::string reference = r.reference > 0
                                          ? Rate(r.reference, r.unit) + " (" + r.refName + ")"
                                          : "not run (" + r.refName + ")";
        std::printf("| %s | %s | %s | %s |", r.operation.c_str(), Rate(r.ours, r.unit).c_str(),
                    reference.c_str(), measured ? Fixed(ratio, "%.2fx").c_str() : "—");
        if (targets) {
            if (r.target > 0) {
                // Missed is true for an unmeasured row too, so a pass implies a measurement and
                // only the failure text has to tell the two cases apart.
                const bool pass = !Missed(r);
                ok = ok && pass;
                std::printf(" %s | %s |", Fixed(r.target, "%.2fx").c_str(),
                            pass       ? "ok"
                            : measured ? "FAIL"
                                       : "FAIL (not measured)");
            } else {
                std::printf(" | |");
            }
        }
        std::printf("\n");
        // Held back until the table is done, since a paragraph between two rows would end it.
        if (!r.note.empty()) notes.push_back(r.operation + ": " + r.note);
    }
    // With no rows the loop above checks nothing and ok would still be true.
    if (rows.empty()) ok = false;
    for (const std::string& n : notes) std::printf("\n%s\n", n.c_str());
    return ok;
}

// The thread-scaling table; with targets, a target and a result column. False when a row
// failed (its threads' output differs or a call failed), or with targets missed its target.
bool PrintThreads(bool targets) {
    std::vector<ThreadRow> rows = ThreadRates();
    // ThreadRates gives no rows when the FAQ input is not ready. A plain report just leaves the
    // section out; a target check counts that as a failure.
    if (rows.empty()) return !targets;
    for (ThreadRow& r : rows) {
        for (int round = 0; round < (targets ? kTargetRounds : 1); ++round) {
            r.measure(r, kThreadRounds);
            // The target is read after measure, which resets it from the machine's own speed-up of
            // that moment. Comparing products needs no division: with one = 100 and a target of 6,
            // many must reach 600. An error ends the rounds, because measure returns at once on a
            // row that has one.
            if (!r.error.empty() || r.many >= r.target * r.one) break;
        }
    }
    const int threads = rows.front().threads;
    std::printf("\n### Threads\n\n");
    std::printf(
        "The reentrant interface (libbraille.h) on %d threads, each with its own handle "
        "(braille_new), against 1 thread with one handle, on the same work. Best round of each, "
        "of at least %d and %.2f s (wall-clock time), after one warm-up round; speed-up = "
        "%d-thread throughput / 1-thread throughput; machine = the same rounds of integer "
        "arithmetic on registers alone, measured just before: the speed-up the machine itself "
        "gives then",
        threads, kThreadRounds, kMinSeconds, threads);
    if (targets) {
        std::printf("; a row below its target is measured again, up to %d rounds in all",
                    kTargetRounds);
    }
    std::printf(".\n");
    for (const std::string& line : ThreadContext()) std::printf("- %s\n", line.c_str());
    std::printf("\n| operation | 1 thread | %d threads | speed-up | machine |%s\n", threads,
                targets ? " target | |" : "");
    std::printf("|---|---:|---:|---:|---:|%s\n", targets ? "---:|---|" : "");
    bool ok = true;
    for (const ThreadRow& r : rows) {
        // An error or a rate of zero on either side rules out the division below.
        const bool measured = r.error.empty() && r.one > 0 && r.many > 0;
        const double speedup = measured ? r.many / r.one : 0;
        std::printf("| %s | %s | %s | %s | %s |", r.operation.c_str(),
                    Rate(r.one, "chars/s").c_str(), Rate(r.many, "chars/s").c_str(),
                    measured ? Fixed(speedup, "%.2fx").c_str() : "—",
                    r.machine > 0 ? Fixed(r.machine, "%.2fx").c_str() : "—");
        // Applies without targets too: this is how a plain --report comes to exit with 1 when the
        // threads' output differs.
        ok = ok && measured;
        if (targets) {
            const bool pass = measured && speedup >= r.target;
            ok = ok && pass;
            std::printf(" %s | %s |", Fixed(r.target, "%.2fx").c_str(),
                        pass       ? "ok"
                        : measured ? "FAIL"
                                   : ("FAIL (" + r.error + ")").c_str());
        } else if (!measured) {
            std::printf(" not measured: %s", r.error.c_str());
        }
        std::printf("\n");
    }
    return ok;
}

// The per-byte table, each row also as a multiple of forward translation's cost per byte of
// the code it writes, measured in the same run; with targets, a target and a result column.
// False when a target is missed.
bool PrintScaling(bool targets) {
    std::vector<ScalingRow> rows = DisplayScaling();
    if (rows.empty()) return !targets;
    double forward = ForwardNsPerCodeByte(kReportPasses);
    const auto worst = [](const ScalingRow& r) { return std::max(r.small, r.large); };
    const auto missed = [&](const ScalingRow& r) {
        return r.target > 0 && (forward <= 0 || worst(r) > r.target * forward);
    };
    if (targets) {
        for (ScalingRow& r : rows) {
            for (int round = 1; round < kTargetRounds && missed(r); ++round) {
                ScalingRow again = r;
                MeasureScaling(again);
                r.small = std::min(r.small, again.small);
                r.large = std::min(r.large, again.large);
                const double f = ForwardNsPerCodeByte(kReportPasses);
                if (f > 0) forward = forward > 0 ? std::min(forward, f) : f;
            }
        }
    }
    std::printf("\n### Display reading and word wrap, per byte\n\n");
    std::printf(
        "Braille code of the FAQ: %s; best of the passes of --check-scaling. Forward "
        "translation of the FAQ as one text, in the same run: %.2f ns per byte of the code it "
        "writes; / forward = the higher of the two sizes' costs over it",
        DisplayContext().c_str(), forward);
    if (targets) {
        std::printf("; a row above its target is measured again, up to %d rounds in all",
                    kTargetRounds);
    }
    std::printf(".\n\n| operation | 2 KB ns/B | 128 KB ns/B | ratio | / forward |%s\n",
                targets ? " target | |" : "");
    std::printf("|---|---:|---:|---:|---:|%s\n", targets ? "---:|---|" : "");
    bool ok = true;
    for (const ScalingRow& r : rows) {
        std::printf("| %s | %.2f | %.2f | %.2f | %s |", r.operation.c_str(), r.small, r.large,
                    r.large / r.small,
                    forward > 0 ? Fixed(worst(r) / forward, "%.2fx").c_str() : "—");
        if (targets) {
            if (r.target > 0) {
                const bool pass = !missed(r);
                ok = ok && pass;
                std::printf(" %s | %s |", Fixed(r.target, "%.2fx").c_str(), pass ? "ok" : "FAIL");
            } else {
                std::printf(" | |");
            }
        }
        std::printf("\n");
    }
    return ok;
}

// The runs' table: for each operation the run whose cost per byte grows the most, and the long
// word of word wrap; with targets, a result column. False when a row grows past the bound.
bool PrintRuns(bool targets) {
    const std::vector<RunRow> rows = RunScaling();
    if (rows.empty()) return false;
    std::vector<RunRow> shown;
    bool ok = true;
    for (const RunRow& r : rows) {
        ok = ok && RunScalingOk(r);
        const bool word = r.run.size() > 4;  // "long word z"
        auto same = std::find_if(shown.begin(), shown.end(), [&](const RunRow& s) {
            return s.operation == r.operation && (s.run.size() > 4) == word;
        });
        const auto ratio = [](const RunRow& x) { return x.small > 0 ? x.large / x.small : 1e9; };
        if (same == shown.end()) {
            shown.push_back(r);
        } else if (ratio(r) > ratio(*same)) {
            *same = r;
        }
    }
    std::printf("\n### Long runs, per byte\n\n");
    std::printf(
        "One line of a character repeated, %zu and %zu bytes of text: each of %zu characters "
        "(the punctuation marks, the jamo ㄱ, the wide letter Ａ) for each operation, the one "
        "whose cost per byte grows the most shown; word wrap of one word of %zu and %zu bytes "
        "(z). ns per byte of text, best of the passes of --check-scaling, which lists every "
        "run; the cost at the larger size may be at most %.1fx that at the smaller.\n\n",
        rows.front().smallBytes, rows.front().largeBytes, rows.size() / 4, rows.back().smallBytes,
        rows.back().largeBytes, RunMaxRatio());
    std::printf("| operation | run | small ns/B | large ns/B | ratio |%s\n", targets ? " |" : "");
    std::printf("|---|---|---:|---:|---:|%s\n", targets ? "---|" : "");
    for (const RunRow& r : shown) {
        std::printf("| %s | `%s` | %.2f | %.2f | %.2f |", r.operation.c_str(), r.run.c_str(),
                    r.small, r.large, r.small > 0 ? r.large / r.small : 0.0);
        if (targets) std::printf(" %s |", RunScalingOk(r) ? "ok" : "FAIL");
        std::printf("\n");
    }
    if (!ok) std::printf("\nA run not shown grows past the bound: see --check-scaling.\n");
    return ok;
}

// Empty when the heap can't be tracked; PrintHeap asks heap::Available again to print the reason
// instead of an empty table.
std::vector<HeapRow> HeapRows() {
    std::vector<HeapRow> rows;
    if (!heap::Available()) return rows;
    for (const auto& more : {TranslateHeap(), DisplayHeap(), CodesetHeap()}) {
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

void PrintHeap(const std::vector<HeapRow>& rows) {
    if (!heap::Available()) {
        std::printf(
            "\nHeap use: not measured (built without the allocator functions: a "
            "sanitizer build).\n");
        return;
    }
    std::printf("\n### Heap per call\n\n");
    std::printf(
        "One call on about 1 MB of input: the FAQ repeated (its braille code for display reading "
        "and word wrap), after one call on its longest line. Peak: the highest live heap during "
        "the call above what was live before it; kept: still live after it; allocations: "
        "malloc, calloc, realloc and aligned allocations during the call, on the 1 MB input and "
        "on the line. liblouis cells are counted one byte each.\n\n");
    std::printf(
        "| operation | input | input bytes | peak heap bytes | peak / input | kept bytes | "
        "allocations, 1 MB | allocations, one line (bytes) |\n");
    std::printf("|---|---|---:|---:|---:|---:|---:|---:|\n");
    for (const HeapRow& r : rows) {
        // Guards against a row with no input bytes; a peak of 3000000 on an input of 1000000
        // prints as 3.00.
        const double perInput =
            r.inputBytes ? static_cast<double>(r.peak) / static_cast<double>(r.inputBytes) : 0;
        std::printf("| %s | %s | %s | %s | %.2f | %s | %s | %s (%s) |\n", r.operation.c_str(),
                    r.input.c_str(), Grouped(static_cast<int64_t>(r.inputBytes)).c_str(),
                    Grouped(r.peak).c_str(), perInput, Grouped(r.kept).c_str(),
                    Grouped(r.allocations).c_str(), Grouped(r.lineAllocations).c_str(),
                    Grouped(static_cast<int64_t>(r.lineBytes)).c_str());
    }
}

void PrintToolMemory(const std::vector<ToolMemoryRow>& rows) {
    if (rows.empty()) return;
    std::printf("\n### The braille command on one long line\n\n");
    std::printf(
        "The built tool on a line of about 4 MB (words with blanks; back: the braille forward "
        "writes of it), run as a child: its peak resident set (wait4), less that of a run on "
        "an empty input, per byte of the line.\n\n");
    std::printf("| mode | text | input bytes | peak RSS | per input byte |\n");
    std::printf("|---|---|---:|---:|---:|\n");
    for (const ToolMemoryRow& r : rows) {
        if (r.peak < 0 || r.base < 0) {
            std::printf("| %s | %s | %s | failed | — |\n", r.mode.c_str(), r.language.c_str(),
                        Grouped(static_cast<int64_t>(r.inputBytes)).c_str());
            continue;
        }
        std::printf("| %s | %s | %s | %.1f MB | %.1f |\n", r.mode.c_str(), r.language.c_str(),
                    Grouped(static_cast<int64_t>(r.inputBytes)).c_str(),
                    static_cast<double>(r.peak) / 1e6,
                    static_cast<double>(r.peak - r.base) / static_cast<double>(r.inputBytes));
    }
}

// The cell-reading table; with targets, a target and a result column. False when a target is
// missed.
bool PrintCells(bool targets) {
    const std::vector<CellsRow> rows = CellsRows();
    std::printf(
        "\n### Cells read back into text\n\nLines (trimmed, non-empty) whose cells, as "
        "braille_display shows them, read back in automatic mode as the very line.\n\n");
    std::printf("| text | lines | read back | share |%s\n", targets ? " target | |" : "");
    std::printf("|---|---:|---:|---:|%s\n", targets ? "---:|---|" : "");
    bool ok = !rows.empty();
    for (const CellsRow& r : rows) {
        const double share = r.lines ? static_cast<double>(r.same) / r.lines : 0;
        std::printf("| %s | %zu | %zu | %.1f%% |", r.text.c_str(), r.lines, r.same, 100 * share);
        if (targets) {
            const bool pass = share >= r.target;
            ok = ok && pass;
            std::printf(" >= %.0f%% | %s |", 100 * r.target, pass ? "met" : "MISSED");
        }
        std::printf("\n");
    }
    return ok;
}

int Report(bool targets) {
    if (targets && (!Faq().ok || !HaveLiblouis() || !HaveCp949())) {
        std::fprintf(stderr, "braille_bench: the targets need the FAQ, liblouis and CP949%s\n",
                     HaveLiblouis() ? "" : " (liblouis: not built in or without its tables)");
        return 77;
    }
    // The tool's runs first: a child forked from a process that has grown starts with its
    // resident set, which its peak would then count.
    const std::vector<ToolMemoryRow> tool = ToolMemory();
    // Heap next: the liblouis rows then count the buffers it keeps, as in --heap alone.
    const std::vector<HeapRow> heap = HeapRows();
    const bool ratesOk = PrintRates(targets);
    const bool threadsOk = PrintThreads(targets);
    const bool scalingOk = PrintScaling(targets);
    const bool runsOk = PrintRuns(targets);
    const bool cellsOk = PrintCells(targets);
    const bool ok = ratesOk && threadsOk && scalingOk && runsOk && cellsOk;
    PrintHeap(heap);
    PrintToolMemory(tool);
    if (targets) std::printf("\ntargets: %s\n", ok ? "all met" : "MISSED");
    return (!targets || ok) && threadsOk ? 0 : 1;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    enum class Mode {
        Benchmarks,
        CheckScaling,
        Report,
        CheckTargets,
        Heap,
        ToolMemory
    } mode = Mode::Benchmarks;
    int kept = 1;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--check-scaling") == 0) {
            mode = Mode::CheckScaling;
        } else if (std::strcmp(argv[a], "--report") == 0) {
            mode = Mode::Report;
        } else if (std::strcmp(argv[a], "--check-targets") == 0) {
            mode = Mode::CheckTargets;
        } else if (std::strcmp(argv[a], "--heap") == 0) {
            mode = Mode::Heap;
        } else if (std::strcmp(argv[a], "--tool-memory") == 0) {
            mode = Mode::ToolMemory;
        } else {
            argv[kept++] = argv[a];
        }
    }
    argc = kept;

    Braille_Open();
    Braille_SetGrade(1);
    int rc = 0;
    switch (mode) {
        case Mode::CheckScaling: {
            // The runs need no text: they fail the check even where the FAQ's rows skip it.
            const int faq = bench::CheckScaling();
            const int runs = bench::CheckRuns();
            rc = runs != 0 ? runs : faq;
            break;
        }
        case Mode::Report:
        case Mode::CheckTargets:
            rc = bench::Report(mode == Mode::CheckTargets);
            break;
        case Mode::Heap:
            bench::PrintHeap(bench::HeapRows());
            rc = bench::heap::Available() ? 0 : 1;
            break;
        case Mode::ToolMemory:
            bench::PrintToolMemory(bench::ToolMemory());
            break;
        case Mode::Benchmarks:
            benchmark::Initialize(&argc, argv);
            if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
            bench::heap::RegisterWithBenchmark();
            benchmark::AddCustomContext("braille_code", bench::DisplayContext());
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            break;
    }
    Braille_Close();
    return rc;
}
