// Full screen of the display program on a desktop with a window manager, through the program's own
// start-up: F11 and View > Full Screen walk the frameless window at the window's own place, the
// whole screen and the normal window, one step a press, as the window manager shows the window
// after each press (its _NET_WM_STATE, its frame and its place); presses that follow one another
// before the window manager has answered the ones before, and a window manager that ends full
// screen by itself, do not change the step the next press takes.
#include <gtest/gtest.h>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>
#include "display/MainFrm.h"
#include "display/SettingsVistane.h"
#include "display/VistaneDoc.h"
#include "display/VistaneView.h"
#include "platform/os/Profile.h"
#include "platform/ui/CommandBinder.h"
#include "support/ActiveWindow.h"
#include "support/WindowManager.h"
#include "vistane/VistaneProgramSupport.h"

namespace {

// What the user (or the window manager) does.
enum class Press {
    Key,   // F11
    Menu,  // View > Full Screen
    // Not a press: the window manager ends full screen by itself (a key of its own, a pager), and
    // the window shows framed again; the frame's step stays.
    ManagerEndsFullScreen,
};

// Presses that follow one another at once, without waiting for the window manager's answer to the
// one before; the walk waits for the step the presses give after each burst.
using Burst = std::vector<Press>;

struct FullScreenPresses {
    const char* name;
    std::vector<Burst> bursts;
};
void PrintTo(const FullScreenPresses& presses, std::ostream* out) { *out << presses.name; }

// The window as the window manager has it.
struct WmWindow {
    bool fullScreen = false;
    bool maximized = false;
    bool framed = false;
    QRect client;
    std::string states;
};

WmWindow ReadWmWindow(QWidget* frame) {
    WmWindow w;
    const std::vector<std::string> states = TestWindowManager::NetWmState(frame);
    w.fullScreen = std::find(states.begin(), states.end(), "_NET_WM_STATE_FULLSCREEN") != states.end();
    w.maximized = std::find(states.begin(), states.end(), "_NET_WM_STATE_MAXIMIZED_VERT") != states.end() &&
                  std::find(states.begin(), states.end(), "_NET_WM_STATE_MAXIMIZED_HORZ") != states.end();
    for (const std::string& s : states) w.states += (w.states.empty() ? "" : " ") + s;
    const std::vector<uint32_t> extents = TestWindowManager::FrameExtents(frame);
    w.framed = std::any_of(extents.begin(), extents.end(), [](uint32_t e) { return e > 0; });
    w.client = TestWindowManager::ClientArea(frame);
    return w;
}

std::string DescribeWmWindow(const WmWindow& w) {
    std::ostringstream out;
    out << "_NET_WM_STATE [" << w.states << "], " << (w.framed ? "framed" : "no frame") << ", client " << w.client.x()
        << "," << w.client.y() << " " << w.client.width() << "x" << w.client.height();
    return out.str();
}

// The steps of the walk, in the order the presses take them.
constexpr int32_t kWalk[3] = {CMainFrame::FULLSCREEN_NONE, CMainFrame::FULLSCREEN_BORDERLESS, CMainFrame::FULLSCREEN_MONITOR};

const char* StepName(int32_t mode) {
    return mode == CMainFrame::FULLSCREEN_NONE ? "the normal window" : mode == CMainFrame::FULLSCREEN_BORDERLESS ? "the frameless window" : "the whole screen";
}

// View > Full Screen as the user chooses it with the mouse: in full screen the menu key (Alt)
// first brings the hidden menu bar, then a click on "View" opens the menu and a click on the item
// chooses it.
bool ChooseFullScreenFromTheMenu(VistaneProgram& p) {
    CMainFrame* frame = p.Frame();
    if (!frame->menuBar()->isVisible()) {
        QTest::keyClick(frame->GetView()->GetVideoWindow(), Qt::Key_Alt);
        if (!Until([&] { return frame->menuBar()->isVisible(); }, 10000)) return false;
    }
    QMenuBar* bar = frame->menuBar();
    QAction* view = nullptr;
    QAction* item = nullptr;
    for (QAction* top : bar->actions()) {
        if (!top->menu()) continue;
        for (QAction* action : top->menu()->actions()) {
            if (ZRN_CommandBinder::GetCommandId(action) == CMainFrame::ID_VIEW_FULLSCREEN) {
                view = top;
                item = action;
            }
        }
    }
    if (!view || !item) return false;
    // The bar lays its items out once it is shown.
    if (!Until([&] { return bar->actionGeometry(view).isValid() && !bar->actionGeometry(view).isEmpty(); }, 10000)) return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(view).center());
    QMenu* menu = view->menu();
    if (!QTest::qWaitForWindowExposed(menu, 10000)) return false;
    if (!Until([&] { return !menu->actionGeometry(item).isEmpty() && item->isEnabled(); }, 10000)) return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return Until([&] { return !menu->isVisible(); }, 10000);
}

