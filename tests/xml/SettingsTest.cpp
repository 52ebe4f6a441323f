/*
 * Checks how typed settings move between objects and an on-disk profile: defaults, key names, list
 * storage, missing profiles and the build stamp. ApplicationProfile puts a profile over a
 * temporary file in place of the process-wide one, which is where ZRN_SettingsQuorrel reads and
 * writes, so it must exist before a Load or Save and outlive it. The list tests instead hand a
 * profile to a ZRN_SettingsSerializer directly. kQuorrelSettings is the expected order, key and
 * default of each controller setting, and ExpectValue compares one setting with one row.
 */
#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>
#include "core/Log.h"
#include "core/LogSite.h"
#include "platform/os/Profile.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "xml/SettingInt32.h"
#include "xml/SettingRect.h"
#include "xml/SettingString.h"
#include "xml/SettingStringList.h"
#include "xml/SettingsQuorrel.h"
#include "xml/SettingsSerializer.h"

namespace {

// A profile file in a private folder, made the application's profile for the test.
class ApplicationProfile {
public:
    ApplicationProfile() {
        // EXPECT and not ASSERT, since a fatal assertion returns from the function and can't be
        // used in a constructor.
        EXPECT_EQ(m_profile.OpenFile(m_dir.File("Quorrel.conf")), ZRN_STATUS_OK);
        // The previous pointer must be taken before it is replaced, or the destructor would have
        // nothing to put back.
        m_previous = ZRN_Profile::GetApplicationProfile();
        ZRN_Profile::SetApplicationProfile(&m_profile);
    }
    // The destructor body runs before the members are destroyed, so the global pointer is moved
    // away while m_profile still exists and never points to a dead object.
    ~ApplicationProfile() { ZRN_Profile::SetApplicationProfile(m_previous); }

