// The zone table: building it from a tz database, its order, the lookup of a zone, and its XML.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "platform/os/TimeZoneDatabase.h"
#include "properties/TimeZoneTable.h"
#include "properties/PropertiesTestSupport.h"
#include "support/CommandOutput.h"
#include "support/FuzzInput.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/TzifWriter.h"
#include "xml/TokenTimeZoneTable.h"

namespace {

// The status is an output parameter because the text is returned even when writing failed.
std::string WriteTable(const ZRN_TimeZoneTable& table, ZRN_Status& status) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    status = writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_XML);
    if (status == ZRN_STATUS_OK) status = table.Write(writer);
    if (status == ZRN_STATUS_OK) status = writer.End();
    return BufferText(buffer);
}

ZRN_Status ReadTable(ZRN_TimeZoneTable& table, const std::string& text) {
    ZRN_BufferRam buffer;
    uint32_t length = static_cast<uint32_t>(text.size());
    buffer.Write(text.data(), length);
    buffer.RewindRead();
    ZRN_XmlReader reader;
    ZRN_Status st = reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML);
    if (st != ZRN_STATUS_OK) return st;
    ZRN_TokenTimeZoneTable token;
    st = token.Read(reader);
    if (st != ZRN_STATUS_OK) return st;
    // The root token is consumed here, before table.Read takes over the reader, so a document with
    // another root element never reaches the table.
    if (token.GetIdentifier() != 0) return ZRN_STATUS_FILE_INVALID_FORMAT;
    return table.Read(reader);
}

// The biases are those of EasternZone, and both rules get the same type. A test that needs other
// values changes the entry afterwards.
ZRN_DynamicDstEntry Entry(int32_t year, ZRN_Timestamp daylight, ZRN_Timestamp standard, int32_t type) {
    ZRN_DynamicDstEntry e;
    e.m_year = year;
    e.m_bias = 300;
    e.m_standardBias = 0;
    e.m_daylightBias = -60;
    e.m_daylightDate = daylight;
    e.m_standardDate = standard;
    e.m_standardRuleType = e.m_daylightRuleType = type;
    return e;
}

// Records of every rule type, biases off their usual values, names and per-year entries.
ZRN_TimeZoneTable SampleTable() {
    ZRN_TimeZoneTable table;
    ZRN_TimeZone eastern = EasternZone();
    eastern.SetDisplayName(L"America/New_York");
    // The years stand in falling order on purpose for the round trip: SameEntries compares by
    // position, so writing and reading must keep the order.
    std::vector<ZRN_DynamicDstEntry> entries = {Entry(2006, Rule(4, 1, 0), Rule(10, 5, 0), 2),
                                                Entry(1990, Rule(0, 95, 0, 1), Rule(0, 300, 0, 3, 30), 4)};
    // Biases that differ from the zone's own 0 and -60 show whether an entry carries its own
    // values through the XML.
    entries[1].m_daylightBias = -30;
    entries[1].m_standardBias = 10;
    eastern.SetDynamicDst(std::make_shared<const std::vector<ZRN_DynamicDstEntry>>(entries));
    table.Append(eastern);

    ZRN_TimeZone fixed = EasternZone();
    // The ampersand and angle brackets have to be escaped in the XML and come back as they were.
    fixed.SetDisplayName(L"Fixed & <dates>");
    fixed.m_daylightDate = Rule(3, 24, 1, 0, 30);
    fixed.m_standardDate = Rule(10, 31, 5, 23, 59, 59);
    fixed.m_daylightRuleType = fixed.m_standardRuleType = 1;
    // Neither bias has its usual value of 0 or -60, so a reader that filled in defaults would be
    // noticed.
    fixed.m_standardBias = 15;
    fixed.m_daylightBias = -90;
    table.Append(fixed);

    ZRN_TimeZone julian = EasternZone();
    julian.SetDisplayName(L"Julian");
    // Day 0 is a real date here, the first of January in the count from 0. Whether a zone has a
    // rule is told by its type and not by a date of zeros.
    julian.m_daylightDate = Rule(0, 0, 0, 0);
    julian.m_standardDate = Rule(0, 365, 0);
    // The two rules have different types, so the XML must keep a type for each of them.
    julian.m_daylightRuleType = 3;
    julian.m_standardRuleType = 4;
    table.Append(julian);

    ZRN_TimeZone india = PlainZone(-330, L"India Standard Time");
    india.SetDisplayName(L"Asia/Kolkata");
    // An empty daylight name has to come back empty and not as a copy of the standard name.
    india.SetDaylightName(L"");
    table.Append(india);
    return table;
}

