/*
 * Shows and changes a camera's presets, zones, label modes, ID lines and maintenance mode in one
 * panel with four tool bars. Model and camera events lead to the Update methods, which refill the
 * lists from the current camera; user input goes the other way, through the list signals and the
 * handlers made in BindCommands. The rows of the preset, zone and ID line lists run parallel to
 * m_presetNames, m_zoneNames and m_idRecords, so a list and its vector have to be refilled
 * together. m_filling is set during a refill, so that text changes made by the code are not taken
 * for typing.
 */
#include "SetupDialog.h"
#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include "ComponentHost.h"
#include "ComponentModelViewDialogT.h"
#include "ModelController.h"
#include "ModelViewComboBoxEx.h"
#include "ModelViewDialogToolBar.h"
#include "QuorrelModel.h"
#include "app/ModelCameraSettingEvent.h"
#include "app/ModelSettingEvent.h"
#include "core/LogSite.h"
#include "core/StringTable.h"
#include "core/TextHelpers.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ToolBarBuilder.h"
#include "widgets/ComboBoxEnum.h"

ZRN_SOURCE_FILE();

namespace {
// Control ids of the dialog. The creators, GetDlgItem and the constraints find the controls by
// these numbers, so they have to agree with the dialog resource.
enum : int32_t {
    kPresetLabel = 1092,
    kPresets = 1093,
    kPresetCaption = 1101,
    kZoneLabel = 1094,
    kZones = 1095,
    kZoneCaption = 1102,
    kPositionLabelText = 1130,
    kPositionLabel = 1129,
    kDirectionLabelText = 1131,
    kDirectionLabel = 1132,
    kIdLabel = 1134,
    kIdLines = 1133,
    kMaintenance = 1313,
};
// Command ids, tied to their state and action in BindCommands; the tool bar resources have to use
// the same numbers.
enum : int32_t {
    kGotoPreset = 33127,
    kSavePreset = 33128,
    kStorePresetName = 33126,
    kRestorePresetName = 33125,
    kToggleZone = 33133,
    kStoreZoneName = 33131,
    kLeftLimit = 33129,
    kRightLimit = 33130,
    kDeleteZone = 33132,
    kDeleteSectors = 33134,
    kDeletePrivacyZones = 33135,
    kSetNorth = 33155,
    kClearNorth = 33158,
    kSingleDirection = 33329,
    kEightZones = 33156,
    kSixteenZones = 33157,
    kIdEnable = 33159,
    kBlinkEnable = 33160,
    kStoreIdText = 33162,
    kDisplayAtTop = 33165,
    kGroupIdLines = 33308,
};
constexpr int32_t kToolBarGap = 4;
// The low 16 bits of a zone row's data are the zone number; UpdateZones ORs ZRN_ZONE_SECTOR or
// ZRN_ZONE_PRIVACY into it. Such a flag must lie above these bits, or masking would change the
// number, and below the sign bit, since negative data stands for no selection.
constexpr int32_t kZoneIndexMask = 0xFFFF;

// The string resource serves as the printf format, so it must take exactly one int. The callers
// pass numbers counted from 1 for display, while the camera calls take them from 0 or from the
// start of a range.
std::wstring Formatted(int32_t stringId, int32_t number) {
    std::wstring format;
    LoadStringResource(stringId, format);
    wchar_t buffer[256];
    swprintf(buffer, 256, format.c_str(), number);
    return buffer;
}

// The states in which a value has not arrived from the device yet. UpdateMaintenanceMode then
// falls back on the value last written.
bool IsPending(ZRN_Status status) {
    return status == ZRN_STATUS_COM_READ_STATUS_NOT_READ || status == ZRN_STATUS_COM_READ_STATUS_IN_PROGRESS ||
           status == ZRN_STATUS_COM_READ_STATUS_DELAYED;
}

const ZRN_ComboBoxEnumItem kPositionModes[] = {{2, 281}, {4, 282}, {3, 283}};
const ZRN_ComboBoxEnumItem kDirectionModes[] = {{2, 278}, {4, 279}, {3, 280}};
}  // namespace

// Only registers how the special controls are made. The member pointers are set when the dialog
// creates its controls, which is why the later code tests them for null.
ZRN_SetupDialog::ZRN_SetupDialog(QWidget* parent) : ZRN_ModelViewDialog(ZRN_IDD, parent) {
    auto editable = [](ZRN_ModelViewComboBoxEx*& member) {
        // The reference capture binds to the dialog's own pointer, not to the parameter of the
        // outer lambda, so the creator still works after editable has returned.
        return [&member](const ZRN_DialogControl&, QWidget* p) {
            member = new ZRN_ModelViewComboBoxEx(p);
            member->setEditable(true);
            // Pressing Enter in an editable combo box would otherwise add a row, and the rows
            // would no longer match the parallel vector.
            member->setInsertPolicy(QComboBox::NoInsert);
            return static_cast<QWidget*>(member);
        };
    };
    SetControlCreator(kPresets, editable(m_presets));
    SetControlCreator(kZones, editable(m_zones));
    SetControlCreator(kIdLines, editable(m_idLines));
    SetControlCreator(kPositionLabel, [this](const ZRN_DialogControl&, QWidget* p) {
        m_positionLabel = new ZRN_ComboBoxEnum(p);
        return static_cast<QWidget*>(m_positionLabel);
    });
    SetControlCreator(kDirectionLabel, [this](const ZRN_DialogControl&, QWidget* p) {
        m_directionLabel = new ZRN_ComboBoxEnum(p);
        return static_cast<QWidget*>(m_directionLabel);
    });
}

