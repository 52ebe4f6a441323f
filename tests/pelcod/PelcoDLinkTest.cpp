#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>
#include "PelcoDCameraHarness.h"
#include "camera/MessageIds.h"
#include "support/LogCapture.h"
#include "support/PeerProcess.h"
#include "support/RefusedLineSettings.h"

using namespace pelcodtest;

namespace {

enum class Link { Udp, Serial };

// One codec message at a time through a camera object, its transport thread and a far camera
// on a real link: UDP on loopback, or a socat pty pair.
class PelcoDLinkPeer : public ::testing::TestWithParam<Link> {
protected:
    void SetUp() override {
        if (GetParam() == Link::Serial) {
            ASSERT_TRUE(m_pair.Start());
            ASSERT_TRUE(m_camera.LinkSerial(m_far, m_pair.B(), m_pair.WideA()));
        } else {
            ASSERT_TRUE(m_camera.LinkUdp(m_far));
        }
        m_camera.MarkOpened();
    }

    SocatPtyPair m_pair;
    FarCamera m_far;
    LinkedCamera m_camera;
};

TEST_P(PelcoDLinkPeer, GotoPresetPutsTheKnownFrameOnTheLine) {
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PRESET_GOTO, {0}));
    const auto frames = m_far.Frames();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0x01, 0x00, 0x07, 0x00, 0x01, 0x09}), frames[0]);
    EXPECT_EQ(1, m_far.LastPreset());
}

TEST_P(PelcoDLinkPeer, PanQueryAfterJunkYieldsThePositionAndDropsExactlyTheJunk) {
    LogCapture log;
    m_far.SetPan(12345);
    m_far.SetJunkBeforeNextReply({0x07, 0x00, 0xFF, 0x01});
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PAN_GET));
    EXPECT_EQ(12345, m_camera.Camera().GetPan());
    EXPECT_EQ(1u, log.Count(L"Throwing away buffer of 4 characters.  \" 07 00 FF 01\""));
    EXPECT_EQ(1u, m_far.Frames().size());
}

TEST_P(PelcoDLinkPeer, BadChecksumIsRefusedAndTheLinkResynchronises) {
    LogCapture log;
    m_far.SetPan(500);
    m_far.SetBadChecksumOnNextReply();
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PAN_GET));
    // The bad reply was refused byte by byte; the resent query got a good one.
    EXPECT_LE(1u, log.Count(L"ZRN_STATUS_COM_MESSAGE_BAD at MessagePelcoD.cpp"));
    EXPECT_EQ(2u, m_far.Frames().size());
    EXPECT_EQ(500, m_camera.Camera().GetPan());
}

TEST_P(PelcoDLinkPeer, SilentCameraTimesOutAfterThreeSends) {
    ZRN_Clock::SetScale(10);
    m_far.SetSilent(true);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(ZRN_MESSID_PRESET_GOTO, {2}));
    EXPECT_EQ(3u, m_far.Frames().size());
}

// The parent of one message run outside the camera's scheduler: its status and its results.
class PelcoDFrameRunner : public ZRN_MessageParent {
public:
    ZRN_Status OnChildDone(ZRN_Message* child) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_status = child->GetStatus();
            uint32_t count = 0;
            if (m_status == ZRN_STATUS_OK && child->GetResultCount(count) == ZRN_STATUS_OK) {
                for (uint32_t i = 0; i < count; ++i) {
                    uint32_t value = 0;
                    child->GetResultUint(i, value);
                    m_results.push_back(value);
                }
            }
        }
        ChildDone(child);
        child->Release();
        m_done.Release(1);
        return ZRN_STATUS_OK;
    }
    bool Run(ZRN_Message* message) {
        AddChild(message);
        message->Start(0);
        return m_done.Wait(60000 * ZRN_Clock::GetScale()) == ZRN_STATUS_OK;
    }
    ZRN_Status Status() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_status;
    }
    std::vector<uint32_t> Results() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_results;
    }