    ZRN_Profile& Profile() { return m_profile; }
    std::wstring Path() const { return m_dir.File("Quorrel.conf"); }
    // A second profile object over the same file, as the next run of the program reads it.
    void Reopen() {
        // The flush has to come first: opening the file again reads what is on disk, and changes
        // still in memory would be missing. A failed ASSERT here leaves this helper but not the
        // calling test.
        ASSERT_EQ(m_profile.Flush(), ZRN_STATUS_OK);
        ASSERT_EQ(m_profile.OpenFile(Path()), ZRN_STATUS_OK);
    }

private:
    // Members are destroyed in reverse order, so the profile goes before the folder that holds its
    // file.
    TempFolder m_dir;
    ZRN_Profile m_profile;
    // May be null when the application had no profile; the destructor then restores null.
    ZRN_Profile* m_previous = nullptr;
};

using Default = std::variant<int32_t, const wchar_t*, ZRN_SettingRect::Rect, std::vector<std::wstring>>;
// The type held in value also selects the setting class that ExpectValue demands. A plain number
// selects ZRN_SettingInt32, a wide literal ZRN_SettingString, and a rectangle or vector the
// matching class.
struct Row {
    const wchar_t* key;
    Default value;
};

// The controller's settings in registration order with their defaults.
const Row kQuorrelSettings[] = {
    {L"MainWnd", ZRN_SettingRect::Rect{-1, -1, -1, -1}},
    {L"MainWndMax", 1},
    {L"DefaultCommLink", L""},
    {L"DefaultBaudRate", -1},
    {L"DefaultByteSize", 8},
    {L"DefaultParity", 0},
    {L"DefaultStopBits", 1},
    {L"TwoWire", 0},
    {L"DefaultTimeout", 0},
    {L"DefaultAddress", L""},
    {L"DefaultProtocolBase", 1},
    {L"Transport", 0},
    {L"LogFlags", 0x1FEFF},
    {L"LogShowFileLine", 0},
    {L"LogEnableDiagnosticLog", 0},
    {L"DefaultBootloaderImage", L""},
    {L"DefaultApplicationImage", L""},
    {L"DefaultMainboardAppImage", L""},
    {L"DefaultApplicationImageBRENN", L""},
    {L"DefaultKernelImage", L""},
    {L"LastInstallFolder", L""},
    {L"LayoutFile", L""},
    {L"ShowDefaultUISelector", 1},
    {L"DeviceTest", 0},
    {L"LearnLink", L""},
    {L"LearnProtocol", -1},
    {L"LastIPUseDHCP", 0},
    {L"LastIPAddress", L""},
    {L"LastIPNetMask", L""},
    {L"LastIPGateway", L""},
    {L"LastEthernetMTU", 1500},
    {L"StreamOverTCP", 0},
    {L"VideoGrid", 0},
    {L"VideoGridBorder", 1},
    {L"VideoGridCX", 5},
    {L"VideoGridCY", 5},
    {L"VideoGridActionSafeCX", 5},
    {L"VideoGridActionSafeCY", 5},
    {L"VideoGridTitleSafeCX", 10},
    {L"VideoGridTitleSafeCY", 10},
    {L"VideoShowStats", 0},
    {L"VideoLowPower", 0},
    {L"RecentDevice", std::vector<std::wstring>{}},
    {L"NtcipCommunity", L"kobalt"},
    {L"DeviceSide", std::vector<std::wstring>{}},
    {L"SerialBootImage", L""},
    {L"RavikFirmwareImage", L""},
    {L"DeveloperMode", 0},
    {L"DeveloperUnlockWord", L""},
    {L"SerialLinks", std::vector<std::wstring>{}},
};

// Compares a setting's current value with a row's value.
void ExpectValue(ZRN_Setting* s, const Default& expected) {
    // The fatal checks in this helper end only the helper, so the caller goes on with its next
    // row.
    ASSERT_NE(s, nullptr);
    // get_if gives null unless the variant holds that type, so exactly one branch runs for a row.
    if (auto* i = std::get_if<int32_t>(&expected)) {
        auto* setting = dynamic_cast<ZRN_SettingInt32*>(s);
        // A null result of the cast means that the setting is registered with another type than
        // the table says.
        ASSERT_NE(setting, nullptr) << s->GetName();
        EXPECT_EQ(setting->Value(), *i) << s->GetName();
        // Value and default are checked apart: a value that happens to match would otherwise hide
        // a wrong default.
        EXPECT_EQ(setting->GetDefault(), *i) << s->GetName();
    } else if (auto* t = std::get_if<const wchar_t*>(&expected)) {
        auto* setting = dynamic_cast<ZRN_SettingString*>(s);
        ASSERT_NE(setting, nullptr) << s->GetName();
        EXPECT_EQ(setting->Value(), *t) << s->GetName();
    } else if (auto* r = std::get_if<ZRN_SettingRect::Rect>(&expected)) {
        auto* setting = dynamic_cast<ZRN_SettingRect*>(s);
        ASSERT_NE(setting, nullptr) << s->GetName();
        EXPECT_EQ(setting->Value(), *r) << s->GetName();
    } else {
        auto* setting = dynamic_cast<ZRN_SettingStringList*>(s);
        ASSERT_NE(setting, nullptr) << s->GetName();
        const auto& list = std::get<std::vector<std::wstring>>(expected);
        // The setting keeps a deque and the row a vector, so the elements are copied into one type
        // for the comparison.
        EXPECT_EQ(std::vector<std::wstring>(setting->Value().begin(), setting->Value().end()), list) << s->GetName();
        // Each list among the controller's settings is expected to skip empty texts, whatever it
        // contains.
        EXPECT_TRUE(setting->GetSkipEmpty());
    }
}

}  // namespace

TEST(XmlSettings, AFreshProfileLoadsEveryControllerSettingAsItsDefaultInRegistrationOrder) {
    ApplicationProfile profile;
    ZRN_SettingsQuorrel settings;
    // Values changed before the load are replaced by the defaults of the missing keys.
    settings.m_mainWnd.Set({1, 2, 3, 4});
    settings.m_logFlags.Set(7);
    settings.m_recentDevice.Value().push_back(L"old");
    ASSERT_EQ(settings.Load(), ZRN_STATUS_OK);
    // Fatal, because the loop below indexes the settings and the table with the same counter. A
    // setting added to the class needs a row at the same position here.
    ASSERT_EQ(settings.GetSettingCount(), std::size(kQuorrelSettings));
    for (size_t i = 0; i < std::size(kQuorrelSettings); ++i) {
        ZRN_Setting* s = settings.GetSetting(i);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetName(), kQuorrelSettings[i].key) << i;
        ExpectValue(s, kQuorrelSettings[i].value);
    }
    // The default log mask leaves MsgSeq (8) and Dev (17) off.
    ZRN_Log log;
    // 0x1FEFF is 0x1FFFF less 0x100: bits 0 to 16 are set except bit 8, and bit 17 lies above
    // them. The loop therefore expects each category other than 8 and 17 to be on.
    log.SetCategoryMask(static_cast<uint32_t>(settings.m_logFlags.Value()));
    for (uint32_t c = 0; c < ZRN_LOG_CATEGORY_COUNT; ++c) EXPECT_EQ(log.IsCategoryEnabled(c), c != 8 && c != 17) << c;
    // Two calls must give the same object. The tests use local objects instead, so that no values
    // carry over from one test to the next.
    EXPECT_EQ(&ZRN_SettingsQuorrel::GetInstance(), &ZRN_SettingsQuorrel::GetInstance());
}

