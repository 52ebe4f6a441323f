#include <gtest/gtest.h>
#include "CohuCameraHarness.h"
#include "camera/MessageIds.h"
#include "support/LogCapture.h"
#include "support/PeerProcess.h"

using namespace cohutest;

namespace {

// A camera object of protocol 6 on one end of a pty pair and a far Cohu camera on the other:
// the camera opens through its own scheduler (model get, defaults, the reads of its state), then
// the user's operations go through the camera's setters, the Worker and the transport thread.
TEST(CohuEndToEndPeer, CameraOpensMovesSavesAndRecallsAPreset) {
    LogCapture log;
    SocatPtyPair pair;
    ASSERT_TRUE(pair.Start());
    FarCamera far;
    far.SetPanTilt(100, 0);
    far.SetMotionRates(2000, 0);
    LinkedCamera linked(6);
    linked.Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_ZOOM, ZRN_Camera::ZRN_FEATURE_PAN, ZRN_Camera::ZRN_FEATURE_TILT,
                                 ZRN_Camera::ZRN_FEATURE_PRESETS});
    ASSERT_TRUE(linked.LinkSerial(far, pair.B(), pair.WideA()));
    ZRN_Camera& camera = linked.Camera();

    // Open: the camera identifies the far camera and reads its state.
    ASSERT_EQ(ZRN_STATUS_OK, camera.Reopen(true));
    ASSERT_TRUE(linked.Events().WaitOpenState(3, 60000));
    ASSERT_TRUE(linked.WaitIdle());
    const auto opened = far.Commands();
    ASSERT_LE(2u, opened.size());
    EXPECT_EQ("A?", opened[0]);
    EXPECT_EQ("RS", opened[1]);
    EXPECT_EQ(6, linked.Params().m_modelType.load());
    EXPECT_EQ(L"CV390P-H.264", camera.GetDeviceText());
    EXPECT_EQ(5, camera.GetVersion(1).m_major);
    EXPECT_EQ(1000, camera.GetPan());
    EXPECT_EQ(35999, camera.GetPanMax());  // the Cohu defaults
    EXPECT_EQ(1u, log.Count(L"RunGetDefaults  --- Success"));
    EXPECT_EQ(1u, log.Count(L"Open camera succeeded.  Finished reading camera state."));

    // Move: an absolute pan through the position list, polled until the camera is there.
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(0, 3, 0, 9000));
    ASSERT_TRUE(linked.WaitIdle());
    EXPECT_EQ(900, far.Pan());
    EXPECT_LE(1u, log.Count(L"Cohu - Pan/Tilt complete"));

    // Save the position as preset 2, move away, and recall it.
    ASSERT_EQ(ZRN_STATUS_OK, camera.SavePreset(2));
    ASSERT_TRUE(linked.WaitIdle());
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(0, 3, 0, 100));
    ASSERT_TRUE(linked.WaitIdle());
    EXPECT_EQ(10, far.Pan());
    far.ClearReadings();
    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(2));
    ASSERT_TRUE(linked.WaitIdle());
    const auto recalled = far.Commands();
    ASSERT_LE(2u, recalled.size());
    EXPECT_EQ("H\x12", recalled[0]);
    EXPECT_EQ("A?", recalled[1]);
    EXPECT_EQ(900, far.Pan());
    // The camera reads its position again once the preset is reached.
    for (int i = 0; i < 500 && camera.GetPan() != 9000; ++i) SleepMilliseconds(10);
    EXPECT_EQ(9000, camera.GetPan());
    EXPECT_EQ(2, camera.GetLastGotoPreset());
}

}  // namespace
