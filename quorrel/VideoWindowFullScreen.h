#pragma once
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include "core/Status.h"
#include "platform/gfx/VideoHostWindow.h"

class ZRN_PanTiltZoomController;
class ZRN_VideoDevice;
class ZRN_VideoSceneEdit;
class ZRN_VideoWindow;

// The scene of a video window shown full screen: a top-level widget on the screen of the
// program's main window, titled "Full Screen Video - " and the main window's title. A drag steers
// the camera, the wheel zooms; a double click, Escape, F11 or closing it leave full screen through
// the owner. The scene's editing is off while it is shown.
class ZRN_VideoWindowFullScreen : public ZRN_VideoHostWindow {
public:
    ZRN_VideoWindowFullScreen(ZRN_PanTiltZoomController* controller, ZRN_VideoWindow* owner);
    ~ZRN_VideoWindowFullScreen() override;

    virtual ZRN_Status Create();
    virtual ZRN_Status Destroy();
    virtual ZRN_Status AttachScene(ZRN_VideoDevice* device, ZRN_VideoSceneEdit* scene);
    virtual ZRN_Status DetachScene();
    // The window exists and is not closed.
    bool IsWindow() const { return !m_widget.isNull(); }
    QWidget* GetWidget() const { return m_widget.data(); }

    void OnSize(QWidget* window, int32_t sizeType, int32_t cx, int32_t cy) override;
    void OnMouseMove(QWidget* window, int32_t x, int32_t y, uint32_t keys) override;
    void OnMouseWheel(QWidget* window, int32_t x, int32_t y, int32_t delta, uint32_t keys) override;
    void OnLButtonDown(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys) override;
    void OnLButtonUp(QWidget* window, int32_t x, int32_t y, uint32_t keys) override;
    void OnLButtonDblClk(QWidget* window, int32_t doubleClick, int32_t x, int32_t y, uint32_t keys) override;
    void OnKeyDown(QWidget* window, int32_t key, int32_t one, int32_t repeatCount, uint32_t flags) override;
    void OnClose(QWidget* window) override;
    void OnCancelMode(QWidget* window) override;

private:
    ZRN_PanTiltZoomController* m_controller;
    ZRN_VideoWindow* m_owner;
    bool m_savedEditMode = false;
    ZRN_VideoSceneEdit* m_editScene = nullptr;
    QPointer<QWidget> m_widget;
    bool m_captured = false;
};
