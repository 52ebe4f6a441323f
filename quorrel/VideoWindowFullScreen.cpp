/*
 * Shows a scene in a parentless window that covers a whole screen and turns mouse input there into
 * camera movement. Create has to come before AttachScene, which takes its size from the widget;
 * DetachScene then gives the scene back its edit mode, and Destroy removes the widget. The input
 * handlers share m_controller, and m_captured remembers that a drag began here. Leaving is only
 * requested, through the owner's SetFullScreen.
 */
#include "VideoWindowFullScreen.h"
#include <QApplication>
#include <QScreen>
#include <QWindow>
#include "core/LogSite.h"
#include "video/VideoDevice.h"
#include "PanTiltZoomController.h"
#include "VideoSceneEdit.h"
#include "VideoWindow.h"

ZRN_SOURCE_FILE();

ZRN_VideoWindowFullScreen::ZRN_VideoWindowFullScreen(ZRN_PanTiltZoomController* controller, ZRN_VideoWindow* owner)
    : m_controller(controller), m_owner(owner) {}

ZRN_VideoWindowFullScreen::~ZRN_VideoWindowFullScreen() {
    // The scene is released while the widget still exists; Destroy then takes the widget away.
    DetachScene();
    Destroy();
}

ZRN_Status ZRN_VideoWindowFullScreen::Create() {
    QWidget* ownerWidget = m_owner ? m_owner->GetHwnd() : nullptr;
    // With no owner widget the active window stands in; with neither, the primary screen is used
    // and the title has no second half.
    QWidget* main = ownerWidget ? ownerWidget->window() : QApplication::activeWindow();
    QScreen* screen = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        ZRN_LOG(ZRN_LOG_ERROR, L"VideoWindow - Failed to create full screen video window: %S (%d)", L"no screen", 0);
        return ZRN_STATUS_OPERATION_FAILED;
    }
    const QString title = QStringLiteral("Full Screen Video - ") + (main ? main->windowTitle() : QString());
    QWidget* widget = new QWidget(nullptr, Qt::Window);
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    widget->setWindowTitle(title);
    if (main) widget->setWindowIcon(main->windowIcon());
    widget->setGeometry(screen->geometry());
    // Asking for the id forces the native window into being. Without it windowHandle() could still
    // be null and the screen could not be set before showing.
    widget->winId();
    if (widget->windowHandle()) widget->windowHandle()->setScreen(screen);
    const ZRN_Status st = Attach(widget);
    if (st != ZRN_STATUS_OK) {
        // The widget has no parent and is not yet in m_widget, so nothing else would free it.
        delete widget;
        ZRN_LOG(ZRN_LOG_ERROR, L"VideoWindow - Failed to create full screen video window: %S (%d)", L"attach failed",
                int(st));
        return ZRN_STATUS_OPERATION_FAILED;
    }
    widget->setFocusPolicy(Qt::StrongFocus);
    // Stored only after a successful attach, so a failed Create leaves IsWindow as it was, and
    // before showing, so events raised by the show find it set.
    m_widget = widget;
    widget->showFullScreen();
    widget->activateWindow();
    widget->setFocus();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoWindowFullScreen::Destroy() {
    QWidget* widget = m_widget.data();
    // Cleared first, so a nested or repeated call finds no widget and does nothing; the destructor
    // relies on this after an explicit Destroy.
    m_widget = nullptr;
    if (widget) {
        Detach();
        widget->hide();
        // Deletion waits for the event loop, because Destroy may be reached from one of this
        // widget's own events.
        widget->deleteLater();
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoWindowFullScreen::AttachScene(ZRN_VideoDevice* device, ZRN_VideoSceneEdit* scene) {
    SetDevice(device);
    const int32_t width = m_widget ? m_widget->width() : 0, height = m_widget ? m_widget->height() : 0;
    if (device) device->Resize(width, height);
    m_editScene = scene;
    SetScene(scene);
    if (scene) {
        scene->SetHost(GetSceneHost());
        // The scene is laid out for the new size before its video rectangle is read for the
        // controller. Without a widget the size is 0 by 0.
        scene->OnResize(device, width, height);
        if (m_controller) {
            const ZRN_Rect video = scene->GetVideoRect();
            m_controller->SetWindowRect(video.m_left, video.m_top, video.m_right, video.m_bottom);
        }
        // Saved before editing is switched off. Attaching again without DetachScene would save the
        // false set here.
        m_savedEditMode = scene->IsEditMode();
        scene->SetEditMode(false);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoWindowFullScreen::DetachScene() {
    if (m_editScene) {
        m_editScene->SetEditMode(m_savedEditMode);
        m_editScene->ClearHost();
    }
    m_editScene = nullptr;
    SetScene(nullptr);
    SetDevice(nullptr);
    return ZRN_STATUS_OK;
}

void ZRN_VideoWindowFullScreen::OnSize(QWidget* window, int32_t sizeType, int32_t cx, int32_t cy) {
    ZRN_VideoHostWindow::OnSize(window, sizeType, cx, cy);
    if (m_controller && m_editScene) {
        const ZRN_Rect video = m_editScene->GetVideoRect();
        m_controller->SetWindowRect(video.m_left, video.m_top, video.m_right, video.m_bottom);
    }
}

void ZRN_VideoWindowFullScreen::OnLButtonDown(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys) {
    ZRN_VideoHostWindow::OnLButtonDown(window, doubleClick, x, y, keys);
    // A press with Shift held starts no camera move.
    if (m_controller && !(keys & ZRN_KEY_SHIFT)) {
        m_controller->StartMove();
        m_controller->MoveTo(x, y);
        m_captured = true;
    }
}

void ZRN_VideoWindowFullScreen::OnMouseMove(QWidget*, int32_t x, int32_t y, uint32_t keys) {
    // Repeated events at the controller's last position are dropped, so only real movement reaches
    // it.
    if (m_controller && (keys & ZRN_KEY_LBUTTON) && (x != m_controller->GetLastX() || y != m_controller->GetLastY()))
        m_controller->MoveTo(x, y);
}

void ZRN_VideoWindowFullScreen::OnLButtonUp(QWidget*, int32_t, int32_t, uint32_t keys) {
    if (m_controller && !(keys & ZRN_KEY_SHIFT)) {
        m_controller->StopMove();
        m_captured = false;
    }
}

void ZRN_VideoWindowFullScreen::OnMouseWheel(QWidget*, int32_t, int32_t, int32_t delta, uint32_t) {
    // A delta of one WHEEL_NOTCH zooms by one WHEEL_ZOOM_STEP; the sign of delta sets the
    // direction.
    if (m_controller) m_controller->Zoom(delta / ZRN_VideoWindow::WHEEL_NOTCH * ZRN_VideoWindow::WHEEL_ZOOM_STEP);
}

void ZRN_VideoWindowFullScreen::OnCancelMode(QWidget*) {
    // Stops only a move that OnLButtonDown began.
    if (m_captured && m_controller) m_controller->StopMove();
    m_captured = false;
}

void ZRN_VideoWindowFullScreen::OnLButtonDblClk(QWidget*, int32_t, int32_t, int32_t, uint32_t) {
    if (m_owner) m_owner->SetFullScreen(false);
}

void ZRN_VideoWindowFullScreen::OnKeyDown(QWidget*, int32_t key, int32_t, int32_t, uint32_t) {
    if ((key == Qt::Key_Escape || key == Qt::Key_F11) && m_owner) m_owner->SetFullScreen(false);
}

void ZRN_VideoWindowFullScreen::OnClose(QWidget*) {
    if (m_owner) m_owner->SetFullScreen(false);
}
