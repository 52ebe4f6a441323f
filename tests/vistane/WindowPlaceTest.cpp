// The display program's window on a desktop with a window manager, through the program's own
// start-up: it comes back from either full-screen mode (F11 on through both, or Escape) to the
// place it had, whatever the frame the window manager draws around it.
#include <gtest/gtest.h>
#include <QScreen>
#include <QTest>
#include <string>
#include <vector>
#include "display/MainFrm.h"
#include "display/VistaneView.h"
#include "platform/os/Profile.h"
#include "support/ActiveWindow.h"
#include "support/WindowManager.h"
#include "vistane/VistaneProgramSupport.h"

namespace {

struct FullScreenTrip {
    const char* name;
    std::vector<int> keys;  // pressed in turn, the last one brings the normal window back
};

class VistaneWindowPlaceE2e : public ::testing::TestWithParam<FullScreenTrip> {};

TEST_P(VistaneWindowPlaceE2e, TheWindowComesBackFromFullScreenWhereItWas) {
    ZrnTestApp();
    ASSERT_TRUE(ZrnOnX11()) << "the window's place is read off the X display of the test run";
    TestWindowManager wm;
    ASSERT_TRUE(wm.Start()) << "no window manager (openbox) came up on the test's display";
    VistaneProgram p;
    // The user left the window at 40,30 on an earlier run.
    ASSERT_TRUE(p.WriteProfile([](ZRN_Profile& profile) {
        ZRN_Status st = profile.WriteInt(L"Settings", L"MainWndLeft", 40);
        if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"MainWndTop", 30);
        if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"MainWndRight", 40 + 640);
        if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"MainWndBottom", 30 + 480);
        if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"MainWndMax", 0);
        return st;
    }));
    ASSERT_TRUE(p.Start());
    CMainFrame* frame = p.Frame();
    const QPoint place(40, 30);
    ASSERT_TRUE(Until([&] { return TestWindowManager::ClientCorner(frame) == place; }, 10000))
        << "started at " << TestWindowManager::ClientCorner(frame).x() << "," << TestWindowManager::ClientCorner(frame).y();
    // Framed by the window manager: the frame's corner is above and left of the client's.
    ASSERT_TRUE(Until([&] { return frame->frameGeometry().topLeft() != frame->geometry().topLeft(); }, 10000));
    const QSize size = frame->size();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        for (size_t i = 0; i < GetParam().keys.size(); ++i) {
            // The keys go to the active window, as a user's do.
            ASSERT_TRUE(MakeActiveWindow(frame)) << "key " << i;
            const int key = GetParam().keys[i];
            QTest::keyClick(key == Qt::Key_Escape ? static_cast<QWidget*>(p.Frame()->GetView()->GetVideoWindow()) : frame,
                            static_cast<Qt::Key>(key));
            const bool last = i + 1 == GetParam().keys.size();
            ASSERT_EQ(last, frame->GetFullScreen() == CMainFrame::FULLSCREEN_NONE) << "key " << i;
            // A user looks at each mode for a moment before the next key: the whole screen once
            // the window covers it, the frameless window once it shows.
            if (frame->GetFullScreen() == CMainFrame::FULLSCREEN_MONITOR) {
                const QRect screen = frame->screen()->geometry();
                ASSERT_TRUE(Until([&] {
                    return frame->isFullScreen() && TestWindowManager::ClientCorner(frame) == screen.topLeft() &&
                           frame->size() == screen.size();
                }, 10000)) << "key " << i << ": full screen " << frame->isFullScreen() << ", at "
                               << TestWindowManager::ClientCorner(frame).x() << "," << TestWindowManager::ClientCorner(frame).y()
                               << ", " << frame->width() << "x" << frame->height();
            } else if (!last) {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(frame, 10000)) << "key " << i;
            }
            QTest::qWait(400);
        }
        // Back where it was, and it stays there.
        EXPECT_TRUE(Until([&] { return TestWindowManager::ClientCorner(frame) == place && frame->size() == size; }, 10000));
        QTest::qWait(600);
        const QPoint back = TestWindowManager::ClientCorner(frame);
        EXPECT_EQ(back, place) << "came back at " << back.x() << "," << back.y();
        EXPECT_EQ(frame->size(), size);
        EXPECT_FALSE(frame->isFullScreen());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Trips, VistaneWindowPlaceE2e,
    ::testing::Values(FullScreenTrip{"F11ThroughBothModes", {Qt::Key_F11, Qt::Key_F11, Qt::Key_F11}},
                      FullScreenTrip{"EscapeFromTheWholeScreen", {Qt::Key_F11, Qt::Key_F11, Qt::Key_Escape}},
                      FullScreenTrip{"EscapeFromTheFramelessWindow", {Qt::Key_F11, Qt::Key_Escape}}),
    [](const ::testing::TestParamInfo<FullScreenTrip>& info) { return std::string(info.param.name); });

}  // namespace
