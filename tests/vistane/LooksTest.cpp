// How the display program looks: its toolbar carries a picture and a tooltip on every button, its
// dialogs show every control whole and match their reference pictures, and Help Topics and F1
// open its pages.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <vector>
#include "app/AboutDlg.h"
#include "display/ConfigureVideoDisplayDialog.h"
#include "geometry/GeometryWnd.h"
#include "support/GoldenImage.h"
#include "support/LayoutCheck.h"
#include "vistane/VistaneWindowSupport.h"

namespace {

// The dialog whole and, when a name is given, as its reference picture (the About box lists the
// libraries of the machine it runs on: no picture).
void ExpectDialogWhole(ZRN_Dialog& dialog, const std::string& name, UIHooksRecorder& hooks, const wchar_t* page,
                       bool picture = true) {
    ASSERT_EQ(ZRN_STATUS_OK, dialog.Create());
    // Modal, as the program runs it: the main window's keys wait while it shows.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The reference shows the first control with the focus and its caret: the dialog is the active
    // window (a display of the suite's own), and the caret does not blink.
    QApplication::setCursorFlashTime(0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    const std::vector<std::string> findings = layoutcheck::Check(&dialog);
    EXPECT_TRUE(findings.empty()) << name << layoutcheck::Join(findings);
    if (picture) {
        EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "tests/vistane/golden/" + name + ".png")) << name;
    }
    if (page) {
        hooks.helpPages.clear();
        QTest::keyClick(&dialog, Qt::Key_F1);
        EXPECT_EQ(std::vector<std::wstring>{page}, hooks.helpPages) << name;
    }
    dialog.reject();
}

TEST(VistaneLooksScreenGui, ToolbarDialogsAndHelp) {
    Window w;
    ASSERT_EQ(w.res.loaded, ZRN_STATUS_OK);
    QToolBar* bar = w.frame->GetToolBar();
    ASSERT_NE(nullptr, bar);
    int buttons = 0, right = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator()) continue;
        ++buttons;
        if (QWidget* button = bar->widgetForAction(action)) right = std::max(right, button->geometry().right() + 1);
        EXPECT_FALSE(action->icon().isNull()) << action->toolTip().toStdString();
        EXPECT_FALSE(action->toolTip().isEmpty());
        EXPECT_FALSE(action->statusTip().isEmpty());
    }
    EXPECT_EQ(4, buttons);
    EXPECT_TRUE(MatchesGolden(bar->grab(QRect(0, 0, right + 4, bar->height())).toImage(), "tests/vistane/golden/toolbar.png"));

    // Help Topics (and its key, F1) opens the display program's page.
    w.hooks.helpPages.clear();
    ASSERT_TRUE(w.frame->ExecuteCommand(CMainFrame::ID_HELP_FINDER));
    EXPECT_EQ(std::vector<std::wstring>{L"vistane.htm"}, w.hooks.helpPages);

    Geometry::CGeometryWnd<ZRN_ConfigureVideoDisplayDialog> configure;
    ExpectDialogWhole(configure, "configure_video_display", w.hooks, L"configure_video_display.htm");
    ZRN_AboutDlg about(nullptr);
    ExpectDialogWhole(about, "about", w.hooks, nullptr, false);
}

}  // namespace
