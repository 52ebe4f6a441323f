#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include "LearnTestSupport.h"
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "cameras/CameraClasses.h"
#include "cameras/LearnDeviceList.h"
#include "cameras/MessageSequenceLearn.h"
#include "comm/CameraCommParams.h"
#include "core/Clock.h"
#include "support/LogCapture.h"
#include "zov/ZovTestSupport.h"

using namespace learntest;

namespace {

// The maker's protocol against tests/peers/zov_camera.py on 127.0.0.1 (unicast: one device).
class LearnZovPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ZRN_MessageZov::RegisterFactoryRows();
        ZRN_RegisterCameraClasses();
        ZRN_MessageSequenceUnsupported::Register();
        ZRN_Clock::SetScale(10);
    }
    void TearDown() override {
        m_root.Release();
        ZRN_Clock::Reset();
    }
    int32_t Learn(uint8_t connect) {
        ZRN_LearnDeviceList list;
        list.AddDevice(Record(L"127.0.0.1:" + std::to_wstring(m_far->Port()), 0, 0, connect, 0, 0));
        m_learn = new ZRN_MessageSequenceLearn;
        m_learn->SetDevices(list);
        m_root.Start(m_learn);
        return m_root.Wait();
    }

    LogCapture m_log;
    std::unique_ptr<zovtest::FarZovCamera> m_far;
    Root m_root;
    ZRN_MessageSequenceLearn* m_learn = nullptr;
};

TEST_F(LearnZovPeer, ReplyNamesTheDeviceByItsItems) {
    const struct {
        uint8_t connect;
        const char* mac;
        const wchar_t* macAfter;  // empty: not parsed, kept as data only
    } rows[] = {
        {1, "s:00-11-22-33-44-55", L"00-11-22-33-44-55"},
        {0, "s:00-11-22-33-44-56", L"00-11-22-33-44-56"},
        {1, "s:not a mac", L""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mac);
        m_root.Release();
        m_far = std::make_unique<zovtest::FarZovCamera>();
        ASSERT_TRUE(m_far->Start({"--item", "1=9", "--item", "16=s:Gate camera", "--item", std::string("114=") + r.mac,
                                 "--item", "102=s:2.6.1.r 2013/11/21 00:00:00"}));
        ASSERT_EQ(ZRN_STATUS_OK, Learn(r.connect));
        ASSERT_EQ(1u, m_learn->GetFoundCount());
        ZRN_Camera* camera = m_learn->TakeFoundCamera();
        EXPECT_EQ(0, camera->GetProtocol());
        EXPECT_EQ(9, camera->GetModelType());
        EXPECT_EQ(L"Gate camera", camera->GetDeviceProperties()->GetDeviceName());
        EXPECT_EQ(2, camera->GetVersion(1).m_major);
        EXPECT_EQ(6, camera->GetVersion(1).m_minor);
        if (*r.macAfter) {
            EXPECT_EQ(std::wstring(r.macAfter), camera->GetMacAddress().ToString());
        }
        // One probe: a learn pass that did not fill its four answers asks no more.
        EXPECT_EQ(1u, m_far->Journal().size());
        delete camera;
    }
}

// A camera that answers its name, network address and version with numbers (the far camera's
// answer for items it does not keep) gave an answer that cannot be used: the connect says so, and
// finds no camera; the user typed nothing wrong.
TEST_F(LearnZovPeer, ANameAnsweredWithANumberIsTheCamerasFault) {
    m_far = std::make_unique<zovtest::FarZovCamera>();
    ASSERT_TRUE(m_far->Start());
    EXPECT_EQ(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE, Learn(1));
    EXPECT_EQ(0u, m_learn->GetFoundCount());
    EXPECT_EQ(1u, m_log.Count(L"Message - Result 1 of message 0x2003 holds a value of type 2, not a text"));
    EXPECT_EQ(0u, m_log.Count(L"ZRN_STATUS_INVALID_PARAMETER"));
}

// A camera whose answer leaves out an item it was asked for (its software version here, as one
// that does not know it) gave fewer results than the message asks for: the camera's fault, logged
// with the message and the count, not a value the user typed.
TEST_F(LearnZovPeer, AnAnswerWithoutAnItemAskedForIsTheCamerasFault) {
    m_far = std::make_unique<zovtest::FarZovCamera>();
    ASSERT_TRUE(m_far->Start(zovtest::GateCameraOptions({"--omit", "102"})));
    EXPECT_EQ(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE, Learn(1));
    EXPECT_EQ(0u, m_learn->GetFoundCount());
    EXPECT_EQ(1u, m_log.Count(L"Message - Message 0x2003 holds 3 results; result 3 was asked for"));
    EXPECT_EQ(0u, m_log.Count(L"ZRN_STATUS_INVALID_PARAMETER"));
}

