// The Pan/Tilt Joystick panel on the real model: the key cross, nudges, the on-screen-menu mode
// and what a camera's features enable.
#include <gtest/gtest.h>
#include <QCheckBox>
#include "OperateTestSupport.h"
#include "PanTiltDialog.h"
#include "PanTiltWindow.h"
#include "widgets/ZoomButton.h"

using namespace operatetest;

namespace {

// Drives the panel through its child items, looked up by id, and reads the results from the
// camera's axis records and its last menu command. Attach sets the camera's features, which decide
// what is enabled. MarkSent comes before an action, so that WasCommanded speaks of that action
// alone. One test compares geometry and sends nothing.
enum : int32_t { kZoomIn = 1028, kZoomOut = 1029, kPad = 1010, kMenu = 1241, kLeft = 1237, kRight = 1238, kUp = 1239,
                 kDown = 1240, kEnter = 1120 };
enum : int32_t { kFeatureZoom = 0, kFeaturePan = 6, kFeatureTilt = 7, kFeatureMenu = 39 };

class PanTiltDialogGui : public PanelFixture<ZRN_PanTiltDialog> {
protected:
    ZRN_ZoomButton* Button(int32_t id) { return Item<ZRN_ZoomButton>(id); }
};

}  // namespace

TEST_F(PanTiltDialogGui, KeyCrossFollowsTheLeftKey) {
    // The left key is the reference for size and place. The pitch is w + 1, so one pixel stays
    // free between neighbours: with w = 20 and l = 0, Up starts at 21 and Right at 42.
    const QRect left = Item(kLeft)->geometry();
    const int32_t w = left.width(), h = left.height(), l = left.left(), t = left.top();
    struct Case {
        int32_t id;
        QPoint at;
    } cases[] = {
        {kUp, {l + w + 1, t - h - 1}},
        {kRight, {l + 2 * (w + 1), t}},
        {kDown, {l + w + 1, t + h + 1}},
        {kEnter, {l + w + 1, t}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QRect(c.at, QSize(w, h)), Item(c.id)->geometry()) << c.id;
    }
    // The pad is the square right of the keys, centred in that space.
    const QRect pad = Item(kPad)->geometry();
    EXPECT_EQ(pad.width(), pad.height());
    EXPECT_EQ(m_panel->height(), pad.height());
    // QRect::right() is the last column inside the key, so a pad starting in the very next column
    // still passes.
    EXPECT_GT(pad.left(), Item(kRight)->geometry().right());
}

TEST_F(PanTiltDialogGui, NudgesMoveOneStep) {
    Attach({kFeatureZoom, kFeaturePan, kFeatureTilt});
    struct Case {
        int32_t id, axis, position;
    } cases[] = {{kLeft, kPan, -182}, {kRight, kPan, 182}, {kUp, kTilt, 182}, {kDown, kTilt, -182}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Left and Right command the same axis, as do Up and Down. Without a new mark the second
        // click would pass on the first one's command.
        m_camera->MarkSent();
        QTest::mouseClick(Button(c.id), Qt::LeftButton);
        ASSERT_TRUE(m_camera->WasCommanded(c.axis));
        EXPECT_EQ(5, m_camera->Axis(c.axis).m_mode.load());
        EXPECT_EQ(0, m_camera->Axis(c.axis).m_speed.load());
        // The position is the signed step of this click, not a running sum: Right after Left
        // expects 182, not 0.
        EXPECT_EQ(c.position, m_camera->Axis(c.axis).m_position.load());
    }
}

TEST_F(PanTiltDialogGui, OnScreenMenuModeTurnsKeysIntoMenuCommands) {
    Attach({kFeatureZoom, kFeaturePan, kFeatureTilt, kFeatureMenu});
    ASSERT_TRUE(Item(kMenu)->isEnabled());
    QTest::mouseClick(Item(kMenu), Qt::LeftButton);
    EXPECT_TRUE(m_panel->GetPad()->IsOnScreenMenuMode());

    m_camera->MarkSent();
    // Press and release are sent apart because they do different things: the press goes to the
    // menu, the release still goes to the zoom axis.
    QTest::mousePress(Button(kZoomIn), Qt::LeftButton);
    EXPECT_EQ(4, m_camera->GetLastOnScreenMenuCommand()) << "zoom-in press is the menu's enter";
    EXPECT_FALSE(m_camera->WasCommanded(kZoom));
    QTest::mouseRelease(Button(kZoomIn), Qt::LeftButton);
    EXPECT_TRUE(m_camera->WasCommanded(kZoom));
    EXPECT_EQ(1, m_camera->Axis(kZoom).m_mode.load()) << "its release is a zoom stop";

    struct Case {
        // Neighbouring rows expect different commands, so a value left over from the row before
        // cannot pass.
        int32_t id, command;
    } cases[] = {{kLeft, 0}, {kRight, 1}, {kUp, 2}, {kDown, 3}, {kEnter, 4}};
    for (const Case& c : cases) {
        m_camera->MarkSent();
        QTest::mouseClick(Button(c.id), Qt::LeftButton);
        EXPECT_EQ(c.command, m_camera->GetLastOnScreenMenuCommand()) << c.id;
        EXPECT_FALSE(m_camera->WasCommanded(kPan));
        EXPECT_FALSE(m_camera->WasCommanded(kTilt));
    }
}

TEST_F(PanTiltDialogGui, FeaturesDecideWhatIsEnabled) {
    // The last row leaves out the tilt feature and still expects Up and Down to be enabled, so pan
    // is enough for the pad and all four arrows. The first row has the features but no camera, and
    // nothing is enabled.
    struct Case {
        const char* name;
        bool camera;
        std::initializer_list<int32_t> features;
        bool padAndArrows, zoom, menu;
    } cases[] = {
        {"no camera", false, {kFeatureZoom, kFeaturePan, kFeatureTilt, kFeatureMenu}, false, false, false},
        {"pan/tilt without zoom", true, {kFeaturePan, kFeatureTilt}, true, false, false},
        {"zoom only", true, {kFeatureZoom}, false, true, false},
        {"everything", true, {kFeatureZoom, kFeaturePan, kFeatureMenu}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Attach(c.features, c.camera);
        for (int32_t id : {kPad, kLeft, kRight, kUp, kDown}) EXPECT_EQ(c.padAndArrows, Item(id)->isEnabled()) << id;
        for (int32_t id : {kZoomIn, kZoomOut}) EXPECT_EQ(c.zoom, Item(id)->isEnabled()) << id;
        for (int32_t id : {kMenu, kEnter}) EXPECT_EQ(c.menu, Item(id)->isEnabled()) << id;
        EXPECT_EQ(c.camera ? m_camera : nullptr, m_panel->GetPad()->GetCamera());
    }
    // Without a camera a click does nothing.
    Attach({}, false);
    m_camera->MarkSent();
    // Qt gives no mouse input to a disabled widget, and without a camera the pad is disabled. It
    // is enabled by hand so that the click reaches the pad's own code.
    m_panel->GetPad()->setEnabled(true);
    // The point lies near the corner because a click around the centre falls into the dead band
    // and would send nothing even with a camera.
    QTest::mouseClick(m_panel->GetPad(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_FALSE(m_camera->WasCommanded(kPan));
}
