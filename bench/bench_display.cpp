// Display reading and word wrap on the braille code of a real mixed Korean/English text (the
// Korean Debian FAQ), in inputs of 2 KB, 16 KB and 128 KB. Every size reads the same first 128 KB
// of braille code, cut into inputs of that size, so the per-byte figures compare like with like.
// The scaling check also reads English sentences made of the word list: signs such as the full
// stop look along the whole line, which Korean text cuts short.
//
// --check-scaling exits 1 when the per-byte cost of any operation at 128 KB is more than twice
// that at 2 KB; 77 without the texts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "BenchText.h"
#include "HeapTracker.h"
#include "brailleWrapper.h"

namespace bench {
namespace {

constexpr size_t kSmall = 2 * 1024;
constexpr size_t kMedium = 16 * 1024;
constexpr size_t kLarge = 128 * 1024;

struct Sample {
    std::string path;
    size_t textBytes = 0;
    size_t codeBytes = 0;
    std::vector<Code> small, medium, large;
    std::vector<unsigned char> out;  // room for the display text or lines of any input

    std::vector<Code>& Inputs(size_t size) {
        return size == kSmall ? small : size == kMedium ? medium : large;
    }
};
Sample g_sample;   // the FAQ
Sample g_english;  // English sentences of the word list: the signs that look along a line

// The positions where an input may end: between units (an extension code is three bytes, a
// reservation, at-sign or undefined-cell marker two), and outside mathematics passages and
// undefined-cell blocks, so that every input leaves the reader's state as it found it.
std::vector<bool> CutPoints(const Code& code) {
    std::vector<bool> cut(code.size() + 1, false);
    bool math = false, undefined = false;
    size_t p = 0;
    while (p < code.size()) {
        cut[p] = !math && !undefined;
        const unsigned char b = code[p];
        const unsigned char next = p + 1 < code.size() ? code[p + 1] : 0;
        if (b == 0xD6) {
            p += 3;
        } else if (b == 0xD5) {
            p += next == 0x80 || next == 0x81 ? 2 : 1;
        } else if (b == 0xD7 || b == 0xD8) {
            if (next == 0x82) math = true;
            if (next == 0x83) math = false;
            if (next == 0x84) undefined = true;
            if (next == 0x85) undefined = false;
            p += 2;
        } else {
            p += 1;
        }
    }
    cut[code.size()] = p == code.size() && !math && !undefined;
    return cut;
}

// Consecutive inputs of exactly size bytes covering the first total bytes of the code, each
// ending at a cut point and filled up with blanks.
bool CutInputs(const Code& code, const std::vector<bool>& cuts, size_t size, size_t total,
               std::vector<Code>& inputs) {
    size_t start = 0;
    while (inputs.size() * size < total) {
        size_t end = std::min(start + size, code.size());
        while (end > start && !cuts[end]) --end;
        if (end == start) return false;
        Code input(code.begin() + static_cast<std::ptrdiff_t>(start),
                   code.begin() + static_cast<std::ptrdiff_t>(end));
        input.resize(size, ' ');
        input.push_back(0);
        inputs.push_back(std::move(input));
        start = end;
    }
    return true;
}

// Display text: at most 10 bytes per byte of braille code. Word wrap adds "\r\n" per line, and
// every line holds at least one byte of code.
size_t DisplayCapacity(size_t size) {
    return 10 * size;
}
size_t WordwrapCapacity(size_t size) {
    return 12 * size + 2;
}

bool LoadSample(Sample& sample, const std::string& path, size_t textBytes,
                const std::vector<std::wstring>& lines) {
    sample.path = path;
    sample.textBytes = textBytes;
    Code code = ForwardCode(lines, kLarge + kMedium);
    code.pop_back();  // the terminator: the inputs are cut from the bytes before it
    sample.codeBytes = code.size();
    const std::vector<bool> cuts = CutPoints(code);
    for (size_t size : {kSmall, kMedium, kLarge}) {
        if (code.size() < kLarge + kMedium ||
            !CutInputs(code, cuts, size, kLarge, sample.Inputs(size))) {
            std::fprintf(stderr, "braille_bench: %s gives no usable braille code\n",
                         sample.path.c_str());
            return false;
        }
    }
    sample.out.assign(WordwrapCapacity(kLarge), 0);
    return true;
}

// Sentences of twelve words of the list in its order, each ended by a full stop.
std::vector<std::wstring> EnglishSentences(const Words& list, size_t& bytes) {
    std::vector<std::wstring> sentences;
    std::wstring sentence;
    bytes = 0;
    for (size_t i = 0; i < list.words.size() && bytes < kLarge + kMedium; ++i) {
        sentence += list.words[i];
        if (i % 12 == 11) {
            sentence += L'.';
            bytes += sentence.size() + 1;
            sentences.push_back(sentence);
            sentence.clear();
        } else {
            sentence += L' ';
        }
    }
    return sentences;
}

bool LoadSamples() {
    const Text& text = Faq();
    if (!text.ok || !LoadSample(g_sample, text.path, text.utf8.size(), text.lines)) return false;
    const Words& words = WordList();
    size_t bytes = 0;
    const std::vector<std::wstring> sentences =
        words.ok ? EnglishSentences(words, bytes) : std::vector<std::wstring>();
    return words.ok && LoadSample(g_english, words.path, bytes, sentences);
}

int ReadDisplay(Code& input, std::vector<unsigned char>& out, size_t capacity) {
    return Braille_TransForwardReadDisplay(input.data(), out.data(),
                                           static_cast<int>(std::min(capacity, out.size())));
}

int ReadWordwrap(Code& input, std::vector<unsigned char>& out, size_t capacity) {
    return Braille_TransForwardReadWordwrap(input.data(), out.data(),
                                            static_cast<int>(std::min(capacity, out.size())));
}

// --- benchmarks ----------------------------------------------------------------------------

void SetByteCounters(benchmark::State& state, size_t size) {
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(size);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // Seconds per byte; the console shows it with its prefix, e.g. "time_per_byte=31.5ns".
    state.counters["time_per_byte"] =
        benchmark::Counter(bytes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReadDisplay(benchmark::State& state) {
    if (!DisplayReady()) return state.SkipWithError("no braille code: see the message above");
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<Code>& inputs = g_sample.Inputs(size);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadDisplay(inputs[i], g_sample.out, DisplayCapacity(size)));
        benchmark::ClobberMemory();
        if (++i == inputs.size()) i = 0;
    }
    SetByteCounters(state, size);
}

void BM_ReadWordwrap(benchmark::State& state) {
    if (!DisplayReady()) return state.SkipWithError("no braille code: see the message above");
    const size_t size = static_cast<size_t>(state.range(0));
    Braille_SetCellCount(static_cast<int>(state.range(1)));
    std::vector<Code>& inputs = g_sample.Inputs(size);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadWordwrap(inputs[i], g_sample.out, WordwrapCapacity(size)));
        benchmark::ClobberMemory();
        if (++i == inputs.size()) i = 0;
    }
    SetByteCounters(state, size);
}

