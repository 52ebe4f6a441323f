// The Advanced panel on the real model: the protocol question, the white-balance placeholder and
// gain buttons, and the block camera's preset commands.
#include <gtest/gtest.h>
#include <QComboBox>
#include "AdvancedDialog.h"
#include "OperateTestSupport.h"
#include "camera/MessageIds.h"
#include "core/TextHelpers.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/UIHooks.h"

using namespace operatetest;

namespace {

// Unscoped with a fixed underlying type, so the ids pass straight to Item() and into the int32_t
// case tables without a cast.
enum : int32_t { kWb = 1117, kRedUp = 1108, kRedDown = 1109, kBlueUp = 1110, kBlueDown = 1111, kOneShot = 498,
                 kProtocol = 1190, kPresets = 1322 };
// Attach switches every other feature off, so a panel part that depends on a feature outside this
// list sees it as unsupported.
const std::initializer_list<int32_t> kAll = {
    ZRN_Camera::ZRN_FEATURE_WHITE_BALANCE, ZRN_Camera::ZRN_FEATURE_SERIAL_PROTOCOL,
    ZRN_Camera::ZRN_FEATURE_BLOCK_CAMERA_PRESETS, ZRN_Camera::ZRN_FEATURE_WHITE_BALANCE_GAIN};

class AdvancedDialogGui : public PanelFixture<ZRN_AdvancedDialog> {
protected:
    int32_t CameraModel() const override { return 6; }
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is emitted by hand. The index is set first so that a handler reading the current row sees
    // the new one.
    void Choose(int32_t id, int index) {
        auto* list = Item<QComboBox>(id);
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
};

// The same panel with its camera opened on the recording codec.
class AdvancedDialogCodecGui : public CodecPanelFixture<ZRN_AdvancedDialog> {
protected:
    int32_t CameraModel() const override { return 6; }
};

}  // namespace

TEST_F(AdvancedDialogGui, ProtocolChangeAsksAndNoRestoresTheList) {
    m_camera->SetProtocol(3);
    Attach(kAll);
    auto* list = Item<QComboBox>(kProtocol);
    ASSERT_EQ(3, list->currentData().toInt());
    struct Case {
        int32_t protocol, question;
    } cases[] = {{11, 371}, {6, 370}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        m_hooks.boxes.clear();
        // Queued before Choose, because the question is asked and answered while the activated
        // signal is being handled.
        m_hooks.boxAnswers.push_back(ZRN_UIHooks::ZRN_IDNO);
        Choose(kProtocol, list->findData(c.protocol));
        ASSERT_EQ(1u, m_hooks.boxes.size());
        std::wstring question;
        LoadStringResource(c.question, question);
        EXPECT_EQ(question, m_hooks.boxes[0].text);
        // The mask drops any other bits, such as an icon, and keeps the button set and the default
        // button, which is No here.
        EXPECT_EQ(ZRN_UIHooks::ZRN_MB_YESNO | ZRN_UIHooks::ZRN_MB_DEFBUTTON2,
                  m_hooks.boxes[0].type & (ZRN_UIHooks::ZRN_MB_TYPEMASK | ZRN_UIHooks::ZRN_MB_DEFBUTTON2));
        EXPECT_EQ(3, list->currentData().toInt()) << "No: the camera's protocol again";
    }
    // The camera's own protocol asks nothing.
    m_hooks.boxes.clear();
    // This row is already current, so setCurrentIndex changes nothing and only the emitted
    // activated reaches the panel, as when a user picks the same entry again.
    Choose(kProtocol, list->findData(3));
    EXPECT_TRUE(m_hooks.boxes.empty());
}

TEST_F(AdvancedDialogGui, UnknownWhiteBalanceShowsAPlaceholderUntilAModeIsChosen) {
    Attach(kAll);
    auto* list = Item<QComboBox>(kWb);
    ASSERT_EQ(0, list->currentIndex());
    EXPECT_EQ(0, list->currentData().toInt()) << "the placeholder";
    const int32_t buttons[] = {kRedUp, kRedDown, kBlueUp, kBlueDown, kOneShot};
    for (int32_t id : buttons) EXPECT_FALSE(Item(id)->isEnabled()) << id;

    const int manual = list->findData(1);
    // Row 0 is the placeholder and findData gives -1 for a missing value, so a real mode must lie
    // above 0.
    ASSERT_GT(manual, 0);
    Choose(kWb, manual);
    // Removing row 0 shifts the rows below it up by one, which leaves the index in manual stale;
    // the checks from here on compare item data instead.
    EXPECT_NE(0, list->itemData(0).toInt()) << "the placeholder went";
    EXPECT_EQ(1, list->currentData().toInt());
    for (int32_t id : {kRedUp, kRedDown, kBlueUp, kBlueDown}) EXPECT_TRUE(Item(id)->isEnabled()) << id;
    EXPECT_FALSE(Item(kOneShot)->isEnabled());
}

TEST_F(AdvancedDialogGui, WithoutBlockCameraPresetsTheirCommandsStayDisabled) {
    Attach(kAll);
    auto* list = Item<QComboBox>(kPresets);
    // The presets feature is on in kAll, so the commands are disabled here although the feature is
    // set; the list holds nothing but its -1 entry.
    ASSERT_EQ(1, list->count());
    EXPECT_EQ(-1, list->itemData(0).toInt());
    for (int32_t id : {33325, 33326, 33327}) {
        ZRN_CmdUI ui(id);
        m_panel->UpdateCommandUI(ui, true);
        EXPECT_FALSE(ui.IsEnabled()) << id;
    }
}

TEST_F(AdvancedDialogCodecGui, ReleasingAnyGainButtonStopsBothGains) {
    AttachOpened(kAll);
    auto* list = Item<QComboBox>(kWb);
    const int manual = list->findData(1);
    ASSERT_GE(manual, 0);
    list->setCurrentIndex(manual);
    emit list->activated(manual);
    ASSERT_TRUE(Settle());
    struct Case {
        int32_t id;
        uint32_t gain, direction;
    } cases[] = {{kRedUp, 0, 1}, {kRedDown, 0, static_cast<uint32_t>(-1)}, {kBlueUp, 2, 1},
                 {kBlueDown, 2, static_cast<uint32_t>(-1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(Item(c.id)->isEnabled());
        // Cleared once the previous case has settled, so the counts of one and two below belong to
        // this button's press and release alone.
        cameratest::Recorder::Get().ClearSends();
        QTest::mousePress(Item(c.id), Qt::LeftButton);
        ASSERT_TRUE(Settle());
        const auto pressed = SentWithId(ZRN_MESSID_WHITE_BALANCE_GAIN_SET);
        ASSERT_EQ(1u, pressed.size());
        const std::vector<uint32_t>& args = pressed[0].args;
        bool found = false;
        // The arguments are read as gain and direction pairs: red down matches 0 followed by
        // 4294967295, the unsigned form of -1. The order of the pairs does not matter, and i + 1
        // keeps an odd count in range.
        for (size_t i = 0; i + 1 < args.size(); i += 2) found = found || (args[i] == c.gain && args[i + 1] == c.direction);
        EXPECT_TRUE(found) << "the pressed colour moves";
        QTest::mouseRelease(Item(c.id), Qt::LeftButton);
        ASSERT_TRUE(Settle());
        const auto released = SentWithId(ZRN_MESSID_WHITE_BALANCE_GAIN_SET);
        // The record still holds the press, so the release is the second entry.
        ASSERT_EQ(2u, released.size());
        EXPECT_EQ((std::vector<uint32_t>{4, 0, 4, 0}), released[1].args) << "both gains stop";
    }
}
