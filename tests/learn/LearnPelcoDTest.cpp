#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <thread>
#include "LearnTestSupport.h"
#include "PelcoDFarCamera.h"
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraClasses.h"
#include "cameras/LearnDeviceList.h"
#include "cameras/MessageSequenceLearn.h"
#include "comm/CameraCommParams.h"
#include "comm/Transport.h"
#include "core/Clock.h"
#include "core/TextHelpers.h"
#include "pelcod/MessagePelcoD.h"
#include "support/LogCapture.h"
#include "support/PeerProcess.h"

using namespace learntest;

namespace {

enum class Link { Udp, Serial };

std::wstring ModelText(int32_t model) {
    std::wstring text;
    CameraModelText(text, model);
    return text;
}

// A learn over Pelco-D against the far camera written from the public frame format, on UDP
// loopback or a socat pty pair. The tests count the camera's queries, so they run at the camera's
// own pace: sped up, a reply that a loaded machine passed on late counted as lost and the query
// went again.
class LearnPelcoDPeer : public ::testing::TestWithParam<Link> {
protected:
    void SetUp() override {
        ZRN_MessagePelcoD::RegisterFactoryRows();
        ZRN_RegisterCameraClasses();
        ZRN_MessageSequenceUnsupported::Register();
        if (GetParam() == Link::Serial) {
            ASSERT_TRUE(m_pair.Start());
            ASSERT_TRUE(m_far.StartSerial(m_pair.B()));
        } else {
            ASSERT_TRUE(m_far.StartUdp());
        }
    }
    void TearDown() override {
        if (HasFailure() && getenv("LEARN_DUMP")) {
            for (const auto& t : m_log.Texts()) fprintf(stderr, "%ls\n", t.c_str());
        }
        m_root.Release();
        ZRN_Clock::Reset();
    }

    ZRN_LearnDevice Device(uint8_t connect = 0, uint8_t probeLess = 0, int32_t extraTime = 500) {
        if (GetParam() == Link::Serial) return Record(m_pair.WideA(), 3, 2, connect, probeLess, extraTime);
        return Record(L"127.0.0.1:" + std::to_wstring(m_far.Port()), 3, 0, connect, probeLess, extraTime);
    }
    // Runs a learn of the records; the status at its end.
    int32_t Learn(std::initializer_list<ZRN_LearnDevice> devices, uint8_t recover = 0) {
        ZRN_LearnDeviceList list;
        for (const auto& d : devices) list.AddDevice(d);
        list.SetRecover(recover);
        m_learn = new ZRN_MessageSequenceLearn;
        m_learn->SetDevices(list);
        m_root.Start(m_learn);
        return m_root.Wait();
    }
    std::wstring NameOf(ZRN_Camera* camera) { return camera->GetDeviceProperties()->GetDeviceName(); }

