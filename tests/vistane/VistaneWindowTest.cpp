// The display program's window under X: the view's selection, context menu and launch, the main
// frame's placement from the file and its full-screen modes.
#include <gtest/gtest.h>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include "support/ActiveWindow.h"
#include "core/TextUtf.h"
#include "display/MainFrm.h"
#include "display/SettingsVistane.h"
#include "display/VistaneDoc.h"
#include "display/VistaneView.h"
#include "platform/gfx/VideoDeviceGL.h"
#include "platform/ui/CommandBinder.h"
#include "scene/VideoSceneMultiChannel.h"
#include "support/TempFolder.h"
#include "support/UIHooksRecorder.h"
#include "vistane/VistaneTestSupport.h"
#include "vistane/VistaneWindowSupport.h"

namespace {
const char kAddressError[] = "An error occurred while determining the device address";

const std::string kGrid = "<matrix>2,2</matrix>" + Element(0, 0, "rtsp://camera.invalid/live") +
                          Element(1, 0, "") + Element(0, 1, "rtsp://10.1.2.3:8554/x");

TEST(VistaneViewGui, ClickSelectsEscapeClearsAndTheSelectionShowsOrange) {
    Window w(DisplayFile("", kGrid));
    ASSERT_TRUE(ZrnOnX11()) << "needs the X display of the test run";
    ASSERT_TRUE(w.opened);
    ASSERT_NE(w.View().GetVideoHost().GetDevice(), nullptr);
    // The first paint lays the grid out.
    ASSERT_TRUE(Until([&] { return w.View().GetVideoHost().GetPresentCount() > 0; }, kPresentWaitMs));
    w.View().GetVideoHost().Flush();
    const uint32_t before = w.View().GetVideoHost().GetPresentCount();
    w.Click(1, 1);
    EXPECT_EQ(w.Selected(), std::make_pair(1, 1));
    // The orange border of the selected cell, read back on the host thread.
    ASSERT_TRUE(Until([&] { return w.View().GetVideoHost().GetPresentCount() > before; }, kPresentWaitMs));
    w.View().GetVideoHost().Flush();
    auto* device = static_cast<ZRN_VideoDeviceGL*>(w.View().GetVideoHost().GetDevice());
    std::vector<uint32_t> row;
    ZRN_MultiViewport::Viewport cell;
    ASSERT_EQ(w.Scene().GetCellRect(1, 1, cell), ZRN_STATUS_OK);
    ASSERT_EQ(w.View().GetHostThread().RunAndWait([&] {
        // Window pixels to back-buffer pixels: the scene is stretched into the window.
        const ZRN_Size back = device->GetBackBufferSize(), client = device->GetTargetSize();
        const int32_t x = int32_t(int64_t(cell.x) * back.m_cx / client.m_cx);
        const int32_t y = int32_t(int64_t(cell.y + cell.height / 2) * back.m_cy / client.m_cy);
        device->ReadBackBuffer(std::max(0, x - 3), y, 7, 1, row);
    }), ZRN_STATUS_OK);
    ASSERT_EQ(row.size(), 7u);
    bool orange = false;
    for (uint32_t p : row) {
        const ZRN_Color c(p);
        orange = orange || (c.GetRed() > 200 && c.GetGreen() > 90 && c.GetGreen() < 170 && c.GetBlue() < 110);
    }
    EXPECT_TRUE(orange);
    QTest::keyClick(w.View().GetVideoWindow(), Qt::Key_Escape);
    EXPECT_EQ(w.Selected(), std::make_pair(-1, -1));
}

TEST(VistaneViewGui, ContextMenuNeedsASelectionAndLaunchActsOnIt) {
    Window w(DisplayFile("", kGrid));
    ASSERT_TRUE(Until([&] { return w.View().GetVideoHost().GetPresentCount() > 0; }, kPresentWaitMs));
    // From the keyboard without a selection: no menu.
    w.View().OnContextMenu(-1, -1);
    EXPECT_EQ(w.View().GetContextMenu(), nullptr);
    // Cell (0, 0) holds a host name: its launch ends in the address box.
    w.Click(0, 0);
    w.View().OnContextMenu(-1, -1);
    ASSERT_NE(w.View().GetContextMenu(), nullptr);
    ZRN_MultiViewport::Viewport cell;
    ASSERT_EQ(w.Scene().GetCellRect(0, 0, cell), ZRN_STATUS_OK);
    EXPECT_EQ(w.View().GetContextMenuPoint(), w.View().GetVideoWindow()->mapToGlobal(QPoint(cell.x + 5, cell.y + 5)));
    QAction* launch = w.View().GetContextMenu()->defaultAction();
    ASSERT_NE(launch, nullptr);
    EXPECT_TRUE(launch->isEnabled());
    w.View().GetContextMenu()->close();
    // A right click on another cell keeps the selection; Launch acts on the selected cell.
    const QPoint other = w.View().GetVideoWindow()->mapToGlobal(w.Centre(1, 0));
    w.View().OnContextMenu(other.x(), other.y());
    EXPECT_EQ(w.Selected(), std::make_pair(0, 0));
    ASSERT_NE(w.View().GetContextMenu(), nullptr);
    w.View().GetContextMenu()->defaultAction()->trigger();
    ASSERT_EQ(w.hooks.boxes.size(), 1u);
    EXPECT_EQ(w.hooks.boxes[0].text.rfind(ZRN_Utf8ToWide(kAddressError), 0), 0u);
    // A cell without URL: Launch disabled, a double-click starts nothing.
    w.Click(1, 0);
    w.View().OnContextMenu(-1, -1);
    EXPECT_FALSE(w.View().GetContextMenu()->defaultAction()->isEnabled());
    w.View().GetContextMenu()->close();
    QTest::mouseDClick(w.View().GetVideoWindow(), Qt::LeftButton, {}, w.Centre(1, 0));
    EXPECT_EQ(w.hooks.boxes.size(), 1u);
}

TEST(VistaneViewGui, TheVideoWindowFollowsTheWindowSize) {
    Window w;
    for (const QSize size : {QSize(640, 480), QSize(900, 500)}) {
        w.frame->showNormal();
        w.frame->resize(size);
        ASSERT_TRUE(Until([&] { return w.View().GetVideoWindow()->size() == w.View().size(); }));
        EXPECT_EQ(w.View().GetVideoWindow()->geometry(), w.View().rect());
    }
}

struct PlacementCase {
    const char* name;
    std::string window;
    int32_t settingsMax;
    bool maximized;
    bool onScreen;
};

TEST(MainFrameGui, StartsAtTheFilesPlacementKeptOnAScreen) {
    const PlacementCase cases[] = {
        {"FileMaximizedWins", "<window id=\"mainwindow\"><location>10,10,400,300</location><maximized>true</maximized></window>", 0, true, true},
        {"FileNormal", "<window id=\"mainwindow\"><location>10,10,400,300</location><maximized>false</maximized></window>", 1, false, true},
        {"OffEveryScreen", "<window id=\"mainwindow\"><location>-9000,-9000,-8600,-8700</location><maximized>false</maximized></window>", 1, false, true},
    };
    for (const PlacementCase& c : cases) {
        VistaneResources res;
        ZRN_SettingsVistane::GetInstance().m_mainWndMax.Set(c.settingsMax);
        UIHooksRecorder hooks;
        TempFolder folder;
        CVistaneDoc doc;
        CMainFrame frame(&doc);
        const std::wstring path = folder.File("p.zovdisplay");
        std::ofstream(ZRN_WideToUtf8(path), std::ios::binary) << DisplayFile(c.window, "<matrix>1,1</matrix>");
        ASSERT_TRUE(frame.OpenDocument(path)) << c.name;
        frame.FirstShow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame)) << c.name;
        EXPECT_EQ(frame.isMaximized(), c.maximized) << c.name;
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(frame.normalGeometry())) << c.name;
        frame.hide();
        doc.OnCloseDocument();
    }
}

