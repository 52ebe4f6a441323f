// The zones of the table against the system's own time conversion: glibc's localtime_r under
// TZ=<zone> for every hour of a few years, and the transitions that zdump prints for each year.
#include <gtest/gtest.h>
#include <time.h>
#include <algorithm>
#include <sstream>
#include <utility>
#include <string>
#include <vector>
#include "core/TextUtf.h"
#include "platform/os/TimeZoneDatabase.h"
#include "platform/os/TimeZoneNames.h"
#include "platform/os/TzifFile.h"
#include "properties/TimeZoneTable.h"
#include "properties/PropertiesTestSupport.h"
#include "support/CommandOutput.h"
#include "support/ScopedEnv.h"

namespace {

const int32_t kYears[] = {2006, 2007, 2014, 2024};

ZRN_Status BuildFromDatabase(const std::string& id, ZRN_TimeZone& zone) {
    ZRN_TimeZoneDatabase database;
    ZRN_TzifFile file;
    ZRN_Status st = database.LoadZone(id, file);
    if (st != ZRN_STATUS_OK) return st;
    ZRN_TimeZoneNames names;
    return ZRN_TimeZoneTable::BuildZone(id, file, &names, zone);
}

time_t YearStart(int32_t year) {
    struct tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mday = 1;
    return timegm(&tm);
}

int64_t SecondsOf(const ZRN_Timestamp& t) {
    struct tm tm = {};
    tm.tm_year = t.m_year - 1900;
    tm.tm_mon = t.m_month - 1;
    tm.tm_mday = t.m_day;
    tm.tm_hour = t.m_hour;
    tm.tm_min = t.m_minute;
    tm.tm_sec = t.m_second;
    return timegm(&tm);
}

struct ZdumpTransition {
    int64_t utc;
    bool isDst;
    int64_t utcOffset;
};

// The transitions of one year as zdump prints them: each is a pair of lines, the second one at
// the instant of the change.
std::vector<ZdumpTransition> Zdump(const std::string& id, int32_t year) {
    CommandOutput out;
    out.Run({"zdump", "-v", "-c", std::to_string(year) + "," + std::to_string(year + 1), id}, 20);
    EXPECT_EQ(out.exitCode, 0) << out.text;
    std::vector<ZdumpTransition> lines;
    std::istringstream in(out.text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(" UT = ") == std::string::npos) continue;
        std::istringstream fields(line);
        std::string zone, weekday, month, clock;
        int day = 0, y = 0;
        fields >> zone >> weekday >> month >> day >> clock >> y;
        static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        int m = 0;
        while (m < 12 && month != kMonths[m]) ++m;
        struct tm tm = {};
        tm.tm_year = y - 1900;
        tm.tm_mon = m;
        tm.tm_mday = day;
        sscanf(clock.c_str(), "%d:%d:%d", &tm.tm_hour, &tm.tm_min, &tm.tm_sec);
        ZdumpTransition t;
        t.utc = timegm(&tm);
        t.isDst = line.find("isdst=1") != std::string::npos;
        t.utcOffset = std::stoll(line.substr(line.find("gmtoff=") + 7));
        lines.push_back(t);
    }
    std::vector<ZdumpTransition> transitions;
    for (size_t i = 1; i < lines.size(); i += 2) transitions.push_back(lines[i]);
    return transitions;
}

// A year with more than two changes (Cairo's 2014 stopped daylight time for a month) is one that
// a zone record cannot hold: it keeps the current rules, and glibc is not its measure.
bool RecordHoldsYear(const std::string& id, int32_t year) { return Zdump(id, year).size() <= 2; }

class ZoneOracle : public testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(ZoneOracle, LocalTimeOfEveryHourEqualsGlibc) {
    const std::string id = GetParam();
    ZRN_TimeZone zone;
    ASSERT_EQ(BuildFromDatabase(id, zone), ZRN_STATUS_OK);
    ScopedEnv tz("TZ", id.c_str());
    tzset();
    for (int32_t year : kYears) {
        if (!RecordHoldsYear(id, year)) continue;
        const time_t start = YearStart(year), end = YearStart(year + 1);
        int mismatches = 0;
        for (time_t t = start; t < end; t += 3600) {
            struct tm expected;
            localtime_r(&t, &expected);
            ZRN_Timestamp local = FromTimeT(t);
            ASSERT_EQ(zone.UtcToLocal(local, true), ZRN_STATUS_OK);
            const bool same = local.m_year == expected.tm_year + 1900 && local.m_month == expected.tm_mon + 1 &&
                              local.m_day == expected.tm_mday && local.m_hour == expected.tm_hour &&
                              local.m_minute == expected.tm_min && local.m_second == expected.tm_sec;
            if (!same && ++mismatches <= 3)
                ADD_FAILURE() << id << " at " << t << ": " << local.m_month << "/" << local.m_day << " "
                              << local.m_hour << ":" << local.m_minute << ", glibc " << expected.tm_mon + 1 << "/"
                              << expected.tm_mday << " " << expected.tm_hour << ":" << expected.tm_min;
        }
        EXPECT_EQ(mismatches, 0) << id << " " << year;
    }
    unsetenv("TZ");
    tzset();
}

