/*
 * Decides which offset a zone has at an instant and shifts UTC timestamps to local time with it.
 * UtcToLocal and GetCurrentName first pick the rules for the timestamp's year, its per-year entry
 * or else the zone's own fields. They then ask IsDaylightTime, which has GetTransitions turn the
 * two rules into dates through ComputeTransitionDate and compares the time with them. Biases and
 * offsets are minutes to add to local time to reach UTC, so going to local time subtracts them.
 */
#include "properties/TimeZone.h"
#include <cstdint>
#include <cstdlib>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

void ZeroRule(ZRN_Timestamp& rule) {
    rule.m_year = rule.m_month = rule.m_day = rule.m_dayOfWeek = 0;
    rule.m_hour = rule.m_minute = rule.m_second = rule.m_millisecond = 0;
}

// m_year takes part although ComputeTransitionDate does not read it, so rules that give the same
// dates but carry different years count as different.
bool SameRule(const ZRN_Timestamp& a, const ZRN_Timestamp& b) {
    return a.m_year == b.m_year && a.m_month == b.m_month && a.m_day == b.m_day && a.m_dayOfWeek == b.m_dayOfWeek &&
           a.m_hour == b.m_hour && a.m_minute == b.m_minute && a.m_second == b.m_second &&
           a.m_millisecond == b.m_millisecond;
}

// Biases read from a file may be any numbers; their sums stay within 32 bits and can be negated.
int32_t SumOfBiases(int32_t a, int32_t b) {
    // Adding in 64 bits avoids the overflow of a 32-bit sum. The lower limit is -INT32_MAX, not
    // INT32_MIN, because UtcToLocal negates the result: -2000000000 and -2000000000 give
    // -2147483647, which has a positive counterpart.
    const int64_t sum = int64_t(a) + b;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < -INT32_MAX) return -INT32_MAX;
    return static_cast<int32_t>(sum);
}

std::wstring CutName(const std::wstring& name) {
    return name.size() > ZRN_TimeZone::ZRN_MAX_NAME ? name.substr(0, ZRN_TimeZone::ZRN_MAX_NAME) : name;
}

// The hours after a rule's day at which the clock may change: within the week that the rules of a
// POSIX text reach (glibc takes hours up to 167).
constexpr int32_t kLatestRuleHour = 168;

}  // namespace

// Checks the date fields alone; the time of day is left to SetTime in ComputeTransitionDate. Type
// 3 counts 29 February from zero and so reaches 365 on the last day of a leap year, while type 4
// skips that day and ends at 365 in leap years too.
bool IsTimeZoneRuleValid(const ZRN_Timestamp& rule, int32_t ruleType) {
    switch (ruleType) {
    // A zone without transitions is valid, so the rule's fields do not matter here;
    // ComputeTransitionDate still refuses type 0.
    case 0: return true;
    case 1: return rule.m_day >= 1 && rule.m_day <= 31 && rule.m_month >= 1 && rule.m_month <= 12;
    case 2:
        return rule.m_day >= 0 && rule.m_day <= 5 && rule.m_dayOfWeek >= 0 && rule.m_dayOfWeek <= 6 &&
               rule.m_month >= 1 && rule.m_month <= 12;
    case 3: return rule.m_day >= 0 && rule.m_day <= 365;
    case 4: return rule.m_day >= 1 && rule.m_day <= 365;
    default: return false;
    }
}

// The year is the argument; the rule's own m_year is not read, nor is m_dayOfWeek for type 1. The
// day is set before the time, so a failure in the later steps can leave a partly filled date: use
// it only when the result is ZRN_STATUS_OK.
ZRN_Status ComputeTransitionDate(int32_t year, const ZRN_Timestamp& rule, int32_t ruleType, ZRN_Timestamp& date) {
    date.Clear();
    ZRN_Status status;
    switch (ruleType) {
    case 1:
        status = date.SetDate(year, rule.m_month, rule.m_day);
        if (status != ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_ERROR, L"TimeZone - Error calculating transition date: %04d/%02d/%02d", year, rule.m_month,
                    rule.m_day);
            return ZRN_FAIL(status);
        }
        break;
    case 2:
        status = date.SetNthWeekday(year, rule.m_month, rule.m_day, rule.m_dayOfWeek);
        if (status != ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_ERROR, L"TimeZone - Error calculating transition date: %04d/%d.%d.%d", year, rule.m_month,
                    rule.m_day, rule.m_dayOfWeek);
            return ZRN_FAIL(status);
        }
        break;
    case 3:
        status = date.SetDayOfYear(year, rule.m_day, true);
        if (status != ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_ERROR, L"TimeZone - Error calculating transition date: %04d/%d", year, rule.m_day);
            return ZRN_FAIL(status);
        }
        break;
    case 4:
        status = date.SetDayOfYear(year, rule.m_day, false);
        if (status != ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_ERROR, L"TimeZone - Error calculating transition date: %04d/J%d", year, rule.m_day);
            return ZRN_FAIL(status);
        }
        break;
    default:
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    // A rule's hour may lie past the end of its day, as in "M3.4.4/50" (the Saturday after the
    // fourth Thursday, 2:00): whole days move the date, the rest is the time of day.
    const int32_t days = rule.m_hour >= 24 && rule.m_hour < kLatestRuleHour ? rule.m_hour / 24 : 0;
    // Hour 50 gives days = 2 and the hour 50 - 48 = 2. A negative hour, or one of 168 or more,
    // gives days = 0 and goes to SetTime unchanged.
    status = date.SetTime(rule.m_hour - days * 24, rule.m_minute, rule.m_second, rule.m_millisecond);
    if (status == ZRN_STATUS_OK && days > 0) status = date.AddDays(days);
    if (status != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"TimeZone - Error calculating transition time: %02d:%02d:%02d", rule.m_hour,
                rule.m_minute, rule.m_second);
        return ZRN_FAIL(status);
    }
    return ZRN_STATUS_OK;
}