// The user left the window at 820,660 (760x520) on an earlier run; the frameless window keeps
// that place (inside the work area: here all of it).
const QRect kNormal(820, 660, 760, 520);

// The window manager's view of a step, and whether it shows.
bool Shows(int32_t mode, const WmWindow& w, const QRect& screen) {
    switch (mode) {
        case CMainFrame::FULLSCREEN_NONE: return !w.fullScreen && w.framed && w.client == kNormal;
        case CMainFrame::FULLSCREEN_BORDERLESS: return !w.fullScreen && !w.framed && w.client == kNormal;
        default: return w.fullScreen && w.client == screen;
    }
}

class FullScreenFixture : public ::testing::Test {
protected:
    // Starts the program with its window at kNormal (maximized over it, when the earlier run left
    // it so), on a desktop with a window manager, and waits until the manager shows it framed
    // there.
    void StartAtTheNormalPlace(bool maximized = false) {
        ZrnTestApp();
        ASSERT_TRUE(ZrnOnX11()) << "the window is read off the X display of the test run";
        ASSERT_TRUE(m_wm.Start()) << "no window manager (openbox) came up on the test's display";
        ASSERT_TRUE(m_program.WriteProfile([&](ZRN_Profile& profile) {
            ZRN_Status st = profile.WriteInt(L"Settings", L"MainWndLeft", kNormal.left());
            if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"MainWndTop", kNormal.top());
            if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"MainWndRight", kNormal.left() + kNormal.width());
            if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"MainWndBottom", kNormal.top() + kNormal.height());
            if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"MainWndMax", maximized ? 1 : 0);
            return st;
        }));
        ASSERT_TRUE(m_program.Start());
        ASSERT_TRUE(m_program.Frame()->screen()->availableGeometry().contains(kNormal));
        ASSERT_TRUE(Until([&] {
            const WmWindow w = ReadWmWindow(m_program.Frame());
            return maximized ? w.maximized && w.framed && !w.fullScreen && m_program.Frame()->isMaximized()
                             : Shows(CMainFrame::FULLSCREEN_NONE, w, Screen());
        }, 20000)) << "started with " << DescribeWmWindow(ReadWmWindow(m_program.Frame()));
    }
    QRect Screen() { return m_program.Frame()->screen()->geometry(); }

    TestWindowManager m_wm;
    VistaneProgram m_program;
};

class VistaneFullScreenE2e : public FullScreenFixture, public ::testing::WithParamInterface<FullScreenPresses> {};
class VistaneFullScreenLateReportE2e : public FullScreenFixture {
protected:
    // F11 on the active window, one press at a time.
    void PressF11() {
        ASSERT_TRUE(MakeActiveWindow(m_program.Frame()));
        QTest::keyClick(m_program.Frame(), Qt::Key_F11);
    }
};