// Makes the panel known to the component hosts by name; a layout refers to it by the same string,
// so changing the name would orphan saved layouts that contain it.
ZRN_Status ZRN_SetupDialog::Register() {
    return ZRN_ComponentHost::RegisterComponent(
        {L"Dialog_Setup", 212, &ZRN_ComponentModelViewDialogT<ZRN_SetupDialog>::CreateComponent});
}

// Looked up afresh on each call instead of being kept, because the model's current camera can
// change. Null without a model or without a current camera.
ZRN_Camera* ZRN_SetupDialog::CurrentCamera() const {
    ZRN_QuorrelModel* model = GetModel();
    return model ? model->GetCurrentCamera() : nullptr;
}

QSize ZRN_SetupDialog::GetMinSize() { return QSize(GetInitialSize().width(), ZRN_ModelViewDialog::GetMinSize().height() + m_extraHeight); }

// The same height as GetMinSize returns, so the panel can grow in width but not in height.
QSize ZRN_SetupDialog::GetMaxSize() {
    return QSize(ZRN_NO_LIMIT, ZRN_ModelViewDialog::GetMinSize().height() + m_extraHeight);
}

// Puts a new tool bar under the control belowId, aligned with the left edge of listId, and pushes
// the controls from firstMovedId on down to make room. The dialog itself is not enlarged here;
// OnInitDialog adds the bars' heights to m_extraHeight for that.
ZRN_ModelViewDialogToolBar* ZRN_SetupDialog::CreateToolBar(int32_t resource, int32_t controlId, int32_t belowId,
                                                           int32_t listId, int32_t firstMovedId) {
    auto* bar = new ZRN_ModelViewDialogToolBar(this);
    ZRN_ToolBarBuilder::Build(resource, bar);
    ZRN_Controls::SetId(bar, controlId);
    const QSize size = bar->GetButtonsSize().expandedTo(bar->sizeHint());  // with the gripper and separators
    QWidget* below = GetDlgItem(belowId);
    QWidget* list = GetDlgItem(listId);
    // QRect::bottom is the last row inside the control, hence the + 1: a control ending at row 49
    // puts the bar at 49 + 1 + 4 = 54.
    const int32_t top = (below ? below->geometry().bottom() + 1 : 0) + kToolBarGap;
    bar->setGeometry(list ? list->x() : 0, top, size.width(), size.height());
    // After the reference control in the tab order, and in the child order that moves follow.
    if (below) {
        QWidget::setTabOrder(below, bar);
        if (QWidget* next = GetDlgItem(firstMovedId)) bar->stackUnder(next);
    }
    bar->show();
    bar->BindToPanel();
    // Moved by the bar and one gap: a bar 26 high shifts the controls by 30. This comes after the
    // stacking above, because the move follows the child order and the bar has to stand before the
    // first control moved.
    MoveControls(0, size.height() + kToolBarGap, firstMovedId, 0);
    return bar;
}

