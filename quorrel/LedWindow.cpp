#include "LedWindow.h"
#include <QPainter>
#include "platform/ui/Controls.h"

ZRN_LedWindow::ZRN_LedWindow(QWidget* parent) : QWidget(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        update();
        SetState(ZRN_LED_IDLE);
    });
}

uint32_t ZRN_LedWindow::StateColor(int32_t state) {
    switch (state) {
        case ZRN_LED_INITIAL: return 0x404040;
        case ZRN_LED_ACTIVE: return 0x00FF00;
        case ZRN_LED_IDLE: return 0x808080;
        case ZRN_LED_ERROR: return 0x0000FF;
        default: return 0xFFFFFF;
    }
}

void ZRN_LedWindow::SetState(int32_t state) {
    if (state == m_state) return;
    m_state = state;
    update();
}

void ZRN_LedWindow::Flash(int32_t state, int32_t periodMs) {
    SetState(state);
    m_timer.start(periodMs);
}

void ZRN_LedWindow::Set(int32_t state) {
    m_timer.stop();
    SetState(state);
}

void ZRN_LedWindow::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    // The system's window colour: the background of client areas such as lists and edits, which
    // is the palette's Base role (its Window role is the face colour of dialogs and buttons).
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor color = ZRN_Controls::ToQColor(StateColor(m_state));
    painter.setPen(color);
    painter.setBrush(color);
    painter.drawEllipse(rect().adjusted(0, 0, -1, -1));
}
