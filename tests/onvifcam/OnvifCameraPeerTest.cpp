// A camera of the maker's line over ONVIF, opened and driven through its scheduler as the
// controller drives it, against tests/peers/onvif_responder.py on loopback, which answers as
// cameras in the field do: its own preset tokens, a media profile that PTZ requests must name,
// the element names of the service description, Faults with Node and Role, HTTP Digest.
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "OnvifResponder.h"
#include "camera/CameraCallback.h"
#include "camera/CameraParameters.h"
#include "camera/MessageIds.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraCorvane.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "comm/TransportCallback.h"
#include "comm/TransportEthernetTcp.h"
#include "core/Clock.h"
#include "core/WorkerThread.h"
#include "onvifcam/MessageOnvif.h"
#include "support/LogCapture.h"
#include "support/LoopbackConnections.h"
#include "support/WorkerDrain.h"

using onviftest::OnvifResponder;

namespace {

// Polls until the condition holds, for at most the real seconds given (twenty by default; a slow
// camera's exchanges that run into the client's time-out take longer).
bool WaitFor(const std::function<bool()>& condition, int seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        zrntest::DrainWorker();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

class OnvifCameraPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ZRN_MessageOnvif::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        // Reads after a move or a recall come a tenth of a second later, not a whole one.
        ZRN_Clock::SetScale(10);
    }
    void TearDown() override {
        Drop();
        ZRN_Clock::Reset();
    }
    // The camera is closed at the clock's own pace, whatever the test sped it up to: the close
    // waits 30 s for the camera's last messages and the drains a minute for the Worker, which at
    // ten times the pace are 3 s and 6 s of real time; a loaded machine under ThreadSanitizer can
    // outlast them, and the camera was then deleted while the Worker still settled its states.
    void Drop() {
        if (!m_camera) return;
        const uint32_t scale = ZRN_Clock::GetScale();
        ZRN_Clock::SetScale(1);
        m_camera->Close();
        zrntest::DrainWorker();
        m_camera.reset();
        zrntest::DrainWorker();
        if (scale == 0)
            ZRN_Clock::Freeze();
        else
            ZRN_Clock::SetScale(scale);
    }

    // The maker's camera on the ONVIF protocol, its model not known yet, linked over TCP to a
    // responder started with the options; opened (its scheduler started) and read whole. What is
    // given to do while it opens is done once its scheduler has started.
    ZRN_Camera& Open(const std::vector<std::string>& options, const wchar_t* user = nullptr,
                     const wchar_t* password = nullptr, const std::function<void(ZRN_Camera&)>& whileOpening = {}) {
        Drop();
        m_responder = std::make_unique<OnvifResponder>();
        EXPECT_TRUE(m_responder->Start(options));
        m_camera = std::make_unique<ZRN_CameraCorvane>(ZRN_MessageOnvif::ZRN_PROTOCOL_ONVIF);
        ZRN_Address address;
        address.Parse(L"127.0.0.1:" + std::to_wstring(m_responder->Port()));
        m_camera->GetCommParams()->SetResponseTimeout(m_responseTimeout);
        if (user) m_camera->GetCommParams()->SetOnvifCredentials(user, password);
        auto* transport = new ZRN_TransportEthernetTcp;
        m_camera->SetAddressAndTransport(transport, address);
        transport->Start();
        m_camera->ProcessPending();
        if (whileOpening) whileOpening(*m_camera);
        EXPECT_TRUE(WaitFor([&] { return m_camera->IsReadingFinished() && Idle(); }));
        return *m_camera;
    }
    bool Idle() { return !m_camera->IsBusy() && m_camera->GetChildCount() == 0; }
    ZRN_Status ReadState(int32_t axis) { return m_camera->GetCameraParameters()->GetAxis(axis).m_readState.load(); }
    int32_t Position(int32_t axis) { return m_camera->GetCameraParameters()->GetAxis(axis).m_readPosition.load(); }
    int StatusRequests() { return m_responder->CountCaptured("GetStatus", 1); }
    ZRN_CameraCommParams& Comm() { return *m_camera->GetCommParams(); }
    std::wstring Token(int32_t preset) {
        std::wstring token;
        Comm().GetOnvifPresetToken(preset, token);
        return token;
    }
    // Moves one axis to a position and waits until the camera has read the axis back from the
    // camera after the move; the position it read.
    int32_t MoveAndReadBack(int32_t axis, int32_t position) {
        const int before = m_responder->CountCaptured();
        EXPECT_EQ(ZRN_STATUS_OK, m_camera->MoveAxis(axis, 3, 0, position));
        auto readAfterMove = [&] {
            const int count = m_responder->CountCaptured();
            bool moved = false;
            for (int n = before + 1; n <= count; ++n) {
                const std::string request = m_responder->Captured(n);
                if (request.find("AbsoluteMove") != std::string::npos) moved = true;
                if (moved && request.find("GetStatus") != std::string::npos) return true;
            }
            return false;
        };
        EXPECT_TRUE(WaitFor([&] { return readAfterMove() && Idle() && ReadState(axis) == ZRN_STATUS_OK; }))
            << "axis " << axis << " to " << position;
        return Position(axis);
    }

    // Waits until the clock has gone on this long.
    void Watch(uint32_t ms) {
        const uint32_t from = ZRN_Clock::GetTickCount();
        EXPECT_TRUE(WaitFor([&] { return ZRN_Clock::GetTickCount() - from >= ms; }));
    }

    std::unique_ptr<OnvifResponder> m_responder;
    std::unique_ptr<ZRN_Camera> m_camera;
    uint32_t m_responseTimeout = 5000;
};

constexpr int32_t kPan = ZRN_CameraParameters::ZRN_AXIS_PAN;
constexpr int32_t kTilt = ZRN_CameraParameters::ZRN_AXIS_TILT;
constexpr int32_t kZoom = ZRN_CameraParameters::ZRN_AXIS_ZOOM;

TEST_F(OnvifCameraPeer, OpensMovesSavesAndRecallsByTheCamerasOwnTokens) {
    ZRN_Camera& camera = Open({"--info", "SerialNumber=SN-42"});
    // The open learnt the camera's profile with PTZ and numbered its presets "1" and "20".
    EXPECT_EQ(L"main", Comm().GetOnvifProfileToken());
    EXPECT_TRUE(Comm().AreOnvifPresetsKnown());
    EXPECT_EQ(L"1", Token(0));
    EXPECT_EQ(L"20", Token(19));
    EXPECT_EQ(L"", Token(5));
    EXPECT_EQ(ZRN_STATUS_OK, ReadState(kPan));

    EXPECT_EQ(12345, MoveAndReadBack(kPan, 12345));
    // Preset 5 is new: the camera makes it, with its lowest free number as its token.
    ASSERT_EQ(ZRN_STATUS_OK, camera.SavePreset(5));
    ASSERT_TRUE(WaitFor([&] { return Idle() && Token(5) == L"2"; })) << Token(5).size();
    EXPECT_EQ(300, MoveAndReadBack(kPan, 300));
    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(5));
    EXPECT_TRUE(WaitFor([&] { return Idle() && Position(kPan) == 12345; })) << Position(kPan);
    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(19));  // "Gate", where the camera faces ahead
    EXPECT_TRUE(WaitFor([&] { return Idle() && Position(kPan) == 18000; })) << Position(kPan);
    // A preset the camera does not have is not recalled: its recall fails at once.
    LogCapture log;
    const int sent = m_responder->CountCaptured();
    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(7));
    EXPECT_TRUE(WaitFor([&] { return Idle() && log.Count(L"the camera has no preset 8") == 1; }));
    EXPECT_EQ(0, m_responder->CountCaptured("GotoPreset", sent + 1));

    EXPECT_EQ(1, m_responder->CountCaptured("PresetToken>2<", 1));
    EXPECT_EQ(1, m_responder->CountCaptured("PresetToken>20<", 1));
    EXPECT_EQ(0, m_responder->CountCaptured("PresetName", 1));
    // Every request held what the camera asks of it: nothing was refused.
    EXPECT_EQ("", m_responder->Errors());
}

