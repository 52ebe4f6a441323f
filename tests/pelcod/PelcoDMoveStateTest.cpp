// Moves of a Pelco-D camera opened through its own scheduler, against the far camera on loopback:
// what a move that did not go out, or a move that went out, leaves in the camera's axis states,
// and what the next command then sends.
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include "PelcoDCameraHarness.h"
#include "camera/MessageIds.h"
#include "core/Clock.h"
#include "support/LogCapture.h"
#include "support/PeerProcess.h"

using namespace pelcodtest;

namespace {

constexpr int32_t kPan = ZRN_CameraParameters::ZRN_AXIS_PAN;
constexpr int32_t kTilt = ZRN_CameraParameters::ZRN_AXIS_TILT;
constexpr int32_t kZoom = ZRN_CameraParameters::ZRN_AXIS_ZOOM;
constexpr ZRN_Status kReadError = ZRN_STATUS_COM_READ_STATUS_READ_ERROR;

// Polls until the condition holds, for at most thirty real seconds.
bool Eventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        zrntest::DrainWorker();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// The position commands (pan 0x4B, tilt 0x4D, zoom 0x4F) among the frames the far camera took.
size_t PositionCommands(FarCamera& far) {
    const std::vector<FarCamera::Request> requests = far.Requests();
    return static_cast<size_t>(std::count_if(requests.begin(), requests.end(), [](const FarCamera::Request& r) {
        return r.command1 == 0 && (r.command2 == 0x4B || r.command2 == 0x4D || r.command2 == 0x4F);
    }));
}

class PelcoDMoveStatePeer : public ::testing::Test {
protected:
    void SetUp() override {
        // The camera's reads after a move come a tenth of a second later, its idle re-read of a
        // position at read error after two seconds; a reply the far camera does not send is given
        // up after 300 ms.
        ZRN_Clock::SetScale(10);
        m_log.Log().SetCategoryMask(0x3FFFF);
    }
    void TearDown() override {
        if (!HasFailure()) return;
        for (const std::wstring& line : m_log.Texts()) fprintf(stderr, "log: %ls\n", line.c_str());
    }
    // Links the camera to the far camera and opens it through its scheduler.
    void Open() {
        m_camera.Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_ZOOM, ZRN_Camera::ZRN_FEATURE_PAN,
                                       ZRN_Camera::ZRN_FEATURE_TILT, ZRN_Camera::ZRN_FEATURE_PRESETS});
        ASSERT_TRUE(m_camera.LinkUdp(m_far));
        ASSERT_EQ(ZRN_STATUS_OK, Camera().ProcessPending());
        ASSERT_TRUE(Eventually([&] { return Camera().IsReadingFinished() && Idle(); }))
            << "reading finished " << Camera().IsReadingFinished() << " busy " << Camera().IsBusy() << " children "
            << Camera().GetChildCount();
    }
    ZRN_Camera& Camera() { return m_camera.Camera(); }
    ZRN_CameraAxisState& Axis(int32_t axis) { return m_camera.Params().GetAxis(axis); }
    bool Idle() { return !Camera().IsBusy() && Camera().GetChildCount() == 0; }
    // Idle, the axis's move settled (no command pending or in flight) and its read state as given.
    bool Settled(int32_t axis, ZRN_Status read) {
        return Idle() && Axis(axis).m_mode == 0 && Axis(axis).m_readState == read;
    }
    void RefusedStepThenZoom(bool readAtOpen);
    size_t Refusals(const wchar_t* axis) {
        return m_log.Count(std::wstring(L"the ") + axis + L" position was not read from the camera");
    }

    LogCapture m_log;
    FarCamera m_far;
    LinkedCamera m_camera{6};
};

