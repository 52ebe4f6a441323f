#include "core/Timestamp.h"
#include <sys/time.h>
#include <ctime>

void ZRN_Timestamp::Clear() {
    m_year = m_month = m_day = m_dayOfWeek = m_hour = m_minute = m_second = m_millisecond = -1;
}

static void FromTm(ZRN_Timestamp& t, const struct tm& tm, long usec) {
    t.m_year = tm.tm_year + 1900;
    t.m_month = tm.tm_mon + 1;
    t.m_day = tm.tm_mday;
    t.m_dayOfWeek = tm.tm_wday;
    t.m_hour = tm.tm_hour;
    t.m_minute = tm.tm_min;
    t.m_second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    t.m_millisecond = static_cast<int32_t>(usec / 1000);
}

void ZRN_Timestamp::SetUtcNow() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm tm;
    gmtime_r(&tv.tv_sec, &tm);
    FromTm(*this, tm, tv.tv_usec);
}

void ZRN_Timestamp::SetLocalNow() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm tm;
    localtime_r(&tv.tv_sec, &tm);
    FromTm(*this, tm, tv.tv_usec);
}

bool ZRN_Timestamp::operator==(const ZRN_Timestamp& o) const {
    return m_year == o.m_year && m_month == o.m_month && m_day == o.m_day && m_dayOfWeek == o.m_dayOfWeek &&
           m_hour == o.m_hour && m_minute == o.m_minute && m_second == o.m_second &&
           m_millisecond == o.m_millisecond;
}
