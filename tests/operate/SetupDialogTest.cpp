// The Position Setup panel on the real model: preset names, the error boxes of its store and
// restore commands, zone numbering and the ID-line commands that follow the camera.
#include <gtest/gtest.h>
#include <QComboBox>
#include "ModelViewDialogToolBar.h"
#include "OperateTestSupport.h"
#include "SetupDialog.h"
#include "camera/MessageIds.h"
#include "core/TextHelpers.h"
#include "platform/ui/CmdUI.h"

using namespace operatetest;

namespace {

// Runs the panel's commands by id and checks its lists, captions, error boxes and enabled states.
// In the first fixture the camera has no link, so commands that need it fail, which the error
// tests use. The second fixture opens the camera on a recording codec, where a test runs a
// command, waits with Settle and then reads the messages sent. Preset and ID-line counts are set
// before the camera is attached, since the lists show them.
enum : int32_t { kPresets = 1093, kPresetCaption = 1101, kZones = 1095, kZoneCaption = 1102, kIdLines = 1133 };
enum : int32_t { kStorePresetName = 33126, kRestorePresetName = 33125, kStoreZoneName = 33131, kIdEnable = 33159 };
const std::initializer_list<int32_t> kAll = {ZRN_Camera::ZRN_FEATURE_PRESETS, ZRN_Camera::ZRN_FEATURE_ZONES,
                                             ZRN_Camera::ZRN_FEATURE_ID_DISPLAY,
                                             ZRN_Camera::ZRN_FEATURE_DIRECTION_DISPLAY};

class SetupDialogGui : public PanelFixture<ZRN_SetupDialog> {
protected:
    void SetUp() override {
        PanelFixture<ZRN_SetupDialog>::SetUp();
        m_camera->SetPresetCount(4);
    }
    // Asks the panel afresh at each call, so the result is a snapshot: to see the effect of a
    // command, call it again afterwards.
    ZRN_CmdUI Update(int32_t id) {
        ZRN_CmdUI ui(id);
        m_panel->UpdateCommandUI(ui, true);
        return ui;
    }
    std::wstring String(int32_t id) {
        std::wstring text;
        LoadStringResource(id, text);
        return text;
    }
    QStringList Texts(int32_t id) {
        QStringList texts;
        auto* list = Item<QComboBox>(id);
        for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
        return texts;
    }
};

// The same panel with its camera opened on the recording codec.
class SetupDialogCodecGui : public CodecPanelFixture<ZRN_SetupDialog> {};

}  // namespace

TEST_F(SetupDialogGui, NeverReadPresetsAreNumberedFromOne) {
    Attach(kAll);
    EXPECT_EQ(QStringList({"Preset 1", "Preset 2", "Preset 3", "Preset 4"}), Texts(kPresets));
    EXPECT_EQ(L"Preset 1", m_panel->GetDlgItemText(kPresetCaption));
    // findChildren searches the whole tree below the panel, so toolbars nested in other widgets
    // count too.
    EXPECT_EQ(4u, m_panel->findChildren<ZRN_ModelViewDialogToolBar*>().size());
}

TEST_F(SetupDialogGui, FailedPresetNameCommandsShowTheirBox) {
    Attach(kAll);
    struct Case {
        int32_t command, stringId;
    } cases[] = {{kRestorePresetName, 216}, {kStorePresetName, 215}};  // a never-read name first
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Emptied for each row, so that the count of one below belongs to this command.
        m_hooks.boxes.clear();
        ASSERT_TRUE(Update(c.command).IsEnabled());
        // The result is true although the command fails: it does not report success, and the
        // failure shows in the box.
        ASSERT_TRUE(m_panel->ExecuteCommand(c.command));
        ASSERT_EQ(1u, m_hooks.boxes.size());
        // Position 0 means that the box starts with the command's own message. The reason after
        // the blank line is left open.
        EXPECT_EQ(0u, m_hooks.boxes[0].text.find(String(c.stringId) + L":\n\n")) << m_hooks.boxes[0].text;
    }
}

TEST_F(SetupDialogGui, ZonesAreNumberedWithinTheirRanges) {
    Attach(kAll);
    // The starting values form an empty range, 0 to -1, so a call that fills in nothing fails the
    // ASSERT_LE checks below.
    int32_t firstSector = 0, lastSector = -1, firstZone = 0, lastZone = -1;
    m_camera->GetSectorRange(firstSector, lastSector);
    m_camera->GetPrivacyZoneRange(firstZone, lastZone);
    ASSERT_LE(firstSector, lastSector);
    ASSERT_LE(firstZone, lastZone);
    auto* zones = Item<QComboBox>(kZones);
    // Both ends belong to the range, hence the + 1. Sectors come first in the list and privacy
    // zones follow: sectors 0 to 7 would fill the entries 0 to 7, and the first privacy zone would
    // be entry 8.
    const int sectors = lastSector - firstSector + 1;
    ASSERT_EQ(sectors + lastZone - firstZone + 1, zones->count());
    struct Case {
        int index;
        QString text;
        // The zone number is combined with a flag for its kind, so a sector and a privacy zone
        // with the same number stay apart.
        int32_t data;
        bool storeName;
    } cases[] = {
        {0, "Sector 1", firstSector | ZRN_SetupDialog::ZRN_ZONE_SECTOR, true},
        {sectors - 1, QString("Sector %1").arg(sectors), lastSector | ZRN_SetupDialog::ZRN_ZONE_SECTOR, true},
        {sectors, "Privacy Zone 1", firstZone | ZRN_SetupDialog::ZRN_ZONE_PRIVACY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.text, zones->itemText(c.index));
        EXPECT_EQ(c.data, zones->itemData(c.index).toInt());
        zones->setCurrentIndex(c.index);
        // Qt emits activated for a choice by the user, not for setCurrentIndex, so the test emits
        // it. The index is set first so that the list already shows the new entry when the panel
        // reacts.
        emit zones->activated(c.index);
        EXPECT_EQ(c.text.toStdWString(), m_panel->GetDlgItemText(kZoneCaption));
        EXPECT_EQ(c.storeName, Update(kStoreZoneName).IsEnabled());
    }
}

