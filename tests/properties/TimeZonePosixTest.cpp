// POSIX time-zone texts: the writer, the reader, short names and single rules.
#include <gtest/gtest.h>
#include "properties/TimeZone.h"
#include "properties/PropertiesTestSupport.h"

namespace {

ZRN_TimeZone Eastern330() {
    ZRN_TimeZone z = EasternZone();
    // 3:30 is off the default time of 2:00, so the writer has to add "/3:30" to this rule and
    // nothing to the other one.
    z.m_daylightDate = Rule(3, 2, 0, 3, 30);
    return z;
}

// The bias has the sign of a POSIX offset, positive west of Greenwich: -330 minutes is written as
// "-5:30".
ZRN_TimeZone India() { return PlainZone(-330, L"India Standard Time"); }
ZRN_TimeZone NamedUtc() { return PlainZone(0, L"UTC"); }
ZRN_TimeZone NamedGmtPlus2() { return PlainZone(-120, L"GMT+2"); }
ZRN_TimeZone NamedColon() { return PlainZone(0, L":x"); }

// Daylight time of half an hour, rules given as days of the year.
ZRN_TimeZone HalfHourJulian() {
    ZRN_TimeZone z = PlainZone(-630, L"Lord Howe Standard Time");
    z.SetDaylightName(L"Lord Howe Daylight Time");
    z.m_daylightBias = -30;
    // Day-of-year rules leave the month 0 and keep the day number in m_day. Type 4 is the "J" form
    // that counts from 1 and skips 29 February, type 3 the plain form that counts from 0, which
    // gives "J280" and "90".
    z.m_daylightDate = Rule(0, 280, 0);
    // One second past midnight makes the writer spell out all three parts of the time, "/0:00:01".
    z.m_standardDate = Rule(0, 90, 0, 0, 0, 1);
    z.m_daylightRuleType = 4;
    z.m_standardRuleType = 3;
    return z;
}

// A fixed-date rule: written as the week of its day.
ZRN_TimeZone FixedDates() {
    ZRN_TimeZone z = EasternZone();
    // Weekday -1 is no valid day, so the expected "M3.4.1" can come only from the date: 24 March
    // lies in week (24 - 1) / 7 + 1 = 4, and its weekday in 2014 is 1.
    z.m_daylightDate = Rule(3, 24, -1);
    z.m_daylightDate.m_year = 2014;  // the weekday comes from the date: a Monday
    z.m_daylightRuleType = 1;
    z.m_standardRuleType = 1;
    // Here the year is 0 and the weekday is given: day 1 lies in week 1, so the text is "M11.1.6".
    z.m_standardDate = Rule(11, 1, 6);
    return z;
}

// The zone is a function and not a value, so it is built when the case runs. Mode 0 writes the
// whole text, mode 1 stops after the standard name and offset.
struct FormatCase {
    ZRN_TimeZone (*zone)();
    int32_t mode;
    const wchar_t* text;
};

class PosixFormat : public testing::TestWithParam<FormatCase> {};

struct ParseCase {
    const wchar_t* text;
    int32_t mode;
    ZRN_Status status;
    int32_t bias, daylightBias, daylightType, standardType;
};

class PosixParse : public testing::TestWithParam<ParseCase> {};

}  // namespace

TEST_P(PosixFormat, Writes) {
    const FormatCase& c = GetParam();
    // A writer that returned OK without setting the text would be caught by this start value.
    std::wstring text = L"unchanged";
    ASSERT_EQ(c.zone().GetPosixString(text, c.mode), ZRN_STATUS_OK);
    EXPECT_EQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, PosixFormat,
                         testing::Values(FormatCase{EasternZone, 0, L"EST5EDT,M3.2.0,M11.1.0"},
                                         FormatCase{EasternZone, 1, L"EST5"},
                                         FormatCase{Eastern330, 0, L"EST5EDT,M3.2.0/3:30,M11.1.0"},
                                         FormatCase{India, 0, L"IST-5:30"}, FormatCase{NamedUtc, 0, L"UTC0"},
                                         FormatCase{NamedGmtPlus2, 0, L"<GMT+2>-2"}, FormatCase{NamedColon, 0, L"_x_0"},
                                         FormatCase{HalfHourJulian, 0, L"LHST-10:30LHDT-0:30,J280,90/0:00:01"},
                                         FormatCase{FixedDates, 0, L"EST5EDT,M3.4.1,M11.1.6"}));