// Seven devices in a network namespace of their own, behind a veth pair whose other end is the
// only interface of the learn's namespace: the broadcast leaves through a real interface and never
// reaches the machine's network. Four devices answer the first pass, the link probes again with
// their MACs ignored, and a pass that brings three new ones (fewer than the four it asked for)
// ends the search.
//
// The test runs twice: started by CTest, it builds the two namespaces with tests/peers/netns_pair.sh
// (under `unshare -rn`), which starts the devices on the far side and this program again, filtered
// to this test, on the near side; that inner run (ZRN_LEARN_NETNS_DIR set) does the search.
TEST(LearnZovBroadcastPeer, PassesGoOnUntilOneBringsFewerThanFour) {
    const char* inner = std::getenv("ZRN_LEARN_NETNS_DIR");
    if (inner == nullptr) {
        TempFolder folder;
        std::string command = "timeout 120 unshare -rn sh " + std::string(ZRN_SOURCE_DIR) +
                              "/tests/peers/netns_pair.sh 10.77.0.1/24 10.77.0.2/24";
        for (int n = 3; n <= 8; ++n) command += ",10.77.0." + std::to_string(n) + "/24";
        command += " /usr/bin/python3 " + std::string(ZRN_SOURCE_DIR) + "/tests/peers/zov_devices.py --net 10.77.0 " +
                   folder.Path() + "/port " + folder.Path() + "/journal";
        for (int n = 2; n <= 8; ++n)
            command += " '" + std::to_string(n) + ",00-11-22-33-44-0" + std::to_string(n) + ",9,Unit " +
                       std::to_string(n) + (n > 5 ? ",late'" : "'");
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        char self[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
        command += " -- env ZRN_LEARN_NETNS_DIR=" + folder.Path() + " " + self +
                   " --gtest_filter=" + info->test_suite_name() + "." + info->name();
        // A machine that allows no user or network namespaces cannot run this test at all.
        if (std::system("unshare -rn true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "network namespaces are not available here";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(0, WEXITSTATUS(status)) << command;
        return;
    }

    LogCapture log;
    ZRN_MessageZov::RegisterFactoryRows();
    ZRN_RegisterCameraClasses();
    ZRN_MessageSequenceUnsupported::Register();
    ZRN_Clock::SetScale(10);
    const std::string portFile = std::string(inner) + "/port", journal = std::string(inner) + "/journal";
    int port = 0;
    for (int i = 0; i < 1000 && port == 0; ++i) {
        std::ifstream in(portFile);
        if (!(in >> port)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(port, 0);

    ZRN_Address address;
    ASSERT_EQ(ZRN_STATUS_OK, address.Parse(L"10.77.0.255:" + std::to_wstring(port)));
    address.SetBroadcast(true);
    ZRN_LearnDevice device;
    ASSERT_EQ(ZRN_STATUS_OK, device.Set(address, 0, 0, L"Ethernet", 0, 0, 0));
    ZRN_LearnDeviceList list;
    list.AddDevice(device);
    list.SetBroadcast(1);
    Root root;
    auto* learn = new ZRN_MessageSequenceLearn;
    learn->SetDevices(list);
    root.Start(learn);
    ASSERT_EQ(ZRN_STATUS_OK, root.Wait());
    std::set<std::wstring> names;
    while (ZRN_Camera* camera = learn->TakeFoundCamera()) {
        names.insert(camera->GetDeviceProperties()->GetDeviceName());
        EXPECT_EQ(9, camera->GetModelType());
        delete camera;
    }
    EXPECT_EQ(7u, names.size());
    // Two passes: the first answered by 2 to 5, the second by 6 to 8 alone.
    std::ifstream in(journal);
    std::map<int, std::set<int>> answersBySequence;
    int n = 0, seq = 0;
    while (in >> n >> seq) answersBySequence[seq].insert(n);
    ASSERT_EQ(2u, answersBySequence.size());
    EXPECT_EQ((std::set<int>{2, 3, 4, 5}), answersBySequence.begin()->second);
    EXPECT_EQ((std::set<int>{6, 7, 8}), answersBySequence.rbegin()->second);
    EXPECT_EQ(1u, log.Count(L"LearnLink found 7 devices on link"));
    root.Release();
    ZRN_Clock::Reset();
}

}  // namespace
