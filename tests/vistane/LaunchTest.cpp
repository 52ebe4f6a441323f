// Launching the controller over the session bus, against a stand-in service that the test starts.
#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <string>
#include <vector>
#include "comm/Address.h"
#include "core/TextUtf.h"
#include "display/ConfigDisplay.h"
#include "display/ControllerBus.h"
#include "display/VistaneDoc.h"
#include "platform/ui/UIHooks.h"
#include "rtsp/PipedPeerProcess.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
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
    // The user information ends where the streaming client ends it, whatever the password holds.
    {L"rtsp://viewer:pa/ss@10.0.0.5:8554/h264", true, L"10.0.0.5"},
    {L"rtsp://admin:Se?cret@10.0.0.6/live", true, L"10.0.0.6"},
    {L"rtsp://admin:Se#cr@et@10.0.0.7/live", true, L"10.0.0.7"},
    {L"rtsp://10.0.0.8/live@main", true, L"10.0.0.8"},
    {L"rtsp://[::1]:8554/a", false, L""},
    // An '@' in the path leaves the host where RFC 3986 reads it, another address behind it too.
    {L"rtsp://viewer:secret@10.0.0.5:8554/live@10.0.0.9:554", true, L"10.0.0.5"},
    {L"rtsp://camera:8554/live@10.0.0.9", false, L""},
    {L"rtsp://10.0.0.5:8554/live@10.0.0.9", true, L"10.0.0.5"},
    {L"rtsp://viewer:pa/ss@10.0.0.5:8554/live@10.0.0.9", false, L""},
    // So does an empty port, the default one; "name:" alone before such a path is refused.
    {L"rtsp://admin:secret@10.0.0.5:/live@10.0.0.9", true, L"10.0.0.5"},
    {L"rtsp://viewer@10.0.0.5:/live@10.0.0.9:8555", true, L"10.0.0.5"},
    {L"rtsp://10.0.0.5:/live", true, L"10.0.0.5"},
    {L"rtsp://10.0.0.5:/live@10.0.0.9", false, L""},
    {L"rtsp://viewer:pa/ss@10.0.0.5:/live@10.0.0.9", false, L""},
    // Only an RTSP stream comes from a camera: the display opens any other text as a file.
    {L"http://10.1.2.3/clip.mp4", false, L""},
    {L"file:///srv/video/clip.mp4", false, L""},
    {L"rtsp://COM3/live", false, L""},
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

// A cell that gives no camera address: the box says why in the program's words (and names no status
// and no password), and nothing is asked of the controller.
TEST(LaunchAddressBoxGui, TheBoxSaysWhyTheCellGivesNoCameraAddress) {
    ZrnTestApp();
    VistaneResources res;
    UIHooksRecorder hooks;
    CVistaneDoc doc;
    const struct {
        const wchar_t* url;
        int reason;  // the string that says why
        const wchar_t* detail;
    } cases[] = {
        {L"/srv/video/clip.mp4", 105, L""},
        {L"file:///srv/video/clip.mp4", 105, L""},
        {L"C:\\video\\clip.mp4", 105, L""},
        {L"http://10.1.2.3/clip.mp4", 106, L""},
        {L"rtsp://[::1]:8554/a", 107, L""},
        {L"rtsp://viewer:Kq7-Vx3@[fe80::1]:8554/a", 107, L""},
        {L"rtsp://camera.invalid/stream", 108, L"camera.invalid"},
        {L"rtsp://viewer:Kq7-Vx3@camera.invalid:8554/h264", 108, L"camera.invalid"},
        {L"rtsp://camera:8554/live@10.0.0.9", 108, L"camera"},
        {L"rtsp://viewer:Kq7-Vx3@127.0.0.1:70000/h264", 109, L"the port 70000 lies outside 1 to 65535"},
        {L"rtsp://viewer:/Kq7-Vx3@127.0.0.1:/live@127.0.0.2", 109,
         L"the ':' before its path may end an empty port or begin a password: leave out the ':' of an empty port, or "
         L"write each '/', '?', '#' and '@' of a password as %2F, %3F, %23 and %40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ZRN_WideToUtf8(c.url));
        ConfigDisplay::SetElementUrl(0, 0, doc.GetView(), c.url);
        hooks.boxes.clear();
        EXPECT_NE(doc.LaunchController(0, 0), ZRN_STATUS_OK);
        ASSERT_EQ(hooks.boxes.size(), 1u);
        std::wstring why = res.resources.GetString(c.reason);
        ASSERT_FALSE(why.empty());
        const size_t at = why.find(L"%s");
        if (at != std::wstring::npos) why.replace(at, 2, c.detail);
        EXPECT_EQ(hooks.boxes[0].text, L"An error occurred while determining the device address:\n\n" + why);
        EXPECT_EQ(hooks.boxes[0].text.find(L"ZRN_STATUS"), std::wstring::npos);
        EXPECT_EQ(hooks.boxes[0].text.find(L"Kq7"), std::wstring::npos);
    }
}

const char kService[] = "ZOV.Quorrel.v27";
const char kConnection[] = "vistane-launch-test";

// A bus daemon of the test's own, whose activation files come from a folder of the test, so that
// no other program's service or activation file takes part.
class PrivateBus {
public:
    PrivateBus() {
        const std::string config = folder.Path() + "/bus.conf";
        QDir().mkpath(QString::fromStdString(folder.Path() + "/services"));
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:tmpdir=" << folder.Path()
                              << "</listen><servicedir>" << folder.Path() << "/services</servicedir>"
                              << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              << "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>";
        if (!daemon.Start({"/usr/bin/dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"})) return;
        address = daemon.ReadLine(20000);
        if (address.empty()) return;
        connected = QDBusConnection::connectToBus(QString::fromStdString(address), QString::fromLatin1(kConnection)).isConnected();
        if (connected) ZRN_ControllerBus::UseConnection(QString::fromLatin1(kConnection));
    }
    ~PrivateBus() {
        ZRN_ControllerBus::UseConnection(QString());
        QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnection));
        daemon.Stop();
    }
    bool Owned() const {
        return QDBusConnection(QString::fromLatin1(kConnection)).interface()->isServiceRegistered(QString::fromLatin1(kService)).value();
    }
    TempFolder folder;
    PipedPeerProcess daemon;
    std::string address;
    bool connected = false;
};

