// Another program connects the controller to a camera over the session bus (SelectDevice): the
// built program as a process on a bus of the test's own, the controller in this process after a
// launch that failed, and a second controller that finds the bus name owned.
#include <gtest/gtest.h>
#include <QDBusConnection>
#include <signal.h>
#include <chrono>
#include <memory>
#include <thread>
#include "QuorrelE2eSupport.h"
#include "app/QuorrelAutomation.h"
#include "cohu/CohuFarCamera.h"
#include "ntcip/NtcipTestSupport.h"
#include "pelcod/PelcoDFarCamera.h"
#include "support/CommandOutput.h"
#include "support/PeerProcess.h"
#include "support/SilentUdpCamera.h"
#include "xml/SettingsQuorrel.h"
#include "zov/ZovTestSupport.h"

namespace {

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The built program, started as a user's desktop starts it once the layout question has been
// answered, on a bus of the test's own; the test is only its client. What the user sees is read
// off the display (the window title) and from the program's log file.
class SelectDeviceE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ZrnTestApp();
        ASSERT_TRUE(m_bus.Start());
        ASSERT_TRUE(m_pty.Start());
        // The profile as the first start leaves it when the user picks the factory layout, with
        // the pty's end named COM9 as a stored file names a serial link.
        {
            ScopedEnv config("XDG_CONFIG_HOME", (m_home.Path() + "/config").c_str());
            ZRN_QuorrelProgram profile;
            ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
            profile.InitRegistry(settings, 0);
            settings.m_showDefaultUISelector.Set(0);
            settings.m_serialLinks.Value() = {L"COM9=" + m_pty.WideA()};
            ASSERT_EQ(ZRN_STATUS_OK, settings.Save());
            profile.ExitInstance();
        }
        const char* display = getenv("DISPLAY");
        std::vector<std::string> command = {"env", "XDG_CONFIG_HOME=" + m_home.Path() + "/config",
                                            "XDG_DATA_HOME=" + m_home.Path() + "/data",
                                            "DBUS_SESSION_BUS_ADDRESS=" + m_bus.Address(),
                                            std::string("QT_QPA_PLATFORM=") + (display ? "xcb" : "offscreen"),
                                            ZRN_QUORREL_PROGRAM};
        ASSERT_TRUE(m_program.Start(command, 120));
        // Up once it answers on the bus.
        std::string output;
        bool up = false;
        for (int i = 0; i < 200 && !up; ++i) {
            up = RunServing(DBusSend(m_bus.Address(), "ActivateWindow", {QStringLiteral("int32:0")}), output) == 0;
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(up) << output;
    }
    void TearDown() override { m_program.Stop(); }

