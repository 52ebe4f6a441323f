/*
 * Runs single Javelin messages over a live serial link and checks both ends of it. A test sets the
 * far camera's knobs first, since they shape the reply when a frame arrives, then passes a message
 * id and its parameters to Run. The returned status, the frames the far camera recorded, the
 * camera's getters and the log then show what happened. The last test instead hands bytes straight
 * to a message object's parser.
 */
#include <gtest/gtest.h>
#include <vector>
#include "JavelinCameraHarness.h"
#include "camera/MessageIds.h"
#include "core/Clock.h"
#include "support/LogCapture.h"

using namespace javelintest;

namespace {

using Frame = std::vector<uint8_t>;

// One codec message at a time through a camera object, its serial transport thread and a far
// Javelin camera on the other end of a socat pty pair.
class JavelinLinkPeer : public ::testing::Test {
protected:
    // A failed link is fatal here, so gtest skips the test body and no message runs without a far
    // end.
    void SetUp() override {
        ASSERT_TRUE(m_camera.Link(m_far));
        m_camera.MarkOpened();
    }
    ZRN_Camera& Camera() { return m_camera.Camera(); }

    // Members are destroyed in reverse order: the camera goes first, then the far end it talks to,
    // and the log capture outlives both.
    LogCapture m_log;
    FarCamera m_far;
    LinkedCamera m_camera;
};

TEST_F(JavelinLinkPeer, PresetsPutTheKnownFramesOnTheLine) {
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PRESET_GOTO, {0}));
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PRESET_SAVE, {2}));
    const auto frames = m_far.Frames();
    ASSERT_EQ(2u, frames.size());
    // The bytes between 0xFF and the checksum sum to 0x13, and 0x100 - 0x13 gives 0xED.
    EXPECT_EQ((Frame{0xFF, 0x06, 0x07, 0x05, 0x00, 0x01, 0x00, 0xED}), frames[0]);
    // Saving sets bit 7 of the preset, so 2 travels as 0x82; the sum becomes 0x95 and the checksum
    // 0x6B.
    EXPECT_EQ((Frame{0x82, 0x6B}), Frame(frames[1].end() - 2, frames[1].end()));
    EXPECT_EQ(0, m_far.LastGotoPreset());
    EXPECT_EQ(1, m_far.SavedPresets()[2]);
}

TEST_F(JavelinLinkPeer, AcksAndNaksBeforeTheReplyAreDropped) {
    m_far.SetAckBeforeReplies(true);
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PRESET_GOTO, {1}));
    EXPECT_EQ(1u, m_log.Count(L"<Javelin><ACK>"));
    m_far.SetAckBeforeReplies(false);
    // Unlike the ACK knob, which stays on until cleared, this one is used up by a single reply.
    m_far.SetNakBeforeNextReply();
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PRESET_GOTO, {1}));
    EXPECT_EQ(1u, m_log.Count(L"<Javelin><NAK>"));
    // Each answered at the first send.
    EXPECT_EQ(2u, m_far.Frames().size());
}

TEST_F(JavelinLinkPeer, InquiryRepliesIdentifyTheModel) {
    m_far.SetModel('W', 'h', 0x3C);
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_MODEL_GET));
    EXPECT_EQ(9, m_camera.Params().m_modelType.load());
    EXPECT_EQ(L"Wh", Camera().GetDeviceText());
    const ZRN_Version v = Camera().GetVersion(1);
    EXPECT_EQ(2, v.m_major);
    EXPECT_EQ(1, v.m_minor);
    EXPECT_EQ(0, v.m_build);
    // The suffix packs its letters from the low byte upwards: j, then a, then v.
    EXPECT_EQ('j' | 'a' << 8 | 'v' << 16, v.m_suffix);
    EXPECT_EQ(1u, m_log.Count(L"<CvH264HD><Version=2.1.0.jav>"));

    m_far.SetModel('P', 'd', 0x3C);
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_MODEL_GET));
    EXPECT_EQ(8, m_camera.Params().m_modelType.load());
    EXPECT_EQ(1u, m_log.Count(L"Javelin - Unknown camera model Pd"));
}

