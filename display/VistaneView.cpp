/*
 * Ties the document's scene and pipeline to a video window inside this widget, and turns mouse,
 * keyboard and menu input into cell selection and launches of the controller. OnInitialUpdate has
 * to run before FirstShow, because Attach does nothing until the host thread runs. Later the
 * document's hints rebind the view: a new scene gets a new window and device, and a detach takes
 * scene and device away from the pipeline. Teardown goes from the users of the device to the
 * device and then to the window.
 */
#include "display/VistaneView.h"
#include <QApplication>
#include <QMenu>
#include <QResizeEvent>
#include "core/LogSite.h"
#include "display/ConfigDisplay.h"
#include "display/PipelineStateTask.h"
#include "display/SendWindowMessageTask.h"
#include "display/VistaneDoc.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/MenuBuilder.h"
#include "platform/ui/Resources.h"
#include "scene/VideoSceneMultiChannel.h"
#include "video/VideoPipeline.h"

ZRN_SOURCE_FILE();

CVistaneView::CVistaneView(CVistaneDoc* doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_video.SetView(this);
    AddCommand(ID_LAUNCH, [this] { OnLaunch(); });
    AddUpdate(ID_LAUNCH, [this](ZRN_CmdUI& ui) { ui.Enable(IsLaunchEnabled()); });
    QObject::connect(doc, &CVistaneDoc::ViewHint, this, [this](int hint) { OnUpdate(hint); });
    // The main window's active view takes the completions of "Play All" and "Stop All".
    ZRN_SendWindowMessageTask::SetReceiver(
        [this](uint32_t message, uintptr_t first, intptr_t second) { OnWindowMessage(message, first, second); }, this);
}

CVistaneView::~CVistaneView() {
    ZRN_SendWindowMessageTask::ClearReceiver(this);
    // The device was created from m_display and m_thread, so it is released before the thread
    // stops and the display closes.
    Detach();
    if (m_thread.IsRunning()) m_thread.Stop(ZRN_VideoHostThread::WAIT_MS);
    if (m_display.IsOpen()) m_display.Close();
}

void CVistaneView::OnInitialUpdate() {
    if (!m_thread.IsRunning()) m_thread.Start();
}

void CVistaneView::Attach() {
    if (!m_thread.IsRunning()) return;
    if (!m_videoWindow) {
        auto* window = new QWidget(this);
        window->setObjectName(QStringLiteral("VideoWindow"));
        window->setProperty("zrnControlId", VIDEO_WINDOW_ID);
        window->setFocusPolicy(Qt::StrongFocus);
        window->setGeometry(rect());
        m_videoWindow = window;
        ZRN_Status st = m_video.Attach(window);
        if (st != ZRN_STATUS_OK) {
            ZRN_FAIL(st);
            return;
        }
        if (!m_display.IsOpen() && (st = m_display.Open()) != ZRN_STATUS_OK) {
            ZRN_FAIL(st);
            return;
        }
        // Without OpenGL the window stays black; the program goes on.
        st = m_video.CreateDevice(&m_display, &m_thread);
        if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
    }
    // Also runs when the window already exists. An empty view rectangle leaves the window's
    // geometry alone; resizeEvent sets it once there is a size.
    if (!rect().isEmpty()) m_videoWindow->setGeometry(0, 0, width(), height());
}

void CVistaneView::Detach() {
    if (!m_videoWindow) return;
    // Scene and pipeline let go of the device before it is released, and m_video leaves the window
    // before the window is deleted. Another order would leave one of them with a pointer to
    // something already gone.
    m_video.ClearScene();
    if (m_doc->GetPipeline()) m_doc->GetPipeline()->SetDevice(nullptr, false);
    m_videoWindow->hide();
    m_video.ReleaseDevice();
    m_video.Detach();
    delete m_videoWindow.data();
    m_videoWindow = nullptr;
}

void CVistaneView::ShowVideo() {
    if (!m_videoWindow) return;
    m_videoWindow->show();
    if (window()) window()->activateWindow();
}

// Runs after Attach, so that GetDevice gives the device of the present window. Without a pipeline
// only the view is bound to the scene.
void CVistaneView::BindDocument() {
    ZRN_VideoSceneMultiChannel* scene = m_doc->GetScene();
    m_video.BindScene(scene);
    if (ZRN_VideoPipeline* pipeline = m_doc->GetPipeline()) {
        pipeline->SetDevice(m_video.GetDevice(), true);
        pipeline->SetScene(scene);
    }
}

void CVistaneView::FirstShow() {
    Attach();
    ShowVideo();
    BindDocument();
    m_video.Invalidate(nullptr);
}

void CVistaneView::OnUpdate(int hint) {
    // Cursor hiding is off while a hint is handled. The cases leave by break and not by return, so
    // that the last line turns it on again.
    m_video.SetCursorHiding(false);
    switch (hint) {
    case CVistaneDoc::HINT_ATTACH:
        // Before the first show the first show binds the document.
        if (!m_thread.IsRunning()) break;
        // A new video window with a new device for every new scene.
        Detach();
        Attach();
        BindDocument();
        ShowVideo();
        m_video.Invalidate(nullptr);
        break;
    case CVistaneDoc::HINT_DETACH:
        // The window is only hidden here and its device kept; the next HINT_ATTACH replaces both
        // through Detach and Attach.
        if (m_videoWindow) m_videoWindow->hide();
        m_video.ClearScene();
        if (ZRN_VideoPipeline* pipeline = m_doc->GetPipeline()) {
            pipeline->SetDevice(nullptr, false);
            pipeline->SetScene(nullptr);
        }
        break;
    case CVistaneDoc::HINT_REPAINT:
        if (m_videoWindow) m_video.Invalidate(nullptr);
        update();
        break;
    case 0:
        m_video.Invalidate(nullptr);
        break;
    default:
        break;
    }
    m_video.SetCursorHiding(true);
}

