#pragma once
#include <atomic>
#include <cstdint>
#include "core/Status.h"

// Counting semaphore with an initial and a maximum count. Waits are in clock milliseconds
// (0xFFFFFFFF waits for ever).
//
// The count and the number of sleeping waiters share one word, and a waiter sleeps on the count
// itself (a futex): a release that finds nobody asleep makes no system call, and one that wakes a
// waiter hands it the count directly, with no lock for the woken thread to queue on. Every queue
// between threads (the Worker's, a transport's, a message's children) waits here, so each
// hand-off of a message costs one wake-up and no more.
class ZRN_Semaphore {
public:
    ZRN_Semaphore(int32_t initialCount, int32_t maximumCount);
    ZRN_Semaphore(const ZRN_Semaphore&) = delete;
    ZRN_Semaphore& operator=(const ZRN_Semaphore&) = delete;

    // 0 when a count was taken, ZRN_STATUS_TIME_OUT when the time ran out.
    ZRN_Status Wait(uint32_t milliseconds);
    // 0, or ZRN_STATUS_INTERNAL_ERROR when the release would pass the maximum.
    ZRN_Status Release(int32_t count = 1);
    int32_t GetCount();

private:
    // Low 32 bits: the count (the futex word); high 32 bits: the waiters asleep or about to be.
    std::atomic<uint64_t> m_state;
    const int32_t m_maximum;
};

constexpr uint32_t ZRN_INFINITE = 0xFFFFFFFFu;
