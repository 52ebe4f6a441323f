// Launching the real controller program, started by the bus from the activation file its own
// "-Register" wrote; its connection requests go to a camera that never answers.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QProcess>
#include <QWidget>
#include <fstream>
#include <string>
#include "core/TextUtf.h"
#include "display/ConfigDisplay.h"
#include "display/ControllerBus.h"
#include "display/SettingsVistane.h"
#include "display/VistaneDoc.h"
#include "rtsp/PipedPeerProcess.h"
#include "support/ActiveWindow.h"
#include "support/ScopedEnv.h"
#include "support/SilentUdpCamera.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "support/UIHooksRecorder.h"
#include "vistane/VistaneTestSupport.h"

namespace {
const char kConnection[] = "vistane-real-controller";

// The process id that owns the X input focus window (its _NET_WM_PID), 0 when unknown.
uint32_t FocusOwnerPid() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return 0;
    xcb_connection_t* c = x11->connection();
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!focus) return 0;
    const xcb_window_t window = focus->focus;
    free(focus);
    static const char kName[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr);
    if (!atom) return 0;
    const xcb_atom_t pidAtom = atom->atom;
    free(atom);
    xcb_get_property_reply_t* property =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    if (!property) return 0;
    uint32_t pid = 0;
    if (xcb_get_property_value_length(property) == 4) pid = *static_cast<uint32_t*>(xcb_get_property_value(property));
    free(property);
    return pid;
}

// A session bus of the test's own that activates services from the standard folders of its
// environment: $XDG_DATA_HOME/dbus-1/services of the test's temporary folder. The programs it
// starts inherit its environment (display, platform, data and configuration folders).
class ActivatingBus {
public:
    explicit ActivatingBus(const std::string& folder) {
        const std::string config = folder + "/session.conf";
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:tmpdir=" << folder
                              << "</listen><standard_session_servicedirs/>"
                                 "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>";
        if (!m_daemon.Start({"/usr/bin/timeout", "300", "/usr/bin/dbus-daemon", "--config-file=" + config, "--nofork",
                             "--print-address=1"}))
            return;
        const std::string address = m_daemon.ReadLine(20000);
        if (address.empty()) return;
        connected = QDBusConnection::connectToBus(QString::fromStdString(address), QString::fromLatin1(kConnection)).isConnected();
        if (connected) ZRN_ControllerBus::UseConnection(QString::fromLatin1(kConnection));
    }
    ~ActivatingBus() {
        // The activated controller outlives its bus: it is ended here by its process id.
        if (const uint32_t pid = ControllerPid()) kill(static_cast<pid_t>(pid), SIGKILL);
        ZRN_ControllerBus::UseConnection(QString());
        QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnection));
        m_daemon.Stop();
    }
    uint32_t ControllerPid() const {
        if (!connected) return 0;
        const QDBusReply<uint> pid =
            QDBusConnection(QString::fromLatin1(kConnection)).interface()->servicePid(ZRN_ControllerBus::SERVICE);
        return pid.isValid() ? pid.value() : 0;
    }
    bool connected = false;

private:
    PipedPeerProcess m_daemon;
};

class RealControllerScreenE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ZrnTestApp();
        ASSERT_GT(camera.port, 0);
        QProcess registration;
        registration.start(QStringLiteral("/usr/bin/timeout"),
                           {QStringLiteral("60"), QStringLiteral(ZRN_QUORREL_PROGRAM), QStringLiteral("-Register")});
        ASSERT_TRUE(registration.waitForFinished(70000));
        ASSERT_EQ(registration.exitCode(), 0) << registration.readAll().toStdString();
        bus = std::make_unique<ActivatingBus>(home.Path());
        ASSERT_TRUE(bus->connected) << "the test's bus daemon did not start";
        ASSERT_EQ(bus->ControllerPid(), 0u);
        port = ZRN_SettingsVistane::GetInstance().m_quorrelPort.Value();
        ZRN_SettingsVistane::GetInstance().m_quorrelPort.Value() = camera.port;
        ConfigDisplay::SetElementUrl(0, 0, doc.GetView(), L"rtsp://user:pw@127.0.0.1:8554/cvVideo");
    }
    void TearDown() override {
        bus.reset();
        ZRN_SettingsVistane::GetInstance().m_quorrelPort.Value() = port;
    }

    TempFolder home;
    ScopedEnv data{"XDG_DATA_HOME", (home.Path() + "/data").c_str()};
    ScopedEnv config{"XDG_CONFIG_HOME", (home.Path() + "/config").c_str()};
    // The started controller gets the bus's environment: the test's display, else offscreen.
    ScopedEnv platform{"QT_QPA_PLATFORM", getenv("DISPLAY") ? "xcb" : "offscreen"};
    SilentUdpCamera camera;
    std::unique_ptr<ActivatingBus> bus;
    int32_t port = 0;
    VistaneResources res;
    UIHooksRecorder hooks;
    CVistaneDoc doc;
};

