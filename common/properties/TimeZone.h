#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "core/Status.h"
#include "core/Timestamp.h"
#include "properties/DynamicDstEntry.h"

// One time zone: the bias from local time to UTC, a standard and a daylight bias, two yearly
// transition rules with their rule types, optional per-year rules, and three names.
//
// Rule types: 0 no rule; 1 a fixed date (month, day); 2 the week-th weekday of a month (the day
// field holds the week, 5 the last); 3 zero-based day of the year in the day field (February 29
// counted); 4 one-based day of the year (February 29 never counted). Every rule also carries its
// time of day. The standard rule says when daylight time ends, in local daylight time; the daylight
// rule when it begins, in local standard time.
//
// The per-year entries are immutable once built and shared with counted ownership by every zone
// and table record that refers to them, so a zone keeps the entries of the record it was last set
// from whatever happens to that record's table.
class ZRN_TimeZone {
public:
    using DynamicDstEntries = std::shared_ptr<const std::vector<ZRN_DynamicDstEntry>>;

    // Names hold at most this many characters.
    static constexpr size_t ZRN_MAX_NAME = 128;
    // The buffer size that FormatPosix asks of its callers.
    static constexpr size_t ZRN_POSIX_BUFFER = 71;
    // Short names in POSIX texts hold at most this many characters.
    static constexpr size_t ZRN_MAX_POSIX_NAME = 10;

    // Biases -1, rules all zero, rule types -1, no entries, empty names: not valid.
    ZRN_TimeZone();
    ZRN_TimeZone(const ZRN_TimeZone&) = default;
    ZRN_TimeZone& operator=(const ZRN_TimeZone&) = default;
    virtual ~ZRN_TimeZone();

    // Copies every field of a table record, its per-year entries shared. Result 0.
    ZRN_Status SetRecord(const ZRN_TimeZone& record);

    // Biases at most one day (1440 minutes) in size and both rules valid for their types.
    bool IsValid() const;
    // Standard rule type above 0, daylight rule type below 5, both rules valid for their types.
    bool HasDaylightRules() const;
    // Equal rule types and equal rules (all eight fields of each).
    bool SameRules(const ZRN_TimeZone& other) const;
    // Display, standard and daylight names equal.
    bool SameNames(const ZRN_TimeZone& other) const;
    bool SameDisplayName(const ZRN_TimeZone& other) const;

    // The two transition instants of a year in local time (the standard date in daylight time,
    // the daylight date in standard time) and the two offsets in minutes (UTC = local + offset).
    // The rules of the year's entry when there is one, else the zone's own.
    ZRN_Status GetTransitions(int32_t year, ZRN_Timestamp& standardDate, int32_t& standardOffset,
                              ZRN_Timestamp& daylightDate, int32_t& daylightOffset) const;
    // Whether daylight time applies at an instant given in UTC or in local time. False when the
    // transitions cannot be computed (logged); the offsets are written only when they could be.
    bool IsDaylightTime(const ZRN_Timestamp& time, bool isUtc, int32_t* standardOffset = nullptr,
                        int32_t* daylightOffset = nullptr) const;
    // Shifts a UTC timestamp to local time. Without usable daylight rules for the year, or when
    // daylight time is not to be used, the standard offset applies; when the transitions cannot be
    // computed the time stays unshifted.
    ZRN_Status UtcToLocal(ZRN_Timestamp& time, bool useDaylightTime) const;
    // The short name (MakePosixName) of the standard or daylight name in force at an instant.
    ZRN_Status GetCurrentName(const ZRN_Timestamp& time, bool isUtc, bool useDaylightTime, std::wstring& name) const;

    // POSIX texts: mode 0 the whole zone, mode 1 the standard part only.
    // Formats into a buffer that holds the longest text a valid zone gives; the string changes
    // only on success.
    ZRN_Status GetPosixString(std::wstring& text, int32_t mode) const;
    // The writer; size in characters, at least ZRN_POSIX_BUFFER.
    ZRN_Status FormatPosix(wchar_t* buffer, size_t size, int32_t mode) const;
    // The reader. Fields read before a failure keep their new values. The per-year entries are
    // dropped: they belong to the rules of another zone.
    ZRN_Status SetPosixString(const wchar_t* text, int32_t mode);
    ZRN_Status SetPosixString(const std::wstring& text, int32_t mode) { return SetPosixString(text.c_str(), mode); }

    // Names, each cut to ZRN_MAX_NAME characters. SetDisplayName answers 0.
    ZRN_Status SetDisplayName(const std::wstring& name);
    void SetStandardName(const std::wstring& name);
    void SetDaylightName(const std::wstring& name);
    const std::wstring& GetDisplayName() const { return m_displayName; }
    const std::wstring& GetStandardName() const { return m_standardName; }
    const std::wstring& GetDaylightName() const { return m_daylightName; }

    size_t GetDynamicDstCount() const { return m_dynamicDst ? m_dynamicDst->size() : 0; }
    const DynamicDstEntries& GetDynamicDst() const { return m_dynamicDst; }
    void SetDynamicDst(DynamicDstEntries entries) { m_dynamicDst = std::move(entries); }
    // The first entry of a year, or null.
    const ZRN_DynamicDstEntry* FindDynamicDst(int32_t year) const;

    int32_t m_bias;
    int32_t m_standardBias;
    int32_t m_daylightBias;
    ZRN_Timestamp m_standardDate;
    ZRN_Timestamp m_daylightDate;
    int32_t m_standardRuleType;
    int32_t m_daylightRuleType;

private:
    // The rules in force in a year: the year's entry, or the zone's own fields.
    struct YearRules {
        int32_t bias, standardBias, daylightBias;
        const ZRN_Timestamp* standardDate;
        const ZRN_Timestamp* daylightDate;
        int32_t standardRuleType, daylightRuleType;
    };
    YearRules GetYearRules(int32_t year) const;
    static bool HasDaylightRules(const YearRules& rules);

    DynamicDstEntries m_dynamicDst;
    std::wstring m_displayName;
    std::wstring m_standardName;
    std::wstring m_daylightName;
};

// Whether a rule is valid for a rule type (type 0 always; -1 and types above 4 never).
bool IsTimeZoneRuleValid(const ZRN_Timestamp& rule, int32_t ruleType);
// The transition instant of a rule in a year, in the local time the rule is given in. Hours of 24
// to 167 fall on a later day (the date may be in the next year).
ZRN_Status ComputeTransitionDate(int32_t year, const ZRN_Timestamp& rule, int32_t ruleType, ZRN_Timestamp& date);
// The short form of a zone name for POSIX texts ("Pacific Standard Time" gives "PST").
std::wstring MakePosixName(const std::wstring& name);
// One rule text (Mm.w.d, n or Jn, with "/" and a time unless 02:00:00) of length characters.
ZRN_Status ParsePosixRule(const wchar_t* text, size_t length, int32_t& ruleType, ZRN_Timestamp& rule);
// Writes one rule text and a terminator, as the zone table keeps it; a type outside 1-4 gives
// ZRN_STATUS_INVALID_PARAMETER. A type-1 rule (a fixed date) is written M<month>.<day>.<weekday>,
// with the day of the month where ParsePosixRule puts the week, so that it reads back unchanged;
// the POSIX text of a zone writes it as the week of its day instead.
ZRN_Status FormatPosixRule(wchar_t* buffer, size_t size, int32_t ruleType, const ZRN_Timestamp& rule);
