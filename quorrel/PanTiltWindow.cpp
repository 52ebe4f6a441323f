/*
 * Turns mouse, wheel and focus events on the pad into calls on the controller and paints what the
 * controller holds. A left press grabs the mouse, starts a move and passes on the first point;
 * later points go the same way until StopMotion ends the drag. The last point lives in the
 * controller alone, clamped to the pad, and Draw reads it back from there, with -1, -1 standing
 * for none. The widget itself keeps the grab flag and the zoom image on show.
 */
#include "PanTiltWindow.h"
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>
#include <algorithm>
#include "KeyboardState.h"
#include "PanTiltZoomController.h"
#include "platform/ui/Resources.h"
#include "widgets/UIColors.h"

namespace {
constexpr int32_t kZoomOutBitmap = 134;
constexpr int32_t kZoomInBitmap = 133;
constexpr int32_t kArm = 15;
constexpr int32_t kImageOffset = 10;
constexpr int32_t kCrossInset = 4;
constexpr int32_t kCrossInsetEnd = 3;

// A one-pixel cosmetic pen that sets every other pixel.
QPen AlternatePen(const QColor& colour) {
    QPen pen(colour, 0);
    pen.setCosmetic(true);
    pen.setDashPattern({1.0, 1.0});
    return pen;
}
}  // namespace

ZRN_PanTiltWindow::ZRN_PanTiltWindow(QWidget* parent)
    : QWidget(parent), m_controller(std::make_unique<ZRN_PanTiltZoomController>()) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the background for this widget, so Draw has to fill the whole rectangle
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_indicatorTimer.setSingleShot(true);
    m_indicatorTimer.setInterval(ZRN_INDICATOR_MS);
    connect(&m_indicatorTimer, &QTimer::timeout, this, [this] { OnIndicatorTimer(); });
}

// Detaching stops a move still running, so the camera must outlive the pad or be taken away
// earlier with AttachCamera(nullptr).
ZRN_PanTiltWindow::~ZRN_PanTiltWindow() {
    if (m_camera) m_controller->DetachCamera();
}

void ZRN_PanTiltWindow::AttachCamera(ZRN_Camera* camera) {
    // The old camera is detached first, because SetCamera only replaces the pointer and would
    // leave it moving.
    if (m_camera) m_controller->DetachCamera();
    m_camera = camera;
    m_zoomImages[0] = QImage();
    m_zoomImages[1] = QImage();
    if (!camera) return;
    m_controller->SetCamera(camera);
    if (const ZRN_Resources* resources = ZRN_Resources::Get()) {
        m_zoomImages[ZRN_ZOOM_OUT] = resources->LoadBitmap(kZoomOutBitmap, ZRN_Resources::DisplayScale());
        m_zoomImages[ZRN_ZOOM_IN] = resources->LoadBitmap(kZoomInBitmap, ZRN_Resources::DisplayScale());
    }
}

void ZRN_PanTiltWindow::SetOnScreenMenuMode(bool on, bool redraw) {
    m_controller->SetOnScreenMenuMode(on);
    if (redraw) update();
}

bool ZRN_PanTiltWindow::IsOnScreenMenuMode() const { return m_controller->IsOnScreenMenuMode(); }

void ZRN_PanTiltWindow::StopMotion() {
    // Read before StopMove, which resets both to -1; they tell below whether a pointer has to be
    // wiped from the pad.
    const int32_t lastX = m_controller->GetLastX(), lastY = m_controller->GetLastY();
    if (m_captured) {
        // Cleared before the release, because releaseMouse sends an UngrabMouse event and event()
        // would otherwise call StopMotion again.
        m_captured = false;
        releaseMouse();
    }
    m_controller->StopMove();
    if (lastX != -1 || lastY != -1 || m_zoomIndicator != ZRN_ZOOM_NONE) {
        m_zoomIndicator = ZRN_ZOOM_NONE;
        update();
    }
}

bool ZRN_PanTiltWindow::event(QEvent* event) {
    // Losing the grab while the button is held ends the drag like a release.
    if (event->type() == QEvent::UngrabMouse && m_captured) {
        m_captured = false;
        StopMotion();
    }
    return QWidget::event(event);
}

void ZRN_PanTiltWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        if (IsUsable()) {
            grabMouse();
            m_captured = true;
            // StartMove has to come before MoveTo: without the moving flag the controller stores
            // the point but sends no speeds.
            m_controller->StartMove();
            const QPoint p = event->position().toPoint();
            m_controller->MoveTo(p.x(), p.y());
        }
        update();
    } else if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
    }
    QWidget::mousePressEvent(event);
}