BENCHMARK(BM_ReadDisplay)
    ->ArgName("bytes")
    ->Arg(kSmall)
    ->Arg(kMedium)
    ->Arg(kLarge)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadWordwrap)
    ->ArgNames({"bytes", "cells"})
    ->ArgsProduct({{kSmall, kMedium, kLarge}, {32, 40}})
    ->Unit(benchmark::kMicrosecond);

// --- scaling check -------------------------------------------------------------------------

constexpr double kMaxRatio = 2.0;
constexpr int kPasses = 9;
constexpr int kRounds = 3;

using Operation = std::function<void(Code&)>;

double Pass(std::vector<Code>& inputs, const Operation& op) {
    const double t0 = ThreadSeconds();
    for (Code& input : inputs) op(input);
    return ThreadSeconds() - t0;
}

struct Scaling {
    double small = 0, large = 0;  // ns per byte
    double Ratio() const { return large / small; }
};

// Both sizes read the same 128 KB, so one pass is the same work at either size. Passes alternate
// between the sizes and the best of each counts; thread CPU time leaves out time spent waiting
// for a core. A clearly superlinear cost ends the passes early.
Scaling Measure(Sample& sample, const Operation& op) {
    double small = std::numeric_limits<double>::infinity(), large = small;
    for (int pass = 0; pass < kPasses; ++pass) {
        small = std::min(small, Pass(sample.small, op));
        large = std::min(large, Pass(sample.large, op));
        if (pass >= 2 && large > 5 * kMaxRatio * small) break;
    }
    return {small * 1e9 / kLarge, large * 1e9 / kLarge};
}

struct Case {
    const char* name;
    int cells;  // 0: display reading
    Sample* sample;
    double target;  // the most per byte, as a multiple of forward translation's; 0 for none
};
// Display reading and word wrap of the FAQ's code are held to forward translation's cost.
constexpr double kDisplayTarget = 1.0;
constexpr double kWrapTarget = 1.5;
const Case kCases[] = {{"display reading", 0, &g_sample, kDisplayTarget},
                       {"word wrap, 32 cells", 32, &g_sample, kWrapTarget},
                       {"word wrap, 40 cells", 40, &g_sample, kWrapTarget},
                       {"display reading, English", 0, &g_english, 0},
                       {"word wrap, 32, English", 32, &g_english, 0}};

