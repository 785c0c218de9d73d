// Heap accounting through the bench binary's own malloc, free, calloc, realloc and the aligned
// allocators, which pass every call on to the C library's allocator. While tracking is on they
// count the live heap (by malloc_usable_size), its peak and the allocations; off, they only
// pass calls on. Built without sanitizers only, whose run-times bring their own allocator.
#ifndef BRAILLE_BENCH_HEAPTRACKER_H
#define BRAILLE_BENCH_HEAPTRACKER_H

#include <cstdint>

namespace bench {
namespace heap {

struct Use {
    int64_t peak = 0;         // highest live heap above the start
    int64_t live = 0;         // live heap at the stop, above the start
    int64_t allocations = 0;  // malloc, calloc, realloc and aligned allocations
    int64_t allocated = 0;    // bytes they gave
};

// False when the binary was built without the allocator functions.
bool Available();

void Start();
Use Stop();

template <class Call>
Use Measure(Call&& call) {
    Start();
    call();
    return Stop();
}

// Reports heap use to Google Benchmark (in its JSON output: allocs_per_iter, max_bytes_used).
void RegisterWithBenchmark();

}  // namespace heap
}  // namespace bench

#endif  // BRAILLE_BENCH_HEAPTRACKER_H
