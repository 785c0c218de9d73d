// Thread scaling of the reentrant interface (libbraille.h) on the Korean FAQ, line by line, one
// call per line:
//
//   forward                    braille_forward of each line
//   forward + display + wrap   braille_forward, then braille_display and braille_wrap (32 cells)
//                              of its code
//
// kThreads threads, each with a handle of its own made on that thread, against one thread with
// one handle, on the same total work: a round is kThreads passes over the FAQ, cut into chunks
// of kChunkLines lines that the threads take one at a time, so a thread on a slower CPU takes
// fewer instead of holding up the round. Rounds are timed by the wall clock from the release of
// the threads to the end of the last one; throughput counts the characters of the source text.
// The threads live across rounds, rounds of 1 and of kThreads threads alternate, and the single
// thread moves to the next CPU every round. Before any timing kThreads threads each run the whole
// pipeline over the whole FAQ at the same time, and their output is compared byte for byte with
// that of one handle on its own.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchReport.h"
#include "BenchText.h"
#include "libbraille.h"

namespace bench {
namespace {

constexpr int kThreads = 8;
constexpr int kCells = 32;
// The least speed-up, per core used: 6x on 8 cores.
constexpr double kSpeedupPerCore = 0.75;

enum class Work { Forward, Pipeline };

const char* WorkName(Work work) {
    return work == Work::Forward ? "forward" : "forward + display + wrap at 32 cells";
}

// The FAQ's lines as UTF-8 and what one pass over them gives.
struct Input {
    bool ready = false;
    std::vector<std::string> lines;
    size_t chars = 0;
    // Room for the longest result of any line, its zero included.
    size_t codeRoom = 1, displayRoom = 1, wrapRoom = 1;
    // The sum of the results' lengths of one pass: forward alone, and the whole pipeline.
    int64_t forwardSum = 0, pipelineSum = 0;
    size_t sameAsGlobal = 0;  // lines whose code is that of Braille_TransForward

    int64_t Sum(Work work) const { return work == Work::Forward ? forwardSum : pipelineSum; }
};

using Handle = std::unique_ptr<braille_t, decltype(&braille_free)>;

Handle NewHandle() {
    Handle h(braille_new(), &braille_free);
    if (h && (braille_set_grade(h.get(), 1) != 0 || braille_set_cells(h.get(), kCells) != 0)) {
        h.reset();
    }
    return h;
}

// One thread's handle and output buffers.
class Worker {
public:
    explicit Worker(const Input& in)
        : in_(in),
          h_(NewHandle()),
          code_(in.codeRoom),
          display_(in.displayRoom),
          wrap_(in.wrapRoom) {}

    bool ok() const { return h_ != nullptr; }

    // One pass over the lines [first, last): the sum of the results' lengths, or -1 when a call
    // fails or its result does not fit. With record, every result is appended to it with its
    // zero.
    int64_t Pass(Work work, size_t first, size_t last, std::string* record = nullptr) {
        if (!h_) return -1;
        int64_t sum = 0;
        for (size_t i = first; i < last; ++i) {
            const std::string& line = in_.lines[i];
            const int n =
                braille_forward(h_.get(), line.data(), line.size(), code_.data(), code_.size());
            if (!Fits(n, code_.size())) return -1;
            sum += n;
            if (record) record->append(reinterpret_cast<const char*>(code_.data()), n + 1);
            if (work == Work::Forward) continue;
            const auto len = static_cast<size_t>(n);
            const int d =
                braille_display(h_.get(), code_.data(), len, display_.data(), display_.size());
            const int w = braille_wrap(h_.get(), code_.data(), len, wrap_.data(), wrap_.size());
            if (!Fits(d, display_.size()) || !Fits(w, wrap_.size())) return -1;
            sum += d + w;
            if (record) {
                record->append(display_.data(), static_cast<size_t>(d) + 1);
                record->append(wrap_.data(), static_cast<size_t>(w) + 1);
            }
        }
        return sum;
    }
    int64_t Pass(Work work, std::string* record = nullptr) {
        return Pass(work, 0, in_.lines.size(), record);
    }

private:
    static bool Fits(int n, size_t size) { return n >= 0 && static_cast<size_t>(n) < size; }

