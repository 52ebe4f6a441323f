// The joystick pad under a real window system: drags, the grab, wheel notches and the zoom
// image, read back from the current camera's axis records.
#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include "OperateTestSupport.h"
#include "PanTiltWindow.h"
#include "PanTiltZoomController.h"

using namespace operatetest;

namespace {

// Sends mouse and wheel events straight to a pad in an active window and reads the resulting mode,
// speed and position from the axis records of a recording camera. A second widget beside the pad
// takes the grab or the focus away from it. The held modifier keys come from a query installed in
// SetUp, so a test sets them through HeldModifiers. TearDown detaches the camera and removes the
// query before the base fixture is taken down.
class PanTiltWindowScreenGui : public ModelFixture {
public:  // the table of drag endings reaches in
    void SetUp() override {
        ModelFixture::SetUp();
        // The Ctrl test leaves its modifier set, so the value is cleared before a test starts.
        HeldModifiers() = 0;
        ZRN_KeyboardState::SetQuery(&QueryHeld);
        m_camera.GetCameraParameters()->m_zoomTeleMagnification = 2300;
        m_pad = new ZRN_PanTiltWindow(&m_window);
        m_other = new QWidget(&m_window);
        m_other->setFocusPolicy(Qt::StrongFocus);
        m_other->setGeometry(300, 0, 50, 50);
        // With 201 pixels the centre is pixel 100 and both edges, 0 and 200, are 100 pixels away.
        m_pad->setGeometry(0, 0, 201, 201);  // odd: the edge gives full speed
        m_pad->AttachCamera(&m_camera);
        m_window.resize(400, 240);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }
    void TearDown() override {
        m_pad->AttachCamera(nullptr);
        ZRN_KeyboardState::SetQuery(nullptr);
        ModelFixture::TearDown();
    }
    void Mouse(QEvent::Type type, QPoint at) {
        // This follows Qt's convention: a move names no button as its cause, and a release no
        // longer counts its own button among those held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, m_pad->mapToGlobal(at), button, held, Qt::NoModifier);
        // Sent directly, the event reaches the pad even when the point lies outside it, and it has
        // been handled when the call returns.
        QApplication::sendEvent(m_pad, &event);
    }
    void Wheel(int32_t delta) {
        const QPoint at(100, 100);
        // The delta goes in as the vertical angle, where Qt counts 120 for one notch of a usual
        // wheel.
        QWheelEvent event(at, m_pad->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_pad, &event);
    }
    void Drag(QPoint to) {
        // The press at the centre is in the dead band, so it is the move that sets the speeds.
        Mouse(QEvent::MouseButtonPress, QPoint(100, 100));
        Mouse(QEvent::MouseMove, to);
    }
    int32_t Mode(int32_t axis) { return m_camera.Axis(axis).m_mode.load(); }
    int32_t Speed(int32_t axis) { return m_camera.Axis(axis).m_speed.load(); }

    QApplication* m_app = ZrnTestApp();  // before the window
    LogCapture m_padLog;  // the camera has no link: its failed sends are logged here
    // Declared before the window, the camera is destroyed after it and so outlives the pad, which
    // is the window's child.
    RecordingCamera m_camera;
    QWidget m_window;
    ZRN_PanTiltWindow* m_pad = nullptr;
    QWidget* m_other = nullptr;
};

}  // namespace

// The value 29126 fits a dead band of 10 pixels around the centre: x = 150 is 50 away, and 65535 *
// (50 - 10) / (100 - 10) = 29126.67, cut to a whole number. The edge gives 90 / 90, full speed.
TEST_F(PanTiltWindowScreenGui, PointerSetsSpeedsBeyondTheDeadBand) {
    struct Case {
        QPoint at;
        bool commanded;
        int32_t pan, tilt;
    } cases[] = {
        {{105, 95}, false, 0, 0},          // inside the band: speeds unchanged, nothing sent
        {{150, 100}, true, 29126, 0},      // right of it: pan right
        {{200, 100}, true, 65535, 0},      // the edge of an odd pad
        {{100, 0}, true, 0, 65535},        // top edge: up
        {{-40, 300}, true, -65535, -65535},  // outside: clamped to the corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        m_camera.MarkSent();
        Mouse(QEvent::MouseButtonPress, c.at);
        // Pan is commanded even in the top-edge row, where its speed is 0: a drag straight up
        // still sends the pan axis a command in mode 4.
        EXPECT_EQ(c.commanded, m_camera.WasCommanded(kPan));
        EXPECT_EQ(c.pan, Speed(kPan));
        EXPECT_EQ(c.tilt, Speed(kTilt));
        if (c.commanded) {
            EXPECT_EQ(4, Mode(kPan));
        }
        // The release ends this row's drag. The mark at the start of the next row then hides its
        // stop command.
        Mouse(QEvent::MouseButtonRelease, c.at);
    }
}

