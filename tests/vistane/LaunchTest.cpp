// Launching the controller over the session bus, against a stand-in service that the test starts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <string>
#include "comm/Address.h"
#include "core/TextUtf.h"
#include "display/ConfigDisplay.h"
#include "display/VistaneDoc.h"
#include "rtsp/PeerProcess.h"
#include "support/UIHooksRecorder.h"
#include "vistane/VistaneTestSupport.h"

namespace {
struct HostCase {
    const wchar_t* url;
    bool ok;
    const wchar_t* address;
};
const HostCase kHosts[] = {
    {L"rtsp://user:pw@10.1.2.3:8554/cvVideo", true, L"10.1.2.3"},
    {L"rtsp://10.1.2.3/stream", true, L"10.1.2.3"},
    {L"RTSP://10.1.2.3:554", true, L"10.1.2.3"},
    {L"rtsp://camera.example/stream", false, L""},
    {L"/srv/video/clip.mp4", false, L""},
    {L"C:\\video\\clip.mp4", false, L""},
    {L"rtsp://user@/x", false, L""},
};

TEST(LaunchAddress, TheCameraIsTheUrlsIPv4Host) {
    for (const HostCase& c : kHosts) {
        ZRN_Address address;
        const ZRN_Status st = CVistaneDoc::GetUrlHostAddress(c.url, address);
        EXPECT_EQ(st == ZRN_STATUS_OK, c.ok) << c.url;
        if (c.ok) {
            EXPECT_EQ(address.GetText(), c.address) << c.url;
        }
    }
    ZRN_Address none;
    EXPECT_EQ(CVistaneDoc::GetUrlHostAddress(L"", none), ZRN_STATUS_OK);
    EXPECT_EQ(none.GetType(), ZRN_Address::ZRN_ADDRESS_TYPE_NONE);
}

const char kService[] = "ZOV.Quorrel.v27";

bool ServiceOwned() {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(QString::fromLatin1(kService)).value();
}

// The stand-in controller in the mode given, owning the bus name.
class StandIn {
public:
    explicit StandIn(const std::string& mode) {
        started = peer.Start({"/usr/bin/python3", std::string(ZRN_SOURCE_DIR) + "/tests/vistane/peers/ControllerStandIn.py",
                              "--mode", mode});
        ready = started && peer.ReadLine(20000) == "ready";
    }
    ~StandIn() {
        peer.Stop();
        Until([] { return !ServiceOwned(); }, 5000);
    }
    PeerProcess peer;
    bool started = false, ready = false;
};

class LaunchControllerPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ZrnTestApp();
        if (!getenv("DBUS_SESSION_BUS_ADDRESS") || !QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "needs the private session bus of the test run";
        ConfigDisplay::SetElementUrl(0, 0, doc.GetView(), L"rtsp://user:pw@127.0.0.1:8554/cvVideo");
        ConfigDisplay::SetElementUrl(1, 0, doc.GetView(), L"rtsp://127.0.0.1/stream");
        ConfigDisplay::SetElementUrl(0, 1, doc.GetView(), L"rtsp://camera.example/stream");
    }
    VistaneResources res;
    UIHooksRecorder hooks;
    CVistaneDoc doc;
};

struct ModeCase {
    const char* mode;
    int box;  // the string shown, 0 for none
    const wchar_t* detail;
};

TEST_F(LaunchControllerPeer, SelectDeviceThenActivateWindowAndTheErrorsBox) {
    const ModeCase cases[] = {{"ok", 0, L""},
                              {"busy", 103, L""},
                              {"invalid", 104, L"The address is not valid"},
                              {"other", 102, L"ZOV.Quorrel.Error.Strange - Something else"}};
    for (const ModeCase& c : cases) {
        StandIn standIn(c.mode);
        ASSERT_TRUE(standIn.ready) << c.mode;
        hooks.boxes.clear();
        EXPECT_EQ(doc.LaunchController(0, 0), ZRN_STATUS_OK) << c.mode;
        EXPECT_EQ(standIn.peer.ReadLine(10000), "SelectDevice 4 0 Ethernet 127.0.0.1:55000") << c.mode;
        // Refused requests still bring the controller to the front; other failures do not call it.
        EXPECT_EQ(standIn.peer.ReadLine(c.box == 102 ? 300 : 10000), c.box == 102 ? "" : "ActivateWindow 0") << c.mode;
        if (c.box == 0) {
            EXPECT_TRUE(hooks.boxes.empty()) << c.mode;
            continue;
        }
        ASSERT_EQ(hooks.boxes.size(), 1u) << c.mode;
        std::wstring expected = res.resources.GetString(c.box);
        if (c.box == 104)
            expected.replace(expected.find(L"%s"), 2, c.detail);
        else
            expected += c.detail;
        EXPECT_EQ(hooks.boxes[0].text, expected) << c.mode;
    }
}

TEST_F(LaunchControllerPeer, UrlWithoutPortLaunchesAndAHostNameDoesNot) {
    StandIn standIn("ok");
    ASSERT_TRUE(standIn.ready);
    EXPECT_EQ(doc.LaunchController(1, 0), ZRN_STATUS_OK);
    EXPECT_EQ(standIn.peer.ReadLine(10000), "SelectDevice 4 0 Ethernet 127.0.0.1:55000");
    EXPECT_NE(doc.LaunchController(0, 1), ZRN_STATUS_OK);
    ASSERT_EQ(hooks.boxes.size(), 1u);
    EXPECT_EQ(hooks.boxes[0].text.rfind(L"An error occurred while determining the device address:\n\n", 0), 0u);
    // A cell without URL does nothing.
    EXPECT_EQ(doc.LaunchController(1, 1), ZRN_STATUS_OK);
    EXPECT_EQ(hooks.boxes.size(), 1u);
}

TEST_F(LaunchControllerPeer, NoActivatableServiceShowsTheRegistrationBox) {
    ASSERT_FALSE(ServiceOwned());
    EXPECT_EQ(doc.LaunchController(0, 0), ZRN_STATUS_OK);
    ASSERT_EQ(hooks.boxes.size(), 1u);
    EXPECT_EQ(hooks.boxes[0].text, res.resources.GetString(101));
}
}  // namespace
