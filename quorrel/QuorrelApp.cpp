#include "QuorrelApp.h"
#include "MainFrame.h"
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QGuiApplication>
#include <QMainWindow>
#include <cstdio>
#include "ModelController.h"
#include "Quorrel.h"
#include "QuorrelComponents.h"
#include "QuorrelModel.h"
#include "QuorrelRegistration.h"
#include "QuorrelView.h"
#include "SaveFailureNotice.h"
#include "app/QuorrelAutomation.h"
#include "camera/CameraFactory.h"
#include "core/Log.h"
#include "core/LogReasonCapture.h"
#include "core/LogSite.h"
#include "core/SourceFile.h"
#include "core/TextUtf.h"
#include "core/UIThread.h"
#include "core/WorkerThread.h"
#include "comm/SerialLinkNames.h"
#include "ntcip/Mib.h"
#include "properties/DeviceOperationsLog.h"
#include "properties/DeviceProperties.h"
#include "platform/ui/UIDispatcherQt.h"
#include "platform/ui/UIHooks.h"
#include "xml/SettingsQuorrel.h"

ZRN_SOURCE_FILE();

ZRN_QuorrelApp::CommandLine ZRN_QuorrelApp::ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString a = arguments[i];
        if (a.startsWith(QLatin1String("--"))) a = a.mid(2);
        else if (a.startsWith(QLatin1Char('-'))) a = a.mid(1);
        else continue;
        const QString s = a.toLower();
        if (s == QLatin1String("register") || s == QLatin1String("regserver") || s == QLatin1String("registerperuser") ||
            s == QLatin1String("regserverperuser"))
            line.command = ZRN_SHELL_REGISTER;
        else if (s == QLatin1String("unregister") || s == QLatin1String("unregserver") ||
                 s == QLatin1String("unregisterperuser") || s == QLatin1String("unregserverperuser"))
            line.command = ZRN_SHELL_UNREGISTER;
        else if (s == QLatin1String("embedding") || s == QLatin1String("automation"))
            line.embedded = true;
    }
    return line;
}

ZRN_QuorrelApp::ZRN_QuorrelApp() {
    m_model = new ZRN_QuorrelModel();
    m_startTime.SetLocalNow();
    m_controller = new ZRN_ModelController();
    m_controller->SetModel(m_model);
    // The desktop matches the windows to the entry that registration writes.
    QGuiApplication::setDesktopFileName(QString::fromStdWString(ZRN_QuorrelRegistration::GetApplicationId()));
    SetHelpFolder(L"help/quorrel");
    AddCommand(ZRN_ID_APP_ABOUT, [this] { ShowAbout(); });
}

ZRN_QuorrelApp::~ZRN_QuorrelApp() {
    // ExitInstance normally ran; an early end still frees in the same order.
    if (m_model || m_mainWindow) ExitInstance();
}

ZRN_QuorrelApp* ZRN_QuorrelApp::GetQuorrelApp() { return dynamic_cast<ZRN_QuorrelApp*>(ZRN_AppBaseUI::GetApp()); }

QMainWindow* ZRN_QuorrelApp::CreateMainWindow(ZRN_QuorrelView* view) {
    auto* frame = new ZRN_MainFrame();
    frame->resize(1024, 768);
    if (frame->Create(m_model, m_controller, view) != ZRN_STATUS_OK) {
        // The view stays the caller's.
        if (view->parent() == frame) view->setParent(nullptr);
        delete frame;
        return nullptr;
    }
    return frame;
}