TEST(XmlSettings, ValuesSurviveASaveAndALoadWithTheirTypesAndKeys) {
    ApplicationProfile profile;
    {
        // The inner scope ends the life of the saving object, so the later load can take values
        // from the file alone.
        ZRN_SettingsQuorrel settings;
        // The negative top edge checks that coordinates are stored signed.
        settings.m_mainWnd.Set({10, -20, 1930, 1100});
        settings.m_mainWndMax.Set(0);
        settings.m_defaultCommLink.Set(L"/dev/ttyUSB0");
        settings.m_defaultBaudRate.Set(9600);
        settings.m_logFlags.Set(0x3FFFF);
        settings.m_lastIPAddress.Set(L"192.0.2.10");
        // A non-ASCII letter, a space and double quotes in one text test that the profile stores
        // and reads such characters unchanged.
        settings.m_layoutFile.Set(L"/home/user/Layout \u00e9\"quoted\".xml");
        settings.m_recentDevice.Value() = {L"zov://192.0.2.1", L"cohu:///dev/ttyS0?address=3"};
        settings.m_ntcipCommunity.Set(L"s3cr3t-77");
        ASSERT_EQ(settings.Save(), ZRN_STATUS_OK);
    }
    // Checked before Reopen, which flushes by itself: Save must already have written the file.
    EXPECT_FALSE(profile.Profile().IsModified());
    profile.Reopen();
    ZRN_Profile& p = profile.Profile();
    EXPECT_EQ(p.GetValueType(L"Settings", L"MainWndLeft"), ZRN_Profile::ZRN_VALUE_INTEGER);
    EXPECT_EQ(p.GetValueType(L"Settings", L"MainWndBottom"), ZRN_Profile::ZRN_VALUE_INTEGER);
    // The rectangle has no key under its own name; it is split into keys with a suffix for each
    // edge, such as MainWndLeft.
    EXPECT_EQ(p.GetValueType(L"Settings", L"MainWnd"), ZRN_Profile::ZRN_VALUE_NONE);
    EXPECT_EQ(p.GetValueType(L"Settings", L"DefaultCommLink"), ZRN_Profile::ZRN_VALUE_STRING);
    EXPECT_EQ(p.GetValueType(L"Settings", L"RecentDeviceCount"), ZRN_Profile::ZRN_VALUE_INTEGER);
    // List items are numbered from 0, so this is the second of the two devices.
    EXPECT_EQ(p.GetValueType(L"Settings", L"RecentDevice1"), ZRN_Profile::ZRN_VALUE_STRING);
    // Settings that were never changed are saved too. Of the 50 registered settings one is a
    // rectangle and three are lists, which leaves 46 with a single key, and 46 + 4 + 3 + 2 makes
    // 55 names. One more integer or string setting raises the 46 by one.
    std::vector<std::wstring> names;
    p.GetValueNames(L"Settings", names);
    // 46 single keys, four for the rectangle, the count of the recent devices with their two
    // texts, and the counts of the empty device-side and serial-link lists.
    EXPECT_EQ(names.size(), 46u + 4u + 3u + 2u);

    ZRN_SettingsQuorrel settings;
    ASSERT_EQ(settings.Load(), ZRN_STATUS_OK);
    EXPECT_EQ(settings.m_mainWnd.Value(), (ZRN_SettingRect::Rect{10, -20, 1930, 1100}));
    EXPECT_EQ(settings.m_mainWndMax.Value(), 0);
    EXPECT_EQ(settings.m_defaultCommLink.Value(), L"/dev/ttyUSB0");
    EXPECT_EQ(settings.m_defaultBaudRate.Value(), 9600);
    EXPECT_EQ(settings.m_logFlags.Value(), 0x3FFFF);
    EXPECT_EQ(settings.m_lastIPAddress.Value(), L"192.0.2.10");
    EXPECT_EQ(settings.m_layoutFile.Value(), L"/home/user/Layout \u00e9\"quoted\".xml");
    EXPECT_EQ(settings.m_recentDevice.Value(),
              (std::deque<std::wstring>{L"zov://192.0.2.1", L"cohu:///dev/ttyS0?address=3"}));
    EXPECT_EQ(settings.m_lastEthernetMTU.Value(), 1500);  // saved as its default, read back
    EXPECT_EQ(settings.m_ntcipCommunity.Value(), L"s3cr3t-77");
}

