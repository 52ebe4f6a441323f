// A move the controller refuses, as a technician meets it through the program's own start-up: a
// Pelco-D camera that answers its commands but not the tilt position query (never since it was
// identified, or from some moment on, after the pad's "up" key went out once and the tilt read
// after it found no answer). The pad's "up" key is refused (a tilt step from a tilt the camera did
// not report would swing it from nowhere, or from a stale position) and sends nothing. Once the
// camera answers the tilt again and the controller has read it by itself, the Lens panel's zoom in
// and its release send only the zoom and its stop: not the step refused long before.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "QuorrelE2eSupport.h"
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "pelcod/PelcoDFarCamera.h"

namespace {

class RefusedMoveE2e : public QuorrelE2eFixture {
protected:
    static constexpr int32_t kTilt = ZRN_CameraParameters::ZRN_AXIS_TILT;

    // The refusals told as a move that failed (the program's log is held while a camera is
    // connected: the box is what the user sees).
    long Refusals() const {
        return std::count_if(m_boxes->Texts().begin(), m_boxes->Texts().end(), [](const std::wstring& text) {
            return text.find(L"An error occurred while moving the device") != std::wstring::npos;
        });
    }
    // The position commands (pan 0x4B, tilt 0x4D, zoom 0x4F) among the frames the far camera took.
    long PositionCommands() {
        const std::vector<pelcodtest::FarCamera::Request> requests = m_far.Requests();
        return std::count_if(requests.begin(), requests.end(), [](const pelcodtest::FarCamera::Request& r) {
            return r.command1 == 0 && (r.command2 == 0x4B || r.command2 == 0x4D || r.command2 == 0x4F);
        });
    }
    // The pad's "up" key, shown and enabled.
    QWidget* UpKey() {
        ShowPanel(130);
        auto* panTilt = FindPanel<ZRN_PanTiltDialog>();
        QWidget* up = panTilt ? panTilt->GetDlgItem(1239) : nullptr;
        if (up && !Until([&] { return up->isVisible() && up->isEnabled(); }, 10000)) return nullptr;
        return up;
    }
    // The "up" key is refused (one box more than refusals) and sends nothing; once the camera
    // answers the tilt again and the controller has read it, zoom in and its release send only
    // the zoom and its stop, and the refusal is not told again.
    void RefusedThenZoom(ZRN_Camera* camera, QWidget* up, long refusals);

    pelcodtest::FarCamera m_far;
};

void RefusedMoveE2e::RefusedThenZoom(ZRN_Camera* camera, QWidget* up, long refusals) {
    ZRN_CameraAxisState& tiltState = camera->GetCameraParameters()->GetAxis(kTilt);
    const int before = m_far.Tilt();
    m_far.ClearReadings();
    QTest::mouseClick(up, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Refusals() == refusals + 1; }, 15000))
        << "the step was not refused: " << Refusals() << " refusals, tilt mode " << tiltState.m_mode << " write "
        << tiltState.m_writeState << " read " << tiltState.m_readState;
    EXPECT_EQ(0, PositionCommands());
    EXPECT_EQ(before, m_far.Tilt());

    // The camera answers the tilt again: the controller reads it by itself while idle.
    m_far.SetAnswersTiltQuery(true);
    ASSERT_TRUE(Until([&] { return camera->IsPositionKnown(kTilt); }, 90000)) << "the tilt was never read again";
    const int tilt = m_far.Tilt();

    // Zoom in and its release from the Lens panel: the zoom, then its stop, and no position.
    m_far.ClearReadings();
    const auto sent = [&](uint8_t command2) {
        const std::vector<pelcodtest::FarCamera::Request> requests = m_far.Requests();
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
    EXPECT_EQ(0, PositionCommands()) << "a position went out with the zoom";
    EXPECT_EQ(tilt, m_far.Tilt());
    EXPECT_EQ(refusals + 1, Refusals()) << "the refused step was tried again";
    EXPECT_EQ(0, tiltState.m_mode.load()) << "the refused step is still pending";
}

// The camera answers the tilt query that identifies it and none after it: the tilt was never read
// since the connection.
TEST_F(RefusedMoveE2e, ARefusedStepIsNotSentWithTheUsersNextCommand) {
    m_far.SetTiltQueryAnswersLeft(1);
    ASSERT_TRUE(m_far.StartUdp());
    StartProgram();
    ConnectOnPanel(3, L"Ethernet", L"127.0.0.1:" + std::to_wstring(m_far.Port()));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(Until([&] { return Model()->GetCurrentCamera() != nullptr; }, 10000));
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    ASSERT_TRUE(Until([&] { return camera->IsReadingFinished(); }, 60000)) << "the reading never ended";
    ASSERT_FALSE(camera->IsPositionKnown(kTilt));
    QWidget* up = UpKey();
    ASSERT_NE(nullptr, up);
    m_boxes->Clear();
    RefusedThenZoom(camera, up, 0);
    DisconnectAndExpectIdle();
}

// The camera stops answering the tilt query after the connection: the pad's "up" key goes out,
// the read after it fails, and the next "up" is refused.
TEST_F(RefusedMoveE2e, AStepFromATiltThatStoppedAnsweringIsRefusedAndNotSentLater) {
    ASSERT_TRUE(m_far.StartUdp());
    StartProgram();
    ConnectOnLoopback(3, m_far.Port(), L"Pelco D/UDP");
    ASSERT_FALSE(HasFailure());
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    ASSERT_NE(nullptr, camera);
    ASSERT_TRUE(Until([&] { return camera->IsPositionKnown(kTilt); }, 30000));
    ZRN_CameraAxisState& tiltState = camera->GetCameraParameters()->GetAxis(kTilt);
    QWidget* up = UpKey();
    ASSERT_NE(nullptr, up);
    m_far.SetAnswersTiltQuery(false);
    m_far.ClearReadings();
    m_boxes->Clear();
    QTest::mouseClick(up, Qt::LeftButton);
    ASSERT_TRUE(Until([&] {
        return PositionCommands() == 1 && tiltState.m_mode == 0 && !camera->IsPositionKnown(kTilt) &&
               tiltState.m_readState == ZRN_STATUS_COM_READ_STATUS_READ_ERROR;
    }, 30000)) << "tilt mode " << tiltState.m_mode << " read " << tiltState.m_readState;
    RefusedThenZoom(camera, up, 0);
    DisconnectAndExpectIdle();
}

}  // namespace
