/*
 * Holds a calendar date and time as separate fields and converts them to and from struct tm, epoch
 * seconds, an 8-byte packed record and several text forms. Date arithmetic goes through a count of
 * days since 1970-01-01, which DaysFromCivil and CivilFromDays translate in both directions.
 * Format and Parse pick a layout by form number; the writers and some of the readers move a cursor
 * and a remaining length through helpers whose nonzero result breaks off the chain. A field value
 * of -1 means not set. The weekday is derived from the date, apart from the readers that take it
 * from their input.
 */
#include "core/Timestamp.h"
#include <cwchar>
#include <ctime>
#include "core/Clock.h"
#include "core/DayOfWeek.h"
#include "core/LogSite.h"
#include "core/TextCursor.h"

ZRN_SOURCE_FILE();

namespace {

// Index 0 is Sunday, the same numbering as tm_wday and WeekdayFromDays.
const wchar_t* const g_dayNames[7] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
const wchar_t* const g_fullDayNames[7] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                          L"Thursday", L"Friday", L"Saturday"};
const wchar_t* const g_monthNames[12] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                         L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so that a leap day falls at the very end of a year. January
    // and February therefore belong to the year before.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. The subtraction of 399 makes the division round down
    // for negative years too: year -1 lands in era -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days since March 1. The factor 153/5 reproduces the 31 and 30 day months: April is month 1
    // and gives 155 / 5 = 31, May is month 2 and gives 308 / 5 = 61.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day number of 1970-01-01 counted from March 1 of year 0. For that date era is
    // 4, yoe 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same eras and years that start in March.
void CivilFromDays(int64_t z, int64_t& y, int32_t& m, int32_t& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, doe 146096, it
    // computes (146096 - 100 + 4 - 1) / 365 = 399; without the corrections it would be 400, a year
    // outside the era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    // Month 0 is March here, so 0 to 9 become March to December, and 10 and 11 become January and
    // February.
    m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the following calendar year, which undoes the shift in
    // DaysFromCivil.
    y = yoe + era * 400 + (m <= 2);
}

int32_t WeekdayFromDays(int64_t days) {
    int64_t w = (days + 4) % 7;  // 1970-01-01 was a Thursday
    // The remainder takes the sign of the dividend: day -5 gives -1, which becomes 6, a Saturday.
    if (w < 0) w += 7;
    return static_cast<int32_t>(w);
}

// The length of a text up to its length or its first zero character.
size_t TextLength(const wchar_t* text, size_t length) {
    size_t n = 0;
    while (n < length && text[n] != 0) ++n;
    return n;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Exactly count decimal digits at a fixed place.
bool FixedDigits(const wchar_t* p, int count, int32_t& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (!IsDigit(p[i])) return false;
        value = value * 10 + (p[i] - L'0');
    }
    return true;
}

// Returns the index of the first name that agrees in its first compare characters, with case
// significant, or -1. Month callers add 1 to it.
int FindName(const wchar_t* p, const wchar_t* const* names, int count, size_t compare) {
    for (int i = 0; i < count; ++i)
        if (std::wcsncmp(p, names[i], compare) == 0) return i;
    return -1;
}

// Writes hh:mm:ss, the fraction when the millisecond is not 0, and "Z".
ZRN_Status PutIsoTime(wchar_t*& p, size_t& left, const ZRN_Timestamp& t) {
    // The helpers advance p and shrink left; the first one that fails ends the chain, leaving the
    // text written so far.
    if (PutDigits(p, left, t.m_hour, 2) || CursorPutChar(p, left, L':') || PutDigits(p, left, t.m_minute, 2) ||
        CursorPutChar(p, left, L':') || PutDigits(p, left, t.m_second, 2))
        return ZRN_STATUS_OPERATION_FAILED;
    if (t.m_millisecond != 0 && (CursorPutChar(p, left, L'.') || PutDigits(p, left, t.m_millisecond, 3)))
        return ZRN_STATUS_OPERATION_FAILED;
    return CursorPutChar(p, left, L'Z');
}

}  // namespace

// -1 fails both the date and the time check, so a cleared timestamp cannot be mistaken for
// midnight or for a real day.
void ZRN_Timestamp::Clear() { SetAll(-1); }

