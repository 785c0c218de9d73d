// Forward and backward translation against liblouis, in characters of the source text per second:
//
//   Korean FAQ, line by line   one call per line (trimmed, empty lines dropped)
//   Korean FAQ, one text       one call on the whole file, line breaks as the file has them: we
//                              keep them as line-break bytes, liblouis writes them as blanks
//   English words              one call per word of the word list
//   FAQ English runs           one call per run of English in the FAQ's lines
//
// Ours is Braille_TransForward / Braille_TransBackward, contracted (Braille_SetGrade(1)), the
// formatter as it is by default; liblouis is lou_translateString / lou_backTranslateString with
// ko-g2.ctb and en-us-g2.ctb. Each side reads back its own braille, and both directions count the
// characters of the source text, so the ratios compare the same text. All inputs and output
// buffers are made before timing; the output room and liblouis's outlen are checked there too.
// Built without liblouis (BRAILLE_BENCH_LIBLOUIS undefined), only our rows run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "BenchText.h"
#include "HeapTracker.h"
#include "brailleWrapper.h"
#include "utf8Decoder.h"

#ifdef BRAILLE_BENCH_LIBLOUIS
#include <liblouis.h>
#endif

namespace bench {
namespace {

constexpr char kKoreanTable[] = "ko-g2.ctb";
constexpr char kEnglishTable[] = "en-us-g2.ctb";
// English backward translation, one call per word and per English run of the FAQ, against
// liblouis.
constexpr double kEnglishBackwardTarget = 5;

enum class Set { KoreanLines, KoreanText, EnglishWords, EnglishRuns };
enum class Dir { Forward, Backward };
enum class Impl { Ours, Liblouis };

const char* SetName(Set set) {
    return set == Set::KoreanLines    ? "Korean FAQ, line by line"
           : set == Set::KoreanText   ? "Korean FAQ, one text"
           : set == Set::EnglishWords ? "English words, one call per word"
                                      : "FAQ's English runs, one call per run";
}

#ifdef BRAILLE_BENCH_LIBLOUIS
// liblouis's characters: UTF-32 or, in a 16-bit build, UTF-16.
std::vector<widechar> ToWidechar(const std::wstring& text) {
    std::vector<widechar> out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        const auto cp = static_cast<char32_t>(wc);
        if (sizeof(widechar) < 4 && cp > 0xFFFF) {
            out.push_back(static_cast<widechar>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<widechar>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<widechar>(cp));
        }
    }
    return out;
}

// Loads both tables once; lou_free runs at exit.
bool LouisTables() {
    static const bool ok = [] {
        lou_setLogLevel(LOU_LOG_ERROR);  // ko-g2.ctb warns about duplicate emphasis classes
        if (lou_charSize() != static_cast<int>(sizeof(widechar))) {
            std::fprintf(stderr, "braille_bench: liblouis has %d-byte characters, its header %zu\n",
                         lou_charSize(), sizeof(widechar));
            return false;
        }
        std::atexit(lou_free);
        for (const char* table : {kKoreanTable, kEnglishTable}) {
            if (!lou_getTable(table)) {
                std::fprintf(stderr, "braille_bench: liblouis has no table %s\n", table);
                return false;
            }
        }
        return true;
    }();
    return ok;
}

// The output room a liblouis call needs (the output strictly shorter than it, the whole input
// taken), from four characters per input character up; the output in result. 0 when liblouis
// fails.
int LouisRoom(Dir dir, const char* table, const std::vector<widechar>& in,
              std::vector<widechar>& out, std::vector<widechar>* result) {
    for (size_t room = 4 * in.size() + 64; room < (size_t{1} << 28); room *= 2) {
        if (out.size() < room) out.resize(room);
        int inlen = static_cast<int>(in.size());
        int outlen = static_cast<int>(room);
        const int ok = dir == Dir::Forward
                           ? lou_translateString(table, in.data(), &inlen, out.data(), &outlen,
                                                 nullptr, nullptr, 0)
                           : lou_backTranslateString(table, in.data(), &inlen, out.data(), &outlen,
                                                     nullptr, nullptr, 0);
        if (!ok) return 0;
        if (inlen == static_cast<int>(in.size()) && outlen < static_cast<int>(room)) {
            if (result) result->assign(out.begin(), out.begin() + outlen);
            return static_cast<int>(room);
        }
    }
    return 0;
}
#endif

// One call's input, and what the calls on it need.
struct Piece {
    std::vector<wchar_t> text;  // zero-terminated
    size_t chars = 0;
    Code code;  // our braille code of it, zero-terminated
#ifdef BRAILLE_BENCH_LIBLOUIS
    std::vector<widechar> louText;
    std::vector<widechar> louCells;  // liblouis's braille of it
    int louForwardRoom = 0;
    int louBackwardRoom = 0;
#endif
};

struct Input {
    bool ready = false;
    bool louisReady = false;
    std::string error;
    const char* table = kKoreanTable;
    std::vector<Piece> pieces;
    size_t chars = 0;
    size_t oursBack = 0, louisBack = 0;  // pieces that read back as their text
    // Output buffers shared by the calls, as large as the largest piece needs.
    std::vector<unsigned char> forwardOut;
    std::vector<char> backwardOut;
#ifdef BRAILLE_BENCH_LIBLOUIS
    std::vector<widechar> louOut;
#endif
};

// Output room by the library's factors: 16 bytes of code per character, 10 bytes of text per
// byte of code (a one-cell English wordsign stands for up to 9 letters).
constexpr size_t kBackwardFactor = 10;

int ForwardRoom(const Piece& p) {
    return static_cast<int>(16 * p.chars + 1);
}
int BackwardRoom(const Piece& p) {
    return static_cast<int>(kBackwardFactor * (p.code.size() - 1));  // one byte more stays zero
}

bool Prepare(Input& in, const std::vector<std::wstring>& texts) {
    size_t forwardRoom = 0, backwardRoom = 0;
    for (const std::wstring& t : texts) {
        Piece p;
        p.text = WideInput(t);
        p.chars = t.size();
        p.code = ForwardOnce(p.text);
        in.chars += p.chars;
        forwardRoom = std::max(forwardRoom, static_cast<size_t>(ForwardRoom(p)));
        backwardRoom = std::max(backwardRoom, static_cast<size_t>(BackwardRoom(p)) + 1);
        in.pieces.push_back(std::move(p));
    }
    in.forwardOut.assign(forwardRoom, 0);
    in.backwardOut.assign(backwardRoom, 0);
    // Our backward text must fit its room; count the pieces that read back as they were.
    for (Piece& p : in.pieces) {
        std::vector<char> back(static_cast<size_t>(BackwardRoom(p)) + 1, 0);
        const int n = Braille_TransBackward(p.code.data(), back.data(), BackwardRoom(p));
        if (BackwardRoom(p) > 0 && n >= BackwardRoom(p)) {
            in.error = "our backward text fills its room";
            return false;
        }
        const std::string utf8 = EncodeUtf8(std::wstring(p.text.begin(), p.text.end() - 1));
        std::vector<char> ksc(utf8.size() + 1, 0);
        decode_UTF8(reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()), ksc.data(), static_cast<int>(ksc.size()));
        if (std::strcmp(back.data(), ksc.data()) == 0) ++in.oursBack;
    }
    in.ready = !in.pieces.empty();
#ifdef BRAILLE_BENCH_LIBLOUIS
    if (!in.ready || !LouisTables()) return in.ready;
    std::vector<widechar> backOut;
    for (Piece& p : in.pieces) {
        p.louText = ToWidechar(std::wstring(p.text.begin(), p.text.end() - 1));
        p.louForwardRoom = LouisRoom(Dir::Forward, in.table, p.louText, in.louOut, &p.louCells);
        if (p.louForwardRoom == 0) {
            in.error = "liblouis does not translate every piece";
            return in.ready;
        }
        std::vector<widechar> back;
        p.louBackwardRoom = LouisRoom(Dir::Backward, in.table, p.louCells, backOut, &back);
        if (p.louBackwardRoom == 0) {
            in.error = "liblouis does not read back every piece";
            return in.ready;
        }
        if (back == p.louText) ++in.louisBack;
    }
    if (backOut.size() > in.louOut.size()) in.louOut.resize(backOut.size());
    in.louisReady = true;
#endif
    return in.ready;
}