TEST_F(OnvifCameraPeer, PositionsReadBackAsTheyWereWritten) {
    ZRN_Camera& camera = Open({});
    const int32_t zoomMax = camera.GetMaxZoomMagnification();
    const struct {
        int32_t axis;
        std::vector<int32_t> positions;  // the range's ends and a sample between them
    } axes[] = {
        {kPan, {camera.GetPanMin(), camera.GetPanMin() + 1, 2, 101, 12345, 17999, 18000, 24680, camera.GetPanMax() - 1,
                camera.GetPanMax()}},
        {kTilt, {camera.GetTiltMin(), camera.GetTiltMin() + 1, 2, 101, 9000, 17999, 27001, camera.GetTiltMax() - 1,
                 camera.GetTiltMax()}},
        {kZoom, {camera.GetMinZoomMagnification(), camera.GetMinZoomMagnification() + 1, 101, 1234, 1801,
                 zoomMax - 1, zoomMax}},
    };
    for (const auto& a : axes) {
        for (int32_t position : a.positions) EXPECT_EQ(position, MoveAndReadBack(a.axis, position)) << a.axis;
    }
    EXPECT_EQ("", m_responder->Errors());
}

TEST_F(OnvifCameraPeer, APanTiltWithoutBothNumbersIsNoPosition) {
    for (const char* position : {",0,0.5", "0,,0.5", "abc,0,0.5"}) {
        SCOPED_TRACE(position);
        LogCapture log;
        Open({"--position", position});
        // Neither axis of the PanTilt reads; the zoom beside it does.
        EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_READ_ERROR, ReadState(kPan));
        EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_READ_ERROR, ReadState(kTilt));
        EXPECT_EQ(ZRN_STATUS_OK, ReadState(kZoom));
        EXPECT_EQ(1800, Position(kZoom));
        EXPECT_GE(log.Count(L"the pan or tilt position is no number"), 2u);
    }
}

TEST_F(OnvifCameraPeer, AFailedAnswerWhileTheCameraMovesIsReadAgainAtTheNextPoll) {
    // The GetStatus requests of an open; the move's polls are numbered after them.
    Open({});
    const int open = m_responder->CountCaptured("GetStatus", 1);
    ASSERT_GT(open, 0);
    const auto nth = [open](int poll) { return std::to_string(open + poll); };
    // The first poll after the move says the camera still moves, the second is refused, the
    // third still moves, the fourth stands still; or the second and third are refused.
    const struct {
        const char* name;
        std::vector<std::string> options;
        int polls;
    } cases[] = {
        {"one failed answer", {"--moving", nth(1) + "-" + nth(3), "--fault-at", "GetStatus=" + nth(2)}, 4},
        {"two failed answers in a row",
         {"--moving", nth(1) + "-" + nth(4), "--fault-at", "GetStatus=" + nth(2), "--fault-at", "GetStatus=" + nth(3)}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZRN_Camera& camera = Open(c.options);
        ASSERT_EQ(open, m_responder->CountCaptured("GetStatus", 1));
        ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kPan, 3, 0, 12345));
        EXPECT_TRUE(WaitFor([&] {
            return m_responder->CountCaptured("GetStatus", 1) >= open + c.polls && Idle() &&
                   ReadState(kPan) == ZRN_STATUS_OK;
        })) << "read state " << ReadState(kPan) << " after " << m_responder->CountCaptured("GetStatus", 1) - open
            << " polls";
        EXPECT_EQ(12345, Position(kPan));
        // Once it stands still, nothing more is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        zrntest::DrainWorker();
        EXPECT_EQ(open + c.polls, m_responder->CountCaptured("GetStatus", 1));
    }
    // A camera that keeps failing is polled a few times more, not for good.
    std::vector<std::string> failing = {"--moving", nth(1) + "-" + nth(100)};
    for (int poll = 2; poll <= 10; ++poll) failing.insert(failing.end(), {"--fault-at", "GetStatus=" + nth(poll)});
    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);
    ZRN_Camera& camera = Open(failing);
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kPan, 3, 0, 12345));
    EXPECT_TRUE(WaitFor([&] {
        return m_responder->CountCaptured("GetStatus", 1) >= open + 1 + ZRN_Camera::POSITION_POLL_RETRIES + 1 &&
               Idle() && ReadState(kPan) == ZRN_STATUS_COM_READ_STATUS_READ_ERROR;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    zrntest::DrainWorker();
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_READ_ERROR, ReadState(kPan));
    // Besides the reads at the idle pace (every 20 s of clock time, 2 s here), which a loaded
    // machine may let come before this look.
    const int idleReads = static_cast<int>(log.Count(L"Camera - Reading axis 0 again while the camera is idle"));
    EXPECT_EQ(open + 1 + 1 + ZRN_Camera::POSITION_POLL_RETRIES + idleReads, m_responder->CountCaptured("GetStatus", 1));
}

// A poll that fails while a message started beside the scheduler (here the power-on preset saved)
// waits on the link behind it is read again at the next poll, as on an idle camera: the failed
// axis neither stays in progress until that message ends nor loses the polls it has left. The
// camera holds each try of the poll for two seconds, so that the save is queued behind it; the
// poll's three tries are cut short (a closed connection counts as a time-out).
TEST_F(OnvifCameraPeer, APollThatFailsWhileACommandWaitsBehindItIsReadAgainAtTheNextPoll) {
    // At the camera's own pace: the answers that count come within the response time-out.
    ZRN_Clock::Reset();
    Open({});
    const int open = StatusRequests();
    ASSERT_GT(open, 0);
    const std::string cut = std::to_string(open + 1) + "-" + std::to_string(open + 3);
    ZRN_Camera& camera = Open({"--cut-status", cut, "--delay", "2", "--slow-while", "slow"});
    ASSERT_EQ(open, StatusRequests());
    ASSERT_TRUE(m_responder->Touch("slow"));
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kPan, 3, 0, 12345));
    // The poll's tries have begun (the move's request before them, held too), and at
    // least one of them is still to be cut short: the save waits behind the poll.
    ASSERT_TRUE(WaitFor([&] { return StatusRequests() > open; }));
    ASSERT_LT(StatusRequests(), open + 3);
    ASSERT_EQ(ZRN_STATUS_OK, camera.SavePowerOnDefault());
    ASSERT_TRUE(m_responder->Remove("slow"));
    // The save goes out once the poll has failed, and is answered; the poll goes again and reads
    // where the camera stands.
    EXPECT_TRUE(WaitFor([&] {
        return StatusRequests() >= open + 4 && Idle() && ReadState(kPan) == ZRN_STATUS_OK;
    })) << "read state " << ReadState(kPan) << " after " << StatusRequests() - open << " requests";
    EXPECT_EQ(12345, Position(kPan));
    EXPECT_EQ(open + 4, StatusRequests());
    // The save was answered, and went out only once the poll was over.
    size_t saves = 0;
    for (const std::string& line : m_responder->Timeline("answered ")) saves += line.find(" SetPreset") != std::string::npos;
    EXPECT_EQ(1u, saves);
    EXPECT_EQ(std::vector<std::string>{}, m_responder->SentWhileWaiting());
    EXPECT_EQ("", m_responder->Errors());
}

