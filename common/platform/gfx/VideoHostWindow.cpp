/*
 * Runs a video window by filtering a widget's events: input goes to virtual handlers, and paints
 * draw the scene on the device and present it to the child surface. Repaint requests fold into one
 * posted event that calls the widget's update(); the resulting Paint event comes back through
 * eventFilter to OnPaint. Mouse activity restarts the idle timer that hides the cursor. The scene
 * pointer is guarded by a lock and the pending flag is atomic, but device, widget and cursor state
 * have no guard and belong to the GUI thread. Detach has to run before the widget is destroyed, as
 * m_window is a plain pointer.
 */
#include "platform/gfx/VideoHostWindow.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QThread>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include "core/Clock.h"
#include "core/LogSite.h"
#include "platform/gfx/VideoSurfaceWindow.h"
#include "scene/VideoRenderContext.h"
#include "scene/VideoScene.h"
#include "video/VideoDevice.h"

ZRN_SOURCE_FILE();

namespace {

// The event that carries a repaint asked for from any thread.
const QEvent::Type kRepaintEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Qt leaves the button that caused a release out of buttons(): a left press with Shift held gives
// 0x01 | 0x04 = 0x05, and its release gives 0x04.
uint32_t MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    uint32_t keys = 0;
    if (buttons & Qt::LeftButton) keys |= ZRN_VideoHostWindow::ZRN_KEY_LBUTTON;
    if (buttons & Qt::RightButton) keys |= ZRN_VideoHostWindow::ZRN_KEY_RBUTTON;
    if (buttons & Qt::MiddleButton) keys |= ZRN_VideoHostWindow::ZRN_KEY_MBUTTON;
    if (modifiers & Qt::ShiftModifier) keys |= ZRN_VideoHostWindow::ZRN_KEY_SHIFT;
    if (modifiers & Qt::ControlModifier) keys |= ZRN_VideoHostWindow::ZRN_KEY_CONTROL;
    return keys;
}

// Keys that the system handles (menus, window switching): Alt, F10 and anything with Alt held.
bool IsSystemKey(const QKeyEvent* key) {
    // Alt is tested as a key as well as a modifier, so that pressing it alone counts too.
    return key->key() == Qt::Key_Alt || key->key() == Qt::Key_F10 || (key->modifiers() & Qt::AltModifier);
}

// The device's colour word (alpha, red, green, blue from the top byte down) of a colour.
uint32_t ToDeviceColor(const ZRN_Color& color) {
    const uint32_t v = color.GetValue();
    // Swaps the lowest byte with the third and keeps the other two: 0xFF332211 becomes 0xFF002200
    // | 0x33 | 0x110000 = 0xFF112233.
    return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
}

}  // namespace

ZRN_VideoHostWindow::ZRN_VideoHostWindow() {
    for (int32_t i = 0; i < 2; ++i) {
        // Ids start at 1 and the array at 0, so timer id n is m_timers[n - 1] throughout.
        const int32_t id = i + 1;
        m_timers[i].setSingleShot(true);
        QObject::connect(&m_timers[i], &QTimer::timeout, this, [this, id] {
            // OnTimer is virtual, so a subclass sees both timers; one that overrides it must pass
            // the cursor's id on to the base, or the cursor never hides.
            if (m_window) OnTimer(m_window, id);
        });
    }
}

ZRN_VideoHostWindow::~ZRN_VideoHostWindow() { Detach(); }