TEST_F(PanTiltWindowScreenGui, EndingTheDragStopsTheAxes) {
    const std::function<void(PanTiltWindowScreenGui&)> endings[] = {
        [](PanTiltWindowScreenGui& t) { t.Mouse(QEvent::MouseButtonRelease, QPoint(500, 400)); },  // outside the pad
        [](PanTiltWindowScreenGui& t) {  // another window takes the grab
            t.m_other->grabMouse();
            QEvent lost(QEvent::UngrabMouse);
            QApplication::sendEvent(t.m_pad, &lost);
        },
        [](PanTiltWindowScreenGui& t) { t.m_other->setFocus(Qt::OtherFocusReason); },  // the focus leaves
    };
    int n = 0;
    for (const auto& end : endings) {
        SCOPED_TRACE(n++);
        // The point is right of and above the centre, so both axes are moving before the drag
        // ends.
        Drag(QPoint(190, 20));
        ASSERT_EQ(4, Mode(kPan));
        end(*this);
        EXPECT_EQ(1, Mode(kPan));
        EXPECT_EQ(1, Mode(kTilt));
        EXPECT_EQ(-1, m_pad->GetController()->GetLastX());
        EXPECT_NE(m_pad, QWidget::mouseGrabber());
        // In the second row the other widget still holds the grab, which would otherwise last into
        // the next row.
        if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
        // The next row may end its drag by losing the focus, which a pad can do only if it has it.
        m_pad->setFocus();
    }
}

// One notch moves the target by 300 from the read position: 100 + 300 = 400, and with digital zoom
// 100 + 3 * 300 = 1000. Two notches down from 100 stay at 100 instead of going below it.
TEST_F(PanTiltWindowScreenGui, WheelNotchesZoomAndShowTheImageForHalfASecond) {
    struct Case {
        int32_t delta, digital;
        int32_t target;  // -1: nothing sent
        int32_t indicator;
    } cases[] = {
        {120, 100, 400, ZRN_PanTiltWindow::ZRN_ZOOM_IN},
        {-240, 100, 100, ZRN_PanTiltWindow::ZRN_ZOOM_OUT},
        {120, 1200, 1000, ZRN_PanTiltWindow::ZRN_ZOOM_IN},  // three times the step with digital zoom
        {60, 100, -1, ZRN_PanTiltWindow::ZRN_ZOOM_OUT},     // under a notch: only the image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        m_camera.GetCameraParameters()->m_maxDigitalZoom.m_readValue = c.digital;
        m_camera.Axis(kZoom).m_readPosition = 100;
        m_camera.MarkSent();
        Wheel(c.delta);
        EXPECT_EQ(c.target >= 0, m_camera.WasCommanded(kZoom));
        if (c.target >= 0) {
            EXPECT_EQ(3, Mode(kZoom));
            EXPECT_EQ(127, Speed(kZoom));
            EXPECT_EQ(c.target, m_camera.Axis(kZoom).m_position.load());
        }
        EXPECT_EQ(c.indicator, m_pad->GetZoomIndicator());
        // The wait runs the event loop, so the image can time out, and it keeps this row's image
        // from being taken for the next one's. It bounds the time at 2 seconds and does not
        // measure the half second.
        QTRY_COMPARE_WITH_TIMEOUT(m_pad->GetZoomIndicator(), ZRN_PanTiltWindow::ZRN_ZOOM_NONE, 2000);
    }
}

TEST_F(PanTiltWindowScreenGui, CtrlRepeatsTheCommandOnEveryMove) {
    Drag(QPoint(200, 100));
    m_camera.MarkSent();
    // One pixel below the centre line is still in the dead band, so tilt stays 0 and pan stays at
    // full speed.
    Mouse(QEvent::MouseMove, QPoint(200, 101));  // same speeds
    EXPECT_FALSE(m_camera.WasCommanded(kPan));
    HeldModifiers() = ZRN_KeyboardState::ZRN_CONTROL;
    Mouse(QEvent::MouseMove, QPoint(200, 101));  // even the same point
    EXPECT_TRUE(m_camera.WasCommanded(kPan));
    EXPECT_EQ(65535, Speed(kPan));
}

TEST_F(PanTiltWindowScreenGui, WheelWhileDraggingKeepsPanAndTiltMoving) {
    Drag(QPoint(200, 0));
    m_camera.Axis(kZoom).m_readPosition = 100;
    // The wheel event carries the pad's centre as its point, not the corner of the drag. Pan and
    // tilt must keep the drag's speeds and not take new ones from that point.
    Wheel(120);
    EXPECT_EQ(4, Mode(kPan));
    EXPECT_EQ(65535, Speed(kPan));
    EXPECT_EQ(4, Mode(kTilt));
    EXPECT_EQ(65535, Speed(kTilt));
    EXPECT_EQ(3, Mode(kZoom));
    EXPECT_EQ(400, m_camera.Axis(kZoom).m_position.load());
}

TEST_F(PanTiltWindowScreenGui, APadUnderThreePixelsSendsNothing) {
    // At these sizes no pixel has a neighbour on both sides, so there is no distance from a centre
    // to scale a speed by.
    for (int32_t side : {0, 1, 2}) {
        SCOPED_TRACE(side);
        m_pad->resize(side, side);
        m_camera.MarkSent();
        Mouse(QEvent::MouseButtonPress, QPoint(0, 0));
        Mouse(QEvent::MouseMove, QPoint(40, 40));
        Wheel(120);
        Mouse(QEvent::MouseButtonRelease, QPoint(40, 40));
        // Checked after the release, this covers all four events: not even a stop may be sent.
        for (int32_t axis : {kPan, kTilt, kZoom}) EXPECT_FALSE(m_camera.WasCommanded(axis)) << axis;
    }
}