// After a preset recall the camera polls pan, tilt and zoom until it has read them. Status
// answers that lack an axis (no Position, a PanTilt whose numbers are none, no PanTilt on a camera
// without pan and tilt, no Zoom on one without zoom: both are optional) use up that axis's polls
// as answers that never came do: the axis ends at read error and the camera is idle again. While
// the answers lack it, it is read again at the idle pace only (a few requests a minute), and an
// answer that gives it again brings it back.
TEST_F(OnvifCameraPeer, AnAxisTheAnswersLackEndsInReadErrorAndIsReadAgainAtTheIdlePace) {
    // A minute of the camera's clock is 0.6 s; answers get the time they take (ten seconds, so
    // that a loaded machine's slow answer does not time out and count as one more poll).
    ZRN_Clock::SetScale(100);
    m_responseTimeout = 1000000;
    LogCapture log;
    const std::wstring kReadAgain = L"again while the camera is idle";
    const std::vector<std::string> start = {"--position", "0.2,-0.3,0.4"};
    Open(start);
    const int open = StatusRequests();
    ASSERT_GT(open, 0);
    constexpr ZRN_Status kReadError = ZRN_STATUS_COM_READ_STATUS_READ_ERROR;
    // The polls of an axis after the recall: its first read and its retries.
    constexpr int kPolls = 1 + ZRN_Camera::POSITION_POLL_RETRIES;
    const struct {
        const char* name;
        std::string position;        // what the answers after the recall hold (--status-at)
        int lacking;                 // how many answers hold it; then whole again (-1: for good)
        std::vector<int32_t> axes;   // the axes they lack
    } cases[] = {
        {"no Position", "none", -1, {kPan, kTilt, kZoom}},
        {"PanTilt not a number", "NaN,NaN,0.5", -1, {kPan, kTilt}},
        {"PanTilt infinite", "INF,0,0.5", -1, {kPan, kTilt}},
        {"no PanTilt: a camera without pan and tilt", "-,-,0.5", -1, {kPan, kTilt}},
        {"no Zoom: a camera without zoom", "0,0,-", -1, {kZoom}},
        // Left out while the camera recalls the preset (the answers of a camera in the field): for
        // the polls of pan and tilt, zoom's one read and two reads at the idle pace.
        {"no PanTilt for a while", "-,-,0", 2 * kPolls + 1 + 2, {kPan, kTilt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = start;
        const int last = c.lacking < 0 ? 1000000 : open + c.lacking;
        options.insert(options.end(), {"--status-at", std::to_string(open + 1) + "-" + std::to_string(last) + "=" + c.position});
        ZRN_Camera& camera = Open(options);
        ASSERT_EQ(open, StatusRequests());
        const auto lacks = [&](int32_t axis) { return std::find(c.axes.begin(), c.axes.end(), axis) != c.axes.end(); };
        const auto settled = [&] {
            for (int32_t axis : {kPan, kTilt, kZoom})
                if (ReadState(axis) != (lacks(axis) ? kReadError : ZRN_STATUS_OK)) return false;
            return Idle();
        };
        const uint32_t recalled = ZRN_Clock::GetTickCount();
        ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(0));  // the camera's "Home", where it faces ahead
        // Each axis the answers lack is polled as often as it has polls, then left at read error.
        const bool ended = WaitFor(settled);
        EXPECT_TRUE(ended) << "read states " << ReadState(kPan) << " " << ReadState(kTilt) << " " << ReadState(kZoom)
                           << " after " << StatusRequests() - open << " requests";
        if (!ended) continue;
        // A test that looks late (a loaded machine) may also see reads at the idle pace: the
        // requests are counted before the time they had is read.
        const int requests = StatusRequests();
        const int idleReads = static_cast<int>((ZRN_Clock::GetTickCount() - recalled) / ZRN_Camera::POSITION_READ_AGAIN_IDLE_MS);
        EXPECT_LE(requests, open + 3 * kPolls + idleReads);
        if (c.lacking < 0) {
            // Idle, it reads them again every POSITION_READ_AGAIN_IDLE_MS, no more: counted where
            // the camera starts each read (the responder of a loaded machine may note a request
            // late, in the next window), and each read reaches the camera.
            const int before = StatusRequests();
            const uint32_t from = ZRN_Clock::GetTickCount();
            const size_t readsBefore = log.Count(kReadAgain);
            Watch(60000);
            const size_t reads = log.Count(kReadAgain) - readsBefore;
            const uint32_t watched = ZRN_Clock::GetTickCount() - from;
            // One read for each pace the watch held, and one where the watch cut a pace.
            EXPECT_LE(reads, watched / ZRN_Camera::POSITION_READ_AGAIN_IDLE_MS + 1);
            EXPECT_GE(reads, 1u);
            EXPECT_TRUE(WaitFor([&] { return StatusRequests() > before; }));
            EXPECT_TRUE(WaitFor(settled)) << "read states " << ReadState(kPan) << " " << ReadState(kTilt) << " "
                                          << ReadState(kZoom);
        } else {
            // The first answer that gives them brings them back, with nothing more to read after it.
            EXPECT_TRUE(WaitFor([&] {
                return ReadState(kPan) == ZRN_STATUS_OK && ReadState(kTilt) == ZRN_STATUS_OK &&
                       ReadState(kZoom) == ZRN_STATUS_OK && Idle();
            })) << "read states " << ReadState(kPan) << " " << ReadState(kTilt) << " " << ReadState(kZoom);
            EXPECT_EQ(18000, Position(kPan));
            EXPECT_EQ(18000, Position(kTilt));
            const int back = StatusRequests();
            EXPECT_GT(back, open + c.lacking);
            Watch(2 * ZRN_Camera::POSITION_READ_AGAIN_IDLE_MS);
            EXPECT_EQ(back, StatusRequests());
        }
        EXPECT_EQ("", m_responder->Errors());
    }
}

// An outage longer than the polls after a recall (its answers cut short) leaves pan, tilt and zoom
// at read error. Once the camera answers whole again they come back by themselves, while it is
// idle and nobody gives a command, and nothing is read once they have.
TEST_F(OnvifCameraPeer, PositionsComeBackByThemselvesAfterAnOutageLongerThanThePolls) {
    ZRN_Clock::SetScale(100);
    m_responseTimeout = 100000;
    const std::vector<std::string> start = {"--position", "0.2,-0.3,0.4"};
    Open(start);
    const int open = StatusRequests();
    ASSERT_GT(open, 0);
    // Every poll of the three axes, each a request and its two tries more, and two reads more at
    // the idle pace.
    const int cut = 3 * (1 + ZRN_Camera::POSITION_POLL_RETRIES) * 3 + 2 * 3;
    ZRN_Camera& camera =
        Open({"--position", "0.2,-0.3,0.4", "--cut-status", std::to_string(open + 1) + "-" + std::to_string(open + cut)});
    ASSERT_EQ(open, StatusRequests());
    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(0));
    constexpr ZRN_Status kReadError = ZRN_STATUS_COM_READ_STATUS_READ_ERROR;
    EXPECT_TRUE(WaitFor([&] {
        return ReadState(kPan) == kReadError && ReadState(kTilt) == kReadError && ReadState(kZoom) == kReadError &&
               Idle();
    })) << "read states " << ReadState(kPan) << " " << ReadState(kTilt) << " " << ReadState(kZoom);
    EXPECT_TRUE(WaitFor([&] {
        return ReadState(kPan) == ZRN_STATUS_OK && ReadState(kTilt) == ZRN_STATUS_OK && ReadState(kZoom) == ZRN_STATUS_OK &&
               Idle();
    })) << "read states " << ReadState(kPan) << " " << ReadState(kTilt) << " " << ReadState(kZoom) << " after "
        << StatusRequests() - open << " requests";
    EXPECT_EQ(18000, Position(kPan));
    EXPECT_EQ(18000, Position(kTilt));
    EXPECT_EQ(100, Position(kZoom));
    // One whole answer brought the three back.
    EXPECT_EQ(open + cut + 1, StatusRequests());
    Watch(2 * ZRN_Camera::POSITION_READ_AGAIN_IDLE_MS);
    EXPECT_EQ(open + cut + 1, StatusRequests());
    EXPECT_EQ("", m_responder->Errors());
}

