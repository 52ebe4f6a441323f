#include "VideoWindow.h"
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <QWindow>
#include "core/Clock.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/MenuBuilder.h"
#include "platform/ui/Resources.h"
#include "platform/gfx/VideoSurfaceWindow.h"
#include "video/VideoDevice.h"
#include "PanTiltZoomController.h"
#include "VideoSceneEdit.h"
#include "VideoWindowFullScreen.h"

ZRN_SOURCE_FILE();

namespace {
// The colour command groups: 21 ids each, the id at offset i standing for named colour i + 1.
constexpr int32_t kForegroundFirst = 32846, kForegroundLast = 32866;
constexpr int32_t kBackgroundFirst = 32884, kBackgroundLast = 32904;
constexpr int32_t kBorderFirst = 33200, kBorderLast = 33220;
constexpr int32_t kCustomText = 32907, kEditText = 32910;
constexpr int32_t kCustomBackground = 32906, kEditBackground = 32960;
constexpr int32_t kEditBorder = 33222;
}  // namespace

ZRN_VideoWindow::ZRN_VideoWindow() : m_controller(new ZRN_PanTiltZoomController()) {}

ZRN_VideoWindow::~ZRN_VideoWindow() {
    SetFullScreen(false);
    DeleteFullScreen();
    AttachScene(nullptr, nullptr);
    delete m_contextMenu.data();
    delete m_controller;
}

ZRN_Status ZRN_VideoWindow::Create(QWidget* window) {
    const ZRN_Status st = Attach(window);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    window->setFocusPolicy(Qt::StrongFocus);
    return ZRN_STATUS_OK;
}

ZRN_Color ZRN_VideoWindow::GetOverlayColorForCommand(int32_t command) {
    int32_t offset = -1;
    if (command >= kForegroundFirst && command <= kForegroundLast) offset = command - kForegroundFirst;
    if (command >= kBackgroundFirst && command <= kBackgroundLast) offset = command - kBackgroundFirst;
    if (command >= kBorderFirst && command <= kBorderLast) offset = command - kBorderFirst;
    if (offset < 0) return ZRN_Color(0u);
    return ZRN_Color(static_cast<ZRN_Color::ZRN_eNamedColor>(offset + 1));
}

int32_t ZRN_VideoWindow::GetOverlayColorTypeForCommand(int32_t command) {
    if ((command >= kForegroundFirst && command <= kForegroundLast) || command == kCustomText || command == kEditText)
        return 0;
    if ((command >= kBackgroundFirst && command <= kBackgroundLast) || command == kCustomBackground ||
        command == kEditBackground)
        return 1;
    if (command >= kBorderFirst && command <= kEditBorder) return 2;
    return -1;
}

int32_t ZRN_VideoWindow::SceneKeyFlags(uint32_t keys) {
    int32_t flags = 0;
    if (keys & ZRN_KEY_CONTROL) flags |= ZRN_MK_CONTROL;
    if (keys & ZRN_KEY_SHIFT) flags |= ZRN_MK_SHIFT;
    if (keys & ZRN_KEY_LBUTTON) flags |= ZRN_MK_LBUTTON;
    if (keys & ZRN_KEY_RBUTTON) flags |= ZRN_MK_RBUTTON;
    if (keys & ZRN_KEY_MBUTTON) flags |= ZRN_MK_MBUTTON;
    return flags;
}

int32_t ZRN_VideoWindow::KeyCode(int32_t qtKey) {
    switch (qtKey) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return ZRN_VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return ZRN_VK_RETURN;
        case Qt::Key_Escape:
            return ZRN_VK_ESCAPE;
        case Qt::Key_Delete:
            return ZRN_VK_DELETE;
        case Qt::Key_F2:
            return ZRN_VK_F2;
        case Qt::Key_F11:
            return ZRN_VK_F11;
        default:
            return 0;
    }
}