Input& Inputs(Set set) {
    static Input sets[4];
    static bool prepared[4] = {false, false, false, false};
    const auto i = static_cast<size_t>(set);
    if (!prepared[i]) {
        prepared[i] = true;
        Input& in = sets[i];
        if (set == Set::EnglishWords) {
            in.table = kEnglishTable;
            if (WordList().ok) Prepare(in, WordList().words);
        } else if (set == Set::EnglishRuns) {
            in.table = kEnglishTable;
            if (!FaqEnglishRuns().empty()) Prepare(in, FaqEnglishRuns());
        } else if (Faq().ok) {
            Prepare(in,
                    set == Set::KoreanLines ? Faq().lines : std::vector<std::wstring>{Faq().wide});
        }
        if (!in.error.empty()) {
            std::fprintf(stderr, "braille_bench: %s: %s\n", SetName(set), in.error.c_str());
        }
    }
    return sets[i];
}

// One pass over every piece of the input.
int64_t Pass(Input& in, Dir dir, Impl impl) {
    int64_t sum = 0;
    if (impl == Impl::Ours) {
        if (dir == Dir::Forward) {
            for (Piece& p : in.pieces) {
                sum += Braille_TransForward(p.text.data(), in.forwardOut.data(), ForwardRoom(p));
            }
        } else {
            for (Piece& p : in.pieces) {
                sum += Braille_TransBackward(p.code.data(), in.backwardOut.data(), BackwardRoom(p));
            }
        }
        return sum;
    }
#ifdef BRAILLE_BENCH_LIBLOUIS
    for (Piece& p : in.pieces) {
        int inlen, outlen;
        if (dir == Dir::Forward) {
            inlen = static_cast<int>(p.louText.size());
            outlen = p.louForwardRoom;
            lou_translateString(in.table, p.louText.data(), &inlen, in.louOut.data(), &outlen,
                                nullptr, nullptr, 0);
        } else {
            inlen = static_cast<int>(p.louCells.size());
            outlen = p.louBackwardRoom;
            lou_backTranslateString(in.table, p.louCells.data(), &inlen, in.louOut.data(), &outlen,
                                    nullptr, nullptr, 0);
        }
        sum += outlen;
    }
#endif
    return sum;
}

