/*
 * Tests the application base: the build date that decides whether a stored profile survives, the
 * log's lifetime, recent files, help pages, the about box and window placement. The fixture
 * installs the resources and redirects the configuration folder, so each test starts from its own
 * profile. Tests of several starts create one application after another and call ExitInstance on
 * each; what passes between those starts is the profile on disk. The clipping cases need no
 * window, while the placement tests use the real screen's work area.
 */
#include <gtest/gtest.h>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include "app/AboutDlg.h"
#include "app/AppBaseUI.h"
#include "app/RecentFileList.h"
#include "app/WindowPlacement.h"
#include "core/FilePath.h"
#include "core/Log.h"
#include "core/LogEntry.h"
#include "core/TextUtf.h"
#include "platform/os/Profile.h"
#include "platform/ui/Resources.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "support/UIHooksRecorder.h"
#include "xml/ProgramSettings.h"
#include "xml/SettingInt32.h"
#include "xml/SettingsSerializer.h"

namespace {

// Settings of a program with one value of its own in section "Settings".
class TestSettings : public ZRN_ProgramSettings {
public:
    TestSettings() : ZRN_ProgramSettings(0) {
        AddSetting(&m_value);
        SetSerializer(&m_serializer);
    }
    // The default of 5 differs from the 9 that the date test stores, so the value read tells
    // whether the profile was wiped.
    ZRN_SettingInt32 m_value{L"Value", 5};

private:
    ZRN_SettingsSerializer m_serializer{L"Settings"};
};

// The application base with the controller's resources (its title names the profile) and a
// private configuration folder.
class AppBaseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ZrnTestApp();
        ASSERT_EQ(ZRN_STATUS_OK, m_resources.Load(QString::fromUtf8(ZRN_SOURCE_DIR "/quorrel/Quorrel.rc")));
        ZRN_Resources::Install(&m_resources);
    }
    // Runs before the fixture's members are destroyed, so the installed pointer never outlives
    // m_resources.
    void TearDown() override { ZRN_Resources::Install(nullptr); }

    // The file name depends on the application's profile name, so a short-lived application
    // supplies it and is ended before the test starts its own.
    std::wstring ProfilePath() {
        std::wstring path;
        ZRN_AppBaseUI app;
        ZRN_Profile::GetProfilePath(L"ZOV", app.GetProfileName(), path);
        app.ExitInstance();
        return path;
    }

    TempFolder m_config;
    // Initialised from m_config's path, so it must stay declared after that member.
    ScopedEnv m_xdg{"XDG_CONFIG_HOME", m_config.Path().c_str()};
    ZRN_Resources m_resources;
};

// The date a start is expected to leave in the profile; it also ends the version text checked
// further down.
const wchar_t* const kBuild = L"2014/09/24 00:00:00";

struct DateCase {
    const char* name;
    const wchar_t* stored;  // null: no value
    // Whether the first start is expected to drop the stored values.
    bool wiped;
};

class AppBaseDateTest : public AppBaseFixture, public ::testing::WithParamInterface<DateCase> {};

// Seeds a profile with a date and two values, then starts the application twice. For "Earlier",
// 2014/09/23 differs from the build's 2014/09/24, so the first start drops the 9 and the setting
// reads 5; the second finds its own date and wipes nothing more.
TEST_P(AppBaseDateTest, ProfileOfAnotherBuildIsWipedOnce) {
    const DateCase& c = GetParam();
    {
        // The scope closes this profile before the application opens the same file; Flush has
        // written the values by then.
        ZRN_Profile profile;
        ASSERT_EQ(ZRN_STATUS_OK, profile.OpenFile(ProfilePath()));
        if (c.stored) profile.WriteString(L"", L"SoftwareDate", c.stored);
        profile.WriteInt(L"Settings", L"Value", 9);
        // Lies outside the settings' own section, to show that a wipe covers the whole profile.
        profile.WriteString(L"Other\\Deep", L"Kept", L"yes");
        ASSERT_EQ(ZRN_STATUS_OK, profile.Flush());
    }
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ZRN_AppBaseUI app;
        TestSettings settings;
        EXPECT_EQ(ZRN_STATUS_OK, app.InitRegistry(settings, 0));
        ASSERT_NE(nullptr, app.GetProfile());
        EXPECT_EQ(app.GetProfile(), ZRN_Profile::GetApplicationProfile());
        std::wstring date, deep;
        app.GetProfile()->GetString(L"", L"SoftwareDate", date, L"");
        app.GetProfile()->GetString(L"Other\\Deep", L"Kept", deep, L"");
        // Expected in every case, so the date is written even where the old one was missing or
        // malformed and nothing was wiped.
        EXPECT_EQ(kBuild, date);
        // The second start of the same build keeps what the first left.
        EXPECT_EQ(c.wiped ? 5 : 9, settings.m_value.Value());
        EXPECT_EQ(c.wiped ? L"" : L"yes", deep);
        app.ExitInstance();
        EXPECT_EQ(nullptr, ZRN_Profile::GetApplicationProfile());
    }
}