ZRN_Status ZRN_VideoWindow::AttachScene(ZRN_VideoSceneEdit* scene, ZRN_VideoDevice* device) {
    SetFullScreen(false);
    DeleteFullScreen();
    if (m_editScene) {
        StopTimer(ZRN_TIMER_SCENE);
        m_editScene->ReleaseDevice();
        m_editScene->ClearHost();
        m_editScene->SetEditorParent(nullptr);
        m_controller->DetachCamera();
    }
    m_editScene = scene;
    SetScene(scene);
    SetDevice(device);
    if (scene) {
        m_controller->SetCamera(scene->GetCamera());
        scene->SetHost(GetSceneHost());
        scene->SetDevice(device);
        scene->SetEditorParent(m_window);
    }
    if (m_window) ResizeScene(m_window->width(), m_window->height());
    if (m_window) m_window->update();
    return ZRN_STATUS_OK;
}

void ZRN_VideoWindow::ResizeScene(int32_t cx, int32_t cy) {
    if (m_device && !IsFullScreen()) {
        m_device->SetOrthoProjection(0, 0, float(cx), float(cy));
        if (cx <= MAX_BACK_BUFFER && cy <= MAX_BACK_BUFFER) m_device->Resize(cx, cy);
        if (m_editScene) m_editScene->OnResize(m_device, cx, cy);
    }
    if (m_controller && m_editScene) {
        const ZRN_Rect video = m_editScene->GetVideoRect();
        m_controller->SetWindowRect(video.m_left, video.m_top, video.m_right, video.m_bottom);
    }
}

bool ZRN_VideoWindow::IsFullScreen() { return m_fullScreen && m_fullScreen->IsWindow(); }

void ZRN_VideoWindow::DeleteFullScreen() {
    delete m_fullScreen;
    m_fullScreen = nullptr;
}

void ZRN_VideoWindow::SetFullScreen(bool on) {
    if (on) {
        if (!m_editScene || !m_device) return;
        if (m_fullScreen && !m_fullScreen->IsWindow()) DeleteFullScreen();
        if (m_fullScreen) return;
        m_fullScreen = new ZRN_VideoWindowFullScreen(m_controller, this);
        if (m_fullScreen->Create() != ZRN_STATUS_OK) {
            DeleteFullScreen();
            if (m_window) m_window->update();
            return;
        }
        SetScene(nullptr);
        m_fullScreen->AttachScene(m_device, m_editScene);
        m_editScene->ClearSelection();
        if (m_window) m_window->update();
        return;
    }
    if (!m_fullScreen) return;
    m_fullScreen->DetachScene();
    if (m_window && m_editScene) {
        SetScene(m_editScene);
        const int32_t cx = m_window->width(), cy = m_window->height();
        if (m_device) m_device->Resize(cx, cy);
        m_editScene->SetHost(GetSceneHost());
        m_editScene->OnResize(m_device, cx, cy);
        const ZRN_Rect video = m_editScene->GetVideoRect();
        m_controller->SetWindowRect(video.m_left, video.m_top, video.m_right, video.m_bottom);
        m_window->update();
    }
    m_fullScreen->Destroy();
    if (m_window) m_window->window()->activateWindow();
}

void ZRN_VideoWindow::PaintText(QWidget* window, const std::wstring& text) {
    m_paintedText = text;
    if (m_surface && m_surface->isVisible()) m_surface->setVisible(false);
    QPainter painter(window);
    const QRect client = window->rect();
    painter.fillRect(client, window->palette().color(QPalette::Window));
    painter.setFont(QApplication::font());
    painter.setPen(window->palette().color(QPalette::WindowText));
    const QString shown = QString::fromStdWString(text);
    QRect bounds = painter.boundingRect(QRect(0, 0, client.width(), client.height()), Qt::TextWordWrap, shown);
    bounds.moveTo((client.width() - bounds.width()) / 2, (client.height() - bounds.height()) / 2);
    painter.drawText(bounds, Qt::TextWordWrap, shown);
}

