// A camera object of protocol 4 (UDP) and of protocol 5 (HDLC frames on a pty pair, carried to
// the agent by the RFC 1662 bridge) opens through its own scheduler against snmpd: the model get
// reads the module table, the defaults are applied without a send, the open reads the limits and
// the position; then the user's moves and preset recalls go through the camera's setters, the
// Worker and the transport thread and are read back from the agent.
#include <gtest/gtest.h>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>
#include "NtcipTestSupport.h"
#include "camera/CameraCallback.h"
#include "camera/CameraParameters.h"
#include "camera/IDeviceProperties.h"
#include "core/Log.h"
#include "support/LogCapture.h"

using namespace ntciptest;

namespace {

// Records the camera's open states.
class OpenStates : public ZRN_CameraCallback {
public:
    void OnSettingChanged(ZRN_Camera*, int32_t) override {}
    void OnPropertyChanged(ZRN_Camera*, void*, int32_t) override {}
    void OnOpenState(ZRN_Camera*, int32_t state, ZRN_Status status) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_states.push_back({state, status});
        }
        m_changed.Release(1);
    }
    // True once the state is reported; false on a report of 0 (closed) or after the time.
    bool Wait(int32_t state, uint32_t ms) {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (const auto& s : m_states)
                    if (s.first == state || s.first == 0) return s.first == state;
            }
            if (m_changed.Wait(ms) != ZRN_STATUS_OK) return false;
        }
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<int32_t, ZRN_Status>> m_states;
    ZRN_Semaphore m_changed{0, 100000};
};

// Waits until the camera's scheduler has nothing left to do.
bool WaitIdle(ZRN_Camera& camera, uint32_t ms = 60000) {
    for (uint32_t waited = 0; waited < ms; waited += 10) {
        DrainWorker();
        if (!camera.IsBusy() && camera.GetChildCount() == 0) return true;
        SleepMilliseconds(10);
    }
    return false;
}

// Waits until the agent shows the value of an object.
bool WaitForValue(Snmpd& agent, const std::string& oid, const std::string& value) {
    for (int i = 0; i < 100; ++i) {
        if (agent.Get(oid) == value) return true;
        SleepMilliseconds(50);
    }
    return false;
}

enum class Wire { Udp, Hdlc };

// The camera's agent objects without those of the objects named.
std::vector<std::string> AgentObjectsWithout(std::initializer_list<std::string> oids) {
    std::vector<std::string> objects = CameraAgentObjects();
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&](const std::string& line) {
                                     for (const std::string& oid : oids)
                                         if ((" " + line + " ").find(" " + oid + " ") != std::string::npos) return true;
                                     return false;
                                 }),
                  objects.end());
    return objects;
}

// A camera of protocol 4 linked to snmpd over UDP, its open begun.
struct AgentCamera {
    bool Start(const std::vector<std::string>& objects) {
        if (!agent.Start(objects)) return false;
        log.Log().SetCategoryMask(0x3FFFF);
        link.Camera().SetCallback(&states);
        return link.LinkUdp(agent.Port()) && link.Camera().Reopen(true) == ZRN_STATUS_OK;
    }
    Snmpd agent;
    LogCapture log;
    OpenStates states;  // outlives the camera that reports to it
    Link link{-1, ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP};
};


}  // namespace

class NtcipEndToEndPeer : public ::testing::TestWithParam<Wire> {};

TEST_P(NtcipEndToEndPeer, CameraOpensMovesAndRecallsAPreset) {
    const bool hdlc = GetParam() == Wire::Hdlc;
    Snmpd agent;
    ASSERT_TRUE(agent.Start(CameraAgentObjects()));
    SocatPtyPair pair;
    HdlcBridge bridge;
    if (hdlc) {
        ASSERT_TRUE(pair.Start());
        ASSERT_TRUE(bridge.Start(pair.B(), agent.Port()));
    }
    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);
    OpenStates states;
    {
        Link link(-1, hdlc ? ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP_HDLC : ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP);
        ZRN_Camera& camera = link.Camera();
        camera.SetCallback(&states);
        ASSERT_TRUE(hdlc ? link.LinkSerial(pair.WideA(), 200) : link.LinkUdp(agent.Port()));

        // Open: model, defaults, the reads of the open and of the camera's state.
        ASSERT_EQ(ZRN_STATUS_OK, camera.Reopen(true));
        const bool opened = states.Wait(3, 20000);
        if (!opened) for (const auto& t : log.Texts()) fprintf(stderr, "%ls\n", t.c_str());
        ASSERT_TRUE(opened);
        ASSERT_TRUE(WaitIdle(camera));
        EXPECT_EQ(9, camera.GetCameraParameters()->m_modelType.load());
        EXPECT_EQ(L"Corvane CV390P-H.264 HD", camera.GetDeviceText());
        EXPECT_EQ(2, camera.GetVersion(1).m_major);
        EXPECT_EQ(7, camera.GetVersion(1).m_minor);
        EXPECT_EQ(5, camera.GetVersion(1).m_build);
        EXPECT_EQ(1234, camera.GetPan());
        EXPECT_EQ(4321, camera.GetTilt());
        EXPECT_EQ(35900, camera.GetPanMax());
        EXPECT_EQ(9500, camera.GetTiltMax());
        EXPECT_EQ(1u, log.Count(L"Open camera succeeded.  Finished reading camera state."));

        // Move: an absolute pan through the position list, then a preset recall.
        ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(0, 3, 0, 9000));
        ASSERT_TRUE(WaitIdle(camera));
        EXPECT_TRUE(WaitForValue(agent, "7.4.1.0", "02 00 23 28")) << agent.Get("7.4.1.0");
        ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(2));
        ASSERT_TRUE(WaitIdle(camera));
        EXPECT_TRUE(WaitForValue(agent, "7.3.1.0", "3")) << agent.Get("7.3.1.0");
        EXPECT_EQ(2, camera.GetLastGotoPreset());
    }
    // The whole conversation went out with the default community, which no line shows.
    for (const auto& text : log.Texts()) EXPECT_EQ(text.find(L"kobalt"), std::wstring::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Wires, NtcipEndToEndPeer, ::testing::Values(Wire::Udp, Wire::Hdlc),
                         [](const ::testing::TestParamInfo<Wire>& info) {
                             return info.param == Wire::Udp ? std::string("Udp") : std::string("Hdlc");
                         });

