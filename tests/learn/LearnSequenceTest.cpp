#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <thread>
#include "LearnTestSupport.h"
#include "PelcoDFarCamera.h"
#include "camera/Camera.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraClasses.h"
#include "cameras/LearnDeviceList.h"
#include "cameras/MessageSequenceLearn.h"
#include "cameras/MessageSequenceLearnLink.h"
#include "comm/CameraCommParams.h"
#include "comm/Transport.h"
#include "core/Clock.h"
#include "pelcod/MessagePelcoD.h"
#include "support/LogCapture.h"
#include "support/SilentUdpCamera.h"
#include "zov/MessageZov.h"

using namespace learntest;

namespace {

// Learns of several UDP links, each to a Pelco-D far camera on loopback. The clock runs a
// hundred times faster; the records' extra time keeps a real reply time-out of about 100 ms.
class LearnSequencePeer : public ::testing::Test {
protected:
    void SetUp() override {
        ZRN_MessagePelcoD::RegisterFactoryRows();
        ZRN_RegisterCameraClasses();
        ZRN_MessageSequenceUnsupported::Register();
        for (auto& far : m_far) {
            far = std::make_unique<pelcodtest::FarCamera>();
            ASSERT_TRUE(far->StartUdp());
        }
        ZRN_Clock::SetScale(100);
    }
    void TearDown() override {
        m_root.Release();
        ZRN_Clock::Reset();
    }
    ZRN_LearnDevice Link(int index) {
        return Record(L"127.0.0.1:" + std::to_wstring(m_far[index]->Port()), 3, 0, 0, 0, 9500);
    }
    void Start(const ZRN_LearnDeviceList& list) {
        m_learn = new ZRN_MessageSequenceLearn;
        m_learn->SetDevices(list);
        m_root.Start(m_learn);
    }
    void TakeAll() {
        while (ZRN_Camera* camera = m_learn->TakeFoundCamera()) m_cameras.emplace_back(camera);
    }

    LogCapture m_log;
    std::unique_ptr<pelcodtest::FarCamera> m_far[3];
    Root m_root;
    ZRN_MessageSequenceLearn* m_learn = nullptr;
    std::vector<std::unique_ptr<ZRN_Camera>> m_cameras;
};

TEST_F(LearnSequencePeer, RecoverStopsAfterTheFirstLinkThatFoundDevices) {
    m_far[0]->SetSilent(true);
    ZRN_LearnDeviceList list;
    for (int i = 0; i < 3; ++i) list.AddDevice(Link(i));
    list.SetRecover(1);
    Start(list);
    ASSERT_EQ(ZRN_STATUS_OK, m_root.Wait());
    TakeAll();
    ASSERT_EQ(1u, m_cameras.size());
    EXPECT_EQ(m_far[1]->Port(), ntohs(m_cameras[0]->GetCommParams()->GetAddress().GetSockAddr().sin_port));
    EXPECT_TRUE(m_far[2]->Frames().empty());
    EXPECT_EQ(1u, m_log.Count(L"Learn time out on link '127.0.0.1:" + std::to_wstring(m_far[0]->Port())));
    EXPECT_EQ(1u, m_log.Count(L"Learn found 1 devices total:"));
    EXPECT_EQ(0u, m_log.Count(L"Hint:"));
}

TEST_F(LearnSequencePeer, LastLinkStoppedAfterFindingKeepsEveryCamera) {
    // The second far camera answers its first model get (query, pan, tilt) and then goes quiet:
    // the link's second pass waits for it while the link is cancelled.
    m_far[1]->SetSilentAfterFrames(3);
    ZRN_LearnDeviceList list;
    list.AddDevice(Link(0));
    list.AddDevice(Link(1));
    Start(list);
    ASSERT_TRUE(m_far[1]->WaitFrames(4));
    ZRN_Message* link = m_learn->GetFirstChild();
    ASSERT_NE(nullptr, link);
    link->CancelChildren();
    ASSERT_EQ(ZRN_STATUS_OK, m_root.Wait());
    TakeAll();
    EXPECT_EQ(2u, m_cameras.size());
    EXPECT_EQ(1u, m_log.Count(L"Learn found 2 devices total:"));
}

TEST_F(LearnSequencePeer, ALastLinkEndingWithAbortAfterTwoCamerasKeepsBothAndSucceeds) {
    // Two links find a camera each; the third, of the maker's protocol, probes a camera that never
    // answers. Its probe is aborted while it waits in the link's queue for its next try, so that
    // the link ends with 107.
    ZRN_MessageZov::RegisterFactoryRows();
    ZRN_RegisterCameraClasses();
    SilentUdpCamera silent;
    ASSERT_NE(0, silent.port);
    ZRN_LearnDeviceList list;
    list.AddDevice(Link(0));
    list.AddDevice(Link(1));
    list.AddDevice(Record(L"127.0.0.1:" + std::to_wstring(silent.port), 0, 0, 1, 0, 9500));
    Start(list);
    ASSERT_TRUE(silent.WaitDatagram(30000));
    auto* link = dynamic_cast<ZRN_MessageSequenceLearnLink*>(m_learn->GetFirstChild());
    ASSERT_NE(nullptr, link);
    ZRN_Transport* transport = link->GetTransport();
    ASSERT_NE(nullptr, transport);
    // The link stops its transport only after the abort below, and that stop waits for the
    // transport's thread, which stays paused until the pause is lifted: the transport outlives
    // these calls.
    transport->SetPause(true);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!transport->IsPaused() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(transport->IsPaused());
    transport->AbortQueued();
    transport->SetPause(false);
    ASSERT_EQ(ZRN_STATUS_OK, m_root.Wait());
    TakeAll();
    EXPECT_EQ(2u, m_cameras.size());
    EXPECT_EQ(1u, m_log.Count(L"ZRN_STATUS_ABORT at MessageSequenceLearnLink"));
    EXPECT_EQ(1u, m_log.Count(L"Learn found 2 devices total:"));
}

TEST_F(LearnSequencePeer, EmptyListEndsWithInvalidParameter) {
    Start(ZRN_LearnDeviceList());
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m_root.Wait());
    EXPECT_EQ(0u, m_learn->GetFoundCount());
}

}  // namespace
