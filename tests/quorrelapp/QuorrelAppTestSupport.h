#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include "QuorrelProgram.h"
#include "SelectUIDialog.h"
#include "core/LogFile.h"
#include "core/TextUtf.h"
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
        // The socket's file is there from its bind on; the bus answers once it listens.
        for (int i = 0; i < 500; ++i) {
            if (Answers()) return true;
            if (!m_daemon.IsRunning()) return false;
            usleep(10000);
        }
        return false;
    }
    std::string Address() const { return "unix:path=" + m_dir.Path() + "/bus"; }

private:
    // A connection to the bus's socket is accepted.
    bool Answers() const {
        const std::string path = m_dir.Path() + "/bus";
        sockaddr_un address{};
        if (path.size() >= sizeof address.sun_path) return false;
        address.sun_family = AF_UNIX;
        memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0) return false;
        const bool answers = connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(s);
        return answers;
    }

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

// Serves the events that are due, or sleeps until one comes, for at most 20 ms: the loops below
// check their condition and their time-out after each call, without keeping a core busy.
inline void ServeEventsBriefly() {
    QTimer wake;
    wake.start(20);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// The text of the built program's log in its log folder ("ZOV" under its data folder), the pages
// oldest first: a full page moves to the next number and the program starts page 1 again, so the
// text of page 1 alone can lose what was just written.
inline std::string ProgramLogText(const std::string& logFolder) {
    std::string text;
    for (int32_t page = ZRN_LogFile::PAGE_COUNT; page >= 1; --page)
        text += TempFolder::ReadAll(ZRN_Utf8ToWide(logFolder + "/_ZOVQuorrelLog" + std::to_string(page) + ".txt"));
    return text;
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
        ServeEventsBriefly();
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
        ServeEventsBriefly();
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

// Answers the layout question of a first start as the user does: picks the layout of the name
// given, or closes the question when the name is empty. Active while it lives.
class LayoutQuestionAnswer {
public:
    explicit LayoutQuestionAnswer(std::wstring layout = std::wstring()) : m_layout(std::move(layout)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start(20);
    }
    bool WasAsked() const { return m_asked; }

private:
    void Answer() {
        auto* question = dynamic_cast<ZRN_SelectUIDialog*>(QApplication::activeModalWidget());
        if (!question) return;
        m_asked = true;
        if (m_layout.empty()) {
            question->OnOK();
            return;
        }
        const std::vector<QLabel*>& links = question->GetLinks();
        for (size_t i = 0; i < links.size(); ++i) {
            if (links[i]->text().contains(QString::fromStdWString(m_layout))) {
                emit links[i]->linkActivated(QString::number(i));
                return;
            }
        }
        ADD_FAILURE() << "no layout of that name in the question";
        question->OnOK();
    }

    std::wstring m_layout;
    QTimer m_timer;
    bool m_asked = false;
};

// The controller in this process, started by the program's own start-up, with private
// configuration and data folders and the process's own session bus. The layout question of a
// first start is closed unanswered.
class QuorrelAppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ZrnTestApp();
        ASSERT_FALSE(ProcessBusAddress().empty());
    }
    std::unique_ptr<ZRN_QuorrelProgram> Start(const QStringList& arguments = {QStringLiteral("quorrel")}) {
        auto app = std::make_unique<ZRN_QuorrelProgram>();
        LayoutQuestionAnswer close;
        EXPECT_TRUE(app->Start(arguments));
        return app;
    }

    TempFolder m_home;
    ScopedEnv m_data{"XDG_DATA_HOME", (m_home.Path() + "/data").c_str()};
    ScopedEnv m_config{"XDG_CONFIG_HOME", (m_home.Path() + "/config").c_str()};
};