// A name of several words gives their initials, a single word is cut to ten characters, and a
// result under three characters is filled up with '_'. A name such as "GMT+2" goes into angle
// brackets, because its sign and digit would otherwise read as the offset.
TEST(PosixText, ShortNames) {
    struct Case {
        const wchar_t* name;
        const wchar_t* shortName;
    } cases[] = {
        {L"Pacific Standard Time", L"PST"}, {L"W. Europe Standard Time", L"WEST"},
        {L"Coordinated Universal Time", L"CUT"}, {L"UTC", L"UTC"},
        {L"GMT+2", L"<GMT+2>"}, {L"+0530", L"<+0530>"},
        {L":x", L"_x_"}, {L"", L"___"},
        {L"Mountain", L"Mountain"}, {L"Abcdefghijklm", L"Abcdefghij"},
        {L"UTC+05:30", L"UTC"}, {L"1 2 3", L"_ _"},
    };
    for (const Case& c : cases) EXPECT_EQ(MakePosixName(c.name), c.shortName) << c.name;
}

TEST(PosixText, WriterChecksItsArguments) {
    wchar_t buffer[ZRN_TimeZone::ZRN_POSIX_BUFFER];
    EXPECT_EQ(ZRN_TimeZone().FormatPosix(buffer, ZRN_TimeZone::ZRN_POSIX_BUFFER, 0), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(EasternZone().FormatPosix(buffer, ZRN_TimeZone::ZRN_POSIX_BUFFER, 2), ZRN_STATUS_INVALID_PARAMETER);
    // The size is checked before the text is made: one element less than ZRN_POSIX_BUFFER is
    // refused although the 22 characters of this zone would fit.
    EXPECT_EQ(EasternZone().FormatPosix(buffer, ZRN_TimeZone::ZRN_POSIX_BUFFER - 1, 0), ZRN_STATUS_INVALID_PARAMETER);
    std::wstring text = L"unchanged";
    EXPECT_EQ(ZRN_TimeZone().GetPosixString(text, 0), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(text, L"unchanged");
}

// The longest texts pass the 71 characters of a caller's buffer; the string form still holds them
// and they read back to the same zone.
TEST(PosixText, LongestZoneFormatsAndReadsBack) {
    // The names are cut to ten characters, so names and offsets take 10 + 3 + 10 + 6 = 29
    // characters and each rule with its comma 24, together 77.
    ZRN_TimeZone z = PlainZone(-1440, L"Abcdefghijklmnop");
    z.SetDaylightName(L"Qrstuvwxyzabcdef");
    z.m_standardBias = -1440;
    z.m_daylightBias = -1439;
    z.m_daylightDate = Rule(12, 5, 6, 167777777, 59, 59);
    z.m_standardDate = Rule(11, 5, 6, 167777777, 59, 58);
    z.m_daylightRuleType = z.m_standardRuleType = 2;
    ASSERT_TRUE(z.IsValid());
    std::wstring text;
    ASSERT_EQ(z.GetPosixString(text, 0), ZRN_STATUS_OK);
    EXPECT_GT(text.size(), 70u);
    wchar_t buffer[ZRN_TimeZone::ZRN_POSIX_BUFFER];
    EXPECT_EQ(z.FormatPosix(buffer, ZRN_TimeZone::ZRN_POSIX_BUFFER, 0), ZRN_STATUS_OPERATION_FAILED);
    ZRN_TimeZone back;
    ASSERT_EQ(back.SetPosixString(text, 0), ZRN_STATUS_OK);
    // The text has a single offset for standard time, so the bias and the standard bias, -1440
    // each, come back as their sum.
    EXPECT_EQ(back.m_bias, -2880);
    EXPECT_EQ(back.m_daylightBias, -1439);
    // SameRules holds although the two zones split their biases differently, so it can't stand in
    // for a check of the biases.
    EXPECT_TRUE(back.SameRules(z));
}

// SetPosixString stores fields as it reads, so they are checked after a failure as well.
// "EST5EDT,M3.2.0" fails for want of a second rule but leaves bias 300, the default daylight bias
// -60 and daylight type 2. Where a row expects -1, the text was refused before these fields were
// set.
TEST_P(PosixParse, Reads) {
    const ParseCase& c = GetParam();
    ZRN_TimeZone z;
    EXPECT_EQ(z.SetPosixString(c.text, c.mode), c.status) << c.text;
    EXPECT_EQ(z.m_bias, c.bias) << c.text;
    EXPECT_EQ(z.m_daylightBias, c.daylightBias) << c.text;
    EXPECT_EQ(z.m_daylightRuleType, c.daylightType) << c.text;
    EXPECT_EQ(z.m_standardRuleType, c.standardType) << c.text;
}

// The rows near a limit fix the ranges: a plain day runs from 0 to 365, a "J" day starts at 1,
// minutes need two digits, and a rule's hour can't be negative. An offset with seconds is refused
// because the biases hold whole minutes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosixParse,
    testing::Values(ParseCase{L"CET-1CEST,M3.5.0,M10.5.0/3", 0, ZRN_STATUS_OK, -60, -60, 2, 2},
                    ParseCase{L"CET-1CEST,M3.5.0,M10.5.0/3", 1, ZRN_STATUS_OK, -60, 0, 0, 0},
                    ParseCase{L"EST5EDT", 0, ZRN_STATUS_OPERATION_FAILED, 300, 0, 0, 0},
                    ParseCase{L"EST5EDT4", 0, ZRN_STATUS_OK, 300, 240, 0, 0},
                    ParseCase{L"EST5EDT,M3.2.0", 0, ZRN_STATUS_OPERATION_FAILED, 300, -60, 2, 0},
                    ParseCase{L"<+0530>-5:30", 0, ZRN_STATUS_OK, -330, 0, 0, 0},
                    ParseCase{L"+5:30", 0, ZRN_STATUS_OK, 330, 0, 0, 0},
                    ParseCase{L"AB1,J0,J1", 0, ZRN_STATUS_OPERATION_FAILED, 60, -60, 0, 0},
                    ParseCase{L"ABC1DEF,0,365", 0, ZRN_STATUS_OK, 60, -60, 3, 3},
                    ParseCase{L"ABC1DEF,0,366", 0, ZRN_STATUS_OPERATION_FAILED, 60, -60, 3, 0},
                    ParseCase{L"ABC1DEF,J60,J365/-1", 0, ZRN_STATUS_OPERATION_FAILED, 60, -60, 4, 0},
                    ParseCase{L"<AB1,M1.1.0,M2.1.0", 0, ZRN_STATUS_OPERATION_FAILED, -1, -1, -1, -1},
                    ParseCase{L"ABC5:3", 0, ZRN_STATUS_OPERATION_FAILED, -1, -1, -1, -1},
                    ParseCase{L"ABC", 0, ZRN_STATUS_INVALID_PARAMETER, -1, -1, -1, -1},
                    ParseCase{L":America/New_York", 0, ZRN_STATUS_INVALID_PARAMETER, -1, -1, -1, -1},
                    ParseCase{L"EST5EDT,M3.2.0,M11.1.0", 2, ZRN_STATUS_INVALID_PARAMETER, -1, -1, -1, -1},
                    // Numbers the zone cannot hold as the text says them are refused, not cut.
                    ParseCase{L"A99999999999999999999", 0, ZRN_STATUS_OPERATION_FAILED, -1, -1, -1, -1},
                    ParseCase{L"ABC1:00:30", 0, ZRN_STATUS_OPERATION_FAILED, -1, -1, -1, -1},
                    ParseCase{L"<+>0<1>,0,0/3389131189", 0, ZRN_STATUS_OPERATION_FAILED, 0, -60, 3, 0},
                    ParseCase{L"<+>0<1>,0,0/1000000000", 0, ZRN_STATUS_OK, 0, -60, 3, 3},
                    ParseCase{L"ABC1DEF,M3.2.9,M11.1.0", 0, ZRN_STATUS_OPERATION_FAILED, 60, -60, 0, 0}));

// What reads writes back as it was read, rule times past a day included.
TEST(PosixText, WhatReadsWritesBackUnchanged) {
    // The texts are already in the form the writer chooses. A time of "/2" would not come back,
    // since 2:00 is the default and left out, while midnight has to be written as "/0".
    for (const wchar_t* text : {L"CET-1CEST,M3.5.0,M10.5.0/3", L"<+>0<1>,0,0/1000000000",
                                L"EST5EDT,M3.2.0/2:30:15,M11.1.0/26", L"ABC1DEF,J60/0,300/999999999:59:59"}) {
        ZRN_TimeZone z;
        ASSERT_EQ(z.SetPosixString(text, 0), ZRN_STATUS_OK) << text;
        std::wstring written;
        ASSERT_EQ(z.GetPosixString(written, 0), ZRN_STATUS_OK) << text;
        EXPECT_EQ(written, text);
    }
}

TEST(PosixText, ReadsNamesAndRuleFields) {
    ZRN_TimeZone z;
    ASSERT_EQ(z.SetPosixString(L"CET-1CEST,M3.5.0,M10.5.0/3", 0), ZRN_STATUS_OK);
    EXPECT_EQ(z.GetStandardName(), L"CET");
    EXPECT_EQ(z.GetDaylightName(), L"CEST");
    EXPECT_EQ(z.m_daylightDate.Compare(Rule(3, 5, 0)), 0);
    // The weekday is checked by itself, so the test does not depend on Compare looking at it.
    EXPECT_EQ(z.m_daylightDate.m_dayOfWeek, 0);
    EXPECT_EQ(z.m_standardDate.Compare(Rule(10, 5, 0, 3)), 0);
    ASSERT_EQ(z.SetPosixString(L"<+0530>-5:30", 0), ZRN_STATUS_OK);
    // The brackets belong to the text and not to the stored name; the writer puts them back below.
    EXPECT_EQ(z.GetStandardName(), L"+0530");
    std::wstring text;
    ASSERT_EQ(z.GetPosixString(text, 0), ZRN_STATUS_OK);
    EXPECT_EQ(text, L"<+0530>-5:30");
}

// "J" days never count 29 February, so day 60 is 31 + 28 + 1, the first of March, in 2014 and in
// the leap year 2016 alike.
TEST(PosixText, J60IsMarchFirst) {
    ZRN_TimeZone z;
    ASSERT_EQ(z.SetPosixString(L"ABC1DEF,J60,J300", 0), ZRN_STATUS_OK);
    for (int32_t year : {2014, 2016}) {
        ZRN_Timestamp standardDate, daylightDate;
        int32_t so = 0, dof = 0;
        ASSERT_EQ(z.GetTransitions(year, standardDate, so, daylightDate, dof), ZRN_STATUS_OK);
        EXPECT_EQ(daylightDate.m_month, 3) << year;
        EXPECT_EQ(daylightDate.m_day, 1) << year;
    }
}

TEST(PosixText, ReadingDropsTheEntriesOfAnotherZone) {
    ZRN_TimeZone z = EasternZone();
    ZRN_DynamicDstEntry e;
    e.m_year = 2006;
    // Entries for single years take the place of the current rules, so one that stayed would still
    // answer for 2006 with the old zone's data.
    z.SetDynamicDst(std::make_shared<const std::vector<ZRN_DynamicDstEntry>>(1, e));
    z.SetDisplayName(L"America/New_York");
    ASSERT_EQ(z.SetPosixString(L"IST-5:30", 0), ZRN_STATUS_OK);
    EXPECT_EQ(z.GetDynamicDstCount(), 0u);
    EXPECT_EQ(z.GetDisplayName(), L"America/New_York");  // the display name is not in the text
}

TEST(PosixText, SingleRules) {
    struct Case {
        int32_t type;
        ZRN_Timestamp rule;
        const wchar_t* text;
    } cases[] = {
        {2, Rule(3, 2, 0), L"M3.2.0"},
        {2, Rule(10, 5, 0, 3), L"M10.5.0/3"},
        {1, Rule(7, 24, 4, 5, 30), L"M7.24.4/5:30"},  // a fixed date keeps its day of the month
        {3, Rule(0, 0, 0, 0, 0, 0), L"0/0"},
        {4, Rule(0, 365, 0, 23, 59, 59), L"J365/23:59:59"},
    };
    for (const Case& c : cases) {
        wchar_t buffer[ZRN_TimeZone::ZRN_POSIX_BUFFER];
        ASSERT_EQ(FormatPosixRule(buffer, ZRN_TimeZone::ZRN_POSIX_BUFFER, c.type, c.rule), ZRN_STATUS_OK);
        EXPECT_STREQ(buffer, c.text);
        int32_t type = 0;
        ZRN_Timestamp back;
        // The length leaves out the terminating null, and the parser has to hand back the rule
        // type along with the date.
        ASSERT_EQ(ParsePosixRule(buffer, std::wcslen(buffer), type, back), ZRN_STATUS_OK) << c.text;
        EXPECT_EQ(back.Compare(c.rule), 0) << c.text;
        EXPECT_EQ(back.m_dayOfWeek, c.rule.m_dayOfWeek) << c.text;
    }
    wchar_t buffer[ZRN_TimeZone::ZRN_POSIX_BUFFER];
    EXPECT_EQ(FormatPosixRule(buffer, ZRN_TimeZone::ZRN_POSIX_BUFFER, 0, Rule(1, 1, 1)), ZRN_STATUS_INVALID_PARAMETER);
    // "M10.5.0/3" needs ten elements with its terminator. A single rule may go into a small
    // buffer, so the failure comes from the text not fitting and not from the size check that
    // FormatPosix makes.
    EXPECT_EQ(FormatPosixRule(buffer, 4, 2, Rule(10, 5, 0, 3)), ZRN_STATUS_OPERATION_FAILED);
}