bool SameEntries(const ZRN_TimeZone& a, const ZRN_TimeZone& b) {
    if (a.GetDynamicDstCount() != b.GetDynamicDstCount()) return false;
    // A zone without entries never enters the loop, so GetDynamicDst is dereferenced only when
    // there is something to compare.
    for (size_t i = 0; i < a.GetDynamicDstCount(); ++i) {
        const ZRN_DynamicDstEntry& x = (*a.GetDynamicDst())[i];
        const ZRN_DynamicDstEntry& y = (*b.GetDynamicDst())[i];
        if (x.m_year != y.m_year || x.m_bias != y.m_bias || x.m_standardBias != y.m_standardBias ||
            x.m_daylightBias != y.m_daylightBias || x.m_standardRuleType != y.m_standardRuleType ||
            x.m_daylightRuleType != y.m_daylightRuleType || x.m_standardDate.Compare(y.m_standardDate) != 0 ||
            x.m_daylightDate.Compare(y.m_daylightDate) != 0 || x.m_standardDate.m_dayOfWeek != y.m_standardDate.m_dayOfWeek ||
            x.m_daylightDate.m_dayOfWeek != y.m_daylightDate.m_dayOfWeek)
            return false;
    }
    return true;
}

// A tz database of a few zones in a temporary folder.
class CraftedDatabase : public testing::Test {
protected:
    // Writes a zone table of seven ids and files for six of them; "Missing" is listed without a
    // file. The Test folder has to exist before the files are written into it.
    void SetUp() override {
        std::filesystem::create_directories(m_folder.Path() + "/Test");
        std::string tab = "# code\tcoordinates\tTZ\tcomments\n";
        for (const char* id : {"Eastern", "HalfHour", "Hour25", "Negative", "Truncated", "NoFooter", "Missing"})
            tab += "XX\t+0000+00000\tTest/" + std::string(id) + "\tcomment\n";
        TempFolder::WriteAll(m_folder.File("zone1970.tab"), tab);

        TzifWriter eastern;
        // Offsets are seconds east of UTC, the opposite sign of a bias: -18000 / 60 = -300 becomes
        // bias 300.
        eastern.types = {{-18000, false, "EST"}, {-14400, true, "EDT"}};
        // Each pair is a UTC second and the index of the type that begins then. 07:00 UTC is 02:00
        // EST and 06:00 UTC is 02:00 EDT, so both changes of 2006 fall at hour 2. The change of
        // 2007 already follows the footer, which leaves 2006 as the one year that needs an entry.
        eastern.transitions = {{1143961200, 1}, {1162101600, 0}, {1173596400, 1}};  // 2006-04-02 07:00, 2006-10-29 06:00, 2007-03-11 07:00 UTC
        eastern.footer = "EST5EDT,M3.2.0,M11.1.0";
        Write("Eastern", eastern.Bytes());

        TzifWriter halfHour;
        // There are no transitions, so the daylight rules can come only from the footer.
        halfHour.types = {{37800, false, "+1030"}};
        halfHour.footer = "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0";
        Write("HalfHour", halfHour.Bytes());

        TzifWriter hour25 = eastern;
        // Hour 25 of the second Sunday is 01:00 on the Monday after it.
        hour25.footer = "EST5EDT,M3.2.0/25,M11.1.0";
        Write("Hour25", hour25.Bytes());
        TzifWriter negative = eastern;
        // Hours below zero put the change on the day before the rule's day, which the zone's POSIX
        // text can't say.
        negative.footer = "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1";
        Write("Negative", negative.Bytes());
        // Sixty bytes hold the 44-byte TZif header and 16 more, so the file breaks off before its
        // data ends.
        Write("Truncated", eastern.Bytes().substr(0, 60));
        TzifWriter v1 = eastern;
        // A zero version byte marks the first TZif format, which has no footer. The front half of
        // the bytes is stored, so an end of the file that held one would be gone as well.
        v1.version = '\0';
        const std::string bytes = v1.Bytes();
        Write("NoFooter", bytes.substr(0, bytes.size() / 2));
    }