// A wipe needs a well-formed date that differs, in either direction and even by one second.
// "Short" and "Long" name the day before but have 18 and 20 characters instead of 19, and
// "NotADate" has the right length but month 13, so all three keep the profile.
INSTANTIATE_TEST_SUITE_P(Dates, AppBaseDateTest,
                         ::testing::Values(DateCase{"Earlier", L"2014/09/23 00:00:00", true},
                                           DateCase{"Later", L"2015/01/01 12:30:00", true},
                                           DateCase{"LaterSecond", L"2014/09/24 00:00:01", true},
                                           DateCase{"Same", L"2014/09/24 00:00:00", false},
                                           DateCase{"Missing", nullptr, false},
                                           DateCase{"Short", L"2014/09/23 00:00:0", false},
                                           DateCase{"Long", L"2014/09/23 00:00:000", false},
                                           DateCase{"NotADate", L"2014/13/45 99:00:00", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppBaseFixture, LogLivesFromConstructionToExit) {
    // The application installs its own log and its exit leaves none, so the earlier instance is
    // put back at the end for the tests that follow.
    ZRN_Log* before = ZRN_Log::GetInstance();
    {
        ZRN_AppBaseUI app;
        ASSERT_NE(nullptr, app.GetLog());
        EXPECT_EQ(app.GetLog(), ZRN_Log::GetInstance());
        // Masked to the two flags of interest, so other flags may be set without failing the test.
        EXPECT_EQ(ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES | ZRN_Log::ZRN_LOG_FLAG_APPLICATION,
                  app.GetLog()->GetFlags() & (ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES | ZRN_Log::ZRN_LOG_FLAG_APPLICATION));
        ZRN_Timestamp start;
        start.SetDate(2020, 2, 3);
        start.SetTime(4, 5, 6, 0);
        app.LogStartup(start);
        std::vector<std::wstring> texts;
        for (size_t i = 0; i < app.GetLog()->GetEntryCount(); ++i) {
            ZRN_LogEntry entry;
            app.GetLog()->GetEntry(static_cast<int32_t>(i), entry);
            texts.push_back(entry.m_text);
        }
        // Sorting makes the check independent of the logging order, while comparing whole vectors
        // still proves that there are no further entries.
        std::sort(texts.begin(), texts.end());
        EXPECT_EQ((std::vector<std::wstring>{L"Program startup at 2020/02/03 04:05:06",
                                             L"Running ZOV Quorrel version 2.7.0.r 2014/09/24 00:00:00"}),
                  texts);
        app.ExitInstance();
        EXPECT_EQ(nullptr, app.GetLog());
        EXPECT_EQ(nullptr, ZRN_Log::GetInstance());
    }
    ZRN_Log::SetInstance(before);
}

TEST_F(AppBaseFixture, RecentFilesAreKeptAcrossStartsOnlyWhereTheProgramAsks) {
    TempFolder files;
    const std::wstring first = files.File("first.zovdisplay"), second = files.File("second.zovdisplay");
    {
        ZRN_AppBaseUI app;
        TestSettings settings;
        ASSERT_EQ(ZRN_STATUS_OK, app.InitRegistry(settings, 10));
        ASSERT_NE(nullptr, app.GetRecentFileList());
        EXPECT_EQ(10u, app.GetRecentFileList()->GetMaxEntries());
        app.AddToRecentFileList(first);
        app.AddToRecentFileList(second);
        // Adding a known path again moves it to the front instead of duplicating it: first,
        // second, first ends as the two entries first, second, which the next start reads back.
        app.AddToRecentFileList(first);
        app.ExitInstance();
    }
    {
        ZRN_AppBaseUI app;
        TestSettings settings;
        ASSERT_EQ(ZRN_STATUS_OK, app.InitRegistry(settings, 10));
        ASSERT_EQ(2u, app.GetRecentFileList()->GetCount());
        EXPECT_EQ(first, app.GetRecentFileList()->GetPath(0));
        EXPECT_EQ(second, app.GetRecentFileList()->GetPath(1));
        // Leaves second as the only entry, so it moves up from the second place to File1.
        app.RemoveFromRecentFileList(first);
        app.ExitInstance();
    }
    ZRN_AppBaseUI app;
    TestSettings settings;
    // A maximum of 0 means no list object at all. The entries stored by earlier starts must still
    // be in the profile, which the File1 check proves.
    ASSERT_EQ(ZRN_STATUS_OK, app.InitRegistry(settings, 0));
    EXPECT_EQ(nullptr, app.GetRecentFileList());
    std::wstring kept;
    app.GetProfile()->GetString(ZRN_RecentFileList::SECTION, L"File1", kept, L"");
    EXPECT_EQ(second, kept);
    app.ExitInstance();
}

TEST_F(AppBaseFixture, HelpPagesOpenFromTheHelpFolder) {
    // Records the addresses the program asks to open, so the test can inspect them.
    UIHooksRecorder hooks;
    TempFolder pages;
    std::ofstream(pages.Path() + "/index.htm") << "<html></html>";
    ZRN_FilePath folder;
    folder.SetSpecialFolder(ZRN_FilePath::ZRN_FOLDER_PROGRAM);
    // The help folder is given relative to the program's folder, so the temporary folder has to be
    // expressed that way too.
    const std::string relative = std::filesystem::relative(pages.Path(), ZRN_WideToUtf8(folder.GetPath())).string();

    ZRN_AppBaseUI app;
    // Counts the log entries whose text contains the given part, over everything logged so far.
    auto count = [&app](const std::wstring& part) {
        size_t n = 0;
        for (size_t i = 0; i < app.GetLog()->GetEntryCount(); ++i) {
            ZRN_LogEntry entry;
            app.GetLog()->GetEntry(static_cast<int32_t>(i), entry);
            if (entry.m_text.find(part) != std::wstring::npos) ++n;
        }
        return n;
    };
    app.GetLog()->SetCategoryMask(0x3FFFF);  // the developer's lines too
    app.SetHelpFolder(ZRN_Utf8ToWide(relative));
    EXPECT_TRUE(app.ShowHelpFile(L"index.htm"));
    ASSERT_EQ(1u, hooks.urls.size());
    EXPECT_NE(std::wstring::npos, hooks.urls[0].find(L"index.htm"));
    EXPECT_EQ(0u, count(L"Component - Failed to launch help file"));

    // The page does not exist: the call fails and the number of opened addresses stays at one.
    EXPECT_FALSE(app.ShowHelpFile(L"Dialog_Missing.htm"));
    EXPECT_EQ(1u, hooks.urls.size());
    // Both calls log their path, the successful one included, but only the second logs a failure.
    EXPECT_EQ(2u, count(L"Component - Help context path: "));
    EXPECT_EQ(1u, count(L"Component - Failed to launch help file: "));
    app.ExitInstance();
}

TEST_F(AppBaseFixture, AboutBoxShowsVersionLibrariesAndOpensLinks) {
    UIHooksRecorder hooks;
    ZRN_AboutDlg about;
    ASSERT_EQ(ZRN_STATUS_OK, about.Create());
    EXPECT_EQ(L"2.7.0.r 2014/09/24 00:00:00", about.GetDlgItemText(ZRN_AboutDlg::IDC_VERSION));
    EXPECT_NE(std::wstring::npos, about.GetDlgItemText(ZRN_AboutDlg::IDC_LIBRARY_TEXT).find(L"GPL"));
    for (int32_t id : {ZRN_AboutDlg::IDC_LINK_MAKER, ZRN_AboutDlg::IDC_LINK_LIBRARY1, ZRN_AboutDlg::IDC_LINK_LIBRARY2}) {
        auto* link = about.GetDlgItemAs<QLabel>(id);
        ASSERT_NE(nullptr, link) << id;
        // Splitting at the quotation marks makes field 1 the text between the first two, so a
        // label starting with <a href="page"> yields page.
        const QString href = link->text().section(QLatin1Char('"'), 1, 1);
        emit link->linkActivated(href);
        ASSERT_FALSE(hooks.urls.empty());
        EXPECT_EQ(href.toStdWString(), hooks.urls.back());
    }
    // One address for each of the three links, so none was opened twice.
    EXPECT_EQ(3u, hooks.urls.size());
}

// Clipping and centring against two monitors side by side; the first has a panel of 40 pixels
// at its top.
struct ClipCase {
    const char* name;
    QRect in;
    // With 0 the whole monitor is the limit; ZRN_MONITOR_WORKAREA leaves out the panel.
    uint32_t flags;
    QRect out;
};

class ClipOrCenterTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipOrCenterTest, ComesBackOnTheNearestMonitor) {
    // Each entry gives the full area, then the work area. The first monitor's work area starts at
    // y 40 and the second has no panel.
    const std::vector<ZRN_MonitorArea> monitors = {{QRect(0, 0, 1600, 1200), QRect(0, 40, 1600, 1160)},
                                                   {QRect(1600, 0, 1280, 1024), QRect(1600, 0, 1280, 1024)}};
    QRect rect = GetParam().in;
    ClipOrCenterRectToMonitor(rect, GetParam().flags, monitors);
    EXPECT_EQ(GetParam().out, rect);
}

// "GoneMonitorToNearest" ends at the second monitor's right edge: 1600 + 1280 - 500 = 2380.
// "Centred" gives x (1600 - 400) / 2 = 600 and y 40 + (1160 - 300) / 2 = 470. Workspace
// coordinates count from the work area: y 1000 is 1040 on the screen, is clipped to 1200 - 300 =
// 900, and goes back as 860.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipOrCenterTest,
    ::testing::Values(
        ClipCase{"InsideStays", QRect(100, 100, 400, 300), ZRN_MONITOR_WORKAREA, QRect(100, 100, 400, 300)},
        ClipCase{"UnderThePanel", QRect(100, 0, 400, 300), ZRN_MONITOR_WORKAREA, QRect(100, 40, 400, 300)},
        ClipCase{"WholeMonitorKeepsIt", QRect(100, 0, 400, 300), 0, QRect(100, 0, 400, 300)},
        ClipCase{"GoneMonitorToNearest", QRect(4000, 200, 500, 400), ZRN_MONITOR_WORKAREA, QRect(2380, 200, 500, 400)},
        ClipCase{"LargerIsCut", QRect(1700, 100, 2560, 1440), ZRN_MONITOR_WORKAREA, QRect(1600, 0, 1280, 1024)},
        ClipCase{"Centred", QRect(0, 0, 400, 300), ZRN_MONITOR_WORKAREA | ZRN_MONITOR_CENTER, QRect(600, 470, 400, 300)},
        ClipCase{"WorkspaceCoordinates", QRect(100, 1000, 400, 300), ZRN_MONITOR_WORKAREA | ZRN_MONITOR_WORKSPACE,
                 QRect(100, 860, 400, 300)}),
    [](const auto& info) { return std::string(info.param.name); });