bool ZRN_SetupDialog::OnInitDialog() {
    ZRN_ModelViewDialog::OnInitDialog();
    // Everything starts disabled; UpdateControls later enables what the current camera supports.
    EnableChildWindows(false);
    // From top to bottom: a bar is placed by the geometry of its reference control, which the bars
    // above it have already pushed down.
    m_toolBars[0] = CreateToolBar(151, 59392, kPresetCaption, kPresets, kZoneLabel);
    m_toolBars[1] = CreateToolBar(152, 59393, kZoneCaption, kZones, kPositionLabelText);
    m_toolBars[2] = CreateToolBar(154, 59394, kDirectionLabel, kDirectionLabel, kIdLabel);
    m_toolBars[3] = CreateToolBar(155, 59395, kIdLines, kIdLines, kMaintenance);
    for (ZRN_ModelViewDialogToolBar* bar : m_toolBars) m_extraHeight += bar->height();
    // Covers the gaps, which the sum above leaves out. With four bars 26 high the controls moved
    // by 4 * (26 + 4) = 120, and the height grows by 4 * 26 + 20 = 124.
    m_extraHeight += 20;

    if (m_positionLabel) m_positionLabel->AddItems(kPositionModes, std::size(kPositionModes));
    if (m_directionLabel) m_directionLabel->AddItems(kDirectionModes, std::size(kDirectionModes));
    for (int32_t id : {kPresetLabel, kZoneLabel, kPositionLabelText, kDirectionLabelText, kIdLabel})
        BindConstraintText(id, "CX[.1]", this);
    for (int32_t id : std::initializer_list<int32_t>{kPresets, kZones, kPositionLabel, kDirectionLabel, kIdLines,
                                                   kMaintenance, 59392, 59393, 59394, 59395})
        BindConstraintText(id, "X[.1]+CX[.9]", this);
    for (int32_t id : {kPresetCaption, kZoneCaption}) BindConstraintText(id, "X[.1]", this);
    // The texts that OnPresetSelected and OnZoneSelected go back to when nothing is selected.
    SetDlgItemText(kPresetCaption, L"Preset Control");
    SetDlgItemText(kZoneCaption, L"Zone Control");

    if (m_presets) {
        // QComboBox emits activated for a choice of the user, not for setCurrentIndex, so a refill
        // does not run this handler. editTextChanged does come for changes made by code as well,
        // and OnEdited therefore tests m_filling.
        connect(m_presets, qOverload<int>(&QComboBox::activated), this, [this](int) { OnPresetSelected(); });
        connect(m_presets, &QComboBox::editTextChanged, this, [this](const QString& t) { OnEdited(kPresets, t); });
    }
    if (m_zones) {
        connect(m_zones, qOverload<int>(&QComboBox::activated), this, [this](int) { OnZoneSelected(); });
        connect(m_zones, &QComboBox::editTextChanged, this, [this](const QString& t) { OnEdited(kZones, t); });
    }
    if (m_idLines)
        connect(m_idLines, &QComboBox::editTextChanged, this, [this](const QString& t) { OnEdited(kIdLines, t); });
    if (m_positionLabel) {
        // Because setCurrentIndex does not emit activated, UpdateLabelModes can show the camera's
        // mode without sending it back. The direction list below relies on the same rule.
        connect(m_positionLabel, qOverload<int>(&QComboBox::activated), this, [this](int) {
            if (ZRN_Camera* camera = CurrentCamera()) camera->SetPositionLabel(m_positionLabel->GetSelectedItemData());
        });
    }
    if (m_directionLabel) {
        connect(m_directionLabel, qOverload<int>(&QComboBox::activated), this, [this](int) {
            if (ZRN_Camera* camera = CurrentCamera()) camera->SetDirectionLabel(m_directionLabel->GetSelectedItemData());
        });
    }
    if (auto* box = GetDlgItemAs<QCheckBox>(kMaintenance)) {
        // clicked, not toggled: setChecked in UpdateMaintenanceMode would emit toggled, and the
        // mode just read would be written to the camera again.
        connect(box, &QCheckBox::clicked, this, [this, box] {
            if (ZRN_Camera* camera = CurrentCamera()) camera->SetMaintenanceMode(box->isChecked() ? 1 : 0);
        });
    }
    BindCommands();
    return true;
}

// The selected row's preset number, counted from 0, or -1 without a selection. A result of 0 or
// more also tells the caller that m_presets exists.
int32_t ZRN_SetupDialog::SelectedPreset() const {
    return m_presets && m_presets->currentIndex() >= 0 ? m_presets->currentData().toInt() : -1;
}

// The selected row's zone number together with its kind flag, or -1 without a selection. Test the
// sign before the flags: -1 has all bits set and would pass for a sector.
int32_t ZRN_SetupDialog::SelectedZoneData() const {
    return m_zones && m_zones->currentIndex() >= 0 ? m_zones->currentData().toInt() : -1;
}

int32_t ZRN_SetupDialog::SelectedIdLine() const {
    return m_idLines && m_idLines->currentIndex() >= 0 ? m_idLines->currentData().toInt() : -1;
}

// The row number doubles as the index into m_idRecords. On success record points into that vector,
// so it holds only until UpdateIdLines next refills it; on failure it is left untouched.
bool ZRN_SetupDialog::SelectedIdRecord(ZRN_Camera::ZRN_stIdLineInfo*& record) {
    const int index = m_idLines ? m_idLines->currentIndex() : -1;
    if (index < 0 || index >= static_cast<int>(m_idRecords.size())) return false;
    record = &m_idRecords[index];
    return true;
}

