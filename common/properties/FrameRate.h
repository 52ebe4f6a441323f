#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"

// A frame rate told as n frames taken of every m: 0 <= n <= 256, 1 <= m <= 256 and n <= m.
// Set, Parse, construction and assignment keep that range (a pair outside it is refused and leaves
// the value as it was); the two counts are plain fields, so a value filled in directly (by a panel
// or a peer) may lie outside it and is checked where it is stored (the video outputs clamp it).
class ZRN_FrameRate {
public:
    // Starts as 1/30 and then takes the pair; a refused pair leaves 1/30.
    ZRN_FrameRate(int32_t numerator = 1, int32_t denominator = 30);
    ZRN_FrameRate(const ZRN_FrameRate& other);
    // Copies through Set, so an invalid source leaves this value unchanged.
    ZRN_FrameRate& operator=(const ZRN_FrameRate& other);

    // 0 and the pair stored, or ZRN_STATUS_INVALID_PARAMETER (logged) and nothing changed.
    ZRN_Status Set(int32_t numerator, int32_t denominator);
    // "n/m"; fewer than two numbers gives ZRN_STATUS_OPERATION_FAILED, else the result of Set.
    ZRN_Status Parse(const std::wstring& text);
    // "n/m" in decimal.
    std::wstring ToString() const;

    int32_t GetNumerator() const { return m_numerator; }
    int32_t GetDenominator() const { return m_denominator; }
    bool operator==(const ZRN_FrameRate& other) const {
        return m_numerator == other.m_numerator && m_denominator == other.m_denominator;
    }

    int32_t m_numerator = 1;
    int32_t m_denominator = 30;
};