int CVistaneView::OnWindowMessage(uint32_t message, uintptr_t first, intptr_t second) {
    if (message != ZRN_PipelineStateTask::MESSAGE_STATE_COMPLETE) return 0;
    return m_doc->OnStateComplete(first, static_cast<int32_t>(second));
}

void CVistaneView::OnEnterModalState() { m_video.SetCursorHiding(false); }

void CVistaneView::OnLeaveModalState() { m_video.SetCursorHiding(true); }

void CVistaneView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_videoWindow) m_videoWindow->setGeometry(0, 0, event->size().width(), event->size().height());
}

void CVistaneView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Passes the focus on, so that keys reach the video window. While that window is hidden the
    // view keeps the focus itself.
    if (m_videoWindow && m_videoWindow->isVisible()) m_videoWindow->setFocus(Qt::OtherFocusReason);
}

void CVistaneView::OnLButtonDown(int32_t x, int32_t y) {
    ZRN_VideoSceneMultiChannel* scene = m_doc->GetScene();
    int32_t column = -1, row = -1;
    if (!scene || !scene->HitTest(x, y, column, row)) return;
    scene->SelectCell(column, row);
    m_video.Invalidate(nullptr);
}

void CVistaneView::OnLButtonDblClk(int32_t x, int32_t y) {
    ZRN_VideoSceneMultiChannel* scene = m_doc->GetScene();
    int32_t column = -1, row = -1;
    if (!scene || !scene->HitTest(x, y, column, row)) return;
    // Launches for the cell under the pointer and leaves the selection alone, whereas OnLaunch
    // takes the selected cell.
    m_doc->LaunchController(column, row);
}

void CVistaneView::OnKeyDown(int32_t key, uint32_t) {
    // The frame's handler comes first: a key it reports as handled, Escape included, does not
    // clear the selection.
    if (m_preTranslateKey && m_preTranslateKey(key)) return;
    if (key != Qt::Key_Escape) return;
    if (ZRN_VideoSceneMultiChannel* scene = m_doc->GetScene()) {
        scene->ClearSelection();
        m_video.Invalidate(nullptr);
    }
}

void CVistaneView::OnContextMenu(int32_t x, int32_t y) {
    ZRN_VideoSceneMultiChannel* scene = m_doc->GetScene();
    if (!scene || !m_videoWindow) return;
    QPoint at;
    // A request from the keyboard has no point, so the menu opens just inside the selected cell: a
    // cell at (320, 240) gives the window point (325, 245). Without a selected cell no menu opens.
    if (x == -1 && y == -1) {
        int32_t column = -1, row = -1;
        scene->GetSelectedCell(column, row);
        if (column < 0 || row < 0) return;
        ZRN_MultiViewport::Viewport cell;
        if (scene->GetCellRect(column, row, cell) != ZRN_STATUS_OK) return;
        at = m_videoWindow->mapToGlobal(QPoint(cell.x + 5, cell.y + 5));
    } else {
        const QPoint client = m_videoWindow->mapFromGlobal(QPoint(x, y));
        int32_t column = -1, row = -1;
        if (!scene->HitTest(client.x(), client.y(), column, row)) return;
        at = QPoint(x, y);
    }
    const ZRN_Resources* resources = ZRN_Resources::Get();
    const ZRN_MenuTemplate* menu = resources ? resources->FindMenu(MENU_CELL) : nullptr;
    if (!menu) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Menu %d is missing", int(MENU_CELL));
        return;
    }
    // Removes a menu that is still there. m_menu is a QPointer, so it is null once the old popup
    // has deleted itself, and deleting null does nothing.
    delete m_menu.data();
    auto* holder = new QMenu(this);
    ZRN_MenuBuilder::BuildMenu(*menu, holder);
    QMenu* popup = ZRN_MenuBuilder::GetSubMenu(holder, 0);
    if (!popup) {
        delete holder;
        return;
    }
    // The popup belongs to the holder until it gets a new parent, and deleting the holder first
    // would delete it too. Passing the window flags keeps it a popup, since setParent without them
    // makes it a plain child widget.
    popup->setParent(this, popup->windowFlags());
    delete holder;
    // popup() returns at once and the menu outlives this call, so it has to delete itself when it
    // closes.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // The command acts on the selected cell, whatever cell was clicked.
    if (QAction* launch = ZRN_MenuBuilder::FindCommand(popup, ID_LAUNCH)) {
        launch->setEnabled(IsLaunchEnabled());
        popup->setDefaultAction(launch);
        QObject::connect(launch, &QAction::triggered, this, [this] { ExecuteCommand(ID_LAUNCH); });
    }
    m_menu = popup;
    m_menuPoint = at;
    popup->popup(at);
}

bool CVistaneView::IsLaunchEnabled() {
    ZRN_VideoSceneMultiChannel* scene = m_doc->GetScene();
    if (!scene) return false;
    int32_t column = -1, row = -1;
    scene->GetSelectedCell(column, row);
    if (column < 0 || row < 0) return false;
    std::wstring url;
    bool tcp = false;
    // A URL is enough to enable the command. Whether it leads to a camera address is found out
    // only in LaunchController, which tells the user if not.
    return ConfigDisplay::GetElementUrl(column, row, m_doc->GetView(), url, tcp) == ZRN_STATUS_OK && !url.empty();
}

void CVistaneView::OnLaunch() {
    ZRN_VideoSceneMultiChannel* scene = m_doc->GetScene();
    if (!scene) return;
    int32_t column = -1, row = -1;
    scene->GetSelectedCell(column, row);
    if (column >= 0 && row >= 0) m_doc->LaunchController(column, row);
}
