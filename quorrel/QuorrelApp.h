#pragma once
#include <QStringList>
#include <memory>
#include "app/AppBaseUI.h"
#include "core/Timestamp.h"
#include "platform/ui/CommandTarget.h"

class QMainWindow;
class ZRN_ModelController;
class ZRN_Quorrel;
class ZRN_QuorrelModel;
class ZRN_QuorrelView;
class ZRN_SaveFailureNotice;
class ZRN_SettingsQuorrel;
class ZRN_UIDispatcherQt;

// The controller's application object: owns the application model and its controller and fixes
// the order of start-up (registration switches, settings profile, log configuration, the
// protocols, the UI-thread runner, the main window with its view, the automation service on the
// session bus) and of exit (runner, model, Worker, model objects, log settings, NTCIP object
// table, settings, log). As the last command target of the main window it runs the About command.
//
// It cannot be made on its own: the program (ZRN_QuorrelProgram, quorrel/program/) states the
// protocols it speaks, and tests build the controller through that same class.
class ZRN_QuorrelApp : public ZRN_AppBaseUI, public ZRN_CommandTarget {
public:
    static constexpr int32_t ZRN_ID_APP_ABOUT = 57664;

    // What the command line asks for.
    enum ZRN_eShellCommand : int32_t {
        ZRN_SHELL_NEW = 0,        // a normal start
        ZRN_SHELL_REGISTER = 1,   // write the service activation file and desktop entry, no window
        ZRN_SHELL_UNREGISTER = 2, // remove them, no window
    };
    struct CommandLine {
        ZRN_eShellCommand command = ZRN_SHELL_NEW;
        bool embedded = false;  // started by an automation client
    };
    // Switches follow "-" or "--" and compare without case; other arguments are left to Qt.
    static CommandLine ParseCommandLine(const QStringList& arguments);

    // The model and its controller exist from here on; the start time is taken now.
    ZRN_QuorrelApp();
    ~ZRN_QuorrelApp() override;

    // The application object of the process (null when it is not the controller's).
    static ZRN_QuorrelApp* GetQuorrelApp();

    // Start-up with the arguments of the process (the first is the program).
    void SetArguments(const QStringList& arguments) { m_arguments = arguments; }
    bool InitInstance() override;
    int ExitInstance() override;

    ZRN_QuorrelModel* GetModel() const { return m_model; }
    ZRN_ModelController* GetModelController() const { return m_controller; }
    ZRN_QuorrelView* GetView() const { return m_view; }
    QMainWindow* GetMainWindow() const { return m_mainWindow; }
    const CommandLine& GetCommandLine() const { return m_commandLine; }
    ZRN_Quorrel* GetAutomation() const { return m_automation.get(); }
    // True once the automation service owns its name on the session bus.
    bool IsAutomationRegistered() const { return m_automationRegistered; }

protected:
    // Registers the messages of every protocol the program speaks with the message factory; run
    // once the settings are loaded (some protocols read them) and before any window exists.
    virtual ZRN_Status RegisterProtocols() = 0;
    // The main window holding the view as its central widget: the one place where the program's
    // frame is made.
    virtual QMainWindow* CreateMainWindow(ZRN_QuorrelView* view);
    // The exit steps whose order matters to other threads.
    virtual void DestroyUIThread();
    virtual void ShutdownModel();
    virtual void ShutdownWorker();

private:
    bool RegisterAutomation();

    QStringList m_arguments;
    CommandLine m_commandLine;
    ZRN_QuorrelModel* m_model = nullptr;
    ZRN_ModelController* m_controller = nullptr;
    ZRN_Timestamp m_startTime;
    std::unique_ptr<ZRN_UIDispatcherQt> m_dispatcher;
    QMainWindow* m_mainWindow = nullptr;
    ZRN_QuorrelView* m_view = nullptr;
    std::unique_ptr<ZRN_Quorrel> m_automation;
    // Tells the user of a save of the settings, the layout or a backup that failed.
    std::unique_ptr<ZRN_SaveFailureNotice> m_saveNotice;
    bool m_automationRegistered = false;
    bool m_settingsLoaded = false;
    // The UI-thread runner was bound to this run's dispatcher (not in a registration run).
    bool m_uiThreadCreated = false;
};
