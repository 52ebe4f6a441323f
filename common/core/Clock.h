#pragma once
#include <cstdint>

// The one clock seam of the system. The millisecond tick is a 32-bit wrapping counter over the
// monotonic clock. Tests may move the tick (an offset) and run the clock faster (a scale): with a
// scale of 100 a wait of 60000 ms takes 600 ms of real time and the tick advances by 60000 in it.
// Every timed wait of the framework converts its time through ToRealMilliseconds.
class ZRN_Clock {
public:
    static uint32_t GetTickCount();
    // Real milliseconds for a wait of the given clock milliseconds (rounded up, never 0 for a
    // non-zero wait); 0xFFFFFFFF (infinite) stays infinite.
    static uint32_t ToRealMilliseconds(uint32_t ms);

    // Test seam.
    static void SetScale(uint32_t scale);   // 1 = real time
    static void Freeze();                   // the tick moves only through AdvanceTick/SetTickCount
    static uint32_t GetScale();
    static void AdvanceTick(uint32_t ms);   // moves the tick forward at once
    static void SetTickCount(uint32_t tick); // moves the tick so that it reads this value now
    static void Reset();                    // back to the real clock (tick and wall clock)

    // The wall clock: microseconds since 1970 UTC, the system's time of day plus an offset that
    // tests set, so that the dates and times the system shows can be chosen.
    static int64_t GetWallClockMicroseconds();
    // Test seam: moves the wall clock so that it reads this many seconds since 1970 UTC now.
    static void SetWallClock(int64_t secondsSince1970);
    static void SetWallClockOffset(int64_t microseconds);
};

// Sleeps for clock milliseconds.
void SleepMilliseconds(uint32_t ms);
// A monotonic microsecond counter (real time).
uint64_t PerformanceCounterMicroseconds();