// A nudge of the pan/tilt pad is a move relative to where the camera stands; pan and tilt go out
// together in one AbsoluteMove. A camera whose pan and tilt were not read yet, or whose last read
// of them failed, gets no AbsoluteMove: the move would start from no position of the camera (the
// pad's "right" sent x="-0.989889" y="-1.000000", a corner, to a camera at 271.8 and 216 degrees),
// and the list ends with the axis's read state. One whose pan and tilt were read moves from where
// it stands.
TEST_F(OnvifCameraPeer, ANudgeFromAPositionNotReadSendsNoAbsoluteMove) {
    const std::vector<std::string> start = {"--position", "0.51,0.2,0.3"};
    Open(start);
    const int open = StatusRequests();
    ASSERT_GT(open, 0);
    const std::string afterOpen = std::to_string(open + 1) + "-1000000";
    enum When { AFTER_OPEN, WHILE_OPENING, AFTER_A_MOVE };
    const struct {
        const char* name;
        std::vector<std::string> options;
        When when;
        bool sent;
    } cases[] = {
        {"pan and tilt read", {}, AFTER_OPEN, true},
        {"no PanTilt in any answer", {"--no-pantilt", "1-1000000"}, AFTER_OPEN, false},
        {"pan and tilt not read yet", {}, WHILE_OPENING, false},
        {"the answers after a move cut short", {"--cut-status", afterOpen}, AFTER_A_MOVE, false},
    };
    constexpr int32_t kRight = 182;  // the pad's "right" arrow
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = start;
        options.insert(options.end(), c.options.begin(), c.options.end());
        const std::function<void(ZRN_Camera&)> nudge = [&](ZRN_Camera& camera) {
            ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kPan, 5, 0, kRight));
        };
        ZRN_Camera& camera = Open(options, nullptr, nullptr, c.when == WHILE_OPENING ? nudge : nullptr);
        if (c.when == AFTER_A_MOVE) {
            ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kTilt, 3, 0, 21600));
            ASSERT_TRUE(WaitFor([&] { return Idle() && ReadState(kTilt) == ZRN_STATUS_COM_READ_STATUS_READ_ERROR; }))
                << ReadState(kTilt);
        }
        if (c.when != WHILE_OPENING) {
            nudge(camera);
            ASSERT_TRUE(WaitFor([&] { return Idle(); }));
        }
        EXPECT_EQ(c.sent ? 1 : 0, m_responder->CountCaptured("AbsoluteMove", 1) - (c.when == AFTER_A_MOVE ? 1 : 0));
        if (c.sent) {
            // From where the camera stands: a little to the right, at its tilt.
            std::string move;
            for (int n = m_responder->CountCaptured(); n > 0 && move.empty(); --n)
                if (m_responder->Captured(n).find("AbsoluteMove") != std::string::npos) move = m_responder->Captured(n);
            std::smatch found;
            ASSERT_TRUE(std::regex_search(move, found, std::regex("PanTilt[^>]* x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"")))
                << move;
            EXPECT_NEAR(0.52, std::stod(found[1]), 0.005) << move;
            EXPECT_NEAR(0.2, std::stod(found[2]), 0.001) << move;
        }
        EXPECT_EQ("", m_responder->Errors());
    }
}

TEST_F(OnvifCameraPeer, ModelAndSerialNumberOfACameraOpenedWithoutItsModel) {
    ZRN_Camera& camera = Open({"--info", "SerialNumber=SN-42"});
    // The responder is a camera of another maker: model 8, and it keeps the serial number that its
    // model get read.
    EXPECT_EQ(8, camera.GetModelType());
    std::wstring serial;
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetSerialNumber(serial));
    EXPECT_EQ(L"SN-42", serial);

    // Texts longer than their fields can show are cut, with a line in the log.
    LogCapture log;
    ZRN_Camera& wordy = Open({"--info", "SerialNumber=" + std::string(5000, '7'), "--info",
                              "Model=" + std::string(300, 'M')});
    EXPECT_EQ(ZRN_STATUS_OK, wordy.GetSerialNumber(serial));
    EXPECT_EQ(std::wstring(ZRN_Camera::MAX_SERIAL_NUMBER_LENGTH, L'7'), serial);
    EXPECT_EQ(std::wstring(ZRN_Camera::MAX_DEVICE_TEXT_LENGTH, L'M'), wordy.GetDeviceText());
    EXPECT_GE(log.Count(L"The device's serial number of 5000 characters is cut to 32"), 1u);
    EXPECT_GE(log.Count(L"The device's model text of 300 characters is cut to 64"), 1u);
}

TEST_F(OnvifCameraPeer, TheDigestChallengeIsAnsweredUntilTheCameraAsksAgain) {
    Open({"--digest", "admin:s3cret", "--nonce-uses", "4"}, L"admin", L"s3cret");
    EXPECT_EQ(L"main", Comm().GetOnvifProfileToken());
    const std::string refusals = m_responder->File("401.txt");
    const int requests = m_responder->CountCaptured();
    int asked = 0, renewed = 0, other = 0;
    for (size_t at = 0; at < refusals.size();) {
        const size_t end = refusals.find('\n', at);
        const std::string line = refusals.substr(at, end - at);
        at = end == std::string::npos ? refusals.size() : end + 1;
        if (line == "no Digest Authorization") ++asked;
        else if (line == "nonce used up") ++renewed;
        else ++other;
    }
    // The first request met the first challenge; after it, the nonce was renewed every four
    // requests, and each challenge was answered on the requests that followed.
    EXPECT_EQ(1, asked) << refusals;
    EXPECT_EQ(0, other) << refusals;
    const int answered = requests - asked - renewed;
    EXPECT_GT(answered, 8);
    EXPECT_EQ((answered - 1) / 4, renewed) << refusals;
    EXPECT_EQ("", m_responder->Errors());
}

