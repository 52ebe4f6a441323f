#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>
#include "CohuCameraHarness.h"
#include "camera/MessageIds.h"
#include "support/LogCapture.h"
#include "support/PeerProcess.h"
#include "support/RefusedLineSettings.h"

using namespace cohutest;

namespace {

enum class Link { Udp, Serial };

// One codec message at a time through a camera object, its transport thread and a far Cohu
// camera on a real link: UDP on loopback, or a socat pty pair.
class CohuLinkPeer : public ::testing::TestWithParam<Link> {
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

TEST_P(CohuLinkPeer, ZoomStopPutsTheKnownFrameOnTheLineAndEndsOnTheAnswer) {
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_ZOOM_STOP));
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.LastFinishedStatus());
    const auto frames = m_far.Frames();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ((std::vector<uint8_t>{0xF8, 0x01, 0x5A, 0x53, 0x88}), frames[0]);

    m_far.SetRefuseNext();
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_ZOOM_STOP));
    EXPECT_EQ(ZRN_STATUS_COM_CAMERA_RETURNED_ERROR, m_camera.LastFinishedStatus());
    EXPECT_EQ(2u, m_far.Frames().size());
}

TEST_P(CohuLinkPeer, PanTiltQueryYieldsThePosition) {
    m_far.SetPanTilt(123, 450);
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PAN_GET));
    EXPECT_EQ(ZRN_MESSID_PAN_TILT_GET, m_camera.LastFinishedId());
    EXPECT_EQ(1230, m_camera.Camera().GetPan());
    EXPECT_EQ(4500, m_camera.Camera().GetTilt());
    EXPECT_EQ((std::vector<std::string>{"cPS"}), m_far.Commands());
}

TEST_P(CohuLinkPeer, FramingByteBeforeTheAcknowledgementIsDiscarded) {
    LogCapture log;
    m_far.SetJunkBeforeNextAnswer({0xF8});
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_ZOOM_TELE));
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.LastFinishedStatus());
    EXPECT_EQ(1u, log.Count(L"Cohu - Found framing byte before ACK; discarding framing byte"));
    EXPECT_EQ(1u, m_far.Frames().size());
}

TEST_P(CohuLinkPeer, WellFormedReplyWithAWrongChecksumIsTaken) {
    LogCapture log;
    m_far.SetPanTilt(10, -5);
    m_far.SetBadChecksumOnNextReply();
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PAN_GET));
    EXPECT_EQ(100, m_camera.Camera().GetPan());
    EXPECT_EQ(-50, m_camera.Camera().GetTilt());
    EXPECT_EQ(1u, log.Count(L"TEMP HACK: Device is returning a Checksum of "));
    EXPECT_EQ(1u, m_far.Frames().size());
}

TEST_P(CohuLinkPeer, ReplyOfTheWrongLengthIsRefusedAndTheResentQuerySucceeds) {
    LogCapture log;
    ZRN_Clock::SetScale(10);
    m_far.SetPanTilt(300, 200);
    m_far.SetLongerNextReply();
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PAN_GET));
    EXPECT_LE(1u, log.Count(L"ZRN_STATUS_COM_MESSAGE_BAD at MessageCohuResponses.cpp"));
    EXPECT_EQ(0u, log.Count(L"TEMP HACK"));
    EXPECT_EQ(2u, m_far.Frames().size());
    EXPECT_EQ(3000, m_camera.Camera().GetPan());
    EXPECT_EQ(2000, m_camera.Camera().GetTilt());
}

// A serial number shorter than the longest its reply allows ends at its checksum, also when it
// comes in two pieces; bytes behind it wait for the next command, which drops them. Each query is
// answered on its first send, and each zoom stop after it by its own acknowledgement.
TEST_P(CohuLinkPeer, ShortReplyEndsAtItsChecksumWholeInPiecesOrWithBytesBehindIt) {
    LogCapture log;
    // The answer: ACK, F8 01 "mS" and the serial number, the checksum.
    const struct Case {
        const char* serial;
        size_t splitAt;  // 0: one write
        std::vector<uint8_t> after;
    } cases[] = {
        {"SN42", 0, {}},
        {"SN43", 1, {}},          // the acknowledgement first
        {"SN44", 7, {}},          // cut inside the text
        {"SN45", 9, {}},          // cut right before the checksum
        {"SN46", 0, {'x', 'y'}},  // stray bytes behind the reply
    };
    for (const Case& c : cases) {
        m_far.SetSerialNumber(c.serial);
        m_far.SetSplitNextAnswer(c.splitAt);
        m_far.SetJunkAfterNextAnswer(c.after);
        EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_SERIAL_NUMBER_GET)) << c.serial;
        EXPECT_EQ(ZRN_STATUS_OK, m_camera.LastFinishedStatus()) << c.serial;
        std::wstring serial;
        EXPECT_EQ(ZRN_STATUS_OK, m_camera.Camera().GetSerialNumber(serial)) << c.serial;
        EXPECT_EQ(std::wstring(c.serial, c.serial + 4), serial);
        EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_ZOOM_STOP)) << c.serial;
        EXPECT_EQ(ZRN_STATUS_OK, m_camera.LastFinishedStatus()) << c.serial;
    }
    std::vector<std::string> commands;
    for (size_t i = 0; i < std::size(cases); ++i) commands.insert(commands.end(), {"mSs", "ZS"});
    EXPECT_EQ(commands, m_far.Commands());
    EXPECT_LE(1u, log.Count(L"Throwing away buffer of "));
}

TEST_P(CohuLinkPeer, SilentCameraTimesOutAfterThreeSends) {
    ZRN_Clock::SetScale(10);
    m_far.SetSilent(true);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(ZRN_MESSID_ZOOM_STOP));
    EXPECT_EQ(3u, m_far.Frames().size());
}

INSTANTIATE_TEST_SUITE_P(Links, CohuLinkPeer, ::testing::Values(Link::Udp, Link::Serial),
                         [](const ::testing::TestParamInfo<Link>& info) {
                             return info.param == Link::Udp ? std::string("Udp") : std::string("Serial");
                         });

// Line settings the serial port refuses end the model get with the port's status.
class CohuLineSettingsPeer : public ::testing::TestWithParam<RefusedLine> {};

TEST_P(CohuLineSettingsPeer, ModelGetEndsWithThePortsRefusal) {
    ExpectTheModelGetRefusedByThePort<FarCamera, LinkedCamera>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Refused, CohuLineSettingsPeer, RefusedLines(), RefusedLineName);

}  // namespace
