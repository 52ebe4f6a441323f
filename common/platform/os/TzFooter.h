#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"

// The rule text at the end of a TZif file, in the TZ form of POSIX as the tz database extends it
// (angle-bracket names, rule times from -167 to 167 hours): std offset [dst [offset] [,rule,rule]].
// Offsets keep the POSIX sign: positive west of Greenwich.
class ZRN_TzFooter {
public:
    enum : int32_t {
        ZRN_RULE_JULIAN_1 = 1,   // Jn, 1-365, February 29 never counted
        ZRN_RULE_JULIAN_0 = 2,   // n, 0-365, February 29 counted
        ZRN_RULE_MONTH_WEEK_DAY = 3,  // Mm.w.d
    };
    struct Rule {
        int32_t m_kind = 0;
        int32_t m_day = 0;      // Jn and n: the day number
        int32_t m_month = 0;    // Mm.w.d
        int32_t m_week = 0;
        int32_t m_weekday = 0;
        int32_t m_time = 7200;  // seconds after local midnight, may be negative or past a day
    };

    // ZRN_STATUS_FILE_INVALID_FORMAT (logged with the text) when the text is not such a rule.
    ZRN_Status Parse(const std::string& text);

    std::string m_standardName;
    int32_t m_standardOffset = 0;  // seconds
    bool m_hasDaylight = false;
    std::string m_daylightName;
    int32_t m_daylightOffset = 0;  // seconds; one hour less than standard when not given
    bool m_daylightOffsetGiven = false;
    bool m_hasRules = false;
    Rule m_start;  // daylight time begins (local standard time)
    Rule m_end;    // daylight time ends (local daylight time)
};
