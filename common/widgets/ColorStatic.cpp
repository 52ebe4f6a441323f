/*
 * Paints a label's plain text in a chosen colour, and leaves the painting to QLabel when the label
 * is disabled, holds rich text or has the system's text colour.
 */
#include "widgets/ColorStatic.h"
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include "platform/ui/Controls.h"

namespace {
uint32_t SystemTextColor() { return ZRN_Controls::ToColorRef(QApplication::palette().color(QPalette::WindowText)); }
}  // namespace

ZRN_ColorStatic::ZRN_ColorStatic(QWidget* parent) : QLabel(parent), m_color(SystemTextColor()) {}

void ZRN_ColorStatic::SetTextColor(uint32_t color, bool redraw) {
    // Drops the top byte, so the comparison in paintEvent sees colour bits only.
    m_color = color & 0xFFFFFF;
    if (redraw) update();
}

void ZRN_ColorStatic::paintEvent(QPaintEvent* event) {
    if (!isEnabled() || m_color == SystemTextColor() || textFormat() == Qt::RichText) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QPalette colored = palette();
    colored.setColor(QPalette::WindowText, ZRN_Controls::ToQColor(m_color));
    // The horizontal alignment is kept, mirrored for right-to-left layouts; the vertical one is
    // replaced by centring.
    int flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()) & ~Qt::AlignVertical_Mask) |
                Qt::AlignVCenter;
    if (wordWrap()) flags |= Qt::TextWordWrap;
    if (buddy()) flags |= Qt::TextShowMnemonic;
    style()->drawItemText(&painter, contentsRect(), flags, colored, true, text(), QPalette::WindowText);
}
