// The application model: camera records, the connected camera, learning, links and recent devices.
#include <sys/stat.h>
#include <filesystem>
#include "ModelTestSupport.h"
#include "VideoSceneEdit.h"
#include "app/ModelApplicationEvent.h"
#include "camera/DeveloperTestThread.h"
#include "core/Clock.h"
#include "cameras/LearnDeviceList.h"
#include "comm/UrlDevice.h"
#include "platform/os/SerialPort.h"
#include <chrono>
#include <thread>
#include "rtsp/PipedPeerProcess.h"

namespace {

// Two pseudo terminals joined by socat, reached through links in the folder given.
class PtyPair {
public:
    // Runs socat under a limit of 60 seconds, so that it ends by itself even if the test dies. It
    // then looks for both links up to 500 times, 10 ms apart, about five seconds, and returns
    // false if the process does not start or a link does not appear.
    bool Start(const std::string& a, const std::string& b) {
        m_a = a;
        if (!m_process.Start({"/usr/bin/timeout", "60", "socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b}))
            return false;
        for (int i = 0; i < 500; ++i) {
            struct stat sa {}, sb {};
            // stat follows links, so a link whose terminal is not there yet does not count.
            if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    const std::string& A() const { return m_a; }

private:
    PipedPeerProcess m_process;
    std::string m_a;
};

struct TokenCase {
    const char* name;
    bool second;          // begin a second transfer while the first holds its token
    int endWith;          // 0 the token, 1 another token
    // Also decides what is checked afterwards: on success the record must be free again, on
    // failure it must still hold the transfer.
    ZRN_Status endStatus;
};

class ModelRecordTransfer : public testing::TestWithParam<TokenCase> {};

}  // namespace

TEST_P(ModelRecordTransfer, TokensAreHeldOneAtATime) {
    const TokenCase& c = GetParam();
    ZRN_ModelCameraRecord record(L"x");
    const uint32_t token = record.BeginTransfer(5, 1);
    ASSERT_NE(token, 0u);
    // The upper 16 bits carry the first argument of BeginTransfer. With 5 there and a low part of
    // 5, the token would be 5 * 65536 + 5 = 327685. The check of the low part looks at 15 bits
    // only and expects at least 5.
    EXPECT_EQ(token >> 16, 5u);
    EXPECT_GE(token & 0x7FFFu, 5u);
    if (c.second) {
        // Zero is the answer of a refused begin, which is why the first token was asserted to be
        // nonzero.
        EXPECT_EQ(record.BeginTransfer(6, 0), 0u);
        EXPECT_EQ(record.GetToken(), token);
    }
    // Adding one changes the low part only, so this token has the right type but is not the one
    // held.
    uint32_t ref = c.endWith == 0 ? token : token + 1;
    EXPECT_EQ(record.EndTransfer(ref), c.endStatus);
    EXPECT_EQ(record.HasTransfer(), c.endStatus != ZRN_STATUS_OK);
    if (c.endStatus == ZRN_STATUS_OK) {
        // The token is passed by reference and cleared on success. The direction goes to -1, apart
        // from the 0 and 1 that the tests begin transfers with.
        EXPECT_EQ(ref, 0u);
        EXPECT_EQ(record.GetTransferState().m_direction, -1);
    }
}

// The second case ends with the first token, which shows that the refused attempt did not disturb
// the transfer that was running.
INSTANTIATE_TEST_SUITE_P(Cases, ModelRecordTransfer,
                         testing::Values(TokenCase{"Ends", false, 0, ZRN_STATUS_OK},
                                         TokenCase{"SecondRefused", true, 0, ZRN_STATUS_OK},
                                         TokenCase{"OtherTokenRefused", false, 1, ZRN_STATUS_INVALID_CALL}),
                         [](const testing::TestParamInfo<TokenCase>& info) { return info.param.name; });

// The flag selects the way: true gives the token up, false takes it back. Each works only from the
// opposite state, so taking back before a release and releasing twice are both refused. The last
// call goes in with zero and comes out with the original token.
TEST(ModelRecord, ReleaseAndAdoptAndUsedSteps) {
    ZRN_ModelCameraRecord record(L"x");
    uint32_t token = record.BeginTransfer(6, 0);
    uint32_t ref = token;
    EXPECT_EQ(record.ReleaseTransfer(false, ref), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(record.ReleaseTransfer(true, ref), ZRN_STATUS_OK);
    EXPECT_EQ(ref, 0u);
    EXPECT_TRUE(record.IsTransferReleased());
    EXPECT_EQ(record.ReleaseTransfer(true, ref), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(record.ReleaseTransfer(false, ref), ZRN_STATUS_OK);
    EXPECT_EQ(ref, token);
}

TEST_F(ModelFixture, AddingACameraReplacesThePreviousWithItsRecordSceneAndQueuedTasks) {
    ZRN_Camera* first = MakeModelCamera();
    ASSERT_EQ(m_model->AddCamera(first), ZRN_STATUS_OK);
    ASSERT_EQ(m_model->SetCurrentCamera(first), ZRN_STATUS_OK);
    ZRN_VideoSceneEdit* scene = nullptr;
    ASSERT_EQ(m_model->CreateCameraScene(first, scene), ZRN_STATUS_OK);
    ZRN_VideoSceneEdit* again = nullptr;
    // The camera already has a scene, and a second one is refused as busy.
    EXPECT_EQ(m_model->CreateCameraScene(first, again), ZRN_STATUS_BUSY);

    ModelSink cameraSink;
    m_model->GetCameraEventSource()->Add(&cameraSink);
    ZRN_Camera* second = MakeModelCamera();
    // Queued reports: one of the first camera, and one of another source (the second camera's).
    std::thread worker([&] {
        // Both reports go through the first camera's callback from another thread, so they wait
        // for the dispatcher instead of being heard at once. They differ in the source they name
        // and in their number, which tells them apart below.
        first->GetCallback()->OnSettingChanged(first, 1);
        first->GetCallback()->OnSettingChanged(second, 2);
    });
    // Joined here so that both reports are queued before the camera is replaced.
    worker.join();
    // Removing the current camera announces it before the camera goes.
    m_sink.onSetting = [&](ZRN_ModelSettingEvent& e) {
        // The list still has its one camera while the event is heard, so listeners can react
        // before it is taken out.
        if (e.m_kind == 0) {
            EXPECT_EQ(m_model->GetCameraList().size(), 1u);
        }
    };
    // Drops what selecting the first camera announced, leaving only the event of its removal.
    m_sink.heard.clear();
    ASSERT_EQ(m_model->AddCamera(second), ZRN_STATUS_OK);
    EXPECT_EQ(m_sink.heard, std::vector<std::string>{"setting:0"});
    EXPECT_EQ(m_model->GetCurrentCamera(), nullptr);
    ASSERT_EQ(m_model->GetCameraList().size(), 1u);
    EXPECT_EQ(m_model->GetCameraList().front(), second);
    m_dispatcher.RunPending();
    // The report naming the first camera was discarded along with it. The one naming the second
    // survives, although it came through the first camera's callback.
    EXPECT_EQ(cameraSink.heard, std::vector<std::string>{"camera:2"});
    m_model->GetCameraEventSource()->Remove(&cameraSink);

    // The first camera is no longer in the list, so the model refuses its pointer, both here and
    // in the removal at the end.
    EXPECT_EQ(m_model->SetCurrentCamera(first), ZRN_STATUS_INVALID_PARAMETER);
    m_sink.heard.clear();
    EXPECT_EQ(m_model->SetCurrentCamera(second), ZRN_STATUS_OK);
    // Selecting the camera that is already current succeeds and is announced again, hence two
    // events.
    EXPECT_EQ(m_model->SetCurrentCamera(second), ZRN_STATUS_OK);
    EXPECT_EQ(m_sink.heard, (std::vector<std::string>{"setting:0", "setting:0"}));
    EXPECT_EQ(m_model->RemoveCamera(first), ZRN_STATUS_INVALID_PARAMETER);
}

namespace {
// A camera of the maker's line that notes, as its own part goes, how many developer tests still
// stand in the table.
class WatchedCorvane : public ZRN_CameraCorvane {
public:
    explicit WatchedCorvane(int32_t* testsLeft) : ZRN_CameraCorvane(0), m_testsLeft(testsLeft) {}
    // A derived destructor body runs before those of its bases, so the count is taken while the
    // ZRN_CameraCorvane part is still whole. The integer must outlive the camera.
    ~WatchedCorvane() override { *m_testsLeft = DeveloperTestThread::CountTests(); }

private:
    int32_t* m_testsLeft;
};
}  // namespace

TEST_F(ModelFixture, RemovingACameraEndsItsDeveloperTestsFirst) {
    // The scale is set on the class and not on one object, so it is reset after the removal to
    // keep it from reaching later tests.
    ZRN_Clock::SetScale(100);
    // A destructor that did not run would leave -1 here and fail the comparison with 0.
    int32_t testsLeft = -1;
    // The factory is installed only while the camera is constructed and taken out right after, so
    // it does not affect other cameras.
    ZRN_DeviceProperties::InstallFactory();
    auto* camera = new WatchedCorvane(&testsLeft);
    ZRN_IDeviceProperties::SetFactory(nullptr);
    ASSERT_EQ(m_model->AddCamera(camera), ZRN_STATUS_OK);
    ASSERT_EQ(m_model->SetCurrentCamera(camera), ZRN_STATUS_OK);
    ASSERT_EQ(camera->RunDeveloperTest(300), ZRN_STATUS_OK);
    // Waits for the test's own log line, so that the developer test is really running when the
    // camera is removed. Without this the removal could come before there was anything to end.
    ASSERT_TRUE(WaitFor([&] { return m_log.Count(L"This test Creates and runs a bunch of Presets") == 1; }, 10000));
    ASSERT_EQ(m_model->RemoveCamera(camera), ZRN_STATUS_OK);
    ZRN_Clock::Reset();
    EXPECT_EQ(testsLeft, 0) << "the test still stood while the camera was being destroyed";
    EXPECT_EQ(DeveloperTestThread::CountTests(), 0);
    // One exit line shows that the test thread ran to its own end.
    EXPECT_EQ(m_log.Count(L"===== Exiting TestThread_"), 1u);
}

TEST_F(ModelFixture, CloseQueryHonoursAVetoAndTheAnnouncementDoesNot) {
    struct Vetoing : ZRN_QuorrelModelAttachment {
        int32_t OnApplication(ZRN_ModelApplicationEvent& e) override {
            codes.push_back(e.m_code);
            // Vetoes the question and the announcement alike, to compare what each makes of it.
            e.m_veto = true;
            return 0;
        }
        std::vector<int32_t> codes;
    } sink;
    m_model->GetApplicationEventSource()->Add(&sink);
    EXPECT_FALSE(m_model->CanClose(true));
    EXPECT_FALSE(m_model->CanClose(false));  // vetoed, but it is only told
    // CanClose(true) sends code 0 and CanClose(false) sends code 1, and each reaches the sink
    // once.
    EXPECT_EQ(sink.codes, (std::vector<int32_t>{0, 1}));
    m_model->GetApplicationEventSource()->Remove(&sink);
}

TEST_F(ModelFixture, ConnectTakesExactlyOneRecordAndOneLearnAtATime) {
    ZRN_LearnDeviceList none;
    // An empty list is refused just like the list of two below, and neither attempt is announced.
    EXPECT_EQ(m_model->Connect(none, nullptr), ZRN_STATUS_INVALID_PARAMETER);
    ZRN_LearnDevice record;
    ZRN_Address address;
    ASSERT_EQ(address.Parse(L"127.0.0.1:9"), ZRN_STATUS_OK);
    ASSERT_EQ(record.Set(address, 3, 0, L"Ethernet", 0, 1, 0), ZRN_STATUS_OK);
    ZRN_LearnDeviceList two;
    two.AddDevice(record);
    // The same record twice still counts as two.
    two.AddDevice(record);
    EXPECT_EQ(m_model->Connect(two, nullptr), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(m_sink.heard.empty());

    ZRN_LearnDeviceList one;
    one.AddDevice(record);
    ASSERT_EQ(m_model->Connect(one, nullptr), ZRN_STATUS_OK);
    EXPECT_EQ(m_sink.heard, std::vector<std::string>{"setting:5"});
    EXPECT_TRUE(m_model->IsConnecting());
    EXPECT_TRUE(m_model->IsConnectPending());
    // While the first connect is pending, a second one is refused, and so is acknowledging it.
    // Stopping the learn clears the pending state, after which the acknowledgement is accepted; a
    // second stop finds nothing to stop.
    EXPECT_EQ(m_model->Connect(one, nullptr), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(m_model->AcknowledgeConnect(), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(m_model->StopLearn(), ZRN_STATUS_OK);
    EXPECT_FALSE(m_model->IsConnectPending());
    EXPECT_EQ(m_model->StopLearn(), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(m_model->AcknowledgeConnect(), ZRN_STATUS_OK);
}

namespace {

// Builds the text form of a device link from its parts. The address is widened character by
// character, which suits the plain ASCII addresses used here.
std::wstring Url(const wchar_t* link, const char* address, int32_t protocol, const wchar_t* mac) {
    ZRN_Address a;
    a.Parse(std::wstring(address, address + strlen(address)));
    ZRN_UrlDevice url;
    url.SetParts(protocol, 0, link, &a, 0, L"", mac, 0);
    return url.GetText();
}

struct RecentCase {
    const char* name;
    std::wstring older, newer;
    bool same;
};

class ModelRecentDevices : public testing::TestWithParam<RecentCase> {};

}  // namespace

// Checks the comparison and the list together: the newer entry comes to the front in both cases,
// and the older one disappears only if the two are the same device, leaving one entry instead of
// two.
TEST_P(ModelRecentDevices, OneEntryPerDevice) {
    const RecentCase& c = GetParam();
    EXPECT_EQ(ZRN_QuorrelModel::IsSameRecentDevice(c.older, c.newer), c.same);
    std::deque<std::wstring> list{c.older};
    ZRN_QuorrelModel::AddRecentDevice(list, c.newer);
    EXPECT_EQ(list.front(), c.newer);
    EXPECT_EQ(list.size(), c.same ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelRecentDevices,
    testing::Values(
        RecentCase{"SameAddressAndLink", Url(L"eth", "10.0.0.5:5000", 0, L""), Url(L"eth", "10.0.0.5:5000", 3, L""), true},
        RecentCase{"OtherAddress", Url(L"eth", "10.0.0.5:5000", 0, L""), Url(L"eth", "10.0.0.6:5000", 0, L""), false},
        RecentCase{"SameMacSameProtocol", Url(L"eth", "10.0.0.5:5000", 3, L"00-11-22-33-44-55"),
                   Url(L"eth", "10.0.0.9:6000", 3, L"00-11-22-33-44-55"), true},
        RecentCase{"SameMacSamePort", Url(L"eth", "10.0.0.5:5000", 3, L"00-11-22-33-44-55"),
                   Url(L"eth", "10.0.0.9:5000", 0, L"00-11-22-33-44-55"), true},
        RecentCase{"SameMacOtherPortAndProtocol", Url(L"eth", "10.0.0.5:5000", 3, L"00-11-22-33-44-55"),
                   Url(L"eth", "10.0.0.9:6000", 0, L"00-11-22-33-44-55"), false}),
    [](const testing::TestParamInfo<RecentCase>& info) { return info.param.name; });

TEST(ModelRecentDeviceList, KeepsAtMost64) {
    std::deque<std::wstring> list;
    for (int i = 0; i < 65; ++i) {
        const std::string address = "10.0.1." + std::to_string(i) + ":5000";
        ZRN_QuorrelModel::AddRecentDevice(list, Url(L"eth", address.c_str(), 0, L""));
    }
    ASSERT_EQ(list.size(), 64u);
    EXPECT_NE(list.back().find(L"10.0.1.1:"), std::wstring::npos);  // the oldest went
}

// Adds nothing to the fixture; it gives the test a suite name of its own.
class ModelLinksPeer : public ModelFixture {};

TEST_F(ModelLinksPeer, AreEthernetAndTheSerialPortsThatOpen) {
    const std::string sys = m_home.Path() + "/sys", dev = m_home.Path() + "/dev";
    std::filesystem::create_directories(sys);
    std::filesystem::create_directories(dev);
    // Points the search at folders inside the test's home, so the real ports of the machine play
    // no part. Both are still empty, which leaves Ethernet alone in the first result.
    m_model->SetSerialSearchFolders(ZRN_Utf8ToWide(sys), ZRN_Utf8ToWide(dev));
    ASSERT_EQ(m_model->RefreshLinks(), ZRN_STATUS_OK);
    std::deque<std::wstring> links;
    m_model->GetLinks(links);
    EXPECT_EQ(links, std::deque<std::wstring>{L"Ethernet"});

    PtyPair free, held;
    ASSERT_TRUE(free.Start(m_home.Path() + "/freeA", m_home.Path() + "/freeB"));
    ASSERT_TRUE(held.Start(m_home.Path() + "/heldA", m_home.Path() + "/heldB"));
    std::filesystem::create_directories(sys + "/ttyS9/device");  // a port with hardware behind it
    std::filesystem::create_directories(sys + "/ttyS8/device");
    std::filesystem::create_directories(sys + "/tty1");          // a console: no device
    std::filesystem::create_symlink(free.A(), dev + "/ttyS9");
    std::filesystem::create_symlink(held.A(), dev + "/ttyS8");
    // Leads to a terminal that exists, so the missing device folder is what keeps this entry out.
    std::filesystem::create_symlink(m_home.Path() + "/freeB", dev + "/tty1");
    ZRN_SerialPort other;
    // Keeps the terminal behind ttyS8 open during the refresh. That port has a device folder like
    // ttyS9, but it cannot be opened a second time and is left out.
    ASSERT_EQ(other.Open(ZRN_Utf8ToWide(held.A())), ZRN_STATUS_OK);
    ASSERT_EQ(m_model->RefreshLinks(), ZRN_STATUS_OK);
    m_model->GetLinks(links);
    // The list was filled before, and exactly two entries are expected, so GetLinks replaces the
    // old content instead of appending.
    EXPECT_EQ(links, (std::deque<std::wstring>{L"Ethernet", ZRN_Utf8ToWide(dev + "/ttyS9")}));

    // The second call finds the link already there: two found links and one added make three.
    m_model->AddLink(L"COM3");
    m_model->AddLink(L"COM3");
    m_model->GetLinks(links);
    EXPECT_EQ(links.size(), 3u);
}

TEST_F(ModelFixture, AddLinkPutsEthernetFirstWhateverItsCase) {
    m_model->AddLink(L"/dev/ttyUSB0");
    // Moves ahead of the serial port although it was added later. The next call differs only in
    // case, so it adds nothing and the first spelling stays.
    m_model->AddLink(L"ETHERNET");
    m_model->AddLink(L"Ethernet");
    std::deque<std::wstring> links;
    m_model->GetLinks(links);
    EXPECT_EQ(links, (std::deque<std::wstring>{L"ETHERNET", L"/dev/ttyUSB0"}));
}
