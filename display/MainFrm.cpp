#include "display/MainFrm.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QWindow>
#include <algorithm>
#include <vector>
#include "core/LogSite.h"
#include "display/ConfigureVideoDisplayDialog.h"
#include "app/AppBaseUI.h"
#include "app/RecentFileList.h"
#include "app/WindowPlacement.h"
#include "display/SettingsVistane.h"
#include "display/VistaneDoc.h"
#include "display/VistaneView.h"
#include "geometry/GeometryWnd.h"
#include "platform/ui/AcceleratorBuilder.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/FileDialogRequest.h"
#include "platform/ui/MenuBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ToolBarBuilder.h"
#include "platform/ui/UIHooks.h"

ZRN_SOURCE_FILE();

namespace {
CMainFrame* g_mainFrame = nullptr;

// Inside the work area of the nearest screen (a place on a screen that is gone comes back).
QRect ClipToWorkArea(QRect rect) {
    ClipOrCenterRectToMonitor(rect, ZRN_MONITOR_WORKAREA);
    return rect;
}

// The work area of the screen nearest to the rectangle; empty without screens.
QRect NearestWorkArea(const QRect& rect) {
    const std::vector<ZRN_MonitorArea> monitors = GetMonitorAreas();
    const int index = FindNearestMonitor(rect, monitors);
    return index < 0 ? QRect() : monitors[size_t(index)].work;
}

const wchar_t kFilter[] = L"ZOV Vistane (*.zovdisplay)|*.zovdisplay|All Files (*.*)|*.*||";

QRect FromSetting(const ZRN_SettingRect::Rect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

ZRN_RecentFileList* RecentFiles() {
    ZRN_AppBaseUI* app = ZRN_AppBaseUI::GetApp();
    return app ? app->GetRecentFileList() : nullptr;
}

// The status bar's text while it has nothing else to tell.
constexpr int32_t IDS_IDLE_MESSAGE = 0xE001;

// The question before a save over a file that changed on disk.
constexpr int32_t IDS_CHANGED_ON_DISK = 150;

std::wstring StringOf(int32_t id) {
    const ZRN_Resources* resources = ZRN_Resources::Get();
    return resources ? resources->GetString(id) : std::wstring();
}

std::wstring ProgramTitle() {
    const ZRN_Resources* resources = ZRN_Resources::Get();
    std::wstring title = resources ? resources->GetString(0xE000) : std::wstring();
    return title.empty() ? L"ZOV Vistane" : title;
}
}  // namespace

CMainFrame* CMainFrame::Get() { return g_mainFrame; }

CMainFrame::CMainFrame(CVistaneDoc* doc) : m_doc(doc) {
    g_mainFrame = this;
    setAcceptDrops(true);
    m_view = new CVistaneView(doc, this);
    setCentralWidget(m_view);
    m_view->SetKeyPreTranslator([this](int32_t key) { return HandleKey(key); });
    BuildBars();

    AddCommand(ID_VIEW_FULLSCREEN, [this] { OnFullScreen(); });
    AddCommand(ID_VIEW_TOOLBAR, [this] { m_toolBar->setVisible(!m_toolBar->isVisible()); });
    AddUpdate(ID_VIEW_TOOLBAR, [this](ZRN_CmdUI& ui) { ui.SetCheck(m_toolBar->isVisible() ? 1 : 0); });
    AddCommand(ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    AddUpdate(ID_VIEW_STATUS_BAR, [this](ZRN_CmdUI& ui) { ui.SetCheck(statusBar()->isVisible() ? 1 : 0); });
    AddCommand(CVistaneDoc::ID_PLAY_ALL, [this] { m_doc->OnPlayAll(); });
    AddUpdate(CVistaneDoc::ID_PLAY_ALL, [this](ZRN_CmdUI& ui) { ui.Enable(m_doc->IsPlayAllEnabled()); });
    AddCommand(CVistaneDoc::ID_STOP_ALL, [this] { m_doc->OnStopAll(); });
    AddUpdate(CVistaneDoc::ID_STOP_ALL, [this](ZRN_CmdUI& ui) { ui.Enable(m_doc->IsStopAllEnabled()); });
    AddCommand(CVistaneDoc::ID_CONFIGURE_DISPLAY, [this] {
        m_doc->OnConfigureDisplay([this](ConfigureDisplayData& data) {
            return RunModal([&] {
                       Geometry::CGeometryWnd<ZRN_ConfigureVideoDisplayDialog> dialog(this);
                       dialog.SetData(data);
                       const int result = dialog.DoModal();
                       if (result == ZRN_Dialog::ZRN_IDOK) dialog.GetData(data);
                       return result;
                   }) == ZRN_Dialog::ZRN_IDOK;
        });
    });
    AddUpdate(CVistaneDoc::ID_CONFIGURE_DISPLAY, [this](ZRN_CmdUI& ui) { ui.Enable(m_doc->IsConfigureDisplayEnabled()); });
    AddCommand(ID_FILE_NEW, [this] {
        if (!SaveModified()) return;
        m_doc->OnNewDocument();
        UpdateTitle(L"");
    });
    AddCommand(ID_FILE_OPEN, [this] {
        ZRN_FileDialogRequest request;
        request.m_filter = kFilter;
        request.m_defaultExtension = L".zovdisplay";
        if (!SaveModified() || !ZRN_UIHooks::Get()->GetOpenFileName(this, request)) return;
        OpenDocument(request.m_fileName);
    });
    for (int32_t id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id) {
        const size_t index = static_cast<size_t>(id - ID_FILE_MRU_FIRST);
        AddCommand(id, [this, index] { OpenRecentFile(index); });
        AddUpdate(id, [index](ZRN_CmdUI& ui) {
            const ZRN_RecentFileList* recent = RecentFiles();
            ui.Enable(recent && index < recent->GetCount());
        });
    }
    AddCommand(ID_FILE_SAVE, [this] { SaveDocument(false); });
    AddCommand(ID_FILE_SAVE_AS, [this] { SaveDocument(true); });
    AddCommand(ID_APP_EXIT, [this] { close(); });
    // The display program's page of the help both programs share.
    AddCommand(ID_HELP_FINDER, [] { ZRN_UIHooks::Get()->ShowHelp(L"vistane.htm"); });
    AddCommand(ID_APP_ABOUT, [this] {
        if (m_about) RunModal([this] {
                m_about();
                return 0;
            });
    });

    m_menuTimer.setSingleShot(true);
    QObject::connect(&m_menuTimer, &QTimer::timeout, this, [this] { OnMenuTimer(); });
    ZRN_PreTranslateTarget::EnsureFilter();
    UpdateTitle(L"");
}

CMainFrame::~CMainFrame() {
    if (g_mainFrame == this) g_mainFrame = nullptr;
}

void CMainFrame::BuildBars() {
    m_binder = new ZRN_CommandBinder(this, this);
    const ZRN_Resources* resources = ZRN_Resources::Get();
    if (const ZRN_MenuTemplate* menu = resources ? resources->FindMenu(IDR_MAINFRAME) : nullptr) {
        ZRN_MenuBuilder::BuildMenuBar(*menu, menuBar());
        m_binder->BindMenuBar(menuBar());
        m_binder->SetMenuOpeningHandler([this](QMenu* opening) { BuildRecentFileItems(opening); });
    } else {
        ZRN_LOG(ZRN_LOG_ERROR, L"The main menu is missing");
    }
    m_toolBar = new QToolBar(QStringLiteral("Standard"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(16, 15));
    if (resources) ZRN_ToolBarBuilder::Build(IDR_MAINFRAME, m_toolBar, resources);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    m_binder->BindToolBar(m_toolBar);
    // The message pane and the key indicators.
    for (int32_t id : {59137, 59138, 59139}) {
        auto* indicator = new QLabel(resources ? QString::fromStdWString(resources->GetString(id)) : QString(), this);
        indicator->setEnabled(false);
        statusBar()->addPermanentWidget(indicator);
    }
    // The idle text whenever the pane has nothing else to tell: a menu or a toolbar button the
    // mouse leaves takes its prompt away with an empty one.
    const std::wstring idle = resources ? resources->GetString(IDS_IDLE_MESSAGE) : std::wstring();
    const QString idleText = idle.empty() ? QStringLiteral("Ready") : QString::fromStdWString(idle);
    QObject::connect(statusBar(), &QStatusBar::messageChanged, this, [this, idleText](const QString& text) {
        if (text.isEmpty()) statusBar()->showMessage(idleText);
    });
    statusBar()->showMessage(idleText);
    if (const ZRN_AcceleratorTable* table = resources ? resources->FindAccelerators(IDR_MAINFRAME) : nullptr)
        ZRN_AcceleratorBuilder::Install(*table, this, this);
}

bool CMainFrame::OnCmdMsg(int32_t id, ZRN_eCmdCode code, ZRN_CmdUI* ui) {
    if (m_view && m_view->OnCmdMsg(id, code, ui)) return true;
    return ZRN_CommandTarget::OnCmdMsg(id, code, ui);
}

void CMainFrame::UpdateTitle(const std::wstring& path) {
    m_path = path;
    if (path.empty()) {
        setWindowTitle(QString::fromStdWString(ProgramTitle()));
    } else {
        setWindowTitle(QFileInfo(QString::fromStdWString(path)).fileName() + QStringLiteral(" - ") +
                       QString::fromStdWString(ProgramTitle()));
    }
}

bool CMainFrame::OpenDocument(const std::wstring& path) {
    const bool wasModified = m_doc->IsModified();
    m_doc->SetModifiedFlag(false);
    if (!m_doc->OnOpenDocument(path)) {
        if (!m_doc->IsModified()) {
            // The file did not open: the display is untouched.
            m_doc->SetModifiedFlag(wasModified);
        } else {
            // The read emptied the display: a new one, without the name of the file shown before.
            m_doc->OnNewDocument();
            UpdateTitle(L"");
        }
        return false;
    }
    UpdateTitle(path);
    OnWindowPlacementRead();
    if (ZRN_AppBaseUI* app = ZRN_AppBaseUI::GetApp()) app->AddToRecentFileList(path);
    return true;
}

bool CMainFrame::OpenRecentFile(size_t index) {
    ZRN_AppBaseUI* app = ZRN_AppBaseUI::GetApp();
    const ZRN_RecentFileList* recent = app ? app->GetRecentFileList() : nullptr;
    if (!recent || index >= recent->GetCount()) return false;
    const std::wstring path = recent->GetPath(index);
    if (!QFileInfo::exists(QString::fromStdWString(path))) {
        app->RemoveFromRecentFileList(path);
        ZRN_LOG(ZRN_LOG_ERROR, L"The recent file %s no longer exists", path.c_str());
        ZRN_UIHooks::Get()->MessageBox(this, path + L"\n\nThis display file no longer exists. It has been taken out of the recent file list.",
                                       ProgramTitle(), ZRN_UIHooks::ZRN_MB_OK | ZRN_UIHooks::ZRN_MB_ICONWARNING);
        return false;
    }
    if (!SaveModified()) return false;
    if (OpenDocument(path)) return true;
    // As with a file that is gone: what does not open is not offered again.
    app->RemoveFromRecentFileList(path);
    return false;
}

void CMainFrame::BuildRecentFileItems(QMenu* menu) {
    // The items stand where the resource's "Recent File" stood.
    std::vector<QAction*> old;
    for (QAction* action : menu->actions()) {
        const int32_t id = ZRN_CommandBinder::GetCommandId(action);
        if (!action->menu() && id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) old.push_back(action);
    }
    if (old.empty()) return;
    const QList<QAction*> actions = menu->actions();
    const qsizetype after = actions.indexOf(old.back()) + 1;
    QAction* before = after < actions.size() ? actions[after] : nullptr;
    // The resource's own item is the first one seen here.
    if (m_recentFileText.isEmpty()) m_recentFileText = old.front()->text();
    for (QAction* action : old) {
        menu->removeAction(action);
        action->deleteLater();
    }
    const ZRN_RecentFileList* recent = RecentFiles();
    const size_t count = recent ? std::min(recent->GetCount(), size_t(ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1)) : 0;
    if (count == 0) {
        // No file yet: the resource's grey item.
        auto* action = new QAction(m_recentFileText, menu);
        ZRN_CommandBinder::SetCommandId(action, ID_FILE_MRU_FIRST);
        menu->insertAction(before, action);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        // "&1" to "&9", then "1&0".
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
        const QString name = QString::fromStdWString(ZRN_RecentFileList::GetDisplayName(recent->GetPath(i)))
                                 .replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = new QAction(number + QLatin1Char(' ') + name, menu);
        ZRN_CommandBinder::SetCommandId(action, ID_FILE_MRU_FIRST + static_cast<int32_t>(i));
        action->setStatusTip(QString::fromStdWString(recent->GetPath(i)));
        menu->insertAction(before, action);
    }
}

bool CMainFrame::SaveDocument(bool askName) {
    std::wstring path = m_path;
    if (askName || path.empty()) {
        ZRN_FileDialogRequest request;
        request.m_filter = kFilter;
        request.m_defaultExtension = L".zovdisplay";
        request.m_fileName = path.empty() ? L"Vistane.zovdisplay" : path;
        if (!ZRN_UIHooks::Get()->GetSaveFileName(this, request)) return false;
        path = request.m_fileName;
    }
    // Another program may have saved over the file since this one read or saved it: its display
    // is replaced only when the user says so.
    if (m_doc->IsChangedOnDisk(path)) {
        ZRN_LOG(ZRN_LOG_INFO, L"The display file '%S' was changed on disk since it was read or saved here", path.c_str());
        std::wstring text = StringOf(IDS_CHANGED_ON_DISK);
        const size_t at = text.find(L"%s");
        if (at != std::wstring::npos) text.replace(at, 2, path);
        if (ZRN_UIHooks::Get()->MessageBox(this, text, ProgramTitle(),
                                           ZRN_UIHooks::ZRN_MB_YESNO | ZRN_UIHooks::ZRN_MB_ICONWARNING |
                                               ZRN_UIHooks::ZRN_MB_DEFBUTTON2) != ZRN_UIHooks::ZRN_IDYES) {
            ZRN_LOG(ZRN_LOG_INFO, L"The display file '%S' was left as the other program saved it", path.c_str());
            return false;
        }
    }
    StoreWindowPlacement();
    ZRN_Status status = ZRN_STATUS_OK;
    int error = 0;
    if (!m_doc->OnSaveDocument(path, &status, &error)) {
        // The reason, as the controller names it for its own files: the file there stays as it was.
        ZRN_UIHooks::Get()->MessageBox(this, ZRN_FileErrorBoxText(L"The display file could not be saved", status, error),
                                       ProgramTitle(), ZRN_UIHooks::ZRN_MB_OK | ZRN_UIHooks::ZRN_MB_ICONERROR);
        return false;
    }
    UpdateTitle(path);
    if (ZRN_AppBaseUI* app = ZRN_AppBaseUI::GetApp()) app->AddToRecentFileList(path);
    return true;
}

bool CMainFrame::SaveModified() {
    if (!m_doc->IsModified()) return true;
    const std::wstring name = m_path.empty() ? std::wstring(L"Vistane") : QFileInfo(QString::fromStdWString(m_path)).fileName().toStdWString();
    const int answer = ZRN_UIHooks::Get()->MessageBox(this, L"Save changes to " + name + L"?", ProgramTitle(),
                                                      ZRN_UIHooks::ZRN_MB_YESNOCANCEL | ZRN_UIHooks::ZRN_MB_ICONWARNING);
    if (answer == ZRN_UIHooks::ZRN_IDCANCEL) return false;
    if (answer == ZRN_UIHooks::ZRN_IDYES) return SaveDocument(false);
    return true;
}

void CMainFrame::ShowBars(bool toolbar, bool statusbar) {
    m_toolBar->setVisible(toolbar);
    statusBar()->setVisible(statusbar);
}

void CMainFrame::OnWindowPlacementRead() {
    DisplayWindowPlacement& placement = m_doc->GetWindowPlacement();
    if (!placement.read) return;
    m_placementFromSettings = false;
    m_toolBarVisible = placement.toolbar;
    m_statusBarVisible = placement.statusbar;
    if (m_fullScreen == FULLSCREEN_NONE) ShowBars(placement.toolbar, placement.statusbar);
}

void CMainFrame::FirstShow() {
    DisplayWindowPlacement& placement = m_doc->GetWindowPlacement();
    bool maximized = false;
    if (m_placementFromSettings) {
        ZRN_SettingsVistane& settings = ZRN_SettingsVistane::GetInstance();
        const ZRN_SettingRect::Rect r = settings.m_mainWnd.Value();
        if (!(r.left == -1 && r.top == -1 && r.right == -1 && r.bottom == -1) && r.right > r.left && r.bottom > r.top)
            setGeometry(ClipToWorkArea(FromSetting(r)));
        maximized = settings.m_mainWndMax.Value() != 0;
    } else {
        const QRect r(QPoint(placement.left, placement.top), QPoint(placement.right - 1, placement.bottom - 1));
        if (r.width() > 0 && r.height() > 0) setGeometry(ClipToWorkArea(r));
        maximized = placement.maximized;
        ShowBars(m_toolBarVisible, m_statusBarVisible);
    }
    placement.read = false;
    const QRect work = NearestWorkArea(geometry());
    // Without a place of its own the window takes the middle of the screen's work area.
    const bool hasOwnPlace = testAttribute(Qt::WA_Resized);
    if (!hasOwnPlace && !work.isEmpty()) {
        QRect middle(QPoint(0, 0), work.size() * 2 / 3);
        middle.moveCenter(work.center());
        setGeometry(middle);
    }
    if (maximized) {
        // Without a place of its own the window also fills the work area where no window manager
        // maximizes it.
        if (!hasOwnPlace && !work.isEmpty()) setGeometry(work);
        showMaximized();
    } else {
        show();
    }
    // The window manager's reports of the window's state, as they come.
    if (QWindow* window = windowHandle()) window->installEventFilter(this);
    m_shown = true;
    m_view->OnInitialUpdate();
    m_view->FirstShow();
}

void CMainFrame::StoreWindowPlacement() {
    DisplayWindowPlacement& placement = m_doc->GetWindowPlacement();
    // In full screen, and while the normal window given back is not shown yet, the normal place is
    // the one remembered.
    const bool remembered = m_fullScreen != FULLSCREEN_NONE || m_restorePending;
    const QRect normal = remembered ? m_savedNormal : normalGeometry();
    placement.left = normal.left();
    placement.top = normal.top();
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    placement.maximized = m_fullScreen == FULLSCREEN_NONE && (m_restorePending ? m_savedMaximized : isMaximized());
    placement.toolbar = m_toolBar->isVisible();
    placement.statusbar = statusBar()->isVisible();
}

void CMainFrame::OnFullScreen() {
    // Each press takes the next step: the frameless window at its own place inside the work area,
    // then the whole screen, then the normal window again. The frame's own mode decides, which only
    // SetFullScreen changes, together with the menu, the bars and the border it takes away and gives
    // back. The window's state as the window manager last reported it does not: the manager answers
    // a request for full screen (or its end) later, or ends full screen by itself, and a press
    // before its answer (or after it left the whole screen) would be taken for another step.
    const int32_t next = m_fullScreen == FULLSCREEN_NONE         ? FULLSCREEN_BORDERLESS
                         : m_fullScreen == FULLSCREEN_BORDERLESS ? FULLSCREEN_MONITOR
                                                                 : FULLSCREEN_NONE;
    SetFullScreen(next);
}

void CMainFrame::SetFullScreen(int32_t mode) {
    if (mode == FULLSCREEN_MONITOR || mode == FULLSCREEN_BORDERLESS) {
        menuBar()->hide();
        if (m_fullScreen == FULLSCREEN_NONE) {
            m_toolBarVisible = m_toolBar->isVisible();
            m_statusBarVisible = statusBar()->isVisible();
            ShowBars(false, false);
            // The normal window the frame gave back and the window manager has not shown yet
            // stays the one to come back to: what Qt reports until then can be the whole screen.
            if (!m_restorePending) {
                m_savedMaximized = isMaximized();
                m_savedNormal = normalGeometry();
            }
        }
        if (mode == FULLSCREEN_MONITOR) {
            m_restorePending = false;
            // Asked for before the frame comes back, so that the window manager never draws it
            // around the window on its way to the whole screen.
            RequestFullScreen();
            SetFramed(true);
        } else {
            // The frameless window at the window's place: the normal one asked for while the
            // window manager has not shown it yet.
            QRect current = geometry();
            if (m_fullScreen == FULLSCREEN_NONE && m_restorePending) {
                const QRect work = NearestWorkArea(m_savedNormal);
                current = m_savedMaximized && !work.isEmpty() ? work : m_savedNormal;
            }
            // A window that the window manager shows maximized stays so, over the work area: a place
            // asked for now would become the normal place the manager gives back when the window is
            // restored later (and Qt's own place of it can still be the one from before it was
            // maximized).
            const bool keepsMaximized = m_fullScreen == FULLSCREEN_NONE && !m_restorePending && m_savedMaximized;
            m_restorePending = false;
            if (isFullScreen()) showNormal();
            SetFramed(false);
            if (!keepsMaximized) setGeometry(ClipToWorkArea(current));
        }
    } else if (m_fullScreen != FULLSCREEN_NONE) {
        m_menuTimer.stop();
        menuBar()->show();
        ShowBars(m_toolBarVisible, m_statusBarVisible);
        if (m_fullScreen == FULLSCREEN_MONITOR)
            RequestNormalState();
        else if (isFullScreen())
            showNormal();
        SetFramed(true);
        setGeometry(m_savedNormal);
        if (m_savedMaximized)
            showMaximized();
        else
            showNormal();
        m_restorePending = true;
    }
    m_fullScreen = mode;
}

void CMainFrame::RequestFullScreen() {
    // Qt sends the window manager a request only for a state other than the one it believes the
    // window is in, and it takes that state from the manager's reports. A report of an earlier
    // request can come after the requests that followed it (the whole screen of the first press
    // of a quick burst, reported after the third, which asked for the normal window): Qt then
    // believes the window is on the whole screen already and would send nothing. The request for
    // the normal window goes first in that case; the manager takes both in order. (The frame asks
    // for the whole screen only from a step that asked for the normal window.)
    if (isFullScreen()) showNormal();
    showFullScreen();
}

void CMainFrame::RequestNormalState() {
    // Qt sends the request only for a state other than the one it believes the window is in,
    // which it takes from the window manager's reports: a report of an earlier request read after
    // the one for the whole screen (the normal window of the press before, on a busy machine) makes
    // it believe the window left the whole screen already. The whole screen asked for again first
    // (which the manager takes as done when it shows it) lets the request to leave it go out.
    if (!isFullScreen()) showFullScreen();
    showNormal();
}

void CMainFrame::NoteWindowPlace(QEvent* event) {
    // Only the window manager's reports count: the window at the normal place, or maximized where
    // it was maximized.
    if (!event->spontaneous() || m_fullScreen != FULLSCREEN_NONE) return;
    if (m_savedMaximized) {
        if (m_restorePending && isMaximized()) m_restorePending = false;
        return;
    }
    // A report of a place is the normal window where the manager (or the user, moving it) put
    // it, unless it has the whole screen's size: Qt takes the window's state from the manager's
    // latest word but its place from each report in turn, and that is a late report of the step
    // before (the manager still working through quicker presses); the normal place comes after it.
    if (isMaximized() || isFullScreen()) return;
    const QScreen* on = screen();
    const bool place = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    if (place && on && size() == on->geometry().size())
        m_restorePending = m_savedNormal.isValid();
    else if (place || geometry() == m_savedNormal)
        m_restorePending = false;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::WindowStateChange && event->spontaneous())
        NoteWindowState(windowHandle()->windowStates());
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::NoteWindowState(Qt::WindowStates reported) {
    // Every state the window manager reports reaches the native window; the frame hears of it only
    // when it differs from the state the frame asked for last. The normal window given back without
    // a change of its place or state that Qt passes on would otherwise stay "not shown yet" for
    // good, and a window that the user maximizes or restores through the window manager later would
    // be taken for the one given back.
    if (m_fullScreen != FULLSCREEN_NONE || !m_restorePending || (reported & Qt::WindowFullScreen)) return;
    // Maximized: the manager's answer to the maximized window given back, or the user's maximize
    // (the frame asked for no maximized window then). Neither where the frame gave back a maximized
    // window: the user restored it. (Qt reads the state only when it takes the report; the frame's
    // two requests, the end of the whole screen and the maximized window, go out together, and the
    // manager has taken both by then.)
    if ((reported & Qt::WindowMaximized) || m_savedMaximized) m_restorePending = false;
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    NoteWindowPlace(event);
    QMainWindow::moveEvent(event);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    NoteWindowPlace(event);
    QMainWindow::resizeEvent(event);
}

void CMainFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) NoteWindowPlace(event);
    QMainWindow::changeEvent(event);
}

void CMainFrame::SetFramed(bool framed) {
    const Qt::WindowFlags flags = windowFlags();
    const Qt::WindowFlags wanted = framed ? flags & ~Qt::FramelessWindowHint : flags | Qt::FramelessWindowHint;
    if (wanted == flags) return;
    // The window itself stays as it is, on the screen: a native window made anew (as a change of
    // the widget's flags makes it) is unmapped and mapped again, and the window manager, which
    // takes the two in later, drops a state asked for in between and can take a later press's
    // request for the window that went.
    overrideWindowFlags(wanted);
    if (QWindow* window = windowHandle()) window->setFlags(wanted);
}

bool CMainFrame::HandleKey(int32_t key) {
    if (m_fullScreen == FULLSCREEN_NONE) return false;
    if (key == Qt::Key_Escape) {
        SetFullScreen(FULLSCREEN_NONE);
        return true;
    }
    if (key == Qt::Key_F10 || key == Qt::Key_Alt) {
        // The menu key: the menu for a while, longer while it is in use. (The context-menu key
        // keeps opening the cell's menu, as it does outside full screen.)
        if (!menuBar()->isVisible()) {
            menuBar()->show();
            m_menuTimer.start(MENU_PEEK_MS);
            return true;
        }
        m_menuTimer.start(MENU_PEEK_MS);
        return false;
    }
    return false;
}

void CMainFrame::OnMenuTimer() {
    if (m_fullScreen == FULLSCREEN_NONE) return;
    if (menuBar()->isVisible() && menuBar()->activeAction()) {
        m_menuTimer.start(MENU_STAY_MS);
        return;
    }
    menuBar()->hide();
}

bool CMainFrame::PreTranslateMessage(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::KeyPress || m_fullScreen == FULLSCREEN_NONE) return false;
    // The keys of an open menu or a dialog over the frame are theirs: Escape closes them.
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || widget->window() != this) return false;
    return HandleKey(static_cast<QKeyEvent*>(event)->key());
}