TEST(XmlSettings, AStringListLeavesGapsForSkippedEmptyTexts) {
    ApplicationProfile profile;
    ZRN_SettingsSerializer serializer(L"Lists", &profile.Profile());
    struct Case {
        bool skipEmpty;
        std::vector<std::wstring> loaded;
    };
    const Case cases[] = {
        {true, {L"A", L"B"}},
        {false, {L"A", L"", L"B"}},
    };
    for (const auto& c : cases) {
        // Both cases use the same keys, so whatever the previous one stored has to go before the
        // key types are checked.
        profile.Profile().DeleteAll();
        ZRN_SettingStringList list(L"Recent", c.skipEmpty);
        list.Value() = {L"A", L"", L"B"};
        ASSERT_EQ(list.Save(serializer), ZRN_STATUS_OK);
        int32_t count = 0;
        // The fallback of -1 tells a missing count from a stored one.
        profile.Profile().GetInt(L"Lists", L"RecentCount", count, -1);
        // The count includes the skipped text and the items keep their positions. With skipping, A
        // is Recent0, Recent1 is absent and B is still Recent2.
        EXPECT_EQ(count, 3);
        EXPECT_EQ(profile.Profile().GetValueType(L"Lists", L"Recent1"),
                  c.skipEmpty ? ZRN_Profile::ZRN_VALUE_NONE : ZRN_Profile::ZRN_VALUE_STRING);
        EXPECT_EQ(profile.Profile().GetValueType(L"Lists", L"Recent2"), ZRN_Profile::ZRN_VALUE_STRING);
        ZRN_SettingStringList loaded(L"Recent", c.skipEmpty);
        // A load must replace the list; if it appended, "stale" would show up in the comparison.
        loaded.Value() = {L"stale"};
        ASSERT_EQ(loaded.Load(serializer), ZRN_STATUS_OK);
        EXPECT_EQ(std::vector<std::wstring>(loaded.Value().begin(), loaded.Value().end()), c.loaded);
    }
}

TEST(XmlSettings, AStoredListCountIsBoundedAndANegativeOneReadsNothing) {
    LogCapture log;
    ApplicationProfile profile;
    ZRN_SettingsSerializer serializer(L"Settings", &profile.Profile());
    ZRN_SettingStringList list(L"RecentDevice", false);
    // Taken at its word, this count would make the load build two billion entries.
    profile.Profile().WriteInt(L"Settings", L"RecentDeviceCount", 2000000000);
    profile.Profile().WriteString(L"Settings", L"RecentDevice0", L"first");
    ASSERT_EQ(list.Load(serializer), ZRN_STATUS_OK);
    // This list does not skip empty texts, so each missing key still gives an empty entry. One
    // stored item therefore fills up to exactly MAX_COUNT entries.
    EXPECT_EQ(list.Value().size(), static_cast<size_t>(ZRN_SettingStringList::MAX_COUNT));
    EXPECT_EQ(list.Value().front(), L"first");
    EXPECT_EQ(log.Count(L"Setting RecentDevice holds a count of 2000000000"), 1u);
    profile.Profile().WriteInt(L"Settings", L"RecentDeviceCount", -5);
    ASSERT_EQ(list.Load(serializer), ZRN_STATUS_OK);
    // The entries of the first load are dropped as well, and RecentDevice0 is not read although it
    // is still in the profile.
    EXPECT_TRUE(list.Value().empty());
}

