#include "core/CriticalSection.h"
#include <pthread.h>

namespace {
unsigned long SelfId() { return static_cast<unsigned long>(pthread_self()); }
}

void ZRN_CriticalSection::Lock(int& token) {
    m_mutex.lock();
    m_owner.store(SelfId(), std::memory_order_relaxed);
    token = m_depth.fetch_add(1, std::memory_order_relaxed) + 1;
}

void ZRN_CriticalSection::Unlock(int& token) {
    // Only the holder may leave, and only with the token of the innermost level.
    if (token == 0 || m_owner.load(std::memory_order_relaxed) != SelfId()) return;
    if (token != m_depth.load(std::memory_order_relaxed)) return;
    if (m_depth.fetch_sub(1, std::memory_order_relaxed) == 1) m_owner.store(0, std::memory_order_relaxed);
    token = 0;
    m_mutex.unlock();
}

int ZRN_CriticalSection::GetDepth() const {
    if (m_owner.load(std::memory_order_relaxed) != SelfId()) return 0;
    return m_depth.load(std::memory_order_relaxed);
}
