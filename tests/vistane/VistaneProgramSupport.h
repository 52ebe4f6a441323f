#pragma once
// The display program started the way its main function starts it (CVistaneApp's start-up), with
// a settings profile of its own, and used through its menus as a user uses it; what its window
// shows is read off the display.
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>
#include "core/Version.h"
#include "display/MainFrm.h"
#include "display/VistaneApp.h"
#include "display/VistaneDoc.h"
#include "display/VistaneView.h"
#include "platform/os/Profile.h"
#include "platform/ui/CommandBinder.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/UIHooksRecorder.h"
#include "vistane/VistaneTestSupport.h"

// The window's texts in test messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// The enabled states of "Play All", "Stop All" and "Configure Display".
struct PlaybackCommands {
    bool play = false, stop = false, configure = false;
    bool operator==(const PlaybackCommands& o) const { return play == o.play && stop == o.stop && configure == o.configure; }
};
inline std::ostream& operator<<(std::ostream& out, const PlaybackCommands& c) {
    return out << "Play All " << c.play << ", Stop All " << c.stop << ", Configure Display " << c.configure;
}

class VistaneProgram {
public:
    // The program's settings and data go to folders of its own, kept across its starts.
    VistaneProgram()
        : m_config("XDG_CONFIG_HOME", (m_folder.Path() + "/config").c_str()),
          m_data("XDG_DATA_HOME", (m_folder.Path() + "/data").c_str()) {
        ZrnTestApp();
    }
    ~VistaneProgram() { Exit(); }

    // Starts the program with the arguments after its name; false when its start-up failed.
    bool Start(const QStringList& arguments = {}) {
        Exit();
        m_app = std::make_unique<CVistaneApp>();
        const bool started = m_app->InitInstance(QStringList{QStringLiteral("vistane")} + arguments);
        // A busy machine's X server and window manager may take seconds to show the window.
        if (started) m_started = QTest::qWaitForWindowExposed(Frame(), 20000);
        return started && m_started;
    }
    // Closes the main window as the user does (a question to save is answered No), then the
    // program's exit.
    void Exit() {
        if (!m_app) return;
        if (m_started && Frame()) {
            if (Doc()->IsModified()) hooks.boxAnswers.push_front(ZRN_UIHooks::ZRN_IDNO);
            Frame()->close();
        }
        m_app->ExitInstance();
        m_app.reset();
        m_started = false;
    }

    // Writes the program's profile while the program does not run, as an earlier run or the user
    // left it.
    bool WriteProfile(const std::function<ZRN_Status(ZRN_Profile&)>& write) {
        const ZRN_Version version;
        std::wstring path;
        ZRN_Profile profile;
        return !m_app &&
               ZRN_Profile::GetProfilePath(L"ZOV", L"ZOV Vistane " + std::to_wstring(version.m_major) + L"." +
                                                      std::to_wstring(version.m_minor), path) == ZRN_STATUS_OK &&
               profile.OpenFile(path) == ZRN_STATUS_OK && write(profile) == ZRN_STATUS_OK && profile.Flush() == ZRN_STATUS_OK;
    }

    CMainFrame* Frame() const { return m_app ? m_app->GetMainFrame() : nullptr; }
    CVistaneDoc* Doc() const { return m_app ? m_app->GetDocument() : nullptr; }
    const TempFolder& Folder() const { return m_folder; }

    // The menu of the menu bar that holds the command, updated as when the user opens it.
    QMenu* OpenMenuOf(int32_t id) {
        for (QAction* top : Frame()->menuBar()->actions()) {
            QMenu* menu = top->menu();
            if (!menu) continue;
            emit menu->aboutToShow();
            for (QAction* action : menu->actions())
                if (ZRN_CommandBinder::GetCommandId(action) == id) return menu;
        }
        return nullptr;
    }
    QAction* Command(int32_t id) {
        QMenu* menu = OpenMenuOf(id);
        if (!menu) return nullptr;
        for (QAction* action : menu->actions())
            if (ZRN_CommandBinder::GetCommandId(action) == id) return action;
        return nullptr;
    }
    // Chooses the command in its menu; false when the menu offers it disabled or not at all.
    bool Choose(int32_t id) {
        QAction* action = Command(id);
        if (!action || !action->isEnabled()) return false;
        action->trigger();
        return true;
    }
    PlaybackCommands Commands() {
        PlaybackCommands c;
        QAction* play = Command(CVistaneDoc::ID_PLAY_ALL);
        QAction* stop = Command(CVistaneDoc::ID_STOP_ALL);
        QAction* configure = Command(CVistaneDoc::ID_CONFIGURE_DISPLAY);
        c.play = play && play->isEnabled();
        c.stop = stop && stop->isEnabled();
        c.configure = configure && configure->isEnabled();
        return c;
    }
    // The File menu's texts of the recent files, newest first (none while the list is empty).
    std::vector<QString> RecentFileItems() {
        std::vector<QString> items;
        QMenu* menu = OpenMenuOf(CMainFrame::ID_FILE_MRU_FIRST);
        if (!menu) return items;
        for (QAction* action : menu->actions()) {
            const int32_t id = ZRN_CommandBinder::GetCommandId(action);
            if (id >= CMainFrame::ID_FILE_MRU_FIRST && id <= CMainFrame::ID_FILE_MRU_LAST && action->isEnabled())
                items.push_back(action->text());
        }
        return items;
    }

    // Waits until no "Play All" or "Stop All" is pending.
    bool Idle(int ms = 20000) {
        return Until([&] { return !Doc()->IsStarting() && !Doc()->IsStopping(); }, ms);
    }

    // The video window as the display shows it.
    QImage Screen() {
        QWidget* video = Frame()->GetView()->GetVideoWindow();
        if (!video || !video->isVisible()) return {};
        const QPoint at = video->mapTo(Frame(), QPoint(0, 0));
        return Frame()->screen()->grabWindow(Frame()->winId(), at.x(), at.y(), video->width(), video->height()).toImage();
    }

    UIHooksRecorder hooks;

private:
    TempFolder m_folder;
    ScopedEnv m_config;
    ScopedEnv m_data;
    std::unique_ptr<CVistaneApp> m_app;
    bool m_started = false;
};