    LogCapture m_log;
    SocatPtyPair m_pair;
    pelcodtest::FarCamera m_far;
    Root m_root;
    ZRN_MessageSequenceLearn* m_learn = nullptr;
};

TEST_P(LearnPelcoDPeer, DeviceFiveAnsweringForDeviceOneBecomesOneCameraAtFive) {
    m_far.SetAddress(5);
    m_far.SetAnswersQueryAtAnyAddress(true);
    ASSERT_EQ(ZRN_STATUS_OK, Learn({Device()}));
    ASSERT_EQ(1u, m_learn->GetFoundCount());
    ZRN_Camera* camera = m_learn->TakeFoundCamera();
    EXPECT_EQ(5, camera->GetCommParams()->GetAddress().GetDeviceId());
    EXPECT_EQ(3, camera->GetProtocol());
    EXPECT_EQ(6, camera->GetModelType());
    EXPECT_EQ(L"<Unnamed> " + ModelText(6), NameOf(camera));
    EXPECT_EQ(L"CV390P-H.264", camera->GetDeviceText());
    EXPECT_EQ(500u, camera->GetCommParams()->GetExtraTime());
    // The second pass at id 5 was answered again and brought nothing new.
    size_t queriesAtFive = 0;
    for (const auto& r : m_far.Requests())
        if (r.address == 5 && r.command2 == 0x45) ++queriesAtFive;
    EXPECT_EQ(2u, queriesAtFive);
    EXPECT_EQ(1u, m_log.Count(L"LearnLink found 1 devices on link"));
    EXPECT_EQ(1u, m_log.Count(L"Learn found 1 devices total:"));
    delete camera;
}

TEST_P(LearnPelcoDPeer, ConnectHandsTheTransportToTheFoundCamera) {
    ASSERT_EQ(ZRN_STATUS_OK, Learn({Device(1)}));
    ASSERT_EQ(1u, m_learn->GetFoundCount());
    ZRN_Camera* camera = m_learn->TakeFoundCamera();
    ZRN_CameraCommParams& comm = *camera->GetCommParams();
    ASSERT_NE(nullptr, comm.GetTransport());
    EXPECT_EQ(0, comm.GetAddress().GetResponseDelayMax());
    // Connect mode probes once: no second pass.
    size_t queries = 0;
    for (const auto& r : m_far.Requests())
        if (r.command2 == 0x45) ++queries;
    EXPECT_EQ(1u, queries);
    // The handed-over link still carries the camera's messages: it sent the probe.
    EXPECT_GE(comm.GetTransport()->GetMessagesSent(), 1u);
    delete camera;
}

TEST_P(LearnPelcoDPeer, ProbeLessRecordMakesTheGenericCameraWithoutTraffic) {
    ASSERT_EQ(ZRN_STATUS_OK, Learn({Device(0, 1)}));
    ASSERT_EQ(1u, m_learn->GetFoundCount());
    ZRN_Camera* camera = m_learn->TakeFoundCamera();
    EXPECT_EQ(L"<Unnamed> " + ModelText(8) + L" <NonResponsiveDevice>", NameOf(camera));
    EXPECT_EQ(8, camera->GetModelType());
    EXPECT_FALSE(camera->GetCommParams()->IsResponding());
    EXPECT_TRUE(m_far.Frames().empty());
    delete camera;
}

// A serial line only: UDP has no baud list.
class LearnPelcoDLinePeer : public LearnPelcoDPeer {};

TEST_P(LearnPelcoDLinePeer, SilentLineStepsTheBaudListAndTimesOut) {
    m_far.SetSilent(true);
    ZRN_Clock::SetScale(100);
    // The line's speed as the port sees it, read back through termios while the learn runs.
    const int fd = open(m_pair.A().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::vector<speed_t> speeds;
    std::atomic<bool> stop{false};
    std::thread watch([&] {
        while (!stop) {
            termios t{};
            if (tcgetattr(fd, &t) == 0) {
                const speed_t s = cfgetospeed(&t);
                if (speeds.empty() || speeds.back() != s) speeds.push_back(s);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const int32_t status = Learn({Device(0, 0, 9500)});
    stop = true;
    watch.join();
    close(fd);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, status);
    EXPECT_EQ(0u, m_learn->GetFoundCount());
    // 2400, 9600 and 4800 in this order.
    std::vector<speed_t> order;
    for (speed_t s : speeds)
        if ((s == B2400 || s == B9600 || s == B4800) && (order.empty() || order.back() != s)) order.push_back(s);
    EXPECT_EQ((std::vector<speed_t>{B2400, B9600, B4800}), order);
    EXPECT_EQ(1u, m_log.Count(L"Learn time out on link '" + m_pair.WideA()));
    EXPECT_EQ(1u, m_log.Count(L"Learn found 0 devices total:"));
    EXPECT_EQ(1u, m_log.Count(L"Hint: If you are looking for a device with a misconfigured IP Address"));
}

INSTANTIATE_TEST_SUITE_P(Links, LearnPelcoDPeer, ::testing::Values(Link::Udp, Link::Serial),
                         [](const auto& info) { return info.param == Link::Udp ? "Udp" : "Serial"; });
INSTANTIATE_TEST_SUITE_P(Links, LearnPelcoDLinePeer, ::testing::Values(Link::Serial),
                         [](const auto&) { return "Serial"; });

}  // namespace
