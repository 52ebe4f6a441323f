// Connecting through the model alone, with no Connection panel to take the learn's results: the
// found device is connected and opened at once, and every end of a connect ends the connect
// state. And Find Devices' record for the broadcast address of a network, in a network namespace
// of its own: every unit of that network is found.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>
#include "cameras/CameraClasses.h"
#include "quorrel/ModelTestSupport.h"
#include "LearnOptions.h"
#include "app/ModelLearnStatusEvent.h"
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/LearnDeviceList.h"
#include "comm/CameraCommParams.h"
#include "pelcod/MessagePelcoD.h"
#include "pelcod/PelcoDFarCamera.h"
#include "support/PeerProcess.h"
#include "zov/MessageZov.h"

namespace {

// The model with no window but the test's sink on the learn source.
class ModelConnectPeer : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ZRN_MessagePelcoD::RegisterFactoryRows();
        ZRN_RegisterCameraClasses();
        ZRN_MessageSequenceUnsupported::Register();
    }
    void TearDown() override {
        if (m_model->IsConnecting() && m_model->GetLearnParent().IsRunning()) m_model->StopLearn();
        ModelFixture::TearDown();
    }
    ZRN_Status Connect(const std::wstring& address, int32_t protocol = 3) {
        ZRN_Address a;
        EXPECT_EQ(ZRN_STATUS_OK, a.SetText(address));
        ZRN_LearnDevice record;
        EXPECT_EQ(ZRN_STATUS_OK, record.Set(a, protocol, 0, L"Ethernet", 0, 1, 0));
        ZRN_LearnDeviceList list;
        list.AddDevice(record);
        return m_model->Connect(list, nullptr);
    }
    bool ConnectEnded(int ms = 15000) {
        return WaitFor([&] { return !m_model->IsConnectPending() && !m_model->IsConnecting(); }, ms);
    }
};

TEST_F(ModelConnectPeer, TheFoundDeviceIsConnectedAndOpensAtOnceWithoutAConnectionPanel) {
    pelcodtest::FarCamera far;
    ASSERT_TRUE(far.StartUdp());
    ASSERT_EQ(ZRN_STATUS_OK, Connect(L"127.0.0.1:" + std::to_wstring(far.Port())));
    ASSERT_TRUE(ConnectEnded());
    ZRN_Camera* camera = m_model->GetCurrentCamera();
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(3, camera->GetProtocol());
    // No panel asked for a value: the open reads the camera all the same.
    EXPECT_TRUE(WaitFor([&] { return m_log.Count(L"Open camera succeeded.  Finished reading camera state.") == 1; },
                        15000));
    const size_t afterOpen = far.Frames().size();
    // A command now goes out at once.
    far.ClearReadings();
    ASSERT_EQ(ZRN_STATUS_OK, camera->MoveAxis(0, 4, 20000, 0));
    EXPECT_TRUE(far.WaitFrames(1, std::chrono::milliseconds(5000))) << afterOpen << " frames before";
}

TEST_F(ModelConnectPeer, EveryEndOfAConnectEndsTheConnectStateAndTheNextConnectWorks) {
    // A port nobody listens on: the connect fails.
    int closedPort = 0;
    {
        pelcodtest::FarCamera gone;
        ASSERT_TRUE(gone.StartUdp());
        closedPort = gone.Port();
    }
    ASSERT_EQ(ZRN_STATUS_OK, Connect(L"127.0.0.1:" + std::to_wstring(closedPort)));
    ASSERT_TRUE(m_model->IsConnectPending());
    ASSERT_TRUE(ConnectEnded()) << "a failed connect leaves the model busy";
    EXPECT_EQ(nullptr, m_model->GetCurrentCamera());
    EXPECT_EQ(1u, m_log.Count(L"Model - Connection to 127.0.0.1:" + std::to_wstring(closedPort) + L" ended"));

    // A cancelled one.
    pelcodtest::FarCamera silent;
    ASSERT_TRUE(silent.StartUdp());
    silent.SetSilent(true);
    ASSERT_EQ(ZRN_STATUS_OK, Connect(L"127.0.0.1:" + std::to_wstring(silent.Port())));
    ASSERT_EQ(ZRN_STATUS_OK, m_model->StopLearn());
    ASSERT_TRUE(ConnectEnded());

    // And the next one connects.
    pelcodtest::FarCamera far;
    ASSERT_TRUE(far.StartUdp());
    ASSERT_EQ(ZRN_STATUS_OK, Connect(L"127.0.0.1:" + std::to_wstring(far.Port())));
    ASSERT_TRUE(ConnectEnded());
    EXPECT_NE(nullptr, m_model->GetCurrentCamera());
}

