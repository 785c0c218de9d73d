// Stopping calls of handles from another thread: every result is the whole result or
// BRAILLE_ESTOPPED, a stop reaches only the call it was sent during (a Hanja's reading inside
// display reading neither clears nor misses it), and a long call returns soon after the stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BrailleHandle.h"
#include "TestFaq.h"
#include "libbraille.h"

namespace {

using Clock = std::chrono::steady_clock;
using Handle = std::unique_ptr<braille_t, decltype(&braille_free)>;

Handle NewHandle() {
    Handle h(braille_new(), &braille_free);
    braille_set_cells(h.get(), 24);
    return h;
}

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

enum class Op { Forward, Backward, Display, Wrap, Positions, WrappedPositions, ReadCells };
const Op kOps[] = {Op::Forward,   Op::Backward,         Op::Display,  Op::Wrap,
                   Op::Positions, Op::WrappedPositions, Op::ReadCells};
const char* Name(Op op) {
    static const char* const names[] = {"forward",   "backward",          "display",   "wrap",
                                        "positions", "wrapped positions", "read cells"};
    return names[static_cast<int>(op)];
}

// An input and its unstopped results, which size the buffers of the calls.
struct Input {
    std::string text, code, cells;  // cells: the display of the code as Unicode braille
    size_t chars = 0;
    std::vector<std::string> whole;  // by Op
};

const std::string kStopped = "stopped";

// One call, in a buffer of the whole result's size (or of size, before the results are
// known): its bytes, "stopped", or "error N". started, if given, is set as the call begins,
// returned to the time it returns.
std::string Call(braille_t* b, Op op, const Input& in, size_t size,
                 std::atomic<bool>* started = nullptr, Clock::time_point* returned = nullptr,
                 std::atomic<bool>* done = nullptr) {
    std::vector<char> out(size + 1);
    std::vector<int> cellOfChar, charOfCell;
    if (op == Op::Positions || op == Op::WrappedPositions) {
        cellOfChar.resize(in.chars);
        charOfCell.resize(size);
    }
    if (started != nullptr) *started = true;
    int n = 0;
    switch (op) {
        case Op::Forward:
            n = braille_forward(b, in.text.data(), in.text.size(),
                                reinterpret_cast<unsigned char*>(out.data()), out.size());
            break;
        case Op::Backward:
            n = braille_backward(b, Bytes(in.code), in.code.size(), out.data(), out.size());
            break;
        case Op::Display:
            n = braille_display(b, Bytes(in.code), in.code.size(), out.data(), out.size());
            break;
        case Op::Wrap:
            n = braille_wrap(b, Bytes(in.code), in.code.size(), out.data(), out.size());
            break;
        case Op::ReadCells:
            n = braille_read_cells(b, in.cells.data(), in.cells.size(), BRAILLE_LANG_AUTO,
                                   out.data(), out.size());
            break;
        case Op::Positions:
        case Op::WrappedPositions: {
            const int flags = op == Op::WrappedPositions ? BRAILLE_POSITIONS_WRAPPED : 0;
            n = braille_positions(b, in.text.data(), in.text.size(), flags, cellOfChar.data(),
                                  in.chars, charOfCell.data(), size);
            if (returned != nullptr) *returned = Clock::now();
            if (done != nullptr) *done = true;
            if (n == BRAILLE_ESTOPPED) return kStopped;
            if (n < 0) return "error " + std::to_string(n);
            // Both maps as bytes.
            std::string maps(reinterpret_cast<const char*>(cellOfChar.data()),
                             cellOfChar.size() * sizeof(int));
            maps.append(reinterpret_cast<const char*>(charOfCell.data()),
                        std::min<size_t>(size, static_cast<size_t>(n)) * sizeof(int));
            return maps;
        }
    }
    if (returned != nullptr) *returned = Clock::now();
    if (done != nullptr) *done = true;
    if (n == BRAILLE_ESTOPPED) return kStopped;
    if (n < 0 || static_cast<size_t>(n) > size) return "error " + std::to_string(n);
    return std::string(out.data(), static_cast<size_t>(n));
}

// The length of the result (cells for the position maps) that sizes the buffer.
size_t Measure(braille_t* b, Op op, const Input& in) {
    int n = 0;
    switch (op) {
        case Op::Forward:
            n = braille_forward(b, in.text.data(), in.text.size(), nullptr, 0);
            break;
        case Op::Backward:
            n = braille_backward(b, Bytes(in.code), in.code.size(), nullptr, 0);
            break;
        case Op::Display:
            n = braille_display(b, Bytes(in.code), in.code.size(), nullptr, 0);
            break;
        case Op::Wrap:
            n = braille_wrap(b, Bytes(in.code), in.code.size(), nullptr, 0);
            break;
        case Op::ReadCells:
            n = braille_read_cells(b, in.cells.data(), in.cells.size(), BRAILLE_LANG_AUTO, nullptr,
                                   0);
            break;
        case Op::Positions:
        case Op::WrappedPositions:
            n = braille_positions(b, in.text.data(), in.text.size(),
                                  op == Op::WrappedPositions ? BRAILLE_POSITIONS_WRAPPED : 0,
                                  nullptr, 0, nullptr, 0);
            break;
    }
    EXPECT_GE(n, 0) << Name(op);
    return n < 0 ? 0 : static_cast<size_t>(n);
}

// The display of code as Unicode braille.
std::string CellsOf(braille_t* b, const std::string& code) {
    std::string display(
        static_cast<size_t>(braille_display(b, Bytes(code), code.size(), nullptr, 0)), '\0');
    braille_display(b, Bytes(code), code.size(), &display[0], display.size() + 1);
    std::string cells(
        static_cast<size_t>(braille_to_unicode(display.data(), display.size(), nullptr, 0)), '\0');
    braille_to_unicode(display.data(), display.size(), &cells[0], cells.size() + 1);
    return cells;
}

Input MakeInput(const std::string& text) {
    Input in;
    in.text = text;
    for (unsigned char c : text) in.chars += (c & 0xC0) != 0x80;
    Handle h = NewHandle();
    in.code.resize(Measure(h.get(), Op::Forward, in));
    braille_forward(h.get(), text.data(), text.size(),
                    reinterpret_cast<unsigned char*>(&in.code[0]), in.code.size() + 1);
    in.cells = CellsOf(h.get(), in.code);
    for (Op op : kOps) in.whole.push_back(Call(h.get(), op, in, Measure(h.get(), op, in)));
    return in;
}

size_t SizeOf(Op op, const Input& in) {
    const std::string& whole = in.whole[static_cast<size_t>(op)];
    if (op == Op::Positions || op == Op::WrappedPositions)
        return whole.size() / sizeof(int) - in.chars;
    return whole.size();
}

// Texts whose calls read Hanja (each needs a translation of its reading), and mixed text.
std::vector<Input> Inputs() {
    std::vector<std::string> texts = {"漢字", "가 漢字 and",
                                      "漢字 漢字 漢字 漢字 漢字 漢字 漢字 漢字"};
    std::string hanja;
    for (int k = 0; k < 50; ++k) hanja += "漢字 ";
    texts.push_back(hanja);
    const std::vector<std::string>& faq = FaqParagraphs();
    for (size_t i = 0; i < faq.size() && i < 12; ++i) texts.push_back(faq[i]);
    texts.push_back("점자는 \"손끝으로\" 읽는 글자입니다. Braille has 63 cells; 1/2 칸 學校.");
    std::vector<Input> inputs;
    for (const std::string& t : texts) inputs.push_back(MakeInput(t));
    return inputs;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

TEST(StopCalls, SixteenThreadsAndAStopperGetWholeResultsOrStopped) {
    braille_set_log_level(BRAILLE_LOG_WARN);
    const std::vector<Input> inputs = Inputs();
    constexpr int kThreads = 16;
    std::vector<Handle> handles;
    for (int k = 0; k < kThreads; ++k) handles.push_back(NewHandle());

    std::atomic<int> running{kThreads};
    std::vector<size_t> wrong(kThreads), stopped(kThreads), whole(kThreads);
    std::vector<std::thread> threads;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(1500);
    for (int k = 0; k < kThreads; ++k) {
        threads.emplace_back([&, k] {
            braille_t* b = handles[static_cast<size_t>(k)].get();
            const size_t t = static_cast<size_t>(k);
            // At least one pass over every input and operation, then on to the deadline.
            for (size_t round = 0; round == 0 || Clock::now() < deadline; ++round) {
                for (size_t i = 0; i < inputs.size(); ++i) {
                    const Input& in = inputs[(i + t) % inputs.size()];
                    for (Op op : kOps) {
                        const std::string got = Call(b, op, in, SizeOf(op, in));
                        if (got == kStopped) {
                            ++stopped[t];
                        } else if (got == in.whole[static_cast<size_t>(op)]) {
                            ++whole[t];
                        } else if (++wrong[t] <= 3) {
                            ADD_FAILURE() << Name(op) << " of " << in.text.substr(0, 40)
                                          << ": a result that is neither whole nor stopped";
                        }
                    }
                }
            }
            --running;
        });
    }
    // Stops at random moments, to random handles: some land inside calls, some between them.
    std::thread stopper([&] {
        std::mt19937 rng(44);
        while (running > 0) {
            braille_stop(handles[rng() % kThreads].get());
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 200));
        }
    });
    for (std::thread& t : threads) t.join();
    stopper.join();
    size_t w = 0, s = 0, ok = 0;
    for (int k = 0; k < kThreads; ++k) {
        w += wrong[static_cast<size_t>(k)];
        s += stopped[static_cast<size_t>(k)];
        ok += whole[static_cast<size_t>(k)];
    }
    std::printf("16 threads: %zu whole results, %zu stopped, %zu wrong\n", ok, s, w);
    EXPECT_EQ(w, 0u);
    EXPECT_GT(s, 0u) << "no stop landed inside a call";
    EXPECT_GT(ok, s) << "most calls run to their end";
}