// A far camera that answers commands but not the tilt position query: a tilt step of the pad is
// refused (it would start from a position the camera did not report) and sends nothing. Once the
// tilt is read again, the user's next command (zoom in and its release) sends only itself, not
// the step refused before, and the refusal is not logged again.
void PelcoDMoveStatePeer::RefusedStepThenZoom(bool readAtOpen) {
    m_far.SetTilt(0);
    if (!readAtOpen) m_far.SetTiltQueryAnswersLeft(1);  // the identification's query only
    Open();
    ASSERT_FALSE(HasFailure());
    if (!readAtOpen) {
        ASSERT_TRUE(Eventually([&] { return Settled(kTilt, kReadError); }));
        ASSERT_FALSE(Camera().IsPositionKnown(kTilt));
    } else {
        ASSERT_TRUE(Camera().IsPositionKnown(kTilt));
        // An absolute tilt goes out; its read-back finds no answer.
        m_far.SetAnswersTiltQuery(false);
        ASSERT_EQ(ZRN_STATUS_OK, Camera().MoveAxis(kTilt, 3, 0, 500));
        ASSERT_TRUE(Eventually([&] { return Settled(kTilt, kReadError); }))
            << "tilt mode " << Axis(kTilt).m_mode << " read state " << Axis(kTilt).m_readState;
        EXPECT_EQ(500, m_far.Tilt());
        EXPECT_EQ(ZRN_STATUS_OK, Axis(kTilt).m_writeState.load()) << "the move went out and was answered";
        EXPECT_FALSE(Camera().IsPositionKnown(kTilt));
    }
    const size_t refusals = Refusals(L"tilt");
    const int tiltBefore = m_far.Tilt();
    m_far.ClearReadings();

    ASSERT_EQ(ZRN_STATUS_OK, Camera().MoveAxis(kTilt, 5, 0, 100));
    ASSERT_TRUE(Eventually([&] { return Refusals(L"tilt") > refusals && Settled(kTilt, kReadError); }))
        << "tilt mode " << Axis(kTilt).m_mode << " read state " << Axis(kTilt).m_readState;
    EXPECT_EQ(0u, PositionCommands(m_far));
    EXPECT_NE(ZRN_STATUS_COM_WRITE_STATUS_NOT_WRITTEN, Axis(kTilt).m_writeState.load());
    EXPECT_NE(ZRN_STATUS_COM_WRITE_STATUS_IN_PROGRESS, Axis(kTilt).m_writeState.load());

    // The tilt answers again: the camera reads it by itself while idle.
    m_far.SetAnswersTiltQuery(true);
    ASSERT_TRUE(Eventually([&] { return Camera().IsPositionKnown(kTilt) && Idle(); }));
    m_far.ClearReadings();
    ASSERT_EQ(ZRN_STATUS_OK, Camera().MoveAxis(kZoom, 4, 0x8000, 0));
    ASSERT_TRUE(m_camera.WaitIdle());
    ASSERT_EQ(ZRN_STATUS_OK, Camera().MoveAxis(kZoom, 1, 0, 0));
    ASSERT_TRUE(Eventually([&] { return Settled(kZoom, ZRN_STATUS_OK); }));

    EXPECT_EQ(0u, PositionCommands(m_far)) << "a position went out with the zoom";
    EXPECT_EQ(tiltBefore, m_far.Tilt());
    const std::vector<FarCamera::Request> requests = m_far.Requests();
    const auto motion = [&](uint8_t command2) {
        return std::any_of(requests.begin(), requests.end(), [&](const FarCamera::Request& r) {
            return r.command1 == 0 && r.command2 == command2 && r.Data() == 0;
        });
    };
    EXPECT_TRUE(motion(0x20)) << "no zoom in";
    EXPECT_TRUE(motion(0x00)) << "no stop";
    EXPECT_EQ(refusals + 1, Refusals(L"tilt")) << "the refusal came again with a later command";
}

// The tilt never read since the connection (the camera answered it only while it was identified).
TEST_F(PelcoDMoveStatePeer, ARefusedStepIsNotSentWithTheNextCommand) { RefusedStepThenZoom(false); }

// The tilt read at the connection, its last read failed after an absolute tilt that went out (which
// ends with its own answer's state): the step is refused all the same.
TEST_F(PelcoDMoveStatePeer, AStepFromATiltWhoseLastReadFailedIsRefused) { RefusedStepThenZoom(true); }