TEST_P(VistaneFullScreenE2e, EveryPressTakesTheNextStep) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheNormalPlace());
    VistaneProgram& p = m_program;
    CMainFrame* frame = p.Frame();
    const QRect normal = kNormal;
    const QRect screen = Screen();
    auto shows = [&](int32_t mode, const WmWindow& w) { return Shows(mode, w, screen); };

    size_t step = 0;  // in kWalk
    bool managerEnded = false;
    int pressed = 0;
    for (const Burst& burst : GetParam().bursts) {
        for (size_t i = 0; i < burst.size(); ++i) {
            const Press press = burst[i];
            SCOPED_TRACE("press " + std::to_string(pressed + 1) + " (" + std::to_string(i + 1) + " of its burst)");
            if (press == Press::ManagerEndsFullScreen) {
                ASSERT_EQ(kWalk[step], CMainFrame::FULLSCREEN_MONITOR) << "the walk ends full screen only in it";
                ASSERT_TRUE(TestWindowManager::RequestState(frame, false, "_NET_WM_STATE_FULLSCREEN"));
                managerEnded = true;
                continue;
            }
            ++pressed;
            if (press == Press::Key) {
                // The keys go to the active window, as a user's do; the presses of a burst follow
                // the first at once.
                if (i == 0) {
                    ASSERT_TRUE(MakeActiveWindow(frame));
                }
                QTest::keyClick(frame, Qt::Key_F11);
            } else {
                ASSERT_TRUE(ChooseFullScreenFromTheMenu(p));
            }
            step = (step + 1) % 3;
            managerEnded = false;
            // The frame takes the step at once.
            ASSERT_EQ(frame->GetFullScreen(), kWalk[step]);
        }
        const int32_t mode = kWalk[step];
        SCOPED_TRACE(std::string("after ") + std::to_string(pressed) + " presses: " + StepName(mode) +
                     (managerEnded ? " that the window manager ended" : ""));
        if (managerEnded) {
            // Framed again at the place the window manager kept, while the frame still shows no
            // menu and no bars.
            ASSERT_TRUE(Until([&] {
                const WmWindow w = ReadWmWindow(frame);
                return !w.fullScreen && w.framed && w.client == normal;
            }, 20000)) << DescribeWmWindow(ReadWmWindow(frame));
        } else {
            ASSERT_TRUE(Until([&] { return shows(mode, ReadWmWindow(frame)); }, 20000)) << DescribeWmWindow(ReadWmWindow(frame));
        }
        EXPECT_EQ(frame->GetFullScreen(), mode);
        // The menu, the toolbar and the status bar go in either full-screen mode and come back
        // with the normal window (the menu bar stays hidden unless the menu key brought it).
        const bool bars = mode == CMainFrame::FULLSCREEN_NONE;
        EXPECT_TRUE(Until([&] { return frame->menuBar()->isVisible() == bars || (!bars && !frame->menuBar()->activeAction()); }));
        EXPECT_EQ(frame->GetToolBar()->isVisible(), bars);
        EXPECT_EQ(frame->statusBar()->isVisible(), bars);
    }
    // The last step holds once the program has taken in all that the window manager answered.
    const int32_t mode = kWalk[step];
    if (!managerEnded) {
        ASSERT_TRUE(Until([&] { return frame->isFullScreen() == (mode == CMainFrame::FULLSCREEN_MONITOR); }, 20000));
        const WmWindow last = ReadWmWindow(frame);
        EXPECT_TRUE(shows(mode, last)) << StepName(mode) << ": " << DescribeWmWindow(last);
    }
}

// A report of the window manager that comes after the requests that followed the one it answers
// (the whole screen of a press reported after two more presses, as in a quick burst on a busy
// machine): the whole screen that the next press asks for still goes to the window manager.
TEST_F(VistaneFullScreenLateReportE2e, ALateReportOfTheWindowManagerHoldsBackNoStep) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheNormalPlace());
    CMainFrame* frame = m_program.Frame();
    ASSERT_NO_FATAL_FAILURE(PressF11());
    ASSERT_TRUE(Until([&] { return Shows(CMainFrame::FULLSCREEN_BORDERLESS, ReadWmWindow(frame), Screen()); }, 20000))
        << DescribeWmWindow(ReadWmWindow(frame));

    // The frameless window, reported full screen late: Qt takes the report for the window's state.
    ASSERT_TRUE(TestWindowManager::ReportState(frame, {"_NET_WM_STATE_FULLSCREEN"}));
    ASSERT_TRUE(Until([&] { return frame->isFullScreen(); }, 20000)) << "the report did not reach the program";
    ASSERT_NO_FATAL_FAILURE(PressF11());
    EXPECT_TRUE(Until([&] { return Shows(CMainFrame::FULLSCREEN_MONITOR, ReadWmWindow(frame), Screen()); }, 20000))
        << "the whole screen: " << DescribeWmWindow(ReadWmWindow(frame));
    // And the next press gives the normal window.
    ASSERT_NO_FATAL_FAILURE(PressF11());
    EXPECT_TRUE(Until([&] { return Shows(CMainFrame::FULLSCREEN_NONE, ReadWmWindow(frame), Screen()); }, 20000))
        << "the normal window: " << DescribeWmWindow(ReadWmWindow(frame));
}