bool Runnable(Input& in, Impl impl) {
    return impl == Impl::Ours ? in.ready : in.louisReady;
}

void BM_Translate(benchmark::State& state, Set set, Dir dir, Impl impl) {
    Input& in = Inputs(set);
    if (!Runnable(in, impl)) return state.SkipWithError("no input: see the message above");
    for (auto _ : state) {
        benchmark::DoNotOptimize(Pass(in, dir, impl));
        benchmark::ClobberMemory();
    }
    const double chars = static_cast<double>(state.iterations()) * static_cast<double>(in.chars);
    state.counters["chars_per_second"] = benchmark::Counter(chars, benchmark::Counter::kIsRate);
}

[[maybe_unused]] const bool g_registered = [] {
    struct {
        const char* name;
        Set set;
    } const sets[] = {{"KoreanLines", Set::KoreanLines},
                      {"KoreanText", Set::KoreanText},
                      {"EnglishWords", Set::EnglishWords},
                      {"EnglishRuns", Set::EnglishRuns}};
    for (Dir dir : {Dir::Forward, Dir::Backward}) {
        for (const auto& s : sets) {
            for (Impl impl : {Impl::Ours, Impl::Liblouis}) {
#ifndef BRAILLE_BENCH_LIBLOUIS
                if (impl == Impl::Liblouis) continue;
#endif
                const std::string name =
                    std::string(dir == Dir::Forward ? "BM_Forward/" : "BM_Backward/") + s.name +
                    (impl == Impl::Ours ? "/ours" : "/liblouis");
                const Set set = s.set;
                benchmark::RegisterBenchmark(name.c_str(), [set, dir,
                                                            impl](benchmark::State& state) {
                    BM_Translate(state, set, dir, impl);
                })->Unit(benchmark::kMillisecond);
            }
        }
    }
    return true;
}();