bool ZRN_QuorrelApp::InitInstance() {
    ZRN_Log* log = ZRN_Log::GetInstance();
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();

    m_commandLine = ParseCommandLine(m_arguments);
    if (m_commandLine.command == ZRN_SHELL_REGISTER || m_commandLine.command == ZRN_SHELL_UNREGISTER) {
        // The installer that runs the switch learns of a failure from the exit code, and its
        // user from the reason on the error output (the log holds it too).
        ZRN_LogReasonCapture reason;
        ZRN_Status st;
        if (m_commandLine.command == ZRN_SHELL_REGISTER) {
            const std::wstring program = m_arguments.isEmpty() ? std::wstring() : m_arguments[0].toStdWString();
            st = ZRN_QuorrelRegistration::Register(QCoreApplication::applicationFilePath().isEmpty()
                                                       ? program
                                                       : QCoreApplication::applicationFilePath().toStdWString());
        } else {
            st = ZRN_QuorrelRegistration::Unregister();
        }
        if (st != ZRN_STATUS_OK) {
            const wchar_t* name = GetStatusName(st);
            const std::wstring why = reason.GetReason().empty() ? std::wstring(name ? name : L"?") : reason.GetReason();
            std::fprintf(stderr, "quorrel: %s failed: %s\n",
                         m_commandLine.command == ZRN_SHELL_REGISTER ? "registration" : "unregistration",
                         ZRN_WideToUtf8(why).c_str());
            SetExitCode(1);
        }
        return false;
    }
    // From the first write of the settings on (the build's date, at once), a save that fails is told.
    m_saveNotice = std::make_unique<ZRN_SaveFailureNotice>();
    InitRegistry(settings, 0);
    m_settingsLoaded = true;
    // Recent devices and saved files that name a serial link "COMn" reach it through this map.
    ZRN_SerialLinkNames::Load(settings.m_serialLinks);
    // Every camera made from here on carries the maker's device properties and an operations
    // log; without them nothing of a device's configuration or log could be read or shown.
    ZRN_DeviceProperties::InstallFactory();
    ZRN_DeviceOperationsLog::InstallFactory();
    // A protocol that cannot register leaves the others working: its cameras fail to connect
    // with the factory's status, which the log names.
    if (const ZRN_Status st = RegisterProtocols(); st != ZRN_STATUS_OK) ZRN_FAIL(st);
    // The program's registrations also fill the camera factory's table; a start-up that left a
    // camera class out could turn no device it finds into a camera, so it does not start.
    if (!ZRN_CameraFactory::IsComplete()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Quorrel - The camera classes are not registered; the program does not start");
        std::fputs("quorrel: the camera classes are not registered\n", stderr);
        SetExitCode(1);
        return false;
    }

    if (log) {
        log->SetCategoryMask(static_cast<uint32_t>(settings.m_logFlags.Value()));
        if (settings.m_logShowFileLine.Value() != 0) log->SetFlags(ZRN_Log::ZRN_LOG_FLAG_SHOW_FILE_LINE, false);
        else log->ClearFlags(ZRN_Log::ZRN_LOG_FLAG_SHOW_FILE_LINE, false);
    }

    m_dispatcher = std::make_unique<ZRN_UIDispatcherQt>();
    // A runner already bound elsewhere stays that binder's to undo (the call logs the refusal).
    m_uiThreadCreated = ZRN_UIThread::GetInstance()->Create(m_dispatcher.get()) == ZRN_STATUS_OK;

    ZRN_RegisterQuorrelComponents();
    m_view = new ZRN_QuorrelView();
    m_mainWindow = CreateMainWindow(m_view);
    if (!m_mainWindow) {
        delete m_view;
        m_view = nullptr;
        return false;
    }
    SetMainWnd(m_mainWindow);
    m_view->AttachModel(m_model, m_controller);

    m_mainWindow->setWindowTitle(QString::fromStdWString(GetAppTitle()));
    LogStartup(m_startTime);
    // Clients reach the controller only once its main window shows, and before the frame's layout
    // selector waits for the user.
    if (auto* frame = dynamic_cast<ZRN_MainFrame*>(m_mainWindow)) {
        frame->RestorePlacementAndLayout([this] { m_automationRegistered = RegisterAutomation(); });
    } else {
        RestoreWindowPlacement(settings, m_mainWindow);
        m_automationRegistered = RegisterAutomation();
    }
    m_view->ShowDefaultComponents();
    return true;
}

