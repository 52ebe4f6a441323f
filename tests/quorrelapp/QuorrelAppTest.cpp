/*
 * Checks how the controller parses its command line, starts, exits and registers itself with the
 * session bus. The in-process tests start the program object on private configuration and data
 * folders, look at what the start set up, and end it with ExitInstance. The peer tests run the
 * built program as a child process and judge it by its exit code, the files it writes and its
 * memory map. The camera factory, the settings and the serial link names outlive a single program
 * object, so a test that depends on them first sets them to a known state, or empties them
 * afterwards.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMainWindow>
#include <filesystem>
#include <vector>
#include "QuorrelApp.h"
#include "QuorrelModel.h"
#include "QuorrelRegistration.h"
#include "QuorrelView.h"
#include "app/QuorrelAutomation.h"
#include "camera/CameraFactory.h"
#include "camera/IDeviceOperationsLog.h"
#include "camera/IDeviceProperties.h"
#include "comm/Address.h"
#include "comm/SerialLinkNames.h"
#include "xml/SettingsQuorrel.h"
#include "core/Log.h"
#include "core/Task.h"
#include "core/UIThread.h"
#include "platform/os/Profile.h"
#include "quorrel/ModelTestSupport.h"
#include "quorrelapp/QuorrelAppTestSupport.h"
#include "support/TempFolder.h"

namespace {

// Both results are needed to tell the cases apart: "-Embedding" and "-style" both give
// ZRN_SHELL_NEW and differ in embedded alone.
struct SwitchCase {
    const char* argument;
    ZRN_QuorrelApp::ZRN_eShellCommand command;
    bool embedded;
};

class CommandLineTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(CommandLineTest, SwitchesCompareWithoutCase) {
    const auto line = ZRN_QuorrelApp::ParseCommandLine({QStringLiteral("quorrel"), QString::fromUtf8(GetParam().argument)});
    EXPECT_EQ(GetParam().command, line.command);
    EXPECT_EQ(GetParam().embedded, line.embedded);
}

// The per-user spellings expect the same command as the plain ones, and one dash or two makes no
// difference.
INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLineTest,
    ::testing::Values(SwitchCase{"-Register", ZRN_QuorrelApp::ZRN_SHELL_REGISTER, false},
                      SwitchCase{"--regserver", ZRN_QuorrelApp::ZRN_SHELL_REGISTER, false},
                      SwitchCase{"-RegisterPerUser", ZRN_QuorrelApp::ZRN_SHELL_REGISTER, false},
                      SwitchCase{"-REGSERVERPERUSER", ZRN_QuorrelApp::ZRN_SHELL_REGISTER, false},
                      SwitchCase{"--unregister", ZRN_QuorrelApp::ZRN_SHELL_UNREGISTER, false},
                      SwitchCase{"-Unregserver", ZRN_QuorrelApp::ZRN_SHELL_UNREGISTER, false},
                      SwitchCase{"-unregisterperuser", ZRN_QuorrelApp::ZRN_SHELL_UNREGISTER, false},
                      SwitchCase{"--UnregserverPerUser", ZRN_QuorrelApp::ZRN_SHELL_UNREGISTER, false},
                      SwitchCase{"-Embedding", ZRN_QuorrelApp::ZRN_SHELL_NEW, true},
                      SwitchCase{"--automation", ZRN_QuorrelApp::ZRN_SHELL_NEW, true},
                      // A leading "/" is a path, and unknown switches are Qt's.
                      SwitchCase{"/Register", ZRN_QuorrelApp::ZRN_SHELL_NEW, false},
                      SwitchCase{"-style", ZRN_QuorrelApp::ZRN_SHELL_NEW, false}));

class QuorrelAppGui : public QuorrelAppFixture {
protected:
    // The two names must match those the program uses for its own profile, or the tests would
    // write and read a file that the start never opens.
    std::wstring ProfilePath() {
        std::wstring path;
        ZRN_Profile::GetProfilePath(L"ZOV", L"ZOV Quorrel 2.7", path);
        return path;
    }
};

TEST_F(QuorrelAppGui, ProfileOfAnotherBuildIsWipedAndLogSettingsAreSavedAtExit) {
    {
        ZRN_Profile profile;
        ASSERT_EQ(ZRN_STATUS_OK, profile.OpenFile(ProfilePath()));
        // A date other than the 2014/09/24 that the program stores marks the profile as another
        // build's. The two settings after it must be gone once the program has started.
        profile.WriteString(L"", L"SoftwareDate", L"2013/01/01 00:00:00");
        profile.WriteInt(L"Settings", L"LogFlags", 0x5);
        profile.WriteString(L"Settings", L"LayoutFile", L"old.xml");
        ASSERT_EQ(ZRN_STATUS_OK, profile.Flush());
    }
    {
        auto app = Start();
        // Wiped: the log takes the default mask, not the stored one.
        uint32_t mask = 0;
        app->GetLog()->GetCategoryMask(mask);
        EXPECT_EQ(ZRN_Log::GetDefaultCategoryMask(), mask);
        EXPECT_EQ(0u, app->GetLog()->GetFlags() & ZRN_Log::ZRN_LOG_FLAG_SHOW_FILE_LINE);
        // Changed during the run.
        app->GetLog()->SetCategoryMask(0x7);
        // The flag was found clear just before, so the 1 read back from LogShowFileLine after the
        // exit can only stem from this call.
        app->GetLog()->SetFlags(ZRN_Log::ZRN_LOG_FLAG_SHOW_FILE_LINE, false);
        app->ExitInstance();
    }
    {
        ZRN_Profile profile;
        ASSERT_EQ(ZRN_STATUS_OK, profile.OpenFile(ProfilePath()));
        int32_t flags = 0, fileLine = 0;
        std::wstring layout, date;
        // The default of -1 differs from both expected values, so a key that was not saved fails
        // the test.
        profile.GetInt(L"Settings", L"LogFlags", flags, -1);
        profile.GetInt(L"Settings", L"LogShowFileLine", fileLine, -1);
        profile.GetString(L"Settings", L"LayoutFile", layout, L"");
        profile.GetString(L"", L"SoftwareDate", date, L"");
        EXPECT_EQ(0x7, flags);
        EXPECT_EQ(1, fileLine);
        EXPECT_EQ(L"", layout);
        EXPECT_EQ(L"2014/09/24 00:00:00", date);
    }
    // The same build again keeps the profile.
    auto again = Start();
    uint32_t mask = 0;
    // The stored date now matches the program's own, so the mask and the flag saved by the first
    // run must come back instead of the defaults.
    again->GetLog()->GetCategoryMask(mask);
    EXPECT_EQ(0x7u, mask);
    EXPECT_NE(0u, again->GetLog()->GetFlags() & ZRN_Log::ZRN_LOG_FLAG_SHOW_FILE_LINE);
    again->ExitInstance();
}

// Records what other threads could still reach at each exit step.
class ExitOrderApp : public ZRN_QuorrelProgram {
public:
    // One entry per overridden step, in the order of the calls. The test compares the whole list,
    // so a step that is left out, repeated or moved fails it.
    std::vector<std::string> steps;

protected:
    // The base class goes first here, unlike in the two steps below: the probe asks what a thread
    // could still post once the runner has been taken down.
    void DestroyUIThread() override {
        ZRN_QuorrelProgram::DestroyUIThread();
        // A task posted from now on is refused.
        class Nothing : public ZRN_Task {
        public:
            ZRN_Status Run() override { return ZRN_STATUS_OK; }
        };
        steps.push_back(ZRN_UIThread::GetInstance()->Post(new Nothing()) == ZRN_STATUS_OK ? "runner alive" : "runner gone");
    }
    // Looks before the base class shuts the model down: at this point the model must still be
    // there and the main window must already be gone.
    void ShutdownModel() override {
        steps.push_back(GetModel() && !GetMainWindow() ? "model" : "model without main window gone");
        ZRN_QuorrelProgram::ShutdownModel();
    }
    // An empty camera list is the sign that ShutdownModel has run. The model object itself must
    // still exist here, as it is asked for the list.
    void ShutdownWorker() override {
        steps.push_back(GetModel()->GetCameraList().empty() ? "worker after model" : "worker before model");
        ZRN_QuorrelProgram::ShutdownWorker();
    }
};

TEST_F(QuorrelAppGui, ExitStopsTheRunnerThenTheModelThenTheWorker) {
    ExitOrderApp app;
    {
        // Start of the fixture makes a plain ZRN_QuorrelProgram, so this test has to answer the
        // layout question itself. Without an answer the modal question would hold up the start.
        LayoutQuestionAnswer close;
        ASSERT_TRUE(app.Start({QStringLiteral("quorrel")}));
    }
    // Without a camera the list would be empty in either order, and ShutdownWorker above could not
    // tell whether the model went first.
    app.GetModel()->AddCamera(MakeModelCamera());
    app.ExitInstance();
    EXPECT_EQ((std::vector<std::string>{"runner gone", "model", "worker after model"}), app.steps);
}

TEST_F(QuorrelAppGui, CamerasMadeAfterTheStartCarryDevicePropertiesAndAnOperationsLog) {
    // An earlier start in the same process may have left both factories set; cleared, they can
    // only come from the start below.
    ZRN_IDeviceProperties::SetFactory(nullptr);
    ZRN_IDeviceOperationsLog::SetFactory(nullptr);
    auto app = Start();
    {
        // Made directly and not through the camera factory. The block ends its life before the
        // program exits.
        ZRN_CameraCorvane camera(0);
        EXPECT_NE(nullptr, camera.GetDeviceProperties());
        EXPECT_NE(nullptr, camera.GetOperationsLog());
    }
    app->ExitInstance();
}

// A start-up that leaves a camera class out of the camera factory's table.
class ForgetfulApp : public ZRN_QuorrelProgram {
protected:
    // The base class fills the table first, then one entry is taken out. Its status is passed on
    // unchanged, so the gap is not reported here and has to be noticed by the start itself.
    ZRN_Status RegisterProtocols() override {
        const ZRN_Status st = ZRN_QuorrelProgram::RegisterProtocols();
        ZRN_CameraFactory::Register(ZRN_CameraFactory::ZRN_CLASS_HITACHI_DISC220, nullptr);
        return st;
    }
};

TEST_F(QuorrelAppGui, TheStartFillsTheCameraFactoryAndAStartWithoutItFails) {
    // The table is static and may be full from an earlier start, which would hide a start that
    // registers nothing.
    for (int32_t c = 0; c < ZRN_CameraFactory::ZRN_CLASS_COUNT; ++c) ZRN_CameraFactory::Register(c, nullptr);
    {
        ForgetfulApp forgetful;
        EXPECT_FALSE(forgetful.Start({QStringLiteral("quorrel")}));
        EXPECT_EQ(1, forgetful.GetExitCode());
        EXPECT_EQ(nullptr, forgetful.GetMainWindow());
    }
    // A normal start after the failed one, in the same process, must also fill the entry that
    // ForgetfulApp took out.
    auto app = Start();
    EXPECT_TRUE(ZRN_CameraFactory::IsComplete());
    ZRN_Camera* camera = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraFactory::Create(3, 9, camera));
    EXPECT_NE(nullptr, dynamic_cast<ZRN_CameraCorvane*>(camera));
    // The created camera belongs to the caller.
    delete camera;
    app->ExitInstance();
}

TEST_F(QuorrelAppGui, SerialLinksNamedComNComeFromTheSettingsAtTheStart) {
    {
        // This program object is never started: it only ties the settings to the profile, so that
        // the link is saved where the real start will read it.
        ZRN_QuorrelProgram profile;
        ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
        profile.InitRegistry(settings, 0);
        settings.m_serialLinks.Value() = {L"COM7=/dev/zrn-test-link"};
        ASSERT_EQ(ZRN_STATUS_OK, settings.Save());
        profile.ExitInstance();
    }
    // Drops the names loaded so far, so COM7 can resolve below only if the start loads the link.
    ZRN_SerialLinkNames::Load(std::deque<std::wstring>{});
    auto app = Start();
    ZRN_Address com7;
    ASSERT_EQ(ZRN_STATUS_OK, com7.Parse(L"COM7"));
    std::wstring path;
    EXPECT_EQ(ZRN_STATUS_OK, ZRN_SerialLinkNames::Resolve(com7, path));
    EXPECT_EQ(L"/dev/zrn-test-link", path);
    app->ExitInstance();
    // Both the name table and the settings outlive the program object; emptied, they do not carry
    // COM7 into later tests.
    ZRN_SerialLinkNames::Load(std::deque<std::wstring>{});
    ZRN_SettingsQuorrel::GetInstance().m_serialLinks.Value().clear();
}

TEST_F(QuorrelAppGui, EmbeddingStartShowsTheMainWindowAndOwnsTheBusName) {
    auto app = Start({QStringLiteral("quorrel"), QStringLiteral("-Embedding")});
    ASSERT_NE(nullptr, app->GetMainWindow());
    EXPECT_TRUE(app->GetMainWindow()->isVisible());
    EXPECT_EQ(app->GetView(), app->GetMainWindow()->centralWidget());
    EXPECT_EQ(QStringLiteral("ZOV Quorrel"), app->GetMainWindow()->windowTitle());
    EXPECT_TRUE(app->GetCommandLine().embedded);
    EXPECT_TRUE(app->HasCommandHandler(ZRN_QuorrelApp::ZRN_ID_APP_ABOUT));
    EXPECT_TRUE(app->IsAutomationRegistered());
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    ASSERT_NE(nullptr, bus);
    // The name's owner must be this process's own connection: a name held by some other process
    // would not do.
    EXPECT_EQ(QDBusConnection::sessionBus().baseService(),
              bus->serviceOwner(QString::fromLatin1(ZRN_QUORREL_BUS_NAME)).value());
    app->ExitInstance();
    EXPECT_FALSE(bus->isServiceRegistered(QString::fromLatin1(ZRN_QUORREL_BUS_NAME)).value());
}

// The built program with the registration switches.
class QuorrelRegistrationPeer : public ::testing::Test {
protected:
    // The variables are set through env, so they reach the child alone and the test's own
    // environment stays as it is. env and timeout pass on the program's exit code, so a 0 comes
    // from the program itself.
    int RunProgram(const char* argument) {
        std::string output;
        return RunServing({QStringLiteral("env"), QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                           QStringLiteral("XDG_DATA_HOME=") + QString::fromStdString(m_home.Path() + "/data"),
                           QStringLiteral("XDG_CONFIG_HOME=") + QString::fromStdString(m_home.Path() + "/config"),
                           QStringLiteral("timeout"), QStringLiteral("60"), QStringLiteral(ZRN_QUORREL_PROGRAM),
                           QString::fromUtf8(argument)},
                          output);
    }
    std::string Data(const std::string& relative) { return m_home.Path() + "/data/" + relative; }

    TempFolder m_home;
};

TEST_F(QuorrelRegistrationPeer, RegisterAndUnregisterWriteAndRemoveTheFilesOnly) {
    ZrnTestApp();
    // The files name the program by its resolved path, so links and relative parts must be gone
    // before the comparison.
    const std::string program = std::filesystem::canonical(ZRN_QUORREL_PROGRAM).string();
    const std::string service = Data("dbus-1/services/ZOV.Quorrel.v27.service");
    const std::string desktop = Data("applications/ZOV.Corvane.Quorrel.2.7.0.r.desktop");
    for (const char* registerSwitch : {"-Regserver", "--register", "-RegisterPerUser"}) {
        SCOPED_TRACE(registerSwitch);
        ASSERT_EQ(0, RunProgram(registerSwitch));
        const std::string text = TempFolder::ReadAll(ZRN_Utf8ToWide(service));
        EXPECT_NE(std::string::npos, text.find("Name=ZOV.Quorrel.v27\n"));
        // The line end right after each command counts: a start by the bus carries -Embedding, a
        // start from the desktop entry carries no switch.
        EXPECT_NE(std::string::npos, text.find("Exec=\"" + program + "\" -Embedding\n")) << text;
        EXPECT_NE(std::string::npos, TempFolder::ReadAll(ZRN_Utf8ToWide(desktop)).find("Exec=\"" + program + "\"\n"));
        // The second switch finds the files already removed and must still succeed.
        for (const char* unregisterSwitch : {"--unregister", "-Unregserver"}) {
            ASSERT_EQ(0, RunProgram(unregisterSwitch));
            EXPECT_FALSE(std::filesystem::exists(service));
            EXPECT_FALSE(std::filesystem::exists(desktop));
        }
        // Leaves the files in place, so the next round registers over existing ones.
        RunProgram(registerSwitch);
    }
    // Neither run touched the settings.
    EXPECT_FALSE(std::filesystem::exists(m_home.Path() + "/config/ZOV"));
}

// The controller not running: the first call starts it through the activation file.
class QuorrelActivationPeer : public ::testing::Test {};

TEST_F(QuorrelActivationPeer, FirstCallStartsTheControllerThroughTheServiceFile) {
    ZrnTestApp();
    TempFolder home;
    // Set before both the registration and the bus: the program writes its service file below this
    // folder, and the daemon inherits the variable and looks there.
    ScopedEnv data("XDG_DATA_HOME", (home.Path() + "/data").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (home.Path() + "/config").c_str());
    // The started controller inherits the bus's environment: a display, or Qt's offscreen platform.
    ScopedEnv platform("QT_QPA_PLATFORM", getenv("DISPLAY") ? "xcb" : "offscreen");
    std::string output;
    ASSERT_EQ(0, RunServing({QStringLiteral(ZRN_QUORREL_PROGRAM), QStringLiteral("-Register")}, output)) << output;
    // The started controller reaches the bus that started it through the environment it inherits.
    PrivateBus bus;
    ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
    ASSERT_TRUE(bus.Start());
    // The result is checked only after the controller has been ended, as a failed assertion here
    // would leave it running.
    const int rc = RunServing(DBusSend(bus.Address(), "ActivateWindow", {QStringLiteral("int32:0")}), output, 90000);
    // The controller that the bus started: its process, ended here.
    std::string pidText;
    // The bus started the controller, so it is no child of this test, and only the bus can name
    // its process.
    RunServing({QStringLiteral("dbus-send"), QStringLiteral("--bus=") + QString::fromStdString(bus.Address()),
                QStringLiteral("--print-reply=literal"), QStringLiteral("--dest=org.freedesktop.DBus"),
                QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
                QStringLiteral("string:ZOV.Quorrel.v27")},
               pidText);
    // The reply reads "uint32 <pid>": the number is its last word.
    const size_t end = pidText.find_last_of("0123456789");
    // Searched from the end, so the 32 of "uint32" is not taken: in "uint32 4711" the last digit
    // is at 10, the last other character before it at 6, and the number starts at 7. A reply
    // without digits gives pid 0.
    const size_t digits = end == std::string::npos ? end : pidText.find_last_not_of("0123456789", end) + 1;
    const pid_t pid = digits == std::string::npos ? 0 : static_cast<pid_t>(std::stol(pidText.substr(digits)));
    // Its window is up, and no FFmpeg library is mapped: they load when it first decodes.
    const std::string maps = pid > 0 ? TempFolder::ReadAll(L"/proc/" + std::to_wstring(pid) + L"/maps") : std::string();
    // The map had to be read first, as it goes with the process. The guard matters: kill with pid
    // 0 would signal the test's own process group.
    if (pid > 0) kill(pid, SIGKILL);
    EXPECT_EQ(0, rc) << output;
    EXPECT_GT(pid, 0) << pidText;
    // Also proves that the map was read at all; on an empty text the two checks for absent
    // libraries would pass.
    EXPECT_NE(std::string::npos, maps.find("libQt6Widgets")) << maps;
    EXPECT_EQ(std::string::npos, maps.find("libavcodec")) << maps;
    EXPECT_EQ(std::string::npos, maps.find("libavutil")) << maps;
}

}  // namespace
