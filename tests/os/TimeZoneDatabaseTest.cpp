// The tz database reader: TZif files, their footers, the zone table and the zone names.
#include <gtest/gtest.h>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>
#include "platform/os/TimeZoneDatabase.h"
#include "platform/os/TimeZoneNames.h"
#include "platform/os/TzFooter.h"
#include "platform/os/TzifFile.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TzifWriter.h"

namespace {

// Clock changes of New York in 2006: 1143961200 is 2 April 07:00 UTC, when type 1 (EDT) starts,
// and 1162101600 is 29 October 06:00 UTC, when type 0 (EST) returns. The malformed cases compute
// byte offsets from these two types and two transitions, so changing them means changing those
// offsets.
TzifWriter SampleFile() {
    TzifWriter w;
    w.types = {{-18000, false, "EST"}, {-14400, true, "EDT"}};
    w.transitions = {{1143961200, 1}, {1162101600, 0}};
    w.footer = "EST5EDT,M3.2.0,M11.1.0";
    return w;
}

ZRN_Status ParseBytes(ZRN_TzifFile& file, const std::string& bytes) {
    return file.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The six counts of a TZif header start at its byte 20, four bytes each with the highest byte
// first. Index 3 is the number of transitions and 4 the number of types.
void SetCount(std::string& bytes, size_t header, int which, uint32_t value) {
    const size_t at = header + 20 + 4 * which;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

}  // namespace

TEST(TzifFile, ReadsTheSystemsZone) {
    // Reads the time zone database installed on the machine, so the test needs one with this zone.
    ZRN_TimeZoneDatabase database;
    ZRN_TzifFile file;
    ASSERT_EQ(database.LoadZone("America/New_York", file), ZRN_STATUS_OK);
    EXPECT_GE(file.GetVersion(), 2);
    EXPECT_EQ(file.GetFooter(), "EST5EDT,M3.2.0,M11.1.0");
    ASSERT_FALSE(file.GetTransitions().empty());
    const ZRN_TzifFile::LocalTimeType* july = file.FindType(1151755200);  // 2006-07-01 12:00 UTC
    ASSERT_NE(july, nullptr);
    EXPECT_TRUE(july->m_isDst);
    // Offsets in the file count seconds east of UTC, the opposite sign to the footer, where EDT is
    // 14400.
    EXPECT_EQ(july->m_utcOffset, -14400);
    EXPECT_EQ(july->m_abbreviation, "EDT");
}

TEST(TzifFile, WrittenFileReadsBack) {
    const TzifWriter w = SampleFile();
    ZRN_TzifFile file;
    ASSERT_EQ(ParseBytes(file, w.Bytes()), ZRN_STATUS_OK);
    EXPECT_EQ(file.GetVersion(), 2);
    EXPECT_EQ(file.GetFooter(), w.footer);
    ASSERT_EQ(file.GetTransitions().size(), 2u);
    EXPECT_EQ(file.GetTransitions()[1].m_time, 1162101600);
    EXPECT_EQ(file.FindType(0)->m_abbreviation, "EST");  // before the first transition: the first type
    // This time lies between the two transitions, so the first one decides the type.
    EXPECT_EQ(file.FindType(1150000000)->m_abbreviation, "EDT");
    TzifWriter v1 = w;
    // A zero byte marks version 1, which has one block with 4-byte times and no footer. The same
    // object is parsed again, so the footer of the first parse must not survive.
    v1.version = '\0';
    ASSERT_EQ(ParseBytes(file, v1.Bytes()), ZRN_STATUS_OK);
    EXPECT_FALSE(file.HasFooter());
    EXPECT_EQ(file.GetTransitions().size(), 2u);
}

TEST(TzifFile, MalformedFilesAreRefused) {
    const std::string good = SampleFile().Bytes();
    // Offset of the second header: header, 2 times of 4 bytes, 2 indexes, 2 types, "EST\0EDT\0".
    const size_t second = 44 + 8 + 2 + 12 + 8;
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", ""});
    cases.push_back({"header only", good.substr(0, 44)});
    // The cut falls 6 bytes after the second header, inside its first 8-byte time.
    cases.push_back({"cut in the second block", good.substr(0, second + 50)});
    cases.push_back({"no footer line end", good.substr(0, good.size() - 1)});
    cases.push_back({"bytes after the footer", good + "x"});
    std::string magic = good;
    magic[0] = 'X';
    cases.push_back({"magic", magic});
    std::string version = good;
    // Byte 4 is the version. The character '1' is not valid there, as version 1 is written as a
    // zero byte.
    version[4] = '1';
    cases.push_back({"version", version});
    std::string huge = good;
    // 4294967295 times of 8 bytes make 34359738360, which does not fit in 32 bits, so a size
    // computed that narrowly would wrap around.
    SetCount(huge, second, 3, 0xFFFFFFFFu);
    cases.push_back({"transition count past the data", huge});
    std::string noTypes = good;
    // This damages the first header, so the older block has to be checked too, even though a
    // second one follows.
    SetCount(noTypes, 0, 4, 0);
    cases.push_back({"no type", noTypes});
    std::string badIndex = good;
    // The indexes follow the two 8-byte times, hence 16. Only types 0 and 1 exist.
    badIndex[second + 44 + 16] = 7;
    cases.push_back({"transition of a missing type", badIndex});
    std::string order = good;
    for (int i = 0; i < 8; ++i) order[second + 44 + 8 + i] = 0;  // second time 0, before the first
    cases.push_back({"times out of order", order});
    std::string footer = good;
    // Replaces the dot after M11 and leaves the closing line end in place, so only the content of
    // the footer is wrong.
    footer[footer.size() - 5] = '\x01';
    cases.push_back({"control character in the footer", footer});
    for (const Case& c : cases) {
        ZRN_TzifFile file;
        EXPECT_EQ(ParseBytes(file, c.bytes), ZRN_STATUS_FILE_INVALID_FORMAT) << c.what;
        // A refused file must leave the object empty and not half filled from the parts that were
        // read before the error.
        EXPECT_TRUE(file.GetTypes().empty()) << c.what;
        EXPECT_FALSE(file.HasFooter()) << c.what;
    }
}

TEST(TzifFile, LoadStopsAtTheSizeCap) {
    TempFolder folder;
    const std::wstring big = folder.File("big");
    // The content starts as a well-formed file, and the padding takes it over the cap by the
    // length of the sample.
    TempFolder::WriteAll(big, SampleFile().Bytes() + std::string(ZRN_TzifFile::ZRN_MAX_FILE_SIZE, '\n'));
    LogCapture log;
    ZRN_TzifFile file;
    EXPECT_EQ(file.Load(folder.Path() + "/big"), ZRN_STATUS_FILE_INVALID_FORMAT);
    EXPECT_GE(log.Count(L"is larger than"), 1u);
    // A file that never ends is read up to the cap and no further.
    EXPECT_EQ(file.Load("/dev/zero"), ZRN_STATUS_FILE_INVALID_FORMAT);
    // The log is not cleared in between, so the count grows to two.
    EXPECT_GE(log.Count(L"is larger than"), 2u);
    EXPECT_EQ(file.Load(folder.Path() + "/missing"), ZRN_STATUS_FILE_OPEN_FAILED);
    // POSIX lets a folder be opened for reading, so a successful open alone is not enough to
    // accept a path.
    EXPECT_EQ(file.Load(folder.Path()), ZRN_STATUS_FILE_OPEN_FAILED);  // a folder
}

TEST(TzFooter, Texts) {
    // Offsets are seconds with west positive: "-10:30" gives -(36000 + 1800) = -37800. Without its
    // own offset, daylight time is one hour ahead, so EST5EDT gives 18000 and 14400. A rule
    // without a time means 02:00, or 7200; "/26" gives 93600, "/-1" gives -3600 and "2:30:15"
    // gives 9015. An hour of 168 in a rule is refused.
    struct Case {
        const char* text;
        bool ok;
        int32_t standardOffset, daylightOffset;
        bool rules;
        int32_t startTime, endTime;
    } cases[] = {
        {"EST5EDT,M3.2.0,M11.1.0", true, 18000, 14400, true, 7200, 7200},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", true, -37800, -39600, true, 7200, 7200},
        {"IST-2IDT,M3.4.4/26,M10.5.0", true, -7200, -10800, true, 93600, 7200},
        {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", true, 7200, 3600, true, -3600, 0},
        {"CET-1CEST,J60/2:30:15,300", true, -3600, -7200, true, 9015, 7200},
        {"<+0545>-5:45", true, -20700, 0, false, 0, 0},
        {"UTC0", true, 0, 0, false, 0, 0},
        {"ESTEDT", false, 0, 0, false, 0, 0},
        {"EST5EDT,M3.2.0", false, 0, 0, false, 0, 0},
        {"EST5EDT,M13.2.0,M11.1.0", false, 0, 0, false, 0, 0},
        {"EST5EDT,M3.2.0/168,M11.1.0", false, 0, 0, false, 0, 0},
        {"EST25", false, 0, 0, false, 0, 0},
        {"AB5", false, 0, 0, false, 0, 0},
        {"EST5 ", false, 0, 0, false, 0, 0},
        {"", false, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        ZRN_TzFooter footer;
        EXPECT_EQ(footer.Parse(c.text), c.ok ? ZRN_STATUS_OK : ZRN_STATUS_FILE_INVALID_FORMAT) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(footer.m_standardOffset, c.standardOffset) << c.text;
        EXPECT_EQ(footer.m_hasRules, c.rules) << c.text;
        // The zeros in the rows without daylight time are only fillers and are not compared.
        if (!footer.m_hasDaylight) continue;
        EXPECT_EQ(footer.m_daylightOffset, c.daylightOffset) << c.text;
        EXPECT_EQ(footer.m_start.m_time, c.startTime) << c.text;
        EXPECT_EQ(footer.m_end.m_time, c.endTime) << c.text;
    }
}

TEST(TimeZoneDatabase, ZoneTableAndIds) {
    TempFolder folder;
    // The zone name is the third field, separated by tabs. Lines with a path that leaves the
    // folder, an absolute path or too few fields are skipped without failing the read, and a zone
    // listed twice appears once.
    TempFolder::WriteAll(folder.File("zone1970.tab"),
                         "# comment\nUS\t+404251-0740023\tAmerica/New_York\tEastern\n"
                         "XX\t+0\t../../etc/passwd\n"
                         "XX\t+0\tAmerica/New_York\r\n"
                         "AU\t-3352+15113\tAustralia/Sydney\n"
                         "broken line\n"
                         "XX\t+0\t/abs\n");
    ZRN_TimeZoneDatabase database(folder.Path());
    std::vector<std::string> ids;
    ASSERT_EQ(database.ReadZoneTable(ids), ZRN_STATUS_OK);
    EXPECT_EQ(ids, (std::vector<std::string>{"America/New_York", "Australia/Sydney"}));

    // An id becomes part of a file path, so empty, "." and ".." parts and a leading slash are
    // refused. Plus and minus signs are allowed inside a name, but not a minus at the start.
    struct Case {
        const char* id;
        bool valid;
    } cases[] = {{"America/New_York", true}, {"Etc/GMT+5", true},      {"America/Port-au-Prince", true},
                 {"", false},                {"/etc/passwd", false},   {"a/../b", false},
                 {"a/./b", false},           {"a//b", false},          {"a b", false},
                 {"-option", false},         {"America/", false}};
    for (const Case& c : cases) EXPECT_EQ(ZRN_TimeZoneDatabase::IsValidZoneId(c.id), c.valid) << c.id;
    ZRN_TzifFile file;
    // The status shows that the id itself is refused, before any question of whether such a file
    // exists.
    EXPECT_EQ(ZRN_TimeZoneDatabase().LoadZone("../zoneinfo/UTC", file), ZRN_STATUS_INVALID_PARAMETER);

    ZRN_TimeZoneDatabase missing(folder.Path() + "/none");
    EXPECT_EQ(missing.ReadZoneTable(ids), ZRN_STATUS_FILE_OPEN_FAILED);
    // The vector still held the two zones read above, so a failed read must clear it.
    EXPECT_TRUE(ids.empty());
    ASSERT_EQ(ZRN_TimeZoneDatabase().ReadZoneTable(ids), ZRN_STATUS_OK);
    // A loose lower bound, since the number of zones differs between releases of the database.
    EXPECT_GT(ids.size(), 250u);
}

TEST(TimeZoneNames, LongEnglishNames) {
    ZRN_TimeZoneNames names;
    struct Case {
        const char* id;
        const wchar_t* standard;
        const wchar_t* daylight;
    } cases[] = {{"America/New_York", L"Eastern Standard Time", L"Eastern Daylight Time"},
                 {"Australia/Lord_Howe", L"Lord Howe Standard Time", L"Lord Howe Daylight Time"},
                 {"Test/Nowhere", L"", L""}};
    for (const Case& c : cases) {
        // Both strings start filled, so the empty names for the unknown zone prove that the call
        // overwrites them. An unknown zone is not an error.
        std::wstring standard = L"x", daylight = L"x";
        ASSERT_EQ(names.GetLongNames(c.id, standard, daylight), ZRN_STATUS_OK);
        EXPECT_EQ(standard, c.standard) << c.id;
        EXPECT_EQ(daylight, c.daylight) << c.id;
    }
}