// The threads a camera's traffic and its reports ran on: whether each request was written on the
// Worker, and, for each setting report, whether it came on the link's thread or the Worker.
class ThreadsOfAMove : public ZRN_TransportCallback, public ZRN_CameraCallback {
public:
    explicit ThreadsOfAMove(ZRN_Transport* link) : m_link(link) {}
    void OnMessageSent(ZRN_Transport*, uint32_t) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_writtenOnWorker.push_back(ZRN_WorkerThread::IsWorkerThread());
    }
    void OnSettingChanged(ZRN_Camera*, int32_t) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        (m_link->IsCurrentThread() ? m_onLink : ZRN_WorkerThread::IsWorkerThread() ? m_onWorker : m_elsewhere)++;
    }
    void OnBytesSent(ZRN_Transport*, uint32_t) override {}
    void OnBytesReceived(ZRN_Transport*, uint32_t) override {}
    void OnResponseReceived(ZRN_Transport*, uint32_t) override {}
    void OnSendError(ZRN_Transport*, ZRN_Status) override {}
    void OnReceiveError(ZRN_Transport*, ZRN_Status) override {}
    void OnOpenState(ZRN_Camera*, int32_t, ZRN_Status) override {}
    void OnPropertyChanged(ZRN_Camera*, void*, int32_t) override {}

    std::mutex m_mutex;
    std::vector<bool> m_writtenOnWorker;
    int m_onLink = 0;
    int m_onWorker = 0;
    int m_elsewhere = 0;

private:
    ZRN_Transport* m_link;
};

// The read of a moved axis skips the Worker both ways while the Worker is idle: the camera's
// delay queue, which starts it, writes it on its own thread, and the link's thread dispatches
// the answers, so that no setting report of the move comes through the Worker. Whether the Worker
// is idle when the read starts and when its answer comes is up to the machine (a task still
// waiting there keeps its place ahead of them), so a round that met a busy Worker is tried again,
// a few times at most.
TEST_F(OnvifCameraPeer, TheReadAfterAMoveSkipsTheWorkerBothWays) {
    ZRN_Camera& camera = Open({});
    ZRN_Transport* link = Comm().GetTransport();
    ThreadsOfAMove threads(link);
    link->SetPause(true);
    ASSERT_EQ(ZRN_STATUS_OK, link->WaitForPaused(10000));
    link->AddCallback(&threads);
    link->SetPause(false);
    camera.SetCallback(&threads);

    bool skipped = false;
    for (int round = 0; round < 5 && !skipped; ++round) {
        zrntest::DrainWorker();
        {
            std::lock_guard<std::mutex> lock(threads.m_mutex);
            threads.m_writtenOnWorker.clear();
            threads.m_onLink = threads.m_onWorker = threads.m_elsewhere = 0;
        }
        EXPECT_EQ(4321 + round, MoveAndReadBack(kPan, 4321 + round));
        EXPECT_EQ("", m_responder->Errors());
        zrntest::DrainWorker();
        std::lock_guard<std::mutex> lock(threads.m_mutex);
        ASSERT_GE(threads.m_writtenOnWorker.size(), 2u);
        EXPECT_EQ(threads.m_elsewhere, 0);
        skipped = !threads.m_writtenOnWorker.back() && threads.m_onLink > 0 && threads.m_onWorker == 0;
    }
    // The camera and its link go before the recorder does.
    Drop();
    EXPECT_TRUE(skipped) << "every round's read or its setting reports went through the Worker";
}

TEST_F(OnvifCameraPeer, EveryAxisAWholeAnswerCarriesLeavesItsReadError) {
    // At the camera's own pace: a poll of three cut answers then takes far less than the second
    // after which a failed axis is read again, so that the axes are polled in turn. Sped up ten
    // times, a loaded machine's poll took that second, two axes were due at once, and the one
    // read first took the other's turn; the idle reads after the polls (20 s) stay out of the count.
    ZRN_Clock::Reset();
    // Where the camera stands at the start, and the GetStatus requests of an open.
    const std::vector<std::string> start = {"--position", "0.2,-0.3,0.4"};
    Open(start);
    const int open = StatusRequests();
    ASSERT_GT(open, 0);
    const int32_t before[3] = {Position(kPan), Position(kTilt), Position(kZoom)};

    // After the recall the camera polls pan, tilt and zoom in turn, each until it has failed
    // 1 + POSITION_POLL_RETRIES times; each failed read is a request and its two tries more (a
    // closed connection counts as a time-out). From the last round, the cut answers reach as far
    // as the case says; the next answer is whole.
    const int tries = 3;
    const int lastRound = ZRN_Camera::POSITION_POLL_RETRIES * 3 * tries;
    const auto span = [&](int cut) { return std::to_string(open + 1) + "-" + std::to_string(open + cut); };
    const auto at = [&](int poll) { return std::to_string(open + poll); };
    const struct {
        const char* name;
        int cut;                        // GetStatus requests cut short after the recall
        std::vector<std::string> more;  // further responder options
        int whole;                      // the whole answers that follow
    } cases[] = {
        {"zoom's answer carries pan and tilt", lastRound + 2 * tries, {}, 1},
        {"tilt's answer carries pan; zoom reads its own", lastRound + tries, {}, 2},
        {"zoom's answer says the head still moves: pan and tilt are polled with zoom", lastRound + 2 * tries,
         {"--moving", at(lastRound + 2 * tries + 1) + "-" + at(lastRound + 2 * tries + 1)}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = start;
        options.insert(options.end(), {"--cut-status", span(c.cut)});
        options.insert(options.end(), c.more.begin(), c.more.end());
        ZRN_Camera& camera = Open(options);
        ASSERT_EQ(open, StatusRequests());
        ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(0));  // the camera's "Home", where it faces ahead
        const bool read = WaitFor([&] {
            return StatusRequests() > open + c.cut && Idle() && ReadState(kPan) == ZRN_STATUS_OK &&
                   ReadState(kTilt) == ZRN_STATUS_OK && ReadState(kZoom) == ZRN_STATUS_OK;
        });
        EXPECT_TRUE(read) << "read states " << ReadState(kPan) << " " << ReadState(kTilt) << " "
                          << ReadState(kZoom) << " after " << StatusRequests() - open << " requests";
        // Home, read from the whole answer: not where the camera stood before the recall.
        EXPECT_EQ(18000, Position(kPan));
        EXPECT_EQ(18000, Position(kTilt));
        EXPECT_EQ(100, Position(kZoom));
        EXPECT_NE(before[kPan], Position(kPan));
        EXPECT_NE(before[kTilt], Position(kTilt));
        // An axis whose polls were used up is not asked again: the answers that came carried it.
        if (read) {
            EXPECT_EQ(open + c.cut + c.whole, StatusRequests());
        }
        EXPECT_EQ("", m_responder->Errors());
    }
}

