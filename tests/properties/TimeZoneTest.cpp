// The zone record: validity, transition instants, the daylight test and UTC to local time.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "properties/TimeZone.h"
#include "properties/PropertiesTestSupport.h"
#include "support/LogCapture.h"

namespace {

// A southern zone: daylight time from the first Sunday of October to the first Sunday of April.
ZRN_TimeZone SouthernZone() {
    // Biases are minutes to subtract from UTC, so -600 puts local time ten hours ahead. With the
    // daylight bias of -60 the total is -660, and 00:00 UTC in January reads 11:00.
    ZRN_TimeZone z = PlainZone(-600, L"Southern Standard Time");
    z.SetDaylightName(L"Southern Daylight Time");
    z.m_daylightBias = -60;
    // Daylight time starts later in the calendar year than it ends, so the daylight period runs
    // across New Year. This zone covers the case where January is daylight time and July is
    // standard time.
    z.m_daylightDate = Rule(10, 1, 0);
    z.m_standardDate = Rule(4, 1, 0, 3);
    z.m_daylightRuleType = z.m_standardRuleType = 2;
    return z;
}

// The Eastern zone with the rules of 2006 (first Sunday of April to last Sunday of October) for
// that year only.
ZRN_TimeZone EasternWith2006() {
    ZRN_TimeZone z = EasternZone();
    ZRN_DynamicDstEntry e;
    // The entry applies to this year alone. The cases for 2007 and 2008 expect March 12 to be
    // daylight time again under the zone's own rules.
    e.m_year = 2006;
    e.m_bias = 300;
    e.m_standardBias = 0;
    e.m_daylightBias = -60;
    e.m_daylightDate = Rule(4, 1, 0);
    // Week 5 means the last such weekday of the month, which in October 2006 is Sunday the 29th.
    e.m_standardDate = Rule(10, 5, 0);
    e.m_standardRuleType = e.m_daylightRuleType = 2;
    // Builds a vector holding one copy of the entry. It is const because copies of the zone point
    // to the same vector.
    z.SetDynamicDst(std::make_shared<const std::vector<ZRN_DynamicDstEntry>>(1, e));
    return z;
}

ZRN_TimeZone WeekZeroZone() {
    ZRN_TimeZone z = EasternZone();
    // A week of 0 names no Sunday of March, so no transition date can be worked out from this
    // rule.
    z.m_daylightDate = Rule(3, 0, 0);
    return z;
}

struct LocalCase {
    const char* what;
    // A function rather than a zone, so each case builds its own zone when it runs.
    ZRN_TimeZone (*zone)();
    ZRN_Timestamp utc;
    bool useDst;
    ZRN_Timestamp local;
};

// PlainZone takes arguments, so this wrapper gives it the signature that LocalCase needs.
ZRN_TimeZone Utc0() { return PlainZone(0); }

class UtcToLocal : public testing::TestWithParam<LocalCase> {};

}  // namespace

TEST(TimeZoneRecord, DefaultIsNotValid) {
    ZRN_TimeZone z;
    EXPECT_FALSE(z.IsValid());
    EXPECT_EQ(z.m_standardRuleType, -1);
    EXPECT_EQ(z.m_bias, -1);
    EXPECT_EQ(z.GetDynamicDstCount(), 0u);
    EXPECT_TRUE(EasternZone().IsValid());
    EXPECT_TRUE(EasternZone().HasDaylightRules());
    EXPECT_FALSE(PlainZone(0).HasDaylightRules());
}

