// The display program's start-up: command line, registration with the desktop, a broken file,
// the first start on an empty profile.
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QClipboard>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <fstream>
#include "core/Clipboard.h"
#include "core/ClipboardHook.h"
#include "core/TextUtf.h"
#include "display/MainFrm.h"
#include "display/SettingsVistane.h"
#include "display/VistaneApp.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/UIHooksRecorder.h"
#include "vistane/VistaneTestSupport.h"

namespace {
// Checks the program's start-up at three depths: the command line parser called directly, the
// built program run as a child process, and CVistaneApp objects run inside the test. The child
// process is judged by its exit code and the files it leaves in a temporary folder. The tests that
// run the application in-process set the XDG variables before they create it, and record message
// boxes instead of showing them. They call InitInstance, then ExitInstance, before the object goes
// out of scope.
struct CommandCase {
    QStringList arguments;
    CVistaneApp::ZRN_eShellCommand command;
    const wchar_t* file;
};

TEST(VistaneCommandLine, SwitchesAfterADashAnyCaseAndFilePaths) {
    // One dash or two introduce a switch, in any case. A leading slash does not: it begins an
    // absolute path here, so "/Register" is a file to open.
    const CommandCase cases[] = {
        {{"vistane"}, CVistaneApp::SHELL_NEW, L""},
        {{"vistane", "-Register"}, CVistaneApp::SHELL_REGISTER, L""},
        {{"vistane", "--REGSERVER"}, CVistaneApp::SHELL_REGISTER, L""},
        {{"vistane", "-unregister"}, CVistaneApp::SHELL_UNREGISTER, L""},
        {{"vistane", "--Unregserver"}, CVistaneApp::SHELL_UNREGISTER, L""},
        {{"vistane", "/Register"}, CVistaneApp::SHELL_OPEN, L"/Register"},
        {{"vistane", "/srv/a.zovdisplay"}, CVistaneApp::SHELL_OPEN, L"/srv/a.zovdisplay"},
    };
    for (const CommandCase& c : cases) {
        // Made anew for each row, so a path from an earlier row cannot pass for this one's result.
        std::wstring file;
        EXPECT_EQ(CVistaneApp::ParseCommandLine(c.arguments, file), c.command) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(file, c.file) << c.arguments.join(' ').toStdString();
    }
}

// Runs the program with its own data and configuration folders; its exit code, -1 when it did not
// end in time (a message box would keep it waiting).
int RunProgram(const TempFolder& folder, const QStringList& arguments) {
    QProcess process;
    // The child keeps the rest of the environment, such as its search paths; only these three
    // variables are replaced. The offscreen platform lets it run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(folder.Path() + "/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(folder.Path() + "/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZRN_VISTANE_PROGRAM), arguments);
    // The wait also fails when the program could not be started, so that gives -1 too.
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Lets the killed process end before the QProcess object is destroyed.
        process.waitForFinished(5000);
        return -1;
    }
    // The exit code means something only after a normal exit, so a crash is reported as -1 and
    // cannot be taken for success.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(VistaneProgramGui, RegisterWritesTheEntriesAndUnregisterRemovesThem) {
    ZrnTestApp();
    TempFolder folder;
    const QString data = QString::fromStdString(folder.Path() + "/data/");
    // The "/data/" part must match the XDG_DATA_HOME that RunProgram sets for the same folder.
    const QString mime = data + QLatin1String(CVistaneApp::MIME_FILE), desktop = data + QLatin1String(CVistaneApp::DESKTOP_FILE);
    ASSERT_EQ(RunProgram(folder, {QStringLiteral("-Register")}), 0);
    ASSERT_TRUE(QFile::exists(mime));
    ASSERT_TRUE(QFile::exists(desktop));
    // xmllint returns 0 only for well-formed XML. The check also fails when the tool is not
    // installed, and its messages are discarded.
    EXPECT_EQ(std::system(("xmllint --noout '" + mime.toStdString() + "' 2>/dev/null").c_str()), 0);
    QFile entry(desktop);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The entry is expected to hold the program's path with symbolic links resolved. The quotes
    // around it let the path contain spaces, and %f is where the desktop puts the file to open.
    const QString program = QFileInfo(QStringLiteral(ZRN_VISTANE_PROGRAM)).canonicalFilePath();
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"") + program + QStringLiteral("\" %f"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String(CVistaneApp::MIME_TYPE)));
    // The settings are saved in a registration run too.
    QDirIterator files(QString::fromStdString(folder.Path() + "/config/ZOV"), QDir::Files, QDirIterator::Subdirectories);
    EXPECT_TRUE(files.hasNext());
    // Uses the same folder, so it has the first run's files to remove, and another spelling of the
    // switch.
    ASSERT_EQ(RunProgram(folder, {QStringLiteral("--UNREGISTER")}), 0);
    EXPECT_FALSE(QFile::exists(mime));
    EXPECT_FALSE(QFile::exists(desktop));
}