    const Input& in_;
    Handle h_;
    std::vector<unsigned char> code_;
    std::vector<char> display_, wrap_;
};

// The lines, the rooms sized by calls with no buffer, and the sums; false with the reason on
// stderr when a call fails.
bool Prepare(Input& in) {
    const Text& faq = Faq();
    if (!faq.ok) return false;
    Handle h = NewHandle();
    if (!h) {
        std::fprintf(stderr, "braille_bench: threads: braille_new failed\n");
        return false;
    }
    std::vector<unsigned char> code;
    for (size_t i = 0; i < faq.lines.size(); ++i) {
        const std::string line = EncodeUtf8(faq.lines[i]);
        const int n = braille_forward(h.get(), line.data(), line.size(), nullptr, 0);
        code.assign(static_cast<size_t>(std::max(n, 0)) + 1, 0);
        const int again =
            braille_forward(h.get(), line.data(), line.size(), code.data(), code.size());
        const auto len = static_cast<size_t>(std::max(n, 0));
        const int d = braille_display(h.get(), code.data(), len, nullptr, 0);
        const int w = braille_wrap(h.get(), code.data(), len, nullptr, 0);
        if (n < 0 || again != n || d < 0 || w < 0) {
            std::fprintf(stderr,
                         "braille_bench: threads: line %zu of the FAQ: braille_forward %d (then "
                         "%d), braille_display %d, braille_wrap %d\n",
                         i + 1, n, again, d, w);
            return false;
        }
        in.codeRoom = std::max(in.codeRoom, len + 1);
        in.displayRoom = std::max(in.displayRoom, static_cast<size_t>(d) + 1);
        in.wrapRoom = std::max(in.wrapRoom, static_cast<size_t>(w) + 1);
        in.forwardSum += n;
        in.pipelineSum += n + d + w;
        std::vector<wchar_t> wide = WideInput(faq.lines[i]);
        const Code global = ForwardOnce(wide);
        if (global.size() == len + 1 && std::memcmp(global.data(), code.data(), len) == 0) {
            ++in.sameAsGlobal;
        }
        in.chars += faq.lines[i].size();
        in.lines.push_back(line);
    }
    in.ready = !in.lines.empty();
    return in.ready;
}

const Input& Inputs() {
    static const Input in = [] {
        Input i;
        Prepare(i);
        return i;
    }();
    return in;
}

// kThreads threads with a handle each run the whole pipeline at the same time; each one's
// output must be the same bytes as one handle's on its own. Once; a difference goes to stderr.
struct SameOutput {
    bool same = false;
    std::string detail;
};

const SameOutput& CheckSameOutput() {
    static const SameOutput result = [] {
        SameOutput r;
        const Input& in = Inputs();
        if (!in.ready) return r;
        std::string alone;
        Worker one(in);
        if (one.Pass(Work::Pipeline, &alone) < 0) {
            r.detail = "one handle's pass failed";
        } else {
            std::vector<std::string> outputs(kThreads);
            std::vector<int64_t> sums(kThreads, -1);
            std::atomic<int> ready{0};
            std::promise<void> go;
            std::shared_future<void> started = go.get_future().share();
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t) {
                threads.emplace_back([&, t] {
                    Worker w(in);
                    ready.fetch_add(1);
                    started.wait();
                    sums[t] = w.Pass(Work::Pipeline, &outputs[t]);
                });
            }
            while (ready.load() < kThreads) std::this_thread::yield();
            go.set_value();
            for (std::thread& t : threads) t.join();
            r.same = true;
            for (int t = 0; t < kThreads && r.same; ++t) {
                if (sums[t] < 0) {
                    r.detail = "thread " + std::to_string(t) + ": a call failed";
                    r.same = false;
                } else if (outputs[t] != alone) {
                    const auto at = std::mismatch(outputs[t].begin(), outputs[t].end(),
                                                  alone.begin(), alone.end());
                    r.detail = "thread " + std::to_string(t) + " differs from one handle at byte " +
                               std::to_string(at.first - outputs[t].begin()) + " of " +
                               std::to_string(alone.size());
                    r.same = false;
                }
            }
        }
        if (r.same) {
            r.detail = "the same bytes (" + std::to_string(alone.size()) + ")";
        } else {
            std::fprintf(stderr,
                         "braille_bench: threads: %d threads' output is NOT that of one handle: "
                         "%s\n",
                         kThreads, r.detail.c_str());
        }
        return r;
    }();
    return result;
}

// The lines of a chunk, the piece of work a thread takes at a time.
constexpr size_t kChunkLines = 16;

// A piece of a round's work, given its index in the pass: the sum of its results, -1 when a
// call failed.
using Chunk = std::function<int64_t(size_t chunk)>;

// The CPUs of the process's affinity mask.
std::vector<int> AllowedCpus() {
    std::vector<int> cpus;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
    }
    return cpus;
}