    void Write(const char* id, const std::string& bytes) {
        TempFolder::WriteAll(m_folder.File(("Test/" + std::string(id)).c_str()), bytes);
    }

    // Each test gets a new fixture and so a folder of its own, which lets a test rewrite the zone
    // table without disturbing the others.
    TempFolder m_folder;
};

}  // namespace

TEST_F(CraftedDatabase, ZonesThatCannotBeCarriedAreLeftOutWithALogLine) {
    // The capture has to exist before the load, since the lines counted below are logged while the
    // table is read.
    LogCapture log;
    ZRN_TimeZoneTable table;
    ASSERT_EQ(table.LoadFromRegistry(ZRN_TimeZoneDatabase(m_folder.Path())), ZRN_STATUS_OK);
    // Of the seven ids Eastern, Hour25 and HalfHour stay. The four others are left out one by one
    // and do not make the load fail.
    ASSERT_EQ(table.GetCount(), 3u);
    // Sorted by bias and name: the Eastern zones (300) before the half-hour zone (-630).
    const ZRN_TimeZone& eastern = *table.Begin();
    // Both Eastern zones have bias 300, so the name decides and "Test/Eastern" comes before
    // "Test/Hour25".
    const ZRN_TimeZone& hour25 = *(table.Begin() + 1);
    const ZRN_TimeZone& halfHour = *(table.Begin() + 2);
    EXPECT_EQ(eastern.GetDisplayName(), L"Test/Eastern");
    EXPECT_EQ(eastern.GetStandardName(), L"EST");  // names the library lacks come from the footer
    EXPECT_EQ(eastern.GetDaylightName(), L"EDT");
    EXPECT_TRUE(eastern.SameRules(EasternZone()));
    ASSERT_EQ(eastern.GetDynamicDstCount(), 1u);
    const ZRN_DynamicDstEntry* y2006 = eastern.FindDynamicDst(2006);
    ASSERT_NE(y2006, nullptr);
    EXPECT_EQ(y2006->m_daylightDate.Compare(Rule(4, 1, 0)), 0);
    EXPECT_EQ(y2006->m_standardDate.Compare(Rule(10, 5, 0)), 0);

    // An explicit offset of daylight time becomes the daylight bias.
    EXPECT_EQ(halfHour.GetDisplayName(), L"Test/HalfHour");
    EXPECT_EQ(halfHour.m_bias, -630);
    // The footer gives daylight time 11 hours east of UTC, a total of -660; less the bias of -630
    // that leaves -30.
    EXPECT_EQ(halfHour.m_daylightBias, -30);
    EXPECT_EQ(halfHour.m_daylightDate.Compare(Rule(10, 1, 0)), 0);
    EXPECT_EQ(halfHour.m_standardDate.Compare(Rule(4, 1, 0)), 0);

    // A clock that moves past the rule's day is kept as the hour its text writes.
    EXPECT_EQ(hour25.GetDisplayName(), L"Test/Hour25");
    EXPECT_EQ(hour25.m_daylightDate.Compare(Rule(3, 2, 0, 25)), 0);
    std::wstring text;
    ASSERT_EQ(hour25.GetPosixString(text, 0), ZRN_STATUS_OK);
    EXPECT_EQ(text, L"EST5EDT,M3.2.0/25,M11.1.0");

    // Files that do not read are errors; a zone whose text cannot say its rules is a note.
    const auto lines = [&](int category, const wchar_t* id) {
        size_t n = 0;
        // The quote after the id is part of the text searched for, so an id that merely begins
        // with this one is not counted.
        for (const std::wstring& t : log.Texts(category))
            n += t.find(std::wstring(L"Time zone '") + id + L"' left out") != std::wstring::npos;
        return n;
    };
    // The check is made in both categories: the zone has to appear as a note and must not appear
    // as an error.
    EXPECT_EQ(lines(ZRN_LOG_INFO, L"Test/Negative"), 1u);
    EXPECT_EQ(lines(ZRN_LOG_ERROR, L"Test/Negative"), 0u);
    for (const wchar_t* id : {L"Test/Truncated", L"Test/NoFooter", L"Test/Missing"})
        EXPECT_EQ(lines(ZRN_LOG_ERROR, id), 1u) << id;
}