int CMainFrame::RunModal(const std::function<int()>& dialog) {
    m_view->OnEnterModalState();
    const int result = dialog();
    m_view->OnLeaveModalState();
    return result;
}

void CMainFrame::CloseUnasked() {
    // A box or a dialog over the window goes as with Escape (a question answered Cancel or No), so
    // that what it asked for is not done and its loop lets the program end.
    for (int guard = 0; guard < 16; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == this) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    m_closeUnasked = true;
    // Before its first show the window has no place of its own to keep: the start-up ends the
    // program without showing it.
    if (m_shown) close();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!m_closeUnasked) {
        const bool answered = SaveModified();
        // The program ended from outside while the question was open (CloseUnasked took it away
        // as Cancel): the window closes all the same.
        if (!answered && !m_closeUnasked) {
            event->ignore();
            return;
        }
    }
    if (m_closeUnasked && m_doc->IsModified())
        ZRN_LOG(ZRN_LOG_ERROR, L"The display's changes were not saved: the program was ended from outside");
    // In full screen, and while the normal window given back is not shown yet, the normal window's
    // place is the one remembered.
    ZRN_SettingsVistane& settings = ZRN_SettingsVistane::GetInstance();
    const bool remembered = m_fullScreen != FULLSCREEN_NONE || m_restorePending;
    const QRect normal = remembered ? m_savedNormal : normalGeometry();
    settings.m_mainWnd.Set({normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()});
    settings.m_mainWndMax.Set(remembered ? (m_savedMaximized ? 1 : 0) : (isMaximized() ? 1 : 0));
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    if (SaveModified()) OpenDocument(urls.first().toLocalFile().toStdWString());
}