// A serial device connected at the rate the user chose (a pty pair; the far camera answers at
// any rate): the connected camera keeps that rate and the port is opened at it, not at the
// first rate of the protocol's list. An automatic rate keeps the one the learn found.
TEST_F(ModelConnectPeer, ASerialDeviceKeepsTheRateItWasFoundAtWhenConnected) {
    struct Case {
        int32_t chosen;
        int32_t kept;
        speed_t speed;
    };
    for (const Case& c : {Case{9600, 9600, B9600}, Case{4800, 4800, B4800}, Case{-1, 2400, B2400}}) {
        SCOPED_TRACE(c.chosen);
        SocatPtyPair pair;
        ASSERT_TRUE(pair.Start());
        pelcodtest::FarCamera far;
        ASSERT_TRUE(far.StartSerial(pair.B()));
        ZRN_Address a;
        ASSERT_EQ(ZRN_STATUS_OK, a.Parse(pair.WideA()));
        a.SetDeviceId(1);
        a.SetBaudRate(c.chosen);
        ZRN_LearnDevice record;
        ASSERT_EQ(ZRN_STATUS_OK, record.Set(a, 3, 2, pair.WideA(), 0, 1, 0));
        ZRN_LearnDeviceList list;
        list.AddDevice(record);
        m_log.Clear();
        ASSERT_EQ(ZRN_STATUS_OK, m_model->Connect(list, nullptr));
        ASSERT_TRUE(ConnectEnded());
        ZRN_Camera* camera = m_model->GetCurrentCamera();
        ASSERT_NE(nullptr, camera);
        ASSERT_TRUE(WaitFor([&] { return m_log.Count(L"Open camera succeeded.  Finished reading camera state.") == 1; },
                            15000));
        int32_t baud = 0;
        camera->GetCommParams()->GetAddress().GetBaudRate(baud);
        EXPECT_EQ(c.kept, baud);
        EXPECT_EQ(0u, m_log.Count(L"Open camera failed."));
        // Every open of the port, the learn's and the camera's, was at that rate.
        const std::wstring opened = L"Opened " + pair.WideA() + L" at ";
        EXPECT_GE(m_log.Count(opened), 1u);
        EXPECT_EQ(m_log.Count(opened), m_log.Count(opened + std::to_wstring(c.kept) + L" baud"));
        // The line as the port is set now.
        const int fd = open(pair.A().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        termios t{};
        EXPECT_EQ(0, tcgetattr(fd, &t));
        EXPECT_EQ(c.speed, cfgetospeed(&t));
        close(fd);
        EXPECT_EQ(ZRN_STATUS_OK, m_model->RemoveCamera(camera));
    }
}

// Collects the devices a search finds.
class FoundDevices : public ZRN_QuorrelModelAttachment {
public:
    int32_t OnLearnStatus(ZRN_ModelLearnStatusEvent& event) override {
        if (event.m_kind == ZRN_ModelLearnStatusEvent::ZRN_KIND_DEVICE_FOUND && event.m_device) {
            if (ZRN_IDeviceProperties* properties = event.m_device->GetDeviceProperties())
                names.insert(properties->GetDeviceName());
        }
        if (event.m_kind == ZRN_ModelLearnStatusEvent::ZRN_KIND_FINISHED) finished = true;
        return 0;
    }
    std::set<std::wstring> names;
    bool finished = false;
};

// Five units of the maker's protocol in a network namespace of their own behind a veth pair, the
// search's side in another: the record that Find Devices makes for the broadcast address of the
// network (10.77.0.255, with no broadcast option of its own) takes the answers of every unit,
// four to the first probe and one that answers only the second. The interface names no broadcast address
// (an address added without one), so the network's is the only way to know it.
//
// The test runs twice: started by CTest, it builds the namespaces with tests/peers/netns_pair.sh
// (under `unshare -rn`), which starts the units on the far side and this program again, filtered
// to this test, on the near side; that inner run (ZRN_CONNECT_NETNS_DIR set) does the search.
class FindDevicesSubnetBroadcastPeer : public ModelFixture {};

TEST_F(FindDevicesSubnetBroadcastPeer, EveryUnitOfTheNetworkAnswersItsBroadcastRecord) {
    const char* inner = std::getenv("ZRN_CONNECT_NETNS_DIR");
    if (inner == nullptr) {
        if (std::system("unshare -rn true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "network namespaces cannot be made here (unshare -rn fails): the broadcast search "
                            "needs a network of its own";
        std::string command = "timeout 120 unshare -rn sh " + std::string(ZRN_SOURCE_DIR) +
                              "/tests/peers/netns_pair.sh 10.77.0.1/24 10.77.0.2/24,10.77.0.3/24,10.77.0.4/24,"
                              "10.77.0.5/24,10.77.0.6/24 /usr/bin/python3 " +
                              std::string(ZRN_SOURCE_DIR) + "/tests/peers/zov_devices.py --net 10.77.0 " +
                              m_home.Path() + "/port " + m_home.Path() + "/journal";
        for (int n = 2; n <= 6; ++n)
            command += " '" + std::to_string(n) + ",00-11-22-33-44-0" + std::to_string(n) + ",9,Unit " +
                       std::to_string(n) + (n == 6 ? ",late'" : "'");
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        char self[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
        // The inner run needs no display and gets none: from a network namespace of its own an X
        // display is reached only through its socket file, which an X server started in another
        // namespace may have taken over, and a server that never answers holds the run up silently.
        command += " -- env QT_QPA_PLATFORM=offscreen ZRN_CONNECT_NETNS_DIR=" + m_home.Path() + " " + self +
                   " --gtest_filter=" + info->test_suite_name() + "." + info->name();
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(0, WEXITSTATUS(status)) << command;
        return;
    }

    ZRN_MessageZov::RegisterFactoryRows();
    ZRN_RegisterCameraClasses();
    ZRN_MessageSequenceUnsupported::Register();
    int port = 0;
    for (int i = 0; i < 1000 && port == 0; ++i) {
        std::ifstream in(std::string(inner) + "/port");
        if (!(in >> port)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(port, 0);
    // The records of Find Devices with the Ethernet link and the maker's protocol; the one of this
    // network's broadcast address is searched alone.
    ZRN_LearnOptions options;
    options.links.push_back({L"Ethernet", ZRN_LearnOptions::LinkValue(L"Ethernet"), true});
    options.protocols.push_back({L"ZOV", 0, true});
    ZRN_LearnDeviceList all;
    ASSERT_EQ(ZRN_STATUS_OK, options.MakeDeviceList(all));
    ZRN_LearnDeviceList list;
    for (int32_t i = 0; i < all.GetCount(); ++i) {
        ZRN_LearnDevice made;
        all.GetDevice(i, made);
        if (made.GetAddress().GetIPv4() != 0x0A4D00FFu) continue;
        ZRN_Address address = made.GetAddress();
        EXPECT_FALSE(address.IsBroadcast());
        address.SetPort(port);
        ZRN_LearnDevice record;
        ASSERT_EQ(ZRN_STATUS_OK, record.Set(address, made.GetProtocol(), made.GetTransportType(), made.GetName(),
                                            made.GetRecover(), made.GetConnect(), made.GetProbeLess()));
        list.AddDevice(record);
    }
    ASSERT_EQ(1u, list.GetCount()) << "no record for 10.77.0.255";
    FoundDevices found;
    m_model->GetLearnEventSource()->Add(&found);
    ASSERT_EQ(ZRN_STATUS_OK, m_model->StartLearn(list));
    EXPECT_TRUE(WaitFor([&] { return found.finished; }, 60000));
    m_model->GetLearnEventSource()->Remove(&found);
    EXPECT_EQ((std::set<std::wstring>{L"Unit 2", L"Unit 3", L"Unit 4", L"Unit 5", L"Unit 6"}), found.names);
    EXPECT_EQ(0u, m_log.Count(L"Ignoring")) << "answers of the network were dropped";
}

}  // namespace