// The camera's owner, as the controller is one: the commands that the camera told as failed.
class FailedCommands : public ZRN_CameraCallback {
public:
    void OnSettingChanged(ZRN_Camera*, int32_t) override {}
    void OnOpenState(ZRN_Camera*, int32_t, ZRN_Status) override {}
    void OnPropertyChanged(ZRN_Camera*, void*, int32_t) override {}
    void OnCommandFailed(ZRN_Camera*, uint32_t operation, ZRN_Status status, const std::wstring&,
                         const std::wstring& reason) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failed.emplace_back(operation, status);
        m_reasons.push_back(reason);
    }
    // The reasons the failures were told with, in turn.
    std::vector<std::wstring> Reasons() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reasons;
    }
    // The statuses the operation failed with, in turn.
    std::vector<ZRN_Status> Of(uint32_t operation) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<ZRN_Status> statuses;
        for (const auto& f : m_failed)
            if (f.first == operation) statuses.push_back(f.second);
        return statuses;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<uint32_t, ZRN_Status>> m_failed;
    std::vector<std::wstring> m_reasons;
};

// A slow camera: its answers come after the client's time-out, in order on their connection as
// every HTTP/1.1 server answers. After each time-out the client closes the connection before
// anything more goes out, so that it never sends while it still waits for an answer and no answer
// is taken for another request's: a recall and a zoom in with its stop that timed out are told as
// failed by their time-out, and none of them as done; the polls meanwhile pile nothing up behind
// the camera. Once the camera answers in time again, the next status read gets its own answer.
TEST_F(OnvifCameraPeer, ALateAnswerCompletesNoOtherRequest) {
    // The client waits 2 s, a fifth of a second at the test's pace; the camera takes 10 or 25 s.
    m_responseTimeout = 2000;
    ZRN_Camera& camera = Open({"--delay", "1,2.5", "--slow-while", "slow"});
    ASSERT_TRUE(m_responder->SentWhileWaiting().empty());
    FailedCommands failed;
    camera.SetCallback(&failed);
    ASSERT_TRUE(m_responder->Touch("slow"));

    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(19));  // the camera's "Gate", where it stands
    ASSERT_TRUE(WaitFor([&] { return !failed.Of(ZRN_MESSID_PRESET_GOTO).empty(); }, 90))
        << "the recall was never told";
    EXPECT_EQ(std::vector<ZRN_Status>{ZRN_STATUS_TIME_OUT}, failed.Of(ZRN_MESSID_PRESET_GOTO));

    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kZoom, 4, 50, 0));
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kZoom, 1, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return !failed.Of(ZRN_MESSID_POSITION_LIST_SET).empty(); }, 90))
        << "the zoom was never told";
    EXPECT_EQ(std::vector<ZRN_Status>{ZRN_STATUS_TIME_OUT}, failed.Of(ZRN_MESSID_POSITION_LIST_SET));
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, camera.GetCameraParameters()->GetAxis(kZoom).m_writeState.load());
    EXPECT_GT(m_responder->CountCaptured("ContinuousMove", 1), 0);

    // The camera answers in time again: the next status read is answered by its own answer.
    ASSERT_TRUE(m_responder->Remove("slow"));
    const size_t answered = m_responder->Timeline("answered ").size();
    EXPECT_TRUE(WaitFor([&] {
        return Idle() && ReadState(kPan) == ZRN_STATUS_OK && ReadState(kTilt) == ZRN_STATUS_OK &&
               ReadState(kZoom) == ZRN_STATUS_OK;
    }, 90)) << "read states " << ReadState(kPan) << " " << ReadState(kTilt) << " " << ReadState(kZoom);
    EXPECT_GT(m_responder->Timeline("answered ").size(), answered);
    EXPECT_EQ(18000, Position(kPan));
    EXPECT_EQ(18000, Position(kTilt));
    // No command was told done on another's answer: each failed once, by its time-out.
    EXPECT_EQ(1u, failed.Of(ZRN_MESSID_PRESET_GOTO).size());
    EXPECT_EQ(1u, failed.Of(ZRN_MESSID_POSITION_LIST_SET).size());
    // The camera closes before its owner goes, as the controller closes it: a report its link
    // thread is making then ends first.
    Drop();
    // Nothing went out while the client waited for an answer.
    const std::vector<std::string> piled = m_responder->SentWhileWaiting();
    EXPECT_TRUE(piled.empty()) << piled.size() << " requests, the first: " << piled.front();
    EXPECT_EQ("", m_responder->Errors());
}

// The zoom speed a ContinuousMove request carries (its Zoom's x), or -1 when it carries none.
double ZoomSpeedOf(const std::string& request) {
    const size_t zoom = request.find("Zoom ");
    const size_t x = zoom == std::string::npos ? zoom : request.find("x=\"", zoom);
    return x == std::string::npos ? -1.0 : std::stod(request.substr(x + 3));
}

// A zoom in and its release on a camera that has turned slow (its answers come after the client's
// time-out): the camera sends the list again itself after each time-out, ten times in all, and
// each send is one request on a connection of its own; from the release on the sends carry the
// stop, so that the camera does not go on zooming. The tenth time-out gives the list up and tells
// it as failed by its time-out, once. Nothing of it is left to go out again: neither the reads
// after it nor the camera's answers in time later send another move.
TEST_F(OnvifCameraPeer, AZoomThatTimesOutGoesOutTenTimesAndIsToldOnce) {
    // Every answer of the open comes in time however loaded the machine is, so the count of the
    // camera's consecutive time-outs starts from none; the client then waits 2 s, a fifth of a
    // second at the test's pace, and the camera takes 10 or 25 s.
    m_responseTimeout = 100000;
    LogCapture log;
    ZRN_Camera& camera = Open({"--delay", "1,2.5", "--slow-while", "slow"});
    ASSERT_TRUE(WaitFor([&] { return Idle() && camera.CountPendingStates() == 0; }))
        << camera.CountPendingStates();
    Comm().SetResponseTimeout(2000);
    FailedCommands failed;
    camera.SetCallback(&failed);
    ASSERT_TRUE(m_responder->Touch("slow"));
    const int from = m_responder->CountCaptured() + 1;

    // Pressed, and let go while the camera works on the zoom in.
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kZoom, 4, 0x8000, 0));
    ASSERT_TRUE(WaitFor([&] { return m_responder->CountCaptured("ContinuousMove", from) > 0; }));
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kZoom, 1, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return !failed.Of(ZRN_MESSID_POSITION_LIST_SET).empty(); }, 90))
        << m_responder->CountCaptured("ContinuousMove", from) << " sends, the zoom was never told";
    EXPECT_EQ(std::vector<ZRN_Status>{ZRN_STATUS_TIME_OUT}, failed.Of(ZRN_MESSID_POSITION_LIST_SET));
    ZRN_CameraAxisState& zoom = camera.GetCameraParameters()->GetAxis(kZoom);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, zoom.m_writeState.load());
    EXPECT_EQ(0, zoom.m_mode.load());

    std::vector<std::string> sends;
    std::set<std::string> connections;
    for (const std::string& line : m_responder->Timeline("received ")) {
        if (line.find(" ContinuousMove ") == std::string::npos) continue;
        sends.push_back(m_responder->Captured(std::stoi(line.substr(9))));
        connections.insert(line.substr(line.find(" connection ")));
    }
    EXPECT_EQ(10u, sends.size()) << "the list's sends, one request each";
    EXPECT_EQ(sends.size(), connections.size());
    for (unsigned attempt = 2; attempt <= 10; ++attempt)
        EXPECT_EQ(1u, log.Count(L"SendPositionList failed - attempt " + std::to_wstring(attempt) + L" / 10")) << attempt;
    EXPECT_EQ(0u, log.Count(L"attempt 11 / 10"));
    ASSERT_FALSE(sends.empty());
    EXPECT_GT(ZoomSpeedOf(sends.front()), 0.0) << sends.front();
    EXPECT_EQ(0.0, ZoomSpeedOf(sends.back())) << "the last send is not the stop: " << sends.back();

    // The positions are read again after the list; once the camera answers in time, they are
    // read from its answers, and no move went out meanwhile.
    ASSERT_TRUE(m_responder->Remove("slow"));
    EXPECT_TRUE(WaitFor([&] {
        return Idle() && ReadState(kPan) == ZRN_STATUS_OK && ReadState(kTilt) == ZRN_STATUS_OK &&
               ReadState(kZoom) == ZRN_STATUS_OK;
    }, 90)) << "read states " << ReadState(kPan) << " " << ReadState(kTilt) << " " << ReadState(kZoom);
    EXPECT_EQ(static_cast<int>(sends.size()), m_responder->CountCaptured("ContinuousMove", from));
    EXPECT_EQ(1u, failed.Of(ZRN_MESSID_POSITION_LIST_SET).size());
    // The camera closes before its owner goes, as the controller closes it: a report its link
    // thread is making then ends first.
    Drop();
    const std::vector<std::string> piled = m_responder->SentWhileWaiting();
    EXPECT_TRUE(piled.empty()) << piled.size() << " requests, the first: " << piled.front();
    EXPECT_EQ("", m_responder->Errors());
}