// Gives each command an update handler, which sets its enabled and checked state, and a command
// handler that acts. The action handlers test the camera and, where they use one, the selection
// again instead of relying on the state last shown.
void ZRN_SetupDialog::BindCommands() {
    // This helper and the ones below are captured by value in the handlers, since the handlers are
    // kept after this method has returned.
    auto withCamera = [this](ZRN_CmdUI& ui, bool more) { ui.Enable(CurrentCamera() != nullptr && more); };
    auto hasFeature = [this](int32_t feature) {
        ZRN_Camera* camera = CurrentCamera();
        return camera && camera->IsFeatureSupported(feature);
    };
    auto report = [](int32_t stringId, ZRN_Status st) {
        if (st != ZRN_STATUS_OK) {
            ZRN_FAIL(st);
            ShowStatusErrorBox(stringId, st);
        }
    };

    // Presets.
    for (int32_t id : {kGotoPreset, kSavePreset, kStorePresetName, kRestorePresetName})
        AddUpdate(id, [this, withCamera](ZRN_CmdUI& ui) { withCamera(ui, SelectedPreset() >= 0); });
    // The preset number is not passed: the controller acts on the preset it holds as selected,
    // which OnPresetSelected handed to it earlier.
    AddCommand(kGotoPreset, [this] {
        GotoControl(m_presets);
        if (ZRN_ModelController* controller = GetController()) controller->GotoSelectedPreset();
    });
    AddCommand(kSavePreset, [this] {
        GotoControl(m_presets);
        if (ZRN_ModelController* controller = GetController()) controller->SaveSelectedPreset();
    });
    AddCommand(kStorePresetName, [this] { StorePresetName(); });
    AddCommand(kRestorePresetName, [this] { RestorePresetName(); });

    // Zones.
    for (int32_t id : {kLeftLimit, kRightLimit, kDeleteZone})
        AddUpdate(id, [this, withCamera](ZRN_CmdUI& ui) { withCamera(ui, SelectedZoneData() >= 0); });
    AddUpdate(kToggleZone, [this, withCamera](ZRN_CmdUI& ui) {
        const int32_t data = SelectedZoneData();
        withCamera(ui, data >= 0);
        ZRN_Camera* camera = CurrentCamera();
        // Stays false without a camera or a selection, so the button then shows unchecked.
        bool on = false;
        if (camera && data >= 0) {
            if (data & ZRN_ZONE_SECTOR)
                camera->GetSectorIdEnabled(data & kZoneIndexMask, on);
            else
                camera->GetPrivacyZoneVideoEnabled(data & kZoneIndexMask, on);
        }
        ui.SetCheck(on ? 1 : 0);
    });
    AddUpdate(kStoreZoneName, [this, withCamera](ZRN_CmdUI& ui) {
        const int32_t data = SelectedZoneData();
        // Storing a name goes through SetSectorIdText, so the command is offered for sectors and
        // not for privacy zones.
        withCamera(ui, data >= 0 && (data & ZRN_ZONE_SECTOR) != 0);
    });
    AddCommand(kToggleZone, [this] { ToggleZone(); });
    AddCommand(kStoreZoneName, [this] { StoreZoneName(); });
    // The kind flag is masked off, so the camera has to tell sectors and privacy zones apart by
    // number alone. The right limit and the deletion of a zone depend on this too.
    AddCommand(kLeftLimit, [this, report] {
        const int32_t data = SelectedZoneData();
        if (ZRN_Camera* camera = CurrentCamera(); camera && data >= 0)
            report(220, camera->SetZoneLeftEdge(data & kZoneIndexMask));
    });
    AddCommand(kRightLimit, [this, report] {
        const int32_t data = SelectedZoneData();
        if (ZRN_Camera* camera = CurrentCamera(); camera && data >= 0)
            report(220, camera->SetZoneRightEdge(data & kZoneIndexMask));
    });
    AddCommand(kDeleteZone, [this, report] {
        const int32_t data = SelectedZoneData();
        if (ZRN_Camera* camera = CurrentCamera(); camera && data >= 0)
            report(221, camera->DeleteZone(data & kZoneIndexMask));
    });
    // These two act on whole groups of zones, so they depend on the camera's zone feature and not
    // on a selected row.
    for (int32_t id : {kDeleteSectors, kDeletePrivacyZones})
        AddUpdate(id, [hasFeature](ZRN_CmdUI& ui) { ui.Enable(hasFeature(ZRN_Camera::ZRN_FEATURE_ZONES)); });
    AddCommand(kDeleteSectors, [this, report] {
        if (ZRN_Camera* camera = CurrentCamera()) report(221, camera->DeleteAllSectors());
    });
    AddCommand(kDeletePrivacyZones, [this, report] {
        if (ZRN_Camera* camera = CurrentCamera()) report(221, camera->DeleteAllPrivacyZones());
    });

    // Direction and position displays.
    struct Direction {
        int32_t id, feature;
        bool north;
        int32_t value;
    };
    // One row per command; north chooses the setter. kClearNorth leads to SetNorthOffset(1),
    // kEightZones to SetDirectionLabel(5). The feature enables the button, so a new mode needs
    // only a command id and a row here.
    static constexpr Direction directions[] = {
        {kSetNorth, ZRN_Camera::ZRN_FEATURE_DIRECTION_DISPLAY, true, 2},
        {kClearNorth, ZRN_Camera::ZRN_FEATURE_DIRECTION_DISPLAY, true, 1},
        {kEightZones, ZRN_Camera::ZRN_FEATURE_DIRECTION_DISPLAY, false, 5},
        {kSixteenZones, ZRN_Camera::ZRN_FEATURE_DIRECTION_DISPLAY, false, 6},
        {kSingleDirection, ZRN_Camera::ZRN_FEATURE_SINGLE_DIRECTION_DISPLAY, false, 7},
    };
    for (const Direction& d : directions) {
        AddUpdate(d.id, [hasFeature, d](ZRN_CmdUI& ui) { ui.Enable(hasFeature(d.feature)); });
        AddCommand(d.id, [this, d] {
            ZRN_Camera* camera = CurrentCamera();
            if (!camera) return;
            if (d.north)
                camera->SetNorthOffset(d.value);
            else
                camera->SetDirectionLabel(d.value);
        });
    }

    // ID lines.
    auto idFeature = [hasFeature] { return hasFeature(ZRN_Camera::ZRN_FEATURE_ID_DISPLAY); };
    AddUpdate(kIdEnable, [this, idFeature](ZRN_CmdUI& ui) {
        ZRN_Camera::ZRN_stIdLineInfo* record = nullptr;
        const bool selected = SelectedIdRecord(record);
        ui.Enable(idFeature() && selected);
        // record is null unless selected is true, so that test has to come first.
        ui.SetCheck(selected && record->m_mode != 0 ? 1 : 0);
    });
    AddUpdate(kBlinkEnable, [this, idFeature](ZRN_CmdUI& ui) {
        ZRN_Camera::ZRN_stIdLineInfo* record = nullptr;
        const bool selected = SelectedIdRecord(record);
        // Blinking depends on the line as well as on the camera: a record whose m_extra is not set
        // keeps the button disabled.
        ui.Enable(idFeature() && selected && record->m_extra);
        ui.SetCheck(selected && record->m_alarmBlink != 0 ? 1 : 0);
    });
    AddUpdate(kStoreIdText, [this, idFeature](ZRN_CmdUI& ui) {
        ZRN_Camera::ZRN_stIdLineInfo* record = nullptr;
        ui.Enable(idFeature() && SelectedIdRecord(record));
    });
    AddUpdate(kDisplayAtTop, [this, idFeature](ZRN_CmdUI& ui) {
        ui.Enable(idFeature());
        int32_t position = 0;
        // The state is asked from the camera at every update and not kept in the dialog, so the
        // command below does not have to set the check itself.
        if (ZRN_Camera* camera = CurrentCamera()) camera->GetIdLinePosition(position);
        ui.SetCheck(position != 0 ? 1 : 0);
    });
    AddUpdate(kGroupIdLines, [this, idFeature](ZRN_CmdUI& ui) {
        ui.Enable(idFeature());
        int32_t grouping = 0;
        if (ZRN_Camera* camera = CurrentCamera()) camera->GetIdLineGrouping(grouping);
        ui.SetCheck(grouping != 0 ? 1 : 0);
    });
    AddCommand(kIdEnable, [this] {
        ZRN_Camera* camera = CurrentCamera();
        ZRN_Camera::ZRN_stIdLineInfo* record = nullptr;
        if (!camera || !SelectedIdRecord(record)) return;
        // The check follows the camera: it flips only when the camera took the new mode.
        const int32_t mode = record->m_mode != 0 ? 0 : 1;
        const ZRN_Status st = camera->SetIdLineMode(record->m_line, mode);
        if (st == ZRN_STATUS_OK)
            record->m_mode = mode;
        else
            ZRN_FAIL(st);
    });
    AddCommand(kBlinkEnable, [this] {
        ZRN_Camera* camera = CurrentCamera();
        ZRN_Camera::ZRN_stIdLineInfo* record = nullptr;
        if (!camera || !SelectedIdRecord(record)) return;
        const bool blink = record->m_alarmBlink == 0;
        const ZRN_Status st = camera->SetIdLineAlarmBlink(record->m_line, blink);
        if (st == ZRN_STATUS_OK)
            record->m_alarmBlink = blink ? 1 : 0;
        else
            ZRN_FAIL(st);
    });
    AddCommand(kStoreIdText, [this] {
        ZRN_Camera* camera = CurrentCamera();
        ZRN_Camera::ZRN_stIdLineInfo* record = nullptr;
        // The text comes from the record, not from the list's edit field: OnEdited has copied each
        // typed change into m_text by then.
        if (camera && SelectedIdRecord(record)) camera->SetIdLineText(record->m_line, record->m_text);
    });
    AddCommand(kDisplayAtTop, [this] {
        ZRN_Camera* camera = CurrentCamera();
        if (!camera) return;
        int32_t position = 0;
        camera->GetIdLinePosition(position);
        // Sends the opposite of what the camera reports; any position other than 0 counts as on
        // and turns to 0.
        camera->SetIdLinePosition(position != 0 ? 0 : 1);
    });
    AddCommand(kGroupIdLines, [this] {
        ZRN_Camera* camera = CurrentCamera();
        if (!camera) return;
        int32_t grouping = 0;
        camera->GetIdLineGrouping(grouping);
        camera->SetIdLineGrouping(grouping != 0 ? 0 : 1);
    });
}

