#include "core/CriticalSection.h"
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

// Under ThreadSanitizer the lock is announced as a mutex, so that lock-order inversions and
// unlocks by a non-holder are reported as they are for the system's mutexes.
#if defined(__SANITIZE_THREAD__)
#define ZRN_TSAN_LOCK 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZRN_TSAN_LOCK 1
#endif
#endif
#if defined(ZRN_TSAN_LOCK)
#include <sanitizer/tsan_interface.h>
#endif

namespace {

constexpr uint32_t kFree = 0;
constexpr uint32_t kHeld = 1;
constexpr uint32_t kContended = 2;

unsigned long SelfId() { return static_cast<unsigned long>(pthread_self()); }

uint32_t* Word(std::atomic<uint32_t>& word) { return reinterpret_cast<uint32_t*>(&word); }

// Sleeps while the word still says contended; returns at once when it changed in between.
void SleepWhileContended(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, Word(word), FUTEX_WAIT_PRIVATE, kContended, nullptr, nullptr, 0);
}

// Touches only the address: the woken thread may end the lock's life before the call returns.
void WakeOne(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, Word(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the futex word is the atomic itself");

#if defined(ZRN_TSAN_LOCK)
void BeforeLock(void* lock) { __tsan_mutex_pre_lock(lock, 0); }
void AfterLock(void* lock) { __tsan_mutex_post_lock(lock, 0, 0); }
void BeforeUnlock(void* lock) { __tsan_mutex_pre_unlock(lock, 0); }
void AfterUnlock(void* lock) { __tsan_mutex_post_unlock(lock, 0); }
#else
void BeforeLock(void*) {}
void AfterLock(void*) {}
void BeforeUnlock(void*) {}
void AfterUnlock(void*) {}
#endif

}  // namespace

void ZRN_CriticalSection::Lock(int& token) {
    const unsigned long self = SelfId();
    if (m_owner.load(std::memory_order_relaxed) != self) {
        BeforeLock(this);
        uint32_t state = kFree;
        if (!m_word.compare_exchange_strong(state, kHeld, std::memory_order_acquire, std::memory_order_relaxed)) {
            // Taken: mark it contended and sleep until a leaving holder hands over a free word.
            if (state != kContended) state = m_word.exchange(kContended, std::memory_order_acquire);
            while (state != kFree) {
                SleepWhileContended(m_word);
                state = m_word.exchange(kContended, std::memory_order_acquire);
            }
        }
        m_owner.store(self, std::memory_order_relaxed);
        AfterLock(this);
    }
    token = ++m_depth;
}

void ZRN_CriticalSection::Unlock(int& token) {
    // Only the holder may leave, and only with the token of the innermost level.
    if (token == 0 || m_owner.load(std::memory_order_relaxed) != SelfId()) return;
    if (token != m_depth) return;
    token = 0;
    if (--m_depth != 0) return;
    BeforeUnlock(this);
    m_owner.store(0, std::memory_order_relaxed);
    if (m_word.exchange(kFree, std::memory_order_release) == kContended) WakeOne(m_word);
    AfterUnlock(this);
}

int ZRN_CriticalSection::GetDepth() const {
    if (m_owner.load(std::memory_order_relaxed) != SelfId()) return 0;
    return m_depth;
}