// A call started on a worker thread; the stop is sent delay after it began (the handle's stop
// signal says so: a stop sent before would reach nothing).
struct Stopped {
    std::string result;
    double latency = 0;  // ms from the stop to the call's return; negative: it had returned
};

Stopped StopAfter(braille_t* b, Op op, const Input& in, Clock::duration delay, bool sleep) {
    std::atomic<bool> started{false}, returned{false};
    Stopped s;
    Clock::time_point end;
    std::thread worker(
        [&] { s.result = Call(b, op, in, SizeOf(op, in), &started, &end, &returned); });
    while (!started) std::this_thread::yield();
    while (!b->front.StopSignal().Running() && !returned) std::this_thread::yield();
    const Clock::time_point begin = Clock::now();
    if (sleep) {
        std::this_thread::sleep_for(delay);
    } else {
        while (Clock::now() - begin < delay) {
        }
    }
    const Clock::time_point request = Clock::now();
    braille_stop(b);
    worker.join();
    s.latency = Ms(end - request);
    return s;
}

TEST(StopCalls, AStopAtAnyPointGivesTheWholeResultOrStopped) {
    braille_set_log_level(BRAILLE_LOG_WARN);
    // A text of some length, with Hanja: calls of some milliseconds.
    std::string text;
    const std::vector<std::string>& faq = FaqParagraphs();
    for (size_t i = 0; text.size() < 64000; ++i) {
        text += faq.empty() ? "점자 漢字 and braille 123. " : faq[i % faq.size()] + " 漢字 ";
    }
    const Input in = MakeInput(text);
    Handle h = NewHandle();
    // A stop while no call runs reaches nothing.
    braille_stop(h.get());
    for (Op op : kOps)
        EXPECT_TRUE(Call(h.get(), op, in, SizeOf(op, in)) == in.whole[size_t(op)]) << Name(op);

    for (Op op : kOps) {
        const Clock::time_point t0 = Clock::now();
        Call(h.get(), op, in, SizeOf(op, in));
        const Clock::duration length = Clock::now() - t0;
        size_t stops = 0, wholes = 0;
        // Twenty points from the start of the call to twice its length.
        for (int k = 0; k < 20; ++k) {
            const Stopped s = StopAfter(h.get(), op, in, length * k / 10, false);
            if (s.result == kStopped) {
                ++stops;
                EXPECT_GE(s.latency, 0) << Name(op) << ": a stop after the call's end reached it";
            } else {
                ++wholes;
                EXPECT_TRUE(s.result == in.whole[size_t(op)]) << Name(op) << ", stop at " << k;
            }
            // Whatever the stop did, the next call runs to its end.
            ASSERT_TRUE(Call(h.get(), op, in, SizeOf(op, in)) == in.whole[size_t(op)]) << Name(op);
        }
        EXPECT_GT(stops, 0u) << Name(op);
        EXPECT_GT(wholes, 0u) << Name(op) << ": the late stops reach no call";
    }
}