TEST(VistaneProgramGui, FirstStartIsMaximizedAndABrokenFileShowsItsStatus) {
    VistaneResources res;
    TempFolder folder;
    ScopedEnv config("XDG_CONFIG_HOME", (folder.Path() + "/config").c_str());
    ScopedEnv data("XDG_DATA_HOME", (folder.Path() + "/data").c_str());
    // The settings object is shared by the whole process, so values left by an earlier test are
    // replaced; an empty folder alone would not do that.
    ZRN_SettingsVistane::GetInstance().m_mainWnd.Set({-1, -1, -1, -1});
    ZRN_SettingsVistane::GetInstance().m_mainWndMax.Set(1);
    // Declared outside both blocks, so it collects the boxes of both runs. It is empty after the
    // first, so the single box counted at the end belongs to the second.
    UIHooksRecorder hooks;
    {
        CVistaneApp app;
        ASSERT_TRUE(app.InitInstance({QStringLiteral("vistane")}));
        ASSERT_NE(app.GetMainFrame(), nullptr);
        EXPECT_EQ(app.GetMainFrame()->windowTitle(), QStringLiteral("ZOV Vistane"));
        // The window system may apply the maximized state later, so it is polled.
        EXPECT_TRUE(Until([&] { return app.GetMainFrame()->isMaximized(); }));
        app.GetMainFrame()->close();
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    EXPECT_TRUE(hooks.boxes.empty());
    const std::string broken = folder.Path() + "/broken.zovdisplay";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program opens it. The text is well-formed XML; what is wrong is one display inside another.
    std::ofstream(broken) << "<zov><display><display></display></display></zov>";
    {
        CVistaneApp app;
        EXPECT_FALSE(app.InitInstance({QStringLiteral("vistane"), QString::fromStdString(broken)}));
        app.ExitInstance();
    }
    ASSERT_EQ(hooks.boxes.size(), 1u);
    // Any status name will do; the test does not fix which one the broken file gives.
    EXPECT_NE(hooks.boxes[0].text.find(L"ZRN_STATUS_"), std::wstring::npos) << ZRN_WideToUtf8(hooks.boxes[0].text);
}

// Copying goes through the framework's clipboard, which the program's start-up makes the
// display's; the program takes it away again when it ends.
TEST(VistaneClipboardGui, TheStartInstallsTheDisplaysClipboard) {
    VistaneResources res;
    TempFolder folder;
    ScopedEnv config("XDG_CONFIG_HOME", (folder.Path() + "/config").c_str());
    ScopedEnv data("XDG_DATA_HOME", (folder.Path() + "/data").c_str());
    UIHooksRecorder hooks;
    CVistaneApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("vistane")}));
    {
        // The block ends the clipboard object before the text is read back through Qt.
        ZRN_Clipboard clipboard;
        ASSERT_EQ(clipboard.Open(nullptr), ZRN_STATUS_OK);
        ASSERT_EQ(clipboard.SetText(ZRN_Clipboard::ZRN_FORMAT_UNICODE_TEXT, L"rtsp://127.0.0.1/cell"), ZRN_STATUS_OK);
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("rtsp://127.0.0.1/cell"));
    app.GetMainFrame()->close();
    app.ExitInstance();
    // The application object still exists here, so it is ExitInstance, not the destructor, that
    // must have removed the hook.
    EXPECT_EQ(ZRN_ClipboardHook::Get(), nullptr);
}
}  // namespace
