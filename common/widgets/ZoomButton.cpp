/*
 * Turns mouse, keyboard, focus and visibility events into one pressed state and the signals of the
 * current mode. The handlers change that state only through Press and Release, with Leave choosing
 * how a press ends when the pointer goes out or Escape is hit. Painting reads the state to swap
 * the frame's light and dark edges and to shift the picture.
 */
#include "widgets/ZoomButton.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include "platform/ui/Resources.h"
#include "widgets/UIColors.h"

ZRN_ZoomButton::ZRN_ZoomButton(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

// The picture gets a margin of three pixels at the sides and two above and below, which leaves
// room for the one-pixel frame.
QSize ZRN_ZoomButton::sizeHint() const { return QSize(ZRN_IMAGE_SIZE + 6, ZRN_IMAGE_SIZE + 4); }

void ZRN_ZoomButton::LoadButtonBitmap(int32_t bitmapId, bool holdMode, const ZRN_Resources* resources) {
    m_holdMode = holdMode;
    // The old pictures are dropped first, so a failed load cannot leave them showing beside the
    // new mode.
    m_normal = QImage();
    m_grey = QImage();
    if (!resources) resources = ZRN_Resources::Get();
    if (resources) {
        // Drawn pictures come at the density of the screen and paint at 20 x 20.
        const qreal scale = ZRN_Resources::DisplayScale();
        const QSize size(ZRN_IMAGE_SIZE, ZRN_IMAGE_SIZE);
        const QImage normal = resources->LoadBitmap(bitmapId, scale);
        if (!normal.isNull()) {
            m_normal = ZRN_Resources::CutStripImage(normal, 0, size);
            m_grey = ZRN_Resources::CutStripImage(resources->LoadGreyBitmap(bitmapId, scale), 0, size);
        }
    }
    update();
}

void ZRN_ZoomButton::Press() {
    // A second press while already pressed is ignored, so pressed() is sent once for each press.
    if (m_pressed) return;
    m_pressed = true;
    if (m_holdMode) emit pressed();
    update();
}

// Cancelling clears the state silently. Otherwise a release is signalled only if a press was under
// way, so it may be called at any time.
void ZRN_ZoomButton::Release(bool cancel) {
    if (cancel) {
        m_pressed = false;
    } else if (m_pressed) {
        // The state is cleared before the signal: a slot that hides or disables the button gets
        // back into Release, which must not signal again.
        m_pressed = false;
        if (m_holdMode) emit released();
        else emit clicked();
    }
    update();
}

// In hold mode this is a real release that sends released(), so whatever pressed() started is
// ended; in click mode it cancels the click.
void ZRN_ZoomButton::Leave() { Release(!m_holdMode); }

void ZRN_ZoomButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, GetUIColors().GetQColor(1));
    if (r.width() >= 2 && r.height() >= 2) {
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        const QColor topLeft = m_pressed ? dark : light;
        const QColor bottomRight = m_pressed ? light : dark;
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    }
    const QImage& image = isEnabled() ? m_normal : m_grey;
    if (!image.isNull()) {
        // In a 26 pixel wide button the picture starts at x = 3, or at 4 while pressed.
        const int x = (r.width() - ZRN_IMAGE_SIZE) / 2 + (m_pressed ? 1 : 0);
        const int y = (r.height() - ZRN_IMAGE_SIZE) / 2;
        painter.drawImage(x, y, image);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = r.adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void ZRN_ZoomButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    Press();
}

void ZRN_ZoomButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    Release(false);
}

void ZRN_ZoomButton::mouseMoveEvent(QMouseEvent* event) {
    // Without mouse tracking, moves arrive only while a mouse button is down. Moving back inside
    // does not press the button again.
    if (!rect().contains(event->position().toPoint())) Leave();
}

void ZRN_ZoomButton::keyPressEvent(QKeyEvent* event) {
    // A held key repeats its press: the button answers the first one only.
    if (event->key() == Qt::Key_Escape) {
        Leave();
    } else if (event->key() == Qt::Key_Space && !event->modifiers()) {
        if (!event->isAutoRepeat()) {
            // In hold mode Space works as a switch: the first press starts, letting the key go
            // does nothing, and the next press stops.
            if (m_holdMode && m_pressed) Release(false);
            else Press();
        }
    } else {
        return QWidget::keyPressEvent(event);
    }
    event->accept();
}

void ZRN_ZoomButton::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Leave();
    } else if (event->key() == Qt::Key_Space && !event->modifiers()) {
        // In click mode the click is completed when Space comes up. Auto-repeat also produces
        // release events, which must not count.
        if (!event->isAutoRepeat() && !m_holdMode && m_pressed) Release(false);
    } else {
        return QWidget::keyReleaseEvent(event);
    }
    event->accept();
}

void ZRN_ZoomButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void ZRN_ZoomButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The key or mouse event that would end the hold may go elsewhere once the focus is lost, so
    // the hold ends here. A pending click is kept.
    if (m_holdMode) Release(false);
    update();
}

void ZRN_ZoomButton::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Release(false);
}

void ZRN_ZoomButton::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // A disabled widget receives no more mouse or key input, so a hold still running has to be
        // ended now.
        if (!isEnabled()) Release(false);
        repaint();
    }
}
