/*
 * Writes zones and single rules as POSIX time zone text and reads them back. The Put and Read
 * helpers share a position and a count of characters left, both passed by reference, so each goes
 * on where the one before stopped. FormatPosix strings the writers together as standard name,
 * offset, daylight name and the two rules, and SetPosixString reads in the same order, storing
 * fields as it goes. ReadRule ties both sides together: it writes what it has read and accepts the
 * rule only if that reads back the same.
 */
#include <cwchar>
#include "core/DayOfWeek.h"
#include "core/LogSite.h"
#include "core/TextCursor.h"
#include "properties/TimeZone.h"

ZRN_SOURCE_FILE();

namespace {

// Holds the longest text of a valid zone: two short names, two offsets and two rules whose times
// carry hours of any size with minutes and seconds.
constexpr size_t kLongestPosixText = 160;
// The largest number read from a text. A text is read only when what it says is what the zone
// holds, so that the text written back says it again: a larger number is refused, not cut.
constexpr int64_t kNumberCap = 1000000000;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

int32_t ClampInt32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// ---- writing ----

ZRN_Status PutNumber(wchar_t*& p, size_t& left, int64_t value) {
    if (value < 0) {
        if (CursorPutChar(p, left, L'-') != ZRN_STATUS_OK) return ZRN_STATUS_OPERATION_FAILED;
        value = -value;
    }
    // The digits come out lowest first, so they are collected here and written backwards. The loop
    // runs at least once so that 0 is written as "0"; a 64-bit number has at most 19 digits, so
    // the array is large enough.
    wchar_t digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 24);
    while (n > 0)
        if (CursorPutChar(p, left, digits[--n]) != ZRN_STATUS_OK) return ZRN_STATUS_OPERATION_FAILED;
    return ZRN_STATUS_OK;
}

// The value must lie in 0 to 99, as a larger one would give a character that is no digit;
// PutOffset passes remainders of 60.
ZRN_Status PutTwoDigits(wchar_t*& p, size_t& left, int64_t value) {
    if (CursorPutChar(p, left, static_cast<wchar_t>(L'0' + value / 10)) != ZRN_STATUS_OK) return ZRN_STATUS_OPERATION_FAILED;
    return CursorPutChar(p, left, static_cast<wchar_t>(L'0' + value % 10));
}

