#include "core/Condition.h"
#include <chrono>
#include "core/Clock.h"
#include "core/Semaphore.h"

ZRN_Status ZRN_Condition::Set() {
    // Signalled under the lock: a waiter that wakes may destroy the event at once.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = true;
    m_cv.notify_all();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Condition::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
    return ZRN_STATUS_OK;
}

bool ZRN_Condition::IsSet() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

ZRN_Status ZRN_Condition::Wait(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_set) return ZRN_STATUS_OK;
    if (milliseconds == 0) return ZRN_STATUS_TIME_OUT;
    if (milliseconds == ZRN_INFINITE) {
        m_cv.wait(lock, [this] { return m_set; });
        return ZRN_STATUS_OK;
    }
    auto real = std::chrono::milliseconds(ZRN_Clock::ToRealMilliseconds(milliseconds));
    return m_cv.wait_for(lock, real, [this] { return m_set; }) ? ZRN_STATUS_OK : ZRN_STATUS_TIME_OUT;
}