// A list whose absolute pan goes out and whose tilt step is refused: the pan ends with its own
// answer's state, the tilt with no command left.
TEST_F(PelcoDMoveStatePeer, AMoveThatWentOutBesideARefusedOneEndsWithItsOwnAnswer) {
    m_far.SetTiltQueryAnswersLeft(1);  // the identification's query only
    Open();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(Eventually([&] { return Settled(kTilt, kReadError); }));
    ASSERT_FALSE(Camera().IsPositionKnown(kTilt));
    m_far.ClearReadings();
    ASSERT_EQ(ZRN_STATUS_OK, Camera().MoveAxesList({{kPan, 3, 0, 9000}, {kTilt, 5, 0, 100}}));
    ASSERT_TRUE(Eventually([&] { return Refusals(L"tilt") > 0 && Settled(kPan, ZRN_STATUS_OK) && Idle(); }));
    EXPECT_EQ(9000, m_far.Pan());
    EXPECT_EQ(1u, PositionCommands(m_far));
    EXPECT_EQ(ZRN_STATUS_OK, Axis(kPan).m_writeState.load());
    EXPECT_EQ(0, Axis(kTilt).m_mode.load());
    EXPECT_NE(ZRN_STATUS_COM_WRITE_STATUS_NOT_WRITTEN, Axis(kTilt).m_writeState.load());
    EXPECT_NE(ZRN_STATUS_COM_WRITE_STATUS_IN_PROGRESS, Axis(kTilt).m_writeState.load());
}

// A continuous pan and its stop against a far camera that no longer answers the pan and tilt
// position queries: the tilt, which no answer gave since its last read failed, stays at read error
// (the zoom, whose reads are answered, stays read); the camera keeps reading pan and tilt again
// while idle, and a tilt step is still refused.
TEST_F(PelcoDMoveStatePeer, AContinuousMoveMarksNoAxisReadThatNoAnswerGave) {
    Open();
    ASSERT_FALSE(HasFailure());
    for (int32_t axis : {kPan, kTilt, kZoom}) ASSERT_TRUE(Camera().IsPositionKnown(axis)) << axis;
    m_far.SetAnswersPanQuery(false);
    m_far.SetAnswersTiltQuery(false);
    // The recall reads pan, tilt and zoom back; no answer gives pan and tilt.
    ASSERT_EQ(ZRN_STATUS_OK, Camera().GotoPreset(0));
    ASSERT_TRUE(Eventually([&] {
        return Idle() && Axis(kPan).m_readState == kReadError && Axis(kTilt).m_readState == kReadError &&
               Axis(kZoom).m_readState == ZRN_STATUS_OK;
    }));

    ASSERT_EQ(ZRN_STATUS_OK, Camera().MoveAxis(kPan, 4, 0x8000, 0));
    ASSERT_TRUE(m_camera.WaitIdle());
    const size_t tiltAgain = m_log.Count(L"Reading axis 1 again while the camera is idle");
    ASSERT_EQ(ZRN_STATUS_OK, Camera().MoveAxis(kPan, 1, 0, 0));
    // Idle again: the camera reads a failed position again at the idle pace.
    const size_t again = m_log.Count(L"again while the camera is idle");
    ASSERT_TRUE(Eventually([&] { return m_log.Count(L"again while the camera is idle") > again; }));
    EXPECT_NE(ZRN_STATUS_OK, Axis(kTilt).m_readState.load());
    EXPECT_FALSE(Camera().IsPositionKnown(kTilt));
    EXPECT_FALSE(Camera().IsPositionKnown(kPan));
    EXPECT_TRUE(Camera().IsPositionKnown(kZoom));
    // Tilt's turn of the idle re-read comes too.
    EXPECT_TRUE(Eventually([&] { return m_log.Count(L"Reading axis 1 again while the camera is idle") > tiltAgain; }));

    // A step is worked out from no position the camera did not report.
    ASSERT_TRUE(Eventually([&] { return Idle(); }));
    m_far.ClearReadings();
    ASSERT_EQ(ZRN_STATUS_OK, Camera().MoveAxis(kTilt, 5, 0, 100));
    ASSERT_TRUE(Eventually([&] { return Refusals(L"tilt") > 0 && Idle(); }));
    EXPECT_EQ(0u, PositionCommands(m_far));
}

// A tilt step whose command is lost on its way, every try of it: the camera sends the list again,
// and the step goes out from where the tilt stood, as the first time (not a step further on, from
// a position the camera never took).
TEST_F(PelcoDMoveStatePeer, AStepSentAgainAfterATimeOutGoesWhereTheFirstWent) {
    m_far.SetTilt(400);
    Open();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(Eventually([&] { return Camera().IsPositionKnown(kTilt) && Idle(); }));
    ASSERT_EQ(400, Camera().GetTilt());
    m_far.ClearReadings();
    m_far.SetLoseNextFrames(3);  // the command's three tries
    ASSERT_EQ(ZRN_STATUS_OK, Camera().MoveAxis(kTilt, 5, 0, 100));
    ASSERT_TRUE(Eventually([&] { return Settled(kTilt, ZRN_STATUS_OK) && Camera().IsPositionKnown(kTilt); }))
        << "tilt mode " << Axis(kTilt).m_mode << " read state " << Axis(kTilt).m_readState;
    EXPECT_EQ(500, m_far.Tilt());
    EXPECT_EQ(500, Camera().GetTilt());
    std::vector<uint16_t> sent;
    for (const FarCamera::Request& r : m_far.Requests())
        if (r.command1 == 0 && r.command2 == 0x4D) sent.push_back(r.Data());
    EXPECT_EQ((std::vector<uint16_t>{500, 500, 500, 500}), sent);
}

