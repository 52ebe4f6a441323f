#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include "core/Status.h"

// Counting semaphore with an initial and a maximum count. Waits are in clock milliseconds
// (0xFFFFFFFF waits for ever).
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
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int32_t m_count;
    int32_t m_maximum;
};

constexpr uint32_t ZRN_INFINITE = 0xFFFFFFFFu;
