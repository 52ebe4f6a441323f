#include "core/Semaphore.h"
#include <chrono>
#include "core/Clock.h"

ZRN_Semaphore::ZRN_Semaphore(int32_t initialCount, int32_t maximumCount)
    : m_count(initialCount), m_maximum(maximumCount) {}

ZRN_Status ZRN_Semaphore::Wait(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_count <= 0) {
        if (milliseconds == 0) return ZRN_STATUS_TIME_OUT;
        if (milliseconds == ZRN_INFINITE) {
            m_cv.wait(lock, [this] { return m_count > 0; });
        } else {
            auto real = std::chrono::milliseconds(ZRN_Clock::ToRealMilliseconds(milliseconds));
            if (!m_cv.wait_for(lock, real, [this] { return m_count > 0; })) return ZRN_STATUS_TIME_OUT;
        }
    }
    --m_count;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Semaphore::Release(int32_t count) {
    if (count <= 0) return ZRN_STATUS_INTERNAL_ERROR;
    // Signalled under the lock: a waiter that wakes may destroy the semaphore at once.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_count > m_maximum - count) return ZRN_STATUS_INTERNAL_ERROR;
    m_count += count;
    if (count == 1) m_cv.notify_one();
    else m_cv.notify_all();
    return ZRN_STATUS_OK;
}

int32_t ZRN_Semaphore::GetCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}
