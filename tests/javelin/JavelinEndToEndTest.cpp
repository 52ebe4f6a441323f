#include <gtest/gtest.h>
#include <chrono>
#include <thread>
#include <vector>
#include "JavelinCameraHarness.h"
#include "camera/MessageIds.h"
#include "support/LogCapture.h"

using namespace javelintest;

namespace {

// A camera object of protocol 14 on one end of a pty pair and a far Javelin camera on the
// other: the camera opens through its own scheduler (model, defaults, the reads of its state),
// then the user's operations go through the camera's setters, the Worker and the transport
// thread.
TEST(JavelinEndToEndPeer, CameraOpensReadsItsThreeSettingsAndWorksPresetsAndToggles) {
    LogCapture log;
    FarCamera far;
    far.SetModel('W', 's', 0x3C);
    far.SetState(false, true, true);
    LinkedCamera linked(6);
    linked.Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_IRIS, ZRN_Camera::ZRN_FEATURE_AUTO_IRIS,
                                 ZRN_Camera::ZRN_FEATURE_AUTO_FOCUS, ZRN_Camera::ZRN_FEATURE_CAMERA_POWER,
                                 ZRN_Camera::ZRN_FEATURE_PRESETS});
    ASSERT_TRUE(linked.Link(far));
    ZRN_Camera& camera = linked.Camera();

    // Open: the camera identifies the far camera and reads what a Javelin camera reports.
    ASSERT_EQ(ZRN_STATUS_OK, camera.ProcessPending());
    ASSERT_TRUE(linked.Events().WaitOpenState(3, 60000));
    ASSERT_TRUE(linked.WaitIdle());
    EXPECT_EQ(1u, log.Count(L"Open camera succeeded.  Finished reading camera state."));
    EXPECT_EQ(6, linked.Params().m_modelType.load());
    EXPECT_EQ(L"Ws", camera.GetDeviceText());
    std::vector<std::pair<uint8_t, uint8_t>> commands;
    for (const auto& c : far.Commands()) commands.push_back({c.command, c.data});
    // The inquiry, then after the defaults only the status requests of camera power, auto focus
    // and auto iris.
    EXPECT_EQ((std::vector<std::pair<uint8_t, uint8_t>>{{0x01, 0}, {0x03, 0}, {0x03, 0}, {0x03, 0}}), commands);
    EXPECT_EQ(0, camera.GetAutoIrisEnabled());
    EXPECT_EQ(1, camera.GetAutoFocusEnabled());
    int32_t power = 0;
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetCameraPower(power));
    EXPECT_EQ(1, power);
    EXPECT_EQ(0, camera.GetPanMax());  // the Javelin defaults

    // Presets: save 2 and recall it.
    far.ClearReadings();
    ASSERT_EQ(ZRN_STATUS_OK, camera.SavePreset(2));
    ASSERT_TRUE(linked.WaitIdle());
    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(2));
    ASSERT_TRUE(linked.WaitIdle());
    commands.clear();
    for (const auto& c : far.Commands()) commands.push_back({c.command, c.data});
    EXPECT_EQ((std::vector<std::pair<uint8_t, uint8_t>>{{0x05, 0x82}, {0x05, 0x02}}), commands);
    EXPECT_EQ(2, camera.GetLastGotoPreset());

    // Auto iris on: read, toggled, and read back (2 s of the toggle and 1 s before the read).
    far.ClearReadings();
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetAutoIrisEnabled(true));
    for (int i = 0; i < 1000 && camera.GetAutoIrisEnabled() != 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(linked.WaitIdle());
    EXPECT_TRUE(far.AutoIris());
    EXPECT_EQ(1, camera.GetAutoIrisEnabled());
    ASSERT_LE(2u, far.Commands().size());
    EXPECT_EQ(0x06, far.Commands()[1].command);
    EXPECT_EQ(0x08, far.Commands()[1].data);
}

}  // namespace
