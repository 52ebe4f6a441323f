#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include "core/Status.h"

// Calendar value of eight fields; all -1 means unset. Carries no time zone: whether it holds
// local time or UTC is the caller's knowledge.
class ZRN_Timestamp {
public:
    // The numbered text and byte forms of Parse and Format.
    enum : int32_t {
        ZRN_FORM_UTC_SECONDS = 4,   // 4 bytes: seconds since 1970 UTC, signed, little-endian
        ZRN_FORM_PACKED = 8,        // 8 bytes of the operations log
        ZRN_FORM_DATE = 9,          // yyyymmdd
        ZRN_FORM_ISO_TIME = 13,     // hh:mm:ss[.fff]Z
        ZRN_FORM_LOG = 19,          // yyyy/mm/dd hh:mm:ss
        ZRN_FORM_ISO_DATE_TIME = 37, // yyyy-mm-ddThh:mm:ss[.fff]Z
        ZRN_FORM_RFC1123 = 64,      // Sun, 06 Nov 1994 08:49:37 GMT
    };

    ZRN_Timestamp() { Clear(); }

    void Clear();
    ZRN_Status Set(const ZRN_Timestamp& other);
    ZRN_Status CopyTo(ZRN_Timestamp& other) const;
    void SetUtcNow();
    void SetLocalNow();
    // Field-for-field copy from and to the C library's broken-down time (tm_wday is the day of
    // week); the millisecond has no place in struct tm and travels apart.
    ZRN_Status FromSystemTime(const struct tm& time, int32_t millisecond);
    ZRN_Status ToSystemTime(struct tm& time) const;

    // Store a date (day of week computed) or a time; an invalid value clears every field and
    // gives ZRN_STATUS_INVALID_PARAMETER without a log line.
    ZRN_Status SetDate(int32_t year, int32_t month, int32_t day);
    ZRN_Status SetTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond);
    // The week-th weekday of a month (week 5: the last one); the time fields stay.
    ZRN_Status SetNthWeekday(int32_t year, int32_t month, int32_t week, int32_t weekday);
    // Day n of the year: zero-based counts February 29, one-based (Jn) never does.
    ZRN_Status SetDayOfYear(int32_t year, int32_t n, bool zeroBased);
    ZRN_Status AddDays(int32_t n);
    ZRN_Status AddMinutes(int32_t n);
    ZRN_Status ComputeDayOfWeek();

    bool IsDateValid() const;
    bool IsTimeValid() const;
    bool IsValid() const { return IsDateValid() && IsTimeValid(); }
    static int32_t DaysInMonth(int32_t year, int32_t month);
    static bool IsLeapYear(int32_t year);

    const wchar_t* GetMonthName() const;
    // The day name of the day of week; an unset day of week is computed from the date.
    const wchar_t* GetDayName() const;

    // Order over year, month, day, hour, minute, second, millisecond; the day of week takes no part.
    bool operator<(const ZRN_Timestamp& o) const { return Compare(o) < 0; }
    bool operator>(const ZRN_Timestamp& o) const { return Compare(o) > 0; }
    bool operator>=(const ZRN_Timestamp& o) const { return Compare(o) >= 0; }
    bool operator<=(const ZRN_Timestamp& o) const { return Compare(o) <= 0; }
    // Every field equal, the day of week included.
    bool operator==(const ZRN_Timestamp& o) const;
    int Compare(const ZRN_Timestamp& o) const;

    // Text forms; length and size count wide characters. A text ends at its length or at a zero
    // character, whichever comes first.
    ZRN_Status Parse(const wchar_t* text, size_t length, int32_t form);
    ZRN_Status Parse(const std::wstring& text, int32_t form);
    ZRN_Status Format(wchar_t* buffer, size_t size, int32_t form) const;
    // Formats through a 256-character buffer; the string changes only on success.
    ZRN_Status Format(std::wstring& text, int32_t form) const;
    // Byte forms 4 and 8; the text forms fail with ZRN_STATUS_INVALID_PARAMETER here.
    ZRN_Status ParseBytes(const uint8_t* data, size_t length, int32_t form);
    ZRN_Status FormatBytes(uint8_t* buffer, size_t size, int32_t form) const;

    // The current UTC time in form 4.
    static ZRN_Status GetUtcSeconds(uint8_t (&buffer)[4]);
    // Reads seconds since 1970 (as form 4) and reports the time that a request carried.
    ZRN_Status SetUtcSeconds(int32_t seconds);

    int32_t m_year, m_month, m_day, m_dayOfWeek, m_hour, m_minute, m_second, m_millisecond;

private:
    void SetAll(int32_t value);
    ZRN_Status ParseDate9(const wchar_t* text, size_t length);
    ZRN_Status ParseLog19(const wchar_t* text, size_t length);
    ZRN_Status ParseIsoTime13(const wchar_t* text, size_t length);
    ZRN_Status ParseIsoDateTime37(const wchar_t* text, size_t length);
    ZRN_Status ParseHttp64(const wchar_t* text, size_t length);
    ZRN_Status ParseClockAndZone(const wchar_t*& p, size_t& left);
    void SetFromEpochSeconds(int64_t seconds);
};