// A pan step of the pad while the camera's answers lack PanTilt is refused and sends nothing. It
// leaves nothing behind: once pan and tilt come back by themselves (the idle re-read), a zoom in
// and its release send only their ContinuousMoves, no AbsoluteMove of the old step, and the
// refusal is not logged again.
TEST_F(OnvifCameraPeer, ARefusedStepLeavesNothingForTheNextCommand) {
    ZRN_Clock::SetScale(100);
    m_responseTimeout = 1000000;
    LogCapture log;
    constexpr ZRN_Status kReadError = ZRN_STATUS_COM_READ_STATUS_READ_ERROR;
    const wchar_t* kRefused = L"the pan position was not read from the camera";
    ZRN_Camera& camera = Open({"--position", "0.51,0.2,0.3", "--no-pantilt-while", "lost"});
    ASSERT_TRUE(m_responder->Touch("lost"));
    // The recall's reads find no PanTilt.
    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(0));
    ASSERT_TRUE(WaitFor([&] { return Idle() && ReadState(kPan) == kReadError && ReadState(kTilt) == kReadError; }));

    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kPan, 5, 0, 182));
    ASSERT_TRUE(WaitFor([&] { return log.Count(kRefused) == 1 && Idle(); }));
    ZRN_CameraAxisState& pan = camera.GetCameraParameters()->GetAxis(kPan);
    EXPECT_EQ(0, pan.m_mode.load());
    EXPECT_NE(ZRN_STATUS_COM_WRITE_STATUS_NOT_WRITTEN, pan.m_writeState.load());
    EXPECT_NE(ZRN_STATUS_COM_WRITE_STATUS_IN_PROGRESS, pan.m_writeState.load());

    // PanTilt comes back; the camera reads pan and tilt again by itself.
    ASSERT_TRUE(m_responder->Remove("lost"));
    ASSERT_TRUE(WaitFor([&] {
        return Idle() && camera.IsPositionKnown(kPan) && camera.IsPositionKnown(kTilt);
    })) << "read states " << ReadState(kPan) << " " << ReadState(kTilt);
    const int from = m_responder->CountCaptured() + 1;
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kZoom, 4, 0x8000, 0));
    ASSERT_TRUE(WaitFor([&] { return m_responder->CountCaptured("ContinuousMove", from) == 1 && Idle(); }));
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kZoom, 1, 0, 0));
    ASSERT_TRUE(WaitFor([&] {
        return m_responder->CountCaptured("ContinuousMove", from) == 2 && Idle() && ReadState(kZoom) == ZRN_STATUS_OK;
    }));
    EXPECT_EQ(0, m_responder->CountCaptured("AbsoluteMove", 1));
    EXPECT_EQ(1u, log.Count(kRefused));
    EXPECT_EQ("", m_responder->Errors());
}

// One list: pan and tilt to positions of their own, which go out, and a zoom step from a zoom the
// answers never held, which is refused. Pan and tilt end with the state of their answer, the zoom
// with no command left.
TEST_F(OnvifCameraPeer, AnAbsoluteMoveBesideARefusedStepEndsWithItsOwnAnswer) {
    Open({"--position", "0.51,0.2,-"});
    ZRN_Camera& camera = *m_camera;
    ASSERT_FALSE(camera.IsPositionKnown(kZoom));
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxesList({{kPan, 3, 0, 9000}, {kTilt, 3, 0, 9000}, {kZoom, 5, 0, 50}}));
    ASSERT_TRUE(WaitFor([&] { return m_responder->CountCaptured("AbsoluteMove", 1) == 1 && Idle(); }));
    ZRN_CameraParameters& p = *camera.GetCameraParameters();
    for (int32_t axis : {kPan, kTilt}) {
        EXPECT_EQ(ZRN_STATUS_OK, p.GetAxis(axis).m_writeState.load()) << axis;
        EXPECT_EQ(0, p.GetAxis(axis).m_mode.load()) << axis;
    }
    EXPECT_EQ(0, p.GetAxis(kZoom).m_mode.load());
    EXPECT_NE(ZRN_STATUS_COM_WRITE_STATUS_NOT_WRITTEN, p.GetAxis(kZoom).m_writeState.load());
    EXPECT_NE(ZRN_STATUS_COM_WRITE_STATUS_IN_PROGRESS, p.GetAxis(kZoom).m_writeState.load());
    std::string move;
    for (int n = 1; n <= m_responder->CountCaptured() && move.empty(); ++n)
        if (m_responder->Captured(n).find("AbsoluteMove") != std::string::npos) move = m_responder->Captured(n);
    EXPECT_NE(std::string::npos, move.find("PanTilt")) << move;
    EXPECT_EQ(std::string::npos, move.find("Zoom")) << move;
    EXPECT_EQ("", m_responder->Errors());
}

