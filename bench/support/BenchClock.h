#pragma once
#include <time.h>

// Seconds on the given clock: CLOCK_MONOTONIC for real time, CLOCK_PROCESS_CPUTIME_ID for the
// processor time of the whole program (all its threads).
inline double ZRN_BenchSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
