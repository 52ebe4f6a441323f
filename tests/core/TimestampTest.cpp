/*
 * Exercises date and time values: weekday calculation, bounded reading and writing of characters,
 * conversion of ZRN_Timestamp to and from text and bytes, calendar steps, and ZRN_Duration texts.
 * Make builds a timestamp, Text renders it and ExpectFields compares its fields, while a numeric
 * form argument picks the layout that the format and parse calls work on. Failing calls are
 * checked by status, by what they leave in their output and, in several tests, by the log lines a
 * LogCapture collects from its declaration onward. Two tests compare results with python3 and
 * date, so both programs must be installed.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>
#include "core/DayOfWeek.h"
#include "core/Duration.h"
#include "core/TextCursor.h"
#include "core/Timestamp.h"
#include "support/CommandCapture.h"
#include "support/LogCapture.h"

namespace {

// SetDate checks the date and clears the fields when it is bad. The time is stored straight into
// the members, so nothing here checks the ranges of h, mi, s or ms.
ZRN_Timestamp Make(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s, int32_t ms) {
    ZRN_Timestamp t;
    EXPECT_EQ(t.SetDate(y, mo, d), ZRN_STATUS_OK);
    t.m_hour = h;
    t.m_minute = mi;
    t.m_second = s;
    t.m_millisecond = ms;
    return t;
}

// The status of Format is dropped. The marker text makes a call that wrote nothing show up in the
// caller's comparison.
std::wstring Text(const ZRN_Timestamp& t, int32_t form) {
    std::wstring text = L"<unchanged>";
    t.Format(text, form);
    return text;
}

// The weekday is not compared here, so tests that depend on m_dayOfWeek check it on their own.
void ExpectFields(const ZRN_Timestamp& t, int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s,
                  int32_t ms) {
    EXPECT_EQ(t.m_year, y);
    EXPECT_EQ(t.m_month, mo);
    EXPECT_EQ(t.m_day, d);
    EXPECT_EQ(t.m_hour, h);
    EXPECT_EQ(t.m_minute, mi);
    EXPECT_EQ(t.m_second, s);
    EXPECT_EQ(t.m_millisecond, ms);
}

// Turns each char into one wchar_t without decoding, which is right for the ASCII output of the
// outside programs but not for multibyte text.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// getline drops the newline and yields no extra entry after a final one, so the number of lines
// can be compared with the number of samples.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(CoreTimestamp, DayOfWeekFollowsTheCalendarAndRejectsBadMonths) {
    LogCapture log;
    struct Row { int32_t y, m, d, weekday; };
    // Weekdays count from 0 for Sunday. Years zero and below follow the same calendar: from -1/1/1
    // to 1/1/1 is 365 + 366 = 731 days, which is 3 past whole weeks, so Monday 1 steps back to 5.
    const Row rows[] = {{2014, 9, 24, 3}, {1970, 1, 1, 4}, {2000, 2, 29, 2}, {2100, 3, 1, 1},
                        {1994, 11, 6, 0}, {1, 1, 1, 1},    {0, 12, 31, 0},  {-1, 1, 1, 5}};
    for (const auto& r : rows) {
        // 99 is no weekday, so a call that returned OK without storing a result would be noticed.
        int32_t w = 99;
        EXPECT_EQ(DayOfWeek(r.y, r.m, r.d, w), ZRN_STATUS_OK);
        EXPECT_EQ(w, r.weekday) << r.y << "-" << r.m << "-" << r.d;
    }
    int32_t w = 99;
    EXPECT_EQ(DayOfWeek(2014, 13, 1, w), ZRN_STATUS_INVALID_PARAMETER);
    // A bad month overwrites the result with -1 instead of leaving the 99 in place.
    EXPECT_EQ(w, -1);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_PARAMETER at DayOfWeek.cpp("), 1u);
}

TEST(CoreTimestamp, CursorHelpersStopAtTheirLimits) {
    wchar_t buffer[4];
    wchar_t* p = buffer;
    size_t left = 4;
    // The sign takes a place too: "-42" uses three of the four characters and leaves one.
    EXPECT_EQ(PutDecimal(p, left, -42), ZRN_STATUS_OK);
    EXPECT_EQ(left, 1u);
    // 17 needs two characters and one is left. The failed call must not move the cursor, because
    // the x written next has to land directly after "-42".
    EXPECT_EQ(PutDecimal(p, left, 17), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(CursorPutChar(p, left, L'x'), ZRN_STATUS_OK);
    EXPECT_EQ(CursorPutChar(p, left, L'y'), ZRN_STATUS_OPERATION_FAILED);
    // The helpers add no terminator, so the length is passed explicitly.
    EXPECT_EQ(std::wstring(buffer, 4), L"-42x");

    const wchar_t* text = L"12345:";
    const wchar_t* q = text;
    left = 6;
    int32_t v = -1;
    // The two numbers are the least and the most digits to take. Reading stops after 123 although
    // another digit follows.
    EXPECT_EQ(ReadDigits(q, left, 1, 3, v), ZRN_STATUS_OK);
    EXPECT_EQ(v, 123);
    EXPECT_EQ(ReadDigits(q, left, 3, 4, v), ZRN_STATUS_OPERATION_FAILED);  // only two digits left
    // Too few digits is a failure, yet the value read so far is stored and the cursor has moved on
    // to the colon.
    EXPECT_EQ(v, 45);
    // A mismatch consumes nothing, which is why the colon can still be matched by the next call.
    EXPECT_EQ(CursorExpectChar(q, left, L'-'), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(CursorExpectChar(q, left, L':'), ZRN_STATUS_OK);
    EXPECT_EQ(CursorExpectChar(q, left, L':'), ZRN_STATUS_OPERATION_FAILED);  // nothing left
}

TEST(CoreTimestamp, ValidityOrderAndNames) {
    ZRN_Timestamp t;
    EXPECT_FALSE(t.IsValid());
    EXPECT_EQ(t.m_dayOfWeek, -1);
    EXPECT_EQ(t.SetDate(2015, 2, 29), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(t.m_year, -1);
    EXPECT_EQ(t.SetDate(2016, 2, 29), ZRN_STATUS_OK);
    // A second of 60 is refused, so leap seconds cannot be stored. The valid date set just before
    // is lost with the failure.
    EXPECT_EQ(t.SetTime(23, 59, 60, 0), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(t.m_day, -1);  // every field cleared
    // 1900 divides by 100 but not by 400 and is no leap year, while 2000 divides by 400 and is
    // one. A month that does not exist has 0 days.
    EXPECT_EQ(ZRN_Timestamp::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(ZRN_Timestamp::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(ZRN_Timestamp::DaysInMonth(2000, 13), 0);

    ZRN_Timestamp a = Make(2014, 9, 24, 12, 0, 0, 0), b = a;
    b.m_millisecond = 1;
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a >= a);
    b = a;
    b.m_dayOfWeek = 5;  // no part in the order
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);

    EXPECT_STREQ(a.GetDayName(), L"Wed");
    EXPECT_STREQ(a.GetMonthName(), L"Sep");
    // The value -1 means not set and has the name worked out from the date. Another value outside
    // 0 to 6, such as the 9 below, gives the placeholder instead.
    a.m_dayOfWeek = -1;
    EXPECT_STREQ(a.GetDayName(), L"Wed");  // computed when unset
    a.m_dayOfWeek = 9;
    EXPECT_STREQ(a.GetDayName(), L"???");
    a.m_month = 0;
    EXPECT_STREQ(a.GetMonthName(), L"???");
}

TEST(CoreTimestamp, TextFormsWriteTheirLayouts) {
    struct Row { ZRN_Timestamp t; int32_t form; const wchar_t* text; };
    // Forms 13 and 37 add a fraction only when the milliseconds are not zero, and then with three
    // digits, so 7 becomes .007. Years below 1000 are padded to four digits.
    const Row rows[] = {
        {Make(2014, 9, 24, 8, 5, 3, 0), 9, L"20140924"},
        {Make(2014, 9, 24, 8, 5, 3, 0), 19, L"2014/09/24 08:05:03"},
        {Make(2014, 9, 24, 8, 5, 3, 0), 13, L"08:05:03Z"},
        {Make(2014, 9, 24, 8, 5, 3, 7), 13, L"08:05:03.007Z"},
        {Make(2014, 9, 24, 8, 5, 3, 7), 37, L"2014-09-24T08:05:03.007Z"},
        {Make(987, 1, 2, 0, 0, 0, 0), 37, L"0987-01-02T00:00:00Z"},
        {Make(1994, 11, 6, 8, 49, 37, 0), 64, L"Sun, 06 Nov 1994 08:49:37 GMT"},
    };
    for (const auto& r : rows) EXPECT_EQ(Text(r.t, r.form), r.text) << r.form;
}

TEST(CoreTimestamp, FormatChecksValidityRoomAndForm) {
    LogCapture log;
    ZRN_Timestamp t = Make(2014, 9, 24, 8, 5, 3, 0);
    // Exactly enough for form 19: 19 characters and the terminator.
    wchar_t small[20];
    EXPECT_EQ(t.Format(small, 8, 19), ZRN_STATUS_INVALID_PARAMETER);  // stated size
    // A visible character goes in first so that the check below proves the failed call stored a
    // terminator at the start.
    small[0] = L'x';
    EXPECT_EQ(t.Format(small, 19, 19), ZRN_STATUS_OPERATION_FAILED);  // no room for the terminator
    EXPECT_EQ(small[0], 0);                                             // an empty text
    EXPECT_EQ(t.Format(small, 20, 19), ZRN_STATUS_OK);
    EXPECT_EQ(t.Format(small, 20, 12), ZRN_STATUS_INVALID_PARAMETER);
    // The text would be 08:05:03Z, which fits in 13 places, but the required size depends on the
    // form and not on the value: with milliseconds the text has 13 characters and still needs a
    // terminator.
    EXPECT_EQ(t.Format(small, 13, 13), ZRN_STATUS_INVALID_PARAMETER);

    ZRN_Timestamp unset;
    std::wstring text = L"kept";
    EXPECT_EQ(unset.Format(text, 19), ZRN_STATUS_INVALID_CALL);
    // The validity check comes before any output, so the caller's string keeps its old content.
    EXPECT_EQ(text, L"kept");
    ZRN_Timestamp timeOnly;
    timeOnly.SetTime(1, 2, 3, 0);
    EXPECT_EQ(timeOnly.Format(text, 13), ZRN_STATUS_OK);  // form 13 needs only the time
    EXPECT_EQ(text, L"01:02:03Z");
    EXPECT_EQ(timeOnly.Format(text, 9), ZRN_STATUS_INVALID_CALL);
    EXPECT_GE(log.Count(L"ZRN_STATUS_INVALID_CALL at Timestamp.cpp("), 2u);
}

TEST(CoreTimestamp, LogFormReadsLenientlyButChecksDigitsAndValidity) {
    LogCapture log;
    ZRN_Timestamp t;
    EXPECT_EQ(t.Parse(L"2014-09-24T12:00:00", 19), ZRN_STATUS_OK);  // separators are not tested
    ExpectFields(t, 2014, 9, 24, 12, 0, 0, 0);
    EXPECT_EQ(t.m_dayOfWeek, 3);

    ZRN_Timestamp fresh;
    // The text may end after the date. The time fields are then not read, and here they are still
    // -1, which makes the whole value invalid.
    EXPECT_EQ(fresh.Parse(L"2014/09/24", 19), ZRN_STATUS_INVALID_PARAMETER);  // time still unset
    EXPECT_EQ(fresh.m_hour, -1);
    EXPECT_EQ(fresh.m_year, 2014);  // what was read stays

    ZRN_Timestamp earlier = Make(2000, 1, 1, 7, 8, 9, 10);
    EXPECT_EQ(earlier.Parse(L"2014/09/24", 19), ZRN_STATUS_OK);  // the time fields keep their values
    // The milliseconds are the exception: this form has no place for them, and the earlier 10
    // becomes 0.
    ExpectFields(earlier, 2014, 9, 24, 7, 8, 9, 0);

    const wchar_t* bad[] = {L"2014/9/24 12:00:00", L"20x4/09/24 12:00:00", L"2014/09/24 12:60:00",
                            L"2014/02/30 12:00:00"};
    for (const wchar_t* text : bad) {
        // A new object for each text matters, since time fields left from an earlier parse could
        // fill in for what a text fails to supply.
        ZRN_Timestamp x;
        EXPECT_EQ(x.Parse(text, 19), ZRN_STATUS_INVALID_PARAMETER) << text;
    }
}

TEST(CoreTimestamp, DateFormNeedsEightDigitsAndAValidDate) {
    ZRN_Timestamp t;
    EXPECT_EQ(t.Parse(L"20140924", 9), ZRN_STATUS_OK);
    // Unlike form 19, this form sets the time to midnight; the fields were -1 before the call.
    ExpectFields(t, 2014, 9, 24, 0, 0, 0, 0);
    EXPECT_EQ(t.m_dayOfWeek, 3);
    LogCapture log;
    struct Row { const wchar_t* text; ZRN_Status status; };
    // In order: one digit short, a letter O in place of a zero, month 13, and 31 September.
    const Row rows[] = {{L"2014092", ZRN_STATUS_INVALID_PARAMETER},
                        {L"2014O924", ZRN_STATUS_INVALID_PARAMETER},
                        {L"20141324", ZRN_STATUS_INVALID_PARAMETER},
                        {L"20140931", ZRN_STATUS_INVALID_PARAMETER}};
    for (const auto& r : rows) {
        ZRN_Timestamp x;
        EXPECT_EQ(x.Parse(r.text, 9), r.status) << r.text;
    }
}

TEST(CoreTimestamp, IsoFormsReadFractionsAndZones) {
    struct Row { const wchar_t* text; int32_t form; int32_t h, mi, s, ms; int32_t y, mo, d, weekday; };
    // The zone offset is read but not applied, so 12:00 with +02:00 stays 12:00. Fractions are
    // rounded to milliseconds: .0125 is 12.5 and gives 13, but .9999 stops at 999 and does not
    // carry into the seconds. Day and hour ranges are not checked: 30 February is kept as written,
    // and its weekday is that of 2 March, a Sunday. Form 13 sets the date and the weekday to 0.
    const Row rows[] = {
        {L"2014-09-24T12:00:00+02:00", 37, 12, 0, 0, 0, 2014, 9, 24, 3},
        {L"2014-09-24T12:00:00.5Z", 37, 12, 0, 0, 500, 2014, 9, 24, 3},
        {L"2014-09-24T12:00:00", 37, 12, 0, 0, 0, 2014, 9, 24, 3},
        {L"2014-09-24T12:00:00.123456-05:30", 37, 12, 0, 0, 123, 2014, 9, 24, 3},
        {L"2014-02-30T25:00:00Z", 37, 25, 0, 0, 0, 2014, 2, 30, 0},
        {L"-0044-03-15T10:00:00Z", 37, 10, 0, 0, 0, -44, 3, 15, 4},
        {L"08:05:03.0125Z", 13, 8, 5, 3, 13, 0, 0, 0, 0},
        {L"08:05:03.9999Z", 13, 8, 5, 3, 999, 0, 0, 0, 0},
        {L"08:05:03.1234567890123Z", 13, 8, 5, 3, 123, 0, 0, 0, 0},
        {L"08:05:03", 13, 8, 5, 3, 0, 0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        ZRN_Timestamp t;
        ASSERT_EQ(t.Parse(r.text, r.form), ZRN_STATUS_OK) << r.text;
        ExpectFields(t, r.y, r.mo, r.d, r.h, r.mi, r.s, r.ms);
        EXPECT_EQ(t.m_dayOfWeek, r.weekday) << r.text;
    }
}

TEST(CoreTimestamp, IsoFormsRejectBrokenTexts) {
    LogCapture log;
    struct Row { const wchar_t* text; int32_t form; ZRN_Status status; };
    // The status tells two kinds of failure apart: texts that end before the seconds give
    // INVALID_PARAMETER, while a wrong character, a year too large for 32 bits or an offset
    // without its colon gives OPERATION_FAILED.
    const Row rows[] = {
        {L"2014-13-01T00:00:00Z", 37, ZRN_STATUS_INVALID_PARAMETER},  // the month reaches the weekday
        {L"2014-09-24 12:00:00Z", 37, ZRN_STATUS_OPERATION_FAILED},
        {L"2014-09-24T12:00", 37, ZRN_STATUS_INVALID_PARAMETER},
        {L"20x4-09-24T12:00:00Z", 37, ZRN_STATUS_OPERATION_FAILED},
        {L"99999999999-09-24T12:00:00Z", 37, ZRN_STATUS_OPERATION_FAILED},
        {L"2014-09-24T12:00:00+0200", 37, ZRN_STATUS_OPERATION_FAILED},
        {L"12:00", 13, ZRN_STATUS_INVALID_PARAMETER},
        {L"12-00-00", 13, ZRN_STATUS_OPERATION_FAILED},
        {L"12:00:00Y", 13, ZRN_STATUS_OPERATION_FAILED},
    };
    for (const auto& r : rows) {
        ZRN_Timestamp t;
        EXPECT_EQ(t.Parse(r.text, r.form), r.status) << r.text;
    }
    ZRN_Timestamp t;
    EXPECT_EQ(t.Parse(L"2014-09-24T12:00:00Z", 5), ZRN_STATUS_INVALID_PARAMETER);  // no such form
    // Ten calls fail above and nine lines are asked for at the least, so the check does not fix
    // how many lines a single failure writes.
    EXPECT_GE(log.Count(L"at Timestamp.cpp("), std::size(rows));
}

TEST(CoreTimestamp, HttpFormReadsAllThreeLayouts) {
    struct Row { const wchar_t* text; int32_t y, mo, d, weekday; };
    // The weekday comes from the name in the text, not from the date: 1 January 2070 is a
    // Wednesday, yet the row with Thursday expects 4. A year of two digits changes century between
    // 70, read as 2070, and 71, read as 1971. The layout with the year last pads the day with a
    // space.
    const Row rows[] = {
        {L"Sun, 06 Nov 1994 08:49:37 GMT", 1994, 11, 6, 0},
        {L"Sunday, 06-Nov-94 08:49:37 GMT", 1994, 11, 6, 0},
        {L"Wednesday, 24-Sep-14 08:49:37 GMT", 2014, 9, 24, 3},
        {L"Thursday, 01-Jan-70 08:49:37 GMT", 2070, 1, 1, 4},
        {L"Friday, 01-Jan-71 08:49:37 GMT", 1971, 1, 1, 5},
        {L"Sun Nov  6 08:49:37 1994", 1994, 11, 6, 0},
        {L"Sun Nov 16 08:49:37 1994", 1994, 11, 16, 0},
        {L"Xyz Nov 16 08:49:37 1994", 1994, 11, 16, -1},  // unknown day name is no failure
    };
    for (const auto& r : rows) {
        ZRN_Timestamp t;
        ASSERT_EQ(t.Parse(r.text, 64), ZRN_STATUS_OK) << r.text;
        ExpectFields(t, r.y, r.mo, r.d, 8, 49, 37, 0);
        EXPECT_EQ(t.m_dayOfWeek, r.weekday) << r.text;
    }
}

TEST(CoreTimestamp, HttpFormRejectsBrokenTexts) {
    LogCapture log;
    // The first two layouts must end in exactly GMT: another zone, a suffix or a missing zone
    // fails. An unknown month name fails as well, although an unknown day name does not.
    const wchar_t* bad[] = {
        L"Sun, 06 Nov 1994 08:49:37 UTC", L"Sun, 06 Nov 1994 08:49:37 GMT+1", L"Sun, 06 Nox 1994 08:49:37 GMT",
        L"Sun, 06 Nov 1994 08:49:37",     L"Sun, 0x Nov 1994 08:49:37 GMT",   L"sun",
        L"Sunday, 06-Nov-94 08:49:37",    L"Sun Nox  6 08:49:37 1994",        L"Sun Nov  6 08:49:37 19x4",
    };
    for (const wchar_t* text : bad) {
        ZRN_Timestamp t;
        // Only failure is required here; the particular status is left open.
        EXPECT_NE(t.Parse(text, 64), ZRN_STATUS_OK) << text;
    }
}

TEST(CoreTimestamp, ByteFormsRoundTrip) {
    ZRN_Timestamp t = Make(2014, 9, 24, 12, 34, 56, 789);
    uint8_t packed[8];
    ASSERT_EQ(t.FormatBytes(packed, sizeof packed, 8), ZRN_STATUS_OK);
    // The milliseconds are stored high byte first. 0x79 holds two values: the upper half, 7, is
    // the top of the year 0x7DE and the lower half, 9, is the month.
    const uint8_t expected[8] = {0x03, 0x15, 56, 34, 12, 24, 0x79, 0xDE};  // 789 = 0x315, 2014 = 0x7DE
    EXPECT_EQ(0, memcmp(packed, expected, 8));
    ZRN_Timestamp back;
    ASSERT_EQ(back.ParseBytes(packed, sizeof packed, 8), ZRN_STATUS_OK);
    EXPECT_EQ(back, t);

    uint8_t seconds[4];
    ASSERT_EQ(t.FormatBytes(seconds, sizeof seconds, 4), ZRN_STATUS_OK);
    // This form is low byte first, the reverse of the packed one. The last byte is cast before
    // shifting because a value of 0x80 or more shifted by 24 does not fit a signed int.
    const uint32_t count = seconds[0] | seconds[1] << 8 | seconds[2] << 16 | static_cast<uint32_t>(seconds[3]) << 24;
    EXPECT_EQ(count, 1411562096u);
    ASSERT_EQ(back.ParseBytes(seconds, sizeof seconds, 4), ZRN_STATUS_OK);
    // Whole seconds are all this form carries, so the 789 milliseconds come back as 0.
    ExpectFields(back, 2014, 9, 24, 12, 34, 56, 0);
    EXPECT_EQ(back.m_dayOfWeek, 3);

    LogCapture log;
    EXPECT_EQ(t.FormatBytes(seconds, 3, 4), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(back.ParseBytes(packed, 7, 8), ZRN_STATUS_INVALID_PARAMETER);
    const uint8_t badMonth[8] = {0, 0, 0, 0, 0, 1, 0x7D, 0xDE};  // month 13
    EXPECT_EQ(back.ParseBytes(badMonth, 8, 8), ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Timestamp late = Make(2040, 1, 1, 0, 0, 0, 0);  // beyond the signed 32-bit count
    EXPECT_EQ(late.FormatBytes(seconds, 4, 4), ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Timestamp far = Make(5000, 1, 1, 0, 0, 0, 0);  // beyond the 12 bits of the packed year
    EXPECT_EQ(far.FormatBytes(packed, 8, 8), ZRN_STATUS_INVALID_PARAMETER);
    // 19 is a text form and is not accepted for bytes.
    EXPECT_EQ(back.ParseBytes(seconds, 4, 19), ZRN_STATUS_INVALID_PARAMETER);
}

TEST(CoreTimestamp, UtcSecondsAreReportedNotApplied) {
    LogCapture log;
    ZRN_Timestamp t;
    // A negative count reaches back before 1970: -1 is the last second of 1969.
    EXPECT_EQ(t.SetUtcSeconds(-1), ZRN_STATUS_OK);
    ExpectFields(t, 1969, 12, 31, 23, 59, 59, 0);
    EXPECT_EQ(log.Count(L"Corvane - UTC time set: 1969/12/31 23:59:59"), 1u);
    uint8_t now[4];
    // Writes the current time in the same four-byte form that ParseBytes reads. A year of 2024 or
    // later shows that the call with -1 did not change the clock being read.
    EXPECT_EQ(ZRN_Timestamp::GetUtcSeconds(now), ZRN_STATUS_OK);
    ZRN_Timestamp parsed;
    EXPECT_EQ(parsed.ParseBytes(now, 4, 4), ZRN_STATUS_OK);
    EXPECT_GE(parsed.m_year, 2024);
}

TEST(CoreTimestamp, CalendarArithmetic) {
    ZRN_Timestamp t = Make(2015, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(t.AddMinutes(-1), ZRN_STATUS_OK);
    ExpectFields(t, 2014, 12, 31, 23, 59, 0, 0);
    EXPECT_EQ(t.m_dayOfWeek, 3);
    t = Make(2014, 9, 24, 23, 0, 0, 0);
    // 1500 minutes are 25 hours; 23 + 25 = 48 hours, which is two full days on at midnight.
    EXPECT_EQ(t.AddMinutes(1500), ZRN_STATUS_OK);
    ExpectFields(t, 2014, 9, 26, 0, 0, 0, 0);
    t = Make(2014, 9, 24, 10, 0, 0, 0);
    EXPECT_EQ(t.AddMinutes(-4260), ZRN_STATUS_OK);  // 2 days 23 hours back
    ExpectFields(t, 2014, 9, 21, 11, 0, 0, 0);
    t = Make(2016, 2, 28, 0, 0, 0, 0);
    // The span crosses 29 February 2016, so 366 days are exactly one calendar year. The step back
    // crosses it again, hence three times 365 plus one.
    EXPECT_EQ(t.AddDays(366), ZRN_STATUS_OK);
    ExpectFields(t, 2017, 2, 28, 0, 0, 0, 0);
    EXPECT_EQ(t.AddDays(-365 * 3 - 1), ZRN_STATUS_OK);
    ExpectFields(t, 2014, 2, 28, 0, 0, 0, 0);
    EXPECT_EQ(t.m_dayOfWeek, 5);

    struct Nth { int32_t y, m, week, weekday, day; };
    // Week 5 means the last such weekday of the month: October 2014 has only four Sundays, so it
    // gives the 26th, while February 2016 really has a fifth Monday, the 29th.
    const Nth nth[] = {{2014, 3, 2, 0, 9}, {2014, 10, 5, 0, 26}, {2014, 11, 1, 0, 2}, {2016, 2, 5, 1, 29}};
    for (const auto& r : nth) {
        ZRN_Timestamp x = Make(2000, 1, 1, 2, 0, 0, 0);
        EXPECT_EQ(x.SetNthWeekday(r.y, r.m, r.week, r.weekday), ZRN_STATUS_OK);
        ExpectFields(x, r.y, r.m, r.day, 2, 0, 0, 0);  // the time stays
        EXPECT_EQ(x.m_dayOfWeek, r.weekday);
    }
    ZRN_Timestamp x;
    // With false, days count from 1 and 29 February is skipped: 31 + 28 = 59, so day 60 is 1 March
    // even in a leap year. With true, days count from 0 and include it, so 59 is 29 February in
    // 2016 and 1 March in 2015.
    EXPECT_EQ(x.SetDayOfYear(2016, 60, false), ZRN_STATUS_OK);
    EXPECT_EQ(x.m_month * 100 + x.m_day, 301);
    EXPECT_EQ(x.SetDayOfYear(2016, 59, true), ZRN_STATUS_OK);
    EXPECT_EQ(x.m_month * 100 + x.m_day, 229);
    EXPECT_EQ(x.SetDayOfYear(2015, 59, true), ZRN_STATUS_OK);
    EXPECT_EQ(x.m_month * 100 + x.m_day, 301);

    LogCapture log;
    EXPECT_EQ(x.SetNthWeekday(2014, 3, 6, 0), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(x.SetNthWeekday(2014, 3, 1, 7), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(x.SetNthWeekday(2014, 3, 0, 1), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(x.SetDayOfYear(2014, 0, false), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(x.SetDayOfYear(2014, 366, true), ZRN_STATUS_INVALID_PARAMETER);
    // Exactly one line for each of the five failures above.
    EXPECT_EQ(log.Count(L"at Timestamp.cpp("), 5u);
    log.Clear();
    EXPECT_EQ(x.SetNthWeekday(0, 3, 1, 0), ZRN_STATUS_INVALID_PARAMETER);  // invalid result: no log line
    EXPECT_EQ(x.m_year, -1);
    EXPECT_EQ(log.Count(L"at Timestamp.cpp("), 0u);
    ZRN_Timestamp unset;
    EXPECT_EQ(unset.AddDays(1), ZRN_STATUS_INVALID_CALL);  // nothing to step from
}

// Cross-check against an independent implementation: python's email.utils writes and reads RFC
// 1123 dates, and date(1) converts epoch seconds.
TEST(CoreTimestamp, Rfc1123AgreesWithPythonEmailUtils) {
    // The samples include 29 February 2000, a negative count and both ends of the signed 32-bit
    // range.
    const int64_t samples[] = {0, 784111777, 951782400, 1411562096, 1234567890, 2147483647, -1, -2147483647 - 1};
    std::string list;
    for (int64_t s : samples) list += std::to_string(s) + ",";
    std::string out;
    // The line break after the import is needed because Python does not allow a for statement
    // after a semicolon. usegmt makes it write GMT, which form 64 insists on.
    ASSERT_EQ(RunCommandCapture("/usr/bin/python3 -c 'import email.utils\nfor s in [" + list +
                                    "]: print(email.utils.formatdate(s, usegmt=True))'",
                                out),
              0);
    const std::vector<std::string> lines = Lines(out);
    // Stops the test here if the counts differ, because the loop indexes samples by line number.
    ASSERT_EQ(lines.size(), std::size(samples));
    for (size_t i = 0; i < lines.size(); ++i) {
        ZRN_Timestamp t;
        ASSERT_EQ(t.SetUtcSeconds(static_cast<int32_t>(samples[i])), ZRN_STATUS_OK);
        EXPECT_EQ(Text(t, 64), Widen(lines[i])) << samples[i];
        ZRN_Timestamp back;
        ASSERT_EQ(back.Parse(Widen(lines[i]), 64), ZRN_STATUS_OK);
        EXPECT_EQ(back, t) << lines[i];
    }

    // And the other way: python reads what we write.
    ZRN_Timestamp t = Make(2038, 1, 19, 3, 14, 7, 0);
    const std::wstring written = Text(t, 64);
    ASSERT_EQ(RunCommandCapture("/usr/bin/python3 -c 'import email.utils,calendar\nprint(calendar.timegm("
                                "email.utils.parsedate(\"" +
                                    std::string(written.begin(), written.end()) + "\")))'",
                                out),
              0);
    EXPECT_EQ(out, "2147483647\n");
}

TEST(CoreTimestamp, EpochSecondsAgreeWithDate) {
    const int64_t samples[] = {0, 86399, 951782400, 951868800, 1411562096, 2147483647, -86400, -2147483647 - 1};
    std::string input;
    // The @ tells date that the number is a count of seconds since 1970; it reads one such entry
    // per line.
    for (int64_t s : samples) input += "@" + std::to_string(s) + "\n";
    std::string out;
    ASSERT_EQ(RunCommandCapture("sh -c 'printf \"" + input + "\" | date -u -f - \"+%Y/%m/%d %H:%M:%S %w\"'", out), 0);
    const std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), std::size(samples));
    for (size_t i = 0; i < lines.size(); ++i) {
        ZRN_Timestamp t;
        ASSERT_EQ(t.SetUtcSeconds(static_cast<int32_t>(samples[i])), ZRN_STATUS_OK);
        // The %w of date also numbers weekdays from 0 for Sunday, so it can be compared directly.
        EXPECT_EQ(Text(t, 19) + L" " + std::to_wstring(t.m_dayOfWeek), Widen(lines[i])) << samples[i];
        uint8_t bytes[4];
        ASSERT_EQ(t.FormatBytes(bytes, 4, 4), ZRN_STATUS_OK);
        const int32_t back = static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                                  static_cast<uint32_t>(bytes[3]) << 24);
        EXPECT_EQ(back, samples[i]);
    }
}

TEST(CoreDuration, FormatWritesOnlyWhatIsSet) {
    struct Row { int32_t sign, y, mo, d, h, mi, s, ms; const wchar_t* text; };
    // Zero parts are left out, and T appears only before a time part. Parts are not converted into
    // larger ones: 14 months stay P14M. A sign of 0 prints as PT0S.
    const Row rows[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, L"PT0S"},         {1, 0, 0, 0, 1, 0, 1, 5, L"PT1H1.005S"},
        {1, 0, 0, 0, 0, 0, 1, 5, L"PT1.005S"},      {1, 0, 0, 0, 1, 0, 30, 0, L"PT1H30S"},
        {-1, 1, 2, 3, 0, 0, 0, 0, L"-P1Y2M3D"},     {1, 0, 0, 3, 0, 4, 0, 0, L"P3DT4M"},
        {1, 0, 0, 0, 0, 0, 0, 250, L"PT0.250S"},    {1, 0, 14, 0, 0, 0, 0, 0, L"P14M"},
    };
    for (const auto& r : rows) {
        ZRN_Duration d;
        d.m_sign = r.sign;
        d.m_years = r.y;
        d.m_months = r.mo;
        d.m_days = r.d;
        d.m_hours = r.h;
        d.m_minutes = r.mi;
        d.m_seconds = r.s;
        d.m_milliseconds = r.ms;
        std::wstring text;
        EXPECT_EQ(d.Format(text, 23), ZRN_STATUS_OK);
        EXPECT_EQ(text, r.text);
        if (r.sign != 0) {
            ZRN_Duration back;
            EXPECT_EQ(back.Parse(text, 23), ZRN_STATUS_OK);
            EXPECT_EQ(back, d) << text;
        }
    }
    ZRN_Duration d;
    std::wstring text = L"x";
    // An unknown form is no error here: the call succeeds and empties the string.
    EXPECT_EQ(d.Format(text, 22), ZRN_STATUS_OK);
    EXPECT_EQ(text, L"");
    wchar_t small[3];
    LogCapture log;
    // A size of 2 is refused at once, while 3 passes that check and then runs out, since PT0S
    // needs five places with its terminator.
    EXPECT_EQ(d.Format(small, 2, 23), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(d.Format(small, 3, 23), ZRN_STATUS_OPERATION_FAILED);
}

TEST(CoreDuration, ParseReadsComponentsAndRejectsTheRest) {
    ZRN_Duration d;
    ASSERT_EQ(d.Parse(L"PT1H30S", 23), ZRN_STATUS_OK);
    ZRN_Duration expected;
    expected.Set(1, 0, 30, 0, 1);
    EXPECT_EQ(d, expected);
    // Half a millisecond is rounded up to 1, and the minus is kept in m_sign and not in the parts.
    ASSERT_EQ(d.Parse(L"-PT0.0005S", 23), ZRN_STATUS_OK);
    EXPECT_EQ(d.m_sign, -1);
    EXPECT_EQ(d.m_milliseconds, 1);
    // The letter M means months before the T and minutes after it.
    ASSERT_EQ(d.Parse(L"P1M2DT3M", 23), ZRN_STATUS_OK);
    EXPECT_EQ(d.m_months, 1);
    EXPECT_EQ(d.m_days, 2);
    EXPECT_EQ(d.m_minutes, 3);
    ZRN_Duration kept = d;
    EXPECT_EQ(d.Parse(L"garbage", 7), ZRN_STATUS_OK);  // another form changes nothing
    EXPECT_EQ(d, kept);

    LogCapture log;
    struct Row { const wchar_t* text; ZRN_Status status; bool logged; };
    // A unit letter that is unknown or on the wrong side of the T fails without a log line. A
    // number without a unit, a wrong first letter, a text that is too short and a number too large
    // for 32 bits are logged.
    const Row rows[] = {
        {L"P1W", ZRN_STATUS_OPERATION_FAILED, false},    {L"PT1D", ZRN_STATUS_OPERATION_FAILED, false},
        {L"P1H", ZRN_STATUS_OPERATION_FAILED, false},    {L"PT12", ZRN_STATUS_OPERATION_FAILED, true},
        {L"X1Y2", ZRN_STATUS_OPERATION_FAILED, true},    {L"PT", ZRN_STATUS_INVALID_PARAMETER, true},
        {L"P9999999999Y", ZRN_STATUS_OPERATION_FAILED, true},
    };
    for (const auto& r : rows) {
        log.Clear();
        EXPECT_EQ(d.Parse(r.text, 23), r.status) << r.text;
        EXPECT_EQ(log.Count(L"at Duration.cpp(") > 0, r.logged) << r.text;
    }
}
