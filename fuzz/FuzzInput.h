// Shared by the fuzz targets: option bytes read from the front of an input, exactly sized heap
// blocks (so that the address sanitizer sees any access past them) and the contract check.
#ifndef BRAILLE_FUZZ_FUZZINPUT_H
#define BRAILLE_FUZZ_FUZZINPUT_H

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Where the sanitizers report (libFuzzer's standard error, also under -close_fd_mask=2).
extern "C" void __sanitizer_report_error_summary(const char* summary) __attribute__((weak));

// A broken contract ends the run; libFuzzer keeps the input as a crash.
inline void FuzzFail(const char* file, int line, const char* what) {
    char text[512];
    std::snprintf(text, sizeof text, "contract broken: %s:%d: %s", file, line, what);
    if (__sanitizer_report_error_summary != nullptr)
        __sanitizer_report_error_summary(text);
    else
        std::fprintf(stderr, "%s\n", text);
    std::abort();
}
#define FUZZ_CHECK(cond)                                  \
    do {                                                  \
        if (!(cond)) FuzzFail(__FILE__, __LINE__, #cond); \
    } while (0)

// A buffer size chosen by three option bytes around a natural size (the size the contract
// names): the natural size, larger, smaller, 0 or negative.
class SizeChoice {
public:
    SizeChoice(uint8_t sel, uint16_t arg) : m_sel(sel), m_arg(arg) {}

    int Of(size_t natural) const {
        const int n =
            natural > static_cast<size_t>(INT_MAX / 2) ? INT_MAX / 2 : static_cast<int>(natural);
        switch (m_sel % 8) {
            case 0:
                return n;
            case 1:
                return n + m_arg;
            case 2:
                return 0;
            case 3:
                return m_arg == 0xFFFF ? INT_MIN : -1 - (m_arg % 64);
            default:
                return static_cast<int>(m_arg % (static_cast<unsigned>(n) + 1));
        }
    }

private:
    uint8_t m_sel;
    uint16_t m_arg;
};

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // The next option byte; 0 once the input is used up.
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    bool Bool() { return (Byte() & 1) != 0; }
    // A value below n.
    unsigned Pick(unsigned n) { return Byte() % n; }
    uint16_t Word() {
        const unsigned lo = Byte();
        return static_cast<uint16_t>(lo | (unsigned(Byte()) << 8));
    }
    uint32_t Dword() {
        const uint32_t lo = Word();
        return lo | (uint32_t(Word()) << 16);
    }
    SizeChoice Size() {
        const uint8_t sel = Byte();
        return SizeChoice(sel, Word());
    }

    // The payload: what the option bytes left.
    const uint8_t* Rest() const { return m_data + m_pos; }
    size_t RestSize() const { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A heap block of exactly n bytes (none for n <= 0, but still a valid pointer), filled.
class Block {
public:
    explicit Block(long long n, uint8_t fill = 0)
        : m_size(n > 0 ? static_cast<size_t>(n) : 0), m_data(new uint8_t[m_size]) {
        std::memset(m_data.get(), fill, m_size);
    }
    // A copy of n bytes, with a terminating zero when terminate is set.
    Block(const uint8_t* src, size_t n, bool terminate)
        : m_size(n + (terminate ? 1 : 0)), m_data(new uint8_t[m_size]) {
        if (n) std::memcpy(m_data.get(), src, n);
        if (terminate) m_data[n] = 0;
    }

    uint8_t* data() { return m_data.get(); }
    const uint8_t* data() const { return m_data.get(); }
    char* chars() { return reinterpret_cast<char*>(m_data.get()); }
    size_t size() const { return m_size; }
    uint8_t& operator[](size_t i) { return m_data[i]; }
    // All bytes from `from` on equal b.
    bool AllFrom(size_t from, uint8_t b) const {
        for (size_t i = from; i < m_size; ++i) {
            if (m_data[i] != b) return false;
        }
        return true;
    }

private:
    size_t m_size;
    std::unique_ptr<uint8_t[]> m_data;
};

// Fill of output blocks: a byte no translation writes where it was told not to.
constexpr uint8_t kUntouched = 0xEE;

#endif  // BRAILLE_FUZZ_FUZZINPUT_H