// The stand-in controller in the mode given, owning the bus name on the bus given.
class StandIn {
public:
    StandIn(const PrivateBus& bus, const std::string& mode) : m_bus(bus) {
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str());
        started = peer.Start({"/usr/bin/python3", std::string(ZRN_SOURCE_DIR) + "/tests/vistane/peers/ControllerStandIn.py",
                              "--mode", mode});
        ready = started && peer.ReadLine(20000) == "ready";
    }
    ~StandIn() {
        peer.Stop();
        Until([this] { return !m_bus.Owned(); }, 5000);
    }
    PipedPeerProcess peer;
    bool started = false, ready = false;

private:
    const PrivateBus& m_bus;
};

class LaunchControllerPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ZrnTestApp();
        ASSERT_TRUE(bus.connected) << "the test's bus daemon did not start";
        ConfigDisplay::SetElementUrl(0, 0, doc.GetView(), L"rtsp://user:pw@127.0.0.1:8554/cvVideo");
        ConfigDisplay::SetElementUrl(1, 0, doc.GetView(), L"rtsp://127.0.0.1/stream");
        ConfigDisplay::SetElementUrl(0, 1, doc.GetView(), L"rtsp://camera.example/stream");
    }
    VistaneResources res;
    UIHooksRecorder hooks;
    PrivateBus bus;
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
        StandIn standIn(bus, c.mode);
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
    StandIn standIn(bus, "ok");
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
    ASSERT_FALSE(bus.Owned());
    EXPECT_EQ(doc.LaunchController(0, 0), ZRN_STATUS_OK);
    ASSERT_EQ(hooks.boxes.size(), 1u);
    EXPECT_EQ(hooks.boxes[0].text, res.resources.GetString(101));
    EXPECT_EQ(hooks.boxes[0].helpPage, L"vistane.htm");
}

// The box of a controller that is not registered says that F1 tells more: F1 in the box, shown as
// the program shows it, opens the program's help page, which tells how to register it.
TEST(LaunchRegistrationBoxGui, F1InTheBoxOpensTheProgramsHelpPage) {
    ZrnTestApp();
    VistaneResources res;
    PrivateBus bus;
    ASSERT_TRUE(bus.connected) << "the test's bus daemon did not start";
    CVistaneDoc doc;
    ConfigDisplay::SetElementUrl(0, 0, doc.GetView(), L"rtsp://127.0.0.1:8554/cvVideo");
    std::vector<std::wstring> pages;
    ZRN_UIHooks::SetHelpHandler([&pages](const std::wstring& page) {
        pages.push_back(page);
        return true;
    });
    std::wstring shown;
    QTimer boxWatch;
    boxWatch.setInterval(20);
    QObject::connect(&boxWatch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        boxWatch.stop();
        shown = box->text().toStdWString();
        // F1 goes where the keys of the box go: to its button that has the focus.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_F1);
        box->button(QMessageBox::Ok)->click();
    });
    boxWatch.start();
    EXPECT_EQ(doc.LaunchController(0, 0), ZRN_STATUS_OK);
    boxWatch.stop();
    ZRN_UIHooks::SetHelpHandler(nullptr);
    EXPECT_EQ(shown, res.resources.GetString(101));
    EXPECT_EQ(pages, std::vector<std::wstring>{L"vistane.htm"});
}
}  // namespace