bool ZRN_QuorrelApp::RegisterAutomation() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Automation - No session bus: %s", bus.lastError().message().toStdWString().c_str());
        return false;
    }
    m_automation = std::make_unique<ZRN_Quorrel>();
    if (!bus.registerObject(QString::fromLatin1(ZRN_QUORREL_OBJECT_PATH), m_automation.get(),
                            QDBusConnection::ExportAllSlots)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Automation - Cannot register the object: %s",
                bus.lastError().message().toStdWString().c_str());
        m_automation.reset();
        return false;
    }
    const QString name = QString::fromLatin1(ZRN_QUORREL_BUS_NAME);
    if (!bus.registerService(name)) {
        // Another controller serves the name: this one runs without automation. The bus answers a
        // request for a name that another connection owns without an error: the owner says why.
        std::wstring why = bus.lastError().isValid() ? bus.lastError().message().toStdWString() : std::wstring();
        if (why.empty()) {
            why = L"another connection owns it";
            if (QDBusConnectionInterface* names = bus.interface()) {
                const QDBusReply<QString> owner = names->serviceOwner(name);
                if (owner.isValid() && !owner.value().isEmpty())
                    why = L"connection " + owner.value().toStdWString() + L" owns it";
            }
        }
        ZRN_LOG(ZRN_LOG_ERROR, L"Automation - Cannot own the bus name %S: %S", name.toStdWString().c_str(),
                why.c_str());
        bus.unregisterObject(QString::fromLatin1(ZRN_QUORREL_OBJECT_PATH));
        m_automation.reset();
        return false;
    }
    return true;
}

void ZRN_QuorrelApp::DestroyUIThread() {
    // Only the runner this run bound: a run that ended before (registration) bound none.
    if (!m_uiThreadCreated) return;
    m_uiThreadCreated = false;
    ZRN_UIThread::GetInstance()->Destroy();
}

void ZRN_QuorrelApp::ShutdownModel() {
    if (m_model) m_model->Shutdown();
}

void ZRN_QuorrelApp::ShutdownWorker() {
    // The Worker starts with the first task posted to it; a run that posted none has none to stop.
    if (ZRN_WorkerThread::IsStarted()) ZRN_WorkerThread::Shutdown();
}

int ZRN_QuorrelApp::ExitInstance() {
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    if (m_automation) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (m_automationRegistered) bus.unregisterService(QString::fromLatin1(ZRN_QUORREL_BUS_NAME));
        bus.unregisterObject(QString::fromLatin1(ZRN_QUORREL_OBJECT_PATH));
        m_automation.reset();
        m_automationRegistered = false;
    }
    // The main window goes first, as it does when the user closes it; its placement is kept.
    if (m_mainWindow) {
        SaveWindowPlacement(settings, m_mainWindow);
        m_view->AttachModel(nullptr, nullptr);
        SetMainWnd(nullptr);
        delete m_mainWindow;
        m_mainWindow = nullptr;
        m_view = nullptr;
    }
    DestroyUIThread();
    m_dispatcher.reset();
    ShutdownModel();
    ShutdownWorker();
    if (m_controller) m_controller->SetModel(nullptr);
    delete m_controller;
    m_controller = nullptr;
    delete m_model;
    m_model = nullptr;
    if (ZRN_Log* log = GetLog()) {
        uint32_t mask = 0;
        log->GetCategoryMask(mask);
        settings.m_logFlags.Set(static_cast<int32_t>(mask));
        settings.m_logShowFileLine.Set((log->GetFlags() & ZRN_Log::ZRN_LOG_FLAG_SHOW_FILE_LINE) ? 1 : 0);
    }
    ZRN_Mib::Unload();
    // A registration run neither loaded nor saves the settings.
    if (m_settingsLoaded) settings.Save();
    m_settingsLoaded = false;
    // A failed save that the event loop did not get to tell (the last ones come after it).
    if (m_saveNotice) m_saveNotice->ShowWaiting();
    m_saveNotice.reset();
    return ZRN_AppBaseUI::ExitInstance();
}
