#include "core/Random.h"
#include <atomic>
#include "core/Clock.h"

namespace {
std::atomic<uint32_t> g_state{1};
}

ZRN_Status SeedRandom() {
    SeedRandomWith(ZRN_Clock::GetTickCount());
    return ZRN_STATUS_OK;
}

void SeedRandomWith(uint32_t seed) { g_state.store(seed, std::memory_order_relaxed); }

int32_t NextRandom15() {
    // A linear congruential step taken atomically, so that threads never share a value.
    uint32_t state = g_state.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = state * 214013u + 2531011u;
    } while (!g_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int32_t>((next >> 16) & 0x7FFF);
}

int32_t RandomInRange(int32_t low, int32_t high) {
    if (high < low) {
        const int32_t t = low;
        low = high;
        high = t;
    }
    const uint64_t range = static_cast<uint32_t>(high) - static_cast<uint32_t>(low);
    const uint64_t r = static_cast<uint64_t>(NextRandom15());
    // r * range / 32767 lies in 0 ... range, so the sum stays in low ... high.
    return static_cast<int32_t>(static_cast<int64_t>(low) + static_cast<int64_t>(r * range / 32767u));
}