// The type decides how the rule's fields are read. Type 1 is month and day, and 2/31 passes
// because the day is not checked against the month's length. Type 2 is month, week 1 to 5 and
// weekday 0 to 6. Types 3 and 4 keep a day of the year in the day field, 0 to 365 and 1 to 365.
TEST(TimeZoneRecord, RuleValidityByType) {
    struct Case {
        ZRN_Timestamp rule;
        int32_t type;
        bool valid;
    } cases[] = {
        {Rule(0, 0, 0), 0, true},     {Rule(2, 31, 9), 1, true},   {Rule(13, 1, 0), 1, false},
        {Rule(1, 0, 0), 1, false},    {Rule(3, 5, 6), 2, true},    {Rule(3, 6, 0), 2, false},
        {Rule(3, 2, 7), 2, false},    {Rule(0, 0, 0), 3, true},    {Rule(0, 366, 0), 3, false},
        {Rule(0, 0, 0), 4, false},    {Rule(0, 365, 0), 4, true},  {Rule(3, 2, 0), -1, false},
        {Rule(3, 2, 0), 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTimeZoneRuleValid(c.rule, c.type), c.valid) << c.type << " " << c.rule.m_month << "." << c.rule.m_day;
}

// March 2014 begins on a Saturday, so its Sundays are the 2nd and the 9th, and week 2 gives the
// 9th. Type 4 never counts February 29, so day 60 is March 1 in every year. Type 3 does count it,
// so day 59 is February 29 in 2016 but March 1 in 2014.
TEST(TimeZoneRecord, TransitionDates) {
    struct Case {
        int32_t year;
        ZRN_Timestamp rule;
        int32_t type;
        int32_t month, day;
        // Rules built without an hour are expected to change at 2:00, so only cases with another
        // result state one.
        int32_t hour = 2;
    } cases[] = {
        {2014, Rule(3, 2, 0), 2, 3, 9},     // second Sunday
        {2014, Rule(2, 5, 6), 2, 2, 22},    // week 5 in a month with four Saturdays: the fourth
        {2014, Rule(3, 5, 0), 2, 3, 30},    // last Sunday
        {2016, Rule(0, 60, 0), 4, 3, 1},    // J60 in a leap year
        {2014, Rule(0, 60, 0), 4, 3, 1},    // J60 in another year
        {2016, Rule(0, 59, 0), 3, 2, 29},   // zero-based day 59 of a leap year
        {2014, Rule(0, 59, 0), 3, 3, 1},
        {2014, Rule(7, 24, 4), 1, 7, 24},   // a fixed date
        // Hours past the rule's day fall on a later one, into the next month or year.
        {2024, Rule(3, 4, 4, 50), 2, 3, 30},          // fourth Thursday at 50:00: Saturday 2:00
        {2024, Rule(10, 5, 4, 24), 2, 11, 1, 0},      // last Thursday at 24:00
        {2014, Rule(12, 31, 0, 167), 1, 1, 6, 23},    // the latest hour a text takes
    };
    for (const Case& c : cases) {
        ZRN_Timestamp date;
        ASSERT_EQ(ComputeTransitionDate(c.year, c.rule, c.type, date), ZRN_STATUS_OK) << c.type;
        EXPECT_EQ(date.m_month, c.month) << c.type << " " << c.rule.m_day;
        EXPECT_EQ(date.m_day, c.day) << c.type << " " << c.rule.m_day;
        EXPECT_EQ(date.m_hour, c.hour) << c.type << " " << c.rule.m_day;
    }
    ZRN_Timestamp date;
    // The hour may run to 167, which is six days and 23 hours; 168, a full week, is refused.
    EXPECT_NE(ComputeTransitionDate(2014, Rule(3, 2, 0, 168), 2, date), ZRN_STATUS_OK);
}

TEST_P(UtcToLocal, Converts) {
    const LocalCase& c = GetParam();
    // UtcToLocal converts its argument in place, so it works on a copy of the case's time.
    ZRN_Timestamp t = c.utc;
    ASSERT_EQ(c.zone().UtcToLocal(t, c.useDst), ZRN_STATUS_OK);
    EXPECT_EQ(t.Compare(c.local), 0) << c.what << ": " << t.m_month << "/" << t.m_day << " " << t.m_hour << ":"
                                     << t.m_minute;
}

// The Eastern cases sit on both sides of each change. At 6:59 UTC 300 minutes come off, giving
// 1:59; at 7:00 only 240 do, giving 3:00, so local 2:00 to 2:59 is skipped. In November 5:59 UTC
// gives 1:59 and 6:00 gives 1:00, so that local hour occurs twice and the change has to be judged
// on the UTC instant.
INSTANTIATE_TEST_SUITE_P(
    Cases, UtcToLocal,
    testing::Values(
        LocalCase{"no rules", Utc0, Utc(2014, 7, 1, 12), true, Utc(2014, 7, 1, 12)},
        LocalCase{"summer", EasternZone, Utc(2014, 7, 1, 12), true, Utc(2014, 7, 1, 8)},
        LocalCase{"summer without daylight time", EasternZone, Utc(2014, 7, 1, 12), false, Utc(2014, 7, 1, 7)},
        LocalCase{"last minute of standard time", EasternZone, Utc(2014, 3, 9, 6, 59), true, Utc(2014, 3, 9, 1, 59)},
        LocalCase{"first minute of daylight time", EasternZone, Utc(2014, 3, 9, 7, 0), true, Utc(2014, 3, 9, 3, 0)},
        LocalCase{"last minute of daylight time", EasternZone, Utc(2014, 11, 2, 5, 59), true, Utc(2014, 11, 2, 1, 59)},
        LocalCase{"back to standard time", EasternZone, Utc(2014, 11, 2, 6, 0), true, Utc(2014, 11, 2, 1, 0)},
        LocalCase{"southern January", SouthernZone, Utc(2014, 1, 15, 0), true, Utc(2014, 1, 15, 11)},
        LocalCase{"southern July", SouthernZone, Utc(2014, 7, 15, 0), true, Utc(2014, 7, 15, 10)},
        LocalCase{"year's own rules: 2006 still standard on March 12", EasternWith2006, Utc(2006, 3, 12, 12), true,
                  Utc(2006, 3, 12, 7)},
        LocalCase{"year's own rules: 2006 daylight from April 2", EasternWith2006, Utc(2006, 4, 2, 7), true,
                  Utc(2006, 4, 2, 3)},
        LocalCase{"zone's rules in 2007", EasternWith2006, Utc(2007, 3, 12, 12), true, Utc(2007, 3, 12, 8)},
        LocalCase{"zone's rules in 2008", EasternWith2006, Utc(2008, 3, 12, 12), true, Utc(2008, 3, 12, 8)},
        LocalCase{"new year carry", EasternZone, Utc(2014, 1, 1, 3), true, Utc(2013, 12, 31, 22)}));

TEST(TimeZoneRecord, WeekZeroGivesStandardTimeAndALogLine) {
    // The capture has to exist before the first call that logs.
    LogCapture log;
    const ZRN_TimeZone z = WeekZeroZone();
    // Neither offset of this zone is 7, so finding a 7 afterwards shows that the output was not
    // touched.
    int32_t standardOffset = 7, daylightOffset = 7;
    EXPECT_FALSE(z.IsDaylightTime(Utc(2014, 7, 1, 12), true, &standardOffset, &daylightOffset));
    EXPECT_EQ(standardOffset, 7);  // not written
    EXPECT_GE(log.Count(L"TimeZone - Error calculating transition date: 2014/3.0.0"), 1u);
    ZRN_Timestamp t = Utc(2014, 7, 1, 12);
    EXPECT_EQ(z.UtcToLocal(t, true), ZRN_STATUS_OK);
    EXPECT_EQ(t.Compare(Utc(2014, 7, 1, 12)), 0);  // left unshifted
}

// The offsets returned are totals, not the separate biases: 300 + 0 for standard time and 300 - 60
// = 240 for daylight time. The 2006 entry carries the same biases as the zone, so only the dates
// differ between the years.
TEST(TimeZoneRecord, TransitionsOfTheYearAndItsEntry) {
    const ZRN_TimeZone z = EasternWith2006();
    struct Case {
        int32_t year;
        int32_t daylightMonth, daylightDay, standardMonth, standardDay;
    } cases[] = {{2006, 4, 2, 10, 29}, {2007, 3, 11, 11, 4}, {2014, 3, 9, 11, 2}};
    for (const Case& c : cases) {
        ZRN_Timestamp standardDate, daylightDate;
        int32_t standardOffset = 0, daylightOffset = 0;
        ASSERT_EQ(z.GetTransitions(c.year, standardDate, standardOffset, daylightDate, daylightOffset), ZRN_STATUS_OK);
        EXPECT_EQ(standardOffset, 300);
        EXPECT_EQ(daylightOffset, 240);
        EXPECT_EQ(daylightDate.m_month, c.daylightMonth) << c.year;
        EXPECT_EQ(daylightDate.m_day, c.daylightDay) << c.year;
        EXPECT_EQ(standardDate.m_month, c.standardMonth) << c.year;
        EXPECT_EQ(standardDate.m_day, c.standardDay) << c.year;
    }
}

TEST(TimeZoneRecord, CurrentName) {
    const ZRN_TimeZone z = EasternZone();
    std::wstring name;
    z.GetCurrentName(Utc(2014, 7, 1, 12), true, true, name);
    EXPECT_EQ(name, L"EDT");
    // With the third argument false the standard name comes back even in July.
    z.GetCurrentName(Utc(2014, 7, 1, 12), true, false, name);
    EXPECT_EQ(name, L"EST");
    z.GetCurrentName(Utc(2014, 1, 1, 12), false, true, name);
    EXPECT_EQ(name, L"EST");
}

TEST(TimeZoneRecord, CopiesShareTheEntries) {
    // Declared outside the block so that it outlives the zone it is copied from. The entries must
    // then stay alive through the copy's own reference.
    ZRN_TimeZone copy;
    {
        const ZRN_TimeZone original = EasternWith2006();
        copy = original;
        // Compares addresses, so an equal but separate vector would fail.
        EXPECT_EQ(copy.GetDynamicDst().get(), original.GetDynamicDst().get());
        EXPECT_TRUE(copy.SameRules(original));
        EXPECT_TRUE(copy.SameNames(original));
    }
    // Asserted first because the next line dereferences the entry it looks up.
    ASSERT_EQ(copy.GetDynamicDstCount(), 1u);
    EXPECT_EQ(copy.FindDynamicDst(2006)->m_daylightDate.m_month, 4);
}