TEST_F(CraftedDatabase, MissingDatabaseLeavesTheTableEmpty) {
    LogCapture log;
    // The table starts with records, so the count of 0 below shows that a failed load also removes
    // what was there.
    ZRN_TimeZoneTable table = SampleTable();
    EXPECT_EQ(table.LoadFromRegistry(ZRN_TimeZoneDatabase(m_folder.Path() + "/none")), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_GE(log.Count(L"Error opening the time zone database"), 1u);
}

// The system's database (TZDIR points at the crafted folder) is read once, and again when its
// zone table changes.
TEST_F(CraftedDatabase, SystemTableIsReadOnceUntilItsFolderChanges) {
    // Has to be set before the first load without an argument, since that load decides which
    // folder is read.
    const ScopedEnv tzdir("TZDIR", m_folder.Path().c_str());
    LogCapture log;
    ZRN_TimeZoneTable first, second, third;
    ASSERT_EQ(first.LoadFromRegistry(), ZRN_STATUS_OK);
    const size_t readLines = log.Count(L"' left out");
    // The lines about left-out zones are the sign that the files were read. Without at least one
    // of them, an unchanged count after the second load would prove nothing.
    ASSERT_GE(readLines, 1u);
    ASSERT_EQ(second.LoadFromRegistry(), ZRN_STATUS_OK);
    EXPECT_EQ(log.Count(L"' left out"), readLines);  // not read again
    ASSERT_EQ(second.GetCount(), 3u);
    EXPECT_EQ(second.Begin()->GetDisplayName(), L"Test/Eastern");

    // HalfHour is the only id left in the list; the files of the other zones are still in the
    // folder but no longer named.
    TempFolder::WriteAll(m_folder.File("zone1970.tab"), "XX\t+0000+00000\tTest/HalfHour\n");
    ASSERT_EQ(third.LoadFromRegistry(), ZRN_STATUS_OK);
    ASSERT_EQ(third.GetCount(), 1u);
    EXPECT_EQ(third.Begin()->GetDisplayName(), L"Test/HalfHour");
    EXPECT_EQ(first.GetCount(), 3u);  // a table taken earlier keeps its records
}

namespace {

// Writes the database folder of a ZoneTableFuzz seed as the target does: the zone table, then
// pairs of a zone id and its TZif file.
void WriteZoneTableSeed(const char* name, const TempFolder& folder) {
    std::ifstream in(std::string(ZRN_SOURCE_DIR) + "/tests/properties/fuzz/corpus/ZoneTableFuzz/" + name,
                     std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A seed that can't be opened gives no bytes. The assertion leaves only this function, so the
    // calling test goes on and fails at its own checks.
    ASSERT_FALSE(bytes.empty()) << name;
    FuzzInput input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    TempFolder::WriteAll(folder.File("zone1970.tab"), input.Piece());
    while (!input.Empty()) {
        // The id and the file are taken in two statements because their order in the input
        // matters, and arguments of one call may be evaluated in either order.
        const std::string id = input.Piece();
        const std::string file = input.Piece();
        // An id such as "Test/Far" contains a folder, which must exist before its file can be
        // written.
        std::filesystem::create_directories(std::filesystem::path(folder.Path() + "/" + id).parent_path());
        TempFolder::WriteAll(folder.File(id.c_str()), file);
    }
}

}  // namespace

// A zone file whose last transition lies far in the future: the years after the last one a zone
// record gives rules of its own keep the footer's rule, and a transition in a year beyond 32 bits
// leaves the zone out with an error. Neither steps through the years up to the transition.
TEST(TimeZoneTableFarTransitions, YearsAreSteppedUpToTheLastOneOfTheEntries) {
    // The year 2000000000 still fits into a signed 32-bit number, whose largest value is
    // 2147483647. The other transition, at 8029466689146351407 s, lies about 254 thousand million
    // years ahead and does not fit, so that zone is dropped.
    struct Case {
        const char* seed;
        const wchar_t* id;
        bool kept;
        int category;
        const wchar_t* line;
    } cases[] = {
        {"last-transition-in-the-year-2000000000", L"Test/Far", true, ZRN_LOG_DEV,
         L"Time zone 'Test/Far': transitions up to the year 2000000000; those after 2481 left to the current rules"},
        {"last-transition-in-a-year-past-32-bits", L"Test/Farther", false, ZRN_LOG_ERROR,
         L"Time zone 'Test/Farther' left out: its file has a transition at 8029466689146351407 s, in a year out of "
         L"range"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        WriteZoneTableSeed(c.seed, folder);
        LogCapture log;
        ZRN_TimeZoneTable table;
        // The load succeeds in both cases, because a zone that is left out is not a failure of the
        // table.
        ASSERT_EQ(table.LoadFromRegistry(ZRN_TimeZoneDatabase(folder.Path())), ZRN_STATUS_OK) << c.seed;
        ASSERT_EQ(table.GetCount(), c.kept ? 1u : 0u) << c.seed;
        if (c.kept) {
            const ZRN_TimeZone& zone = *table.Begin();
            EXPECT_EQ(zone.GetDisplayName(), c.id);
            EXPECT_EQ(zone.m_bias, 0);
            EXPECT_FALSE(zone.HasDaylightRules());
            EXPECT_EQ(zone.GetDynamicDstCount(), 0u);  // UTC throughout, as the footer says
        }
        size_t lines = 0;
        for (const std::wstring& t : log.Texts(c.category)) lines += t.find(c.line) != std::wstring::npos;
        EXPECT_EQ(lines, 1u) << c.seed;
    }
}

TEST(TimeZoneTableSystem, LoadedTableIsSortedAndFindsZones) {
    ZRN_TimeZoneTable table;
    ASSERT_EQ(table.LoadFromRegistry(), ZRN_STATUS_OK);
    // Besides checking the size, this guards the loop below: in an empty table, "it + 1" would
    // step past the end.
    ASSERT_GT(table.GetCount(), 250u);
    for (auto it = table.Begin(); it + 1 != table.End(); ++it) {
        const ZRN_TimeZone& a = *it;
        const ZRN_TimeZone& b = *(it + 1);
        // The order is strict, larger bias first and then the name, so two records with the same
        // bias and display name would fail here too.
        ASSERT_TRUE(a.m_bias > b.m_bias || (a.m_bias == b.m_bias && a.GetDisplayName() < b.GetDisplayName()))
            << Narrow(a.GetDisplayName()) << " before " << Narrow(b.GetDisplayName());
    }

    ZRN_TimeZone parsed;
    ASSERT_EQ(parsed.SetPosixString(L"EST5EDT,M3.2.0,M11.1.0", 0), ZRN_STATUS_OK);
    parsed.SetDisplayName(L"America/New_York");
    auto found = table.Find(parsed);
    ASSERT_NE(found, table.End());
    EXPECT_EQ(found->GetDisplayName(), L"America/New_York");
    // The parsed zone has the names "EST" and "EDT"; the long names show that the result is the
    // table's own record, found by its display name.
    EXPECT_EQ(found->GetStandardName(), L"Eastern Standard Time");
    EXPECT_EQ(found->GetDaylightName(), L"Eastern Daylight Time");

    // Without a display name: the first record with the same biases and rules.
    parsed.SetDisplayName(L"");
    found = table.Find(parsed);
    ASSERT_NE(found, table.End());
    EXPECT_TRUE(found->SameRules(parsed));
    EXPECT_EQ(found->m_bias, 300);
    EXPECT_EQ(found->m_daylightBias, -60);
    // No record before the one found may match, which is what makes it the first. The biases are
    // compared next to SameRules, which does not cover them.
    for (auto it = table.Begin(); it != found; ++it)
        EXPECT_FALSE(it->SameRules(parsed) && it->m_bias == 300 && it->m_daylightBias == -60 && it->m_standardBias == 0)
            << Narrow(it->GetDisplayName());

    // A display name the table lacks: the record with the same POSIX text, biases and rules.
    parsed.SetDisplayName(L"Somewhere");
    EXPECT_NE(table.Find(parsed), table.End());
    ZRN_TimeZone nowhere;
    // Bias 420 with daylight time from January to February is a combination expected of no real
    // zone, so each way of looking it up must end at End().
    ASSERT_EQ(nowhere.SetPosixString(L"XYZ7ABC,M1.1.0,M2.1.0", 0), ZRN_STATUS_OK);
    nowhere.SetDisplayName(L"Nowhere");
    EXPECT_EQ(table.Find(nowhere), table.End());
}

// Zones whose clock moves at 24:00 and later (hours of a later day) are kept, and their texts say
// those hours; those that move it before their day begins are left out with one note each. A
// load of the system's database logs no error.
TEST(TimeZoneTableSystem, ZonesWhoseClockMovesOutsideTheirDay) {
    LogCapture log;
    ZRN_TimeZoneTable table;
    // The database is passed so that its files are read here. The form without an argument may
    // answer from a table read earlier in the process and log nothing, and the notes counted below
    // would be missing.
    ASSERT_EQ(table.LoadFromRegistry(ZRN_TimeZoneDatabase()), ZRN_STATUS_OK);
    const auto find = [&](const wchar_t* id) {
        for (const ZRN_TimeZone& zone : table)
            if (zone.GetDisplayName() == id) return &zone;
        // The cast gives both return statements the same pointer type; a plain nullptr would leave
        // the lambda's return type ambiguous.
        return static_cast<const ZRN_TimeZone*>(nullptr);
    };
    for (const wchar_t* id :
         {L"Africa/Cairo", L"America/Santiago", L"Asia/Jerusalem", L"Asia/Gaza", L"Asia/Hebron"}) {
        const ZRN_TimeZone* zone = find(id);
        ASSERT_NE(zone, nullptr) << Narrow(id);
        EXPECT_TRUE(zone->HasDaylightRules()) << Narrow(id);
        // Which of the two changes falls past midnight differs from zone to zone, so the later
        // hour is tested. Hour 24 is 00:00 of the following day.
        EXPECT_GE(std::max(zone->m_daylightDate.m_hour, zone->m_standardDate.m_hour), 24) << Narrow(id);
        std::wstring text;
        ZRN_TimeZone back;
        ASSERT_EQ(zone->GetPosixString(text, 0), ZRN_STATUS_OK) << Narrow(id);
        ASSERT_EQ(back.SetPosixString(text, 0), ZRN_STATUS_OK) << Narrow(text);
        EXPECT_TRUE(back.SameRules(*zone)) << Narrow(text);
    }
    for (const wchar_t* id : {L"America/Nuuk", L"America/Scoresbysund"}) {
        EXPECT_EQ(find(id), nullptr) << Narrow(id);
        size_t notes = 0;
        for (const std::wstring& t : log.Texts(ZRN_LOG_INFO))
            notes += t.find(std::wstring(L"Time zone '") + id + L"' left out") != std::wstring::npos;
        EXPECT_EQ(notes, 1u) << Narrow(id);
    }
    // The message is evaluated only if the check fails, so front() is called only on a list that
    // has a line.
    EXPECT_TRUE(log.Texts(ZRN_LOG_ERROR).empty()) << Narrow(log.Texts(ZRN_LOG_ERROR).front());
    EXPECT_TRUE(log.Texts(ZRN_LOG_ABORT).empty()) << Narrow(log.Texts(ZRN_LOG_ABORT).front());
}

TEST(TimeZoneTableXml, WrittenAndReadBackUnchanged) {
    const ZRN_TimeZoneTable table = SampleTable();
    ZRN_Status st;
    const std::string text = WriteTable(table, st);
    ASSERT_EQ(st, ZRN_STATUS_OK);
    ZRN_TimeZoneTable back;
    ASSERT_EQ(ReadTable(back, text), ZRN_STATUS_OK) << text;
    ASSERT_EQ(back.GetCount(), table.GetCount());
    for (size_t i = 0; i < table.GetCount(); ++i) {
        const ZRN_TimeZone& a = *(table.Begin() + i);
        const ZRN_TimeZone& b = *(back.Begin() + i);
        // The biases are compared one by one because SameRules can hold for zones whose biases
        // differ.
        EXPECT_EQ(a.m_bias, b.m_bias) << i;
        EXPECT_EQ(a.m_standardBias, b.m_standardBias) << i;
        EXPECT_EQ(a.m_daylightBias, b.m_daylightBias) << i;
        EXPECT_TRUE(a.SameRules(b)) << i << "\n" << text;
        EXPECT_TRUE(a.SameNames(b)) << i;
        EXPECT_TRUE(SameEntries(a, b)) << i;
    }

    // xmllint, an independent parser, accepts the document.
    TempFolder folder;
    const std::wstring path = folder.File("table.xml");
    TempFolder::WriteAll(path, text);
    CommandOutput lint;
    // Running the program and its verdict are checked apart: a machine without xmllint fails here,
    // a malformed document at the exit code.
    ASSERT_TRUE(lint.Run({"xmllint", "--noout", ZRN_WideToUtf8(path)}, 20));
    EXPECT_EQ(lint.exitCode, 0) << lint.text;
}

// Faults in the structure of the document give ZRN_STATUS_FILE_INVALID_FORMAT, while a rule text
// that does not parse gives ZRN_STATUS_OPERATION_FAILED, here "J0", as "J" days start at 1.
TEST(TimeZoneTableXml, ReadCases) {
    struct Case {
        const char* what;
        const char* body;
        ZRN_Status status;
    } cases[] = {
        {"a daylight rule of type na", R"(<tz disp="A" std="B" dlt="C"><bias std="5" dlt="-30">300</bias><std type="mwd">M11.1.0</std><dlt type="na">M3.2.0</dlt></tz>)", ZRN_STATUS_OK},
        {"dyndst without year", R"(<tz disp="A"><bias>0</bias><dyndst><bias>60</bias></dyndst></tz>)", ZRN_STATUS_FILE_INVALID_FORMAT},
        {"disp as an element", R"(<tz><disp>A</disp></tz>)", ZRN_STATUS_FILE_INVALID_FORMAT},
        {"a second tztable", R"(<tztable></tztable>)", ZRN_STATUS_FILE_INVALID_FORMAT},
        {"a rule that does not read", R"(<tz><std type="j1">J0</std></tz>)", ZRN_STATUS_OPERATION_FAILED},
        {"an unknown element", R"(<tz><bias>1</bias><offset>2</offset></tz>)", ZRN_STATUS_FILE_INVALID_FORMAT},
    };
    for (const Case& c : cases) {
        ZRN_TimeZoneTable table;
        // The body goes inside the root element, so the "second tztable" case is one table nested
        // in another.
        const std::string text = std::string("<?xml version=\"1.0\"?>\n<tztable>") + c.body + "</tztable>";
        EXPECT_EQ(ReadTable(table, text), c.status) << c.what;
        if (c.status == ZRN_STATUS_OK) {
            ASSERT_EQ(table.GetCount(), 1u);
            const ZRN_TimeZone& z = *table.Begin();
            // One rule of type "na" turns off daylight time for the whole zone. The standard rule
            // M11.1.0 loses its type, and the biases 5 and -30 become 0, so only the bias of 300
            // remains.
            EXPECT_EQ(z.m_bias, 300);
            EXPECT_EQ(z.m_standardBias, 0);
            EXPECT_EQ(z.m_daylightBias, 0);
            EXPECT_EQ(z.m_standardRuleType, 0);
            EXPECT_EQ(z.m_daylightRuleType, 0);
            EXPECT_FALSE(z.HasDaylightRules());
        }
    }
}

TEST(TimeZoneTableXml, CopiedZoneOutlivesTheTable) {
    ZRN_TimeZoneTable table = SampleTable();
    ZRN_Status st;
    const std::string text = WriteTable(table, st);
    ASSERT_EQ(ReadTable(table, text), ZRN_STATUS_OK);
    ZRN_TimeZone copy;
    // The copy must keep its own hold on the names and yearly entries, because every table that
    // shared them is emptied or replaced below.
    ASSERT_EQ(copy.SetRecord(*table.Begin()), ZRN_STATUS_OK);
    ZRN_TimeZoneTable other = table;
    // The source is cleared, filled again and then replaced, and its copy is cleared too, so a
    // zone that still pointed into a table's records would now read freed or changed memory.
    table.Clear();
    ASSERT_EQ(ReadTable(table, text), ZRN_STATUS_OK);
    table = ZRN_TimeZoneTable();
    other.Clear();
    ASSERT_EQ(copy.GetDynamicDstCount(), 2u);
    ZRN_Timestamp standardDate, daylightDate;
    int32_t so = 0, dof = 0;
    // April and October come from the entry for 2006. The zone's current rules would give March
    // and November, so the months show that the entries themselves survived and not just their
    // count.
    ASSERT_EQ(copy.GetTransitions(2006, standardDate, so, daylightDate, dof), ZRN_STATUS_OK);
    EXPECT_EQ(daylightDate.m_month, 4);
    EXPECT_EQ(standardDate.m_month, 10);
}