TEST(MainFrameGui, F11WalksBorderlessFullScreenAndBack) {
    Window w;
    w.frame->showNormal();
    w.frame->setGeometry(100, 100, 500, 400);
    ASSERT_TRUE(Until([&] { return !w.frame->isMaximized(); }));
    const QRect normal = w.frame->normalGeometry();
    struct Step {
        int32_t mode;
        bool menu, frameless, fullScreen;
    };
    const Step steps[] = {{CMainFrame::FULLSCREEN_BORDERLESS, false, true, false},
                          {CMainFrame::FULLSCREEN_MONITOR, false, false, true},
                          {CMainFrame::FULLSCREEN_NONE, true, false, false}};
    for (const Step& s : steps) {
        // The frame's shortcuts answer only in the active window: wait for it to be active before
        // each key.
        ASSERT_TRUE(MakeActiveWindow(w.frame.get())) << s.mode;
        QTest::keyClick(w.frame.get(), Qt::Key_F11);
        EXPECT_EQ(w.frame->GetFullScreen(), s.mode);
        EXPECT_EQ(w.frame->menuBar()->isVisible(), s.menu) << s.mode;
        EXPECT_EQ(w.frame->GetToolBar()->isVisible(), s.menu) << s.mode;
        EXPECT_EQ(w.frame->statusBar()->isVisible(), s.menu) << s.mode;
        EXPECT_EQ(bool(w.frame->windowFlags() & Qt::FramelessWindowHint), s.frameless) << s.mode;
        EXPECT_TRUE(Until([&] { return w.frame->isFullScreen() == s.fullScreen; })) << s.mode;
    }
    EXPECT_TRUE(Until([&] { return w.frame->geometry().size() == normal.size(); }));
    // Escape leaves either mode.
    for (int presses : {1, 2}) {
        for (int i = 0; i < presses; ++i) {
            ASSERT_TRUE(MakeActiveWindow(w.frame.get())) << presses;
            QTest::keyClick(w.frame.get(), Qt::Key_F11);
        }
        QTest::keyClick(w.View().GetVideoWindow(), Qt::Key_Escape);
        EXPECT_EQ(w.frame->GetFullScreen(), CMainFrame::FULLSCREEN_NONE) << presses;
        EXPECT_TRUE(w.frame->menuBar()->isVisible()) << presses;
    }
}