// The other way round: the whole screen's end of an earlier press reported after the whole screen
// asked for since (the window manager shows the whole screen, Qt believes the window left it):
// the press that ends the whole screen still asks the window manager to end it.
TEST_F(VistaneFullScreenLateReportE2e, ALateReportOfTheNormalWindowHoldsBackNoStep) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheNormalPlace());
    CMainFrame* frame = m_program.Frame();
    ASSERT_NO_FATAL_FAILURE(PressF11());
    ASSERT_NO_FATAL_FAILURE(PressF11());
    ASSERT_TRUE(Until([&] { return Shows(CMainFrame::FULLSCREEN_MONITOR, ReadWmWindow(frame), Screen()) && frame->isFullScreen(); }, 20000))
        << DescribeWmWindow(ReadWmWindow(frame));

    // Qt passes on a report only when it differs from the last one it took, and reads the state
    // when it gets to the report: the whole screen and the normal window are reported in turn
    // until the program has taken the normal window.
    bool whole = false;
    ASSERT_TRUE(Until([&] {
        if (!frame->isFullScreen()) return true;
        whole = !whole;
        TestWindowManager::ReportState(frame, whole ? std::vector<std::string>{"_NET_WM_STATE_FULLSCREEN"} : std::vector<std::string>{});
        return false;
    }, 20000)) << "the report did not reach the program";
    ASSERT_NO_FATAL_FAILURE(PressF11());
    EXPECT_TRUE(Until([&] { return Shows(CMainFrame::FULLSCREEN_NONE, ReadWmWindow(frame), Screen()); }, 20000))
        << "the normal window: " << DescribeWmWindow(ReadWmWindow(frame));
    EXPECT_EQ(frame->GetFullScreen(), CMainFrame::FULLSCREEN_NONE);
}

// The normal window given back after the whole screen and then moved by the user: the frameless
// window of the next press stands where the user put it, and the place is what the program keeps.
TEST_F(VistaneFullScreenLateReportE2e, TheNormalWindowMovedAfterTheWholeScreenKeepsItsNewPlace) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheNormalPlace());
    CMainFrame* frame = m_program.Frame();
    for (int32_t mode : {CMainFrame::FULLSCREEN_BORDERLESS, CMainFrame::FULLSCREEN_MONITOR, CMainFrame::FULLSCREEN_NONE}) {
        ASSERT_NO_FATAL_FAILURE(PressF11());
        ASSERT_TRUE(Until([&] { return Shows(mode, ReadWmWindow(frame), Screen()) && frame->geometry() == ReadWmWindow(frame).client; }, 20000))
            << StepName(mode) << ": " << DescribeWmWindow(ReadWmWindow(frame));
    }
    const QRect moved(QPoint(300, 200), kNormal.size());
    ASSERT_TRUE(TestWindowManager::MoveClient(frame, moved.topLeft()));
    ASSERT_TRUE(Until([&] { return ReadWmWindow(frame).client == moved && frame->geometry() == moved; }, 20000))
        << DescribeWmWindow(ReadWmWindow(frame));
    ASSERT_NO_FATAL_FAILURE(PressF11());
    EXPECT_TRUE(Until([&] {
        const WmWindow w = ReadWmWindow(frame);
        return !w.fullScreen && !w.framed && w.client == moved;
    }, 20000)) << "the frameless window: " << DescribeWmWindow(ReadWmWindow(frame));
    frame->StoreWindowPlacement();
    const DisplayWindowPlacement& kept = m_program.Doc()->GetWindowPlacement();
    EXPECT_EQ(QRect(QPoint(kept.left, kept.top), QPoint(kept.right - 1, kept.bottom - 1)), moved);
}

// The window as the user left it before the presses: maximized or not, by the program's start or
// by the window manager (its maximize button, a double click on the title or a key of its own all
// ask it the same way), also after a walk through full screen that gave the window back.
enum class UserAsks { Nothing, Maximize, Restore };
struct LeftByTheUser {
    const char* name;
    bool startedMaximized;  // as the run before left it
    bool walkedBefore;      // F11 three times before the user asks the window manager
    UserAsks asks;          // what the user then asks the window manager for
    bool quick;             // the three presses at once, before the window manager answers
    bool Maximized() const { return asks == UserAsks::Nothing ? startedMaximized : asks == UserAsks::Maximize; }
};
void PrintTo(const LeftByTheUser& c, std::ostream* out) { *out << c.name; }

