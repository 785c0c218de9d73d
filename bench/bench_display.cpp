// Display reading and word wrap on the braille code of a real mixed Korean/English text (the
// Korean Debian FAQ), in inputs of 2 KB, 16 KB and 128 KB. Every size reads the same first 128 KB
// of braille code, cut into inputs of that size, so the per-byte figures compare like with like.
//
//   braille_bench [benchmark flags]   the benchmarks
//   braille_bench --check-scaling     exits 1 when the per-byte cost of either operation at
//                                     128 KB is more than twice that at 2 KB; 77 without the text
//
// The text is the gzip or plain UTF-8 file named by BRAILLE_BENCH_TEXT, by default the one of the
// debian-faq-ko package.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "brailleWrapper.h"

namespace {

constexpr char kDefaultText[] = "/usr/share/doc/debian/FAQ/debian-faq.ko.txt.gz";
constexpr size_t kSmall = 2 * 1024;
constexpr size_t kMedium = 16 * 1024;
constexpr size_t kLarge = 128 * 1024;

// Zero-terminated braille code.
using Code = std::vector<unsigned char>;

struct Sample {
    std::string path;
    size_t textBytes = 0;
    size_t codeBytes = 0;
    std::vector<Code> small, medium, large;

    std::vector<Code>& Inputs(size_t size) {
        return size == kSmall ? small : size == kMedium ? medium : large;
    }
};
Sample g_sample;

// The file's bytes through gzip -dcf, which also passes an uncompressed file through.
bool ReadFile(const std::string& path, std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += '\'';
    std::FILE* pipe = popen(("gzip -dcf -- " + quoted).c_str(), "r");
    if (!pipe) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
    return pclose(pipe) == 0 && !text.empty();
}

// UTF-8 to code points; a malformed sequence becomes U+FFFD.
std::wstring DecodeUtf8(const std::string& s) {
    std::wstring out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const int len = b < 0x80                ? 1
                        : b >= 0xC2 && b < 0xE0 ? 2
                        : b >= 0xE0 && b < 0xF0 ? 3
                        : b >= 0xF0 && b < 0xF5 ? 4
                                                : 0;
        char32_t cp = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (ok) {
            out += static_cast<wchar_t>(cp);
            i += len;
        } else {
            out += static_cast<wchar_t>(0xFFFD);
            ++i;
        }
    }
    return out;
}

// Braille code of the text, translated line by line (each line trimmed, empty lines dropped) so
// that no piece meets the output bound, the pieces joined by blanks. The text is repeated until
// the code holds at least minBytes.
Code Translate(const std::wstring& text, size_t minBytes) {
    Code code;
    std::vector<unsigned char> buf;
    while (code.size() < minBytes) {
        const size_t before = code.size();
        size_t pos = 0;
        while (pos < text.size()) {
            size_t eol = text.find(L'\n', pos);
            if (eol == std::wstring::npos) eol = text.size();
            size_t b = pos, e = eol;
            while (b < e && std::wcschr(L" \t\r\f\v", text[b])) ++b;
            while (e > b && std::wcschr(L" \t\r\f\v", text[e - 1])) --e;
            pos = eol + 1;
            if (b == e) continue;
            std::wstring line = text.substr(b, e - b);
            buf.assign(16 * line.size() + 1, 0);
            const int n =
                Braille_TransForward(line.data(), buf.data(), static_cast<int>(buf.size()));
            const size_t len = strnlen(reinterpret_cast<const char*>(buf.data()),
                                       static_cast<size_t>(std::max(n, 0)));
            if (len == 0) continue;
            if (!code.empty()) code.push_back(' ');
            code.insert(code.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(len));
        }
        if (code.size() == before) break;
    }
    return code;
}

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