// The rule types of -1 are what make a new zone invalid; biases of -1 alone would pass the range
// check in IsValid.
ZRN_TimeZone::ZRN_TimeZone()
    : m_bias(-1), m_standardBias(-1), m_daylightBias(-1), m_standardRuleType(-1), m_daylightRuleType(-1) {
    ZeroRule(m_standardDate);
    ZeroRule(m_daylightDate);
}

ZRN_TimeZone::~ZRN_TimeZone() = default;

ZRN_Status ZRN_TimeZone::SetRecord(const ZRN_TimeZone& record) {
    *this = record;
    return ZRN_STATUS_OK;
}

bool ZRN_TimeZone::IsValid() const {
    // The biases are widened before std::abs because the absolute value of INT32_MIN does not fit
    // in 32 bits. Each bias is checked by itself, and the per-year entries are not looked at.
    return std::abs(int64_t(m_bias)) <= 1440 && std::abs(int64_t(m_standardBias)) <= 1440 &&
           std::abs(int64_t(m_daylightBias)) <= 1440 && IsTimeZoneRuleValid(m_standardDate, m_standardRuleType) &&
           IsTimeZoneRuleValid(m_daylightDate, m_daylightRuleType);
}

bool ZRN_TimeZone::HasDaylightRules(const YearRules& r) {
    // Takes the rules as a YearRules so that one test serves both a year's entry and the zone's
    // own fields.
    return r.standardRuleType > 0 && r.daylightRuleType < 5 && IsTimeZoneRuleValid(*r.standardDate, r.standardRuleType) &&
           IsTimeZoneRuleValid(*r.daylightDate, r.daylightRuleType);
}

bool ZRN_TimeZone::HasDaylightRules() const {
    // Answers for the zone's own rules, whatever its per-year entries say.
    return HasDaylightRules(YearRules{m_bias, m_standardBias, m_daylightBias, &m_standardDate, &m_daylightDate,
                                      m_standardRuleType, m_daylightRuleType});
}

// Biases are not compared, so two zones with different offsets can have the same rules.
bool ZRN_TimeZone::SameRules(const ZRN_TimeZone& other) const {
    return m_standardRuleType == other.m_standardRuleType && m_daylightRuleType == other.m_daylightRuleType &&
           SameRule(m_standardDate, other.m_standardDate) && SameRule(m_daylightDate, other.m_daylightDate);
}

bool ZRN_TimeZone::SameNames(const ZRN_TimeZone& other) const {
    return m_displayName == other.m_displayName && m_standardName == other.m_standardName &&
           m_daylightName == other.m_daylightName;
}

bool ZRN_TimeZone::SameDisplayName(const ZRN_TimeZone& other) const { return m_displayName == other.m_displayName; }

ZRN_Status ZRN_TimeZone::SetDisplayName(const std::wstring& name) {
    m_displayName = CutName(name);
    return ZRN_STATUS_OK;
}

void ZRN_TimeZone::SetStandardName(const std::wstring& name) { m_standardName = CutName(name); }

void ZRN_TimeZone::SetDaylightName(const std::wstring& name) { m_daylightName = CutName(name); }

// The search is linear, so the entries need no order. The pointer leads into the shared vector and
// holds only while something still owns that vector; replacing the zone's entries may release it.
const ZRN_DynamicDstEntry* ZRN_TimeZone::FindDynamicDst(int32_t year) const {
    if (!m_dynamicDst) return nullptr;
    for (const ZRN_DynamicDstEntry& entry : *m_dynamicDst)
        if (entry.m_year == year) return &entry;
    return nullptr;
}

