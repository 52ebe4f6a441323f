#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include "core/Status.h"

// Manual-reset event, created not signalled.
class ZRN_Condition {
public:
    ZRN_Condition() = default;
    ZRN_Condition(const ZRN_Condition&) = delete;
    ZRN_Condition& operator=(const ZRN_Condition&) = delete;

    ZRN_Status Set();
    ZRN_Status Reset();
    bool IsSet();
    // ZRN_STATUS_TIME_OUT when the time ran out, otherwise 0. Clock milliseconds.
    ZRN_Status Wait(uint32_t milliseconds);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    // Set under the mutex (a waiter checks it there before it sleeps); read and cleared without it.
    std::atomic<bool> m_set{false};
};