void ZRN_PanTiltWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // The same point is not sent twice unless Ctrl is held, which makes the controller repeat its
    // command.
    if ((event->buttons() & Qt::LeftButton) && m_captured && IsUsable() &&
        ((p.x() != m_controller->GetLastX() || p.y() != m_controller->GetLastY()) || ZRN_KeyboardState::IsControlDown())) {
        const int32_t beforeX = m_controller->GetLastX(), beforeY = m_controller->GetLastY();
        m_controller->MoveTo(p.x(), p.y());
        // The stored point is clamped, so outside a pad 200 wide x = 250 and x = 260 are both kept
        // as 199 and need no repaint.
        if (m_controller->GetLastX() != beforeX || m_controller->GetLastY() != beforeY) update();
    }
    QWidget::mouseMoveEvent(event);
}

void ZRN_PanTiltWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) StopMotion();
    QWidget::mouseReleaseEvent(event);
}

void ZRN_PanTiltWindow::wheelEvent(QWheelEvent* event) {
    const int32_t delta = static_cast<int16_t>(event->angleDelta().y());
    // Whole notches only: 240 gives 600, -120 gives -300, and 60 gives 0, which sends no zoom.
    const int32_t amount = (delta / ZRN_WHEEL_NOTCH) * ZRN_ZOOM_PER_NOTCH;
    if (IsUsable()) m_controller->Zoom(amount);
    const int32_t indicator = amount > 0 ? ZRN_ZOOM_IN : ZRN_ZOOM_OUT;
    if (indicator != m_zoomIndicator) {
        m_zoomIndicator = indicator;
        m_indicatorTimer.start();
        update();
    }
    event->accept();
}

void ZRN_PanTiltWindow::OnIndicatorTimer() {
    if (m_zoomIndicator == ZRN_ZOOM_NONE) return;
    if (m_controller->GetLastX() == -1 && m_controller->GetLastY() == -1) {
        StopMotion();
    } else {
        // A point is still stored, so only the image goes and a running drag is left alone.
        m_zoomIndicator = ZRN_ZOOM_NONE;
        update();
    }
}

void ZRN_PanTiltWindow::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void ZRN_PanTiltWindow::focusOutEvent(QFocusEvent* event) {
    // The focus leaving during a drag ends it like a release.
    if (m_captured) StopMotion();
    update();
    QWidget::focusOutEvent(event);
}

void ZRN_PanTiltWindow::resizeEvent(QResizeEvent* event) {
    // Right and bottom are exclusive. The controller takes its centre and dead zone from this
    // rectangle, so it must follow the size.
    m_controller->SetWindowRect(0, 0, width(), height());
    QWidget::resizeEvent(event);
}

void ZRN_PanTiltWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Draw(painter);
}

void ZRN_PanTiltWindow::Draw(QPainter& painter) {
    const ZRN_UIColors& colours = GetUIColors();
    const int32_t right = width(), bottom = height();
    painter.fillRect(rect(), colours.GetQColor(8));

    const int32_t centreX = right / 2, centreY = bottom / 2;
    painter.setPen(AlternatePen(colours.GetQColor(9)));
    painter.drawLine(kCrossInset, centreY, right - kCrossInsetEnd, centreY);
    painter.drawLine(centreX, kCrossInset, centreX, bottom - kCrossInsetEnd);

    const int32_t x = m_controller->GetLastX(), y = m_controller->GetLastY();
    if (x != -1 || y != -1) {
        const QColor pointer = colours.GetQColor(10);
        // The inner max keeps the range valid on an empty pad, as std::clamp needs a low bound no
        // greater than the high one.
        auto clampX = [&](int32_t v) { return std::clamp(v, 0, std::max(0, right - 1)); };
        auto clampY = [&](int32_t v) { return std::clamp(v, 0, std::max(0, bottom - 1)); };
        QPen solid(pointer, 0);
        solid.setCosmetic(true);
        painter.setPen(solid);
        painter.drawLine(clampX(x - kArm), y, clampX(x + kArm), y);
        painter.drawLine(x, clampY(y - kArm), x, clampY(y + kArm));
        painter.setPen(AlternatePen(pointer));
        // The dotted guides run from the arm's end nearer the centre to the centre line. Setting
        // the lowest bit makes the start odd, so the dots keep their pixels as the pointer moves:
        // with the centre at 100, x = 150 starts at 135 and x = 151 at 137.
        const int32_t guideX = (centreX < x ? clampX(x - kArm) : clampX(x + kArm)) | 1;
        const int32_t guideY = (centreY < y ? clampY(y - kArm) : clampY(y + kArm)) | 1;
        painter.drawLine(guideX, y, centreX, y);
        painter.drawLine(x, guideY, x, centreY);
    }
    if (m_zoomIndicator != ZRN_ZOOM_NONE && !m_zoomImages[m_zoomIndicator].isNull())
        painter.drawImage(kImageOffset, kImageOffset, m_zoomImages[m_zoomIndicator]);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
