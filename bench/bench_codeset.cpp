// Code-set conversion against the C library's iconv, in MB of input per second, on the FAQ
// repeated to 4 MB: decode_UTF8 (UTF-8 to KS C 5601) against iconv UTF-8 to CP949, encode_UTF8
// (KS C 5601 to UTF-8, with the malloc of its result and the free) against iconv CP949 to UTF-8.
// The characters of the FAQ that either side cannot map (in the Korean FAQ: U+00A0, U+00A9,
// U+00F6, U+115F) are dropped first, and before timing the outputs of both sides are compared
// byte for byte (a difference is reported, and the benchmarks run anyway).
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "BenchText.h"
#include "HeapTracker.h"
#include "utf8Decoder.h"

namespace bench {
namespace {

constexpr size_t kTextBytes = 4 * kMiB;

enum class Dir { Decode, Encode };  // UTF-8 to KS C 5601, KS C 5601 to UTF-8
enum class Impl { Ours, Iconv };

// Owns one iconv descriptor. Copying is deleted because two owners would close it twice.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure as -1 cast to iconv_t, not as null.
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in into out; the bytes written, or -1 on an error or a short output.
    long Convert(char* in, size_t inLen, char* out, size_t outLen) {
        // Puts the descriptor back in its initial state, so that an earlier conversion that
        // stopped midway can't affect this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* ip = in;
        char* op = out;
        size_t il = inLen, ol = outLen;
        if (iconv(m_cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return -1;
        // A call without input writes out whatever the conversion still holds back; its bytes
        // count in the result.
        if (iconv(m_cd, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) return -1;
        return static_cast<long>(op - out);
    }

private:
    iconv_t m_cd;
};

// One descriptor for each direction serves the filter, the comparison and the timed runs, so
// opening it is not part of a measured conversion. It carries state, so calls must not overlap
// between threads.
Converter& ToCp949() {
    static Converter c("CP949", "UTF-8");
    return c;
}
Converter& FromCp949() {
    static Converter c("UTF-8", "CP949");
    return c;
}

// Our KS C 5601 text of the UTF-8, without its closing zero; -1 when the output is short.
long Decode(const std::string& utf8, std::vector<char>& out) {
    // The text doesn't grow on the way to KS C 5601, where ASCII stays one byte and a three-byte
    // Hangul syllable becomes two; the extra byte is for the closing zero.
    out.assign(utf8.size() + 1, 0);
    return decode_UTF8(reinterpret_cast<const unsigned char*>(utf8.data()),
                       static_cast<int>(utf8.size()), out.data(), static_cast<int>(out.size()));
}

// The characters of the text that both sides map, each the same way.
struct Filtered {
    std::wstring text;
    std::set<wchar_t> dropped;
    std::set<wchar_t> differing;  // mapped by both, differently
};

// Tries each distinct character once on both sides, then copies the text with the kept ones in
// their order. A character mapped differently is recorded but stays in the text, so the later
// comparison sees it as well.
Filtered Filter(const std::wstring& text) {
    Filtered f;
    std::set<wchar_t> kept;
    std::vector<char> ours;
    char theirs[16];
    for (wchar_t c : std::set<wchar_t>(text.begin(), text.end())) {
        std::string utf8 = EncodeUtf8(std::wstring(1, c));
        const long n = Decode(utf8, ours);
        const std::string mapped = n > 0 ? std::string(ours.data(), static_cast<size_t>(n)) : "";
        // Output of nothing but blanks counts as unmapped, except for the blank itself.
        const bool oursMaps = c == L' ' || mapped.find_first_not_of(' ') != std::string::npos;
        const long m = ToCp949().Convert(&utf8[0], utf8.size(), theirs, sizeof theirs);
        if (!oursMaps || m < 0) {
            f.dropped.insert(c);
            continue;
        }
        if (n != m || std::memcmp(ours.data(), theirs, static_cast<size_t>(n)) != 0) {
            f.differing.insert(c);
        }
        kept.insert(c);
    }
    f.text.reserve(text.size());
    for (wchar_t c : text) {
        if (kept.count(c)) f.text += c;
    }
    return f;
}

// One conversion input in both directions and the output room of each side, before timing.
struct Conversion {
    std::string utf8;
    std::vector<char> ksc;  // KS C 5601 text of utf8, not zero-terminated
    std::vector<char> decodeOut, iconvOut, iconvBackOut;
    bool agree = false;  // both sides write the same bytes, and encoding gives back utf8

    // Decodes first, since our KS C 5601 output is the input of both encoders. If that fails, ksc
    // stays empty and agree false.
    explicit Conversion(std::string text) : utf8(std::move(text)) {
        const long n = Decode(utf8, decodeOut);
        if (n < 0) return;
        ksc.assign(decodeOut.begin(), decodeOut.begin() + n);
        iconvOut.assign(utf8.size() + 16, 0);
        // A two-byte character becomes three bytes of UTF-8, so twice the size is enough: 1000
        // bytes of Hangul give 1500, with room for 2016.
        iconvBackOut.assign(2 * ksc.size() + 16, 0);
        const long m = ToCp949().Convert(&utf8[0], utf8.size(), iconvOut.data(), iconvOut.size());
        const long b =
            FromCp949().Convert(ksc.data(), ksc.size(), iconvBackOut.data(), iconvBackOut.size());
        unsigned char* back = nullptr;
        int backLen = 0;
        const int rc = encode_UTF8(reinterpret_cast<const unsigned char*>(ksc.data()),
                                   static_cast<int>(ksc.size()), &back, &backLen);
        // The lengths are compared before the bytes, so that no memcmp reads past the shorter
        // output; the order of the terms matters.
        agree = m == n && std::memcmp(iconvOut.data(), ksc.data(), ksc.size()) == 0 && rc == 0 &&
                backLen == static_cast<int>(utf8.size()) &&
                std::memcmp(back, utf8.data(), utf8.size()) == 0 && b == backLen &&
                std::memcmp(iconvBackOut.data(), utf8.data(), utf8.size()) == 0;
        // encode_UTF8 hands its result over to the caller, who must free it.
        std::free(back);
    }

    size_t InputBytes(Dir dir) const { return dir == Dir::Decode ? utf8.size() : ksc.size(); }

    // Returns the bytes written. The buffers made by the constructor are reused from run to run,
    // so apart from our encoder's result no output room is allocated inside a timed run.
    long Run(Dir dir, Impl impl) {
        if (impl == Impl::Ours) {
            if (dir == Dir::Decode) {
                return decode_UTF8(reinterpret_cast<const unsigned char*>(utf8.data()),
                                   static_cast<int>(utf8.size()), decodeOut.data(),
                                   static_cast<int>(decodeOut.size()));
            }
            unsigned char* out = nullptr;
            int len = 0;
            encode_UTF8(reinterpret_cast<const unsigned char*>(ksc.data()),
                        static_cast<int>(ksc.size()), &out, &len);
            std::free(out);
            return len;
        }
        return dir == Dir::Decode
                   ? ToCp949().Convert(&utf8[0], utf8.size(), iconvOut.data(), iconvOut.size())
                   : FromCp949().Convert(ksc.data(), ksc.size(), iconvBackOut.data(),
                                         iconvBackOut.size());
    }
};

std::string Codes(const std::set<wchar_t>& chars) {
    std::string s;
    for (wchar_t c : chars) {
        char buf[16];
        // The longest form, a blank, U+ and eight hex digits, takes 11 characters and a zero,
        // which fits in 16.
        std::snprintf(buf, sizeof buf, "%sU+%04X", s.empty() ? "" : " ", static_cast<unsigned>(c));
        s += buf;
    }
    return s;
}

struct Sample {
    bool ready = false;
    Filtered filtered;
    std::string filteredUtf8;
};

// Filters the FAQ once for all users of this source. ready stays false when the FAQ is missing,
// iconv lacks CP949 or nothing is left after filtering; Faq has then already printed its own
// reason.
const Sample& Prepared() {
    static const Sample sample = [] {
        Sample s;
        if (!Faq().ok) return s;
        if (!ToCp949().ok() || !FromCp949().ok()) {
            std::fprintf(stderr, "braille_bench: iconv has no CP949\n");
            return s;
        }
        s.filtered = Filter(Faq().wide);
        s.filteredUtf8 = EncodeUtf8(s.filtered.text);
        s.ready = !s.filteredUtf8.empty();
        if (!s.filtered.differing.empty()) {
            std::fprintf(stderr, "braille_bench: decode_UTF8 and iconv map %s differently\n",
                         Codes(s.filtered.differing).c_str());
        }
        return s;
    }();
    return sample;
}

// Builds the 4 MB conversion on first use and returns the same object afterwards, or null when
// there is no input. Disagreement is reported once and does not prevent the timing.
Conversion* Large() {
    static Conversion* large = [] {
        if (!Prepared().ready) return static_cast<Conversion*>(nullptr);
        static Conversion c(Repeat(Prepared().filteredUtf8, kTextBytes));
        if (!c.agree) {
            std::fprintf(stderr,
                         "braille_bench: decode_UTF8/encode_UTF8 and iconv disagree on the text\n");
        }
        return c.ksc.empty() ? nullptr : &c;
    }();
    return large;
}

void BM_Convert(benchmark::State& state, Dir dir, Impl impl) {
    // Fetched before the loop, so loading, filtering and comparing stay out of the timing.
    Conversion* c = Large();
    if (!c) return state.SkipWithError("no input: see the message above");
    for (auto _ : state) {
        benchmark::DoNotOptimize(c->Run(dir, impl));
        benchmark::ClobberMemory();
    }
    // Counts input bytes, not output, so both implementations are rated on the same amount of
    // data.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(c->InputBytes(dir)));
}

// Registration happens before main and loads nothing; the text is read when a benchmark first
// runs.
BENCHMARK_CAPTURE(BM_Convert, decode_UTF8, Dir::Decode, Impl::Ours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, iconv_UTF8_to_CP949, Dir::Decode, Impl::Iconv)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, encode_UTF8, Dir::Encode, Impl::Ours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, iconv_CP949_to_UTF8, Dir::Encode, Impl::Iconv)
    ->Unit(benchmark::kMillisecond);

double MegabytesPerSecond(Conversion& c, Dir dir, Impl impl, int passes) {
    // Adding each result to a volatile keeps the compiler from dropping the conversions.
    volatile long sink = 0;
    const double s = BestSeconds(passes, [&] { sink = sink + c.Run(dir, impl); });
    // A megabyte is 1e6 bytes here: 4194304 bytes in 0.01 s give about 419 MB/s. A time of zero
    // gives 0, which the report takes as not measured.
    return s > 0 ? static_cast<double>(c.InputBytes(dir)) / s / 1e6 : 0;
}

}  // namespace

bool HaveCp949() {
    return ToCp949().ok() && FromCp949().ok();
}

std::vector<RateRow> CodesetRates() {
    std::vector<RateRow> rows;
    Conversion* c = Large();
    if (!c) return rows;
    for (Dir dir : {Dir::Decode, Dir::Encode}) {
        RateRow row;
        row.operation = dir == Dir::Decode
                            ? "decode_UTF8, UTF-8 to KS C 5601"
                            : "encode_UTF8, KS C 5601 to UTF-8, with malloc and free";
        row.unit = "MB/s";
        row.refName = dir == Dir::Decode ? "iconv UTF-8 to CP949" : "iconv CP949 to UTF-8";
        row.target = 1.5;
        // Runs later, when the caller asks for the figures. Copying the pointer is enough, since
        // the conversion it points to is static.
        row.measure = [c, dir](RateRow& r, int passes) {
            r.ours = MegabytesPerSecond(*c, dir, Impl::Ours, passes);
            r.reference = MegabytesPerSecond(*c, dir, Impl::Iconv, passes);
        };
        if (!c->agree) row.note = "the outputs of ours and iconv differ";
        rows.push_back(row);
    }
    return rows;
}

// Returns no lines without input; otherwise it names the dropped characters, so the reader can
// tell how the measured text departs from the FAQ.
std::vector<std::string> CodesetContext() {
    std::vector<std::string> lines;
    Conversion* c = Large();
    if (!c) return lines;
    lines.push_back("code-set conversion: the FAQ without " + Codes(Prepared().filtered.dropped) +
                    ", repeated: " + std::to_string(c->utf8.size()) + " bytes of UTF-8, " +
                    std::to_string(c->ksc.size()) + " of KS C 5601; outputs " +
                    (c->agree ? "identical to iconv's" : "DIFFERENT from iconv's"));
    return lines;
}

std::vector<HeapRow> CodesetHeap() {
    std::vector<HeapRow> rows;
    if (!Prepared().ready) return rows;
    // The temporary list of lines lives to the end of this statement, long enough for the
    // reference LongestLine returns into it.
    Conversion line(EncodeUtf8(LongestLine(Lines(Prepared().filtered.text))));
    // Built before any measurement, so the input and output buffers are not counted, just what a
    // run allocates itself.
    Conversion large(Repeat(Prepared().filteredUtf8, kMiB));
    for (Impl impl : {Impl::Ours, Impl::Iconv}) {
        for (Dir dir : {Dir::Decode, Dir::Encode}) {
            HeapRow row;
            row.operation =
                impl == Impl::Ours
                    ? (dir == Dir::Decode ? "decode_UTF8" : "encode_UTF8")
                    : (dir == Dir::Decode ? "iconv UTF-8 to CP949" : "iconv CP949 to UTF-8");
            row.input = dir == Dir::Decode ? "UTF-8 text" : "KS C 5601 text";
            // An uncounted run first, so that anything set up on first use doesn't count as an
            // allocation of the line.
            line.Run(dir, impl);
            row.lineBytes = line.InputBytes(dir);
            row.lineAllocations = heap::Measure([&] { line.Run(dir, impl); }).allocations;
            row.inputBytes = large.InputBytes(dir);
            // Run frees the encoder's result before it returns, so that buffer shows in peak but
            // not in kept.
            const heap::Use use = heap::Measure([&] { large.Run(dir, impl); });
            row.peak = use.peak;
            row.kept = use.live;
            row.allocations = use.allocations;
            rows.push_back(row);
        }
    }
    return rows;
}

}  // namespace bench
