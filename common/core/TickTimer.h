#pragma once
#include <cstdint>
#include "core/Clock.h"

// The millisecond tick timer with wrap-safe differences.
class ZRN_TickTimer {
public:
    ZRN_TickTimer() : m_start(ZRN_Clock::GetTickCount()) {}
    explicit ZRN_TickTimer(uint32_t start) : m_start(start) {}

    uint32_t Start() { m_start = ZRN_Clock::GetTickCount(); return m_start; }
    void Clear() { m_start = 0; }
    uint32_t Set(uint32_t value) { m_start = value; return m_start; }
    uint32_t GetStart() const { return m_start; }

    uint64_t ElapsedMilliseconds() const { return static_cast<uint32_t>(ZRN_Clock::GetTickCount() - m_start); }
    uint32_t ElapsedMilliseconds32() const { return ZRN_Clock::GetTickCount() - m_start; }
    uint64_t MillisecondsSince(const ZRN_TickTimer& earlier) const {
        return static_cast<uint32_t>(m_start - earlier.m_start);
    }

    // Wrap-safe order of two ticks: a is earlier than b when the signed difference is negative.
    static bool IsEarlier(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

private:
    uint32_t m_start;
};