// In full screen the keys of an open menu or of a dialog are theirs, as everywhere: Escape closes
// the menu or the dialog and the display stays on the whole screen; the context-menu key is the
// cell's, and only Alt or F10 bring the menu bar.
TEST(MainFrameGui, InFullScreenAnOpenMenuOrDialogKeepsItsKeys) {
    Window w(DisplayFile("", kGrid));
    ASSERT_TRUE(w.opened);
    w.frame->showNormal();
    // The frameless window, then the whole screen.
    for (const int32_t mode : {CMainFrame::FULLSCREEN_BORDERLESS, CMainFrame::FULLSCREEN_MONITOR}) {
        ASSERT_TRUE(MakeActiveWindow(w.frame.get())) << mode;
        QTest::keyClick(w.frame.get(), Qt::Key_F11);
        ASSERT_EQ(w.frame->GetFullScreen(), mode);
    }
    w.Click(0, 0);
    QTest::keyClick(w.View().GetVideoWindow(), Qt::Key_Menu);
    EXPECT_FALSE(w.frame->menuBar()->isVisible());

    // The View menu, opened after Alt, closed by Escape.
    QTest::keyClick(w.View().GetVideoWindow(), Qt::Key_Alt);
    ASSERT_TRUE(w.frame->menuBar()->isVisible());
    QMenu* view = nullptr;
    for (QAction* top : w.frame->menuBar()->actions())
        if (top->menu() && top->text().remove(QLatin1Char('&')) == QStringLiteral("View")) view = top->menu();
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(w.frame->menuBar(), Qt::LeftButton, {}, w.frame->menuBar()->actionGeometry(view->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(Until([&] { return !view->isVisible(); }));
    EXPECT_EQ(w.frame->GetFullScreen(), CMainFrame::FULLSCREEN_MONITOR);

    // Configure Display, opened from the menu, cancelled by Escape (pressed until it closes).
    int escapes = 0;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            ++escapes;
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    press.start(10);
    ASSERT_TRUE(w.frame->ExecuteCommand(CVistaneDoc::ID_CONFIGURE_DISPLAY));
    press.stop();
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(w.frame->GetFullScreen(), CMainFrame::FULLSCREEN_MONITOR);
    EXPECT_TRUE(Until([&] { return w.frame->isFullScreen(); }));
}

TEST(MainFrameGui, FullScreenSavesAndClosesWithTheNormalPlace) {
    Window w;
    w.frame->showNormal();
    w.frame->setGeometry(120, 110, 520, 380);
    ASSERT_TRUE(Until([&] { return !w.frame->isMaximized() && w.frame->normalGeometry().width() == 520; }));
    const QRect normal = w.frame->normalGeometry();
    w.frame->SetFullScreen(CMainFrame::FULLSCREEN_MONITOR);
    w.hooks.fileAnswers.push_back(w.folder.WidePath() + L"/saved.zovdisplay");
    ASSERT_TRUE(w.frame->SaveDocument(true));
    const DisplayWindowPlacement& p = w.doc.GetWindowPlacement();
    EXPECT_EQ(QRect(QPoint(p.left, p.top), QPoint(p.right - 1, p.bottom - 1)), normal);
    EXPECT_FALSE(p.toolbar);
    EXPECT_FALSE(p.statusbar);
    // The menu key (Alt or F10) shows the menu for a while.
    for (const Qt::Key key : {Qt::Key_Alt, Qt::Key_F10}) {
        QTest::keyClick(w.View().GetVideoWindow(), key);
        EXPECT_TRUE(w.frame->menuBar()->isVisible()) << key;
        w.frame->OnMenuTimer();
        EXPECT_FALSE(w.frame->menuBar()->isVisible()) << key;
    }
    w.frame->close();
    const ZRN_SettingRect::Rect r = w.settings.m_mainWnd.Value();
    EXPECT_EQ(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)), normal);
}
}  // namespace

