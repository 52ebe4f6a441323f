#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include "core/Status.h"
#include "platform/gfx/VideoHostWindow.h"
#include "scene/VideoSceneWindowHostForwarderT.h"

class CVistaneView;
class ZRN_VideoDisplayGL;
class ZRN_VideoHostThread;

// The display view's video window: a child widget of the view whose OpenGL device lives on the
// video host thread. Painting and sizing requests of the GUI thread become tasks of the host
// thread, which draws the scene and presents it there; the device is made for the window on the
// GUI thread, moved to the host thread at once and released there. Mouse and keyboard input goes
// straight to the view. While the device is there, the scene's repaints (a new picture of a
// channel) go straight to the host thread, not through the GUI thread: one paint waits at a time,
// and it draws no earlier than one refresh of the screen after the last one began, so that each
// present shows every picture that came in the meantime.
class ZRN_VideoHostView : public ZRN_VideoHostWindow {
public:
    ZRN_VideoHostView() = default;
    ~ZRN_VideoHostView() override;

    void SetView(CVistaneView* view) { m_view = view; }

    // Makes the device for the attached widget and hands it to the host thread (which must run).
    // The display's creation status when that fails (logged); ZRN_STATUS_INVALID_CALL when a
    // device exists already or nothing is attached.
    ZRN_Status CreateDevice(ZRN_VideoDisplayGL* display, ZRN_VideoHostThread* thread);
    // Releases the device on the host thread (after the paints queued before); waits at most the
    // host thread's bound.
    ZRN_Status ReleaseDevice();

    // Under the window's lock: the scene gets the window's device and host, or gives them back.
    void BindScene(ZRN_VideoScene* scene);
    void ClearScene();

    // Cursor hiding over the video: off shows the cursor and stops its timer.
    void SetCursorHiding(bool on);

    // Waits until every task queued to the host thread so far has run (tests and detach).
    ZRN_Status Flush();
    // Frames presented so far.
    uint32_t GetPresentCount() const { return m_presents; }
    // Asks for a paint of the whole window (any thread); hides the window's own, which goes
    // through the GUI thread, while the device is there.
    void Invalidate(const ZRN_Rect* rect);

    ZRN_Status OnPaint(QWidget* window) override;
    void OnSize(QWidget* window, int32_t sizeType, int32_t cx, int32_t cy) override;
    void OnMouseMove(QWidget* window, int32_t x, int32_t y, uint32_t keys) override;
    void OnLButtonDown(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys) override;
    void OnLButtonUp(QWidget* window, int32_t x, int32_t y, uint32_t keys) override;
    void OnLButtonDblClk(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys) override;
    void OnRButtonDown(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys) override;
    void OnContextMenu(QWidget* window, QWidget* clicked, int32_t x, int32_t y) override;
    void OnKeyDown(QWidget* window, int32_t key, int32_t one, int32_t repeatCount, uint32_t flags) override;

private:
    void QueuePaint();
    void PaintHere(void* nativeWindow);

    CVistaneView* m_view = nullptr;
    ZRN_VideoDisplayGL* m_glDisplay = nullptr;
    ZRN_VideoHostThread* m_thread = nullptr;
    std::atomic<bool> m_paintQueued{false};
    std::atomic<uint32_t> m_presents{0};
    // Set while the host thread has the device.
    std::atomic<bool> m_painting{false};
    // The screen's refresh period (set before the device goes to the host thread) and the time
    // the next paint may draw (host thread).
    std::chrono::microseconds m_refresh{0};
    std::chrono::steady_clock::time_point m_nextPaint;
    // The scene's way to this view.
    ZRN_VideoSceneWindowHostForwarderT<ZRN_VideoHostView> m_paintingHost{this};
};