ZRN_Status ZRN_VideoHostWindow::Attach(QWidget* window) {
    if (m_window) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (!window) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    window->setAttribute(Qt::WA_NativeWindow);
    window->setAttribute(Qt::WA_NoSystemBackground);
    window->setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is down, and plain pointer movement
    // would not count as cursor activity.
    window->setMouseTracking(true);
    // Called for its effect: it forces the native window into being, without which windowHandle()
    // can be null.
    window->winId();
    QWindow* parent = window->windowHandle();
    if (!parent) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    m_window = window;
    // The surface is a child of the widget's native window and may be destroyed along with it;
    // m_surface is a QPointer, so it then turns null by itself.
    m_surface = new ZRN_VideoSurfaceWindow(parent, this);
    m_surface->setGeometry(0, 0, window->width(), window->height());
    m_surface->create();
    m_surface->setVisible(true);
    // Installed last, so that no event reaches the handlers before m_window and m_surface are set.
    window->installEventFilter(this);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoHostWindow::Detach() {
    if (!m_window) return ZRN_STATUS_OK;
    m_window->removeEventFilter(this);
    m_timers[0].stop();
    m_timers[1].stop();
    // Must come before m_window is cleared: ShowCursor gives the widget its cursor back through
    // that pointer.
    if (!m_cursorShown) ShowCursor();
    delete m_surface.data();
    m_surface = nullptr;
    m_window = nullptr;
    return ZRN_STATUS_OK;
}

QWidget* ZRN_VideoHostWindow::GetHwnd() { return m_window; }

void* ZRN_VideoHostWindow::GetNativeWindow() { return m_surface.data(); }

// OnPaint holds the same lock while it renders, so this waits for a frame in progress. Once it
// returns, the previous scene is no longer drawn by this host and its owner may release it.
void ZRN_VideoHostWindow::SetScene(ZRN_VideoScene* scene) {
    ZRN_Lock lock(m_sceneLock);
    m_scene = scene;
}

// The lock covers the reading of the pointer only; the caller has to know that the scene stays
// alive while it uses it.
ZRN_VideoScene* ZRN_VideoHostWindow::GetScene() {
    ZRN_Lock lock(m_sceneLock);
    return m_scene;
}

bool ZRN_VideoHostWindow::IsTimerRunning(int32_t id) const {
    // The id is checked first, as any other value would index outside m_timers.
    return (id == ZRN_TIMER_CURSOR || id == ZRN_TIMER_SCENE) && m_timers[id - 1].isActive();
}

void ZRN_VideoHostWindow::Invalidate(const ZRN_Rect*) {
    // One posted repaint at a time; the paint draws the whole scene anyway.
    if (m_repaintPending.exchange(true)) return;
    // postEvent may be called from any thread and takes ownership of the event.
    QCoreApplication::postEvent(this, new QEvent(kRepaintEvent));
}

bool ZRN_VideoHostWindow::event(QEvent* event) {
    if (event->type() == kRepaintEvent) {
        // Cleared before update(), so that a change made from here on posts a new repaint, and
        // cleared without a widget too, or every later Invalidate would return early.
        m_repaintPending = false;
        if (m_window) m_window->update();
        return true;
    }
    return QObject::event(event);
}

void ZRN_VideoHostWindow::StartTimerHere(int32_t id, uint32_t milliseconds) {
    if (id != ZRN_TIMER_CURSOR && id != ZRN_TIMER_SCENE) return;
    // A QTimer may be started and stopped only on its own thread, which is why StartTimer and
    // StopTimer post to this one. Starting a running timer begins its period anew.
    m_timers[id - 1].start(static_cast<int>(ZRN_Clock::ToRealMilliseconds(milliseconds)));
}

void ZRN_VideoHostWindow::StopTimerHere(int32_t id) {
    if (id == ZRN_TIMER_CURSOR || id == ZRN_TIMER_SCENE) m_timers[id - 1].stop();
}

ZRN_Status ZRN_VideoHostWindow::StartTimer(int32_t& id, uint32_t milliseconds) {
    id = ZRN_TIMER_SCENE;
    if (QThread::currentThread() == thread()) {
        StartTimerHere(ZRN_TIMER_SCENE, milliseconds);
    } else {
        // The status returned below then says only that the start was queued; the period begins
        // when the GUI thread gets to it.
        QMetaObject::invokeMethod(
            this, [this, milliseconds] { StartTimerHere(ZRN_TIMER_SCENE, milliseconds); }, Qt::QueuedConnection);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoHostWindow::StopTimer(int32_t id) {
    if (QThread::currentThread() == thread())
        StopTimerHere(id);
    else
        QMetaObject::invokeMethod(this, [this, id] { StopTimerHere(id); }, Qt::QueuedConnection);
    return ZRN_STATUS_OK;
}

void ZRN_VideoHostWindow::ShowCursor() {
    m_cursorShown = true;
    if (!m_window) return;
    if (m_hadOwnCursor)
        m_window->setCursor(m_savedCursor);
    else
        m_window->unsetCursor();
}

void ZRN_VideoHostWindow::HideCursor() {
    if (!m_window) return;
    // WA_SetCursor tells a cursor set on this widget from one inherited from its parent. It has to
    // be read before setCursor below, which sets it. For the same reason this must not run while
    // the cursor is hidden: the blank cursor would be saved as the widget's own.
    m_hadOwnCursor = m_window->testAttribute(Qt::WA_SetCursor);
    if (m_hadOwnCursor) m_savedCursor = m_window->cursor();
    m_window->setCursor(Qt::BlankCursor);
    m_cursorShown = false;
}

void ZRN_VideoHostWindow::OnCursorActivity() {
    if (m_cursorShown) {
        StopTimerHere(ZRN_TIMER_CURSOR);
        if (m_hideCursorWhenIdle) StartTimerHere(ZRN_TIMER_CURSOR, CURSOR_IDLE_MS);
    } else {
        // Shown again without a timer: the next activity starts it.
        ShowCursor();
    }
}

ZRN_Status ZRN_VideoHostWindow::OnPaint(QWidget*) {
    ZRN_VideoDevice* device = m_device;
    if (!device) return ZRN_STATUS_OK;
    device->BeginScene();
    device->Clear(true, ToDeviceColor(m_backgroundColor), 1.0f);
    {
        // Held for the whole rendering, so that SetScene on another thread cannot take the scene
        // away in mid-frame. Without a scene the cleared background is still presented.
        ZRN_Lock lock(m_sceneLock);
        if (m_scene) {
            ZRN_VideoRenderContext context(device, 255);
            m_scene->Render(context);
        }
    }
    device->EndScene();
    // Into this window, also when the device was made for another one.
    return device->Present(GetNativeWindow());
}

void ZRN_VideoHostWindow::OnSize(QWidget*, int32_t, int32_t cx, int32_t cy) {
    // The device takes the new size before the scene hears of it. The scene is told without a
    // device as well, and is then passed a null one.
    if (m_device) m_device->Resize(cx, cy);
    ZRN_Lock lock(m_sceneLock);
    if (m_scene) m_scene->OnResize(m_device, cx, cy);
}

void ZRN_VideoHostWindow::OnMouseMove(QWidget*, int32_t, int32_t, uint32_t) {}
void ZRN_VideoHostWindow::OnMouseWheel(QWidget*, int32_t, int32_t, int32_t, uint32_t) {}
void ZRN_VideoHostWindow::OnLButtonDown(QWidget* window, int32_t, int32_t, int32_t, uint32_t) {
    // Key events and the hiding of the cursor both depend on the focus; an override that leaves
    // out the base call has to set it itself.
    window->setFocus(Qt::MouseFocusReason);
}
void ZRN_VideoHostWindow::OnLButtonUp(QWidget*, int32_t, int32_t, uint32_t) {}
void ZRN_VideoHostWindow::OnLButtonDblClk(QWidget*, int32_t, int32_t, int32_t, uint32_t) {}
void ZRN_VideoHostWindow::OnRButtonDown(QWidget* window, int32_t, int32_t, int32_t, uint32_t) {
    window->setFocus(Qt::MouseFocusReason);
}
void ZRN_VideoHostWindow::OnRButtonUp(QWidget*, int32_t, int32_t, uint32_t) {}
void ZRN_VideoHostWindow::OnRButtonDblClk(QWidget*, int32_t, int32_t, int32_t, uint32_t) {}
void ZRN_VideoHostWindow::OnMButtonDown(QWidget* window, int32_t, int32_t, int32_t, uint32_t) {
    window->setFocus(Qt::MouseFocusReason);
}
void ZRN_VideoHostWindow::OnMButtonUp(QWidget*, int32_t, int32_t, uint32_t) {}
void ZRN_VideoHostWindow::OnMButtonDblClk(QWidget*, int32_t, int32_t, int32_t, uint32_t) {}
void ZRN_VideoHostWindow::OnContextMenu(QWidget*, QWidget*, int32_t, int32_t) {}
void ZRN_VideoHostWindow::OnKeyDown(QWidget*, int32_t, int32_t, int32_t, uint32_t) {}
void ZRN_VideoHostWindow::OnClose(QWidget*) {}
void ZRN_VideoHostWindow::OnCancelMode(QWidget*) {}

void ZRN_VideoHostWindow::OnKillFocus(QWidget*, QWidget*) {
    // The pointer may not stay blank once the user works elsewhere. The next mouse event over the
    // widget starts the idle timer.
    if (!m_cursorShown) ShowCursor();
}

void ZRN_VideoHostWindow::OnTimer(QWidget* window, int32_t id) {
    // Every timer here fires once.
    StopTimerHere(id);
    // The scene's timer ends here; acting on it is up to an override. A cursor already hidden must
    // not go on to HideCursor, which would save the blank one.
    if (id != ZRN_TIMER_CURSOR || !m_cursorShown) return;
    if (!window->hasFocus()) {
        // Another window has the focus: look again later.
        StartTimerHere(ZRN_TIMER_CURSOR, CURSOR_IDLE_MS);
        return;
    }
    // Hidden only with the pointer over the window; otherwise the next mouse event starts the
    // timer again.
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    if (area.contains(QCursor::pos())) HideCursor();
}

bool ZRN_VideoHostWindow::OnMouseEvent(QEvent* event) {
    QWidget* window = m_window;
    // Taken first because a QWheelEvent is no QMouseEvent, and the cast below would be wrong for
    // it. Its position is passed on in screen coordinates, unlike that of the other mouse events.
    if (event->type() == QEvent::Wheel) {
        const QWheelEvent* wheel = static_cast<QWheelEvent*>(event);
        const QPoint global = wheel->globalPosition().toPoint();
        // Vertical movement only: one notch of a common wheel is 120, and a purely sideways turn
        // arrives as 0.
        OnMouseWheel(window, global.x(), global.y(), wheel->angleDelta().y(),
                     MouseKeys(wheel->buttons(), wheel->modifiers()));
        return true;
    }
    const QMouseEvent* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const uint32_t keys = MouseKeys(mouse->buttons(), mouse->modifiers());
    const int32_t x = at.x(), y = at.y();
    switch (event->type()) {
    case QEvent::MouseMove:
        OnMouseMove(window, x, y, keys);
        return true;
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) OnLButtonDown(window, 0, x, y, keys);
        else if (mouse->button() == Qt::RightButton) OnRButtonDown(window, 0, x, y, keys);
        else if (mouse->button() == Qt::MiddleButton) OnMButtonDown(window, 0, x, y, keys);
        // Other buttons, such as back and forward, are consumed without a handler being called.
        return true;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton) OnLButtonUp(window, x, y, keys);
        else if (mouse->button() == Qt::RightButton) OnRButtonUp(window, x, y, keys);
        else if (mouse->button() == Qt::MiddleButton) OnMButtonUp(window, x, y, keys);
        return true;
    // Qt sends this in place of the second press: a double click arrives as down, up, double
    // click, up, so OnLButtonDown runs once for it.
    case QEvent::MouseButtonDblClick:
        if (mouse->button() == Qt::LeftButton) OnLButtonDblClk(window, 1, x, y, keys);
        else if (mouse->button() == Qt::RightButton) OnRButtonDblClk(window, 1, x, y, keys);
        else if (mouse->button() == Qt::MiddleButton) OnMButtonDblClk(window, 1, x, y, keys);
        return true;
    default:
        return false;
    }
}

bool ZRN_VideoHostWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || !m_window) return QObject::eventFilter(watched, event);
    QWidget* window = m_window;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // Runs before the handler and for every mouse event, so an override cannot keep the cursor
        // hidden by leaving out a base call.
        OnCursorActivity();
        return OnMouseEvent(event);
    case QEvent::KeyPress: {
        QKeyEvent* key = static_cast<QKeyEvent*>(event);
        if (IsSystemKey(key)) {
            // The key may open a menu, which needs a visible pointer; returning false leaves the
            // key to Qt.
            if (!m_cursorShown) ShowCursor();
            return false;
        }
        OnKeyDown(window, key->key(), 1, key->count(), static_cast<uint32_t>(key->modifiers()));
        return true;
    }
    case QEvent::ContextMenu: {
        const QContextMenuEvent* menu = static_cast<QContextMenuEvent*>(event);
        ShowCursor();
        OnContextMenu(window, window, menu->globalPos().x(), menu->globalPos().y());
        return true;
    }
    case QEvent::Resize:
        // The surface is resized before the device, which draws on it. Returning false lets the
        // widget handle its own resize too.
        if (m_surface) m_surface->setGeometry(0, 0, window->width(), window->height());
        OnSize(window, 0, window->width(), window->height());
        return false;
    case QEvent::FocusOut:
        OnKillFocus(window, QApplication::focusWidget());
        return false;
    case QEvent::Paint:
        if (!static_cast<QPaintEvent*>(event)->region().isEmpty()) OnPaint(window);
        // Consumed even when nothing was drawn, so that the widget's own paintEvent does not run.
        return true;
    case QEvent::Close:
        OnClose(window);
        // Ignoring the event refuses the close, and returning true keeps it from the widget, whose
        // default handler would accept it.
        event->ignore();
        return true;
    case QEvent::WindowDeactivate:
        OnCancelMode(window);
        return false;
    default:
        return false;
    }
}