// Threads that share the work of a round: kThreads passes of chunks chunks each, which they take
// one at a time in order, so a slower thread takes fewer. make is called on each thread and
// gives its Chunk. A crew of one thread moves it to the next CPU of the affinity mask every
// round, so that its best round is on the fastest CPU and not on whichever it stayed on.
class Crew {
public:
    Crew(int threads, size_t chunks, std::function<Chunk()> make)
        : make_(std::move(make)), chunks_(chunks) {
        if (threads == 1) cpus_ = AllowedCpus();
        for (int t = 0; t < threads; ++t) threads_.emplace_back([this] { Loop(); });
    }

    ~Crew() {
        {
            std::lock_guard<std::mutex> lock(m_);
            quit_ = true;
        }
        go_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // One round: wall-clock seconds from the release to the end of the last thread; negative
    // when a call failed. sum: the sum of all chunks' results.
    double Round(int64_t& sum) {
        std::unique_lock<std::mutex> lock(m_);
        running_ = static_cast<int>(threads_.size());
        next_.store(0);
        sum_ = 0;
        ++round_;
        lock.unlock();
        const auto t0 = std::chrono::steady_clock::now();
        go_.notify_all();
        lock.lock();
        done_.wait(lock, [this] { return running_ == 0; });
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - t0;
        sum = sum_;
        return failed_ ? -1 : seconds.count();
    }

private:
    void Loop() {
        const Chunk chunk = make_();
        const size_t total = chunks_ * kThreads;
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_);
                go_.wait(lock, [&] { return quit_ || round_ != seen; });
                if (quit_) return;
                seen = round_;
            }
            if (!cpus_.empty()) {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(cpus_[seen % cpus_.size()], &set);
                pthread_setaffinity_np(pthread_self(), sizeof set, &set);
            }
            int64_t sum = 0;
            bool ok = true;
            for (size_t c = next_.fetch_add(1); c < total && ok; c = next_.fetch_add(1)) {
                const int64_t n = chunk(c % chunks_);
                ok = n >= 0;
                sum += n;
            }
            std::lock_guard<std::mutex> lock(m_);
            failed_ = failed_ || !ok;
            sum_ += sum;
            if (--running_ == 0) done_.notify_one();
        }
    }

    const std::function<Chunk()> make_;
    const size_t chunks_;
    std::vector<int> cpus_;
    std::atomic<size_t> next_{0};
    std::mutex m_;
    std::condition_variable go_, done_;
    uint64_t round_ = 0;
    int running_ = 0;
    int64_t sum_ = 0;
    bool quit_ = false, failed_ = false;
    std::vector<std::thread> threads_;
};

