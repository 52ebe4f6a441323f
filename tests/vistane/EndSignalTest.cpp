// The built display program ended from outside, as a logout or a shutdown ends it (SIGTERM), as
// Ctrl+C in its terminal does (SIGINT) and as a terminal that goes does (SIGHUP), in each step of
// F11: it ends as when the user closes it, keeping its window's normal place and its recent files,
// and asks nothing, whether the display has changes that are not saved or the question to save them
// is open; the display file stays as it was and the log says that the changes were not saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <QRect>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>
#include "app/RecentFileList.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "core/Version.h"
#include "platform/os/Profile.h"
#include "support/PeerProcess.h"
#include "support/ScopedEnv.h"
#include "support/WindowManager.h"
#include "vistane/VistaneProgramSupport.h"
#include "vistane/VistaneWindowSupport.h"

namespace {

// What the display holds when the signal comes.
enum class Display {
    Unchanged,
    // Changed through Configure Display (its dialog ended with OK), no question open.
    Changed,
    // Changed, and File > New asks whether to save the changes: the box is open.
    ChangedAndAsked,
};

struct EndCase {
    const char* name;
    int signal;
    int presses;  // of F11 after the window was moved: its step when the signal comes
    Display display;
};
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

// Where the earlier run left the window, and where the user moves it in this one.
const QRect kStarted(100, 120, 640, 480);
const QRect kMoved(300, 260, 640, 480);

constexpr char kNotSaved[] = "The display's changes were not saved";

// Runs xdotool (keys to the focused window) with a time-out; true when it succeeded.
bool XdoTool(const std::string& arguments) { return std::system(("timeout 20 xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0; }

// The window comes to the front and has the keyboard (the X server's input focus, which the keys
// that follow go to), as a click on it gives it.
bool Focus(xcb_window_t window) {
    if (window == XCB_WINDOW_NONE) return false;
    const std::string id = std::to_string(window);
    return XdoTool("windowactivate --sync " + id) && XdoTool("windowfocus --sync " + id);
}

// The window of the process besides the main window (a dialog or a box over it).
xcb_window_t Other(pid_t pid, xcb_window_t main) {
    for (xcb_window_t window : TestWindowManager::ClientsOf(pid))
        if (window != main) return window;
    return XCB_WINDOW_NONE;
}

// The steps of F11 from the normal window, as the window manager shows them: the frameless window,
// the whole screen, the normal window again.
bool ShowsStep(xcb_window_t window, int presses) {
    const std::vector<std::string> states = TestWindowManager::NetWmState(window);
    const bool whole = std::find(states.begin(), states.end(), "_NET_WM_STATE_FULLSCREEN") != states.end();
    const std::vector<uint32_t> extents = TestWindowManager::FrameExtents(window);
    const bool framed = std::any_of(extents.begin(), extents.end(), [](uint32_t e) { return e > 0; });
    switch (presses % 3) {
        case 1: return !whole && !framed && TestWindowManager::ClientArea(window) == kMoved;
        case 2: return whole;
        default: return !whole && framed && TestWindowManager::ClientArea(window) == kMoved;
    }
}

class VistaneEndSignalE2e : public ::testing::TestWithParam<EndCase> {
protected:
    // The profile of the built program's version (the folders are the test program's).
    std::wstring ProfilePath() {
        const ZRN_Version version;
        std::wstring path;
        EXPECT_EQ(ZRN_Profile::GetProfilePath(L"ZOV", L"ZOV Vistane " + std::to_wstring(version.m_major) + L"." +
                                                          std::to_wstring(version.m_minor), path),
                  ZRN_STATUS_OK);
        return path;
    }

    // The main window of the program (the first window it shows), once the window manager shows it
    // at the place the program gave it.
    xcb_window_t MainWindow(pid_t pid) {
        xcb_window_t main = XCB_WINDOW_NONE;
        Until([&] {
            const std::vector<xcb_window_t> windows = TestWindowManager::ClientsOf(pid);
            main = windows.empty() ? xcb_window_t(XCB_WINDOW_NONE) : windows.front();
            return main != XCB_WINDOW_NONE && TestWindowManager::ClientArea(main) == kStarted;
        }, 60000);
        return main;
    }

    VistaneProgram m_folders;  // not started here: its own settings and data folders
    TestWindowManager m_wm;
    PeerProcess m_process;
};

TEST_P(VistaneEndSignalE2e, EndsAsWhenClosedKeepingItsPlaceAndRecentFiles) {
    const EndCase& c = GetParam();
    ASSERT_TRUE(ZrnOnX11()) << "the program's window is read off the X display of the test run";
    ASSERT_TRUE(m_wm.Start()) << "no window manager (openbox) came up on the test's display";
    ASSERT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(kMoved));
    ASSERT_TRUE(m_folders.WriteProfile([](ZRN_Profile& profile) {
        ZRN_Status st = profile.WriteInt(L"Settings", L"MainWndLeft", kStarted.left());
        if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"MainWndTop", kStarted.top());
        if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"MainWndRight", kStarted.left() + kStarted.width());
        if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"MainWndBottom", kStarted.top() + kStarted.height());
        if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"MainWndMax", 0);
        if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"LogFlags", int32_t(1) << ZRN_LOG_ERROR);
        return st;
    }));
    // A display without a "window" element (the place is the settings'), its cells clips that do
    // not exist: nothing plays.
    const std::wstring display = m_folders.Folder().File("shown.zovdisplay");
    TempFolder::WriteAll(display, DisplayFile("", "<matrix>2,1</matrix>" + Element(0, 0, m_folders.Folder().Path() + "/none.mp4")));
    const std::string written = TempFolder::ReadAll(display);

    {
        // The program's own leak check at its end is not what is tested here: the software OpenGL
        // renderer leaves allocations to the end of a process that played (or built) a display.
        const char* asan = getenv("ASAN_OPTIONS");
        ScopedEnv noLeakCheck("ASAN_OPTIONS", ((asan && *asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0").c_str());
        ASSERT_TRUE(m_process.Start({ZRN_VISTANE_PROGRAM, ZRN_WideToUtf8(display)}, 300));
    }
    const pid_t pid = m_process.GetPid();
    const xcb_window_t main = MainWindow(pid);
    ASSERT_NE(main, XCB_WINDOW_NONE) << "the program's window was not shown at " << kStarted.x() << "," << kStarted.y();
    // The user moves the window, then presses F11 (the program takes the keys after the window
    // manager's report of the move).
    ASSERT_TRUE(TestWindowManager::MoveClient(main, kMoved.topLeft()));
    ASSERT_TRUE(Until([&] { return TestWindowManager::ClientArea(main) == kMoved; }, 20000));
    for (int press = 1; press <= c.presses; ++press) {
        ASSERT_TRUE(Focus(main));
        ASSERT_TRUE(XdoTool("key --clearmodifiers F11"));
        ASSERT_TRUE(Until([&] { return ShowsStep(main, press); }, 20000)) << "F11 " << press;
    }

    if (c.display != Display::Unchanged) {
        // View > Configure Display, its dialog ended with OK (Enter).
        ASSERT_TRUE(Focus(main));
        ASSERT_TRUE(XdoTool("key --clearmodifiers alt+v c"));
        ASSERT_TRUE(Until([&] { return TestWindowManager::ClientsOf(pid).size() == 2; }, 20000)) << "no dialog came up";
        ASSERT_TRUE(Focus(Other(pid, main)));
        ASSERT_TRUE(XdoTool("key --clearmodifiers Return"));
        ASSERT_TRUE(Until([&] { return TestWindowManager::ClientsOf(pid).size() == 1; }, 20000)) << "the dialog did not end";
        // File > New asks first whether to save the changes: the display has them.
        ASSERT_TRUE(Focus(main));
        ASSERT_TRUE(XdoTool("key --clearmodifiers ctrl+n"));
        ASSERT_TRUE(Until([&] { return TestWindowManager::ClientsOf(pid).size() == 2; }, 20000)) << "no question to save";
        if (c.display == Display::Changed) {
            // Cancel: the question goes, the changes stay.
            ASSERT_TRUE(Focus(Other(pid, main)));
            ASSERT_TRUE(XdoTool("key --clearmodifiers Escape"));
            ASSERT_TRUE(Until([&] { return TestWindowManager::ClientsOf(pid).size() == 1; }, 20000)) << "the question stayed";
        }
    }

    ASSERT_EQ(kill(pid, c.signal), 0);
    int status = 0;
    ASSERT_TRUE(Until([&] { return !m_process.IsRunning(&status); }, 60000)) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);

    ZRN_Profile profile;
    ASSERT_EQ(profile.OpenFile(ProfilePath()), ZRN_STATUS_OK);
    int32_t left = 0, top = 0, right = 0, bottom = 0, maximized = -1;
    profile.GetInt(L"Settings", L"MainWndLeft", left, -1);
    profile.GetInt(L"Settings", L"MainWndTop", top, -1);
    profile.GetInt(L"Settings", L"MainWndRight", right, -1);
    profile.GetInt(L"Settings", L"MainWndBottom", bottom, -1);
    profile.GetInt(L"Settings", L"MainWndMax", maximized, -1);
    EXPECT_EQ(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), kMoved)
        << "the window's place kept: " << left << "," << top << "," << right << "," << bottom;
    EXPECT_EQ(maximized, 0);
    std::wstring recent;
    profile.GetString(ZRN_RecentFileList::SECTION, L"File1", recent, L"");
    EXPECT_EQ(recent, display) << "the recent file";

    // Nothing of the display is saved; the log says so when it had changes.
    EXPECT_EQ(TempFolder::ReadAll(display), written);
    const std::string log = TempFolder::ReadAll(ZRN_Utf8ToWide(m_folders.Folder().Path() + "/data/ZOV/_ZOVVistaneLog1.txt"));
    EXPECT_EQ(log.find(kNotSaved) != std::string::npos, c.display != Display::Unchanged) << log;
}

INSTANTIATE_TEST_SUITE_P(Signals, VistaneEndSignalE2e,
                         ::testing::Values(EndCase{"TermInTheFramelessWindow", SIGTERM, 1, Display::Unchanged},
                                           EndCase{"InterruptInTheWholeScreen", SIGINT, 2, Display::Unchanged},
                                           EndCase{"HangUpInTheNormalWindowGivenBack", SIGHUP, 3, Display::Unchanged},
                                           EndCase{"TermWithChanges", SIGTERM, 0, Display::Changed},
                                           EndCase{"TermWhileAskedToSave", SIGTERM, 0, Display::ChangedAndAsked}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