// Sends the text in the edit field as the name of the selected preset, after ruling out a
// placeholder and an unchanged name. The row and m_presetNames take the new name only once the
// camera has accepted it.
void ZRN_SetupDialog::StorePresetName() {
    ZRN_Camera* camera = CurrentCamera();
    const int32_t preset = SelectedPreset();
    if (!camera || preset < 0) {
        GotoControl(m_presets);
        return;
    }
    const std::wstring name = m_presets->currentText().toStdWString();
    // A name that could not be read shows as the camera's placeholder for it: that text is no
    // name, and storing it would write it to the device. The read's failure is shown instead.
    std::wstring held;
    // The name the camera object holds is fetched for comparison only; its status decides which of
    // the two checks below can apply.
    const ZRN_Status readState = camera->GetPresetName(preset, held);
    if (readState == ZRN_STATUS_COM_READ_STATUS_READ_ERROR && name == held) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Setup - The name of preset %d was not read; its placeholder is not stored",
                preset + 1);
        ShowStatusErrorBox(215, readState);
        GotoControl(m_presets);
        return;
    }
    // The name the camera holds, or the number an unnamed preset shows under, stored again
    // changes nothing: nothing is sent.
    if (readState == ZRN_STATUS_OK && (name == held || (held.empty() && name == Formatted(217, preset + 1)))) {
        // For example, the unnamed preset with index 4 is listed as Formatted(217, 5). Storing
        // that text unedited ends here, so the generated text does not become a real name.
        GotoControl(m_presets);
        return;
    }
    const ZRN_Status st = camera->SetPresetName(preset, name);
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        ShowStatusErrorBox(215, st);
        return;
    }
    const int index = m_presets->currentIndex();
    if (index >= 0 && index < static_cast<int>(m_presetNames.size())) {
        m_presetNames[index] = name;
        m_presets->setItemText(index, QString::fromStdWString(name));
    }
    GotoControl(m_presets);
}

