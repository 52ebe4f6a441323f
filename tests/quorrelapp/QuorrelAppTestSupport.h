#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <fstream>
#include <memory>
#include <string>
#include "ComponentHost.h"
#include "QuorrelApp.h"
#include "platform/ui/Resources.h"
#include "quorrel/ShellTestSupport.h"
#include "support/PeerProcess.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"

// A session bus of the test's own: dbus-daemon on a socket in a temporary folder, with the
// standard service folders of its environment (so $XDG_DATA_HOME/dbus-1/services counts).
class PrivateBus {
public:
    bool Start() {
        const std::string config = m_dir.Path() + "/session.conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                 "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:path="
                              << m_dir.Path()
                              << "/bus</listen><standard_session_servicedirs/>"
                                 "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        if (!m_daemon.Start({"dbus-daemon", "--nofork", "--config-file=" + config}, 300)) return false;
        for (int i = 0; i < 500; ++i) {
            if (access((m_dir.Path() + "/bus").c_str(), F_OK) == 0) return true;
            usleep(10000);
        }
        return false;
    }
    std::string Address() const { return "unix:path=" + m_dir.Path() + "/bus"; }

private:
    TempFolder m_dir;
    PeerProcess m_daemon;
};

// The process's session bus, started once before the first use of the bus by Qt.
inline const std::string& ProcessBusAddress() {
    static std::string address = [] {
        static PrivateBus bus;
        if (!bus.Start()) return std::string();
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
        return bus.Address();
    }();
    return address;
}

// Runs a program while the test's event loop keeps serving (an in-process service answers it);
// answers its exit code (-1 on its time-out) and what it printed.
inline int RunServing(const QStringList& command, std::string& output, int timeoutMs = 30000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.front(), command.mid(1));
    if (!process.waitForStarted(10000)) return -1;
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        output = "time-out";
        return -1;
    }
    output = process.readAll().toStdString();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Runs the event loop until the condition holds (true) or the time is up (false).
template <class Condition>
bool WaitFor(Condition condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// dbus-send to the controller's object on the bus given.
inline QStringList DBusSend(const std::string& address, const char* method, const QStringList& arguments) {
    QStringList command = {QStringLiteral("timeout"), QStringLiteral("30"), QStringLiteral("dbus-send"),
                           QStringLiteral("--bus=") + QString::fromStdString(address), QStringLiteral("--print-reply"),
                           QStringLiteral("--dest=ZOV.Quorrel.v27"), QStringLiteral("/ZOV/Quorrel"),
                           QStringLiteral("ZOV.IQuorrel.") + QLatin1String(method)};
    return command + arguments;
}

// The controller in this process: its resources, private configuration and data folders, the
// stand-in "Dialog_Status" panel, and the process's own session bus.
class QuorrelAppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ZrnTestApp();
        ASSERT_FALSE(ProcessBusAddress().empty());
        ASSERT_EQ(ZRN_STATUS_OK, m_resources.Load(QString::fromUtf8(ZRN_SOURCE_DIR "/quorrel/Quorrel.rc")));
        ZRN_Resources::Install(&m_resources);
        ZRN_ComponentHost::ClearRegistry();
        ZRN_ComponentHost::RegisterComponent({L"Dialog_Status", 131, &ShellTestComponent::Factory});
    }
    void TearDown() override {
        ZRN_ComponentHost::ClearRegistry();
        ZRN_Resources::Install(nullptr);
    }
    std::unique_ptr<ZRN_QuorrelApp> Start(const QStringList& arguments = {QStringLiteral("quorrel")}) {
        auto app = std::make_unique<ZRN_QuorrelApp>();
        app->SetArguments(arguments);
        EXPECT_TRUE(app->InitInstance());
        return app;
    }

    TempFolder m_home;
    ScopedEnv m_data{"XDG_DATA_HOME", (m_home.Path() + "/data").c_str()};
    ScopedEnv m_config{"XDG_CONFIG_HOME", (m_home.Path() + "/config").c_str()};
    ZRN_Resources m_resources;
};
