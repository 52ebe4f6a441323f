/*
 * Draws an enabled slider by hand in layers: tick marks, then the two-coloured channel, then the
 * thumb on top. The style still supplies the geometry of channel and thumb, so both sit where
 * QSlider handles the mouse. The setters only store values and ask for a repaint on request; the
 * split is fitted to the range when painting, so it may be set before the range.
 */
#include "widgets/MultiPartSlider.h"
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include "platform/ui/Controls.h"

ZRN_MultiPartSlider::ZRN_MultiPartSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void ZRN_MultiPartSlider::SetColors(uint32_t lower, uint32_t upper, bool redraw) {
    // The top byte is dropped, so the getters return plain 0x00BBGGRR values.
    m_lower = lower & 0xFFFFFF;
    m_upper = upper & 0xFFFFFF;
    if (redraw) update();
}

void ZRN_MultiPartSlider::SetSplit(int32_t position, bool redraw) {
    m_split = position;
    if (redraw) update();
}

void ZRN_MultiPartSlider::paintEvent(QPaintEvent* event) {
    if (!isEnabled()) {
        QSlider::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    QPainter painter(this);
    QStyle* s = style();

    if (tickPosition() != QSlider::NoTicks) {
        QStyleOptionSlider ticks = option;
        ticks.subControls = QStyle::SC_SliderTickmarks;
        s->drawComplexControl(QStyle::CC_Slider, &ticks, &painter, this);
    }

    const QRect channel = s->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    // The limits are widened to 64 bits because their difference, and its product with 100 below,
    // can exceed 32 bits.
    const int64_t low = minimum(), high = maximum();
    // An empty range would make the share below divide by zero, so the style's own groove is drawn
    // instead.
    if (high - low < 1) {
        QStyleOptionSlider groove = option;
        groove.subControls = QStyle::SC_SliderGroove;
        s->drawComplexControl(QStyle::CC_Slider, &groove, &painter, this);
    } else {
        const int64_t split = std::clamp<int64_t>(m_split, low, high);
        // The share is a whole percentage, rounded down: with a range of 0 to 30 and a split at 10
        // it is 33, which puts the cut 66 pixels into a channel 200 wide. The two rectangles meet
        // at the cut without gap or overlap.
        const int64_t share = (split - low) * 100 / (high - low);
        if (orientation() == Qt::Horizontal) {
            const int cut = channel.left() + static_cast<int>(share * channel.width() / 100);
            painter.fillRect(QRect(channel.left(), channel.top(), cut - channel.left(), channel.height()),
                             ZRN_Controls::ToQColor(m_lower));
            painter.fillRect(QRect(cut, channel.top(), channel.left() + channel.width() - cut, channel.height()),
                             ZRN_Controls::ToQColor(m_upper));
        } else {
            const int cut = channel.top() + static_cast<int>(share * channel.height() / 100);
            painter.fillRect(QRect(channel.left(), channel.top(), channel.width(), cut - channel.top()),
                             ZRN_Controls::ToQColor(m_lower));
            painter.fillRect(QRect(channel.left(), cut, channel.width(), channel.top() + channel.height() - cut),
                             ZRN_Controls::ToQColor(m_upper));
        }
    }

    // The thumb: a raised edge around a fill of the colour of its side.
    const QRect thumb = s->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (thumb.width() < 2 || thumb.height() < 2) return;
    // The value is compared with the stored split, not the fitted one: in a range of 0 to 10 with
    // the split at -5, the thumb has the upper colour even at 0. A value equal to the split takes
    // the lower colour.
    const QColor fill = ZRN_Controls::ToQColor(value() > m_split ? m_upper : m_lower);
    const QRect inner = thumb.adjusted(1, 1, -1, -1);
    // The order matters: dark covers the whole thumb, light overdraws the top and left edges one
    // pixel short of the far corners, and the fill covers the inside.
    painter.fillRect(thumb, palette().color(QPalette::Dark));
    painter.fillRect(QRect(thumb.left(), thumb.top(), thumb.width() - 1, 1), palette().color(QPalette::Light));
    painter.fillRect(QRect(thumb.left(), thumb.top(), 1, thumb.height() - 1), palette().color(QPalette::Light));
    painter.fillRect(inner, fill);
}
