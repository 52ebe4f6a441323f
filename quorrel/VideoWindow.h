#pragma once
#include <QMenu>
#include <QPointer>
#include <cstdint>
#include <functional>
#include "core/Color.h"
#include "core/Status.h"
#include "platform/gfx/VideoHostWindow.h"

class QWidget;
class ZRN_PanTiltZoomController;
class ZRN_VideoDevice;
class ZRN_VideoSceneEdit;
class ZRN_VideoWindowFullScreen;

// The window that shows one camera's live video with its overlays: attached to a widget of the
// video panel, it paints the editing scene on a rendering device, keeps device, scene and the
// pan/tilt/zoom area in step with its size and routes the mouse: in edit mode to the scene's
// editing handlers, otherwise to the pan/tilt/zoom controller (a drag steers, the wheel zooms).
// It can show the same scene full screen. Main thread only.
class ZRN_VideoWindow : public ZRN_VideoHostWindow {
public:
    // Key flags of the scene's mouse handlers.
    enum : int32_t { ZRN_MK_CONTROL = 0x01, ZRN_MK_SHIFT = 0x02, ZRN_MK_LBUTTON = 0x04, ZRN_MK_RBUTTON = 0x08, ZRN_MK_MBUTTON = 0x10 };
    // Key codes the scene and the window act on.
    enum : int32_t { ZRN_VK_TAB = 9, ZRN_VK_RETURN = 13, ZRN_VK_ESCAPE = 27, ZRN_VK_DELETE = 46, ZRN_VK_F2 = 113, ZRN_VK_F11 = 122 };
    // Strings painted when the window cannot show the picture.
    enum : int32_t { ZRN_STRING_NO_DISPLAY = 150, ZRN_STRING_OTHER_WINDOW = 365, ZRN_STRING_FULL_SCREEN = 524 };
    static constexpr int32_t WHEEL_NOTCH = 120;
    static constexpr int32_t WHEEL_ZOOM_STEP = 300;
    static constexpr int32_t MAX_BACK_BUFFER = 4096;
    // The menu whose pop-ups the scene chooses for its context menu.
    static constexpr int32_t CONTEXT_MENU_ID = 165;
    // The commands of the context menu go to the owner (the video panel).
    using CommandHandler = std::function<void(int32_t command)>;

    ZRN_VideoWindow();
    ~ZRN_VideoWindow() override;

    // Makes the widget the video window.
    ZRN_Status Create(QWidget* window);
    ZRN_Status AttachScene(ZRN_VideoSceneEdit* scene, ZRN_VideoDevice* device);
    void ResizeScene(int32_t cx, int32_t cy);
    void SetFullScreen(bool on);
    void EnterFullScreen() { SetFullScreen(true); }
    bool IsFullScreen();
    void SetCommandHandler(CommandHandler handler) { m_commandHandler = std::move(handler); }
    // Called with the pop-up of the context menu before it shows (the owner fills and updates it).
    void SetMenuHandler(std::function<void(QMenu*)> handler) { m_menuHandler = std::move(handler); }

    ZRN_VideoSceneEdit* GetEditScene() const { return m_editScene; }
    ZRN_PanTiltZoomController* GetController() const { return m_controller; }
    ZRN_VideoWindowFullScreen* GetFullScreenWindow() const { return m_fullScreen; }
    // The context menu shown last (null before the first), with the pop-up shown.
    QMenu* GetContextMenu() const { return m_contextMenu; }
    int32_t GetContextMenuPopup() const { return m_contextMenuPopup; }
    // The text painted in place of the picture (empty while the scene draws).
    std::wstring GetPaintedText() const { return m_paintedText; }

    // The colour commands of the overlay menus.
    static ZRN_Color GetOverlayColorForCommand(int32_t command);
    static int32_t GetOverlayColorTypeForCommand(int32_t command);
    // The scene's key flags for the toolkit's buttons and modifiers.
    static int32_t SceneKeyFlags(uint32_t hostKeys);
    // The key codes for the toolkit's keys (0 for keys the window does not know).
    static int32_t KeyCode(int32_t qtKey);

    ZRN_Status OnPaint(QWidget* window) override;
    void OnSize(QWidget* window, int32_t sizeType, int32_t cx, int32_t cy) override;
    void OnMouseMove(QWidget* window, int32_t x, int32_t y, uint32_t keys) override;
    void OnMouseWheel(QWidget* window, int32_t x, int32_t y, int32_t delta, uint32_t keys) override;
    void OnLButtonDown(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys) override;
    void OnLButtonUp(QWidget* window, int32_t x, int32_t y, uint32_t keys) override;
    void OnLButtonDblClk(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys) override;
    void OnRButtonDown(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys) override;
    void OnRButtonUp(QWidget* window, int32_t x, int32_t y, uint32_t keys) override;
    void OnRButtonDblClk(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys) override;
    void OnMButtonDown(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys) override;
    void OnMButtonUp(QWidget* window, int32_t x, int32_t y, uint32_t keys) override;
    void OnMButtonDblClk(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys) override;
    void OnContextMenu(QWidget* window, QWidget* clicked, int32_t x, int32_t y) override;
    void OnKeyDown(QWidget* window, int32_t key, int32_t one, int32_t repeatCount, uint32_t flags) override;
    void OnTimer(QWidget* window, int32_t id) override;
    void OnCancelMode(QWidget* window) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum ZRN_eMouseEvent { ZRN_MOUSE_DOWN, ZRN_MOUSE_UP, ZRN_MOUSE_DOUBLE, ZRN_MOUSE_MOVE };
    void DispatchMouse(ZRN_eMouseEvent kind, int32_t button, uint32_t keys, int32_t x, int32_t y);
    void DeleteFullScreen();
    void PaintText(QWidget* window, const std::wstring& text);
    void ShowContextMenu(int32_t popup, int32_t x, int32_t y);

    ZRN_VideoSceneEdit* m_editScene = nullptr;
    ZRN_PanTiltZoomController* m_controller = nullptr;
    ZRN_VideoWindowFullScreen* m_fullScreen = nullptr;
    QPointer<QMenu> m_contextMenu;
    int32_t m_contextMenuPopup = -1;
    CommandHandler m_commandHandler;
    std::function<void(QMenu*)> m_menuHandler;
    std::wstring m_paintedText;
    bool m_captured = false;
};
