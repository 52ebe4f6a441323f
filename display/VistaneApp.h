#pragma once
#include <QStringList>
#include <memory>
#include <string>
#include "app/AppBaseUI.h"
#include "app/TerminationSignals.h"
#include "core/Status.h"
#include "display/VistaneLogCallback.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UIDispatcherQt.h"

class CMainFrame;
class CVistaneDoc;

// The display program's application on the application base: start-up in order (settings, log,
// UI thread, the document, the main frame and its view, the command line), the file-type
// registration with the desktop, and the orderly exit (UI thread, Worker, settings, log). Lives
// inside a running QApplication.
class CVistaneApp : public ZRN_AppBaseUI {
public:
    // What the command line asks for.
    enum ZRN_eShellCommand : int32_t { SHELL_NEW = 0, SHELL_OPEN = 1, SHELL_REGISTER = 2, SHELL_UNREGISTER = 3 };
    // File names of the desktop registration under $XDG_DATA_HOME.
    static constexpr char MIME_FILE[] = "mime/packages/ZOVVistane.Document.xml";
    static constexpr char DESKTOP_FILE[] = "applications/ZOVVistane.desktop";
    static constexpr char MIME_TYPE[] = "application/x-zovvistane-document";

    CVistaneApp();
    ~CVistaneApp() override;

    // True to run the event loop, false to end the program (registration runs, a failed start).
    bool InitInstance(const QStringList& arguments);
    // The same with the application's own arguments, in the program's own process (Run): it also
    // ends on SIGTERM, SIGINT and SIGHUP as when the user closes it.
    bool InitInstance() override;
    // Tears down in order; the program's exit code.
    int ExitInstance() override;

    // The shell command of the arguments (the program name first) and the file named, if any.
    // "Register", "Regserver", "Unregister" and "Unregserver" after "-" or "--", compared without
    // case; any other argument names a file.
    static ZRN_eShellCommand ParseCommandLine(const QStringList& arguments, std::wstring& file);
    // Writes (or removes) the shared-mime-info entry and the desktop entry under the data folder,
    // then refreshes the desktop's databases where their tools are installed.
    static ZRN_Status RegisterFileType(const QString& programPath);
    static ZRN_Status UnregisterFileType();

    CMainFrame* GetMainFrame() const { return m_frame.get(); }
    CVistaneDoc* GetDocument() const { return m_doc.get(); }

private:
    // A signal that ends the program from outside (a logout, a shutdown): the window closes as the
    // user closes it, asking nothing.
    void OnEndSignal(int signal);

    ZRN_Resources m_resources;
    bool m_exited = false;
    // Set by the start-up of the program's own process (InitInstance without arguments).
    bool m_catchEndSignals = false;
    ZRN_TerminationSignals m_endSignals;
    bool m_endAsked = false;
    ZRN_VistaneLogCallback m_logCallback;
    std::unique_ptr<ZRN_UIDispatcherQt> m_dispatcher;
    std::unique_ptr<CVistaneDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
};
