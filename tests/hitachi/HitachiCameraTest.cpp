#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "HitachiCameraHarness.h"
#include "camera/MessageIds.h"
#include "support/LogCapture.h"

using namespace hitachitest;

namespace {

// Operations queued on a camera object of protocol 2: the camera's scheduler starts them on the
// Worker, the transport thread carries their requests to the far block camera on a pty pair, and
// the camera's dispatcher files what they answer.
class HitachiCameraPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_linked.Link());
        m_linked.MarkOpened();
    }
    FarBlockCamera& Far() { return m_linked.Far(); }
    HitachiCamera& Camera() { return m_linked.Camera(); }

    LogCapture m_log;
    LinkedCamera m_linked;
};

TEST_F(HitachiCameraPeer, BrightnessAndZoomReadsReachTheCamera) {
    Far().SetByteRegister(0xFD9E, 101);  // the top of the x23's range
    EXPECT_EQ(ZRN_STATUS_OK, m_linked.Queue(ZRN_MESSID_BRIGHTNESS_GET));
    EXPECT_EQ(255, Camera().GetBrightness());
    EXPECT_EQ(ZRN_STATUS_OK, Camera().GetBrightnessStatus());

    Far().SetWordRegister(0xF714, kTeleLimit);
    Far().SetDigitalRegisterOverride(129);  // 2x
    // With its 12x digital maximum read; without one its range ends at the optics' 23x.
    Camera().GetCameraParameters()->m_maxDigitalZoom.m_readValue = 1200;
    EXPECT_EQ(ZRN_STATUS_OK, m_linked.Queue(ZRN_MESSID_ZOOM_GET));
    EXPECT_EQ(4600, Camera().GetZoom());
    EXPECT_EQ((std::vector<std::string>{":RFD9E00", ":rF7140000", ":RFC9100"}), Far().Requests());
}

TEST_F(HitachiCameraPeer, RepliesAfterJunkAndInLowerCaseAreRead) {
    Far().SetByteRegister(0xFD9E, 91);  // the middle of the range
    Far().SetJunkBeforeNextReply("z\r");
    Far().SetLowerCaseReplies(true);
    EXPECT_EQ(ZRN_STATUS_OK, m_linked.Queue(ZRN_MESSID_BRIGHTNESS_GET));
    EXPECT_EQ(128, Camera().GetBrightness());
    EXPECT_EQ(1u, m_log.Count(L"Throwing away 2 characters \"z<0D>\""));
    EXPECT_EQ(1u, Far().Requests().size());
}

TEST_F(HitachiCameraPeer, ASilentCameraTimesOutAfterThreeSends) {
    ZRN_Clock::SetScale(10);
    Far().SetSilent(true);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_linked.Queue(ZRN_MESSID_BRIGHTNESS_GET));
    EXPECT_EQ((std::vector<std::string>{":RFD9E00", ":RFD9E00", ":RFD9E00"}), Far().Requests());
}

// The camera answers in turn, marked only by the request's letter and register: the reply to a
// read that timed out, which the camera sends late, in front of the reply to the next read, is
// dropped by that read, which takes its own reply (and not the other register's value).
TEST_F(HitachiCameraPeer, ALateReplyToARequestThatTimedOutIsNotTheNextRequestsReply) {
    ZRN_Clock::SetScale(10);
    Far().SetByteRegister(0xFD9E, 0x41);
    Far().SetByteRegister(0xFD9F, 0x17);
    // The first read's reply is held back over its three tries and comes with the next read's.
    Far().HoldNextReply(2);
    const Outcome first = m_linked.RunAlone(ZRN_MessageHitachi454R::ZRN_MESSID_HITACHI_READ_BYTE, {0xFD9E, 0});
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, first.status);
    const Outcome next = m_linked.RunAlone(ZRN_MessageHitachi454R::ZRN_MESSID_HITACHI_READ_BYTE, {0xFD9F, 0});
    EXPECT_EQ(ZRN_STATUS_OK, next.status);
    EXPECT_EQ(std::vector<uint32_t>{0x17}, next.results);
    EXPECT_EQ(1u, m_log.Count(L"Dropping the late reply :RFD9E41 to an earlier request while :RFD9F00 waits"));
    EXPECT_EQ((std::vector<std::string>{":RFD9E00", ":RFD9E00", ":RFD9E00", ":RFD9F00"}), Far().Requests());
}

TEST_F(HitachiCameraPeer, PresetGotoRecallsTheLensAndTheCameraReadsItsZoomAgain) {
    Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_ZOOM, ZRN_Camera::ZRN_FEATURE_PRESETS});
    int32_t position = 0;
    ASSERT_EQ(ZRN_STATUS_OK, m_linked.Params().MagnificationToZoomPosition(1700, position));
    Far().SetWordRegister(0x1802, static_cast<uint16_t>(position));
    Far().SetByteRegister(0x1811, 2);
    ASSERT_EQ(ZRN_STATUS_OK, Camera().GotoPreset(0));
    ASSERT_TRUE(m_linked.WaitIdle());
    EXPECT_EQ(position, Far().Word(0xF714));
    EXPECT_EQ(0, Camera().GetLastGotoPreset());
    // The zoom is read again a little later, through the delay queue.
    for (int i = 0; i < 500 && Camera().GetZoom() != 1700; ++i) SleepMilliseconds(10);
    EXPECT_EQ(1700, Camera().GetZoom());
    // One preset: the second is refused before anything is sent.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, Camera().GotoPreset(1));
}

}  // namespace
