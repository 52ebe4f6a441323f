#pragma once
#include <QImage>
#include <QWidget>
#include <cstdint>

class ZRN_Resources;

// A flat image button that reports pressing and releasing apart, so that a camera movement can
// run while it is held. In hold mode (the default) it signals pressed() when pressed and
// released() when let go - by the mouse coming up, the pointer leaving it, Escape, a second
// Space, losing the focus or being hidden; in click mode it signals only clicked(), for a
// completed click (mouse up over it, Space released). Two 20 x 20 images: the normal one, and a
// grey one shown while disabled.
class ZRN_ZoomButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int32_t ZRN_IMAGE_SIZE = 20;
    // The notification codes the signals stand for.
    static constexpr int32_t ZRN_NOTIFY_PRESSED = -1;
    static constexpr int32_t ZRN_NOTIFY_RELEASED = -2;
    static constexpr int32_t ZRN_NOTIFY_CLICKED = -3;

    explicit ZRN_ZoomButton(QWidget* parent = nullptr);

    // Stores the mode and makes both images from the bitmap resource (its magenta transparent;
    // the grey image of every other pixel's luminance). A missing bitmap leaves no images: only
    // the background and the frame are drawn.
    void LoadButtonBitmap(int32_t bitmapId, bool holdMode, const ZRN_Resources* resources = nullptr);

    bool IsPressed() const { return m_pressed; }
    bool IsHoldMode() const { return m_holdMode; }
    QSize sizeHint() const override;

signals:
    void pressed();
    void released();
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Press();
    void Release(bool cancel);
    // The pointer left the button, or Escape: released, with notification in hold mode only.
    void Leave();

    QImage m_normal;
    QImage m_grey;
    bool m_pressed = false;
    bool m_holdMode = true;
};
