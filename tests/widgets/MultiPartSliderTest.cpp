/*
 * Grabs a slider whose channel is split into two colours and reads single pixels to see which
 * side's colour the channel ends and the thumb took. The points come from the slider's own style
 * geometry rather than from fixed coordinates.
 */
#include <gtest/gtest.h>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include "support/TestApplication.h"
#include "widgets/MultiPartSlider.h"

namespace {

// initStyleOption is protected, so it takes a subclass to ask the style where the groove and the
// handle lie for the current range and value.
class ProbeSlider : public ZRN_MultiPartSlider {
public:
    QRect Part(QStyle::SubControl part) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, part, this);
    }
};

const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);

}  // namespace

TEST(MultiPartSliderGui, ChannelAndThumbTakeTheColoursOfTheirSide) {
    ZrnTestApp();
    ProbeSlider slider;
    slider.setRange(0, 100);
    slider.resize(220, 30);
    // Lower green, upper blue (0x00BBGGRR).
    slider.SetColors(0x0000FF00, 0x00FF0000, false);
    slider.show();

    const struct {
        int split, value;
        QRgb left, right, thumb;
    } cases[] = {
        {0, 50, kBlue, kBlue, kBlue},        // split at the minimum: all upper
        {100, 50, kGreen, kGreen, kGreen},   // split at the maximum: all lower
        {30, 50, kGreen, kBlue, kBlue},
        {50, 50, kGreen, kBlue, kGreen},     // thumb on the split: lower
        {50, 51, kGreen, kBlue, kBlue},      // one step further: upper
        {-40, 50, kBlue, kBlue, kBlue},      // outside the range: at the nearer end
        {400, 50, kGreen, kGreen, kGreen},
    };
    for (const auto& c : cases) {
        slider.SetSplit(c.split, true);
        slider.setValue(c.value);
        const QImage picture = slider.grab().toImage();
        const QRect channel = slider.Part(QStyle::SC_SliderGroove);
        // Read again for each case, because the handle moves with the value just set.
        const QRect thumb = slider.Part(QStyle::SC_SliderHandle);
        const int y = channel.center().y();
        // A tenth and nine tenths along keep clear of the thumb near the middle and of the splits
        // at 30 and 50: in a channel 200 wide the points are 20 and 180.
        EXPECT_EQ(picture.pixel(channel.left() + channel.width() / 10, y), c.left) << c.split << "/" << c.value;
        EXPECT_EQ(picture.pixel(channel.left() + channel.width() * 9 / 10, y), c.right) << c.split << "/" << c.value;
        EXPECT_EQ(picture.pixel(thumb.center()), c.thumb) << c.split << "/" << c.value;
    }

    // Disabled, or with an empty range: drawn as any slider.
    slider.SetSplit(30, true);
    slider.setEnabled(false);
    QImage picture = slider.grab().toImage();
    QRect channel = slider.Part(QStyle::SC_SliderGroove);
    // This point lies left of the split at 30 and would be green on an enabled slider.
    EXPECT_NE(picture.pixel(channel.left() + channel.width() / 10, channel.center().y()), kGreen);
    slider.setEnabled(true);
    // With minimum and maximum both 5 there is no length to split, so the centre may show neither
    // colour.
    slider.setRange(5, 5);
    picture = slider.grab().toImage();
    channel = slider.Part(QStyle::SC_SliderGroove);
    EXPECT_NE(picture.pixel(channel.center()), kGreen);
    EXPECT_NE(picture.pixel(channel.center()), kBlue);
}
