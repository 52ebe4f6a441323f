#pragma once
#include <malloc.h>

// For benchmarks that build and free a large document in every iteration. With the C library's
// adaptive thresholds, whether the top of the heap goes back to the kernel at the end of an
// iteration (and is faulted in again, page by page, in the next) depends on how that iteration's
// frees happen to fall, so a change that frees less can look slower. Fixed thresholds keep the heap
// steady and let both sides of a ratio measure their own code. Call once before the first
// iteration; the result only serves to call it from a static initialiser.
inline bool ZrnBenchSteadyHeap() {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
}
