#pragma once
#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include "core/Color.h"
#include "core/CriticalSection.h"
#include "core/Status.h"
#include "scene/VideoSceneWindowHostForwarderT.h"

class QWidget;
class ZRN_Rect;
class ZRN_VideoDevice;
class ZRN_VideoDisplay;
class ZRN_VideoScene;
class ZRN_VideoSurfaceWindow;

// Turns a widget into a video window: attached to the widget (it filters the widget's events, as
// a subclass would), it paints a scene on a rendering device whenever the widget paints, passes size
// changes to the device and the scene, hides the mouse cursor after 2000 ms without mouse activity
// while the widget has the focus and the pointer is over it, and routes mouse, keyboard, timer and
// focus events to virtual operations that subclasses override. It is the scene's window host
// through its forwarder.
//
// The widget gets a native window with a child surface window (ZRN_VideoSurfaceWindow) that the
// device draws on; GetNativeWindow gives that surface, the window a device is made for and
// presents to. Mouse coordinates are the widget's; "keys" carry the ZRN_eMouseKeys bits.
//
// The host lives on the GUI thread with its widget. Invalidate, StartTimer and StopTimer may be
// called from any thread: away from the GUI thread they are posted to it.
class ZRN_VideoHostWindow : public QObject {
public:
    // Timer ids: the cursor's, and the one a scene starts through the host.
    enum : int32_t { ZRN_TIMER_CURSOR = 1, ZRN_TIMER_SCENE = 2 };
    // Mouse buttons and modifiers held.
    enum ZRN_eMouseKeys : uint32_t {
        ZRN_KEY_LBUTTON = 0x01,
        ZRN_KEY_RBUTTON = 0x02,
        ZRN_KEY_SHIFT = 0x04,
        ZRN_KEY_CONTROL = 0x08,
        ZRN_KEY_MBUTTON = 0x10,
    };
    // Milliseconds without mouse activity before the cursor hides.
    static constexpr uint32_t CURSOR_IDLE_MS = 2000;

    ZRN_VideoHostWindow();
    // Detaches from the widget; device and scene are the owner's.
    ~ZRN_VideoHostWindow() override;
    ZRN_VideoHostWindow(const ZRN_VideoHostWindow&) = delete;
    ZRN_VideoHostWindow& operator=(const ZRN_VideoHostWindow&) = delete;

    // Makes the widget a video window (ZRN_STATUS_INVALID_CALL when attached to one already).
    ZRN_Status Attach(QWidget* window);
    // Gives the widget back as it was (cursor shown, no surface, no event filter).
    ZRN_Status Detach();

    virtual ZRN_Status OnPaint(QWidget* window);
    virtual void OnSize(QWidget* window, int32_t sizeType, int32_t cx, int32_t cy);
    virtual void OnMouseMove(QWidget* window, int32_t x, int32_t y, uint32_t keys);
    virtual void OnMouseWheel(QWidget* window, int32_t x, int32_t y, int32_t delta, uint32_t keys);
    virtual void OnLButtonDown(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys);
    virtual void OnLButtonUp(QWidget* window, int32_t x, int32_t y, uint32_t keys);
    virtual void OnLButtonDblClk(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys);
    virtual void OnRButtonDown(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys);
    virtual void OnRButtonUp(QWidget* window, int32_t x, int32_t y, uint32_t keys);
    virtual void OnRButtonDblClk(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys);
    virtual void OnMButtonDown(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys);
    virtual void OnMButtonUp(QWidget* window, int32_t x, int32_t y, uint32_t keys);
    virtual void OnMButtonDblClk(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys);
    // x and y in screen coordinates.
    virtual void OnContextMenu(QWidget* window, QWidget* clicked, int32_t x, int32_t y);
    // A key that is no system key (Alt and F10 are left to the toolkit): the key code, 1, the
    // repeat count and the modifiers held.
    virtual void OnKeyDown(QWidget* window, int32_t key, int32_t one, int32_t repeatCount, uint32_t flags);
    virtual void OnTimer(QWidget* window, int32_t id);
    virtual void OnKillFocus(QWidget* window, QWidget* gaining);
    // The widget stays open unless a subclass closes it.
    virtual void OnClose(QWidget* window);
    // The widget's window lost the activation: a capture or drag in progress ends here.
    virtual void OnCancelMode(QWidget* window);
    virtual QWidget* GetHwnd();
    // Timer 2 (id is set to 2): stopped, then started again with the period.
    virtual ZRN_Status StartTimer(int32_t& id, uint32_t milliseconds);
    virtual ZRN_Status StopTimer(int32_t id);

    // The surface window the device draws on (a QWindow), null while detached.
    void* GetNativeWindow();
    // Asks for a repaint of the whole window (any thread).
    void Invalidate(const ZRN_Rect* rect);

    void SetDisplay(ZRN_VideoDisplay* display) { m_display = display; }
    ZRN_VideoDisplay* GetDisplay() const { return m_display; }
    void SetDevice(ZRN_VideoDevice* device) { m_device = device; }
    ZRN_VideoDevice* GetDevice() const { return m_device; }
    void SetScene(ZRN_VideoScene* scene);
    ZRN_VideoScene* GetScene();
    // The scene's way to this window.
    ZRN_VideoSceneWindowHost* GetSceneHost() { return &m_hostForwarder; }
    void SetHideCursorWhenIdle(bool hide) { m_hideCursorWhenIdle = hide; }
    void SetBackgroundColor(const ZRN_Color& color) { m_backgroundColor = color; }
    bool IsCursorShown() const { return m_cursorShown; }
    bool IsTimerRunning(int32_t id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

    void ShowCursor();
    void HideCursor();

    QWidget* m_window = nullptr;
    QPointer<ZRN_VideoSurfaceWindow> m_surface;
    ZRN_VideoDisplay* m_display = nullptr;
    ZRN_VideoDevice* m_device = nullptr;
    ZRN_CriticalSection m_sceneLock;
    ZRN_VideoScene* m_scene = nullptr;
    ZRN_VideoSceneWindowHostForwarderT<ZRN_VideoHostWindow> m_hostForwarder{this};
    bool m_hideCursorWhenIdle = true;
    bool m_cursorShown = true;
    ZRN_Color m_backgroundColor{ZRN_Color::ZRN_COLOR_BLACK};

private:
    void OnCursorActivity();
    void StartTimerHere(int32_t id, uint32_t milliseconds);
    void StopTimerHere(int32_t id);
    bool OnMouseEvent(QEvent* event);

    QTimer m_timers[2];
    std::atomic<bool> m_repaintPending{false};
    // The widget's own cursor while the cursor is hidden.
    bool m_hadOwnCursor = false;
    QCursor m_savedCursor;
};
