/*
 * Grabs the coloured label and a plain QLabel with the same text, size and enabled state and
 * compares the pictures. They must be equal while no colour is set or while the label is disabled,
 * and differ once a colour applies.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include "platform/ui/Controls.h"
#include "support/TestApplication.h"
#include "widgets/ColorStatic.h"

namespace {
template <class Label>
QImage Picture(Label& label, bool enabled) {
    label.setText(QStringLiteral("Network &Mask:"));
    label.resize(120, 20);
    label.setEnabled(enabled);
    return label.grab().toImage();
}
}  // namespace

TEST(ColorStaticGui, PaintsLikeAPlainLabelUnlessColoured) {
    ZrnTestApp();
    QLabel plain;
    ZRN_ColorStatic coloured;
    EXPECT_EQ(coloured.GetTextColor(), ZRN_Controls::ToColorRef(QApplication::palette().color(QPalette::WindowText)));
    EXPECT_EQ(Picture(coloured, true), Picture(plain, true));
    coloured.SetTextColor(0x000000FF, true);  // red
    EXPECT_EQ(Picture(coloured, false), Picture(plain, false)) << "disabled: plain";
    const QImage red = Picture(coloured, true);
    EXPECT_NE(red, Picture(plain, true));
    int reddish = 0;
    for (int y = 0; y < red.height(); ++y)
        for (int x = 0; x < red.width(); ++x) {
            const QRgb p = red.pixel(x, y);
            // Antialiased edge pixels blend towards the background and may miss these limits, so a
            // small number of clearly red ones is enough.
            if (qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100) ++reddish;
        }
    EXPECT_GT(reddish, 10);
}
