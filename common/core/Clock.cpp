#include "core/Clock.h"
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <time.h>

namespace {

uint64_t RealMilliseconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// The tick is baseTick + (real - baseReal) * scale. Without a test seam in use, baseTick is the
// real count itself, so the tick reads like the system's millisecond counter.
// A change writes the three values between two steps of g_changes (odd while it writes): a
// reader that met a change half written reads again, so that no thread ever reads a new base
// with an old one (a tick thousands of seconds off, which ended every time-out running then).
std::atomic<uint32_t> g_changes{0};
std::atomic<uint64_t> g_baseReal{0};
std::atomic<uint32_t> g_baseTick{0};
std::atomic<uint32_t> g_scale{1};
std::mutex g_changeMutex;
std::atomic<int64_t> g_wallOffset{0};

// A change of the three values goes between these two (under g_changeMutex). Each value is
// stored with release: a reader that read one of them sees the odd count that came before it.
void BeginClockChange() { g_changes.fetch_add(1, std::memory_order_relaxed); }

void EndClockChange() { g_changes.fetch_add(1, std::memory_order_release); }

int64_t RealWallMicroseconds() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + static_cast<int64_t>(ts.tv_nsec) / 1000;
}

}  // namespace

uint32_t ZRN_Clock::GetTickCount() {
    for (;;) {
        const uint32_t changes = g_changes.load(std::memory_order_acquire);
        if (changes & 1u) {
            std::this_thread::yield();
            continue;
        }
        const uint64_t baseReal = g_baseReal.load(std::memory_order_acquire);
        const uint32_t baseTick = g_baseTick.load(std::memory_order_acquire);
        const uint32_t scale = g_scale.load(std::memory_order_acquire);
        // Read after the change it goes with was complete: never before its base.
        const uint64_t real = RealMilliseconds();
        if (g_changes.load(std::memory_order_relaxed) != changes) continue;
        if (baseReal == 0 && scale == 1 && baseTick == 0) return static_cast<uint32_t>(real);
        if (scale == 0) return baseTick;
        return baseTick + static_cast<uint32_t>((real - baseReal) * scale);
    }
}

uint32_t ZRN_Clock::ToRealMilliseconds(uint32_t ms) {
    if (ms == 0xFFFFFFFFu) return ms;
    const uint32_t scale = g_scale.load(std::memory_order_relaxed);
    if (scale <= 1) return ms;
    return ms == 0 ? 0 : (ms + scale - 1) / scale;
}

void ZRN_Clock::SetScale(uint32_t scale) {
    std::lock_guard<std::mutex> guard(g_changeMutex);
    const uint32_t now = GetTickCount();
    BeginClockChange();
    g_baseTick.store(now, std::memory_order_release);
    g_baseReal.store(RealMilliseconds(), std::memory_order_release);
    g_scale.store(scale == 0 ? 1 : scale, std::memory_order_release);
    EndClockChange();
}

void ZRN_Clock::Freeze() {
    std::lock_guard<std::mutex> guard(g_changeMutex);
    const uint32_t now = GetTickCount();
    BeginClockChange();
    g_baseTick.store(now, std::memory_order_release);
    g_baseReal.store(RealMilliseconds(), std::memory_order_release);
    // Scale 0: real time adds nothing; waits still take their real time.
    g_scale.store(0, std::memory_order_release);
    EndClockChange();
}

uint32_t ZRN_Clock::GetScale() { return g_scale.load(std::memory_order_relaxed); }

void ZRN_Clock::AdvanceTick(uint32_t ms) {
    std::lock_guard<std::mutex> guard(g_changeMutex);
    const uint32_t now = GetTickCount();
    BeginClockChange();
    g_baseReal.store(RealMilliseconds(), std::memory_order_release);
    g_baseTick.store(now + ms, std::memory_order_release);
    EndClockChange();
}

void ZRN_Clock::SetTickCount(uint32_t tick) {
    std::lock_guard<std::mutex> guard(g_changeMutex);
    BeginClockChange();
    g_baseReal.store(RealMilliseconds(), std::memory_order_release);
    g_baseTick.store(tick, std::memory_order_release);
    EndClockChange();
}

void ZRN_Clock::Reset() {
    std::lock_guard<std::mutex> guard(g_changeMutex);
    BeginClockChange();
    g_scale.store(1, std::memory_order_release);
    g_baseTick.store(0, std::memory_order_release);
    g_baseReal.store(0, std::memory_order_release);
    EndClockChange();
    g_wallOffset.store(0, std::memory_order_release);
}

int64_t ZRN_Clock::GetWallClockMicroseconds() {
    return RealWallMicroseconds() + g_wallOffset.load(std::memory_order_acquire);
}

void ZRN_Clock::SetWallClock(int64_t secondsSince1970) {
    g_wallOffset.store(secondsSince1970 * 1000000 - RealWallMicroseconds(), std::memory_order_release);
}

void ZRN_Clock::SetWallClockOffset(int64_t microseconds) {
    g_wallOffset.store(microseconds, std::memory_order_release);
}

void SleepMilliseconds(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ZRN_Clock::ToRealMilliseconds(ms)));
}

uint64_t PerformanceCounterMicroseconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}