void ZRN_Timestamp::SetAll(int32_t value) {
    m_year = m_month = m_day = m_dayOfWeek = m_hour = m_minute = m_second = m_millisecond = value;
}

ZRN_Status ZRN_Timestamp::Set(const ZRN_Timestamp& other) {
    *this = other;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Timestamp::CopyTo(ZRN_Timestamp& other) const {
    other = *this;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Timestamp::FromSystemTime(const struct tm& tm, int32_t millisecond) {
    // struct tm counts years from 1900 and months from 0: tm_year 94 and tm_mon 10 are November
    // 1994.
    m_year = tm.tm_year + 1900;
    m_month = tm.tm_mon + 1;
    m_day = tm.tm_mday;
    m_dayOfWeek = tm.tm_wday;
    m_hour = tm.tm_hour;
    m_minute = tm.tm_min;
    m_second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second reads as the second before it
    m_millisecond = millisecond;
    return ZRN_STATUS_OK;
}

// The milliseconds are dropped, since struct tm has no place for them, and the fields are not
// checked.
ZRN_Status ZRN_Timestamp::ToSystemTime(struct tm& tm) const {
    tm = {};
    tm.tm_year = m_year - 1900;
    tm.tm_mon = m_month - 1;
    tm.tm_mday = m_day;
    tm.tm_wday = m_dayOfWeek;
    tm.tm_hour = m_hour;
    tm.tm_min = m_minute;
    tm.tm_sec = m_second;
    // A negative value leaves it to mktime to find out whether daylight saving time applies.
    tm.tm_isdst = -1;
    return ZRN_STATUS_OK;
}

namespace {
// The clock seam's wall clock as whole seconds and the milliseconds past them.
void WallClockNow(time_t& seconds, int32_t& millisecond) {
    const int64_t us = ZRN_Clock::GetWallClockMicroseconds();
    int64_t s = us / 1000000;
    int64_t rest = us % 1000000;
    // Before 1970 the remainder is negative. -1 microsecond is second 0 with rest -1, which
    // becomes second -1 with rest 999999, or 999 ms, so the milliseconds always count forward.
    if (rest < 0) {
        --s;
        rest += 1000000;
    }
    seconds = static_cast<time_t>(s);
    millisecond = static_cast<int32_t>(rest / 1000);
}
}  // namespace

void ZRN_Timestamp::SetUtcNow() {
    time_t seconds;
    int32_t millisecond;
    WallClockNow(seconds, millisecond);
    struct tm tm;
    gmtime_r(&seconds, &tm);
    FromSystemTime(tm, millisecond);
}

void ZRN_Timestamp::SetLocalNow() {
    time_t seconds;
    int32_t millisecond;
    WallClockNow(seconds, millisecond);
    struct tm tm;
    // The same instant as in SetUtcNow but in the local zone. No zone is stored, so local and UTC
    // values should not be compared with each other.
    localtime_r(&seconds, &tm);
    FromSystemTime(tm, millisecond);
}

bool ZRN_Timestamp::IsLeapYear(int32_t year) {
    // Thus 2024 and 2000 are leap years, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t ZRN_Timestamp::DaysInMonth(int32_t year, int32_t month) {
    static const int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero days for a month that does not exist, so no day can pass a comparison with it and the
    // table is not read out of bounds.
    if (month < 1 || month > 12) return 0;
    if (month == 2 && IsLeapYear(year)) return 29;
    return days[month - 1];
}

bool ZRN_Timestamp::IsDateValid() const {
    // The month is tested before DaysInMonth is asked. Year 0 and negative years count as invalid,
    // although the day arithmetic could handle them.
    return m_year > 0 && m_month >= 1 && m_month <= 12 && m_day >= 1 && m_day <= DaysInMonth(m_year, m_month);
}

bool ZRN_Timestamp::IsTimeValid() const {
    // The millisecond has no upper limit here, which is why the packed form checks its own.
    return m_hour >= 0 && m_hour <= 23 && m_minute >= 0 && m_minute <= 59 && m_second >= 0 && m_second <= 59 &&
           m_millisecond >= 0;
}

ZRN_Status ZRN_Timestamp::SetDate(int32_t year, int32_t month, int32_t day) {
    m_year = year;
    m_month = month;
    m_day = day;
    if (!IsDateValid()) {
        // A bad date clears the time fields as well, so the object never keeps half of a rejected
        // value.
        Clear();
        return ZRN_STATUS_INVALID_PARAMETER;
    }
    ::DayOfWeek(m_year, m_month, m_day, m_dayOfWeek);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Timestamp::SetTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond) {
    m_hour = hour;
    m_minute = minute;
    m_second = second;
    m_millisecond = millisecond;
    if (!IsTimeValid()) {
        // Clears the date too, in the same way as SetDate.
        Clear();
        return ZRN_STATUS_INVALID_PARAMETER;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Timestamp::ComputeDayOfWeek() {
    // Computed in a local variable, so that a failure leaves the stored weekday as it was.
    int32_t weekday = -1;
    ZRN_Status st = ::DayOfWeek(m_year, m_month, m_day, weekday);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_dayOfWeek = weekday;
    return ZRN_STATUS_OK;
}

// Finds a day such as the second Sunday of a month. Week 5 means the last such weekday, also in a
// month that has only four. The time of day is kept, except that a date SetDate rejects clears
// everything.
ZRN_Status ZRN_Timestamp::SetNthWeekday(int32_t year, int32_t month, int32_t week, int32_t weekday) {
    if (week > 5 || weekday < 0 || weekday > 6 || month < 1 || month > 12)
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (week < 1) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    const int32_t last = DaysInMonth(year, month);
    int32_t day;
    if (week == 5) {
        int32_t lastWeekday = 0;
        ::DayOfWeek(year, month, last, lastWeekday);
        // Steps back from the last day; adding 7 keeps the remainder from going negative. The last
        // Friday of February 2024: the 29th is a Thursday, so 29 - (4 - 5 + 7) % 7 = 23.
        day = last - (lastWeekday - weekday + 7) % 7;
    } else {
        int32_t firstWeekday = 0;
        ::DayOfWeek(year, month, 1, firstWeekday);
        // The first matching day plus whole weeks. The second Sunday of March 2024: the 1st is a
        // Friday, so 1 + (0 - 5 + 7) % 7 + 7 = 10.
        day = 1 + (weekday - firstWeekday + 7) % 7 + 7 * (week - 1);
    }
    const int32_t hour = m_hour, minute = m_minute, second = m_second, millisecond = m_millisecond;
    if (SetDate(year, month, day) != ZRN_STATUS_OK) return ZRN_STATUS_INVALID_PARAMETER;
    m_hour = hour;
    m_minute = minute;
    m_second = second;
    m_millisecond = millisecond;
    return ZRN_STATUS_OK;
}

// Zero-based numbers run from 0 to 365 and count February 29. One-based numbers run from 1 to 365
// and pass over it, so a number names the same month and day in each year.
ZRN_Status ZRN_Timestamp::SetDayOfYear(int32_t year, int32_t n, bool zeroBased) {
    if (zeroBased ? (n < 0 || n > 365) : (n < 1 || n > 365)) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const int32_t hour = m_hour, minute = m_minute, second = m_second, millisecond = m_millisecond;
    if (SetDate(year, 1, 1) != ZRN_STATUS_OK) return ZRN_STATUS_INVALID_PARAMETER;
    int32_t add = zeroBased ? n : n - 1;
    // Day 60 is March 1 in both kinds of year: 59 days after January 1 in 2023, 60 in 2024.
    // Zero-based 59 is February 29 in 2024.
    if (!zeroBased && n > 59 && IsLeapYear(year)) ++add;
    AddDays(add);
    m_hour = hour;
    m_minute = minute;
    m_second = second;
    m_millisecond = millisecond;
    if (!IsDateValid()) {
        Clear();
        return ZRN_STATUS_INVALID_PARAMETER;
    }
    return ZRN_STATUS_OK;
}

// Accepts negative counts, leaves the time of day alone and sets the weekday anew. The sum is
// 64-bit, so no 32-bit count can overflow it.
ZRN_Status ZRN_Timestamp::AddDays(int32_t n) {
    // Stepping day by day over a valid date is the same as moving along the day count.
    if (!IsDateValid()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    int64_t year = 0;
    const int64_t days = DaysFromCivil(m_year, m_month, m_day) + n;
    CivilFromDays(days, year, m_month, m_day);
    m_year = static_cast<int32_t>(year);
    m_dayOfWeek = WeekdayFromDays(days);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Timestamp::AddMinutes(int32_t count) {
    if (!IsValid()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    int64_t n = count;
    // Only the minutes within the hour are added here. A carry is put back into n as a full 60,
    // for the hour step to pick up.
    int64_t minute = m_minute + n % 60;
    if (minute < 0) {
        minute += 60;
        n -= 60;
    } else if (minute > 59) {
        minute -= 60;
        n += 60;
    }
    m_minute = static_cast<int32_t>(minute);
    int64_t h = n / 60;
    if (h == 0) return ZRN_STATUS_OK;
    // The subtraction removes the whole days from h, so at most one wrap is needed below. 23:45
    // plus 90 minutes: the minute becomes 15 and n 150, h is 2, hour 25 wraps to 1 and h grows to
    // 26, which is one day.
    int64_t hour = m_hour + h - (n / 1440) * 24;
    if (hour < 0) {
        // Going back works alike: 00:10 minus 30 minutes gives minute 40 and n -90, h is -1, hour
        // -1 becomes 23 and h -25, which is minus one day.
        hour += 24;
        h -= 24;
    } else if (hour > 23) {
        hour -= 24;
        h += 24;
    }
    m_hour = static_cast<int32_t>(hour);
    const int64_t days = h / 24;
    if (days != 0) {
        ZRN_Status st = AddDays(static_cast<int32_t>(days));
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

const wchar_t* ZRN_Timestamp::GetMonthName() const {
    return m_month >= 1 && m_month <= 12 ? g_monthNames[m_month - 1] : L"???";
}

const wchar_t* ZRN_Timestamp::GetDayName() const {
    int32_t weekday = m_dayOfWeek;
    // A weekday that is not set is worked out for this call only; the method is const and does not
    // store it.
    if (weekday == -1 && ::DayOfWeek(m_year, m_month, m_day, weekday) != ZRN_STATUS_OK) return L"???";
    return weekday >= 0 && weekday <= 6 ? g_dayNames[weekday] : L"???";
}

int ZRN_Timestamp::Compare(const ZRN_Timestamp& o) const {
    // Ordered from year down to millisecond, so the first difference decides. The weekday is left
    // out because it follows from the date.
    const int32_t a[7] = {m_year, m_month, m_day, m_hour, m_minute, m_second, m_millisecond};
    const int32_t b[7] = {o.m_year, o.m_month, o.m_day, o.m_hour, o.m_minute, o.m_second, o.m_millisecond};
    for (int i = 0; i < 7; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

bool ZRN_Timestamp::operator==(const ZRN_Timestamp& o) const {
    // Stricter than Compare: two equal times differ here when one has no weekday set.
    return Compare(o) == 0 && m_dayOfWeek == o.m_dayOfWeek;
}

// ---- byte forms ------------------------------------------------------------------------------

void ZRN_Timestamp::SetFromEpochSeconds(int64_t seconds) {
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Moves a negative remainder into the day before. Second -1 becomes day -1 with rest 86399,
    // which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int64_t year = 0;
    CivilFromDays(days, year, m_month, m_day);
    m_year = static_cast<int32_t>(year);
    m_dayOfWeek = WeekdayFromDays(days);
    m_hour = static_cast<int32_t>(rest / 3600);
    m_minute = static_cast<int32_t>(rest / 60 % 60);
    m_second = static_cast<int32_t>(rest % 60);
    m_millisecond = 0;
}

ZRN_Status ZRN_Timestamp::ParseBytes(const uint8_t* data, size_t length, int32_t form) {
    if (!data) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (form == ZRN_FORM_UTC_SECONDS) {
        if (length < 4) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        // The seconds are stored with the low byte first.
        const uint32_t u = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
        // The count is signed: four bytes of 0xFF are -1, the last second of 1969, and not a date
        // in 2106.
        SetFromEpochSeconds(static_cast<int32_t>(u));
        return ZRN_STATUS_OK;
    }
    if (form == ZRN_FORM_PACKED) {
        if (length < 8) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        // Unlike the seconds form, the 16-bit millisecond has its high byte first.
        m_millisecond = data[0] << 8 | data[1];
        m_second = data[2];
        m_minute = data[3];
        m_hour = data[4];
        m_day = data[5];
        // Byte 6 is shared: the month in its low half, the top four bits of the year in its high
        // half. 0x7B followed by 0xE8 is month 11 of year 0x7E8, or 2024.
        m_month = data[6] & 0x0F;
        m_year = (data[6] >> 4) << 8 | data[7];
        ZRN_Status st = ComputeDayOfWeek();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        return ZRN_STATUS_OK;
    }
    return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
}

// The checks come before the first byte is written, so a refused call leaves the buffer untouched.
ZRN_Status ZRN_Timestamp::FormatBytes(uint8_t* buffer, size_t size, int32_t form) const {
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (form != ZRN_FORM_UTC_SECONDS && form != ZRN_FORM_PACKED) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (!IsValid()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (form == ZRN_FORM_UTC_SECONDS) {
        if (size < 4) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        // Built in 64 bits so that the range check below sees the true count. Milliseconds are cut
        // off.
        const int64_t seconds =
            DaysFromCivil(m_year, m_month, m_day) * 86400 + m_hour * 3600 + m_minute * 60 + m_second;
        // The form holds a signed 32-bit count: later or earlier times do not fit.
        if (seconds < INT32_MIN || seconds > INT32_MAX) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        const uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(seconds));
        for (int i = 0; i < 4; ++i) buffer[i] = static_cast<uint8_t>(u >> (8 * i));
        return ZRN_STATUS_OK;
    }
    if (size < 8) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // The packed record has 12 bits of year and 16 of millisecond; a value beyond them would be
    // stored as another time.
    if (m_year > 0xFFF || m_millisecond > 0xFFFF) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    buffer[0] = static_cast<uint8_t>(m_millisecond >> 8);
    buffer[1] = static_cast<uint8_t>(m_millisecond);
    buffer[2] = static_cast<uint8_t>(m_second);
    buffer[3] = static_cast<uint8_t>(m_minute);
    buffer[4] = static_cast<uint8_t>(m_hour);
    buffer[5] = static_cast<uint8_t>(m_day);
    // The reverse of the split in ParseBytes; the limit of 0xFFF on the year makes its upper part
    // fit four bits.
    buffer[6] = static_cast<uint8_t>((m_month & 0x0F) | ((m_year >> 8) & 0x0F) << 4);
    buffer[7] = static_cast<uint8_t>(m_year);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Timestamp::GetUtcSeconds(uint8_t (&buffer)[4]) {
    ZRN_Timestamp now;
    now.SetUtcNow();
    ZRN_Status st = now.FormatBytes(buffer, 4, ZRN_FORM_UTC_SECONDS);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Timestamp::SetUtcSeconds(int32_t seconds) {
    uint8_t bytes[4];
    const uint32_t u = static_cast<uint32_t>(seconds);
    // Writes the low byte first, the order ParseBytes expects for this form.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(u >> (8 * i));
    ZRN_Status st = ParseBytes(bytes, sizeof bytes, ZRN_FORM_UTC_SECONDS);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    std::wstring text;
    st = Format(text, ZRN_FORM_LOG);
    if (st != ZRN_STATUS_OK) {
        // The time is already set at this point, so a text that cannot be made is only reported
        // and the log line goes out with an empty one.
        ZRN_FAIL(st);
        text.clear();
    }
    ZRN_LOG(ZRN_LOG_SYSTEM, L"Corvane - UTC time set: %S", text.c_str());
    return ZRN_STATUS_OK;
}

// ---- text forms ------------------------------------------------------------------------------

ZRN_Status ZRN_Timestamp::Format(wchar_t* buffer, size_t size, int32_t form) const {
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    wchar_t* p = buffer;
    size_t left = size;
    bool bad = false;
    switch (form) {
    case ZRN_FORM_DATE:
        if (!IsDateValid()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        if (size <= 8) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        bad = (PutDigits(p, left, m_year, 4) || PutDigits(p, left, m_month, 2) ||
                                     PutDigits(p, left, m_day, 2) || CursorPutChar(p, left, 0));
        break;
    case ZRN_FORM_LOG:
        if (!IsValid()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        if (size <= 8) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        bad = (
            PutDigits(p, left, m_year, 4) || CursorPutChar(p, left, L'/') || PutDigits(p, left, m_month, 2) ||
            CursorPutChar(p, left, L'/') || PutDigits(p, left, m_day, 2) || CursorPutChar(p, left, L' ') ||
            PutDigits(p, left, m_hour, 2) || CursorPutChar(p, left, L':') || PutDigits(p, left, m_minute, 2) ||
            CursorPutChar(p, left, L':') || PutDigits(p, left, m_second, 2) || CursorPutChar(p, left, 0));
        break;
    case ZRN_FORM_ISO_TIME:
        if (!IsTimeValid()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        // hh:mm:ss, a point with three digits and the Z make 13 characters, plus the zero.
        if (size < 14) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        bad = (PutIsoTime(p, left, *this) || CursorPutChar(p, left, 0));
        break;
    case ZRN_FORM_ISO_DATE_TIME:
        if (!IsValid()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        if (size < 38) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        bad = (
            PutDigits(p, left, m_year, 4) || CursorPutChar(p, left, L'-') || PutDigits(p, left, m_month, 2) ||
            CursorPutChar(p, left, L'-') || PutDigits(p, left, m_day, 2) || CursorPutChar(p, left, L'T') ||
            PutIsoTime(p, left, *this) || CursorPutChar(p, left, 0));
        break;
    case ZRN_FORM_RFC1123: {
        if (!IsValid()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        if (size <= 28) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        int32_t weekday = m_dayOfWeek;
        // A missing weekday is computed, because it is used as an index into the name table.
        if (weekday < 0 || weekday > 6) {
            ZRN_Status st = ::DayOfWeek(m_year, m_month, m_day, weekday);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        }
        const wchar_t* name = g_dayNames[weekday];
        const wchar_t* month = g_monthNames[m_month - 1];
        bad = (
            CursorPutChar(p, left, name[0]) || CursorPutChar(p, left, name[1]) || CursorPutChar(p, left, name[2]) ||
            CursorPutChar(p, left, L',') || CursorPutChar(p, left, L' ') || PutDigits(p, left, m_day, 2) ||
            CursorPutChar(p, left, L' ') || CursorPutChar(p, left, month[0]) || CursorPutChar(p, left, month[1]) ||
            CursorPutChar(p, left, month[2]) || CursorPutChar(p, left, L' ') || PutDigits(p, left, m_year, 4) ||
            CursorPutChar(p, left, L' ') || PutDigits(p, left, m_hour, 2) || CursorPutChar(p, left, L':') ||
            PutDigits(p, left, m_minute, 2) || CursorPutChar(p, left, L':') || PutDigits(p, left, m_second, 2) ||
            CursorPutChar(p, left, L' ') || CursorPutChar(p, left, L'G') || CursorPutChar(p, left, L'M') ||
            CursorPutChar(p, left, L'T') || CursorPutChar(p, left, 0));
        break;
    }
    default:
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (bad) {
        // Some size checks above are only a lower bound: the log form lets 9 through but writes 19
        // characters and a zero. When a helper breaks off, the buffer is emptied so that no
        // partial text is taken for a result.
        if (size > 0) buffer[0] = 0;
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Timestamp::Format(std::wstring& text, int32_t form) const {
    wchar_t buffer[256];
    ZRN_Status st = Format(buffer, 256, form);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Reached only after success, so a failed call leaves the caller's text unchanged.
    text.assign(buffer);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Timestamp::Parse(const std::wstring& text, int32_t form) {
    return Parse(text.c_str(), text.size(), form);
}

ZRN_Status ZRN_Timestamp::Parse(const wchar_t* text, size_t length, int32_t form) {
    if (!text) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // Allows a caller to pass the size of a whole buffer: the text ends at its first zero
    // character.
    length = TextLength(text, length);
    ZRN_Status st;
    switch (form) {
    case ZRN_FORM_DATE: st = ParseDate9(text, length); break;
    case ZRN_FORM_LOG: st = ParseLog19(text, length); break;
    case ZRN_FORM_ISO_TIME: st = ParseIsoTime13(text, length); break;
    case ZRN_FORM_ISO_DATE_TIME: st = ParseIsoDateTime37(text, length); break;
    case ZRN_FORM_RFC1123: st = ParseHttp64(text, length); break;
    default: return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Timestamp::ParseDate9(const wchar_t* text, size_t length) {
    // Eight digits, yyyymmdd; characters after them are ignored.
    if (length < 8) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    int32_t year, month, day;
    if (!FixedDigits(text, 4, year) || !FixedDigits(text + 4, 2, month) || !FixedDigits(text + 6, 2, day))
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_year = year;
    m_month = month;
    m_day = day;
    // The form has no time, so the result is midnight.
    m_hour = m_minute = m_second = m_millisecond = 0;
    ZRN_Status st = ComputeDayOfWeek();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Digits alone do not make a date: 20230230 has eight of them but names no real day.
    if (!IsValid()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Timestamp::ParseLog19(const wchar_t* text, size_t length) {
    // The fields are filled in place, in text order. Those that a shorter text does not reach keep
    // the values they had.
    int32_t* const fields[6] = {&m_year, &m_month, &m_day, &m_hour, &m_minute, &m_second};
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    size_t pos = 0;
    m_millisecond = 0;
    for (int i = 0; i < 6; ++i) {
        if (pos >= length) break;  // the text may end after a complete number
        int32_t value;
        // A number cut short by the end of the text is an error, while a text that stops after a
        // full number is accepted.
        if (length - pos < static_cast<size_t>(widths[i]) || !FixedDigits(text + pos, widths[i], value))
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        *fields[i] = value;
        pos += widths[i];
        if (pos < length) ++pos;  // the separator, whatever it is
    }
    ZRN_Status st = ComputeDayOfWeek();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (!IsValid()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    return ZRN_STATUS_OK;
}

// Shared by both ISO readers. It advances the caller's cursor, and it leaves the millisecond alone
// when there is no fraction, so callers set it to 0 first.
ZRN_Status ZRN_Timestamp::ParseClockAndZone(const wchar_t*& p, size_t& left) {
    if (ReadDigits(p, left, 2, 2, m_hour) || CursorExpectChar(p, left, L':') ||
        ReadDigits(p, left, 2, 2, m_minute) || CursorExpectChar(p, left, L':') || ReadDigits(p, left, 2, 2, m_second))
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    if (left > 0 && *p == L'.') {
        ++p;
        --left;
        int64_t fraction = 0, scale = 1;
        int digits = 0;
        while (left > 0 && IsDigit(*p)) {
            // Ten digits are read; finer digits cannot change the millisecond and are passed over.
            if (digits < 10) {
                fraction = fraction * 10 + (*p - L'0');
                scale *= 10;
                ++digits;
            }
            ++p;
            --left;
        }
        // Adding half the scale rounds to the nearest millisecond: .1236 is (1236000 + 5000) /
        // 10000 = 124. Ten digits times 1000 stay well within 64 bits. A point without digits
        // counts as 0.
        int64_t ms = digits == 0 ? 0 : (fraction * 1000 + scale / 2) / scale;
        if (ms > 999) ms = 999;  // .9995 and above stay within the second they name
        m_millisecond = static_cast<int32_t>(ms);
    }
    if (left > 0) {
        if (*p == L'Z') return ZRN_STATUS_OK;
        if (*p == L'+' || *p == L'-') {
            ++p;
            --left;
        }
        int32_t zoneHour, zoneMinute;
        if (ReadDigits(p, left, 2, 2, zoneHour) || CursorExpectChar(p, left, L':') ||
            ReadDigits(p, left, 2, 2, zoneMinute))
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Timestamp::ParseIsoTime13(const wchar_t* text, size_t length) {
    if (length < 8) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // The date fields become 0, which is no valid date, so only the time part of the result is
    // usable.
    SetAll(0);
    const wchar_t* p = text;
    size_t left = length;
    ZRN_Status st = ParseClockAndZone(p, left);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Timestamp::ParseIsoDateTime37(const wchar_t* text, size_t length) {
    // 19 characters are the shortest full form, yyyy-mm-ddThh:mm:ss.
    if (length < 19) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    SetAll(0);
    const wchar_t* p = text;
    size_t left = length;
    bool negative = false;
    // A leading minus belongs to the year, so it is taken off before the search for the minus that
    // ends the year.
    if (*p == L'-') {
        negative = true;
        ++p;
        --left;
    }
    // The year runs to the next "-"; it must be digits (at most nine, so it fits).
    int32_t year = 0;
    int digits = 0;
    while (left > 0 && *p != L'-') {
        // The count stops at nine digits: 999999999 still fits 32 bits, a tenth digit might not.
        if (!IsDigit(*p) || ++digits > 9) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        year = year * 10 + (*p - L'0');
        ++p;
        --left;
    }
    m_year = negative ? -year : year;
    if (CursorExpectChar(p, left, L'-') || ReadDigits(p, left, 2, 2, m_month) || CursorExpectChar(p, left, L'-') ||
        ReadDigits(p, left, 2, 2, m_day) || CursorExpectChar(p, left, L'T'))
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    ZRN_Status st = ParseClockAndZone(p, left);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = ComputeDayOfWeek();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Reads the three date layouts of HTTP, told apart by the fourth character: a space, a comma or
// another letter of a full day name. Values are collected in locals and stored only at the end, so
// a text that does not match leaves the object unchanged.
ZRN_Status ZRN_Timestamp::ParseHttp64(const wchar_t* text, size_t length) {
    if (length < 4) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    int32_t day, month, year, hour, minute, second, weekday;
    const wchar_t* time;  // hh:mm:ss, colons passed over
    auto readTime = [&](const wchar_t* t) {
        return FixedDigits(t, 2, hour) && FixedDigits(t + 3, 2, minute) && FixedDigits(t + 6, 2, second);
    };
    if (text[3] == L' ') {
        // asctime: Sun Nov  6 08:49:37 1994
        if (length < 24) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        weekday = FindName(text, g_dayNames, 7, 3);
        month = FindName(text + 4, g_monthNames, 12, 3);
        if (month < 0) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        int32_t units;
        if (!FixedDigits(text + 9, 1, units)) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        // asctime pads a one-digit day with a space, so only the units place must be a digit.
        if (text[8] == L' ') {
            day = units;
        } else {
            if (!FixedDigits(text + 8, 2, day)) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
        time = text + 11;
        if (text[10] != L' ' || text[19] != L' ') return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        if (!readTime(time) || !FixedDigits(text + 20, 4, year)) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    } else if (text[3] == L',') {
        // RFC 1123: Sun, 06 Nov 1994 08:49:37 GMT
        if (length < 29) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        weekday = FindName(text, g_dayNames, 7, 3);
        if (text[4] != L' ' || text[16] != L' ' || text[25] != L' ') return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        month = FindName(text + 8, g_monthNames, 12, 3);
        if (month < 0 || !FixedDigits(text + 5, 2, day) || !FixedDigits(text + 12, 4, year) || !readTime(text + 17))
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        // Nothing may follow the zone name, so the length must be exactly 29.
        if (length != 29 || std::wcsncmp(text + 26, L"GMT", 3) != 0) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    } else {
        // RFC 850: Sunday, 06-Nov-94 08:49:37 GMT. The shortest day name has six letters.
        if (length < 30) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        size_t pos = 6;
        // The first six letters are enough to tell the full names apart; the loop below then walks
        // over the rest of the longer ones.
        weekday = FindName(text, g_fullDayNames, 7, 6);
        if (weekday >= 0) {
            const wchar_t* name = g_fullDayNames[weekday];
            while (name[pos] != 0 && pos < length && text[pos] == name[pos]) ++pos;
        }
        const wchar_t* p = text + pos;
        // What follows the day name has a fixed length: comma, space, dd-Mon-yy, space, hh:mm:ss,
        // space and GMT are 24 characters, which makes the fixed offsets below readable.
        if (length - pos != 24) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        if (p[0] != L',' || p[1] != L' ' || p[11] != L' ' || p[20] != L' ')
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        month = FindName(p + 5, g_monthNames, 12, 3);
        int32_t shortYear;
        if (month < 0 || !FixedDigits(p + 2, 2, day) || !FixedDigits(p + 9, 2, shortYear) || !readTime(p + 12))
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        if (std::wcsncmp(p + 21, L"GMT", 3) != 0) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        // Two-digit years 00 to 70 become 2000 to 2070, and 71 to 99 become 1971 to 1999.
        year = shortYear < 71 ? 2000 + shortYear : 1900 + shortYear;
    }
    m_year = year;
    // FindName counts from 0, the month field from 1.
    m_month = month + 1;
    m_day = day;
    // Taken from the text without comparing it to the date. An unknown name leaves -1, and
    // GetDayName then computes the weekday itself.
    m_dayOfWeek = weekday;
    m_hour = hour;
    m_minute = minute;
    m_second = second;
    m_millisecond = 0;
    return ZRN_STATUS_OK;
}
