// An ONVIF camera's GetStatus answer is one reading of pan, tilt and zoom, whichever axis the
// camera asked for. A camera of the maker's line over ONVIF, against tests/peers/onvif_responder.py
// on loopback, whose answers are cut short after a preset recall (the head announces the whole
// answer, half of it comes, the connection closes) until the axes that were read first have used
// up their polls, then whole again.
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "OnvifResponder.h"
#include "camera/CameraParameters.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraCorvane.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "comm/TransportEthernetTcp.h"
#include "core/Clock.h"
#include "onvifcam/MessageOnvif.h"
#include "support/WorkerDrain.h"

using onviftest::OnvifResponder;

namespace {

// Polls until the condition holds, for at most twenty real seconds.
bool PollUntilStatusRead(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        zrntest::DrainWorker();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

class OnvifStatusAnswerPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ZRN_MessageOnvif::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        // The polls after a recall come a tenth of a second apart, not a whole one.
        ZRN_Clock::SetScale(10);
    }
    void TearDown() override {
        Drop();
        ZRN_Clock::Reset();
    }
    void Drop() {
        if (!m_camera) return;
        m_camera->Close();
        zrntest::DrainWorker();
        m_camera.reset();
        zrntest::DrainWorker();
    }
    // The maker's camera on the ONVIF protocol, linked over TCP to a responder started with the
    // options, opened and read whole.
    ZRN_Camera& Open(const std::vector<std::string>& options) {
        Drop();
        m_responder = std::make_unique<OnvifResponder>();
        EXPECT_TRUE(m_responder->Start(options));
        m_camera = std::make_unique<ZRN_CameraCorvane>(ZRN_MessageOnvif::ZRN_PROTOCOL_ONVIF);
        ZRN_Address address;
        address.Parse(L"127.0.0.1:" + std::to_wstring(m_responder->Port()));
        m_camera->GetCommParams()->SetResponseTimeout(5000);
        auto* transport = new ZRN_TransportEthernetTcp;
        m_camera->SetAddressAndTransport(transport, address);
        transport->Start();
        m_camera->ProcessPending();
        EXPECT_TRUE(PollUntilStatusRead([&] { return m_camera->IsReadingFinished() && Idle(); }));
        return *m_camera;
    }
    bool Idle() { return !m_camera->IsBusy() && m_camera->GetChildCount() == 0; }
    ZRN_Status ReadState(int32_t axis) { return m_camera->GetCameraParameters()->GetAxis(axis).m_readState.load(); }
    int32_t Position(int32_t axis) { return m_camera->GetCameraParameters()->GetAxis(axis).m_readPosition.load(); }
    int StatusRequests() { return m_responder->CountCaptured("GetStatus", 1); }

    std::unique_ptr<OnvifResponder> m_responder;
    std::unique_ptr<ZRN_Camera> m_camera;
};

constexpr int32_t kPanAxis = ZRN_CameraParameters::ZRN_AXIS_PAN;
constexpr int32_t kTiltAxis = ZRN_CameraParameters::ZRN_AXIS_TILT;
constexpr int32_t kZoomAxis = ZRN_CameraParameters::ZRN_AXIS_ZOOM;

TEST_F(OnvifStatusAnswerPeer, EveryAxisAWholeAnswerCarriesLeavesItsReadError) {
    // Where the camera stands at the start, and the GetStatus requests of an open.
    const std::vector<std::string> start = {"--position", "0.2,-0.3,0.4"};
    Open(start);
    const int open = StatusRequests();
    ASSERT_GT(open, 0);
    const int32_t before[3] = {Position(kPanAxis), Position(kTiltAxis), Position(kZoomAxis)};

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
        const bool read = PollUntilStatusRead([&] {
            return StatusRequests() > open + c.cut && Idle() && ReadState(kPanAxis) == ZRN_STATUS_OK &&
                   ReadState(kTiltAxis) == ZRN_STATUS_OK && ReadState(kZoomAxis) == ZRN_STATUS_OK;
        });
        EXPECT_TRUE(read) << "read states " << ReadState(kPanAxis) << " " << ReadState(kTiltAxis) << " "
                          << ReadState(kZoomAxis) << " after " << StatusRequests() - open << " requests";
        // Home, read from the whole answer: not where the camera stood before the recall.
        EXPECT_EQ(18000, Position(kPanAxis));
        EXPECT_EQ(18000, Position(kTiltAxis));
        EXPECT_EQ(100, Position(kZoomAxis));
        EXPECT_NE(before[kPanAxis], Position(kPanAxis));
        EXPECT_NE(before[kTiltAxis], Position(kTiltAxis));
        // An axis whose polls were used up is not asked again: the answers that came carried it.
        if (read) {
            EXPECT_EQ(open + c.cut + c.whole, StatusRequests());
        }
        EXPECT_EQ("", m_responder->Errors());
    }
}

}  // namespace
