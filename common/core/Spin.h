#pragma once
#include <sched.h>
#include <chrono>
#include <cstdint>

// Watches a condition for up to the given microseconds before the caller goes to sleep; true as
// soon as it holds, false when the time ran out. For the waits of a thread that has just handed
// work to another and expects its answer at once: a wake-up from sleep costs tens of
// microseconds, a watch costs nothing more when the answer comes within it. Between looks the
// processor is offered to any other thread that is ready to run, so that a busy machine loses
// nothing to the watch.
// How long a thread that has just handed work on, or finished a piece of it, watches for the answer
// or the next piece: about two round trips to a near peer.
constexpr uint32_t ZRN_HANDOFF_SPIN_MICROSECONDS = 100;

template <typename Condition>
bool ZRN_SpinUntil(uint32_t microseconds, Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        sched_yield();
    }
}
