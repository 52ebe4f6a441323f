// Full screen of the display program on a desktop with a window manager, through the program's own
// start-up: every press of F11, or every choice of View > Full Screen, either gives the whole
// screen (the window manager's _NET_WM_STATE_FULLSCREEN, the window on all of the screen) or brings
// the normal window back where it was, as the window manager reports the window after each press.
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
#include "display/VistaneView.h"
#include "platform/os/Profile.h"
#include "platform/ui/CommandBinder.h"
#include "support/ActiveWindow.h"
#include "support/WindowManager.h"
#include "vistane/VistaneProgramSupport.h"

namespace {

// How the user asks for full screen (or the normal window) at each press.
enum class Press { Key, Menu };

struct FullScreenPresses {
    const char* name;
    std::vector<Press> presses;
};
void PrintTo(const FullScreenPresses& presses, std::ostream* out) { *out << presses.name; }

// The window as the window manager has it.
struct WmWindow {
    bool fullScreen = false;
    QRect client;
    std::string states;
};

WmWindow ReadWmWindow(QWidget* frame) {
    WmWindow w;
    const std::vector<std::string> states = TestWindowManager::NetWmState(frame);
    w.fullScreen = std::find(states.begin(), states.end(), "_NET_WM_STATE_FULLSCREEN") != states.end();
    for (const std::string& s : states) w.states += (w.states.empty() ? "" : " ") + s;
    w.client = TestWindowManager::ClientArea(frame);
    return w;
}

std::string DescribeWmWindow(const WmWindow& w) {
    std::ostringstream out;
    out << "_NET_WM_STATE [" << w.states << "], client " << w.client.x() << "," << w.client.y() << " "
        << w.client.width() << "x" << w.client.height();
    return out.str();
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

class VistaneFullScreenE2e : public ::testing::TestWithParam<FullScreenPresses> {};

TEST_P(VistaneFullScreenE2e, EveryPressGivesTheWholeScreenOrTheNormalWindow) {
    ZrnTestApp();
    ASSERT_TRUE(ZrnOnX11()) << "the window is read off the X display of the test run";
    TestWindowManager wm;
    ASSERT_TRUE(wm.Start()) << "no window manager (openbox) came up on the test's display";
    VistaneProgram p;
    // The user left the window at 820,660 (760x520) on an earlier run.
    const QRect normal(820, 660, 760, 520);
    ASSERT_TRUE(p.WriteProfile([&](ZRN_Profile& profile) {
        ZRN_Status st = profile.WriteInt(L"Settings", L"MainWndLeft", normal.left());
        if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"MainWndTop", normal.top());
        if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"MainWndRight", normal.left() + normal.width());
        if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"MainWndBottom", normal.top() + normal.height());
        if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"MainWndMax", 0);
        return st;
    }));
    ASSERT_TRUE(p.Start());
    CMainFrame* frame = p.Frame();
    const QRect screen = frame->screen()->geometry();
    // Framed by the window manager at its place.
    ASSERT_TRUE(Until([&] {
        const WmWindow w = ReadWmWindow(frame);
        return !w.fullScreen && w.client == normal && frame->frameGeometry().topLeft() != frame->geometry().topLeft();
    }, 20000)) << "started with " << DescribeWmWindow(ReadWmWindow(frame));

    bool fullScreen = false;
    const std::vector<Press>& presses = GetParam().presses;
    for (size_t i = 0; i < presses.size(); ++i) {
        SCOPED_TRACE("press " + std::to_string(i + 1));
        // What the last press gave still holds.
        const WmWindow before = ReadWmWindow(frame);
        ASSERT_EQ(before.fullScreen, fullScreen) << DescribeWmWindow(before);
        ASSERT_EQ(before.client, fullScreen ? screen : normal) << DescribeWmWindow(before);
        if (presses[i] == Press::Key) {
            // The keys go to the active window, as a user's do.
            ASSERT_TRUE(MakeActiveWindow(frame));
            QTest::keyClick(frame, Qt::Key_F11);
        } else {
            ASSERT_TRUE(ChooseFullScreenFromTheMenu(p));
        }
        fullScreen = !fullScreen;
        const QRect wanted = fullScreen ? screen : normal;
        ASSERT_TRUE(Until([&] {
            const WmWindow w = ReadWmWindow(frame);
            return w.fullScreen == fullScreen && w.client == wanted;
        }, 20000)) << (fullScreen ? "no full screen: " : "not back: ") << DescribeWmWindow(ReadWmWindow(frame));
        EXPECT_EQ(frame->GetFullScreen(), fullScreen ? CMainFrame::FULLSCREEN_MONITOR : CMainFrame::FULLSCREEN_NONE);
        // The menu, the toolbar and the status bar go in full screen and come back with the
        // normal window.
        EXPECT_EQ(frame->menuBar()->isVisible(), !fullScreen);
        EXPECT_EQ(frame->GetToolBar()->isVisible(), !fullScreen);
        EXPECT_EQ(frame->statusBar()->isVisible(), !fullScreen);
    }
    const WmWindow last = ReadWmWindow(frame);
    EXPECT_EQ(last.fullScreen, fullScreen) << DescribeWmWindow(last);
    EXPECT_EQ(last.client, fullScreen ? screen : normal) << DescribeWmWindow(last);
}

constexpr Press kF11Press = Press::Key, kMenuPress = Press::Menu;

INSTANTIATE_TEST_SUITE_P(
    Presses, VistaneFullScreenE2e,
    ::testing::Values(FullScreenPresses{"F11", {kF11Press, kF11Press, kF11Press, kF11Press, kF11Press, kF11Press}},
                      FullScreenPresses{"ViewMenu", {kMenuPress, kMenuPress, kMenuPress, kMenuPress, kMenuPress, kMenuPress}},
                      FullScreenPresses{"F11AndViewMenuInTurn", {kF11Press, kMenuPress, kMenuPress, kF11Press, kF11Press, kMenuPress, kMenuPress, kF11Press}}),
    [](const ::testing::TestParamInfo<FullScreenPresses>& info) { return std::string(info.param.name); });

}  // namespace
