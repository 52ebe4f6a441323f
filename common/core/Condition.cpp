#include "core/Condition.h"
#include <chrono>
#include "core/Clock.h"
#include "core/Semaphore.h"

ZRN_Status ZRN_Condition::Set() {
    // Signalled under the lock: a waiter that wakes may destroy the event at once.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set.store(true);
    m_cv.notify_all();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Condition::Reset() {
    // A clear needs no lock: a waiter that sees it sleeps until the next Set, which takes it.
    m_set.store(false);
    return ZRN_STATUS_OK;
}

bool ZRN_Condition::IsSet() {
    // Not set: answered without the lock. Set: answered once the setter has left the lock, since
    // the caller may destroy the event at once.
    if (!m_set.load()) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set.load();
}

ZRN_Status ZRN_Condition::Wait(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_set.load()) return ZRN_STATUS_OK;
    if (milliseconds == 0) return ZRN_STATUS_TIME_OUT;
    if (milliseconds == ZRN_INFINITE) {
        m_cv.wait(lock, [this] { return m_set.load(); });
        return ZRN_STATUS_OK;
    }
    auto real = std::chrono::milliseconds(ZRN_Clock::ToRealMilliseconds(milliseconds));
    return m_cv.wait_for(lock, real, [this] { return m_set.load(); }) ? ZRN_STATUS_OK : ZRN_STATUS_TIME_OUT;
}