// A machine busy with other work can spoil one round; a superlinear cost fails them all.
Scaling MeasureCase(const Case& c) {
    Operation op;
    std::vector<unsigned char>& out = c.sample->out;
    if (c.cells == 0) {
        op = [&out](Code& input) { ReadDisplay(input, out, DisplayCapacity(input.size())); };
    } else {
        Braille_SetCellCount(c.cells);
        op = [&out](Code& input) { ReadWordwrap(input, out, WordwrapCapacity(input.size())); };
    }
    Scaling s;
    for (int round = 0; round < kRounds; ++round) {
        s = Measure(*c.sample, op);
        if (s.Ratio() <= kMaxRatio) break;
    }
    return s;
}

// Heap use of one call on the code of the longest line and on 1 MB of code.
HeapRow MeasureHeap(const char* name, int cells) {
    const Text& text = Faq();
    Code line = ForwardCode({LongestLine(text.lines)}, 0);
    Code large = ForwardCode(text.lines, kMiB);
    std::vector<unsigned char> out(
        (cells ? WordwrapCapacity(large.size()) : DisplayCapacity(large.size())), 0);
    Braille_SetCellCount(cells ? cells : 32);
    auto call = [&](Code& input) {
        if (cells) {
            ReadWordwrap(input, out, WordwrapCapacity(input.size()));
        } else {
            ReadDisplay(input, out, DisplayCapacity(input.size()));
        }
    };
    call(line);
    HeapRow row;
    row.operation = name;
    row.input = "braille code";
    row.lineBytes = line.size() - 1;
    row.lineAllocations = heap::Measure([&] { call(line); }).allocations;
    row.inputBytes = large.size() - 1;
    const heap::Use use = heap::Measure([&] { call(large); });
    row.peak = use.peak;
    row.kept = use.live;
    row.allocations = use.allocations;
    return row;
}

}  // namespace

bool DisplayReady() {
    static const bool ready = LoadSamples();
    return ready;
}

std::string DisplayContext() {
    if (!DisplayReady()) return "none";
    return std::to_string(g_sample.codeBytes) + " bytes from " +
           std::to_string(g_sample.textBytes) + " bytes of " + g_sample.path +
           "; English: " + std::to_string(g_english.codeBytes) + " bytes from sentences of " +
           g_english.path;
}

std::vector<ScalingRow> DisplayScaling() {
    std::vector<ScalingRow> rows;
    if (!DisplayReady()) return rows;
    for (const Case& c : kCases) {
        const Scaling s = MeasureCase(c);
        rows.push_back({c.name, s.small, s.large, c.target});
    }
    return rows;
}

void MeasureScaling(ScalingRow& row) {
    for (const Case& c : kCases) {
        if (row.operation != c.name) continue;
        const Scaling s = MeasureCase(c);
        row.small = s.small;
        row.large = s.large;
    }
}

std::vector<HeapRow> DisplayHeap() {
    std::vector<HeapRow> rows;
    if (!DisplayReady()) return rows;
    rows.push_back(MeasureHeap("display reading", 0));
    rows.push_back(MeasureHeap("word wrap, 32 cells", 32));
    return rows;
}

int CheckScaling() {
    if (!DisplayReady()) return 77;
    std::printf(
        "Per-byte cost, best of %d passes over the same 128 KB of braille code "
        "(%zu bytes of it from %zu bytes of %s; English: %zu bytes from sentences of %s); "
        "fails above %.1fx\n",
        kPasses, g_sample.codeBytes, g_sample.textBytes, g_sample.path.c_str(), g_english.codeBytes,
        g_english.path.c_str(), kMaxRatio);
    std::printf("%-26s %12s %12s %7s\n", "operation", "2 KB ns/B", "128 KB ns/B", "ratio");
    bool ok = true;
    for (const Case& c : kCases) {
        const Scaling s = MeasureCase(c);
        const bool pass = s.Ratio() <= kMaxRatio;
        ok = ok && pass;
        std::printf("%-26s %12.2f %12.2f %7.2f  %s\n", c.name, s.small, s.large, s.Ratio(),
                    pass ? "ok" : "FAIL");
    }

    // What the 128 KB input gives, to tell a stub from the real thing.
    std::vector<unsigned char>& out = g_sample.out;
    const int displayed = ReadDisplay(g_sample.large[0], out, DisplayCapacity(kLarge));
    Braille_SetCellCount(32);
    std::fill(out.begin(), out.end(), 0);
    ReadWordwrap(g_sample.large[0], out, WordwrapCapacity(kLarge));
    size_t lines = 0, wrapped = 0;
    while (wrapped < out.size() && out[wrapped] != 0) {
        if (out[wrapped] == '\n') ++lines;
        ++wrapped;
    }
    std::printf("128 KB input: %d display bytes; word wrap at 32 cells: %zu lines, %zu bytes\n",
                displayed, lines, wrapped);
    return ok ? 0 : 1;
}

}  // namespace bench
