/*
 * Works a zoom button by mouse, keys and focus and compares the notifications it sends, in order.
 * In hold mode the press reports -1 at once and its end -2, whether by release, leaving, Space,
 * Escape or loss of focus. In click mode a completed gesture reports a single -3 and an abandoned
 * one nothing. Rig feeds the three signals into one list, so their order across signals is kept,
 * and the last test grabs the button to check its image.
 */
#include <gtest/gtest.h>
#include <QFocusEvent>
#include <QTest>
#include <vector>
#include "WidgetsTestSupport.h"
#include "widgets/ZoomButton.h"

namespace {

// A zoom button in a window of its own, recording its notifications as -1, -2, -3.
struct Rig {
    // The button's bitmap is asked for by number here, so each test installs its resources before
    // it makes a Rig.
    explicit Rig(bool holdMode, int32_t bitmap = 133) {
        button = new ZRN_ZoomButton(&window);
        button->setGeometry(4, 4, 26, 24);
        button->LoadButtonBitmap(bitmap, holdMode);
        QObject::connect(button, &ZRN_ZoomButton::pressed,
                         [this] { codes.push_back(ZRN_ZoomButton::ZRN_NOTIFY_PRESSED); });
        QObject::connect(button, &ZRN_ZoomButton::released,
                         [this] { codes.push_back(ZRN_ZoomButton::ZRN_NOTIFY_RELEASED); });
        QObject::connect(button, &ZRN_ZoomButton::clicked,
                         [this] { codes.push_back(ZRN_ZoomButton::ZRN_NOTIFY_CLICKED); });
        window.resize(40, 40);
        window.show();
    }
    QWidget window;
    ZRN_ZoomButton* button;
    std::vector<int> codes;
};

// Both points are relative to the button, which is 26 by 24: (13, 12) is its middle, and x = 40
// lies beyond its right edge.
const QPoint kInside(13, 12);
const QPoint kOutside(40, 12);

}  // namespace

TEST(ZoomButtonGui, MouseGestures) {
    WidgetsTestResources res;
    const struct {
        bool hold;
        bool dragOff;
        std::vector<int> expected;
    } cases[] = {
        {true, true, {-1, -2}},   // the move stops as the pointer leaves
        {true, false, {-1, -2}},
        {false, true, {}},        // a click abandoned by leaving sends nothing
        {false, false, {-3}},
    };
    for (const auto& c : cases) {
        Rig rig(c.hold);
        QTest::mousePress(rig.button, Qt::LeftButton, {}, kInside);
        EXPECT_TRUE(rig.button->IsPressed());
        if (c.dragOff) {
            QTest::mouseMove(rig.button, kOutside);
            EXPECT_EQ(rig.codes, c.expected) << "at the moment it leaves";
            EXPECT_FALSE(rig.button->IsPressed());
            // Coming back with the mouse button still down must not start a new press; the
            // comparison after the release would show the extra codes.
            QTest::mouseMove(rig.button, kInside);
        }
        QTest::mouseRelease(rig.button, Qt::LeftButton, {}, c.dragOff ? kOutside : kInside);
        EXPECT_EQ(rig.codes, c.expected) << c.hold << c.dragOff;
    }
}

TEST(ZoomButtonGui, KeysAndFocus) {
    WidgetsTestResources res;
    {
        Rig hold(true);
        QTest::keyPress(hold.button, Qt::Key_Space);
        QTest::keyRelease(hold.button, Qt::Key_Space);
        EXPECT_EQ(hold.codes, (std::vector<int>{-1})) << "stays pressed after the key is let go";
        QTest::keyPress(hold.button, Qt::Key_Space, {}, -1);
        QTest::keyRelease(hold.button, Qt::Key_Space);
        EXPECT_EQ(hold.codes, (std::vector<int>{-1, -2})) << "the next Space releases it";
        // Two more holds, one ended by Escape and one by the loss of focus, each add another -1,
        // -2 to the list.
        QTest::keyPress(hold.button, Qt::Key_Space);
        QTest::keyPress(hold.button, Qt::Key_Escape);
        QTest::keyPress(hold.button, Qt::Key_Space);
        QFocusEvent lost(QEvent::FocusOut, Qt::TabFocusReason);
        // Sent straight to the button, so no second widget is needed to take the focus.
        QCoreApplication::sendEvent(hold.button, &lost);
        EXPECT_EQ(hold.codes, (std::vector<int>{-1, -2, -1, -2, -1, -2}));
    }
    {
        Rig click(false);
        QTest::keyPress(click.button, Qt::Key_Space);
        // In click mode the press alone stays silent; the notification waits for the key's
        // release.
        EXPECT_TRUE(click.codes.empty());
        QTest::keyRelease(click.button, Qt::Key_Space);
        EXPECT_EQ(click.codes, (std::vector<int>{-3}));
        QTest::keyPress(click.button, Qt::Key_Space);
        QTest::keyPress(click.button, Qt::Key_Escape);
        // The release still arrives after Escape and must not complete the click, so the list
        // keeps its one entry.
        QTest::keyRelease(click.button, Qt::Key_Space);
        EXPECT_EQ(click.codes, (std::vector<int>{-3})) << "Escape cancels a click";
    }
}

TEST(ZoomButtonGui, DisabledShowsTheGreyImage) {
    WidgetsTestResources res;
    Rig rig(true);
    // The image (a red square on magenta) is centred: its middle at (13, 12).
    QImage picture = rig.button->grab().toImage();
    EXPECT_EQ(picture.pixel(13, 12), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(5, 3), qRgb(0xF8, 0xF8, 0xF8)) << "background: colour 1, magenta made transparent";
    rig.button->setEnabled(false);
    picture = rig.button->grab().toImage();
    // Only red contributes, as green and blue are 0 in this pixel: 76.245 is cut to 76.
    EXPECT_EQ(picture.pixel(13, 12), qRgb(76, 76, 76));  // trunc(0.299 x 255)
    EXPECT_EQ(picture.pixel(5, 3), qRgb(0xF8, 0xF8, 0xF8));
    rig.button->setEnabled(true);
    // The red returns, so drawing the grey image has not replaced the loaded one.
    EXPECT_EQ(rig.button->grab().toImage().pixel(13, 12), qRgb(255, 0, 0));

    // A number with no bitmap behind it leaves the middle in the plain background colour.
    Rig missing(true, 999);
    EXPECT_EQ(missing.button->grab().toImage().pixel(13, 12), qRgb(0xF8, 0xF8, 0xF8)) << "no bitmap: no image";
}
