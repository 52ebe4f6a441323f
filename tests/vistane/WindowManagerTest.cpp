// The window manager that the display program's window tests start on their display: a window
// shown at once after its start gets its frame, as a window on a user's desktop does, also when a
// manager of an earlier test ended just before.
#include <gtest/gtest.h>
#include <QTest>
#include <QWidget>
#include <string>
#include "support/TestApplication.h"
#include "support/WindowManager.h"

namespace {

TEST(TestWindowManagerGui, FramesTheWindowShownRightAfterItsStart) {
    ZrnTestApp();
    ASSERT_TRUE(ZrnOnX11()) << "the frame is read off the X display of the test run";
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        TestWindowManager wm;
        ASSERT_TRUE(wm.Start()) << "no window manager (openbox) came up on the test's display";
        QWidget window;
        window.setGeometry(40, 30, 320, 240);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000)) << "the window was never mapped";
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry().topLeft() != window.geometry().topLeft(); }, 10000))
            << "the window has no frame";
    }
}

}  // namespace