TEST_P(ZoneOracle, TransitionsOfEachYearEqualZdump) {
    const std::string id = GetParam();
    ZRN_TimeZone zone;
    ASSERT_EQ(BuildFromDatabase(id, zone), ZRN_STATUS_OK);
    for (int32_t year : kYears) {
        const std::vector<ZdumpTransition> expected = Zdump(id, year);
        if (expected.size() > 2) continue;  // see RecordHoldsYear
        ZRN_Timestamp standardDate, daylightDate;
        int32_t standardOffset = 0, daylightOffset = 0;
        const ZRN_Status st = zone.GetTransitions(year, standardDate, standardOffset, daylightDate, daylightOffset);
        if (expected.empty()) {
            EXPECT_NE(st, ZRN_STATUS_OK) << id << " " << year << ": no transitions expected";
            continue;
        }
        ASSERT_EQ(st, ZRN_STATUS_OK) << id << " " << year;
        // The changes the rules give: daylight time begins at the daylight date (local standard
        // time) and ends at the standard date (local daylight time). A year with one change only
        // carries the other at its first or last local second, where nothing changes.
        std::vector<std::pair<int64_t, int64_t>> ours, theirs;
        const int64_t firstSecond = YearStart(year), lastSecond = YearStart(year + 1) - 1;
        const int64_t daylightLocal = SecondsOf(daylightDate), standardLocal = SecondsOf(standardDate);
        if (daylightLocal != firstSecond && daylightLocal != lastSecond)
            ours.emplace_back(daylightLocal + standardOffset * 60, -daylightOffset * 60);
        if (standardLocal != firstSecond && standardLocal != lastSecond)
            ours.emplace_back(standardLocal + daylightOffset * 60, -standardOffset * 60);
        for (const ZdumpTransition& t : expected) theirs.emplace_back(t.utc, t.utcOffset);
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        EXPECT_EQ(ours, theirs) << id << " " << year;
        // Where both kinds of time occur, the daylight offset is the one zdump marks as daylight time.
        for (const ZdumpTransition& t : expected) {
            if (t.isDst && expected.size() == 2) {
                EXPECT_EQ(t.utcOffset, -daylightOffset * 60) << id << " " << year;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneOracle,
                         testing::Values("America/New_York", "Australia/Sydney", "Asia/Kolkata", "America/Phoenix",
                                         "Australia/Lord_Howe", "Europe/Dublin", "Europe/Moscow",
                                         // clocks that move at 24:00 and later
                                         "Africa/Cairo", "America/Santiago", "Asia/Jerusalem", "Asia/Gaza"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '/') c = '_';
                             return name;
                         });

TEST(ZoneOracleRules, NewYorkPerYearRules) {
    ZRN_TimeZone zone;
    ASSERT_EQ(BuildFromDatabase("America/New_York", zone), ZRN_STATUS_OK);
    EXPECT_EQ(zone.GetDisplayName(), L"America/New_York");
    struct Case {
        int32_t year, daylightMonth, standardMonth;
    } cases[] = {{2006, 4, 10}, {2007, 3, 11}};
    for (const Case& c : cases) {
        ZRN_Timestamp standardDate, daylightDate;
        int32_t so = 0, dof = 0;
        ASSERT_EQ(zone.GetTransitions(c.year, standardDate, so, daylightDate, dof), ZRN_STATUS_OK);
        EXPECT_EQ(daylightDate.m_month, c.daylightMonth) << c.year;
        EXPECT_EQ(standardDate.m_month, c.standardMonth) << c.year;
    }
    ASSERT_NE(zone.FindDynamicDst(2006), nullptr);
    EXPECT_EQ(zone.FindDynamicDst(2006)->m_daylightRuleType, 2);
}