bool LoadSample() {
    const char* env = std::getenv("BRAILLE_BENCH_TEXT");
    g_sample.path = env && *env ? env : kDefaultText;
    std::string text;
    if (!ReadFile(g_sample.path, text)) {
        std::fprintf(stderr, "braille_bench: cannot read %s (package debian-faq-ko)\n",
                     g_sample.path.c_str());
        return false;
    }
    g_sample.textBytes = text.size();
    const Code code = Translate(DecodeUtf8(text), kLarge + kMedium);
    g_sample.codeBytes = code.size();
    const std::vector<bool> cuts = CutPoints(code);
    for (size_t size : {kSmall, kMedium, kLarge}) {
        if (code.size() < kLarge + kMedium ||
            !CutInputs(code, cuts, size, kLarge, g_sample.Inputs(size))) {
            std::fprintf(stderr, "braille_bench: %s gives no usable braille code\n",
                         g_sample.path.c_str());
            return false;
        }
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

int ReadDisplay(Code& input, std::vector<unsigned char>& out) {
    return Braille_TransForwardReadDisplay(input.data(), out.data(), static_cast<int>(out.size()));
}

int ReadWordwrap(Code& input, std::vector<unsigned char>& out) {
    return Braille_TransForwardReadWordwrap(input.data(), out.data(), static_cast<int>(out.size()));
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
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<Code>& inputs = g_sample.Inputs(size);
    std::vector<unsigned char> out(DisplayCapacity(size));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadDisplay(inputs[i], out));
        benchmark::ClobberMemory();
        if (++i == inputs.size()) i = 0;
    }
    SetByteCounters(state, size);
}

void BM_ReadWordwrap(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    Braille_SetCellCount(static_cast<int>(state.range(1)));
    std::vector<Code>& inputs = g_sample.Inputs(size);
    std::vector<unsigned char> out(WordwrapCapacity(size));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadWordwrap(inputs[i], out));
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

double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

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
Scaling Measure(const Operation& op) {
    double small = std::numeric_limits<double>::infinity(), large = small;
    for (int pass = 0; pass < kPasses; ++pass) {
        small = std::min(small, Pass(g_sample.small, op));
        large = std::min(large, Pass(g_sample.large, op));
        if (pass >= 2 && large > 5 * kMaxRatio * small) break;
    }
    return {small * 1e9 / kLarge, large * 1e9 / kLarge};
}

int CheckScaling() {
    struct Case {
        const char* name;
        int cells;  // 0: display reading
    };
    const Case cases[] = {
        {"display reading", 0}, {"word wrap, 32 cells", 32}, {"word wrap, 40 cells", 40}};
    std::vector<unsigned char> out(WordwrapCapacity(kLarge));

    std::printf(
        "Per-byte cost, best of %d passes over the same 128 KB of braille code "
        "(%zu bytes of it from %zu bytes of %s); fails above %.1fx\n",
        kPasses, g_sample.codeBytes, g_sample.textBytes, g_sample.path.c_str(), kMaxRatio);
    std::printf("%-22s %12s %12s %7s\n", "operation", "2 KB ns/B", "128 KB ns/B", "ratio");
    bool ok = true;
    for (const Case& c : cases) {
        Operation op;
        if (c.cells == 0) {
            op = [&out](Code& input) { ReadDisplay(input, out); };
        } else {
            Braille_SetCellCount(c.cells);
            op = [&out](Code& input) { ReadWordwrap(input, out); };
        }
        // A machine busy with other work can spoil one round; a superlinear cost fails them all.
        Scaling s;
        for (int round = 0; round < kRounds; ++round) {
            s = Measure(op);
            if (s.Ratio() <= kMaxRatio) break;
        }
        const bool pass = s.Ratio() <= kMaxRatio;
        ok = ok && pass;
        std::printf("%-22s %12.2f %12.2f %7.2f  %s\n", c.name, s.small, s.large, s.Ratio(),
                    pass ? "ok" : "FAIL");
    }

    // What the 128 KB input gives, to tell a stub from the real thing.
    std::vector<unsigned char> display(DisplayCapacity(kLarge));
    const int displayed = ReadDisplay(g_sample.large[0], display);
    Braille_SetCellCount(32);
    std::fill(out.begin(), out.end(), 0);
    ReadWordwrap(g_sample.large[0], out);
    size_t lines = 0, wrapped = 0;
    while (wrapped < out.size() && out[wrapped] != 0) {
        if (out[wrapped] == '\n') ++lines;
        ++wrapped;
    }
    std::printf("128 KB input: %d display bytes; word wrap at 32 cells: %zu lines, %zu bytes\n",
                displayed, lines, wrapped);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    int kept = 1;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--check-scaling") == 0) {
            check = true;
        } else {
            argv[kept++] = argv[a];
        }
    }
    argc = kept;

    Braille_Open();
    Braille_SetGrade(1);
    if (!LoadSample()) return check ? 77 : 1;
    if (check) return CheckScaling();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::AddCustomContext(
        "braille_code", std::to_string(g_sample.codeBytes) + " bytes from " +
                            std::to_string(g_sample.textBytes) + " bytes of " + g_sample.path);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Braille_Close();
    return 0;
}
