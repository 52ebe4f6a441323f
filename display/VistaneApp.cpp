#include "display/VistaneApp.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <cstdio>
#include "core/LogSite.h"
#include "core/Status.h"
#include "platform/os/AtomicFile.h"
#include "platform/ui/MessageBoxes.h"
#include "core/UIThread.h"
#include "core/Timestamp.h"
#include "platform/os/Profile.h"
#include "core/Version.h"
#include "core/WorkerThread.h"
#include "display/MainFrm.h"
#include "display/SendWindowMessageTask.h"
#include "display/SettingsVistane.h"
#include "display/VistaneDoc.h"
#include "display/VistaneResources.h"

ZRN_SOURCE_FILE();

namespace {
QString DataHome() {
    const QByteArray env = qgetenv("XDG_DATA_HOME");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : QString::fromLocal8Bit(env);
}

// Writes a file through a temporary one renamed into place. The write is unbuffered and checked
// to the disk before the rename: a failed write (a full disk) leaves the old file and is logged
// with its reason, and told on the command line the registration runs from (the log may be on the
// same full disk).
ZRN_Status WriteText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    int error = 0;
    const ZRN_Status st =
        OsWriteFileAtomic(path.toStdWString(), text.constData(), size_t(text.size()), 0644, false, &error);
    if (st != ZRN_STATUS_OK) {
        std::wstring reason;
        if (error == 0 || GetSystemErrorText(error, reason) != ZRN_STATUS_OK) reason = GetStatusName(st);
        std::fprintf(stderr, "vistane: %s was not written: %s\n", path.toLocal8Bit().constData(),
                     QString::fromStdWString(reason).toLocal8Bit().constData());
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// A desktop database tool, when installed, over its folder (bounded).
void Refresh(const char* tool, const QString& folder) {
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty()) return;
    QProcess process;
    process.start(program, {folder});
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        ZRN_LOG(ZRN_LOG_ERROR, L"%s did not finish", QString::fromLatin1(tool).toStdWString().c_str());
    }
}

// An Exec argument of a desktop entry: quoted, with the characters the format escapes.
QString QuoteExec(const QString& path) {
    QString quoted;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    // A "%" is doubled in the Exec key.
    quoted.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return QStringLiteral("\"") + quoted + QStringLiteral("\"");
}
}  // namespace

// The help folder is the controller's: both programs' pages are there, beside the programs.
CVistaneApp::CVistaneApp() { SetHelpFolder(L"help/quorrel"); }

CVistaneApp::~CVistaneApp() {
    ExitInstance();
    m_frame.reset();
    m_doc.reset();
    if (ZRN_Resources::Get() == &m_resources) ZRN_Resources::Install(nullptr);
}

CVistaneApp::ZRN_eShellCommand CVistaneApp::ParseCommandLine(const QStringList& arguments, std::wstring& file) {
    file.clear();
    ZRN_eShellCommand command = SHELL_NEW;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.startsWith(u'-')) {
            const QString flag = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
            if (flag.compare(QStringLiteral("Register"), Qt::CaseInsensitive) == 0 ||
                flag.compare(QStringLiteral("Regserver"), Qt::CaseInsensitive) == 0)
                command = SHELL_REGISTER;
            else if (flag.compare(QStringLiteral("Unregister"), Qt::CaseInsensitive) == 0 ||
                     flag.compare(QStringLiteral("Unregserver"), Qt::CaseInsensitive) == 0)
                command = SHELL_UNREGISTER;
            // Other switches are the toolkit's.
            continue;
        }
        if (command == SHELL_NEW) {
            file = argument.toStdWString();
            command = SHELL_OPEN;
        }
    }
    return command;
}

ZRN_Status CVistaneApp::RegisterFileType(const QString& programPath) {
    const QString data = DataHome();
    const QString canonical = QFileInfo(programPath).canonicalFilePath();
    const QByteArray mime =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" + QByteArray(MIME_TYPE) + "\">\n"
        "    <comment>ZOV Vistane</comment>\n"
        "    <alias type=\"application/x-ZOVVistane.Document\"/>\n"
        "    <glob pattern=\"*.zovdisplay\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    ZRN_Status st = WriteText(data + QStringLiteral("/") + QLatin1String(MIME_FILE), mime);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const QByteArray desktop = "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=ZOV Vistane\n"
                               "Comment=ZOVVistane.Document\n"
                               "Exec=" + QuoteExec(canonical.isEmpty() ? programPath : canonical).toUtf8() + " %f\n"
                               "MimeType=" + QByteArray(MIME_TYPE) + ";\n"
                               "Terminal=false\n"
                               "Categories=AudioVideo;Video;\n";
    st = WriteText(data + QStringLiteral("/") + QLatin1String(DESKTOP_FILE), desktop);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    Refresh("update-mime-database", data + QStringLiteral("/mime"));
    Refresh("update-desktop-database", data + QStringLiteral("/applications"));
    return ZRN_STATUS_OK;
}