// Placement of a real top-level window on the test's screen.
class WindowPlacementGui : public AppBaseFixture {};


TEST_F(WindowPlacementGui, RestoresClippedOrOnlyTheMaximisedState) {
    // Saved and expected rectangles are built from the real work area, so the cases hold on
    // whatever screen runs them.
    QRect work = GetMonitorAreas().at(0).work;
    struct {
        const char* name;
        // Holds left, top, right and bottom, unlike QRect's width and height: edges 10 and 310
        // mean a width of 300. Four times -1 stands for a placement that was never saved.
        ZRN_SettingRect::Rect saved;
        int32_t maximized;
        QRect expected;  // empty: the geometry is not touched
    } cases[] = {
        {"LargerScreen",
         {work.left() + 200, work.top() + 100, work.left() + 200 + 2 * work.width(), work.top() + 100 + 2 * work.height()},
         0,
         QRect(work.left(), work.top(), work.width(), work.height())},
        {"Inside", {work.left() + 10, work.top() + 20, work.left() + 310, work.top() + 220}, 0, QRect(work.left() + 10, work.top() + 20, 300, 200)},
        {"NeverSavedMaximised", {-1, -1, -1, -1}, 1, QRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZRN_AppBaseUI app;
        TestSettings settings;
        QWidget window;
        // Matches no case's expected rectangle, so geometry that was left alone can be recognised.
        const QRect initial(work.left() + 5, work.top() + 5, 123, 77);
        window.setGeometry(initial);
        settings.m_mainWnd.Set(c.saved);
        settings.m_mainWndMax.Set(c.maximized);
        app.RestoreWindowPlacement(settings, &window);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(c.maximized != 0, window.isMaximized());
        // The normal geometry is what a maximised window returns to, so it can be compared even
        // when the window is maximised.
        EXPECT_EQ(c.expected.isEmpty() ? initial : c.expected, window.normalGeometry());
        app.ExitInstance();
    }
}

TEST_F(WindowPlacementGui, SnappedWindowIsSavedWhereItIs) {
    QRect work = GetMonitorAreas().at(0).work;
    const QRect leftHalf(work.left(), work.top(), work.width() / 2, work.height());
    ZRN_AppBaseUI app;
    TestSettings settings;
    {
        QWidget window;
        window.setGeometry(leftHalf);
        window.show();
        // Saved while the window is still visible; the scope then destroys it, so the restore
        // below works on a new one.
        app.SaveWindowPlacement(settings, &window);
    }
    // The saved right and bottom edges are left + width and top + height. QRect::right() and
    // bottom() would each be one less.
    EXPECT_EQ((ZRN_SettingRect::Rect{leftHalf.left(), leftHalf.top(), leftHalf.left() + leftHalf.width(),
                                     leftHalf.top() + leftHalf.height()}),
              settings.m_mainWnd.Value());
    // Filling half of the screen must not count as maximised.
    EXPECT_EQ(0, settings.m_mainWndMax.Value());
    QWidget again;
    app.RestoreWindowPlacement(settings, &again);
    EXPECT_EQ(leftHalf, again.geometry());
    app.ExitInstance();
}

}  // namespace
