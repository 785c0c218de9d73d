// What the benchmark sources give the --report, --check-targets and --heap modes of
// braille_bench, and the timing they share.
#ifndef BRAILLE_BENCH_BENCHREPORT_H
#define BRAILLE_BENCH_BENCHREPORT_H

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace bench {

inline double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The shortest thread CPU time of one run of op, after one run not counted, over at least
// passes runs and kMinSeconds (fast operations get more runs, up to kMaxPasses).
constexpr double kMinSeconds = 0.25;
constexpr int kMaxPasses = 200;
// The least rounds of the thread rows, whose wall-clock times vary more.
constexpr int kThreadRounds = 10;

template <class Op>
double BestSeconds(int passes, Op&& op) {
    op();
    double best = std::numeric_limits<double>::infinity(), total = 0;
    for (int p = 0; p < kMaxPasses && (p < passes || total < kMinSeconds); ++p) {
        const double t0 = ThreadSeconds();
        op();
        const double t = ThreadSeconds() - t0;
        best = std::min(best, t);
        total += t;
    }
    return best;
}

// Throughput of one operation, ours against a reference implementation on the same input.
struct RateRow {
    std::string operation;
    std::string unit;      // "chars/s" or "MB/s"
    double ours = 0;       // units per second; 0 when not measured
    double reference = 0;  // 0 when the reference is missing
    std::string refName;   // e.g. "liblouis ko-g2.ctb"
    double target = 0;     // the least ratio ours / reference; 0 for none
    std::string note;      // said under the table
    // Measures ours and the reference, each as the best of that many passes.
    std::function<void(RateRow&, int passes)> measure;
};

// Throughput of the reentrant interface on several threads, a handle each, against one thread
// with one handle doing the same total work.
struct ThreadRow {
    std::string operation;
    int threads = 0;
    double one = 0, many = 0;  // characters per second on 1 and on threads; 0 when not measured
    double machine = 0;        // the speed-up of arithmetic on registers alone, measured beside
    double target = 0;         // the least speed-up many / one
    std::string error;         // why the row failed, e.g. the threads' output differs
    // Measures both, each as the best of at least that many rounds.
    std::function<void(ThreadRow&, int passes)> measure;
};

// Cost per byte of braille code at 2 KB and 128 KB inputs.
struct ScalingRow {
    std::string operation;
    double small = 0, large = 0;  // ns per byte
    // The most either size may cost per byte, as a multiple of forward translation's cost per
    // byte of the code it writes, measured in the same run; 0 for none.
    double target = 0;
};

// Cost per byte of one operation on one line of a character repeated, at two lengths.
struct RunRow {
    std::string operation;
    std::string run;                        // the character, or what the run is
    size_t smallBytes = 0, largeBytes = 0;  // bytes of text
    double small = 0, large = 0;            // ns per byte of text
};

// Heap use of one call on about 1 MB of input, and allocations of a call on one line.
struct HeapRow {
    std::string operation;
    std::string input;  // what the input bytes are
    size_t inputBytes = 0;
    int64_t peak = 0;         // highest live heap during the call, above what was live before
    int64_t kept = 0;         // live after the call, above what was live before
    int64_t allocations = 0;  // on the 1 MB input
    size_t lineBytes = 0;
    int64_t lineAllocations = 0;
};

// The braille command's peak resident set on one long line in a mode, as a child process.
struct ToolMemoryRow {
    std::string mode;      // e.g. "wrap"
    std::string language;  // of the text (back: of the text its braille was written from)
    size_t inputBytes = 0;
    int64_t peak = -1;  // bytes; -1 when the run failed
    int64_t base = -1;  // the peak of a run on an empty input
};

// Runs the tool in each mode on a line of about 4 MB of Korean and of English (back: on the
// braille that forward writes of it); empty when the tool is not built.
std::vector<ToolMemoryRow> ToolMemory();

// Lines of a text whose cells read back (braille_read_cells, automatic) as the line itself.
struct CellsRow {
    std::string text;
    size_t lines;
    size_t same;
    double target;  // the least share
};
std::vector<CellsRow> CellsRows();

// Each source's rows, not yet measured; a row whose input is missing is left out, with the
// reason on stderr.
std::vector<RateRow> TranslateRates();
std::vector<RateRow> CodesetRates();
std::vector<ThreadRow> ThreadRates();
std::vector<ScalingRow> DisplayScaling();
// One row measured again (its operation names it).
void MeasureScaling(ScalingRow& row);
// Forward translation of the FAQ as one text, in ns per byte of the braille code it writes;
// the best of at least that many passes. 0 without the FAQ.
double ForwardNsPerCodeByte(int passes);
std::vector<HeapRow> TranslateHeap();
std::vector<HeapRow> CodesetHeap();
std::vector<HeapRow> DisplayHeap();

// Lines about the inputs, printed above the tables.
std::vector<std::string> TranslateContext();
std::vector<std::string> CodesetContext();
std::vector<std::string> ThreadContext();  // the work, the output check, the cores and target

// Whether the references can run: liblouis built in with both tables, CP949 in iconv.
bool HaveLiblouis();
bool HaveCp949();

// The display benchmarks' inputs (false, with the reason on stderr, without the text) and the
// per-byte scaling check of --check-scaling.
bool DisplayReady();
std::string DisplayContext();  // the braille code the display benchmarks read
int CheckScaling();
// Every operation on runs of each mark, a jamo and a wide letter, and word wrap on one long
// word (bench_runs.cpp); whether a row's cost per byte stays within RunMaxRatio() of itself at
// the larger length; the table of all rows with 0, or 1 when one fails.
std::vector<RunRow> RunScaling();
bool RunScalingOk(const RunRow& row);
double RunMaxRatio();
int CheckRuns();

}  // namespace bench

#endif  // BRAILLE_BENCH_BENCHREPORT_H
