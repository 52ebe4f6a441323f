/*
 * Splits a video window between two threads: input and size events arrive on the GUI thread, while
 * drawing runs as tasks on the host thread. CreateDevice makes, sizes and moves the device before
 * it sets m_painting; from then on Invalidate and OnPaint lead to QueuePaint, which posts
 * PaintHere. m_sceneLock guards the scene between binding, resizing and drawing. ReleaseDevice
 * takes the device out of the view first, then has the host thread release it behind the tasks
 * already queued.
 */
#include "display/VideoHostView.h"
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <thread>
#include "core/LogSite.h"
#include "display/VideoHostThread.h"
#include "display/VistaneView.h"
#include "platform/gfx/VideoDeviceGL.h"
#include "platform/gfx/VideoDisplayGL.h"
#include "scene/VideoRenderContext.h"
#include "scene/VideoScene.h"

ZRN_SOURCE_FILE();

namespace {
// Packs alpha, red, green and blue from the top byte down: 255, 16, 32, 48 give 0xFF102030.
uint32_t ToDeviceColor(const ZRN_Color& c) {
    return (uint32_t(c.GetAlpha()) << 24) | (uint32_t(c.GetRed()) << 16) | (uint32_t(c.GetGreen()) << 8) | c.GetBlue();
}
}  // namespace

ZRN_VideoHostView::~ZRN_VideoHostView() { ReleaseDevice(); }