ZRN_Status CVistaneApp::UnregisterFileType() {
    const QString data = DataHome();
    for (const char* name : {MIME_FILE, DESKTOP_FILE}) {
        const QString path = data + QStringLiteral("/") + QLatin1String(name);
        if (QFile::exists(path) && !QFile::remove(path)) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Cannot remove %s", path.toStdWString().c_str());
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
    }
    if (QDir(data + QStringLiteral("/mime")).exists()) Refresh("update-mime-database", data + QStringLiteral("/mime"));
    if (QDir(data + QStringLiteral("/applications")).exists())
        Refresh("update-desktop-database", data + QStringLiteral("/applications"));
    return ZRN_STATUS_OK;
}

bool CVistaneApp::InitInstance() {
    // The program's own process (main): the signals that end it from outside are caught. A process
    // that hosts the application for another purpose keeps its own handling of them.
    m_catchEndSignals = true;
    return InitInstance(QCoreApplication::arguments());
}

bool CVistaneApp::InitInstance(const QStringList& arguments) {
    ZRN_SettingsVistane& settings = ZRN_SettingsVistane::GetInstance();
    // The resources are built into the program: without them there is no menu, text or picture.
    ZRN_Status st =
        m_resources.Load(QStringLiteral(":/display/Vistane.rc"), {QString::fromLatin1(ZRN_STATUS_TEXTS_RESOURCE)});
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        std::fputs("vistane: the program's resources could not be read\n", stderr);
        return false;
    }
    ZRN_Resources::Install(&m_resources);
    std::wstring version;
    ZRN_Version().Format(version, ZRN_Version::ZRN_FORM_NUMBERS);
    QCoreApplication::setApplicationName(QStringLiteral("ZOV Vistane"));
    QCoreApplication::setApplicationVersion(QString::fromStdWString(version));

    // The profile of this build; a profile of another build is wiped first.
    if (InitRegistry(settings, 10) != ZRN_STATUS_OK) ZRN_LOG(ZRN_LOG_ERROR, L"The settings did not load");
    m_logCallback.Start(uint32_t(settings.m_logFlags.Value()));
    // A logout or a shutdown ends the program as the user's close does: the window's place and the
    // settings are kept.
    if (m_catchEndSignals) m_endSignals.Install([this](int signal) { OnEndSignal(signal); });

    m_dispatcher = std::make_unique<ZRN_UIDispatcherQt>();
    ZRN_UIThread::GetInstance()->Create(m_dispatcher.get());

    std::wstring file;
    const ZRN_eShellCommand command = ParseCommandLine(arguments, file);
    if (command == SHELL_REGISTER) {
        RegisterFileType(QCoreApplication::applicationFilePath());
        return false;
    }
    if (command == SHELL_UNREGISTER) {
        UnregisterFileType();
        return false;
    }

    m_doc = std::make_unique<CVistaneDoc>();
    m_doc->SetSceneResources(ZRN_VistaneResources::GetWaitingAnimation(), ZRN_VistaneResources::GetErrorIcon());
    m_frame = std::make_unique<CMainFrame>(m_doc.get());
    m_frame->SetAboutHandler([this] { ShowAbout(); });
    SetMainWnd(m_frame.get());
    // The view takes the completions of "Play All" and "Stop All"; without it the commands
    // would stay locked after the first one.
    if (!ZRN_SendWindowMessageTask::HasReceiver()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"The view does not take the state commands' completions");
        return false;
    }
    if (command == SHELL_OPEN) {
        // A file that does not read has shown its box: the program ends.
        if (!m_frame->OpenDocument(file)) return false;
    } else {
        m_doc->OnNewDocument();
        m_frame->UpdateTitle(L"");
    }
    ZRN_Timestamp start;
    start.SetLocalNow();
    LogStartup(start);
    // Ended from outside while it started: the window is not shown.
    if (m_endAsked) return false;
    m_frame->FirstShow();
    return true;
}

void CVistaneApp::OnEndSignal(int signal) {
    const wchar_t* name = signal == SIGTERM ? L"SIGTERM" : signal == SIGINT ? L"SIGINT" : signal == SIGHUP ? L"SIGHUP" : L"a signal";
    ZRN_LOG(ZRN_LOG_EVENT, L"Ended by %S: the program closes its window and ends", name);
    if (m_endAsked) return;
    m_endAsked = true;
    if (m_frame) m_frame->CloseUnasked();
}

int CVistaneApp::ExitInstance() {
    if (m_exited) return GetExitCode();
    m_exited = true;
    ZRN_SettingsVistane& settings = ZRN_SettingsVistane::GetInstance();
    // The window goes first: its view stops the video host thread and gives back the device.
    m_frame.reset();
    if (m_doc) m_doc->OnCloseDocument();
    m_doc.reset();
    ZRN_UIThread::GetInstance()->Destroy();
    ZRN_WorkerThread::Shutdown();
    // Saved in every run, the registration runs included.
    if (settings.Save() != ZRN_STATUS_OK) ZRN_LOG(ZRN_LOG_ERROR, L"The settings were not saved");
    if (GetProfile()) GetProfile()->Flush();
    m_logCallback.Stop();
    m_endSignals.Uninstall();
    SetMainWnd(nullptr);
    return ZRN_AppBaseUI::ExitInstance();
}