TEST_F(SetupDialogGui, RefusedIdEnableLeavesTheCheck) {
    m_camera->SetIdLineCount(2);
    Attach(kAll);
    ASSERT_EQ(2, Item<QComboBox>(kIdLines)->count());
    ZRN_CmdUI before = Update(kIdEnable);
    ASSERT_TRUE(before.IsEnabled());
    // Taken before the command, so the test holds whichever state the check starts in.
    const int32_t checked = before.GetCheck();
    m_panel->ExecuteCommand(kIdEnable);  // the camera has no link: refused
    EXPECT_EQ(checked, Update(kIdEnable).GetCheck());
}

TEST_F(SetupDialogCodecGui, StorePresetNameSendsTheTypedName) {
    m_camera->SetPresetCount(4);
    AttachOpened(kAll);
    auto* presets = Item<QComboBox>(kPresets);
    // The index counts from 0: entry 2 is the third preset, and the message must carry 2 as well.
    presets->setCurrentIndex(2);
    emit presets->activated(2);
    // Typing changes the text but not the current index, so the panel still knows which preset the
    // name is for.
    presets->setEditText("Gate");
    m_hooks.boxes.clear();
    ASSERT_TRUE(m_panel->ExecuteCommand(kStorePresetName));
    // The message may go out after ExecuteCommand has returned, so the recorder is read once
    // things have settled.
    ASSERT_TRUE(Settle());
    const auto sent = SentWithId(ZRN_MESSID_PRESET_NAME_SET);
    ASSERT_EQ(1u, sent.size());
    ASSERT_FALSE(sent[0].args.empty());
    EXPECT_EQ(2u, sent[0].args[0]);
    EXPECT_EQ(std::vector<std::wstring>{L"Gate"}, sent[0].texts);
    EXPECT_TRUE(m_hooks.boxes.empty()) << "no error box on success";
}

// A preset whose name could not be read shows the camera's placeholder; SN on it sends nothing and
// says why, while a name typed over it is stored.
TEST_F(SetupDialogCodecGui, StorePresetNameNeverSendsTheReadErrorPlaceholder) {
    cameratest::Recorder::Get().SetAnswer([](cameratest::RecordingMessage& m) {
        uint32_t index = 0;
        if (m.GetMessageId() == ZRN_MESSID_PRESET_NAME_GET && m.GetArgUint(0, index) == ZRN_STATUS_OK && index == 1)
            m.SetResultUint(3);  // the answer names another preset: the read fails
    });
    m_camera->SetPresetCount(4);
    AttachOpened(kAll);
    // An OK here means that the request was accepted. The read fails later, so the wait below
    // looks for the error status itself.
    ASSERT_EQ(ZRN_STATUS_OK, m_camera->RequestPresetName(1));
    ASSERT_TRUE(Settle([this] {
        std::wstring name;
        return m_camera->GetPresetName(1, name) == ZRN_STATUS_COM_READ_STATUS_READ_ERROR;
    }));
    // The recorder is shared, so the answer function is taken out as soon as the failed read is in
    // place.
    cameratest::Recorder::Get().SetAnswer(nullptr);
    // Attached again so that the list is filled with the name as it stands after the failed read.
    Attach(kAll);
    auto* presets = Item<QComboBox>(kPresets);
    std::wstring placeholder;
    m_camera->GetPresetName(1, placeholder);
    // An empty placeholder would make the comparison with the shown text below meaningless.
    ASSERT_FALSE(placeholder.empty());
    presets->setCurrentIndex(1);
    emit presets->activated(1);
    ASSERT_EQ(QString::fromStdWString(placeholder), presets->currentText());
    // Drops the messages from opening and reading, so what is found later comes from the two store
    // commands.
    cameratest::Recorder::Get().ClearSends();
    m_hooks.boxes.clear();
    ASSERT_TRUE(m_panel->ExecuteCommand(kStorePresetName));
    // Waiting matters here too: a message still on its way would look like none sent.
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(SentWithId(ZRN_MESSID_PRESET_NAME_SET).empty());
    ASSERT_EQ(1u, m_hooks.boxes.size());
    std::wstring failure;
    LoadStringResource(215, failure);
    EXPECT_EQ(0u, m_hooks.boxes[0].text.find(failure + L":\n\n")) << m_hooks.boxes[0].text;

    presets->setEditText("Gate");
    ASSERT_TRUE(m_panel->ExecuteCommand(kStorePresetName));
    ASSERT_TRUE(Settle());
    const auto sent = SentWithId(ZRN_MESSID_PRESET_NAME_SET);
    // The recorder was not cleared between the two commands, so one message in total also confirms
    // that the refused one sent nothing.
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(std::vector<std::wstring>{L"Gate"}, sent[0].texts);
}