namespace {
// The text of the status bar's message pane (the idle text, or the prompt of the item under the
// mouse).
QString StatusText(CMainFrame& frame) { return frame.statusBar()->currentMessage(); }

// The item of a menu of the menu bar with the command, and the menu's item on the bar.
std::pair<QAction*, QAction*> MenuItem(CMainFrame& frame, int32_t id) {
    for (QAction* top : frame.menuBar()->actions()) {
        if (!top->menu()) continue;
        for (QAction* action : top->menu()->actions())
            if (ZRN_CommandBinder::GetCommandId(action) == id) return {top, action};
    }
    return {nullptr, nullptr};
}
}  // namespace

// The message pane shows "Ready" while nothing else is to be told: once more after a menu closes,
// after a dialog opened from it closes, and after the mouse leaves a toolbar button, whose prompts
// it showed meanwhile.
TEST(MainFrameGui, TheStatusBarShowsReadyAgainAfterAMenuOrADialog) {
    Window w;
    w.frame->showNormal();
    ASSERT_TRUE(MakeActiveWindow(w.frame.get()));
    EXPECT_EQ(StatusText(*w.frame), QStringLiteral("Ready"));
    QMenuBar* bar = w.frame->menuBar();

    for (const bool chooseDialog : {true, false}) {
        SCOPED_TRACE(chooseDialog ? "Configure Display chosen and cancelled" : "the menu closed by Escape");
        const auto [top, item] = MenuItem(*w.frame, CVistaneDoc::ID_CONFIGURE_DISPLAY);
        ASSERT_NE(item, nullptr);
        QTest::mouseMove(bar, bar->actionGeometry(top).center());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QMenu* menu = top->menu();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        ASSERT_TRUE(Until([&] { return !menu->actionGeometry(item).isEmpty() && item->isEnabled(); }));
        // The item's prompt while the mouse is on it (it comes onto it from the menu's first item).
        QTest::mouseMove(menu, menu->actionGeometry(menu->actions().first()).center());
        QTest::mouseMove(menu, menu->actionGeometry(item).center());
        EXPECT_TRUE(Until([&] { return StatusText(*w.frame) == QStringLiteral("Configure the grid and the video sources"); }))
            << StatusText(*w.frame).toStdString();
        if (!chooseDialog) {
            QTest::keyClick(menu, Qt::Key_Escape);
            // Escape closes the menu and leaves the menu bar's keyboard mode.
            QTest::keyClick(bar, Qt::Key_Escape);
        } else {
            int escapes = 0;
            QTimer press;
            QObject::connect(&press, &QTimer::timeout, [&] {
                if (QWidget* dialog = QApplication::activeModalWidget()) {
                    ++escapes;
                    QTest::keyClick(dialog, Qt::Key_Escape);
                }
            });
            press.start(10);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            ASSERT_TRUE(Until([&] { return escapes > 0 && !QApplication::activeModalWidget(); }, 20000));
            press.stop();
        }
        EXPECT_TRUE(Until([&] { return !menu->isVisible(); }));
        EXPECT_TRUE(Until([&] { return StatusText(*w.frame) == QStringLiteral("Ready"); })) << StatusText(*w.frame).toStdString();
    }

    // A toolbar button's prompt while the mouse is on it, and "Ready" once it left.
    QWidget* button = nullptr;
    for (QAction* action : w.frame->GetToolBar()->actions())
        if (ZRN_CommandBinder::GetCommandId(action) == CMainFrame::ID_FILE_NEW) button = w.frame->GetToolBar()->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    QTest::mouseMove(button, button->rect().center());
    EXPECT_TRUE(Until([&] { return StatusText(*w.frame) == QStringLiteral("Create a new display"); })) << StatusText(*w.frame).toStdString();
    QTest::mouseMove(w.View().GetVideoWindow(), w.View().GetVideoWindow()->rect().center());
    EXPECT_TRUE(Until([&] { return StatusText(*w.frame) == QStringLiteral("Ready"); })) << StatusText(*w.frame).toStdString();
}
