// A move the controller refuses, as a technician meets it through the program's own start-up: a
// Pelco-D camera that answers its commands but not the tilt position query once it has been
// identified. The pad's "up" key is
// refused (a tilt step from a tilt never reported would swing the camera from nowhere) and sends
// nothing. Once the camera answers the tilt again and the controller has read it by itself, the
// Lens panel's zoom in and its release send only the zoom and its stop: not the step refused long
// before.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "QuorrelE2eSupport.h"
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "pelcod/PelcoDFarCamera.h"

namespace {

class RefusedMoveE2e : public QuorrelE2eFixture {};

TEST_F(RefusedMoveE2e, ARefusedStepIsNotSentWithTheUsersNextCommand) {
    constexpr int32_t kTilt = ZRN_CameraParameters::ZRN_AXIS_TILT;
    const std::wstring kRefused = L"the tilt position was not read from the camera";
    pelcodtest::FarCamera far;
    far.SetTiltQueryAnswersLeft(1);  // the query that identifies the camera, and none after it
    ASSERT_TRUE(far.StartUdp());
    StartProgram();
    ConnectOnPanel(3, L"Ethernet", L"127.0.0.1:" + std::to_wstring(far.Port()));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(Until([&] { return Model()->GetCurrentCamera() != nullptr; }, 10000));
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    ASSERT_TRUE(Until([&] { return camera->IsReadingFinished(); }, 60000)) << "the reading never ended";
    ASSERT_FALSE(camera->IsPositionKnown(kTilt));

    // The pad's "up" key: refused, nothing goes out.
    ShowPanel(130);
    auto* panTilt = FindPanel<ZRN_PanTiltDialog>();
    ASSERT_NE(nullptr, panTilt);
    QWidget* up = panTilt->GetDlgItem(1239);
    ASSERT_NE(nullptr, up);
    ASSERT_TRUE(Until([&] { return up->isVisible() && up->isEnabled(); }, 10000));
    far.ClearReadings();
    QTest::mouseClick(up, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return LogCount(kRefused) == 1; }, 15000)) << "the step was not refused";
    const auto positionCommands = [&] {
        const std::vector<pelcodtest::FarCamera::Request> requests = far.Requests();
        return std::count_if(requests.begin(), requests.end(), [](const pelcodtest::FarCamera::Request& r) {
            return r.command1 == 0 && (r.command2 == 0x4B || r.command2 == 0x4D || r.command2 == 0x4F);
        });
    };
    EXPECT_EQ(0, positionCommands());

    // The camera answers the tilt again: the controller reads it by itself while idle.
    far.SetAnswersTiltQuery(true);
    ASSERT_TRUE(Until([&] { return camera->IsPositionKnown(kTilt); }, 90000)) << "the tilt was never read again";
    const int tilt = far.Tilt();

    // Zoom in and its release from the Lens panel: the zoom, then its stop, and no position.
    far.ClearReadings();
    const auto sent = [&](uint8_t command2) {
        const std::vector<pelcodtest::FarCamera::Request> requests = far.Requests();
        return std::any_of(requests.begin(), requests.end(), [&](const pelcodtest::FarCamera::Request& r) {
            return r.command1 == 0 && r.command2 == command2 && r.Data() == 0;
        });
    };
    HoldLensButton(1028, 300, [&] { return sent(0x20); });
    ASSERT_TRUE(Until([&] { return sent(0x20) && sent(0x00); }, 15000)) << "no zoom in and stop";
    ASSERT_TRUE(Until([&] {
        return camera->GetCameraParameters()->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_mode == 0 &&
               camera->GetChildCount() == 0;
    }, 15000));
    EXPECT_EQ(0, positionCommands()) << "a position went out with the zoom";
    EXPECT_EQ(tilt, far.Tilt());
    EXPECT_EQ(1u, LogCount(kRefused)) << "the refused step was tried again";
    DisconnectAndExpectIdle();
}

}  // namespace
