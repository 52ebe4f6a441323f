#pragma once
#include <cstdint>
#include "core/Timestamp.h"

// The rules of a zone for one year ("dynamic daylight saving time"), fields as in ZRN_TimeZone.
struct ZRN_DynamicDstEntry {
    int32_t m_year = 0;
    int32_t m_bias = 0;
    int32_t m_standardBias = 0;
    int32_t m_daylightBias = 0;
    ZRN_Timestamp m_standardDate;
    ZRN_Timestamp m_daylightDate;
    int32_t m_standardRuleType = 0;
    int32_t m_daylightRuleType = 0;
};
