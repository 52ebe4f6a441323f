// A move the controller refuses, as a technician meets it through the program's own start-up: a
// Pelco-D camera that answers its commands but, from some moment on, not the tilt position query.
// The pad's "up" key goes out once; the tilt read after it finds no answer, and the next "up" is
// refused (a tilt step from a tilt the camera no longer reports would swing it from a stale
// position) and sends nothing. Once the camera answers the tilt again and the controller has read
// it by itself, the Lens panel's zoom in and its release send only the zoom and its stop: not the
// step refused long before.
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
    // The refusal is told as a move that failed (the program's log is held while a camera is
    // connected: the box is what the user sees).
    const auto refusals = [&] {
        return std::count_if(m_boxes->Texts().begin(), m_boxes->Texts().end(), [](const std::wstring& text) {
            return text.find(L"An error occurred while moving the device") != std::wstring::npos;
        });
    };
    pelcodtest::FarCamera far;
    ASSERT_TRUE(far.StartUdp());
    StartProgram();
    ConnectOnLoopback(3, far.Port(), L"Pelco D/UDP");
    ASSERT_FALSE(HasFailure());
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    ASSERT_NE(nullptr, camera);
    ASSERT_TRUE(Until([&] { return camera->IsPositionKnown(kTilt); }, 30000));
    ZRN_CameraAxisState& tiltState = camera->GetCameraParameters()->GetAxis(kTilt);
    const auto positionCommands = [&] {
        const std::vector<pelcodtest::FarCamera::Request> requests = far.Requests();
        return std::count_if(requests.begin(), requests.end(), [](const pelcodtest::FarCamera::Request& r) {
            return r.command1 == 0 && (r.command2 == 0x4B || r.command2 == 0x4D || r.command2 == 0x4F);
        });
    };

    // The camera stops answering the tilt query: the pad's "up" key goes out, the read after it fails.
    ShowPanel(130);
    auto* panTilt = FindPanel<ZRN_PanTiltDialog>();
    ASSERT_NE(nullptr, panTilt);
    QWidget* up = panTilt->GetDlgItem(1239);
    ASSERT_NE(nullptr, up);
    ASSERT_TRUE(Until([&] { return up->isVisible() && up->isEnabled(); }, 10000));
    far.SetAnswersTiltQuery(false);
    far.ClearReadings();
    m_boxes->Clear();
    QTest::mouseClick(up, Qt::LeftButton);
    ASSERT_TRUE(Until([&] {
        return positionCommands() == 1 && tiltState.m_mode == 0 && !camera->IsPositionKnown(kTilt) &&
               tiltState.m_readState == ZRN_STATUS_COM_READ_STATUS_READ_ERROR;
    }, 30000)) << "tilt mode " << tiltState.m_mode << " read " << tiltState.m_readState;
    const int stepped = far.Tilt();

    // The next "up": refused, nothing goes out.
    far.ClearReadings();
    QTest::mouseClick(up, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return refusals() == 1 && tiltState.m_mode == 0; }, 15000))
        << "the step was not refused: " << refusals() << " refusals, tilt mode " << tiltState.m_mode << " write "
        << tiltState.m_writeState << " read " << tiltState.m_readState;
    EXPECT_EQ(0, positionCommands());
    EXPECT_EQ(stepped, far.Tilt());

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
    EXPECT_EQ(1, refusals()) << "the refused step was tried again";
    DisconnectAndExpectIdle();
}

}  // namespace