// [-]h[h][:mm[:ss]] of a count of seconds.
ZRN_Status PutOffset(wchar_t*& p, size_t& left, int64_t seconds) {
    // The sign is taken off first so that the division and remainders below work on a positive
    // count: -12600 is written as "-3:30".
    if (seconds < 0) {
        if (CursorPutChar(p, left, L'-') != ZRN_STATUS_OK) return ZRN_STATUS_OPERATION_FAILED;
        seconds = -seconds;
    }
    const int64_t hours = seconds / 3600, minutes = (seconds / 60) % 60, secs = seconds % 60;
    if (PutNumber(p, left, hours) != ZRN_STATUS_OK) return ZRN_STATUS_OPERATION_FAILED;
    // Seconds cannot stand without minutes, so 3605 is written as "1:00:05" although its minutes
    // are 0.
    if (minutes != 0 || secs != 0) {
        if (CursorPutChar(p, left, L':') != ZRN_STATUS_OK || PutTwoDigits(p, left, minutes) != ZRN_STATUS_OK)
            return ZRN_STATUS_OPERATION_FAILED;
    }
    if (secs != 0) {
        if (CursorPutChar(p, left, L':') != ZRN_STATUS_OK || PutTwoDigits(p, left, secs) != ZRN_STATUS_OK)
            return ZRN_STATUS_OPERATION_FAILED;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status PutText(wchar_t*& p, size_t& left, const std::wstring& text) {
    for (wchar_t c : text)
        if (CursorPutChar(p, left, c) != ZRN_STATUS_OK) return ZRN_STATUS_OPERATION_FAILED;
    return ZRN_STATUS_OK;
}

// One rule without terminator. dayOfMonth writes a type-1 rule as M<month>.<day>.<weekday>, the
// form the table reader takes back unchanged; otherwise type 1 is written as the week of its day.
ZRN_Status PutRule(wchar_t*& p, size_t& left, int32_t type, const ZRN_Timestamp& rule, bool dayOfMonth) {
    ZRN_Status st = ZRN_STATUS_OK;
    if (type == 1 || type == 2) {
        int32_t week = rule.m_day;
        // Days 1 to 7 give week 1 and days 29 to 31 give week 5; day 15 gives 14 / 7 + 1 = 3.
        if (type == 1 && !dayOfMonth) week = (rule.m_day - 1) / 7 + 1;
        int32_t weekday = rule.m_dayOfWeek;
        // IsTimeZoneRuleValid does not check the weekday of a type-1 rule, so one outside 0 to 6
        // is derived from the date instead.
        if (weekday < 0 || weekday > 6) DayOfWeek(rule.m_year, rule.m_month, rule.m_day, weekday);
        // A status other than 0 counts as true, so the chain stops at the first piece that does
        // not fit.
        if (CursorPutChar(p, left, L'M') || PutNumber(p, left, rule.m_month) || CursorPutChar(p, left, L'.') ||
            PutNumber(p, left, week) || CursorPutChar(p, left, L'.') || PutNumber(p, left, weekday))
            st = ZRN_STATUS_OPERATION_FAILED;
    } else if (type == 3) {
        st = PutNumber(p, left, rule.m_day);
    } else {
        if (CursorPutChar(p, left, L'J') || PutNumber(p, left, rule.m_day)) st = ZRN_STATUS_OPERATION_FAILED;
    }
    if (st != ZRN_STATUS_OK) return st;
    // 2:00:00 is the POSIX default and is left out; ReadRuleFields puts it back. Milliseconds have
    // no place in the text and are dropped.
    if (rule.m_hour != 2 || rule.m_minute != 0 || rule.m_second != 0) {
        // Going through a count of seconds carries excess minutes into hours: hour 1 with minute
        // 90 is 9000 seconds and becomes "/2:30".
        const int64_t seconds = int64_t(rule.m_hour) * 3600 + int64_t(rule.m_minute) * 60 + rule.m_second;
        if (CursorPutChar(p, left, L'/') || PutOffset(p, left, seconds)) return ZRN_STATUS_OPERATION_FAILED;
    }
    return ZRN_STATUS_OK;
}

// ---- reading ----

bool AtEnd(size_t left) { return left == 0; }

// At least one digit, and no more than the cap.
ZRN_Status ReadNumber(const wchar_t*& p, size_t& left, int minimumDigits, int64_t& value) {
    // The cap is tested after each digit, so the value stays far below the 64-bit limit however
    // long the run of digits is. Leading zeros count towards the minimum. The position has moved
    // past the digits read even when the result is a failure.
    value = 0;
    int digits = 0;
    while (left > 0 && IsDigit(*p)) {
        value = value * 10 + (*p - L'0');
        if (value > kNumberCap) return ZRN_STATUS_OPERATION_FAILED;
        ++p;
        --left;
        ++digits;
    }
    return digits >= minimumDigits ? ZRN_STATUS_OK : ZRN_STATUS_OPERATION_FAILED;
}

// Without brackets a name ends at the first digit or sign, because the offset starts there: "EST5"
// gives "EST". Brackets let digits and signs belong to the name, so "<-03>3" gives "-03". A name
// above the maximum is not cut to fit: its remaining letters stay unread, and the closing bracket
// or number expected next is not found.
ZRN_Status ReadName(const wchar_t*& p, size_t& left, size_t maximum, std::wstring& name) {
    name.clear();
    if (left > 0 && *p == L'<') {
        ++p;
        --left;
        while (left > 0 && name.size() < maximum &&
               (IsAsciiLetter(*p) || IsDigit(*p) || *p == L'+' || *p == L'-' || *p > 126)) {
            name.push_back(*p++);
            --left;
        }
        if (!name.empty() && CursorExpectChar(p, left, L'>') != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        return ZRN_STATUS_OK;
    }
    while (left > 0 && name.size() < maximum && (IsAsciiLetter(*p) || *p > 126)) {
        name.push_back(*p++);
        --left;
    }
    return ZRN_STATUS_OK;
}

// [sign] hours [":" minutes [":" seconds]], minutes and seconds of at least two digits.
ZRN_Status ReadOffset(const wchar_t*& p, size_t& left, bool signAllowed, int64_t& seconds) {
    int64_t sign = 1;
    if (signAllowed && left > 0 && (*p == L'+' || *p == L'-')) {
        if (*p == L'-') sign = -1;
        ++p;
        --left;
    }
    int64_t hours = 0, minutes = 0, secs = 0;
    if (ReadNumber(p, left, 1, hours) != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    if (left > 0 && *p == L':') {
        ++p;
        --left;
        if (ReadNumber(p, left, 2, minutes) != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        if (left > 0 && *p == L':') {
            ++p;
            --left;
            if (ReadNumber(p, left, 2, secs) != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
    }
    // The sign covers the whole sum, so "-3:30" is -12600 and not -3 hours plus 30 minutes.
    // Minutes and seconds may exceed 59: "1:90" gives 9000. With each part capped at 1000000000
    // the sum fits easily in 64 bits.
    seconds = sign * (hours * 3600 + minutes * 60 + secs);
    return ZRN_STATUS_OK;
}

// An offset as the zone keeps it, in whole minutes: one with seconds, or of more minutes than 32
// bits hold, would not be written back as it was read.
ZRN_Status ReadMinutes(const wchar_t*& p, size_t& left, int32_t& minutes) {
    int64_t seconds = 0;
    if (ReadOffset(p, left, true, seconds) != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    // "5:30:15" is 19815 seconds, which leaves 15 over a whole minute and is refused; "5:30" gives
    // 330 minutes.
    if (seconds % 60 != 0 || seconds / 60 > INT32_MAX || seconds / 60 < INT32_MIN) {
        ZRN_LOG(ZRN_LOG_ERROR, L"TimeZone - Offset of %lld seconds is no whole number of minutes a zone holds",
                static_cast<long long>(seconds));
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    minutes = static_cast<int32_t>(seconds / 60);
    return ZRN_STATUS_OK;
}

// The first character picks the form: M for type 2, J for type 4, and otherwise a plain day number
// for type 3. Type 1 never comes out of reading. The rule is cleared first, so it has lost its old
// value even when reading fails.
ZRN_Status ReadRuleFields(const wchar_t*& p, size_t& left, int32_t& type, ZRN_Timestamp& rule) {
    rule.m_year = rule.m_month = rule.m_day = rule.m_dayOfWeek = 0;
    rule.m_hour = rule.m_minute = rule.m_second = rule.m_millisecond = 0;
    int64_t a = 0, b = 0, c = 0;
    if (left > 0 && *p == L'M') {
        ++p;
        --left;
        if (ReadNumber(p, left, 1, a) || CursorExpectChar(p, left, L'.') || ReadNumber(p, left, 1, b) ||
            CursorExpectChar(p, left, L'.') || ReadNumber(p, left, 1, c))
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        type = 2;
        // Month, week and weekday are stored as read; their ranges are for IsTimeZoneRuleValid to
        // judge, which refuses a month of 13. The clamp cuts nothing here, because kNumberCap lies
        // below INT32_MAX.
        rule.m_month = ClampInt32(a);
        rule.m_day = ClampInt32(b);
        rule.m_dayOfWeek = ClampInt32(c);
    } else if (left > 0 && *p == L'J') {
        ++p;
        --left;
        if (ReadNumber(p, left, 1, a) || a < 1 || a > 365) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        type = 4;
        rule.m_day = ClampInt32(a);
    } else {
        // Text that starts with neither letter also ends up here and fails for want of a digit.
        // Day 0 is allowed, unlike in the J form, since this count starts at zero.
        if (ReadNumber(p, left, 1, a) || a > 365) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        type = 3;
        rule.m_day = ClampInt32(a);
    }
    // 7200 seconds is 2:00:00, the time of a rule that names none.
    int64_t seconds = 7200;
    if (left > 0 && *p == L'/') {
        ++p;
        --left;
        if (ReadOffset(p, left, false, seconds) != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // Hours are not reduced to a day: "/50" is 180000 seconds and is kept as hour 50, which
    // ComputeTransitionDate later splits into two days and 2:00.
    rule.m_hour = ClampInt32(seconds / 3600);
    rule.m_minute = ClampInt32((seconds / 60) % 60);
    rule.m_second = ClampInt32(seconds % 60);
    return ZRN_STATUS_OK;
}

// Compares what the text can carry; year and milliseconds are left out.
bool SameRule(int32_t typeA, const ZRN_Timestamp& a, int32_t typeB, const ZRN_Timestamp& b) {
    return typeA == typeB && a.m_month == b.m_month && a.m_day == b.m_day && a.m_dayOfWeek == b.m_dayOfWeek &&
           a.m_hour == b.m_hour && a.m_minute == b.m_minute && a.m_second == b.m_second;
}

// A rule, taken only when the text that the writer makes of it reads back to the same rule: what
// reads writes back unchanged, whatever ranges the reader and the writer come to take.
ZRN_Status ReadRule(const wchar_t*& p, size_t& left, int32_t& type, ZRN_Timestamp& rule) {
    // type and rule are written before the check below, so a caller that must keep its old values
    // on failure passes local variables, as SetPosixString does.
    ZRN_Status status = ReadRuleFields(p, left, type, rule);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    wchar_t written[kLongestPosixText];
    wchar_t* end = written;
    size_t room = kLongestPosixText;
    int32_t backType = 0;
    ZRN_Timestamp back;
    if (PutRule(end, room, type, rule, true) == ZRN_STATUS_OK) {
        const wchar_t* q = written;
        size_t length = static_cast<size_t>(end - written);
        // The written text must be used up completely, and the rules are compared, not the texts.
        // "M3.2.0/1:90" therefore passes: it is written as "M3.2.0/2:30", which reads back to the
        // same rule.
        if (ReadRuleFields(q, length, backType, back) == ZRN_STATUS_OK && length == 0 &&
            SameRule(type, rule, backType, back))
            return ZRN_STATUS_OK;
    }
    ZRN_LOG(ZRN_LOG_ERROR, L"TimeZone - Rule of type %d does not read back as written", static_cast<int>(type));
    return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
}

}  // namespace

std::wstring MakePosixName(const std::wstring& name) {
    std::wstring result;
    if (name.size() > 3) {
        std::vector<std::wstring> words;
        size_t start = 0;
        while (start < name.size()) {
            size_t end = name.find(L' ', start);
            if (end == std::wstring::npos) end = name.size();
            // Skipping the empty pieces between repeated spaces ensures that each word has a first
            // character to take below.
            if (end > start) words.push_back(name.substr(start, end - start));
            start = end + 1;
        }
        // Fewer than three words would give too short a set of initials, so such names go to the
        // fallback. Words that start with a digit or sign add nothing.
        if (words.size() >= 3) {
            for (const std::wstring& word : words)
                if (IsAsciiLetter(word[0]) || word[0] > 127) result.push_back(word[0]);
        }
    }
    // Digits, signs and commas would end an unquoted name, so a name that has them is put in
    // brackets if the brackets allow its characters: "UTC+03" becomes "<UTC+03>". Otherwise its
    // first three characters are used: "a,b,c" is cut to "a,b" and ends as "a_b".
    if (result.empty()) {
        bool special = false, plain = true;
        for (wchar_t c : name) {
            if (c == L'+' || c == L',' || c == L'-' || IsDigit(c)) special = true;
            if (!(IsAsciiLetter(c) || IsDigit(c) || c == L'+' || c == L'-')) plain = false;
        }
        if (!special) {
            result = name.substr(0, 10);
        } else if (plain) {
            // Eight characters and two brackets make ZRN_MAX_POSIX_NAME, so the cut in FormatPosix
            // cannot remove the closing bracket. Returning here also spares the digits and signs
            // from being replaced below.
            return L"<" + name.substr(0, 8) + L">";
        } else {
            result = name.substr(0, 3);
        }
    }
    // SetPosixString refuses a text that begins with a colon.
    if (!result.empty() && result[0] == L':') result[0] = L'_';
    // Replaces what would end an unquoted name. POSIX names have at least three characters, so the
    // result is then padded: "AB" gives "AB_" and an empty name "___".
    for (wchar_t& c : result)
        if (c == L'+' || c == L',' || c == L'-' || IsDigit(c)) c = L'_';
    while (result.size() < 3) result.push_back(L'_');
    return result;
}

ZRN_Status FormatPosixRule(wchar_t* buffer, size_t size, int32_t ruleType, const ZRN_Timestamp& rule) {
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (ruleType < 1 || ruleType > 4) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    wchar_t* p = buffer;
    size_t left = size;
    if (PutRule(p, left, ruleType, rule, true) != ZRN_STATUS_OK || CursorPutChar(p, left, 0) != ZRN_STATUS_OK) {
        // A failure leaves an empty string instead of half a rule; with size 0 there is no
        // character to write to.
        if (size > 0) buffer[0] = 0;
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ParsePosixRule(const wchar_t* text, size_t length, int32_t& ruleType, ZRN_Timestamp& rule) {
    if (!text && length > 0) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const wchar_t* p = text;
    // length is an upper limit, and a zero character ends the text earlier. A null text with
    // length 0 leaves the count at 0, so it is not read through and fails as an empty rule.
    size_t left = 0;
    while (left < length && text[left] != 0) ++left;
    ZRN_Status status = ReadRule(p, left, ruleType, rule);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TimeZone::FormatPosix(wchar_t* buffer, size_t size, int32_t mode) const {
    if (!IsValid()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (mode != 0 && mode != 1) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (size < ZRN_POSIX_BUFFER) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    wchar_t* p = buffer;
    size_t left = size;
    // The bias has the same sense as a POSIX offset, so it is written without a change of sign:
    // 480 gives "PST8". The sum is made in 64 bits before it is turned into seconds.
    bool ok = PutText(p, left, MakePosixName(m_standardName).substr(0, ZRN_MAX_POSIX_NAME)) == ZRN_STATUS_OK &&
              PutOffset(p, left, (int64_t(m_bias) + m_standardBias) * 60) == ZRN_STATUS_OK;
    // These are the zone's own rules; per-year entries do not appear in the text. Without usable
    // rules mode 0 writes the same as mode 1.
    if (ok && mode == 0 && HasDaylightRules()) {
        ok = PutText(p, left, MakePosixName(m_daylightName).substr(0, ZRN_MAX_POSIX_NAME)) == ZRN_STATUS_OK;
        // -60 is the POSIX default of one hour ahead and is left out, as in
        // "PST8PDT,M3.2.0,M11.1.0"; SetPosixString restores it when a comma directly follows the
        // daylight name.
        if (ok && m_daylightBias != -60) ok = PutOffset(p, left, int64_t(m_daylightBias) * 60) == ZRN_STATUS_OK;
        ok = ok && CursorPutChar(p, left, L',') == ZRN_STATUS_OK &&
             PutRule(p, left, m_daylightRuleType, m_daylightDate, false) == ZRN_STATUS_OK &&
             CursorPutChar(p, left, L',') == ZRN_STATUS_OK &&
             PutRule(p, left, m_standardRuleType, m_standardDate, false) == ZRN_STATUS_OK;
    }
    if (!ok || CursorPutChar(p, left, 0) != ZRN_STATUS_OK) {
        buffer[0] = 0;
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TimeZone::GetPosixString(std::wstring& text, int32_t mode) const {
    wchar_t buffer[kLongestPosixText];
    ZRN_Status status = FormatPosix(buffer, kLongestPosixText, mode);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    text = buffer;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TimeZone::SetPosixString(const wchar_t* text, int32_t mode) {
    if (mode != 0 && mode != 1) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (!text) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    size_t left = std::wcslen(text);
    // The shortest text is a name of three characters and a single digit, such as "UTC0".
    if (left < 4) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // ":characters" is the form whose meaning POSIX leaves to each system.
    if (text[0] == L':') return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const wchar_t* p = text;
    std::wstring name;
    ZRN_Status status = ReadName(p, left, ZRN_MAX_NAME, name);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    m_standardName = name;
    int32_t minutes = 0;
    status = ReadMinutes(p, left, minutes);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    m_bias = minutes;
    // The text holds just the sum of bias and standard bias, and m_bias takes all of it: a zone
    // written with 450 and 30 comes back with 480 and 0.
    m_standardBias = 0;
    m_daylightBias = 0;
    // Type 0 must be set before the early returns below; otherwise the rules of the previous zone
    // would stay in force. The old dates remain in their fields but are not used under type 0.
    m_standardRuleType = 0;
    m_daylightRuleType = 0;
    m_dynamicDst.reset();
    // Mode 1 ignores whatever follows the standard offset and leaves the daylight name as it was.
    if (AtEnd(left) || mode == 1) return ZRN_STATUS_OK;

    status = ReadName(p, left, ZRN_MAX_NAME, name);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    m_daylightName = name;
    if (!AtEnd(left) && *p == L',') {
        m_daylightBias = -60;
    } else {
        status = ReadMinutes(p, left, minutes);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        m_daylightBias = minutes;
    }
    if (AtEnd(left) || *p != L',') return ZRN_STATUS_OK;  // no rules: no daylight time

    ZRN_Timestamp rule;
    int32_t type = 0;
    if (CursorExpectChar(p, left, L',') != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    // The first rule is the start of daylight time and the second its end, the order in which
    // FormatPosix writes them.
    status = ReadRule(p, left, type, rule);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    m_daylightDate = rule;
    m_daylightRuleType = type;
    // If reading fails from here on, the standard rule type is still 0, so HasDaylightRules
    // answers false although the daylight rule is already stored.
    if (CursorExpectChar(p, left, L',') != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    status = ReadRule(p, left, type, rule);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    m_standardDate = rule;
    m_standardRuleType = type;
    return ZRN_STATUS_OK;
}