// Wall-clock seconds of the best round on 1 thread and on kThreads, of at least passes rounds
// and kMinSeconds each, after one warm-up round each. The rounds alternate between the two while
// both need more, so that a change in the machine's speed touches both. False when a call
// failed or a round's results did not add up to sum.
bool BestRounds(size_t chunks, const std::function<Chunk()>& make, int64_t sum, int passes,
                double& one, double& many) {
    struct Side {
        Crew crew;
        double best = std::numeric_limits<double>::infinity(), total = 0;
        int rounds = -1;  // the first is the warm-up
    } sides[2] = {{Crew(1, chunks, make)}, {Crew(kThreads, chunks, make)}};
    for (int p = 0; p < kMaxPasses; ++p) {
        bool more = false;
        for (Side& side : sides) {
            if (side.rounds >= passes && side.total >= kMinSeconds) continue;
            more = true;
            int64_t got = 0;
            const double s = side.crew.Round(got);
            if (s < 0 || got != sum) return false;
            if (side.rounds++ < 0) continue;
            side.best = std::min(side.best, s);
            side.total += s;
        }
        if (!more) break;
    }
    one = sides[0].best;
    many = sides[1].best;
    return true;
}

// Characters per second on 1 thread and on kThreads; both 0 when a call failed.
void CharsPerSecond(Work work, int passes, double& one, double& many) {
    const Input& in = Inputs();
    const size_t lines = in.lines.size();
    const auto make = [&in, work, lines]() -> Chunk {
        auto w = std::make_shared<Worker>(in);
        return [w, work, lines](size_t c) {
            return w->Pass(work, c * kChunkLines, std::min(lines, (c + 1) * kChunkLines));
        };
    };
    double s1 = 0, sN = 0;
    one = many = 0;
    const size_t chunks = (lines + kChunkLines - 1) / kChunkLines;
    if (!BestRounds(chunks, make, kThreads * in.Sum(work), passes, s1, sN)) return;
    const double chars = static_cast<double>(kThreads) * static_cast<double>(in.chars);
    one = chars / s1;
    many = chars / sN;
}

// The speed-up the machine itself gives now: the same rounds of integer arithmetic on registers
// alone (no memory, no library), each pass about as long as one over the FAQ. 0 when not
// measured.
double MachineSpeedup(int passes) {
    const auto make = []() -> Chunk {
        return [](size_t) -> int64_t {
            uint64_t a = 1, b = 2, c = 3, d = 4;
            for (int i = 0; i < 20000; ++i) {
                a = a * 3 + b;
                b ^= c >> 3;
                c = c * 5 + d;
                d ^= a << 1;
            }
            benchmark::DoNotOptimize(a + b + c + d);
            return 0;
        };
    };
    double s1 = 0, sN = 0;
    return BestRounds(200, make, 0, passes, s1, sN) ? s1 / sN : 0;
}

// The cgroup's CPU quota in cores (cgroup v2 cpu.max, v1 cpu.cfs_quota_us), 0 for none.
double CpuQuota() {
    double quota = 0, period = 0;
    if (std::FILE* f = std::fopen("/sys/fs/cgroup/cpu.max", "r")) {
        if (std::fscanf(f, "%lf %lf", &quota, &period) != 2) quota = 0;  // "max 100000": none
        std::fclose(f);
    } else if (std::FILE* q = std::fopen("/sys/fs/cgroup/cpu/cpu.cfs_quota_us", "r")) {
        if (std::fscanf(q, "%lf", &quota) != 1) quota = 0;
        std::fclose(q);
        if (std::FILE* p = std::fopen("/sys/fs/cgroup/cpu/cpu.cfs_period_us", "r")) {
            if (std::fscanf(p, "%lf", &period) != 1) period = 0;
            std::fclose(p);
        }
    }
    return quota > 0 && period > 0 ? quota / period : 0;
}

// The cores the process may run on: its affinity mask, cut to a CPU quota (whole cores).
struct Cores {
    int usable = 1;
    std::string how;
};

const Cores& UsableCores() {
    static const Cores cores = [] {
        Cores c;
        cpu_set_t set;
        const int online = static_cast<int>(std::thread::hardware_concurrency());
        const int allowed = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : online;
        c.usable = std::max(1, allowed);
        c.how = std::to_string(allowed) + " in the affinity mask of " + std::to_string(online) +
                " online";
        const double quota = CpuQuota();
        if (quota > 0) {
            c.usable = std::max(1, std::min(c.usable, static_cast<int>(std::floor(quota))));
            char buf[64];
            std::snprintf(buf, sizeof buf, ", a CPU quota of %.2f", quota);
            c.how += buf;
        }
        return c;
    }();
    return cores;
}