TEST_F(JavelinLinkPeer, StatusFlagsGiveTheThreeSettings) {
    // 0x48 is 0x08 (auto iris off) plus 0x40 (power on); 0x10 is clear, so auto focus reads as on.
    m_far.SetStatusFlags(0x48);
    for (uint32_t id : {ZRN_MESSID_IRIS_ENABLED_GET, ZRN_MESSID_AUTO_FOCUS_ENABLED_GET, ZRN_MESSID_CAMERA_POWER_GET})
        EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(id)) << id;
    EXPECT_EQ(0, Camera().GetAutoIrisEnabled());
    EXPECT_EQ(1, Camera().GetAutoFocusEnabled());
    int32_t power = 0;
    EXPECT_EQ(ZRN_STATUS_OK, Camera().GetCameraPower(power));
    EXPECT_EQ(1, power);
    // Without 0x40 the power is off, which the camera reports as 2, not 0.
    m_far.SetStatusFlags(0x08);
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_CAMERA_POWER_GET));
    EXPECT_EQ(ZRN_STATUS_OK, Camera().GetCameraPower(power));
    EXPECT_EQ(2, power);
}

TEST_F(JavelinLinkPeer, WrongChecksumIsRefusedAndTheResentRequestSucceeds) {
    ZRN_Clock::SetScale(10);
    // Only one reply is spoiled, so the second send gets a good one; the far camera carries out
    // the preset both times.
    m_far.SetBadChecksumOnNextReply();
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PRESET_GOTO, {3}));
    EXPECT_LE(1u, m_log.Count(L"ZRN_STATUS_COM_MESSAGE_BAD at MessageJavelin.cpp"));
    EXPECT_EQ(2u, m_far.Frames().size());
    EXPECT_EQ(3, m_far.LastGotoPreset());
}

TEST_F(JavelinLinkPeer, SilentCameraTimesOutAfterThreeSends) {
    ZRN_Clock::SetScale(10);
    m_far.SetSilent(true);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(ZRN_MESSID_PRESET_GOTO, {2}));
    // The far camera records a frame before it checks whether it is silent, so unanswered sends
    // still count.
    EXPECT_EQ(3u, m_far.Frames().size());
}

TEST_F(JavelinLinkPeer, OperationsWithoutAJavelinCommandSendNothing) {
    // Answered by the unsupported-operation sequence from what the camera holds.
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PAN_GET));
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_ZOOM_GET));
    EXPECT_TRUE(m_far.Frames().empty());
}

TEST_F(JavelinLinkPeer, RequestSideTakesBlockCameraFramesInPassThrough) {
    // The camera's pass-through as read: on; its block camera type never read (255).
    ASSERT_EQ(ZRN_STATUS_OK, m_camera.StoreRead(ZRN_MESSID_PASS_THROUGH_GET, 1));
    // Confirms the precondition, as the block camera cases below depend on pass-through being on.
    int32_t on = 0;
    ASSERT_EQ(ZRN_STATUS_OK, Camera().GetPassThrough(on));
    ASSERT_EQ(1, on);
    ZRN_Message* created = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageJavelin::Create(0x6801, created));
    auto* m = static_cast<ZRN_MessageJavelin*>(created);
    m->SetCamera(&Camera());
    const struct {
        Frame frame;
        // Address bytes 0x81 and 0x88 pass, 0x82 does not, and a byte after the closing 0xFF
        // spoils the frame. Javelin's own frames are still accepted in pass-through.
        ZRN_Status status;
    } cases[] = {
        {{0x81, 0x00, 0xFF}, ZRN_STATUS_OK},
        {{0x88, 0x01, 0xFF}, ZRN_STATUS_OK},
        {{0x82, 0x00, 0xFF}, ZRN_STATUS_OPERATION_FAILED},
        {{0x81, 0x00, 0xFF, 0x00}, ZRN_STATUS_OPERATION_FAILED},
        {{0xFF, 0x06, 0x07, 0x05, 0x00, 0x01, 0x00, 0xED}, ZRN_STATUS_OK},
    };
    for (const auto& c : cases) {
        m->SetRawBuffer(c.frame.data(), static_cast<uint32_t>(c.frame.size()));
        EXPECT_EQ(c.status, m->ParseRawReadBufferForARequest()) << int(c.frame[0]);
    }
    m->SetRawBuffer(cases[0].frame.data(), 3);
    m->ParseRawReadBufferForARequest();
    EXPECT_EQ(0u, m->GetReadIndex());
    // The leading 0x00 starts no frame and is dropped, so count falls from 3 to 2; the shortest
    // frame has 3 bytes, which leaves 1 to read.
    uint8_t buffer[8] = {0x00, 0x81, 0x00};
    uint32_t count = 3, needed = 0, length = 0;
    EXPECT_EQ(ZRN_STATUS_OK, m->CalculateMinBytesToReadForNextMessage(buffer, count, needed, length));
    EXPECT_EQ(2u, count);
    EXPECT_EQ(3u, length);
    EXPECT_EQ(1u, needed);
    m->Release();
}

}  // namespace