class VistaneFullScreenMaximizedE2e : public VistaneFullScreenLateReportE2e, public ::testing::WithParamInterface<LeftByTheUser> {
protected:
    // F11 three times, the window read off the display after each step (after the third alone for
    // quick presses): the frameless window where the window stood (the work area for a maximized
    // one), the whole screen, and the window as it was left.
    void WalkBackTo(bool maximized, const QRect& left, bool quick) {
        CMainFrame* frame = m_program.Frame();
        const QRect frameless = maximized ? frame->screen()->availableGeometry() : left;
        auto shows = [&](int32_t mode, const WmWindow& w) {
            switch (mode) {
                case CMainFrame::FULLSCREEN_BORDERLESS: return !w.fullScreen && !w.framed && w.client == frameless;
                case CMainFrame::FULLSCREEN_MONITOR: return w.fullScreen && w.client == Screen();
                default: return !w.fullScreen && w.maximized == maximized && w.framed && w.client == left;
            }
        };
        for (int32_t mode : {CMainFrame::FULLSCREEN_BORDERLESS, CMainFrame::FULLSCREEN_MONITOR, CMainFrame::FULLSCREEN_NONE}) {
            ASSERT_NO_FATAL_FAILURE(PressF11());
            if (quick && mode != CMainFrame::FULLSCREEN_NONE) continue;
            ASSERT_TRUE(Until([&] { return shows(mode, ReadWmWindow(frame)); }, 20000))
                << StepName(mode) << ": " << DescribeWmWindow(ReadWmWindow(frame));
        }
        // The user goes on once the program has taken what the window manager reported (a user is
        // slower than the reports; the presses above may be quicker).
        ASSERT_TRUE(Until([&] {
            QGuiApplication::sync();
            return frame->isMaximized() == maximized && !frame->isFullScreen() && shows(CMainFrame::FULLSCREEN_NONE, ReadWmWindow(frame));
        }, 20000)) << "the program took the window back: " << DescribeWmWindow(ReadWmWindow(frame));
    }
    // Waits until the window manager shows the window framed, maximized or at the normal place,
    // and the program has taken its reports; the window's client area then. (The place Qt keeps for
    // a maximized window is not compared: after the walk it can stay the normal place the frame
    // asked for just before it asked for the maximized window.)
    QRect ShownFramed(bool maximized) {
        CMainFrame* frame = m_program.Frame();
        const bool shown = Until([&] {
            QGuiApplication::sync();
            const WmWindow w = ReadWmWindow(frame);
            // Maximized: across the whole width of the work area, under the title bar.
            const QRect work = frame->screen()->availableGeometry();
            return w.maximized == maximized && w.framed && !w.fullScreen && frame->isMaximized() == maximized &&
                   (maximized ? w.client.width() == work.width() && work.contains(w.client) && w.client.bottom() == work.bottom()
                              : w.client == kNormal && frame->geometry() == w.client);
        }, 20000);
        const QRect g = frame->geometry();
        EXPECT_TRUE(shown) << (maximized ? "maximized: " : "normal: ") << DescribeWmWindow(ReadWmWindow(frame)) << "; the program has "
                           << (frame->isMaximized() ? "maximized " : "") << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        return shown ? ReadWmWindow(frame).client : QRect();
    }
};

