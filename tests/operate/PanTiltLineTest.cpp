// The pad on a real serial line: a drag puts the pan frame on a socat pty and the release the
// stop frame, as the Pelco-D camera at the far end reads them.
#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include "PanTiltWindow.h"
#include "pelcod/PelcoDCameraHarness.h"
#include "support/LogCapture.h"
#include "support/PeerProcess.h"
#include "support/TestApplication.h"

using namespace pelcodtest;

namespace {

class PanTiltLinePeer : public ::testing::Test {
protected:
    void SetUp() override {
        ZrnTestApp();
        ASSERT_TRUE(m_pair.Start());
        ASSERT_TRUE(m_camera.LinkSerial(m_far, m_pair.B(), m_pair.WideA()));
        m_camera.MarkOpened();
        m_pad.resize(201, 201);
        m_pad.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_pad));
        m_pad.AttachCamera(&m_camera.Camera());
    }
    void TearDown() override { m_pad.AttachCamera(nullptr); }
    void Mouse(QEvent::Type type, QPoint at) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, at, button, held, Qt::NoModifier);
        QApplication::sendEvent(&m_pad, &event);
    }
    // The last motion request the far camera read, once the camera has sent everything.
    FarCamera::Request Last() {
        EXPECT_TRUE(m_camera.WaitIdle());
        const auto requests = m_far.Requests();
        return requests.empty() ? FarCamera::Request{} : requests.back();
    }

    QApplication* m_app = ZrnTestApp();  // before the pad
    LogCapture m_log;
    SocatPtyPair m_pair;
    FarCamera m_far;
    LinkedCamera m_camera;
    ZRN_PanTiltWindow m_pad;
};

}  // namespace

TEST_F(PanTiltLinePeer, DragPansAndReleaseStops) {
    Mouse(QEvent::MouseButtonPress, QPoint(100, 100));
    Mouse(QEvent::MouseMove, QPoint(200, 100));  // right edge: full pan speed right
    const FarCamera::Request pan = Last();
    EXPECT_EQ(0x02, pan.command2 & 0x1E) << "pan right only";
    EXPECT_GT(pan.data1, 0x00);
    EXPECT_EQ(0x00, pan.data2);

    Mouse(QEvent::MouseButtonRelease, QPoint(200, 100));
    const FarCamera::Request stop = Last();
    EXPECT_EQ(0x0000, stop.Command());
    EXPECT_EQ(0x0000, stop.Data());
}