// An entry replaces the zone's fields as a whole, biases included. The result points at the dates
// instead of copying them, so it must not outlive the entry or this zone.
ZRN_TimeZone::YearRules ZRN_TimeZone::GetYearRules(int32_t year) const {
    if (const ZRN_DynamicDstEntry* e = FindDynamicDst(year)) {
        return YearRules{e->m_bias,          e->m_standardBias,     e->m_daylightBias,    &e->m_standardDate,
                         &e->m_daylightDate, e->m_standardRuleType, e->m_daylightRuleType};
    }
    return YearRules{m_bias,          m_standardBias,     m_daylightBias,    &m_standardDate,
                     &m_daylightDate, m_standardRuleType, m_daylightRuleType};
}

ZRN_Status ZRN_TimeZone::GetTransitions(int32_t year, ZRN_Timestamp& standardDate, int32_t& standardOffset,
                                        ZRN_Timestamp& daylightDate, int32_t& daylightOffset) const {
    const YearRules r = GetYearRules(year);
    // With a bias of 480, a standard bias of 0 and a daylight bias of -60 the offsets are 480 and
    // 420. They are written before the dates are computed, so they are set even when this method
    // fails.
    standardOffset = SumOfBiases(r.bias, r.standardBias);
    daylightOffset = SumOfBiases(r.bias, r.daylightBias);
    ZRN_Status status = ComputeTransitionDate(year, *r.standardDate, r.standardRuleType, standardDate);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = ComputeTransitionDate(year, *r.daylightDate, r.daylightRuleType, daylightDate);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

bool ZRN_TimeZone::IsDaylightTime(const ZRN_Timestamp& time, bool isUtc, int32_t* standardOffset,
                                  int32_t* daylightOffset) const {
    ZRN_Timestamp standardDate, daylightDate;
    int32_t stdOffset = 0, dltOffset = 0;
    // The year is taken from the timestamp as given, so a UTC time is matched against the
    // transitions of its UTC year. The offsets go to local variables first, which keeps the
    // caller's untouched on failure.
    ZRN_Status status = GetTransitions(time.m_year, standardDate, stdOffset, daylightDate, dltOffset);
    if (status != ZRN_STATUS_OK) {
        ZRN_FAIL(status);
        return false;
    }
    // With offsets of 480 standard and 420 daylight, a standard date at 2:00 becomes 9:00 UTC and
    // a daylight date at 2:00 becomes 10:00 UTC.
    if (isUtc) {
        // The clock shows daylight time just before the standard date and standard time just
        // before the daylight date.
        status = standardDate.AddMinutes(dltOffset);
        if (status == ZRN_STATUS_OK) status = daylightDate.AddMinutes(stdOffset);
        if (status != ZRN_STATUS_OK) {
            ZRN_FAIL(status);
            return false;
        }
    }
    bool daylight;
    // When daylight time begins and ends within the year, it is the span between the dates.
    // Otherwise it runs over New Year: with a start in October and an end in April, January passes
    // the second test, July neither. The start belongs to daylight time, the end to standard time.
    if (standardDate > daylightDate) {
        daylight = time >= daylightDate && time < standardDate;
    } else {
        daylight = time >= daylightDate || time < standardDate;
    }
    if (standardOffset) *standardOffset = stdOffset;
    if (daylightOffset) *daylightOffset = dltOffset;
    return daylight;
}

ZRN_Status ZRN_TimeZone::UtcToLocal(ZRN_Timestamp& time, bool useDaylightTime) const {
    // The rules of the year decide whether there is daylight time to look at: a year's entry may
    // have daylight time in a zone that has none today, or none in a zone that has it.
    const YearRules r = GetYearRules(time.m_year);
    int32_t offset = SumOfBiases(r.bias, r.standardBias);
    if (useDaylightTime && HasDaylightRules(r)) {
        // Both offsets stay 0 when the transitions cannot be computed: the time is not shifted.
        int32_t stdOffset = 0, dltOffset = 0;
        offset = IsDaylightTime(time, true, &stdOffset, &dltOffset) ? dltOffset : stdOffset;
    }
    // An offset of 480 turns 12:00 UTC into 4:00, and one of -60 turns it into 13:00. The negation
    // cannot overflow, since SumOfBiases stops at -INT32_MAX.
    ZRN_Status status = time.AddMinutes(-offset);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TimeZone::GetCurrentName(const ZRN_Timestamp& time, bool isUtc, bool useDaylightTime,
                                        std::wstring& name) const {
    const YearRules r = GetYearRules(time.m_year);
    // The order of the tests keeps transitions from being computed, and errors from being logged,
    // when daylight time is not wanted or the rules are unusable. A failed computation answers
    // false and so gives the standard name.
    const bool daylight = useDaylightTime && HasDaylightRules(r) && IsDaylightTime(time, isUtc);
    name = MakePosixName(daylight ? m_daylightName : m_standardName);
    return ZRN_STATUS_OK;
}
