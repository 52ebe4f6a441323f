#pragma once
#include <QStringList>
#include "QuorrelApp.h"
#include "core/Status.h"
#include "platform/ui/Resources.h"

class ZRN_MainFrame;

// The controller program: the one start-up that main runs and that tests run to get the real
// controller. Made after the QApplication, it reads the program's resources (built into it);
// InitInstance then starts the controller as the application object does (settings, log, the
// device-property factories, the UI thread, the panels, the main frame with its layouts, the
// automation service) and registers the message factory rows of every protocol the program
// speaks once the settings are loaded. Nothing else needs installing by hand.
//
// main:
//     QApplication qt(argc, argv);
//     ZRN_QuorrelProgram program;
//     program.SetArguments(QApplication::arguments());
//     return program.Run();
//
// A test of a scenario (settings and layouts go to $XDG_CONFIG_HOME and $XDG_DATA_HOME, the
// automation service to $DBUS_SESSION_BUS_ADDRESS: point them at the test's own first):
//     ZRN_QuorrelProgram program;
//     ASSERT_TRUE(program.Start({"quorrel"}));
//     ZRN_MainFrame* frame = program.GetMainFrame();   // drive it with QTest
//     ...
//     program.ExitInstance();                         // or let the destructor do it
// The layout question of a first start is modal: answer it from a timer, or store the setting
// ShowDefaultUISelector as 0 before the start.
class ZRN_QuorrelProgram : public ZRN_QuorrelApp {
public:
    ZRN_QuorrelProgram();
    ~ZRN_QuorrelProgram() override;

    // SetArguments and InitInstance: true when the main window shows.
    bool Start(const QStringList& arguments);
    bool InitInstance() override;
    int ExitInstance() override;

    // The main window as the program's frame (null before the start and after the exit).
    ZRN_MainFrame* GetMainFrame() const;
    // The status of reading the resources; the program does not start without them.
    ZRN_Status GetResourceStatus() const { return m_resourceStatus; }

protected:
    ZRN_Status RegisterProtocols() override;

private:
    ZRN_Resources m_resources;
    ZRN_Status m_resourceStatus = ZRN_STATUS_OK;
};