TEST(XmlSettings, WithoutASerializerOrAProfileNothingIsReadOrWritten) {
    LogCapture log;
    ZRN_ProgramSettings bare(0);
    // Differs from the default of 1, so a failing Load that reset values would be noticed.
    bare.m_mainWndMax.Set(5);
    EXPECT_EQ(bare.Load(), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(bare.Save(), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(bare.LoadForBuild(L"2024/03/05 14:07:09"), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(bare.m_mainWndMax.Value(), 5);
    EXPECT_EQ(bare.m_mainWnd.Value(), (ZRN_SettingRect::Rect{-1, -1, -1, -1}));

    // Bound to the application's profile while the application has none: the first key fails,
    // with one line at each level it passes.
    ZRN_Profile* previous = ZRN_Profile::GetApplicationProfile();
    // From here to the restore at the end only EXPECT is used: a fatal assertion would leave the
    // test with the application's profile still null.
    ZRN_Profile::SetApplicationProfile(nullptr);
    ZRN_SettingsQuorrel settings;
    settings.m_mainWnd.Set({1, 2, 3, 4});
    // Drops the lines of the calls above, so that the counts below belong to this one Load.
    log.Clear();
    EXPECT_EQ(settings.Load(), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(settings.m_mainWnd.Value(), (ZRN_SettingRect::Rect{1, 2, 3, 4}));
    // The failure passes from the serializer to the rectangle, the first registered setting, and
    // on to the settings object. One line at each level also shows that the load stops there and
    // does not try the other keys.
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_CALL at SettingsSerializer.cpp"), 1u);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_CALL at SettingRect.cpp"), 1u);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_CALL at ProgramSettings.cpp"), 1u);
    ZRN_Profile::SetApplicationProfile(previous);
}

TEST(XmlSettings, ASoftwareDateOfAnotherBuildClearsTheProfileBeforeTheLoad) {
    const std::wstring build = L"2024/03/05 14:07:09";
    struct Case {
        const wchar_t* stored;  // null: no value
        bool cleared;
    };
    // The profile is cleared when the stored stamp is a valid time that differs from the build's,
    // whether earlier or later: one second more is enough. A missing or unreadable stamp leaves
    // the profile alone.
    const Case cases[] = {
        {nullptr, false},
        {L"2024/03/05 14:07:09", false},
        {L"2024-03-05T14:07:09", false},  // the same time-stamp; separators are not compared
        {L"2023/11/30 08:00:00", true},
        {L"2024/03/05 14:07:10", true},
        {L"2024/13/05 14:07:09", false},  // not a valid time-stamp
        {L"2024/03/05 14:07", false},     // not 19 characters
        {L"yesterday at noon..", false},
    };
    for (const auto& c : cases) {
        LogCapture log;
        ApplicationProfile profile;
        ZRN_Profile& p = profile.Profile();
        if (c.stored) p.WriteString(L"", L"SoftwareDate", c.stored);
        // 0x3 is not the default, so the loaded value shows whether the stored one survived.
        p.WriteInt(L"Settings", L"LogFlags", 0x3);
        // A value in another section shows that clearing covers the whole profile and not just
        // "Settings".
        p.WriteBinary(L"Bar-SCBar-0", L"State", {1, 2});
        ZRN_SettingsQuorrel settings;
        ASSERT_EQ(settings.LoadForBuild(build), ZRN_STATUS_OK) << (c.stored ? c.stored : L"none");
        EXPECT_EQ(settings.m_logFlags.Value(), c.cleared ? 0x1FEFF : 0x3) << (c.stored ? c.stored : L"none");
        EXPECT_EQ(p.GetValueType(L"Bar-SCBar-0", L"State"),
                  c.cleared ? ZRN_Profile::ZRN_VALUE_NONE : ZRN_Profile::ZRN_VALUE_BINARY);
        // The stamp of this build is on disk after the start-up.
        EXPECT_FALSE(p.IsModified());
        // A separate object reads the file while the first is still open, so it sees what is on
        // disk and not the first one's memory.
        ZRN_Profile next;
        ASSERT_EQ(next.OpenFile(profile.Path()), ZRN_STATUS_OK);
        std::wstring stamp;
        next.GetString(L"", L"SoftwareDate", stamp, nullptr);
        EXPECT_EQ(stamp, build);
        int32_t flags = 0;
        next.GetInt(L"Settings", L"LogFlags", flags, 0);
        // After a clearing this is the fallback 0 and not 0x1FEFF: the load puts defaults into the
        // settings object but does not write them to the profile.
        EXPECT_EQ(flags, c.cleared ? 0 : 0x3);
    }
    LogCapture log;
    ApplicationProfile profile;
    ZRN_SettingsQuorrel settings;
    // An invalid stamp passed in by the caller is an error, unlike an invalid one found in the
    // profile, which is tolerated.
    EXPECT_EQ(settings.LoadForBuild(L"not a build stamp"), ZRN_STATUS_INVALID_PARAMETER);
}