// The controller started by the bus on an empty profile first asks its start-up layout question;
// while that modal question is open it answers busy: the launch shows the busy text and still
// brings the controller forward.
TEST_F(RealControllerScreenE2e, StartedByTheBusAndBusyItShowsTheBusyTextAndComesForward) {
    QWidget own;
    own.setGeometry(40, 40, 200, 100);
    own.show();
    const bool onX11 = ZrnOnX11() && MakeActiveWindow(&own);

    EXPECT_EQ(doc.LaunchController(0, 0), ZRN_STATUS_OK);
    const uint32_t pid = bus->ControllerPid();
    ASSERT_GT(pid, 0u) << "no controller owns the bus name";
    ASSERT_EQ(hooks.boxes.size(), 1u);
    EXPECT_EQ(hooks.boxes[0].text, res.resources.GetString(103));
    if (onX11) {
        EXPECT_TRUE(Until([&] { return FocusOwnerPid() == pid; }, 20000)) << "focus owner " << FocusOwnerPid();
    }
    // The same controller answers the next launch, which still brings it forward.
    if (onX11) {
        ASSERT_TRUE(MakeActiveWindow(&own));
    }
    hooks.boxes.clear();
    EXPECT_EQ(doc.LaunchController(0, 0), ZRN_STATUS_OK);
    ASSERT_EQ(hooks.boxes.size(), 1u);
    EXPECT_EQ(hooks.boxes[0].text, res.resources.GetString(103));
    if (onX11) {
        EXPECT_TRUE(Until([&] { return FocusOwnerPid() == pid; }, 20000)) << "focus owner " << FocusOwnerPid();
    }
    EXPECT_EQ(bus->ControllerPid(), pid);
}

// A controller whose profile already answered the start-up layout question takes the launch: no
// box, its connection to the cell's camera starts (the silent camera gets its first request) and
// its window comes forward.
TEST_F(RealControllerScreenE2e, ASettledControllerConnectsToTheCellsCameraAndComesForward) {
    QDir().mkpath(QString::fromStdString(home.Path() + "/config/ZOV"));
    std::ofstream(home.Path() + "/config/ZOV/ZOV Quorrel 2.7.conf")
        << "; ZOV settings profile\n\n[Settings]\n\"ShowDefaultUISelector\"=dword:00000000\n";
    QWidget own;
    own.setGeometry(40, 40, 200, 100);
    own.show();
    const bool onX11 = ZrnOnX11() && MakeActiveWindow(&own);

    EXPECT_EQ(doc.LaunchController(0, 0), ZRN_STATUS_OK);
    const uint32_t pid = bus->ControllerPid();
    ASSERT_GT(pid, 0u) << "no controller owns the bus name";
    EXPECT_TRUE(hooks.boxes.empty()) << (hooks.boxes.empty() ? std::string() : ZRN_WideToUtf8(hooks.boxes[0].text));
    EXPECT_TRUE(camera.WaitDatagram(20000)) << "the controller sent nothing to the cell's camera";
    if (onX11) {
        EXPECT_TRUE(Until([&] { return FocusOwnerPid() == pid; }, 20000)) << "focus owner " << FocusOwnerPid();
    }
}
}  // namespace
