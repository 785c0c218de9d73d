/*
 * Counts the program's heap use by defining the C allocation functions itself: each passes its
 * call on to the C library and reports the change to the counters. The counters are atomics shared
 * by all threads, and Start clears them, so measurements must not nest or overlap. Without
 * BRAILLE_BENCH_HEAP the functions are not defined, Available returns false and the counters stay
 * at zero. Manager hands the same figures to Google Benchmark.
 */
#include "HeapTracker.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#ifdef BRAILLE_BENCH_HEAP
#include <malloc.h>
#include <stdlib.h>
#endif

namespace bench {
namespace heap {
namespace {

// Constant-initialized, so allocations made before main already find tracking off.
std::atomic<bool> g_on{false};
std::atomic<int64_t> g_live{0}, g_peak{0}, g_allocations{0}, g_allocated{0};

#ifdef BRAILLE_BENCH_HEAP
void Grow(int64_t bytes) {
    const int64_t live = g_live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    int64_t peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this thread stored its value or
    // another stored one at least as high. With peak 100 and live going from 80 to 130, peak
    // becomes 130.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}
#endif

class Manager : public benchmark::MemoryManager {
public:
    // The heap:: prefix is needed: a plain Start() would call this method again without end.
    void Start() override { heap::Start(); }
    void Stop(Result& result) override {
        const Use use = heap::Stop();
        result.num_allocs = use.allocations;
        result.max_bytes_used = use.peak;
        result.total_allocated_bytes = use.allocated;
        result.net_heap_growth = use.live;
    }
    void Stop(Result* result) override { Stop(*result); }
};

}  // namespace

#ifdef BRAILLE_BENCH_HEAP
bool Available() {
    return true;
}

namespace {

// The allocator functions below call these on every allocation and release.
void Allocated(void* p) {
    if (!p || !g_on.load(std::memory_order_relaxed)) return;
    // The usable size may exceed the size asked for; Released reads the same measure, so a block
    // adds and subtracts equal amounts.
    const auto size = static_cast<int64_t>(malloc_usable_size(p));
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_allocated.fetch_add(size, std::memory_order_relaxed);
    Grow(size);
}

// Must run before the block is released, since its size is read from it. A block from before Start
// is subtracted too, so the live count can go below zero.
void Released(void* p) {
    if (!p || !g_on.load(std::memory_order_relaxed)) return;
    g_live.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
}

// realloc: the old block's size, read before the call may release it, and the new block (null
// when the call released the old one).
void Reallocated(int64_t oldSize, void* p) {
    if (!g_on.load(std::memory_order_relaxed)) return;
    int64_t size = 0;
    if (p) {
        size = static_cast<int64_t>(malloc_usable_size(p));
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        g_allocated.fetch_add(size, std::memory_order_relaxed);
    }
    // Just the difference changes the live heap: growing from 100 to 160 bytes adds 60 here, but
    // 160 to the allocated total.
    Grow(size - oldSize);
}

}  // namespace
#else
bool Available() {
    return false;
}
#endif

void Start() {
    // Tracking goes off first, so that allocations in other threads don't count into half-cleared
    // figures.
    g_on.store(false);
    g_live.store(0);
    g_peak.store(0);
    g_allocations.store(0);
    g_allocated.store(0);
    g_on.store(true);
}

Use Stop() {
    g_on.store(false);
    Use use;
    use.peak = g_peak.load();
    use.live = g_live.load();
    use.allocations = g_allocations.load();
    use.allocated = g_allocated.load();
    return use;
}

void RegisterWithBenchmark() {
    if (!Available()) return;
    // Static, because the library keeps the pointer after this function returns.
    static Manager manager;
    benchmark::RegisterMemoryManager(&manager);
}

}  // namespace heap
}  // namespace bench

#ifdef BRAILLE_BENCH_HEAP
// The C library's allocator under its own names.
extern "C" {
// The replacements must call these names; calling malloc from malloc would recurse.
void* __libc_malloc(size_t size);
void __libc_free(void* p);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace {
bool PowerOfTwo(size_t n) {
    // Clearing the lowest set bit leaves zero for a power of two: 8 & 7 is 0, 12 & 11 is 8.
    return n != 0 && (n & (n - 1)) == 0;
}

// Usable size of a block about to be released or moved; 0 while tracking is off.
int64_t SizeOf(void* p) {
    if (!p || !bench::heap::g_on.load(std::memory_order_relaxed)) return 0;
    return static_cast<int64_t>(malloc_usable_size(p));
}
}  // namespace

extern "C" {

void* malloc(size_t size) noexcept {
    void* p = __libc_malloc(size);
    bench::heap::Allocated(p);
    return p;
}

void free(void* p) noexcept {
    bench::heap::Released(p);
    __libc_free(p);
}

void* calloc(size_t count, size_t size) noexcept {
    void* p = __libc_calloc(count, size);
    bench::heap::Allocated(p);
    return p;
}

void* realloc(void* p, size_t size) noexcept {
    // Null gives 0, so realloc of null counts as a plain allocation.
    const int64_t oldSize = SizeOf(p);
    void* q = __libc_realloc(p, size);
    // Null with a non-zero size is a failure that leaves the old block in place, so nothing is
    // counted.
    if (q || size == 0) bench::heap::Reallocated(oldSize, q);  // null and size 0: released
    return q;
}

void* memalign(size_t alignment, size_t size) noexcept {
    void* p = __libc_memalign(alignment, size);
    bench::heap::Allocated(p);
    return p;
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
    void* p = __libc_memalign(alignment, size);
    bench::heap::Allocated(p);
    return p;
}

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    // Errors are returned, not set in errno, and leave *out untouched. With 8-byte pointers an
    // alignment of 4 is refused, though it is a power of two.
    if (!PowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    bench::heap::Allocated(p);
    *out = p;
    return 0;
}

void* valloc(size_t size) noexcept {
    void* p = __libc_valloc(size);
    bench::heap::Allocated(p);
    return p;
}

void* pvalloc(size_t size) noexcept {
    void* p = __libc_pvalloc(size);
    bench::heap::Allocated(p);
    return p;
}

}  // extern "C"
#endif