ZRN_Status ZRN_VideoWindow::OnPaint(QWidget* window) {
    if (m_fullScreen && !m_fullScreen->IsWindow()) DeleteFullScreen();
    if (m_device && m_editScene && !m_fullScreen) {
        m_paintedText.clear();
        if (m_surface && !m_surface->isVisible()) m_surface->setVisible(true);
        return ZRN_VideoHostWindow::OnPaint(window);
    }
    int32_t id = ZRN_STRING_NO_DISPLAY;
    if (m_fullScreen)
        id = ZRN_STRING_FULL_SCREEN;
    else if (m_device)
        id = ZRN_STRING_OTHER_WINDOW;
    std::wstring text;
    LoadStringResource(id, text);
    PaintText(window, text);
    return ZRN_STATUS_OK;
}

void ZRN_VideoWindow::OnSize(QWidget* window, int32_t, int32_t cx, int32_t cy) {
    ResizeScene(cx, cy);
    window->update();
}

void ZRN_VideoWindow::DispatchMouse(ZRN_eMouseEvent kind, int32_t button, uint32_t keys, int32_t x, int32_t y) {
    if (!m_editScene || IsFullScreen()) return;
    const int32_t flags = SceneKeyFlags(keys);
    const bool shift = (keys & ZRN_KEY_SHIFT) != 0;
    switch (kind) {
        case ZRN_MOUSE_DOWN:
            if (m_window) m_window->setFocus(Qt::MouseFocusReason);
            m_captured = true;
            if (m_editScene->IsEditMode()) {
                m_editScene->MouseDown(button, flags, x, y);
            } else if (button == 0 && !shift) {
                m_controller->StartMove();
                m_controller->MoveTo(x, y);
            }
            break;
        case ZRN_MOUSE_UP:
            if (m_editScene->IsEditMode())
                m_editScene->MouseUp(button, flags, x, y);
            else if (!shift)
                m_controller->StopMove();
            m_captured = false;
            break;
        case ZRN_MOUSE_DOUBLE:
            if (m_window) m_window->setFocus(Qt::MouseFocusReason);
            m_editScene->DoubleClick(button, flags, x, y);
            break;
        case ZRN_MOUSE_MOVE:
            if (m_editScene->IsEditMode())
                m_editScene->MouseMove(flags, x, y);
            else
                m_controller->MoveTo(x, y);
            break;
    }
}

void ZRN_VideoWindow::OnMouseMove(QWidget*, int32_t x, int32_t y, uint32_t keys) {
    DispatchMouse(ZRN_MOUSE_MOVE, 0, keys, x, y);
}

void ZRN_VideoWindow::OnMouseWheel(QWidget*, int32_t, int32_t, int32_t delta, uint32_t) {
    m_controller->Zoom(delta / WHEEL_NOTCH * WHEEL_ZOOM_STEP);
}

void ZRN_VideoWindow::OnLButtonDown(QWidget*, int32_t, int32_t x, int32_t y, uint32_t keys) {
    DispatchMouse(ZRN_MOUSE_DOWN, 0, keys, x, y);
}
void ZRN_VideoWindow::OnLButtonUp(QWidget*, int32_t x, int32_t y, uint32_t keys) {
    DispatchMouse(ZRN_MOUSE_UP, 0, keys, x, y);
}
void ZRN_VideoWindow::OnRButtonDown(QWidget*, int32_t, int32_t x, int32_t y, uint32_t keys) {
    DispatchMouse(ZRN_MOUSE_DOWN, 1, keys, x, y);
}
void ZRN_VideoWindow::OnRButtonUp(QWidget*, int32_t x, int32_t y, uint32_t keys) {
    DispatchMouse(ZRN_MOUSE_UP, 1, keys, x, y);
}
void ZRN_VideoWindow::OnMButtonDown(QWidget*, int32_t, int32_t x, int32_t y, uint32_t keys) {
    DispatchMouse(ZRN_MOUSE_DOWN, 2, keys, x, y);
}
void ZRN_VideoWindow::OnMButtonUp(QWidget*, int32_t x, int32_t y, uint32_t keys) {
    DispatchMouse(ZRN_MOUSE_UP, 2, keys, x, y);
}

