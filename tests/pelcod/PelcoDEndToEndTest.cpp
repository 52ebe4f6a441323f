#include <gtest/gtest.h>
#include "PelcoDCameraHarness.h"
#include "camera/MessageIds.h"
#include "support/LogCapture.h"
#include "support/PeerProcess.h"

using namespace pelcodtest;

namespace {

// A camera object of protocol 3 on one end of a pty pair and a far Pelco-D camera on the other:
// the camera opens through its own scheduler (model, defaults, the reads of its state), then
// the user's operations go through the camera's setters, the Worker and the transport thread.
TEST(PelcoDEndToEndPeer, CameraOpensMovesSavesAndRecallsAPreset) {
    LogCapture log;
    SocatPtyPair pair;
    ASSERT_TRUE(pair.Start());
    FarCamera far;
    far.SetModelText("CV390P-H.264205");
    far.SetPan(1000);
    LinkedCamera linked(6);
    linked.Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_ZOOM, ZRN_Camera::ZRN_FEATURE_PAN, ZRN_Camera::ZRN_FEATURE_TILT,
                                 ZRN_Camera::ZRN_FEATURE_PRESETS});
    ASSERT_TRUE(linked.LinkSerial(far, pair.B(), pair.WideA()));
    ZRN_Camera& camera = linked.Camera();

    // Open: the camera identifies the far camera and reads its state.
    ASSERT_EQ(ZRN_STATUS_OK, camera.ProcessPending());
    ASSERT_TRUE(linked.Events().WaitOpenState(3, 60000));
    ASSERT_TRUE(linked.WaitIdle());
    EXPECT_EQ(6, linked.Params().m_modelType.load());
    EXPECT_EQ(L"CV390P-H.264", camera.GetDeviceText());
    EXPECT_EQ(2, camera.GetVersion(1).m_major);
    EXPECT_EQ(1000, camera.GetPan());
    EXPECT_EQ(35999, camera.GetPanMax());  // the Pelco-D defaults
    EXPECT_EQ(1u, log.Count(L"Open camera succeeded.  Finished reading camera state."));

    // Move: an absolute pan through the position list.
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(0, 3, 0, 9000));
    ASSERT_TRUE(linked.WaitIdle());
    EXPECT_EQ(9000, far.Pan());

    // Save the position as preset 2 (Pelco-D preset 3), move away, and recall it.
    ASSERT_EQ(ZRN_STATUS_OK, camera.SavePreset(2));
    ASSERT_TRUE(linked.WaitIdle());
    EXPECT_EQ(9000, far.Presets().at(3));
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(0, 3, 0, 100));
    ASSERT_TRUE(linked.WaitIdle());
    EXPECT_EQ(100, far.Pan());
    far.ClearReadings();
    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(2));
    ASSERT_TRUE(linked.WaitIdle());
    const auto frames = far.Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0x01, 0x00, 0x07, 0x00, 0x03, 0x0B}), frames.front());
    EXPECT_EQ(9000, far.Pan());
    // The camera reads its position again once the preset is reached (a delayed read).
    for (int i = 0; i < 500 && camera.GetPan() != 9000; ++i) SleepMilliseconds(10);
    EXPECT_EQ(9000, camera.GetPan());
    EXPECT_EQ(2, camera.GetLastGotoPreset());
}

}  // namespace
