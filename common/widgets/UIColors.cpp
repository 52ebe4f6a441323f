/*
 * Builds the colour table from two palette colours and fixed values, then shares one copy through
 * GetUIColors. Array index n - 1 holds colour n.
 */
#include "widgets/UIColors.h"
#include <QGuiApplication>
#include <QPalette>
#include "platform/ui/Controls.h"

ZRN_UIColors ZRN_UIColors::Build(uint32_t highlight, uint32_t windowText) {
    ZRN_UIColors colors;
    uint32_t* c = colors.m_colors;
    c[0] = 0xF8F8F8;
    c[2] = highlight & 0xFFFFFF;
    uint32_t blend = 0;
    // Each byte is blended separately so that no carry reaches its neighbour: a highlight of
    // 0xD77800 gives the bytes 0xEF, 0xD8 and 0xBA, thus 0xEFD8BA.
    for (int shift = 0; shift <= 16; shift += 8) {
        const double a = static_cast<double>((c[0] >> shift) & 0xFF);
        const double b = static_cast<double>((c[2] >> shift) & 0xFF);
        blend |= static_cast<uint32_t>(0.75 * a + 0.25 * b) << shift;
    }
    c[3] = blend;
    c[4] = windowText & 0xFFFFFF;
    c[1] = c[0];
    c[5] = 0x606060;
    c[6] = 0xFFE6E6;
    c[7] = 0xE6E6E6;
    c[8] = 0x606060;
    c[9] = 0x0000FF;
    return colors;
}

QColor ZRN_UIColors::GetQColor(int32_t n) const { return ZRN_Controls::ToQColor(Get(n)); }

const ZRN_UIColors& GetUIColors() {
    // The static is initialised once, so later palette changes do not alter the table.
    static const ZRN_UIColors colors = [] {
        const QPalette palette = QGuiApplication::palette();
        return ZRN_UIColors::Build(ZRN_Controls::ToColorRef(palette.color(QPalette::Highlight)),
                                   ZRN_Controls::ToColorRef(palette.color(QPalette::WindowText)));
    }();
    return colors;
}
