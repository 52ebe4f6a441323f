// The time-zones group: its defaults, its XML, the modified flag and the match with its table.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "core/TextUtf.h"
#include "properties/DevicePropertiesTimeZones.h"
#include "properties/PropertiesTestSupport.h"
#include "support/CommandOutput.h"
#include "support/TempFolder.h"
#include "xml/TokenTimeZones.h"

namespace {

// A table holding the Eastern zone under its zone id, with per-year rules, and one other zone.
ZRN_TimeZoneTable EasternTable() {
    ZRN_TimeZone eastern = EasternZone();
    // The display name is the zone id that the read tests search for, while the standard name
    // stays "Eastern Standard Time".
    eastern.SetDisplayName(L"America/New_York");
    ZRN_DynamicDstEntry e;
    e.m_year = 2006;
    e.m_bias = 300;
    e.m_daylightBias = -60;
    e.m_daylightDate = Rule(4, 1, 0);
    e.m_standardDate = Rule(10, 5, 0);
    e.m_standardRuleType = e.m_daylightRuleType = 2;
    // The vector holds one copy of the 2006 entry and sits behind a shared pointer to const, so
    // several zones can refer to the same years without changing them.
    eastern.SetDynamicDst(std::make_shared<const std::vector<ZRN_DynamicDstEntry>>(1, e));
    // Biases are minutes to add to local time to get UTC: India, 5:30 ahead, has -330, and the
    // Eastern zone, 5 hours behind, has 300.
    ZRN_TimeZone india = PlainZone(-330, L"India Standard Time");
    india.SetDisplayName(L"Asia/Kolkata");
    ZRN_TimeZoneTable table;
    table.Append(eastern);
    table.Append(india);
    return table;
}

// The zone comes before the table, as in a written document, so a reader meets the zone text first
// and can match it with a table record only later.
std::string Document(const char* tz, const char* table) {
    return std::string("<?xml version=\"1.0\"?>\n<timezones id=\"TimeZones_0\">") + tz +
           "<autodst>true</autodst>" + table + "</timezones>";
}

}  // namespace

TEST(DevicePropertiesTimeZones, DefaultGroupWritesUtc) {
    ZRN_DevicePropertiesTimeZones group;
    EXPECT_EQ(group.GetKeyAndCaption().first, std::wstring(L"TimeZones"));
    EXPECT_EQ(group.GetKeyAndCaption().second, std::wstring(L"Time Zones"));
    std::string text;
    ASSERT_EQ(WriteDocument(group, text), ZRN_STATUS_OK);
    const size_t tz = text.find(R"(<tz disp="(GMT) Coordinated Universal Time">CUT0</tz>)");
    const size_t autodst = text.find("<autodst>false</autodst>");
    std::string compact;
    // White space is dropped so that the empty table is found however its tags are laid out. The
    // other searches use the original text, since the display name contains spaces.
    for (char c : text)
        if (c != '\r' && c != '\n' && c != ' ') compact.push_back(c);
    const size_t table = text.find("<tztable>");
    EXPECT_NE(compact.find("<tztable></tztable>"), std::string::npos) << text;
    EXPECT_NE(tz, std::string::npos) << text;
    EXPECT_NE(autodst, std::string::npos) << text;
    EXPECT_NE(table, std::string::npos) << text;
    // The order matters as well as the presence: zone, daylight setting, table.
    EXPECT_TRUE(tz < autodst && autodst < table) << text;
}