// Discards what was typed and shows the name the camera object holds, or the numbered text for an
// unnamed preset.
void ZRN_SetupDialog::RestorePresetName() {
    ZRN_Camera* camera = CurrentCamera();
    const int32_t preset = SelectedPreset();
    if (!camera || preset < 0) {
        GotoControl(m_presets);
        return;
    }
    std::wstring name;
    const ZRN_Status st = camera->GetPresetName(preset, name);
    // Asked for even if the lookup above failed, so that a failed read can be made good. A later
    // ZRN_SETTING_PRESET_NAMES event refills the list through OnCameraSetting.
    camera->RequestPresetName(preset);
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        ShowStatusErrorBox(216, st);
        return;
    }
    if (name.empty()) name = Formatted(217, preset + 1);
    const int index = m_presets->currentIndex();
    if (index >= 0 && index < static_cast<int>(m_presetNames.size())) {
        m_presetNames[index] = name;
        m_filling = true;
        m_presets->setItemText(index, QString::fromStdWString(name));
        m_presets->setCurrentIndex(index);
        // Typing changes the edit field but not the row. If the row already holds this name,
        // setting it and selecting the same row again change nothing, so the typed text has to be
        // replaced directly.
        m_presets->setEditText(QString::fromStdWString(name));
        m_filling = false;
    }
    GotoControl(m_presets);
}

// Reads the current state of the zone and sends the opposite. The button's check is not touched
// here; its update handler asks the camera again. The flag decides which pair of camera calls
// applies.
void ZRN_SetupDialog::ToggleZone() {
    ZRN_Camera* camera = CurrentCamera();
    const int32_t data = SelectedZoneData();
    if (!camera || data < 0) return;
    const int32_t zone = data & kZoneIndexMask;
    bool on = false;
    ZRN_Status st;
    if (data & ZRN_ZONE_SECTOR) {
        camera->GetSectorIdEnabled(zone, on);
        st = camera->SetSectorIdEnabled(zone, !on);
    } else {
        camera->GetPrivacyZoneVideoEnabled(zone, on);
        st = camera->SetPrivacyZoneVideoEnabled(zone, !on);
    }
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        ShowStatusErrorBox(223, st);
    }
}

// Does nothing for a privacy zone, matching the state of its button. The row and m_zoneNames
// change only after the camera has accepted the text.
void ZRN_SetupDialog::StoreZoneName() {
    ZRN_Camera* camera = CurrentCamera();
    const int32_t data = SelectedZoneData();
    if (!camera || data < 0 || !(data & ZRN_ZONE_SECTOR)) return;
    const std::wstring name = m_zones->currentText().toStdWString();
    const ZRN_Status st = camera->SetSectorIdText(data & kZoneIndexMask, name);
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        ShowStatusErrorBox(222, st);
        return;
    }
    const int index = m_zones->currentIndex();
    if (index >= 0 && index < static_cast<int>(m_zoneNames.size())) {
        m_zoneNames[index] = name;
        m_zones->setItemText(index, QString::fromStdWString(name));
    }
}

void ZRN_SetupDialog::OnEdited(int32_t listId, const QString& text) {
    // Clearing and filling a list also change its edit text. Without this test such a change could
    // overwrite the entry at the current row while the vector is being rebuilt.
    if (m_filling) return;
    const std::wstring value = text.toStdWString();
    if (listId == kPresets && m_presets) {
        const int index = m_presets->currentIndex();
        // Only the vector follows the typing; the row's own text changes when the name is stored
        // or restored.
        if (index >= 0 && index < static_cast<int>(m_presetNames.size())) m_presetNames[index] = value;
    } else if (listId == kZones && m_zones) {
        const int index = m_zones->currentIndex();
        if (index >= 0 && index < static_cast<int>(m_zoneNames.size())) m_zoneNames[index] = value;
    } else if (listId == kIdLines) {
        ZRN_Camera::ZRN_stIdLineInfo* record = nullptr;
        if (SelectedIdRecord(record)) record->m_text = value;
    }
}

// Runs for a choice of the user and at the end of UpdatePresets. It hands the preset to the
// controller, whose go-to and save commands depend on it, and shows the number in the caption.
void ZRN_SetupDialog::OnPresetSelected() {
    const int32_t preset = SelectedPreset();
    if (preset < 0) {
        SetDlgItemText(kPresetCaption, L"Preset Control");
        return;
    }
    if (ZRN_ModelController* controller = GetController())
        controller->SelectPreset(CurrentCamera(), preset, &GetAttachment());
    SetDlgItemText(kPresetCaption, Formatted(217, preset + 1));
}

