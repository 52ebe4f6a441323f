#pragma once
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <cstdint>
#include <functional>
#include "core/Status.h"
#include "platform/ui/CommandTarget.h"
#include "platform/ui/PreTranslateTarget.h"

class QLabel;
class QMenu;
class QToolBar;
class CVistaneDoc;
class CVistaneView;
class ZRN_CommandBinder;

// The display program's main window: menu, toolbar, status bar and the view. It takes its place
// from the display file's "window" element or from the settings at start-up, writes its place
// into the document before a save and into the settings when it closes, and has two full-screen
// modes that F11 walks through: a frameless window inside the screen's work area, the whole
// screen, and back to the normal window.
class CMainFrame : public QMainWindow, public ZRN_CommandTarget, public ZRN_PreTranslateTarget {
public:
    enum : int32_t {
        ID_FILE_NEW = 57600,
        ID_FILE_OPEN = 57601,
        ID_FILE_SAVE = 57603,
        ID_FILE_SAVE_AS = 57604,
        // The entries of the recent-file list in the File menu, newest first.
        ID_FILE_MRU_FIRST = 57616,
        ID_FILE_MRU_LAST = 57625,
        ID_APP_ABOUT = 57664,
        ID_HELP_FINDER = 57667,
        ID_APP_EXIT = 57665,
        ID_VIEW_TOOLBAR = 59392,
        ID_VIEW_STATUS_BAR = 59393,
        ID_VIEW_FULLSCREEN = 32777,
        IDR_MAINFRAME = 128,
    };
    enum : int32_t { FULLSCREEN_NONE = 0, FULLSCREEN_MONITOR = 1, FULLSCREEN_BORDERLESS = 2 };
    // How long the menu stays after the menu key in full screen, and again while it is in use.
    static constexpr int MENU_PEEK_MS = 2000;
    static constexpr int MENU_STAY_MS = 1000;

    explicit CMainFrame(CVistaneDoc* doc);
    ~CMainFrame() override;

    // The one main frame of the process (null when none).
    static CMainFrame* Get();

    // Shows the window once at start-up: at the place the opened file's "window" element gave,
    // else at the settings' place; then the view's first show.
    void FirstShow();
    // The frame's state into the document's window placement (before every save).
    void StoreWindowPlacement();
    // A display file was read: the bars follow its "window" element at once (the place only at
    // start-up).
    void OnWindowPlacementRead();

    // F11 and View > Full Screen: the next step of the walk, from the frame's own mode (the
    // frameless window from the normal one, the whole screen from the frameless window, the normal
    // window from the whole screen), whatever the window manager has reported so far.
    void OnFullScreen();
    void SetFullScreen(int32_t mode);
    int32_t GetFullScreen() const { return m_fullScreen; }

    // Runs a modal dialog with the view told (the cursor stays shown over the video).
    int RunModal(const std::function<int()>& dialog);

    // The about box's action (the application fills it).
    void SetAboutHandler(std::function<void()> handler) { m_about = std::move(handler); }

    CVistaneView* GetView() const { return m_view; }
    QToolBar* GetToolBar() const { return m_toolBar; }
    CVistaneDoc* GetDocument() const { return m_doc; }
    // The frame's Escape and menu-key handling (also offered the keys of the video).
    bool HandleKey(int32_t key);
    // The menu's timer in full screen: the menu goes unless it is in use.
    void OnMenuTimer();

    bool OnCmdMsg(int32_t id, ZRN_eCmdCode code, ZRN_CmdUI* ui) override;
    bool PreTranslateMessage(QObject* receiver, QEvent* event) override;

    // The title: the document's name and the program's, or the program's alone.
    void UpdateTitle(const std::wstring& path);
    // File commands (the application's open and new too). A file opened or saved becomes the
    // newest entry of the recent-file list. A file that did not read leaves a new display, so that
    // nothing of the failed read can be saved over the file that was shown before.
    bool OpenDocument(const std::wstring& path);
    bool SaveDocument(bool askName);
    // Opens the entry of the recent-file list; a file that is gone or does not open is taken out
    // of the list (a file that is gone with a box that says so).
    bool OpenRecentFile(size_t index);
    // Ends the program as the user's close does, but asks nothing: the program is ended from
    // outside (a logout, a shutdown, a signal). Boxes and dialogs over the window go as with
    // Escape, the settings keep the window's place, and changes of the display are not saved (the
    // log says so). Before the window's first show only the boxes and dialogs go.
    void CloseUnasked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildBars();
    // The File menu's entries of the recent-file list, in place of the ones shown before.
    void BuildRecentFileItems(QMenu* menu);
    void ShowBars(bool toolbar, bool statusbar);
    // Gives the window the window manager's frame or takes it away, keeping the window where it is.
    void SetFramed(bool framed);
    // Asks the window manager for the whole screen, whatever state Qt last took from the
    // manager's reports.
    void RequestFullScreen();
    // Asks the window manager to end full screen, whatever state Qt last took from its reports.
    void RequestNormalState();
    // A report of the window's place or state: it ends the wait for the normal window once the
    // window manager reports a place for it (or the user moves it), and a late report of the whole
    // screen's size starts the wait again.
    void NoteWindowPlace(QEvent* event);
    // A report of the window's state from the window manager, whether Qt passes it on to the frame
    // or not: a maximized window ends the wait for the normal window given back, and so does a
    // maximized window given back that the user restores.
    void NoteWindowState(Qt::WindowStates reported);
    bool SaveModified();

    CVistaneDoc* m_doc;
    CVistaneView* m_view = nullptr;
    QToolBar* m_toolBar = nullptr;
    ZRN_CommandBinder* m_binder = nullptr;
    bool m_placementFromSettings = true;
    // FirstShow has shown the window.
    bool m_shown = false;
    // CloseUnasked is closing the window: no question before it closes.
    bool m_closeUnasked = false;
    bool m_toolBarVisible = true;
    bool m_statusBarVisible = true;
    // The normal window remembered when full screen was entered.
    QRect m_savedNormal;
    bool m_savedMaximized = false;
    int32_t m_fullScreen = FULLSCREEN_NONE;
    // The frame gave the normal window back (m_savedNormal, m_savedMaximized) and the window
    // manager has not yet shown it there: until then the place Qt reports can still be the whole
    // screen's, from the manager's late answer to the request before.
    bool m_restorePending = false;
    QTimer m_menuTimer;
    std::wstring m_path;
    std::function<void()> m_about;
    // The File menu's item while no file is recent ("Recent File").
    QString m_recentFileText;
};