// 0.75 of the threads or cores, whichever are fewer, or of the speed-up the machine itself gave
// in the same rounds when that is less (cores shared with other work, or of uneven speed).
double SpeedupTarget(double machine = 0) {
    const double cores = std::min(kThreads, UsableCores().usable);
    return kSpeedupPerCore * (machine > 0 ? std::min(cores, machine) : cores);
}

// --- benchmarks ----------------------------------------------------------------------------

// Each benchmark thread a handle of its own; one iteration is one pass over the lines.
void BM_Threads(benchmark::State& state, Work work) {
    const Input& in = Inputs();
    if (!in.ready) return state.SkipWithError("no input: see the message above");
    if (!CheckSameOutput().same) return state.SkipWithError("threads' output differs");
    Worker w(in);
    if (!w.ok()) return state.SkipWithError("braille_new failed");
    for (auto _ : state) {
        if (w.Pass(work) != in.Sum(work)) {
            state.SkipWithError("a call failed");
            break;
        }
    }
    const double chars = static_cast<double>(state.iterations()) * static_cast<double>(in.chars);
    state.counters["chars_per_second"] = benchmark::Counter(chars, benchmark::Counter::kIsRate);
}

[[maybe_unused]] const bool g_registered = [] {
    for (Work work : {Work::Forward, Work::Pipeline}) {
        const std::string name = std::string("BM_Threads/") +
                                 (work == Work::Forward ? "Forward" : "Pipeline") + "/KoreanLines";
        benchmark::RegisterBenchmark(name.c_str(),
                                     [work](benchmark::State& state) { BM_Threads(state, work); })
            ->Threads(1)
            ->Threads(kThreads)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

std::vector<ThreadRow> ThreadRates() {
    std::vector<ThreadRow> rows;
    if (!Inputs().ready) return rows;
    const bool same = CheckSameOutput().same;
    for (Work work : {Work::Forward, Work::Pipeline}) {
        ThreadRow row;
        row.operation = std::string(WorkName(work)) + ", Korean FAQ, line by line";
        row.threads = kThreads;
        row.target = SpeedupTarget();
        if (!same) row.error = "output differs";
        row.measure = [work](ThreadRow& r, int passes) {
            if (!r.error.empty()) return;
            r.machine = MachineSpeedup(passes);
            r.target = SpeedupTarget(r.machine);
            CharsPerSecond(work, passes, r.one, r.many);
            if (r.one <= 0 || r.many <= 0) r.error = "a call failed";
        };
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> ThreadContext() {
    std::vector<std::string> lines;
    const Input& in = Inputs();
    if (!in.ready) return lines;
    const Cores& cores = UsableCores();
    lines.push_back("Korean FAQ, line by line: " + std::to_string(in.lines.size()) + " calls, " +
                    std::to_string(in.chars) +
                    " characters; braille_forward writes the code of Braille_TransForward on " +
                    std::to_string(in.sameAsGlobal) + " of them");
    lines.push_back("a round: " + std::to_string(kThreads) + " passes over the FAQ in chunks of " +
                    std::to_string(kChunkLines) +
                    " lines, which the threads take one at a time; rounds of 1 and of " +
                    std::to_string(kThreads) +
                    " threads alternate, and the single thread moves to the next CPU each round");
    lines.push_back("output of " + std::to_string(kThreads) +
                    " threads at once against one handle alone: " + CheckSameOutput().detail);
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "cores: %d (%s); target = %g x min(%d threads, %d cores, machine), at most %gx",
                  cores.usable, cores.how.c_str(), kSpeedupPerCore, kThreads, cores.usable,
                  SpeedupTarget());
    lines.push_back(buf);
    return lines;
}

}  // namespace bench