// F11 three times gives the window back as the user left it: maximized over the place it had
// before (where the window manager restores it), or at that place; and the program keeps the place
// and the maximized state.
TEST_P(VistaneFullScreenMaximizedE2e, TheWindowComesBackAsTheUserLeftIt) {
    const LeftByTheUser& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartAtTheNormalPlace(c.startedMaximized));
    CMainFrame* frame = m_program.Frame();
    if (c.walkedBefore) {
        const QRect started = ShownFramed(c.startedMaximized);
        ASSERT_FALSE(started.isEmpty());
        ASSERT_NO_FATAL_FAILURE(WalkBackTo(c.startedMaximized, started, false));
    }
    if (c.asks != UserAsks::Nothing) {
        ASSERT_TRUE(TestWindowManager::RequestState(frame, c.asks == UserAsks::Maximize, "_NET_WM_STATE_MAXIMIZED_VERT",
                                                    "_NET_WM_STATE_MAXIMIZED_HORZ"));
    }
    const QRect left = ShownFramed(c.Maximized());
    ASSERT_FALSE(left.isEmpty());
    ASSERT_NO_FATAL_FAILURE(WalkBackTo(c.Maximized(), left, c.quick));
    // A save now writes the normal place and whether the window is maximized.
    frame->StoreWindowPlacement();
    const DisplayWindowPlacement& saved = m_program.Doc()->GetWindowPlacement();
    EXPECT_EQ(QRect(QPoint(saved.left, saved.top), QPoint(saved.right - 1, saved.bottom - 1)), kNormal);
    EXPECT_EQ(saved.maximized, c.Maximized());
    if (c.Maximized()) {
        // Restored through the window manager, the window stands at its normal place again.
        ASSERT_TRUE(TestWindowManager::RequestState(frame, false, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"));
        EXPECT_FALSE(ShownFramed(false).isEmpty());
    }
    // Closed now, the program keeps that place.
    m_program.Exit();
    const ZRN_SettingsVistane& settings = ZRN_SettingsVistane::GetInstance();
    const ZRN_SettingRect::Rect kept = settings.m_mainWnd.Value();
    EXPECT_EQ(QRect(QPoint(kept.left, kept.top), QPoint(kept.right - 1, kept.bottom - 1)), kNormal);
    EXPECT_EQ(settings.m_mainWndMax.Value(), 0);
}

constexpr UserAsks Max = UserAsks::Maximize, Restore = UserAsks::Restore, Nothing = UserAsks::Nothing;

INSTANTIATE_TEST_SUITE_P(
    Left, VistaneFullScreenMaximizedE2e,
    ::testing::Values(LeftByTheUser{"MaximizedByTheWindowManager", false, false, Max, false},
                      LeftByTheUser{"MaximizedByTheWindowManagerAfterAWalk", false, true, Max, false},
                      LeftByTheUser{"MaximizedByTheWindowManagerAfterAWalkQuickPresses", false, true, Max, true},
                      LeftByTheUser{"RestoredByTheWindowManagerAfterAWalk", true, true, Restore, false},
                      LeftByTheUser{"StartedMaximized", true, true, Nothing, false},
                      LeftByTheUser{"StartedMaximizedQuickPressesAfterAWalk", true, true, Nothing, true}),
    [](const ::testing::TestParamInfo<LeftByTheUser>& info) { return std::string(info.param.name); });

constexpr Press K = Press::Key, M = Press::Menu, WmEnds = Press::ManagerEndsFullScreen;

INSTANTIATE_TEST_SUITE_P(
    Presses, VistaneFullScreenE2e,
    ::testing::Values(
        // One press at a time, the next once the window manager shows the step.
        FullScreenPresses{"F11", {{K}, {K}, {K}, {K}, {K}, {K}, {K}, {K}, {K}}},
        FullScreenPresses{"ViewMenu", {{M}, {M}, {M}, {M}, {M}, {M}, {M}, {M}, {M}}},
        FullScreenPresses{"F11AndViewMenuMixed", {{K}, {M}, {M}, {K}, {K}, {M}, {M}, {K}, {M}, {K}}},
        // Presses one after another before the window manager answers: two, three, four and five
        // in a row from each step.
        FullScreenPresses{"QuickF11", {{K, K}, {K, K, K}, {K, K}, {K, K, K, K}, {K, K, K, K, K}, {K, K}, {K, K, K, K}, {K, K}}},
        FullScreenPresses{"QuickMixed", {{K, M}, {K, K, M}, {M, K}, {K, M, K}, {K, K, K, M}, {M, K, K}}},
        // The window manager ends full screen by itself: the next press gives the normal window
        // (the frame never left the whole screen's step), and the walk goes on from there.
        FullScreenPresses{"WindowManagerEndsFullScreen", {{K}, {K}, {WmEnds}, {K}, {K}, {M}, {WmEnds}, {M}, {K, K}, {WmEnds, K}}}),
    [](const ::testing::TestParamInfo<FullScreenPresses>& info) { return std::string(info.param.name); });

}  // namespace