void ZRN_VideoWindow::OnLButtonDblClk(QWidget* window, int32_t, int32_t x, int32_t y, uint32_t keys) {
    if (IsFullScreen()) {
        SetFullScreen(false);
        DeleteFullScreen();
    } else if (keys & ZRN_KEY_SHIFT) {
        SetFullScreen(true);
    } else if (m_editScene) {
        window->setFocus(Qt::MouseFocusReason);
        m_editScene->DoubleClick(0, SceneKeyFlags(keys), x, y);
    }
}

void ZRN_VideoWindow::OnRButtonDblClk(QWidget*, int32_t, int32_t x, int32_t y, uint32_t keys) {
    if (m_editScene && !IsFullScreen()) DispatchMouse(ZRN_MOUSE_DOUBLE, 1, keys, x, y);
}

void ZRN_VideoWindow::OnMButtonDblClk(QWidget*, int32_t, int32_t x, int32_t y, uint32_t keys) {
    if (m_editScene && !IsFullScreen()) DispatchMouse(ZRN_MOUSE_DOUBLE, 2, keys, x, y);
}

void ZRN_VideoWindow::OnContextMenu(QWidget* window, QWidget*, int32_t x, int32_t y) {
    if (!m_editScene || IsFullScreen()) return;
    int32_t menuX = x, menuY = y;
    const int32_t popup = m_editScene->ContextMenu(x, y, window, menuX, menuY);
    ShowContextMenu(popup, menuX, menuY);
}

void ZRN_VideoWindow::ShowContextMenu(int32_t popup, int32_t x, int32_t y) {
    m_contextMenuPopup = popup;
    delete m_contextMenu.data();
    m_contextMenu = nullptr;
    const ZRN_Resources* resources = ZRN_Resources::Get();
    const ZRN_MenuTemplate* menu = resources ? resources->FindMenu(CONTEXT_MENU_ID) : nullptr;
    if (!menu) {
        ZRN_LOG(ZRN_LOG_ERROR, L"VideoWindow - Menu %d is missing", CONTEXT_MENU_ID);
        return;
    }
    QMenu* all = new QMenu(m_window ? m_window->parentWidget() : nullptr);
    m_contextMenu = all;
    ZRN_MenuBuilder::BuildMenu(*menu, all);
    QMenu* shown = ZRN_MenuBuilder::GetSubMenu(all, popup);
    if (!shown) return;
    QObject::connect(shown, &QMenu::triggered, all, [this](QAction* action) {
        if (m_commandHandler) m_commandHandler(ZRN_CommandBinder::GetCommandId(action));
    });
    if (m_menuHandler) m_menuHandler(shown);
    shown->popup(QPoint(x, y));
}

void ZRN_VideoWindow::OnKeyDown(QWidget*, int32_t key, int32_t, int32_t repeatCount, uint32_t) {
    const int32_t code = KeyCode(key);
    if (code == ZRN_VK_F11) {
        SetFullScreen(!IsFullScreen());
        return;
    }
    if (m_editScene && !IsFullScreen() && code != 0) m_editScene->KeyDown(code, repeatCount);
}

void ZRN_VideoWindow::OnTimer(QWidget* window, int32_t id) {
    ZRN_VideoHostWindow::OnTimer(window, id);
    if (id == ZRN_TIMER_SCENE && m_editScene) m_editScene->OnTimer(id, ZRN_Clock::GetTickCount());
}

void ZRN_VideoWindow::OnCancelMode(QWidget*) {
    if (m_editScene) m_editScene->CancelMode();
    if (m_captured) {
        m_controller->StopMove();
        m_captured = false;
    }
}

bool ZRN_VideoWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && m_window && event->type() == QEvent::KeyPress) {
        const int32_t key = static_cast<QKeyEvent*>(event)->key();
        // Without a scene Tab moves the focus on as in any dialog; with one the window keeps it.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !m_editScene) return false;
        // F1 goes on to the panel, which opens its help page.
        if (key == Qt::Key_F1) return false;
    }
    if (watched == m_window && m_window && event->type() == QEvent::Destroy) {
        SetFullScreen(false);
        DeleteFullScreen();
    }
    return ZRN_VideoHostWindow::eventFilter(watched, event);
}
