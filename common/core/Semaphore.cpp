#include "core/Semaphore.h"
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <bit>
#include <cerrno>
#include <climits>
#include <ctime>
#include "core/Clock.h"

namespace {

constexpr uint64_t kOneWaiter = uint64_t{1} << 32;

static_assert(std::endian::native == std::endian::little, "the count is the low half of the state word");

uint32_t CountOf(uint64_t state) { return static_cast<uint32_t>(state); }
uint32_t WaitersOf(uint64_t state) { return static_cast<uint32_t>(state >> 32); }

// The count's half of the state word, as the kernel sees it.
uint32_t* CountWord(std::atomic<uint64_t>& state) { return reinterpret_cast<uint32_t*>(&state); }

// Sleeps while the count is 0, until the deadline (CLOCK_MONOTONIC; null: no deadline). Returns
// at once when the count changed in between; a wake-up may be spurious.
void SleepWhileZero(std::atomic<uint64_t>& state, const timespec* deadline) {
    syscall(SYS_futex, CountWord(state), FUTEX_WAIT_BITSET_PRIVATE, 0u, deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
}

// Wakes up to n sleepers. Touches only the address, never the memory: the woken thread may end
// the semaphore's life before the call returns.
void Wake(std::atomic<uint64_t>& state, int32_t n) {
    syscall(SYS_futex, CountWord(state), FUTEX_WAKE_PRIVATE, n, nullptr, nullptr, 0);
}

timespec Now() {
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

timespec After(uint32_t milliseconds) {
    timespec t = Now();
    t.tv_sec += static_cast<time_t>(milliseconds / 1000);
    t.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
    return t;
}

bool Passed(const timespec& deadline) {
    const timespec now = Now();
    return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

}  // namespace

ZRN_Semaphore::ZRN_Semaphore(int32_t initialCount, int32_t maximumCount)
    : m_state(static_cast<uint32_t>(initialCount > 0 ? initialCount : 0)), m_maximum(maximumCount) {}

ZRN_Status ZRN_Semaphore::Wait(uint32_t milliseconds) {
    const bool forever = milliseconds == ZRN_INFINITE;
    timespec deadline {};
    if (!forever && milliseconds != 0) deadline = After(ZRN_Clock::ToRealMilliseconds(milliseconds));
    uint64_t state = m_state.load(std::memory_order_acquire);
    for (;;) {
        if (CountOf(state) > 0) {
            if (m_state.compare_exchange_weak(state, state - 1, std::memory_order_acquire, std::memory_order_acquire))
                return ZRN_STATUS_OK;
            continue;
        }
        if (milliseconds == 0 || (!forever && Passed(deadline))) return ZRN_STATUS_TIME_OUT;
        // Counted as a waiter before the count is looked at again, so that a release either
        // shows here or sees the waiter and wakes it.
        state = m_state.fetch_add(kOneWaiter, std::memory_order_seq_cst) + kOneWaiter;
        if (CountOf(state) == 0) SleepWhileZero(m_state, forever ? nullptr : &deadline);
        state = m_state.fetch_sub(kOneWaiter, std::memory_order_acquire) - kOneWaiter;
    }
}

ZRN_Status ZRN_Semaphore::Release(int32_t count) {
    if (count <= 0) return ZRN_STATUS_INTERNAL_ERROR;
    uint64_t state = m_state.load(std::memory_order_relaxed);
    do {
        if (static_cast<int64_t>(CountOf(state)) > static_cast<int64_t>(m_maximum) - count)
            return ZRN_STATUS_INTERNAL_ERROR;
    } while (!m_state.compare_exchange_weak(state, state + static_cast<uint32_t>(count), std::memory_order_seq_cst,
                                            std::memory_order_relaxed));
    // From here on the semaphore may be gone (a woken waiter may destroy it): only its address
    // is used.
    if (WaitersOf(state) > 0) Wake(m_state, count == 1 ? 1 : INT_MAX);
    return ZRN_STATUS_OK;
}

int32_t ZRN_Semaphore::GetCount() { return static_cast<int32_t>(CountOf(m_state.load(std::memory_order_acquire))); }