ZRN_Status ZRN_VideoHostView::CreateDevice(ZRN_VideoDisplayGL* display, ZRN_VideoHostThread* thread) {
    if (m_device || !GetNativeWindow() || !display || !thread || !thread->IsRunning())
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_VideoDevice* device = nullptr;
    ZRN_Status st = display->CreateDevice(GetNativeWindow(), device);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    auto* gl = static_cast<ZRN_VideoDeviceGL*>(device);
    if (m_window) gl->Resize(m_window->width(), m_window->height());
    // A screen that states no refresh rate is taken as one of 60 Hz.
    const QScreen* screen = m_window ? m_window->screen() : nullptr;
    const double hertz = screen && screen->refreshRate() >= 1.0 ? screen->refreshRate() : 60.0;
    // The period is cut to whole microseconds: 60 Hz gives 16666.
    m_refresh = std::chrono::microseconds(int64_t(1e6 / hertz));
    st = gl->MoveToThread(thread);
    if (st != ZRN_STATUS_OK) {
        display->ReleaseDevice(device);
        return ZRN_FAIL(st);
    }
    m_glDisplay = display;
    m_thread = thread;
    SetDisplay(display);
    SetDevice(device);
    // Set last, because Invalidate goes straight to QueuePaint on this flag and that needs
    // m_thread in place.
    m_painting = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoHostView::ReleaseDevice() {
    if (!m_device) return ZRN_STATUS_OK;
    m_painting = false;
    ZRN_VideoDevice* device = m_device;
    SetDevice(nullptr);
    ZRN_VideoDisplayGL* display = m_glDisplay;
    // Both pointers are captured by value, so the task does not depend on this view's members,
    // which are cleared meanwhile.
    ZRN_Status st = m_thread->RunAndWait([display, device]() mutable { display->ReleaseDevice(device); });
    m_glDisplay = nullptr;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

void ZRN_VideoHostView::BindScene(ZRN_VideoScene* scene) {
    // The scene makes its device objects on the painting thread.
    auto bind = [this, scene] {
        ZRN_Lock lock(m_sceneLock);
        m_scene = scene;
        // A null scene only replaces the pointer; giving back the former scene's host and device
        // is ClearScene's part.
        if (!scene) return;
        scene->SetDevice(m_device);
        scene->SetHost(&m_paintingHost);
    };
    if (m_device && m_thread && m_thread->IsRunning())
        m_thread->RunAndWait(bind);
    else
        bind();
}

void ZRN_VideoHostView::ClearScene() {
    auto clear = [this] {
        ZRN_Lock lock(m_sceneLock);
        if (m_scene) {
            m_scene->ClearHost();
            m_scene->ReleaseDevice();
        }
        m_scene = nullptr;
    };
    if (m_device && m_thread && m_thread->IsRunning())
        m_thread->RunAndWait(clear);
    else
        clear();
}

void ZRN_VideoHostView::SetCursorHiding(bool on) {
    SetHideCursorWhenIdle(on);
    if (!on) {
        StopTimer(ZRN_TIMER_CURSOR);
        if (!m_cursorShown) ShowCursor();
    }
}

ZRN_Status ZRN_VideoHostView::Flush() {
    if (!m_thread || !m_thread->IsRunning()) return ZRN_STATUS_OK;
    // Tasks run in queue order, so once this empty one has run, those posted before it have too.
    return m_thread->RunAndWait([] {});
}

ZRN_Status ZRN_VideoHostView::OnPaint(QWidget*) {
    if (!m_device || !m_thread) return ZRN_STATUS_OK;
    QueuePaint();
    return ZRN_STATUS_OK;
}

void ZRN_VideoHostView::Invalidate(const ZRN_Rect* rect) {
    if (m_painting) QueuePaint();
    else ZRN_VideoHostWindow::Invalidate(rect);
}

void ZRN_VideoHostView::QueuePaint() {
    // One queued paint at a time: it draws the newest state anyway.
    if (m_paintQueued.exchange(true)) return;
    void* native = GetNativeWindow();
    // A refused post has to clear the flag, or later requests would take a paint for queued and
    // return.
    if (!m_thread->Post([this, native] { PaintHere(native); })) m_paintQueued = false;
}

void ZRN_VideoHostView::PaintHere(void* native) {
    // Requests that come while this paint waits for the refresh are drawn by it.
    std::this_thread::sleep_until(m_nextPaint);
    // Cleared before the scene is drawn, so a change that arrives during the drawing queues
    // another paint instead of being lost.
    m_paintQueued = false;
    ZRN_VideoDevice* device = m_device;
    if (!device) return;
    // A window that is not on the screen is painted once it is exposed (OnPaint).
    if (native && !static_cast<QWindow*>(native)->isExposed()) return;
    // Counted from the start of the drawing: at 60 Hz a paint that takes 5 ms leaves about 11.7 ms
    // to wait. After a longer pause the time has passed and the sleep returns at once.
    m_nextPaint = std::chrono::steady_clock::now() + m_refresh;
    device->BeginScene();
    device->Clear(true, ToDeviceColor(m_backgroundColor), 1.0f);
    {
        // Held through Render, so that the scene cannot be unbound in the middle of a frame.
        ZRN_Lock lock(m_sceneLock);
        if (m_scene) {
            ZRN_VideoRenderContext context(device, 255);
            m_scene->Render(context);
        }
    }
    device->EndScene();
    if (device->Present(native) == ZRN_STATUS_OK) ++m_presents;
}

void ZRN_VideoHostView::OnSize(QWidget*, int32_t, int32_t cx, int32_t cy) {
    if (!m_device || !m_thread) return;
    m_thread->Post([this, cx, cy] {
        // Read when the task runs, not when it is posted: the device may have been taken out since
        // the size event.
        ZRN_VideoDevice* device = m_device;
        if (device) device->Resize(cx, cy);
        ZRN_Lock lock(m_sceneLock);
        if (m_scene) m_scene->OnResize(device, cx, cy);
    });
    Invalidate(nullptr);
}

void ZRN_VideoHostView::OnMouseMove(QWidget*, int32_t, int32_t, uint32_t) {}

void ZRN_VideoHostView::OnLButtonDown(QWidget* window, int32_t, int32_t x, int32_t y, uint32_t) {
    // Takes the keyboard focus, so that later keys reach OnKeyDown.
    window->setFocus(Qt::MouseFocusReason);
    if (m_view) m_view->OnLButtonDown(x, y);
}

void ZRN_VideoHostView::OnLButtonUp(QWidget*, int32_t, int32_t, uint32_t) {}

void ZRN_VideoHostView::OnLButtonDblClk(QWidget*, int32_t, int32_t x, int32_t y, uint32_t) {
    if (m_view) m_view->OnLButtonDblClk(x, y);
}

void ZRN_VideoHostView::OnRButtonDown(QWidget* window, int32_t, int32_t, int32_t, uint32_t) {
    window->setFocus(Qt::MouseFocusReason);
}

void ZRN_VideoHostView::OnContextMenu(QWidget*, QWidget*, int32_t x, int32_t y) {
    if (m_view) m_view->OnContextMenu(x, y);
}

void ZRN_VideoHostView::OnKeyDown(QWidget*, int32_t key, int32_t, int32_t, uint32_t flags) {
    if (m_view) m_view->OnKeyDown(key, flags);
}