private:
    std::mutex m_mutex;
    ZRN_Status m_status = ZRN_STATUS_INTERNAL_ERROR;
    std::vector<uint32_t> m_results;
    ZRN_Semaphore m_done{0, 1000};
};

// The answer to a pan query that timed out, sent late in front of the answer to the
// configuration-byte query that follows (0x45 with 0x45, answered 0x47), is not that query's
// answer: the query takes its own.
TEST_P(PelcoDLinkPeer, ALateAnswerOfAnotherQueryIsNotTheConfigurationQuerysAnswer) {
    ZRN_Clock::SetScale(10);
    m_far.SetPan(12345);
    m_far.SetConfiguration(0x21);
    m_far.HoldNextReply(2);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(ZRN_MESSID_PAN_GET));
    ZRN_Message* query = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage(&m_camera.Camera(), ZRN_MessagePelcoD::ZRN_MESSID_PELCOD_RAW, query));
    const uint8_t frame[] = {0xFF, 0x01, 0x00, 0x45, 0x00, 0x45, 0x8B};
    ASSERT_EQ(ZRN_STATUS_OK, static_cast<ZRN_MessagePhysical*>(query)->SetRawBuffer(frame, sizeof(frame)));
    PelcoDFrameRunner runner;
    ASSERT_TRUE(runner.Run(query));
    EXPECT_EQ(ZRN_STATUS_OK, runner.Status());
    EXPECT_EQ(std::vector<uint32_t>{0x21}, runner.Results());
    EXPECT_EQ(4u, m_far.Frames().size());
}

TEST_P(PelcoDLinkPeer, OperationsWithoutAFrameSendNothing) {
    // Pelco-D has no preset names: answered without the line.
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PRESET_NAME_GET, {1}));
    EXPECT_TRUE(m_far.Frames().empty());
}

TEST_P(PelcoDLinkPeer, HidingAHiddenMenuSendsNothing) {
    ZRN_Camera& camera = m_camera.Camera();
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetOnScreenMenu(1));
    ASSERT_TRUE(m_camera.WaitIdle());
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetOnScreenMenu(0));
    ASSERT_TRUE(m_camera.WaitIdle());
    std::vector<std::vector<uint8_t>> commands;
    for (const auto& r : m_far.Requests()) commands.push_back({r.command1, r.command2, r.data1, r.data2});
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{0x00, 0x03, 0x00, 0x5F}, {0x00, 0x80, 0x00, 0x00}}), commands);
    // The camera reads the menu state back a little later (without a frame on Pelco-D).
    int32_t shown = -1;
    for (int i = 0; i < 500 && camera.GetOnScreenMenu(shown) != ZRN_STATUS_OK; ++i) SleepMilliseconds(10);
    ASSERT_TRUE(m_camera.WaitIdle());
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetOnScreenMenu(shown));
    EXPECT_EQ(0, shown);
    // Hidden already: the operation ends without a frame.
    m_far.ClearReadings();
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetOnScreenMenu(0));
    ASSERT_TRUE(m_camera.WaitIdle());
    EXPECT_TRUE(m_far.Frames().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, PelcoDLinkPeer, ::testing::Values(Link::Udp, Link::Serial),
                         [](const ::testing::TestParamInfo<Link>& info) {
                             return info.param == Link::Udp ? std::string("Udp") : std::string("Serial");
                         });

// Line settings the serial port refuses end the model get with the port's status.
class PelcoDLineSettingsPeer : public ::testing::TestWithParam<RefusedLine> {};

TEST_P(PelcoDLineSettingsPeer, ModelGetEndsWithThePortsRefusal) {
    ExpectTheModelGetRefusedByThePort<FarCamera, LinkedCamera>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Refused, PelcoDLineSettingsPeer, RefusedLines(), RefusedLineName);

}  // namespace
