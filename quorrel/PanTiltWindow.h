#pragma once
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

class QPainter;
class ZRN_Camera;
class ZRN_PanTiltZoomController;

// The joystick pad: a press and drag of the left button moves the current camera at speeds set
// by the pointer's distance from the centre, the wheel zooms in steps, and for half a second
// after a wheel turn a zoom-in or zoom-out image shows. Points and wheel steps go to a
// ZRN_PanTiltZoomController, which turns them into camera commands (or on-screen-menu commands
// in menu mode). The mouse is grabbed while the button is held; losing the grab or the focus
// during a drag stops the motion like a release. A pad smaller than 3 x 3 pixels sends nothing.
class ZRN_PanTiltWindow : public QWidget {
public:
    static constexpr int32_t ZRN_ZOOM_NONE = -1;
    static constexpr int32_t ZRN_ZOOM_OUT = 0;
    static constexpr int32_t ZRN_ZOOM_IN = 1;
    static constexpr int32_t ZRN_INDICATOR_MS = 500;
    static constexpr int32_t ZRN_WHEEL_NOTCH = 120;
    static constexpr int32_t ZRN_ZOOM_PER_NOTCH = 300;
    static constexpr int32_t ZRN_MIN_PAD = 3;

    explicit ZRN_PanTiltWindow(QWidget* parent = nullptr);
    ~ZRN_PanTiltWindow() override;

    // Stops and forgets the camera driven so far, then drives the one given (or none).
    void AttachCamera(ZRN_Camera* camera);
    ZRN_Camera* GetCamera() const { return m_camera; }
    void SetOnScreenMenuMode(bool on, bool redraw);
    bool IsOnScreenMenuMode() const;
    int32_t GetZoomIndicator() const { return m_zoomIndicator; }
    bool HasZoomImages() const { return !m_zoomImages[0].isNull(); }
    ZRN_PanTiltZoomController* GetController() const { return m_controller.get(); }

    void Draw(QPainter& painter);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void StopMotion();
    void OnIndicatorTimer();
    bool IsUsable() const { return width() >= ZRN_MIN_PAD && height() >= ZRN_MIN_PAD; }

    std::unique_ptr<ZRN_PanTiltZoomController> m_controller;
    ZRN_Camera* m_camera = nullptr;
    QImage m_zoomImages[2];
    int32_t m_zoomIndicator = ZRN_ZOOM_NONE;
    QTimer m_indicatorTimer;
    bool m_captured = false;
};
