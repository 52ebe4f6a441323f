#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "HitachiCameraHarness.h"
#include "camera/MessageIds.h"
#include "support/LogCapture.h"

using namespace hitachitest;

namespace {

// A camera object of protocol 2 on one end of a pty pair and a far block camera on the other:
// the camera opens through its own scheduler (model, defaults, the reads of its state), then the
// user's operations go through the camera's setters, the Worker and the transport thread.
TEST(HitachiEndToEndPeer, CameraOpensReadsItsStateThenSetsAndRecalls) {
    LogCapture log;
    LinkedCamera linked(1);
    linked.Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_ZOOM, ZRN_Camera::ZRN_FEATURE_FOCUS,
                                 ZRN_Camera::ZRN_FEATURE_AUTO_FOCUS, ZRN_Camera::ZRN_FEATURE_IR_TYPE,
                                 ZRN_Camera::ZRN_FEATURE_BRIGHTNESS, ZRN_Camera::ZRN_FEATURE_PRESETS});
    FarBlockCamera& far = linked.Far();
    far.SetByteRegister(0xFD9E, 101);  // brightness at the top of the x23's range
    far.SetByteRegister(0x1356, 193);  // IR type 2
    far.SetByteRegister(0xFF0E, 0x08);  // auto focus off
    ASSERT_TRUE(linked.Link());
    ZRN_Camera& camera = linked.Camera();

    // Open: the model, the zoom range, then the camera's lens and picture settings; the defaults
    // of the protocol leave nothing else to ask (no tours, ID lines or preset names).
    ASSERT_EQ(ZRN_STATUS_OK, camera.ProcessPending());
    ASSERT_TRUE(linked.Events().WaitOpenState(3, 60000));
    ASSERT_TRUE(linked.WaitIdle());
    EXPECT_EQ(1u, log.Count(L"Open camera succeeded.  Finished reading camera state."));
    const std::vector<std::string> open = far.Requests();
    ASSERT_LE(4u, open.size());
    EXPECT_EQ((std::vector<std::string>{":RE1ED00", ":RE1EE00", ":rF71C0000", ":rF71E0000"}),
              std::vector<std::string>(open.begin(), open.begin() + 4));
    for (const std::string& r : open) EXPECT_EQ(':', r[0]) << r;
    EXPECT_EQ(0u, log.Count(L"not recognized"));
    EXPECT_EQ(1, camera.GetPresetCount());
    EXPECT_EQ(255, camera.GetBrightness());
    EXPECT_EQ(2, camera.GetIrType());
    EXPECT_EQ(0, camera.GetAutoFocusEnabled());
    EXPECT_EQ(kWideLimit, linked.Params().m_zoomWidePosition.load());
    EXPECT_EQ(kTeleLimit, linked.Params().m_zoomTelePosition.load());
    EXPECT_EQ(100, camera.GetZoom());

    // Brightness to the bottom of the range: both registers, then read back.
    far.ClearReadings();
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetBrightness(0));
    ASSERT_TRUE(linked.WaitIdle());
    EXPECT_EQ(81, far.Byte(0xE09E));
    EXPECT_EQ(81, far.Byte(0xFD9E));
    for (int i = 0; i < 500 && camera.GetBrightness() != 0; ++i) SleepMilliseconds(10);  // read back later
    EXPECT_EQ(0, camera.GetBrightness());

    // Save the lens at 10x, move it, recall it.
    int32_t position = 0;
    ASSERT_EQ(ZRN_STATUS_OK, linked.Params().MagnificationToZoomPosition(1000, position));
    int32_t saved = 0;  // the magnification of that position, as the camera reads it back
    ASSERT_EQ(ZRN_STATUS_OK, linked.Params().ZoomPositionToMagnification(position, saved));
    EXPECT_NEAR(1000, saved, 2);
    far.SetWordRegister(0xF714, static_cast<uint16_t>(position));
    ASSERT_EQ(ZRN_STATUS_OK, camera.SavePreset(0));
    ASSERT_TRUE(linked.WaitIdle());
    EXPECT_EQ(2, far.Byte(0x1811));
    far.SetWordRegister(0xF714, kWideLimit);
    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(0));
    ASSERT_TRUE(linked.WaitIdle());
    EXPECT_EQ(position, far.Word(0xF714));
    for (int i = 0; i < 500 && camera.GetZoom() != saved; ++i) SleepMilliseconds(10);  // read again later
    EXPECT_EQ(saved, camera.GetZoom());
}

}  // namespace