// --- report ----------------------------------------------------------------------------------

double CharsPerSecond(Set set, Dir dir, Impl impl, int passes) {
    Input& in = Inputs(set);
    if (!Runnable(in, impl)) return 0;
    volatile int64_t sink = 0;
    const double s = BestSeconds(passes, [&] { sink = sink + Pass(in, dir, impl); });
    return s > 0 ? static_cast<double>(in.chars) / s : 0;
}

// One call of ours or of liblouis on a text, for its heap use. No call is made before the one
// measured, so what a first call on an input of that size allocates and keeps counts; the
// backward calls read what the forward ones wrote.
struct Call {
    std::wstring source;
    std::vector<wchar_t> text;
    std::vector<unsigned char> forwardOut;
    Code code;
    std::vector<char> backwardOut;
#ifdef BRAILLE_BENCH_LIBLOUIS
    std::vector<widechar> louText, louCells, louOut;
    int louWritten = 0;
#endif

    explicit Call(const std::wstring& t) : source(t), text(WideInput(t)) {
        forwardOut.assign(16 * t.size() + 1, 0);
#ifdef BRAILLE_BENCH_LIBLOUIS
        if (LouisTables()) louText = ToWidechar(t);
#endif
    }

    // The call; false when it could not run or its output did not fit.
    bool Run(Dir dir, Impl impl) {
        if (impl == Impl::Ours) {
            if (dir == Dir::Forward) {
                Braille_TransForward(text.data(), forwardOut.data(),
                                     static_cast<int>(forwardOut.size()));
                return true;
            }
            if (code.empty()) return false;
            const int room = static_cast<int>(backwardOut.size() - 1);
            return Braille_TransBackward(code.data(), backwardOut.data(), room) < room;
        }
#ifdef BRAILLE_BENCH_LIBLOUIS
        const std::vector<widechar>& in = dir == Dir::Forward ? louText : louCells;
        if (in.empty()) return false;
        int inlen = static_cast<int>(in.size());
        int outlen = static_cast<int>(louOut.size());
        const int ok = dir == Dir::Forward
                           ? lou_translateString(kKoreanTable, in.data(), &inlen, louOut.data(),
                                                 &outlen, nullptr, nullptr, 0)
                           : lou_backTranslateString(kKoreanTable, in.data(), &inlen, louOut.data(),
                                                     &outlen, nullptr, nullptr, 0);
        louWritten = outlen;
        return ok && inlen == static_cast<int>(in.size()) &&
               outlen < static_cast<int>(louOut.size());
#else
        return false;
#endif
    }

    // Output room for the call, before it; the braille for the backward call, after the forward.
    void Before(Dir dir, Impl impl) {
#ifdef BRAILLE_BENCH_LIBLOUIS
        if (impl == Impl::Liblouis) {
            const size_t in = dir == Dir::Forward ? louText.size() : louCells.size();
            louOut.assign(8 * in + 64, 0);
        }
#endif
        (void)dir;
        (void)impl;
    }
    void After(Dir dir, Impl impl) {
        if (dir != Dir::Forward) return;
        if (impl == Impl::Ours) {
            const size_t len =
                strnlen(reinterpret_cast<const char*>(forwardOut.data()), forwardOut.size());
            code.assign(forwardOut.begin(), forwardOut.begin() + static_cast<std::ptrdiff_t>(len));
            code.push_back(0);
            backwardOut.assign(kBackwardFactor * len + 1, 0);
        }
#ifdef BRAILLE_BENCH_LIBLOUIS
        if (impl == Impl::Liblouis) louCells.assign(louOut.begin(), louOut.begin() + louWritten);
#endif
    }

    size_t InputBytes(Dir dir, Impl impl) const {
        if (dir == Dir::Forward) return EncodeUtf8(source).size();
#ifdef BRAILLE_BENCH_LIBLOUIS
        if (impl == Impl::Liblouis) return louCells.size();
#endif
        (void)impl;
        return code.size() - 1;
    }
};

}  // namespace