TEST(StopCalls, LongCallsReturnSoonAfterTheStop) {
    braille_set_log_level(BRAILLE_LOG_WARN);
    const std::string line =
        "점자는 \"손끝으로\" 읽는 글자입니다. Braille has 63 cells; 1/2 칸 學校. ";
    Handle h = NewHandle();
    // Generous for a loaded machine and the sanitizers; the figures are printed.
    constexpr double kBoundMs = 100;
    for (Op op : {Op::Forward, Op::Positions, Op::Display, Op::Wrap, Op::Backward, Op::ReadCells}) {
        // Sized from the time of 1 MB so that an unstopped call takes over half a second (the
        // functions are linear), at most 48 MB of text.
        Input in;
        double length = 0;
        for (size_t bytes = 1u << 20;;) {
            std::string text;
            while (text.size() < bytes) text += line;
            in = Input{};
            in.text = text;
            for (unsigned char c : text) in.chars += (c & 0xC0) != 0x80;
            in.code.resize(Measure(h.get(), Op::Forward, in));
            braille_forward(h.get(), text.data(), text.size(),
                            reinterpret_cast<unsigned char*>(&in.code[0]), in.code.size() + 1);
            if (op == Op::ReadCells) in.cells = CellsOf(h.get(), in.code);
            in.whole.assign(7, std::string());
            const size_t size = Measure(h.get(), op, in);
            const Clock::time_point t0 = Clock::now();
            in.whole[size_t(op)] = Call(h.get(), op, in, size);
            length = Ms(Clock::now() - t0);
            if (length >= 500 || bytes >= (48u << 20)) break;
            const double scale = 700 / std::max(length, 1.0);
            bytes = std::min<size_t>(
                48u << 20, static_cast<size_t>(static_cast<double>(bytes) * std::max(scale, 2.0)));
        }
        const std::string& text = in.text;
        std::printf("%-9s %5.1f MB of text, %6.0f ms unstopped; stopped after", Name(op),
                    static_cast<double>(text.size()) / (1 << 20), length);
        for (int delay : {1, 10, 100}) {
            const Stopped s = StopAfter(h.get(), op, in, std::chrono::milliseconds(delay), true);
            std::printf("  %3d ms: %.2f ms", delay, s.latency);
            if (delay < length / 2) {
                EXPECT_TRUE(s.result == kStopped) << Name(op) << ", " << delay << " ms in";
                EXPECT_LE(s.latency, kBoundMs) << Name(op) << ", " << delay << " ms in";
            }
            RecordProperty(std::string(Name(op)) + "_" + std::to_string(delay) + "ms",
                           std::to_string(s.latency));
        }
        std::printf("\n");
    }
}

}  // namespace
