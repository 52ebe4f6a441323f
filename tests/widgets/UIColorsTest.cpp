/*
 * Checks the colour record derived from a highlight and a window text colour, and that the
 * process-wide record is the same object when asked for again.
 */
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QPalette>
#include "platform/ui/Controls.h"
#include "support/TestApplication.h"
#include "widgets/UIColors.h"

TEST(UIColors, RecordFromHighlightAndWindowText) {
    const ZRN_UIColors colors = ZRN_UIColors::Build(0x00FF9933, 0x00123456);
    // Entry 4 mixes three parts of 0xF8 with one of the highlight's byte: for 0xFF, 186 + 63.75 =
    // 249.75, cut to 0xF9.
    const uint32_t expected[] = {0xF8F8F8, 0xF8F8F8, 0xFF9933, 0xF9E0C6, 0x123456,
                                 0x606060, 0xFFE6E6, 0xE6E6E6, 0x606060, 0x0000FF};
    for (int n = 1; n <= ZRN_UIColors::ZRN_COLOR_COUNT; ++n) EXPECT_EQ(colors.Get(n), expected[n - 1]) << n;
    // Numbers start at 1; those just outside the range give 0.
    EXPECT_EQ(colors.Get(0), 0u);
    EXPECT_EQ(colors.Get(11), 0u);
    EXPECT_EQ(colors.GetQColor(10), QColor(255, 0, 0));
    // Each byte truncated: 0.75 x 0xF8 + 0.25 x 0x01 = 186.25.
    EXPECT_EQ(ZRN_UIColors::Build(0x00010101, 0).Get(4), 0xBABABAu);
}

TEST(UIColorsGui, ProcessRecordTakesThePaletteOfItsFirstUse) {
    ZrnTestApp();
    const QPalette palette = QGuiApplication::palette();
    const ZRN_UIColors& colors = GetUIColors();
    EXPECT_EQ(colors.Get(3), ZRN_Controls::ToColorRef(palette.color(QPalette::Highlight)));
    EXPECT_EQ(colors.Get(5), ZRN_Controls::ToColorRef(palette.color(QPalette::WindowText)));
    EXPECT_EQ(&GetUIColors(), &colors);
}
