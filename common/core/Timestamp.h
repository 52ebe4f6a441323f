#pragma once
#include <cstdint>

// Calendar value of eight fields; all -1 means unset. Carries no time zone.
class ZRN_Timestamp {
public:
    ZRN_Timestamp() { Clear(); }
    void Clear();
    void SetUtcNow();
    void SetLocalNow();
    bool operator==(const ZRN_Timestamp& o) const;

    int32_t m_year, m_month, m_day, m_dayOfWeek, m_hour, m_minute, m_second, m_millisecond;
};