void ZRN_SetupDialog::OnZoneSelected() {
    const int32_t data = SelectedZoneData();
    ZRN_Camera* camera = CurrentCamera();
    if (data < 0 || !camera) {
        SetDlgItemText(kZoneCaption, L"Zone Control");
        return;
    }
    int32_t first = 0, last = -1;
    if (data & ZRN_ZONE_SECTOR) {
        camera->GetSectorRange(first, last);
        // Numbered from the start of the range: if the sectors begin at 17, zone 18 is shown as 18
        // - 17 + 1 = 2. UpdateZones numbers its rows in the same way.
        SetDlgItemText(kZoneCaption, Formatted(219, (data & kZoneIndexMask) - first + 1));
    } else {
        camera->GetPrivacyZoneRange(first, last);
        SetDlgItemText(kZoneCaption, Formatted(218, (data & kZoneIndexMask) - first + 1));
    }
}

// Rebuilds the preset rows and m_presetNames together. A camera with no presets, or no camera,
// leaves the list empty and without a selection.
void ZRN_SetupDialog::UpdatePresets(bool keepSelection) {
    if (!m_presets) return;
    ZRN_Camera* camera = CurrentCamera();
    m_filling = true;
    // Read before clear, which resets the index.
    const int remembered = m_presets->currentIndex();
    m_presets->clear();
    m_presetNames.clear();
    const int32_t count = camera ? std::min(camera->GetPresetCount(), ZRN_Camera::MAX_PRESETS) : 0;
    for (int32_t i = 0; i < count; ++i) {
        std::wstring name;
        camera->GetPresetName(i, name);
        if (name.empty()) name = Formatted(217, i + 1);
        m_presetNames.push_back(name);
        m_presets->addItem(QString::fromStdWString(name), i);
    }
    // With keepSelection, row 3 of 5 stays selected, whereas a remembered row 7 falls back to row
    // 0. Without it the list starts at row 0 again.
    const int index = keepSelection && remembered >= 0 && remembered < count ? remembered : 0;
    m_presets->setCurrentIndex(count > 0 ? index : -1);
    // setCurrentIndex does not emit activated, so the caption and the controller are brought up to
    // date by hand.
    OnPresetSelected();
    m_filling = false;
}

// Lists the sectors first, then the privacy zones, each kind numbered from 1. The flag in the
// row's data is what later tells the kinds apart.
void ZRN_SetupDialog::UpdateZones() {
    if (!m_zones) return;
    ZRN_Camera* camera = CurrentCamera();
    m_filling = true;
    m_zones->clear();
    m_zoneNames.clear();
    if (camera) {
        // An empty range to start with: if GetSectorRange does not fill it in, the loop from 0 to
        // -1 adds no rows.
        int32_t first = 0, last = -1;
        camera->GetSectorRange(first, last);
        for (int32_t zone = first; zone <= last; ++zone) {
            m_zoneNames.push_back(Formatted(219, zone - first + 1));
            m_zones->addItem(QString::fromStdWString(m_zoneNames.back()), zone | ZRN_ZONE_SECTOR);
        }
        camera->GetPrivacyZoneRange(first, last);
        for (int32_t zone = first; zone <= last; ++zone) {
            m_zoneNames.push_back(Formatted(218, zone - first + 1));
            m_zones->addItem(QString::fromStdWString(m_zoneNames.back()), zone | ZRN_ZONE_PRIVACY);
        }
    }
    m_zones->setCurrentIndex(m_zones->count() > 0 ? 0 : -1);
    m_filling = false;
    OnZoneSelected();
}

void ZRN_SetupDialog::UpdateIdLines() {
    if (!m_idLines) return;
    ZRN_Camera* camera = CurrentCamera();
    m_filling = true;
    const int remembered = m_idLines->currentIndex();
    m_idLines->clear();
    m_idRecords.clear();
    int32_t count = 0;
    if (camera) camera->GetIdLineCount(count);
    count = std::min<int32_t>(count, ZRN_Camera::MAX_ID_LINES);
    for (int32_t line = 0; line < count; ++line) {
        ZRN_Camera::ZRN_stIdLineInfo info;
        // Set before the call, since it tells GetIdLine which line to read.
        info.m_line = line;
        camera->GetIdLine(info);
        m_idRecords.push_back(info);
        m_idLines->addItem(QString::fromStdWString(info.m_text), line);
    }
    // Stays as near as possible to the former row: row 3 of a list that now has 2 lines becomes
    // row 1. Without a former selection the first line is taken.
    int index = remembered < 0 ? 0 : std::min(remembered, static_cast<int>(count) - 1);
    m_idLines->setCurrentIndex(count > 0 ? index : -1);
    m_filling = false;
}

