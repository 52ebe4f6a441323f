// A layout file as the controller loads one: the bytes are the file that the layout manager reads
// into the main frame (the panels with their component grids, the main view and the dock state),
// with every kind of panel the program has; then the frame is shown at a large, a small and a
// tiny size, so that every panel grid is laid out and drawn. A file that does not read leaves the
// frame as it was.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include "BasePane.h"
#include "ComponentHost.h"
#include "LayoutList.h"
#include "LayoutManager.h"
#include "MainFrame.h"
#include "ModelController.h"
#include "PanelManager.h"
#include "QuorrelComponents.h"
#include "QuorrelModel.h"
#include "QuorrelView.h"
#include "core/Log.h"
#include "core/TextUtf.h"
#include "core/UIDispatcherPlain.h"
#include "core/UIThread.h"
#include "xml/ConfigUI.h"
#include "platform/ui/Resources.h"
#include "support/FuzzTarget.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "support/UIHooksRecorder.h"
#include "xml/SettingsQuorrel.h"

namespace {

// The process's log, as the application object makes it before the model.
struct ProcessLog {
    ProcessLog() { ZRN_Log::SetInstance(&log); }
    ZRN_Log log;
};

// The controller's frame and model on this thread, its files in a private folder, no buses.
struct Controller {
    Controller() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_DATA_HOME", (home.Path() + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home.Path() + "/config").c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zrn-no-bus", 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zrn-no-bus", 1);
        ZrnTestApp();
        resources.Load(QString::fromUtf8(ZRN_SOURCE_DIR "/quorrel/Quorrel.rc"));
        ZRN_Resources::Install(&resources);
        ZRN_UIThread::GetInstance()->Create(&dispatcher);
        controller.SetModel(&model);
        ZRN_RegisterQuorrelComponents();
        std::filesystem::create_directories(home.Path() + "/user");
        std::filesystem::create_directories(home.Path() + "/program");
        ZRN_LayoutList::SetFolders(ZRN_Utf8ToWide(home.Path() + "/user"), ZRN_Utf8ToWide(home.Path() + "/program"));
        ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
        settings.m_layoutFile.Set(L"");
        settings.m_showDefaultUISelector.Set(0);
        frame = std::make_unique<ZRN_MainFrame>();  // after the application
        frame->Create(&model, &controller);
        frame->resize(1000, 700);
        frame->show();
        frame->RestorePlacementAndLayout();
    }
    void Settle() {
        dispatcher.RunPending();
        for (int i = 0; i < 2; ++i) QApplication::processEvents();
    }

    TempFolder home;
    ProcessLog processLog;
    ZRN_Resources resources;
    UIHooksRecorder hooks;
    ZRN_UIDispatcherPlain dispatcher;
    ZRN_QuorrelModel model;
    ZRN_ModelController controller;
    std::unique_ptr<ZRN_MainFrame> frame;
};

// Lays out and draws a panel grid, as a repaint of its window does, on one canvas for every
// drawing rather than a new picture for each panel and size.
void Draw(ZRN_ComponentHost* host) {
    static QImage canvas(1600, 1200, QImage::Format_RGB32);
    host->Relayout();
    QPainter painter(&canvas);
    host->render(&painter);
}

// The frame is made once, for the first input, and lives to the end of the process.
Controller* TheController() {
    static Controller* controller = new Controller;
    return controller;
}

}  // namespace

#if defined(ZRN_FUZZ_LIBFUZZER)
// Making the frame takes seconds: made here, it does not count against the first input's time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheController();
    return 0;
}
#endif

ZRN_FUZZ_TARGET(LayoutFileFuzz) {
    // Files past the largest layout are refused before they are read (a test shows it).
    if (size > ZRN_ConfigUI::ZRN_MAX_FILE_SIZE) return 0;
    Controller* controller = TheController();
    const std::string path = controller->home.Path() + "/user/Fuzzed.xml";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    controller->hooks.boxes.clear();
    ZRN_LayoutManager* layouts = controller->frame->GetLayoutManager();
    layouts->LoadLayout(ZRN_Utf8ToWide(path));
    for (const QSize& size : {QSize(1600, 1200), QSize(320, 200), QSize(24, 16)}) {
        controller->frame->resize(size);
        controller->Settle();
        if (ZRN_QuorrelView* view = layouts->GetMainView()) Draw(view->GetComponentHost());
        ZRN_PanelManager* panels = layouts->GetPanelManager();
        for (size_t i = 0; i < panels->GetPanelCount(); ++i) Draw(panels->GetPanel(i).pane->GetHost());
    }
    controller->frame->resize(1000, 700);
    controller->Settle();
    return 0;
}