bool HaveLiblouis() {
#ifdef BRAILLE_BENCH_LIBLOUIS
    return LouisTables();
#else
    return false;
#endif
}

std::vector<RateRow> TranslateRates() {
    std::vector<RateRow> rows;
    for (Dir dir : {Dir::Forward, Dir::Backward}) {
        for (Set set : {Set::KoreanLines, Set::KoreanText, Set::EnglishWords, Set::EnglishRuns}) {
            Input& in = Inputs(set);
            if (!in.ready) continue;
            RateRow row;
            row.operation =
                std::string(dir == Dir::Forward ? "forward, " : "backward, ") + SetName(set);
            row.unit = "chars/s";
            row.refName = std::string("liblouis ") + in.table;
            const bool english = set == Set::EnglishWords || set == Set::EnglishRuns;
            row.target = !english ? 10 : dir == Dir::Backward ? kEnglishBackwardTarget : 0;
            row.measure = [set, dir](RateRow& r, int passes) {
                r.ours = CharsPerSecond(set, dir, Impl::Ours, passes);
                r.reference = CharsPerSecond(set, dir, Impl::Liblouis, passes);
            };
            rows.push_back(row);
        }
    }
    return rows;
}

double ForwardNsPerCodeByte(int passes) {
    Input& in = Inputs(Set::KoreanText);
    if (!in.ready || in.pieces.size() != 1 || in.pieces[0].code.size() < 2) return 0;
    volatile int64_t sink = 0;
    const double s = BestSeconds(passes, [&] { sink = sink + Pass(in, Dir::Forward, Impl::Ours); });
    return s * 1e9 / static_cast<double>(in.pieces[0].code.size() - 1);
}

std::vector<std::string> TranslateContext() {
    std::vector<std::string> lines;
    for (Set set : {Set::KoreanLines, Set::KoreanText, Set::EnglishWords, Set::EnglishRuns}) {
        const Input& in = Inputs(set);
        if (!in.ready) continue;
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s: %zu call%s, %zu characters; read back whole: ours %zu",
                      SetName(set), in.pieces.size(), in.pieces.size() == 1 ? "" : "s", in.chars,
                      in.oursBack);
        std::string line = buf;
        if (in.louisReady) line += ", liblouis " + std::to_string(in.louisBack);
        lines.push_back(line + " of " + std::to_string(in.pieces.size()));
    }
    return lines;
}

std::vector<HeapRow> TranslateHeap() {
    std::vector<HeapRow> rows;
    const Text& faq = Faq();
    if (!faq.ok) return rows;
    Call line(LongestLine(faq.lines));
    Call large(DecodeUtf8(Repeat(faq.utf8, kMiB)));
    for (Impl impl : {Impl::Ours, Impl::Liblouis}) {
        if (impl == Impl::Liblouis && !HaveLiblouis()) continue;
        for (Dir dir : {Dir::Forward, Dir::Backward}) {
            HeapRow row;
            row.operation = std::string(dir == Dir::Forward ? "forward" : "backward") +
                            (impl == Impl::Ours ? "" : ", liblouis ko-g2.ctb");
            row.input = dir == Dir::Forward  ? "UTF-8 text"
                        : impl == Impl::Ours ? "braille code"
                                             : "liblouis cells";
            // A first call on the line, then one measured on it and one on the large text.
            line.Before(dir, impl);
            bool ok = line.Run(dir, impl);
            line.After(dir, impl);
            row.lineBytes = line.InputBytes(dir, impl);
            row.lineAllocations =
                heap::Measure([&] { ok = ok && line.Run(dir, impl); }).allocations;
            large.Before(dir, impl);
            const heap::Use use = heap::Measure([&] { ok = ok && large.Run(dir, impl); });
            large.After(dir, impl);
            row.inputBytes = large.InputBytes(dir, impl);
            row.peak = use.peak;
            row.kept = use.live;
            row.allocations = use.allocations;
            if (ok) {
                rows.push_back(row);
            } else {
                std::fprintf(stderr, "braille_bench: heap: %s did not take its whole input\n",
                             row.operation.c_str());
            }
        }
    }
    return rows;
}

}  // namespace bench