TEST(DevicePropertiesTimeZones, SettersMarkAndReadOrWriteClears) {
    ZRN_DevicePropertiesTimeZones group;
    std::string text;
    // This document of an unchanged group serves as the clean input for the reads in the loop.
    ASSERT_EQ(WriteDocument(group, text), ZRN_STATUS_OK);
    struct Case {
        const char* what;
        void (*change)(ZRN_DevicePropertiesTimeZones&);
    } cases[] = {
        {"zone", [](ZRN_DevicePropertiesTimeZones& g) { g.SetTimeZone(EasternZone()); }},
        {"autodst", [](ZRN_DevicePropertiesTimeZones& g) { g.SetAutoDst(true); }},
        {"table", [](ZRN_DevicePropertiesTimeZones& g) { g.SetTimeZoneTable(EasternTable()); }},
    };
    for (const Case& c : cases) {
        ZRN_DevicePropertiesTimeZones g;
        c.change(g);
        EXPECT_TRUE(g.IsModified(false)) << c.what;
        std::string written;
        ASSERT_EQ(WriteDocument(g, written), ZRN_STATUS_OK);
        EXPECT_FALSE(g.IsModified(false)) << c.what;
        // The successful write cleared the flag, so the change is made again to give the read
        // something to clear.
        c.change(g);
        ASSERT_EQ(ReadDocument<ZRN_TokenTimeZones>(g, text), ZRN_STATUS_OK);
        EXPECT_FALSE(g.IsModified(true)) << c.what;
    }
    // A zone that is not valid fails the write with 201 and leaves the flag set.
    ZRN_DevicePropertiesTimeZones bad;
    // A default-constructed zone does not count as valid, unlike the UTC zone that a new group
    // starts with.
    bad.SetTimeZone(ZRN_TimeZone());
    EXPECT_EQ(WriteDocument(bad, text), ZRN_STATUS_INVALID_CALL);
    EXPECT_TRUE(bad.IsModified(false));
}

TEST(DevicePropertiesTimeZones, ReadFindsTheTableRecord) {
    ZRN_DevicePropertiesTimeZones source;
    source.SetTimeZoneTable(EasternTable());
    std::string table;
    {
        std::string whole;
        ASSERT_EQ(WriteDocument(source, whole), ZRN_STATUS_OK);
        // Cuts the table element out of a written document, so that the cases read exactly what
        // the writer produces. The 10 added below is the length of the end tag, which keeps it in
        // the text.
        table = whole.substr(whole.find("<tztable>"));
        table = table.substr(0, table.find("</tztable>") + 10);
    }
    struct Case {
        const char* what;
        const char* tz;
        const wchar_t* display;
        const wchar_t* standardName;
        size_t entries;
        int32_t bias;
    } cases[] = {
        {"by display name", R"(<tz disp="America/New_York">EST5EDT,M3.2.0,M11.1.0</tz>)", L"America/New_York",
         L"Eastern Standard Time", 1, 300},
        {"by text, biases and rules", R"(<tz disp="">EST5EDT,M3.2.0,M11.1.0</tz>)", L"America/New_York",
         L"Eastern Standard Time", 1, 300},
        {"no match keeps the parsed zone", R"(<tz disp="Elsewhere">XYZ7ABC,M1.1.0,M2.1.0</tz>)", L"Elsewhere", L"XYZ",
         0, 420},
    };
    // The expected names tell the table record from the parsed text: EST5EDT alone would give a
    // short name and no yearly entries, the record gives "Eastern Standard Time" and one entry.
    // With an empty display name the bias of 300 and the two rules find it. XYZ7ABC matches
    // nothing and keeps its own 7 * 60 = 420.
    for (const Case& c : cases) {
        ZRN_DevicePropertiesTimeZones group;
        ASSERT_EQ(ReadDocument<ZRN_TokenTimeZones>(group, Document(c.tz, table.c_str())), ZRN_STATUS_OK) << c.what;
        const ZRN_TimeZone& z = group.GetTimeZone();
        EXPECT_EQ(z.GetDisplayName(), c.display) << c.what;
        EXPECT_EQ(z.GetStandardName(), c.standardName) << c.what;
        EXPECT_EQ(z.GetDynamicDstCount(), c.entries) << c.what;
        EXPECT_EQ(z.m_bias, c.bias) << c.what;
        EXPECT_TRUE(group.GetAutoDst());
        EXPECT_EQ(group.GetId(), L"TimeZones_0");
        // The table is read in full in every case, whether or not the zone found a record in it.
        EXPECT_EQ(group.GetTimeZoneTable().GetCount(), 2u);
    }
}