// An agent that has no positionTilt refuses a SetRequest that holds it, pan and all. The move it
// refused leaves nothing behind: the user's next command, a pan of its own, goes out alone and is
// taken, with no tilt (and no pan of the refused move) beside it.
TEST(NtcipRefusedMovePeer, AMoveTheAgentRefusedIsNotSentWithTheNextCommand) {
    AgentCamera linked;
    ASSERT_TRUE(linked.Start(AgentObjectsWithout({"7.4.2.0"})));
    Snmpd& agent = linked.agent;
    LogCapture& log = linked.log;
    ZRN_Camera& camera = linked.link.Camera();
    ASSERT_TRUE(linked.states.Wait(3, 20000));
    ASSERT_TRUE(WaitIdle(camera));

    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxesList({{0, 3, 0, 9000}, {1, 3, 0, 500}}));
    ASSERT_TRUE(WaitIdle(camera));
    EXPECT_GT(log.Count(L"ZRN_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME"), 0u);
    EXPECT_TRUE(agent.Writes("7.4.1.0").empty());
    ZRN_CameraParameters& p = *camera.GetCameraParameters();
    for (int32_t axis : {0, 1}) {
        EXPECT_EQ(0, p.GetAxis(axis).m_mode.load()) << axis;
        EXPECT_NE(ZRN_STATUS_COM_WRITE_STATUS_NOT_WRITTEN, p.GetAxis(axis).m_writeState.load()) << axis;
        EXPECT_NE(ZRN_STATUS_COM_WRITE_STATUS_IN_PROGRESS, p.GetAxis(axis).m_writeState.load()) << axis;
    }

    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(0, 3, 0, 100));
    ASSERT_TRUE(WaitIdle(camera));
    EXPECT_TRUE(WaitForValue(agent, "7.4.1.0", "02 00 00 64")) << agent.Get("7.4.1.0");
    EXPECT_EQ((std::vector<std::string>{"02 00 00 64"}), agent.Writes("7.4.1.0"));
    EXPECT_EQ(ZRN_STATUS_OK, p.GetAxis(0).m_writeState.load());
}

// An agent without the pan and tilt position queries: a continuous zoom and its stop leave pan and
// tilt unknown, as no answer gave them (the zoom, whose query is answered, is read again after the
// stop), and the camera keeps reading them while idle.
TEST(NtcipRefusedMovePeer, AContinuousMoveMarksNoAxisReadThatNoAnswerGave) {
    std::vector<std::string> objects = AgentObjectsWithout({"7.4.6.0", "7.4.7.0"});
    objects.push_back("-journal 7.4.3.0 octet 00 00 00 00");
    AgentCamera linked;
    ASSERT_TRUE(linked.Start(objects));
    Snmpd& agent = linked.agent;
    LogCapture& log = linked.log;
    ZRN_Camera& camera = linked.link.Camera();
    // The open's reading of the position fails: the camera stays connected with errors.
    ASSERT_FALSE(linked.states.Wait(3, 20000));
    for (int i = 0; i < 2000 && !camera.IsReadingFinished(); ++i) SleepMilliseconds(10);
    ASSERT_TRUE(camera.IsReadingFinished());
    ASSERT_TRUE(WaitIdle(camera));
    ZRN_CameraParameters& p = *camera.GetCameraParameters();
    const auto read = [&](int32_t axis) { return p.GetAxis(axis).m_readState.load(); };
    for (int32_t axis : {0, 1}) ASSERT_EQ(ZRN_STATUS_COM_READ_STATUS_READ_ERROR, read(axis)) << axis;
    ASSERT_TRUE(camera.IsPositionKnown(2));

    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(2, 4, 0xFFFF, 0));
    ASSERT_TRUE(WaitIdle(camera));
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(2, 1, 0, 0));
    ASSERT_TRUE(WaitIdle(camera));
    EXPECT_EQ(2u, agent.Writes("7.4.3.0").size());
    // Idle again: the camera reads the failed positions again at the idle pace.
    const size_t again = log.Count(L"again while the camera is idle");
    for (int i = 0; i < 6000 && log.Count(L"again while the camera is idle") == again; ++i) {
        DrainWorker();
        SleepMilliseconds(10);
    }
    EXPECT_GT(log.Count(L"again while the camera is idle"), again);
    for (int32_t axis : {0, 1}) {
        EXPECT_FALSE(camera.IsPositionKnown(axis)) << axis;
        EXPECT_NE(ZRN_STATUS_OK, read(axis)) << axis;
    }
    EXPECT_TRUE(camera.IsPositionKnown(2));
}