void ZRN_SetupDialog::UpdateMaintenanceMode() {
    ZRN_Camera* camera = CurrentCamera();
    auto* box = GetDlgItemAs<QCheckBox>(kMaintenance);
    if (!camera || !box) return;
    int32_t mode = 0;
    // While the read is still pending, the value last written is shown, so that the box does not
    // fall back to an old state after a click.
    if (IsPending(camera->GetMaintenanceMode(mode))) camera->GetMaintenanceModeWriteValue(mode);
    box->setChecked(mode == 1);
}

void ZRN_SetupDialog::UpdateLabelModes() {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return;
    int32_t mode = 0;
    if (camera->IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_DIRECTION_DISPLAY) && m_directionLabel) {
        camera->GetDirectionLabel(mode);
        // A mode without a row gives -1, and setCurrentIndex(-1) clears the selection instead of
        // leaving an outdated mode on show.
        const int index = m_directionLabel->findData(mode);
        m_directionLabel->setCurrentIndex(index);
    }
    if (camera->IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_AZIMUTH_ELEVATION_DISPLAY) && m_positionLabel) {
        camera->GetPositionLabel(mode);
        const int index = m_positionLabel->findData(mode);
        m_positionLabel->setCurrentIndex(index);
    }
}

// Refills and enables the groups of controls by the camera's features. Null disables them but
// leaves the old rows in the lists, so a selection alone does not prove that there is a camera.
void ZRN_SetupDialog::UpdateControls(ZRN_Camera* camera) {
    auto has = [camera](int32_t feature) { return camera && camera->IsFeatureSupported(feature); };
    const bool presets = has(ZRN_Camera::ZRN_FEATURE_PRESETS);
    const bool zones = has(ZRN_Camera::ZRN_FEATURE_ZONES);
    // Either feature enables both label lists; UpdateLabelModes tests the features one by one
    // before it reads a mode.
    const bool labels = has(ZRN_Camera::ZRN_FEATURE_AZIMUTH_ELEVATION_DISPLAY) ||
                        has(ZRN_Camera::ZRN_FEATURE_DIRECTION_DISPLAY);
    const bool idLines = has(ZRN_Camera::ZRN_FEATURE_ID_DISPLAY);
    const bool maintenance = has(ZRN_Camera::ZRN_FEATURE_MAINTENANCE_MODE);
    if (presets) UpdatePresets(false);
    if (zones) UpdateZones();
    if (labels) UpdateLabelModes();
    if (idLines) UpdateIdLines();
    if (maintenance) UpdateMaintenanceMode();
    for (int32_t id : {kPresetLabel, kPresets, kPresetCaption}) EnableDlgItem(id, presets);
    for (int32_t id : {kZoneLabel, kZones, kZoneCaption}) EnableDlgItem(id, zones);
    for (int32_t id : {kPositionLabelText, kPositionLabel, kDirectionLabelText, kDirectionLabel})
        EnableDlgItem(id, labels);
    for (int32_t id : {kIdLabel, kIdLines}) EnableDlgItem(id, idLines);
    EnableDlgItem(kMaintenance, maintenance);
    // The bars as a whole are enabled, even without a camera; the state of their buttons comes
    // from the update handlers.
    for (ZRN_ModelViewDialogToolBar* bar : m_toolBars)
        if (bar) bar->setEnabled(true);
}

void ZRN_SetupDialog::AttachModel(ZRN_QuorrelModel* model) {
    // Goes first: the Update methods find the camera through GetModel, which has to return the new
    // model by then.
    ZRN_ModelViewDialog::AttachModel(model);
    UpdateControls(model ? model->GetCurrentCamera() : nullptr);
}

int32_t ZRN_SetupDialog::OnCameraSetting(ZRN_ModelCameraSettingEvent& event) {
    ZRN_Camera* camera = CurrentCamera();
    switch (event.m_settingId) {
        case ZRN_Camera::ZRN_SETTING_PRESET_NAMES:
            // Keeps the selected row, since the names changed and not the camera; a full refresh
            // through UpdateControls goes back to the first one.
            UpdatePresets(true);
            break;
        case ZRN_Camera::ZRN_SETTING_REFRESH_ALL:
            UpdateControls(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_MAINTENANCE_MODE:
            if (camera && camera->IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_MAINTENANCE_MODE)) UpdateMaintenanceMode();
            break;
        case ZRN_Camera::ZRN_SETTING_ID_LINES:
            UpdateIdLines();
            break;
        default:
            break;
    }
    return 0;
}

int32_t ZRN_SetupDialog::OnSetting(ZRN_ModelSettingEvent& event) {
    // Kinds 0 and 3 rebuild the whole panel, while kind 2 only brings the list in line with the
    // controller's selected preset.
    if (event.m_kind == 0 || event.m_kind == 3) {
        UpdateControls(CurrentCamera());
    } else if (event.m_kind == 2 && m_presets) {
        int32_t preset = -1;
        if (ZRN_ModelController* controller = GetController()) controller->GetSelectedPreset(CurrentCamera(), preset);
        // The selection changes the edit text, which OnEdited must not take for typing.
        // OnPresetSelected is not called here, as the controller already holds this preset.
        m_filling = true;
        m_presets->SelectByItemData(preset);
        m_filling = false;
        SetDlgItemText(kPresetCaption, Formatted(217, preset + 1));
    }
    return 0;
}