// With answers that lack PanTilt, a zoom in and its release leave pan and tilt at read error: no
// answer gave them. The camera goes on reading them again while idle, and a pan step is still
// refused.
TEST_F(OnvifCameraPeer, AContinuousMoveMarksNoAxisReadThatNoAnswerGave) {
    ZRN_Clock::SetScale(100);
    m_responseTimeout = 1000000;
    LogCapture log;
    constexpr ZRN_Status kReadError = ZRN_STATUS_COM_READ_STATUS_READ_ERROR;
    ZRN_Camera& camera = Open({"--position", "0.51,0.2,0.3", "--no-pantilt-while", "lost"});
    ASSERT_TRUE(camera.IsPositionKnown(kPan));
    ASSERT_TRUE(m_responder->Touch("lost"));
    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(0));
    const auto panTiltFailed = [&] { return Idle() && ReadState(kPan) == kReadError && ReadState(kTilt) == kReadError; };
    ASSERT_TRUE(WaitFor(panTiltFailed));

    const int from = m_responder->CountCaptured() + 1;
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kZoom, 4, 0x8000, 0));
    ASSERT_TRUE(WaitFor([&] { return m_responder->CountCaptured("ContinuousMove", from) == 1 && Idle(); }));
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kZoom, 1, 0, 0));
    EXPECT_TRUE(WaitFor([&] { return panTiltFailed() && ReadState(kZoom) == ZRN_STATUS_OK; }))
        << "read states " << ReadState(kPan) << " " << ReadState(kTilt) << " " << ReadState(kZoom);
    EXPECT_FALSE(camera.IsPositionKnown(kPan));
    EXPECT_FALSE(camera.IsPositionKnown(kTilt));
    const size_t again = log.Count(L"again while the camera is idle");
    EXPECT_TRUE(WaitFor([&] { return log.Count(L"again while the camera is idle") > again; }));
    ASSERT_TRUE(WaitFor(panTiltFailed));
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kPan, 5, 0, 182));
    ASSERT_TRUE(WaitFor([&] { return log.Count(L"the pan position was not read from the camera") == 1 && Idle(); }));
    EXPECT_EQ(0, m_responder->CountCaptured("AbsoluteMove", 1));
    EXPECT_EQ("", m_responder->Errors());
}

// The connections the responder's requests of an operation came on, in turn (its timeline).
std::vector<int> ConnectionsOf(const OnvifResponder& responder, const std::string& operation) {
    std::vector<int> connections;
    for (const std::string& line : responder.Timeline("received "))
        if (line.find(" " + operation + " connection ") != std::string::npos)
            connections.push_back(std::stoi(line.substr(line.find(" connection ") + 12)));
    return connections;
}

// A camera that closes its kept-alive connection once it has been idle a while, with a close or a
// reset, as cameras in the field do as they please: a move and a recall pressed afterwards each go
// out on a new connection at once, not into the closed one, reach the camera and are carried out;
// no command is told as failed.
TEST_F(OnvifCameraPeer, AConnectionTheCameraClosedWhileIdleFailsNoCommand) {
    for (const char* how : {"fin", "rst"}) {
        SCOPED_TRACE(how);
        LogCapture log;
        ZRN_Camera& camera = Open({"--idle-close", how, "--idle-time", "0.2"});
        FailedCommands failed;
        camera.SetCallback(&failed);
        for (int press = 0; press < 2; ++press) {
            // The camera has closed the connection of the last answer, and the close has reached the
            // client's end.
            ASSERT_TRUE(WaitFor([&] {
                const std::vector<std::string> lines = m_responder->Timeline();
                return !lines.empty() && lines.back().rfind("closed idle connection", 0) == 0;
            })) << m_responder->File("timeline.txt");
            ASSERT_TRUE(zrntest::WaitUntilNoConnectionEstablished(m_responder->Port()));
            if (press == 0) {
                EXPECT_EQ(12345, MoveAndReadBack(kPan, 12345));
            } else {
                ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(19));
                EXPECT_TRUE(WaitFor([&] {
                    return Idle() && ReadState(kPan) == ZRN_STATUS_OK && m_responder->File("presets.txt") == "recalled 20\n";
                })) << m_responder->File("presets.txt");
                EXPECT_EQ(18000, Position(kPan));
            }
        }
        EXPECT_EQ(2u, log.Count(L"The camera closed the connection while it was idle"));
        // Every request the client sent reached the camera: none went into a closed connection.
        EXPECT_EQ(static_cast<uint32_t>(m_responder->CountCaptured()), Comm().GetTransport()->GetMessagesSent());
        EXPECT_EQ(0u, log.Count(L"SendPositionList failed"));
        EXPECT_TRUE(failed.Of(ZRN_MESSID_POSITION_LIST_SET).empty());
        EXPECT_TRUE(failed.Of(ZRN_MESSID_PRESET_GOTO).empty());
        EXPECT_EQ(m_responder->Timeline("received ").size(), m_responder->Timeline("answered ").size());
        // The camera closes before its owner goes, as the controller closes it: a report its link
        // thread is making then ends first.
        Drop();
        EXPECT_EQ("", m_responder->Errors());
    }
}

// An answer the client cannot read (a chunk larger than any answer may be, a chunk-size line that
// is no number) fails its own command, told as an answer that could not be read (the camera may
// have carried it out, as the responder did), and the client closes its connection before anything
// more goes out: the next recall goes out on a new connection, reaches the camera and is not told
// as failed. An answer the camera breaks off with a reset ends its connection too;
// the recall is a try that the camera did not answer, and its next try, on a new connection, is
// answered.
TEST_F(OnvifCameraPeer, AnAnswerThatCannotBeReadFailsOnlyItsOwnCommand) {
    const struct {
        const char* kind;
        std::vector<ZRN_Status> told;
        const char* recalled;
    } cases[] = {
        {"huge-chunk", {ZRN_STATUS_OPERATION_FAILED}, "recalled 20\nrecalled 1\n"},
        {"bad-chunk", {ZRN_STATUS_OPERATION_FAILED}, "recalled 20\nrecalled 1\n"},
        {"reset-mid", {}, "recalled 20\nrecalled 20\nrecalled 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ZRN_Camera& camera = Open({"--bad-answer", std::string("GotoPreset=1:") + c.kind});
        FailedCommands failed;
        camera.SetCallback(&failed);
        ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(19));
        ASSERT_TRUE(WaitFor([&] { return m_responder->CountCaptured("GotoPreset", 1) > 0 && Idle(); }));
        EXPECT_EQ(c.told, failed.Of(ZRN_MESSID_PRESET_GOTO));
        for (const std::wstring& reason : failed.Reasons())
            EXPECT_EQ(0u, reason.find(L"The camera's answer could not be read")) << httptest::Narrow(reason);
        ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(0));
        EXPECT_TRUE(WaitFor([&] { return Idle() && m_responder->File("presets.txt") == c.recalled; }))
            << m_responder->File("presets.txt");
        EXPECT_EQ(c.told, failed.Of(ZRN_MESSID_PRESET_GOTO));
        // Nothing went out on the connection of the bad answer after it.
        const std::vector<int> connections = ConnectionsOf(*m_responder, "GotoPreset");
        ASSERT_GE(connections.size(), 2u);
        EXPECT_NE(connections[0], connections[1]);
        EXPECT_EQ(m_responder->Timeline("received ").size(), m_responder->Timeline("answered ").size());
        // The camera closes before its owner goes, as the controller closes it: a report its link
        // thread is making then ends first.
        Drop();
        EXPECT_EQ("", m_responder->Errors());
    }
}

}  // namespace