TEST(DevicePropertiesTimeZones, UnexpectedElementsFail) {
    struct Case {
        const char* what;
        const char* body;
        ZRN_Status status;
    } cases[] = {
        {"disp as an element", "<disp>x</disp>", ZRN_STATUS_FILE_INVALID_FORMAT},
        {"a second timezones", "<timezones></timezones>", ZRN_STATUS_FILE_INVALID_FORMAT},
        {"an unknown element", "<zone>x</zone>", ZRN_STATUS_FILE_INVALID_FORMAT},
        {"a text that does not parse", "<tz>EST5EDT</tz>", ZRN_STATUS_OPERATION_FAILED},
        {"a comment is passed over", "<!-- note --><tz>CET-1CEST,M3.5.0,M10.5.0/3</tz>", ZRN_STATUS_OK},
    };
    ZRN_DevicePropertiesTimeZones empty;
    // The table is filled first, to show that an element with no children empties it and does not
    // leave the old records.
    empty.SetTimeZoneTable(EasternTable());
    EXPECT_EQ(ReadDocument<ZRN_TokenTimeZones>(empty, "<?xml version=\"1.0\"?>\n<timezones id=\"a\"/>"), ZRN_STATUS_OK);
    EXPECT_EQ(empty.GetTimeZoneTable().GetCount(), 0u);
    EXPECT_EQ(empty.GetId(), L"a");
    for (const Case& c : cases) {
        ZRN_DevicePropertiesTimeZones group;
        // Sets the modified flag before the read, so that the check below can tell the outcomes
        // apart: success clears it, failure leaves it set.
        group.SetAutoDst(true);
        const std::string text = std::string("<?xml version=\"1.0\"?>\n<timezones>") + c.body + "</timezones>";
        // An element in the wrong place is a format error, while a zone text that names daylight
        // time without its rules is a failed operation.
        EXPECT_EQ(ReadDocument<ZRN_TokenTimeZones>(group, text), c.status) << c.what;
        EXPECT_EQ(group.IsModified(false), c.status != ZRN_STATUS_OK) << c.what;
    }
}

TEST(DevicePropertiesTimeZones, CopiesAndDocumentsPassXmllint) {
    ZRN_DevicePropertiesTimeZones group;
    group.SetTimeZoneTable(EasternTable());
    // The zone is taken from the table itself, so it carries the display name and the yearly entry
    // along.
    group.SetTimeZone(*group.GetTimeZoneTable().Begin());
    group.SetAutoDst(true);
    group.SetDefaultIdName(0);
    std::unique_ptr<ZRN_DevicePropertiesBase> clone(group.Clone());
    ASSERT_TRUE(clone);
    // Emptying the original's table after cloning shows that the clone has its own: its document
    // must still contain the 2006 entry.
    group.SetTimeZoneTable(ZRN_TimeZoneTable());
    std::string text, cloneText;
    ASSERT_EQ(WriteDocument(*clone, cloneText), ZRN_STATUS_OK);
    EXPECT_NE(cloneText.find(R"(<tz disp="America/New_York">EST5EDT,M3.2.0,M11.1.0</tz>)"), std::string::npos);
    EXPECT_NE(cloneText.find(R"(<dyndst year="2006">)"), std::string::npos) << cloneText;

    ZRN_DevicePropertiesTimeZones assigned;
    // Clone returns a base pointer; the cast is needed so that the assignment copies the zone and
    // the table and not just the base fields.
    assigned = *static_cast<ZRN_DevicePropertiesTimeZones*>(clone.get());
    EXPECT_EQ(assigned.GetTimeZoneTable().GetCount(), 2u);
    EXPECT_EQ(assigned.GetId(), L"TimeZones_0");
    // The clone is destroyed before the yearly entries are counted, so the assigned group must
    // keep them alive by itself.
    clone.reset();
    EXPECT_EQ(assigned.GetTimeZone().GetDynamicDstCount(), 1u);

    TempFolder folder;
    const std::wstring path = folder.File("timezones.xml");
    TempFolder::WriteAll(path, cloneText);
    CommandOutput lint;
    // ASSERT covers a tool that did not run, as the exit code on the next line means something
    // only after a run. The path is converted because the command takes UTF-8 arguments.
    ASSERT_TRUE(lint.Run({"xmllint", "--noout", ZRN_WideToUtf8(path)}, 20));
    EXPECT_EQ(lint.exitCode, 0) << lint.text;
}