    // The log file's pages, oldest first.
    std::string Log() const { return ProgramLogText(m_home.Path() + "/data/ZOV"); }
    // The names of the windows on the display.
    static std::string WindowNames() {
        CommandOutput out;
        out.Run({"xwininfo", "-root", "-tree"}, 10);
        return out.text;
    }
    bool WaitOpened(size_t opensBefore) {
        for (int i = 0; i < 400; ++i) {
            if (Occurrences(Log(), "Open camera succeeded.  Finished reading camera state.") > opensBefore) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    TempFolder m_home;
    PrivateBus m_bus;
    SocatPtyPair m_pty;
    PeerProcess m_program;
};

TEST_F(SelectDeviceE2e, TheProgramOpensEachCameraItIsAskedFor) {
    zovtest::FarZovCamera zov;
    ASSERT_TRUE(zov.Start({"--item", "16=s:Gate camera", "--item", "1=9", "--item", "114=s:00-11-22-33-44-55",
                                         "--item", "102=s:2.7.0.r 2014/09/24 00:00:00"}));
    pelcodtest::FarCamera pelco;
    ASSERT_TRUE(pelco.StartUdp());
    cohutest::FarCamera cohu;
    ASSERT_TRUE(cohu.StartSerial(m_pty.B()));
    ntciptest::Snmpd ntcip;
    ASSERT_TRUE(ntcip.Start(ntciptest::CameraAgentObjects()));
    struct Case {
        const char* name;
        QStringList arguments;
        std::string title;  // the window title's bracket
        std::function<size_t()> taken;  // requests the far camera took (none for snmpd, which keeps no count)
    } cases[] = {
        {"maker's protocol", SelectArguments(0, L"127.0.0.1:" + std::to_wstring(zov.Port())),
         "(127.0.0.1:" + std::to_string(zov.Port()) + " ZOV/UDP)", [&] { return zov.Journal().size(); }},
        {"Pelco-D", SelectArguments(3, L"127.0.0.1:" + std::to_wstring(pelco.Port())),
         "(127.0.0.1:" + std::to_string(pelco.Port()) + " Pelco D/UDP)", [&] { return pelco.Frames().size(); }},
        {"Cohu", SelectArguments(6, L"1", 2, QStringLiteral("COM9")), " Cohu/Serial)", [&] { return cohu.Frames().size(); }},
        {"NTCIP", SelectArguments(4, L"127.0.0.1:" + std::to_wstring(ntcip.Port())),
         "(127.0.0.1:" + std::to_string(ntcip.Port()) + " NTCIP/UDP)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t opens = Occurrences(Log(), "Open camera succeeded.  Finished reading camera state.");
        ASSERT_EQ("", CallError(m_bus.Address(), c.arguments));
        ASSERT_TRUE(WaitOpened(opens)) << Log();
        // More than the learn's probe: the camera was read.
        if (c.taken) {
            EXPECT_GT(c.taken(), 2u);
        }
        if (getenv("DISPLAY")) {
            bool titled = false;
            for (int i = 0; i < 100 && !titled; ++i) {
                const std::string names = WindowNames();
                titled = names.find("\"ZOV Quorrel -- ") != std::string::npos && names.find(c.title) != std::string::npos;
                if (!titled) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            EXPECT_TRUE(titled) << WindowNames();
        }
    }
}

// The controller in this process after a launch that failed: the next launch connects, whether
// the failed one came while no camera was connected (the Connection panel shows and reports it)
// or while one was (the connected layout has no Connection panel).
class FailedLaunchE2e : public QuorrelE2eFixture {
protected:
    std::string Select(int protocol, const std::wstring& address) {
        return CallError(ProcessBusAddress(), SelectArguments(protocol, address));
    }
};

TEST_F(FailedLaunchE2e, AFailedLaunchThenAGoodOneConnects) {
    pelcodtest::FarCamera good;
    ASSERT_TRUE(good.StartUdp());
    SilentUdpCamera silent;
    ASSERT_GT(silent.port, 0);
    StartProgram();
    const std::wstring goodAddress = L"127.0.0.1:" + std::to_wstring(good.Port());
    const std::wstring silentAddress = L"127.0.0.1:" + std::to_wstring(silent.port);

    // No camera yet: the launch times out; the Connection panel tells the user.
    ASSERT_EQ("", Select(3, silentAddress));
    ASSERT_TRUE(Until([&] { return !Model()->IsConnectPending(); }, 30000)) << "the failed launch stays pending";
    EXPECT_TRUE(Until([&] { return !m_boxes->Texts().empty(); }, 5000));
    ASSERT_EQ("", Select(3, goodAddress));
    ExpectOpen(goodAddress + L" Pelco D/UDP");

    // Connected, with the factory layout: a launch that times out, then a good one.
    ASSERT_EQ("", Select(3, silentAddress));
    ASSERT_TRUE(Until([&] { return !Model()->IsConnectPending(); }, 30000)) << "the failed launch stays pending";
    ASSERT_EQ("", Select(3, goodAddress));
    ExpectOpen(goodAddress + L" Pelco D/UDP");
}

// A second controller on the bus: the first (a connection of the test that owns the controller's
// bus name, as a controller does) keeps the name, and this one runs without automation. Its log
// names the bus name it could not own and why (the bus answers such a request without an error).
class SecondControllerE2e : public QuorrelE2eFixture {
protected:
    void SetUp() override {
        QuorrelE2eFixture::SetUp();
        m_first = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kFirst));
    }
    void TearDown() override {
        QuorrelE2eFixture::TearDown();
        if (m_first && m_first->isConnected()) m_first->unregisterService(QString::fromLatin1(ZRN_QUORREL_BUS_NAME));
        m_first.reset();
        QDBusConnection::disconnectFromBus(kFirst);
    }
    static inline const QString kFirst = QStringLiteral("zrn-first-controller");
    std::unique_ptr<QDBusConnection> m_first;
};

TEST_F(SecondControllerE2e, ItsLogNamesTheBusNameItCannotOwnAndWhy) {
    ASSERT_TRUE(m_first->isConnected());
    ASSERT_TRUE(m_first->registerService(QString::fromLatin1(ZRN_QUORREL_BUS_NAME)));
    StartProgram();
    const std::wstring line = L"Automation - Cannot own the bus name " +
                              QString::fromLatin1(ZRN_QUORREL_BUS_NAME).toStdWString() + L": connection " +
                              m_first->baseService().toStdWString() + L" owns it";
    EXPECT_TRUE(Until([&] { return LogCount(L"Automation - Cannot own the bus name") > 0; }, 15000));
    EXPECT_EQ(1u, LogCount(line)) << QString::fromStdWString(line).toStdString();
}

}  // namespace