// A slow camera on a serial line or on UDP: it works long on its position queries (the test
// lets each answer go). The user presses zoom in on the Lens panel and lets go while the camera
// still owes the answer to a read: the zoom and then its stop reach the camera, right after that
// answer and before the reads still to come.
enum class PressLink { Udp, Serial };

class PelcoDPressDuringReadPeer : public ::testing::TestWithParam<PressLink> {
protected:
    void SetUp() override {
        m_camera.Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_ZOOM, ZRN_Camera::ZRN_FEATURE_PAN,
                                       ZRN_Camera::ZRN_FEATURE_TILT, ZRN_Camera::ZRN_FEATURE_PRESETS});
        if (GetParam() == PressLink::Serial) {
            ASSERT_TRUE(m_pair.Start());
            ASSERT_TRUE(m_camera.LinkSerial(m_far, m_pair.B(), m_pair.WideA()));
        } else {
            ASSERT_TRUE(m_camera.LinkUdp(m_far));
        }
        ASSERT_EQ(ZRN_STATUS_OK, m_camera.Camera().ProcessPending());
        ASSERT_TRUE(Eventually([&] {
            ZRN_Camera& camera = m_camera.Camera();
            return camera.IsReadingFinished() && !camera.IsBusy() && camera.GetChildCount() == 0;
        }));
    }

    SocatPtyPair m_pair;
    FarCamera m_far;
    LinkedCamera m_camera{6};
};

TEST_P(PelcoDPressDuringReadPeer, AShortPressWhileAReadIsOwedReachesTheCameraBeforeItsStop) {
    ZRN_Camera& camera = m_camera.Camera();
    m_far.ClearReadings();
    m_far.HoldQueryAnswers();
    // A recall, whose positions are read back a moment later: the first query is owed. From then
    // on the camera's time stands still, so that the held answer is not late however long it takes.
    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(0));
    ASSERT_TRUE(Eventually([&] { return m_far.HeldQueryAnswers() == 1; }));
    ZRN_Clock::Freeze();
    const size_t owed = m_far.Requests().size();

    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kZoom, 4, camera.GetZoomSpeed(), 0));
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kZoom, 1, 0, 0));
    ASSERT_EQ(owed, m_far.Requests().size()) << "a request went out while an answer was owed";
    m_far.ReleaseQueryAnswers();

    // On the wire after the owed query: the zoom in, then the stop, before any other query.
    const auto motion = [](const FarCamera::Request& r) { return r.command2 % 2 == 0 && r.command2 != 0x0F; };
    const auto after = [&] {
        std::vector<FarCamera::Request> requests = m_far.Requests();
        requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(owed));
        return requests;
    };
    ASSERT_TRUE(Eventually([&] {
        const std::vector<FarCamera::Request> r = after();
        return std::count_if(r.begin(), r.end(), motion) >= 2;
    })) << after().size() << " requests after the owed answer";
    const std::vector<FarCamera::Request> requests = after();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(0x0020u, requests[0].Command()) << "not the zoom in";
    EXPECT_EQ(0u, requests[0].Data());
    EXPECT_EQ(0x0000u, requests[1].Command()) << "not the stop";
    EXPECT_EQ(0u, requests[1].Data());
    EXPECT_EQ(2, std::count_if(requests.begin(), requests.end(), motion)) << "a move went out again";
}

INSTANTIATE_TEST_SUITE_P(Links, PelcoDPressDuringReadPeer, ::testing::Values(PressLink::Udp, PressLink::Serial),
                         [](const ::testing::TestParamInfo<PressLink>& info) {
                             return info.param == PressLink::Udp ? std::string("Udp") : std::string("Serial");
                         });

}  // namespace
