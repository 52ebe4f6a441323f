// The mouse as a joystick: speeds, dead zone, wheel zoom and stops, read back from the camera's
// axis records.
#include <gtest/gtest.h>
#include "KeyboardState.h"
#include "PanTiltZoomController.h"
#include "QuorrelTestSupport.h"
#include "support/LogCapture.h"

namespace {

constexpr int32_t kPan = ZRN_CameraParameters::ZRN_AXIS_PAN;
constexpr int32_t kTilt = ZRN_CameraParameters::ZRN_AXIS_TILT;
constexpr int32_t kZoom = ZRN_CameraParameters::ZRN_AXIS_ZOOM;

uint32_t g_modifiers = 0;
uint32_t HeldModifiers() { return g_modifiers; }

class PanTiltZoomControllerTest : public testing::Test {
protected:
    void SetUp() override {
        g_modifiers = 0;
        ZRN_KeyboardState::SetQuery(&HeldModifiers);
        m_camera.GetCameraParameters()->m_zoomTeleMagnification = 2300;
        m_controller.SetCamera(&m_camera);
        m_controller.SetWindowRect(0, 0, 400, 300);
    }
    void TearDown() override {
        m_controller.SetCamera(nullptr);
        ZRN_KeyboardState::SetQuery(nullptr);
    }

    LogCapture m_log;  // the camera has no link: its failed sends are logged here
    RecordingCamera m_camera;
    ZRN_PanTiltZoomController m_controller;
};

}  // namespace

TEST_F(PanTiltZoomControllerTest, PointerGivesSpeedsWithADeadZone) {
    struct Case {
        int32_t x, y;
        int32_t pan, tilt;
    } cases[] = {
        {199, 149, 0, 0},        // the centre
        {219, 164, 0, 0},        // still inside the dead zone
        {399, 149, 65717, 0},    // right edge
        {0, 149, -65717, 0},     // left edge
        {199, 0, 0, 65778},      // top edge: up
        {199, 299, 0, -65778},   // bottom edge: down
        {900, -50, 65717, 65778},  // outside acts as on the edge
    };
    m_controller.StartMove();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        m_controller.MoveTo(c.x, c.y);
        EXPECT_EQ(c.pan, m_camera.Axis(kPan).m_speed.load());
        EXPECT_EQ(c.tilt, m_camera.Axis(kTilt).m_speed.load());
    }
}

TEST_F(PanTiltZoomControllerTest, UnchangedSpeedsSendNothingUnlessCtrlIsHeld) {
    m_controller.StartMove();
    m_controller.MoveTo(399, 149);
    m_camera.MarkSent();
    m_controller.MoveTo(399, 150);  // same speeds
    EXPECT_FALSE(m_camera.WasCommanded(kPan));
    g_modifiers = ZRN_KeyboardState::ZRN_CONTROL;
    m_controller.MoveTo(399, 150);
    EXPECT_TRUE(m_camera.WasCommanded(kPan));
    EXPECT_EQ(4, m_camera.Axis(kPan).m_mode.load());
}

TEST_F(PanTiltZoomControllerTest, WheelZoomsInNotchesWithinTheRange) {
    struct Case {
        int32_t digital;  // maximum digital zoom, percent
        int32_t from, amount, target;
    } cases[] = {
        {100, 100, 300, 400},
        {100, 400, -300, 100},
        {1200, 100, 300, 1000},   // digital zoom: three times the step
        {100, 2200, 300, 2300},   // held at the optical maximum
        {100, 200, -600, 100},    // and at 1x
        {100, 500, 0, -1},        // no amount: nothing sent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " + " << c.amount);
        m_camera.GetCameraParameters()->m_maxDigitalZoom.m_readValue = c.digital;
        m_camera.Axis(kZoom).m_readPosition = c.from;
        m_camera.MarkSent();
        m_controller.Zoom(c.amount);
        if (c.target < 0) {
            EXPECT_FALSE(m_camera.WasCommanded(kZoom));
            continue;
        }
        EXPECT_TRUE(m_camera.WasCommanded(kZoom));
        EXPECT_EQ(3, m_camera.Axis(kZoom).m_mode.load());
        EXPECT_EQ(c.target, m_camera.Axis(kZoom).m_position.load());
        EXPECT_EQ(c.target, m_camera.Axis(kZoom).m_readPosition.load());  // the next notch adds to it
        EXPECT_FALSE(m_camera.WasCommanded(kPan));
    }
}

TEST_F(PanTiltZoomControllerTest, StopMoveStopsOnlyTheMovingAxes) {
    m_controller.StartMove();
    m_controller.MoveTo(399, 149);  // pan moves, tilt is commanded with speed 0
    m_camera.Axis(kTilt).m_mode = 1;
    m_camera.Axis(kZoom).m_mode = 0;
    m_camera.MarkSent();
    m_controller.StopMove();
    EXPECT_TRUE(m_camera.WasCommanded(kPan));
    EXPECT_EQ(1, m_camera.Axis(kPan).m_mode.load());
    EXPECT_EQ(0, m_camera.Axis(kPan).m_speed.load());
    EXPECT_FALSE(m_camera.WasCommanded(kTilt));
    EXPECT_FALSE(m_camera.WasCommanded(kZoom));
    EXPECT_EQ(-1, m_controller.GetLastX());

    // Without a button down nothing moves.
    m_camera.MarkSent();
    m_controller.MoveTo(399, 149);
    EXPECT_FALSE(m_camera.WasCommanded(kPan));
}

TEST_F(PanTiltZoomControllerTest, OnScreenMenuModeSendsMenuCommandsOnly) {
    m_controller.SetOnScreenMenuMode(true);
    m_controller.StartMove();
    struct Case {
        int32_t x, y, command;
    } cases[] = {{399, 149, 1}, {0, 149, 0}, {199, 0, 2}, {199, 299, 3}};
    for (const Case& c : cases) {
        m_camera.MarkSent();
        m_controller.MoveTo(c.x, c.y);
        EXPECT_EQ(c.command, m_camera.GetLastOnScreenMenuCommand());
        EXPECT_FALSE(m_camera.WasCommanded(kPan));
        EXPECT_FALSE(m_camera.WasCommanded(kTilt));
    }
    m_camera.MarkSent();
    m_controller.StopMove();
    EXPECT_FALSE(m_camera.WasCommanded(kPan));
}
