/*
 * Fills a camera settings panel from the model's current camera and sends the user's choices back
 * to it. OnInitDialog wires the controls once; the handlers fetch the camera at the moment of use.
 * In the other direction AttachModel and OnSetting refill the panel through UpdateControls, while
 * OnCameraSetting refreshes the part that a changed setting touches. The mode and format lists
 * read from the camera are kept in members, and the white-balance modes also decide which gain
 * buttons work. Lists and boxes listen to activated and clicked, which Qt does not emit when code
 * changes a value, so a refresh sends no command.
 */
#include "AdvancedDialog.h"
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <algorithm>
#include "ComponentHost.h"
#include "ComponentModelViewDialogT.h"
#include "ModelViewDialogToolBar.h"
#include "QuorrelModel.h"
#include "app/ModelCameraSettingEvent.h"
#include "app/ModelSettingEvent.h"
#include "core/TextHelpers.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ToolBarBuilder.h"
#include "platform/ui/UIHooks.h"
#include "widgets/ComboBoxEnum.h"
#include "widgets/ZoomButton.h"

namespace {
// Control ids of the dialog. Creators, constraints, lookups and the feature rows in UpdateControls
// all go by them, so a new control needs an entry in each table that concerns it.
enum : int32_t {
    kWbLabel = 1107,
    kWb = 1117,
    kRedUp = 1108,
    kRedDown = 1109,
    kBlueUp = 1110,
    kBlueDown = 1111,
    kOneShot = 498,
    kEisLabel = 1139,
    kEis = 1140,
    kEisPanTilt = 1314,
    kDigitalLabel = 1151,
    kDigital = 1152,
    kIrLabel = 1035,
    kIr = 1036,
    kOutputLabel = 1137,
    kOutput = 1138,
    kFormatLabel = 1155,
    kFormat = 1156,
    kPowerLabel = 1112,
    kPowerOn = 1113,
    kPowerOff = 1114,
    kProtocolLabel = 1189,
    kProtocol = 1190,
    kMenu = 1241,
    kMenuLeft = 1315,
    kMenuRight = 1116,
    kMenuUp = 1115,
    kMenuDown = 1118,
    kMenuEnter = 1120,
    kPassThrough = 1321,
    kPresetLabel = 1323,
    kPresets = 1322,
};
enum : int32_t { kRecallPreset = 33325, kSavePreset = 33326, kResetPreset = 33327 };
// Item data of the extra entry shown when the camera's value is not in a list. White balance uses
// 0 for this and the other lists -1; SelectedData answers -2 for no selection, so the cases stay
// apart.
constexpr int32_t kPlaceholder = -1;
constexpr int32_t kWbPlaceholder = 0;
constexpr int32_t kOneShotMode = 10;
// String ids of the placeholder's text, not item data.
constexpr int32_t kUnknown = 359;
constexpr int32_t kWbUnknown = 252;
constexpr int32_t kBorder = 1;
constexpr int32_t kToolBarGap = 4;
constexpr int32_t kUnsupportedProtocol = 11;

// In this and the following tables the first number of a pair is the item data, which is compared
// with the camera's value and sent back to it unchanged.
const ZRN_ComboBoxEnumItem kIrTypes[] = {{0, 146}, {1, 147}, {2, 148}};
const ZRN_ComboBoxEnumItem kOutputs[] = {{1, 286}, {2, 287}};
const ZRN_ComboBoxEnumItem kDigitalZooms[] = {{100, 314}, {200, 315}, {500, 317}, {1000, 318}, {1200, 319}};
const ZRN_ComboBoxEnumItem kProtocols[] = {{6, 341}, {3, 344}, {11, 369}};

// The command is what SendOnScreenMenuCommand gets when the key is clicked.
struct Key {
    int32_t id, bitmap, command;
};
constexpr Key kKeys[] = {
    {kMenuLeft, 249, 0}, {kMenuRight, 250, 1}, {kMenuUp, 252, 2}, {kMenuDown, 251, 3}, {kMenuEnter, 431, 4},
};
// The gain is 0 for the red buttons and 2 for the blue ones, the direction 1 for up and -1 for
// down. Both go to SetWhiteBalanceGain on a press.
struct Gain {
    int32_t id, bitmap, gain, direction;
};
constexpr Gain kGains[] = {
    {kRedUp, 169, 0, 1}, {kRedDown, 170, 0, -1}, {kBlueUp, 171, 2, 1}, {kBlueDown, 172, 2, -1},
};

// The shares along a row belong together: a label with X .30 and CX .10 ends at .40, where the X
// of its list begins, and the list's CX .60 fills the rest up to 1. Change one number and its
// neighbours must follow, or controls drift apart or overlap as the panel widens.
struct Constraint {
    int32_t id;
    const char* text;
};
constexpr Constraint kConstraints[] = {
    {kIrLabel, "X[.30]+CX[.10]"},  {kProtocolLabel, "X[.30]+CX[.10]"}, {kFormatLabel, "X[.30]+CX[.10]"},
    {kIr, "X[.4]+CX[.60]"},        {kProtocol, "X[.40]+CX[.60]"},      {kFormat, "X[.40]+CX[.60]"},
    {kPresets, "X[.40]+CX[.60]"},  {kWbLabel, "CX[.15]"},              {kPowerLabel, "CX[.15]"},
    {kOutputLabel, "CX[.15]"},     {kEisLabel, "CX[.15]"},             {kDigitalLabel, "CX[.15]"},
    {kWb, "X[.15]+CX[.15]"},       {kOutput, "X[.15]+CX[.15]"},        {kEis, "X[.15]+CX[.15]"},
    {kDigital, "X[.15]+CX[.15]"},  {kRedUp, "X[.30]"},                 {kRedDown, "X[.30]"},
    {kBlueUp, "X[.30]"},           {kBlueDown, "X[.30]"},              {kOneShot, "X[.30]"},
    {kPowerOn, "X[.15]"},          {kPowerOff, "X[.15]"},              {kEisPanTilt, "X[.30]+CX[.70]"},
    {kPassThrough, "X[.30]+CX[.70]"}, {kPresetLabel, "X[.30]+CX[.70]"}, {kMenu, "CX[.30]"},
    {59392, "X[.4]"},
};

// Either status means that the value has not arrived yet, and the callers then leave the control
// as it is. Other failures are not caught here: the caller goes on with the value it has.
bool IsNotRead(ZRN_Status status) {
    return status == ZRN_STATUS_COM_READ_STATUS_NOT_READ || status == ZRN_STATUS_COM_READ_STATUS_DELAYED;
}

std::wstring LoadText(int32_t id) {
    std::wstring text;
    LoadStringResource(id, text);
    return text;
}

// The -2 differs from both placeholders. It is also below 0, so the preset commands refuse an
// empty selection and the placeholder with one test.
int32_t SelectedData(QComboBox* list) { return list->currentIndex() >= 0 ? list->currentData().toInt() : -2; }

// Selects the value, or a placeholder with the text and data at the top; a list that still holds
// the placeholder from an earlier report keeps that one.
void SelectOrPlaceholder(QComboBox* list, int32_t value, int32_t placeholder, const std::wstring& text) {
    const int index = list->findData(value);
    // Suppose the list holds 1, 2, 3 and the placeholder is 0. A value of 7 is not found, so the
    // placeholder is put on top and selected; a later 2 is found at index 2 and selected, with the
    // placeholder still above it. A match at index 0 that is the placeholder itself goes on below,
    // so that its text is renewed.
    if (index >= 0 && !(index == 0 && value == placeholder)) {
        list->setCurrentIndex(index);
        return;
    }
    if (list->count() == 0 || list->itemData(0).toInt() != placeholder)
        list->insertItem(0, QString::fromStdWString(text), placeholder);
    else
        list->setItemText(0, QString::fromStdWString(text));
    list->setCurrentIndex(0);
}
}  // namespace

ZRN_AdvancedDialog::ZRN_AdvancedDialog(QWidget* parent) : ZRN_ModelViewDialog(ZRN_IDD, parent) {
    // The creators have to be known before the dialog makes its controls. A list id left out here
    // would break the cast in List; a button id left out would fail the qobject_cast in
    // OnInitDialog and its button would stay unwired.
    for (int32_t id : {kWb, kEis, kDigital, kOutput, kFormat, kProtocol, kIr, kPresets})
        SetControlCreator(id, [](const ZRN_DialogControl&, QWidget* p) { return new ZRN_ComboBoxEnum(p); });
    for (const Gain& g : kGains)
        SetControlCreator(g.id, [](const ZRN_DialogControl&, QWidget* p) { return new ZRN_ZoomButton(p); });
    for (const Key& k : kKeys)
        SetControlCreator(k.id, [](const ZRN_DialogControl&, QWidget* p) { return new ZRN_ZoomButton(p); });
    SetControlCreator(kOneShot, [](const ZRN_DialogControl&, QWidget* p) { return new ZRN_ZoomButton(p); });
}

ZRN_Status ZRN_AdvancedDialog::Register() {
    return ZRN_ComponentHost::RegisterComponent(
        {L"Dialog_Advanced", 145, &ZRN_ComponentModelViewDialogT<ZRN_AdvancedDialog>::CreateComponent});
}

// Null when there is no model or the model has no current camera. The handlers ask again on each
// use instead of capturing the pointer, because the current camera can change while the panel
// exists.
ZRN_Camera* ZRN_AdvancedDialog::CurrentCamera() const {
    ZRN_QuorrelModel* model = GetModel();
    return model ? model->GetCurrentCamera() : nullptr;
}

// The lists are made by the panel's own creators, so the cast holds.
ZRN_ComboBoxEnum* ZRN_AdvancedDialog::List(int32_t id) const { return static_cast<ZRN_ComboBoxEnum*>(GetDlgItem(id)); }

QSize ZRN_AdvancedDialog::GetMinSize() { return ZRN_ModelViewDialog::GetMinSize(); }

// The panel may grow in width only: its height is held at the minimum, which fits the constraints,
// as they name nothing but X and CX.
QSize ZRN_AdvancedDialog::GetMaxSize() { return QSize(ZRN_NO_LIMIT, ZRN_ModelViewDialog::GetMinSize().height()); }

bool ZRN_AdvancedDialog::OnInitDialog() {
    ZRN_ModelViewDialog::OnInitDialog();
    // The menu keys become a cross around the centre key, from the left key's place.
    if (QWidget* left = GetDlgItem(kMenuLeft)) {
        const QRect r = left->geometry();
        const int32_t w = r.width(), h = r.height(), l = r.left(), t = r.top();
        auto place = [&](int32_t id, int32_t x, int32_t y) {
            if (QWidget* key = GetDlgItem(id)) key->setGeometry(x, y, w, h);
        };
        // All keys take the size of the left key. With that key at (10, 50) and 20 x 20 pixels, up
        // goes to (31, 29), enter to (31, 50), down to (31, 71) and right to (52, 50).
        place(kMenuUp, l + w + kBorder, t - h - kBorder);
        place(kMenuRight, l + 2 * (w + kBorder), t);
        place(kMenuDown, l + w + kBorder, t + h + kBorder);
        place(kMenuEnter, l + w + kBorder, t);
    }
    m_toolBar = new ZRN_ModelViewDialogToolBar(this);
    ZRN_ToolBarBuilder::Build(253, m_toolBar);
    // The tool bar needs its id before the constraints are bound, since the table addresses it by
    // this number like any other control.
    ZRN_Controls::SetId(m_toolBar, 59392);
    const QSize size = m_toolBar->GetButtonsSize().expandedTo(m_toolBar->sizeHint());  // with the gripper and separators
    if (QWidget* label = GetDlgItem(kPresetLabel)) {
        // QRect::bottom() is the last row inside the rectangle, hence the 1 before the gap. A
        // label from y 100 with height 20 has its bottom at 119, so the bar starts at 124.
        m_toolBar->setGeometry(label->x(), label->geometry().bottom() + 1 + kToolBarGap, size.width(), size.height());
        QWidget::setTabOrder(label, m_toolBar);
    }
    m_toolBar->show();
    m_toolBar->BindToPanel();
    for (const Constraint& c : kConstraints) BindConstraintText(c.id, c.text, this);
    // The panel starts disabled; UpdateControls later enables what the current camera supports.
    EnableChildWindows(false);

    for (const Gain& g : kGains) {
        auto* button = qobject_cast<ZRN_ZoomButton*>(GetDlgItem(g.id));
        if (!button) continue;
        button->LoadButtonBitmap(g.bitmap, true);
        AddToolTip(button);
        const Gain gain = g;
        // A press starts the change and the release ends it, so the two connections belong
        // together: without the second the camera would get no stop command.
        connect(button, &ZRN_ZoomButton::pressed, this, [this, gain] {
            if (ZRN_Camera* camera = CurrentCamera()) camera->SetWhiteBalanceGain(gain.gain, gain.direction);
        });
        // Any release stops both gains.
        connect(button, &ZRN_ZoomButton::released, this, [this] {
            if (ZRN_Camera* camera = CurrentCamera()) camera->SetWhiteBalanceGain(4, 0);
        });
    }
    if (auto* button = qobject_cast<ZRN_ZoomButton*>(GetDlgItem(kOneShot))) {
        button->LoadButtonBitmap(430, false);
        AddToolTip(button);
        connect(button, &ZRN_ZoomButton::clicked, this, [this] {
            // The mode is sent without touching the list. The list follows when a white-balance
            // event reaches OnCameraSetting.
            if (ZRN_Camera* camera = CurrentCamera()) camera->SetWhiteBalance(kOneShotMode);
        });
    }
    for (const Key& k : kKeys) {
        auto* button = qobject_cast<ZRN_ZoomButton*>(GetDlgItem(k.id));
        if (!button) continue;
        button->LoadButtonBitmap(k.bitmap, false);
        AddToolTip(button);
        const int32_t command = k.command;
        connect(button, &ZRN_ZoomButton::clicked, this, [this, command] {
            if (ZRN_Camera* camera = CurrentCamera()) camera->SendOnScreenMenuCommand(command);
        });
    }
    AddToolTip(GetDlgItem(kMenu));

    // Two lists are left out on purpose: the protocol list has its own handler with a question,
    // and choosing a preset sends nothing until a tool bar command uses it.
    for (int32_t id : {kWb, kEis, kDigital, kOutput, kFormat, kIr}) {
        if (ZRN_ComboBoxEnum* list = List(id))
            connect(list, qOverload<int>(&QComboBox::activated), this, [this, id](int) { OnListChosen(id); });
    }
    if (ZRN_ComboBoxEnum* list = List(kProtocol))
        connect(list, qOverload<int>(&QComboBox::activated), this, [this](int) { OnProtocolChosen(); });
    struct Box {
        int32_t id;
        // Lambdas without captures convert to this pointer, so each box can name its own setter in
        // a constant table and one loop can connect them.
        void (*send)(ZRN_Camera*, bool);
    };
    static constexpr Box boxes[] = {
        {kEisPanTilt, [](ZRN_Camera* c, bool on) { c->SetEisPanTilt(on); }},
        {kPassThrough, [](ZRN_Camera* c, bool on) { c->SetPassThrough(on); }},
        {kMenu, [](ZRN_Camera* c, bool on) { c->SetOnScreenMenu(on ? 1 : 0); }},
    };
    for (const Box& b : boxes) {
        if (auto* box = GetDlgItemAs<QCheckBox>(b.id)) {
            auto send = b.send;
            connect(box, &QCheckBox::clicked, this, [this, box, send] {
                if (ZRN_Camera* camera = CurrentCamera()) send(camera, box->isChecked());
            });
        }
    }
    if (auto* on = GetDlgItemAs<QRadioButton>(kPowerOn)) {
        connect(on, &QRadioButton::clicked, this, [this] {
            if (ZRN_Camera* camera = CurrentCamera()) camera->SetCameraPower(1);
        });
    }
    if (auto* off = GetDlgItemAs<QRadioButton>(kPowerOff)) {
        connect(off, &QRadioButton::clicked, this, [this] {
            if (ZRN_Camera* camera = CurrentCamera()) camera->SetCameraPower(2);
        });
    }

    // Evaluated at each update of the commands, so the tool bar buttons follow the current camera.
    // UpdateControls applies the same two conditions to the preset list; keep both in step.
    auto presetsUsable = [this] {
        ZRN_Camera* camera = CurrentCamera();
        return camera && camera->IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_BLOCK_CAMERA_PRESETS) &&
               camera->GetCameraPresetCount() > 0;
    };
    for (int32_t id : {kRecallPreset, kSavePreset, kResetPreset}) {
        AddUpdate(id, [presetsUsable](ZRN_CmdUI& ui) { ui.Enable(presetsUsable()); });
        AddCommand(id, [this, id] {
            ZRN_Camera* camera = CurrentCamera();
            ZRN_ComboBoxEnum* list = List(kPresets);
            if (!camera || !list) return;
            const int32_t slot = SelectedData(list);
            // Refuses the placeholder (-1), shown when the camera has no presets, as well as an
            // empty selection (-2).
            if (slot < 0) return;
            if (id == kRecallPreset)
                camera->LoadCameraPreset(slot);
            else if (id == kSavePreset)
                camera->SaveCameraPreset(slot);
            else
                camera->ResetCameraPreset(slot);
        });
    }
    return true;
}

void ZRN_AdvancedDialog::OnListChosen(int32_t id) {
    ZRN_ComboBoxEnum* list = List(id);
    ZRN_Camera* camera = CurrentCamera();
    if (!list || !camera || list->currentIndex() < 0) return;
    // The placeholder goes with the user's first choice.
    const int32_t placeholder = id == kWb ? kWbPlaceholder : kPlaceholder;
    // The placeholder goes only if it is the first item and was not itself chosen. Qt keeps the
    // same item current when one above it is removed: with placeholder, 1, 2 and a choice of 2,
    // the index drops from 2 to 1 and SelectedData still gives 2.
    if ((id == kWb || id == kOutput || id == kEis || id == kFormat) && list->count() > 0 &&
        list->itemData(0).toInt() == placeholder && list->currentIndex() != 0)
        list->removeItem(0);
    const int32_t value = SelectedData(list);
    switch (id) {
        case kWb:
            // The gain buttons follow the chosen mode at once and do not wait for the camera's
            // report.
            UpdateWhiteBalanceButtons();
            camera->SetWhiteBalance(value);
            break;
        case kIr:
            camera->SetIrType(value);
            break;
        case kOutput:
            // Choosing the placeholder sends nothing, as -1 is no setting of the camera. The same
            // test guards stabilization and format below.
            if (value != kPlaceholder) camera->SetVideoOutput(value);
            break;
        case kEis:
            if (value != kPlaceholder) camera->SetImageStabilization(value);
            break;
        case kFormat:
            if (value != kPlaceholder) camera->SetVideoOutputFormat(value);
            break;
        case kDigital:
            camera->SetMaxDigitalZoom(value);
            break;
        default:
            break;
    }
}

void ZRN_AdvancedDialog::OnProtocolChosen() {
    ZRN_Camera* camera = CurrentCamera();
    ZRN_ComboBoxEnum* list = List(kProtocol);
    if (!camera || !list) return;
    const int32_t protocol = SelectedData(list);
    // Choosing the protocol already in use asks nothing and sends nothing.
    if (protocol == camera->GetProtocol()) return;
    // The change needs a confirmation, with No as the default button so that a stray Enter does
    // not send it. Protocol 11 gets a question of its own.
    const int answer = ZRN_AppMessageBox(protocol == kUnsupportedProtocol ? 371 : 370,
                                         ZRN_UIHooks::ZRN_MB_YESNO | ZRN_UIHooks::ZRN_MB_ICONWARNING |
                                             ZRN_UIHooks::ZRN_MB_DEFBUTTON2);
    if (answer == ZRN_UIHooks::ZRN_IDYES) {
        camera->SendProtocolChange(protocol);
    } else {
        // After a No the list goes back to the camera's protocol. If that is not among the
        // entries, findData gives -1 and the list shows no selection.
        list->setCurrentIndex(list->findData(camera->GetProtocol()));
    }
}

void ZRN_AdvancedDialog::UpdateWhiteBalanceButtons() {
    ZRN_ComboBoxEnum* list = List(kWb);
    const int32_t mode = list ? SelectedData(list) : kWbPlaceholder;
    bool red = false, blue = false, oneShot = false;
    // The buttons stay off for the placeholder, an empty selection or a mode that the camera did
    // not list. Otherwise the mode's flags decide: flag 0 for red, 1 for blue, 2 for one-shot. The
    // loop does not stop at a match, so the last entry of a repeated mode counts.
    if (list && list->currentIndex() >= 0 && mode != kWbPlaceholder) {
        for (const ZRN_Camera::ZRN_stWhiteBalanceMode& m : m_whiteBalanceModes) {
            if (m.m_mode != mode) continue;
            red = m.m_flags[0];
            blue = m.m_flags[1];
            oneShot = m.m_flags[2];
        }
    }
    EnableDlgItem(kRedUp, red);
    EnableDlgItem(kRedDown, red);
    EnableDlgItem(kBlueUp, blue);
    EnableDlgItem(kBlueDown, blue);
    EnableDlgItem(kOneShot, oneShot);
}

void ZRN_AdvancedDialog::UpdateWhiteBalance(ZRN_Camera* camera) {
    ZRN_ComboBoxEnum* list = List(kWb);
    if (!list || !camera) return;
    camera->GetWhiteBalanceModeList(m_whiteBalanceModes);
    int32_t mode = -1;
    camera->GetWhiteBalance(mode);
    // The entries are rebuilt only when the shown mode is not the reported one. An empty list
    // gives -2, which differs from the initial -1, so the first fill happens even if no mode was
    // read.
    if (SelectedData(list) != mode) {
        list->clear();
        for (const ZRN_Camera::ZRN_stWhiteBalanceMode& m : m_whiteBalanceModes) {
            std::wstring text;
            WhiteBalanceText(text, m.m_mode);
            list->AddString(text, m.m_mode);
        }
    }
    SelectOrPlaceholder(list, mode, kWbPlaceholder, LoadText(kWbUnknown));
    // Comes last, because it reads both the list's selection and m_whiteBalanceModes.
    UpdateWhiteBalanceButtons();
}

void ZRN_AdvancedDialog::ShowIrType(ZRN_Camera* camera) {
    ZRN_ComboBoxEnum* list = List(kIr);
    // UpdateControls leaves the list empty for a camera without this feature, and there is then
    // nothing to select.
    if (!list || list->count() == 0) return;
    // The first entry is the fallback for a type that is not in the list; this list has no
    // placeholder.
    list->setCurrentIndex(0);
    const int index = list->findData(camera->GetIrType());
    if (index >= 0) list->setCurrentIndex(index);
}

void ZRN_AdvancedDialog::ShowPower(ZRN_Camera* camera) {
    auto* on = GetDlgItemAs<QRadioButton>(kPowerOn);
    auto* off = GetDlgItemAs<QRadioButton>(kPowerOff);
    if (!on || !off) return;
    int32_t power = 0;
    camera->GetCameraPower(power);
    // Both may be clear: the exclusive group is lifted while they are set.
    const bool exclusive = on->autoExclusive();
    on->setAutoExclusive(false);
    off->setAutoExclusive(false);
    // 1 is on and 2 is off, the same numbers that the buttons send. Any other value, such as the
    // initial 0, clears both, which Qt would not allow while the buttons are exclusive.
    on->setChecked(power == 1);
    off->setChecked(power == 2);
    on->setAutoExclusive(exclusive);
    off->setAutoExclusive(exclusive);
}

void ZRN_AdvancedDialog::UpdateVideo(ZRN_Camera* camera) {
    int32_t value = -1;
    // A value that has not arrived yet leaves the list as it is, so a known setting does not give
    // way to the placeholder for a moment.
    if (ZRN_ComboBoxEnum* list = List(kOutput); list && !IsNotRead(camera->GetVideoOutput(value))) {
        list->clear();
        list->AddItems(kOutputs, std::size(kOutputs));
        SelectOrPlaceholder(list, value, kPlaceholder, LoadText(kUnknown));
    }
    if (ZRN_ComboBoxEnum* list = List(kFormat)) {
        // The reads share one variable, so it is set again before each of them. Otherwise a call
        // that leaves it alone would pass on the number of the setting read before.
        value = -1;
        camera->GetVideoOutputFormat(value);
        // Several settings lead to this method, so the formats are read and filled again only when
        // the shown one no longer matches or the list is empty.
        if (SelectedData(list) != value || list->count() == 0) {
            // Painting is off while the list is emptied and refilled, so that the steps in between
            // do not show. It must be turned on again at the end of this block.
            list->setUpdatesEnabled(false);
            list->clear();
            camera->GetVideoOutputFormatList(m_videoFormats);
            for (int32_t format : m_videoFormats) {
                std::wstring text;
                VideoFormatText(text, format);
                list->AddString(text, format);
            }
            SelectOrPlaceholder(list, value, kPlaceholder, LoadText(kUnknown));
            list->setUpdatesEnabled(true);
        }
    }
    value = -1;
    if (ZRN_ComboBoxEnum* list = List(kEis); list && !IsNotRead(camera->GetImageStabilization(value))) {
        list->clear();
        camera->GetImageStabilizationModeList(m_eisModes);
        for (int32_t mode : m_eisModes) {
            std::wstring text;
            EisModeText(text, mode);
            list->AddString(text, mode);
        }
        SelectOrPlaceholder(list, value, kPlaceholder, LoadText(kUnknown));
    }
    int32_t on = 0;
    if (auto* box = GetDlgItemAs<QCheckBox>(kEisPanTilt); box && !IsNotRead(camera->GetEisPanTilt(on)))
        box->setChecked(on != 0);
    if (ZRN_ComboBoxEnum* list = List(kDigital)) {
        // Starting from 100, which is in the table, a read that sets nothing still selects an
        // entry. A value outside the table gives index -1 and an empty selection, as this list has
        // no placeholder.
        value = 100;
        camera->GetMaxDigitalZoom(value);
        if (SelectedData(list) != value) {
            list->clear();
            list->AddItems(kDigitalZooms, std::size(kDigitalZooms));
            list->setCurrentIndex(list->findData(value));
        }
    }
}

void ZRN_AdvancedDialog::UpdateCameraPresets(ZRN_Camera* camera) {
    ZRN_ComboBoxEnum* list = List(kPresets);
    if (!list) return;
    list->clear();
    // Without a camera the count is 0, so the loop that uses the pointer does not run. The cap
    // keeps the slots below MAX_CAMERA_PRESETS, whatever count the camera gives.
    const int32_t count = camera ? std::min(camera->GetCameraPresetCount(), ZRN_Camera::MAX_CAMERA_PRESETS) : 0;
    for (int32_t slot = 0; slot < count; ++slot) {
        std::wstring name;
        camera->GetCameraPresetName(slot, name);
        list->AddString(name, slot);
    }
    // The entry's data of -1 is what makes the preset commands refuse it.
    if (count <= 0) list->AddString(LoadText(kUnknown), kPlaceholder);
    list->setCurrentIndex(0);
}

void ZRN_AdvancedDialog::FillProtocols(ZRN_Camera* camera) {
    ZRN_ComboBoxEnum* list = List(kProtocol);
    if (!list) return;
    // Cleared before the feature test, so that a camera without this feature does not show the
    // protocol of the one before it.
    list->clear();
    if (!camera->IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_SERIAL_PROTOCOL)) return;
    list->AddItems(kProtocols, std::size(kProtocols));
    list->setCurrentIndex(list->findData(camera->GetProtocol()));
}

void ZRN_AdvancedDialog::UpdateControls(ZRN_Camera* camera) {
    // These lists describe the previous camera. They are emptied even when there is no new one, so
    // that no old mode can enable a button.
    m_whiteBalanceModes.clear();
    m_videoFormats.clear();
    m_eisModes.clear();
    // False without a camera, so a null pointer disables every row below with no test of its own.
    auto has = [camera](int32_t feature) { return camera && camera->IsFeatureSupported(feature); };
    int32_t menuShown = 0, passThrough = 0;
    // Without a camera the lists keep their entries and are only disabled, while the pass-through
    // and menu boxes are cleared through the two zeros above.
    if (camera) {
        if (ZRN_ComboBoxEnum* list = List(kIr)) {
            list->clear();
            if (has(ZRN_Camera::ZRN_FEATURE_IR_TYPE)) {
                list->AddItems(kIrTypes, std::size(kIrTypes));
                ShowIrType(camera);
            }
        }
        FillProtocols(camera);
        if (has(ZRN_Camera::ZRN_FEATURE_ON_SCREEN_MENU)) camera->GetOnScreenMenu(menuShown);
        if (has(ZRN_Camera::ZRN_FEATURE_PASS_THROUGH)) camera->GetPassThrough(passThrough);
        UpdateWhiteBalance(camera);
        ShowPower(camera);
        UpdateVideo(camera);
        UpdateCameraPresets(camera);
    }
    // One feature switches a whole row, label included, so a new control belongs in the row of the
    // feature it depends on.
    struct Row {
        std::initializer_list<int32_t> ids;
        int32_t feature;
    };
    const Row rows[] = {
        {{kIrLabel, kIr}, ZRN_Camera::ZRN_FEATURE_IR_TYPE},
        {{kWbLabel, kWb}, ZRN_Camera::ZRN_FEATURE_WHITE_BALANCE},
        {{kPowerLabel, kPowerOn, kPowerOff}, ZRN_Camera::ZRN_FEATURE_CAMERA_POWER},
        {{kOutputLabel, kOutput}, ZRN_Camera::ZRN_FEATURE_VIDEO_OUTPUT},
        {{kEisLabel, kEis}, ZRN_Camera::ZRN_FEATURE_IMAGE_STABILIZATION},
        {{kEisPanTilt}, ZRN_Camera::ZRN_FEATURE_EIS_PAN_TILT},
        {{kDigitalLabel, kDigital}, ZRN_Camera::ZRN_FEATURE_DIGITAL_ZOOM},
        {{kProtocolLabel, kProtocol}, ZRN_Camera::ZRN_FEATURE_SERIAL_PROTOCOL},
        {{kFormatLabel, kFormat}, ZRN_Camera::ZRN_FEATURE_VIDEO_OUTPUT_FORMAT},
        {{kPassThrough}, ZRN_Camera::ZRN_FEATURE_PASS_THROUGH},
        {{kMenu, kMenuLeft, kMenuRight, kMenuUp, kMenuDown, kMenuEnter}, ZRN_Camera::ZRN_FEATURE_ON_SCREEN_MENU},
    };
    for (const Row& row : rows)
        for (int32_t id : row.ids) EnableDlgItem(id, has(row.feature));
    // These buttons are not in the rows, because UpdateWhiteBalance has already set them by the
    // flags of the current mode. Here they are only switched off, which also covers the case of no
    // camera.
    if (!has(ZRN_Camera::ZRN_FEATURE_WHITE_BALANCE))
        for (int32_t id : {kRedUp, kRedDown, kBlueUp, kBlueDown, kOneShot}) EnableDlgItem(id, false);
    if (auto* box = GetDlgItemAs<QCheckBox>(kPassThrough)) box->setChecked(passThrough != 0);
    if (auto* box = GetDlgItemAs<QCheckBox>(kMenu)) box->setChecked(menuShown == 1);
    // The order of the conditions matters: has is false for a null camera, and the count is then
    // not asked for.
    const bool presets = has(ZRN_Camera::ZRN_FEATURE_BLOCK_CAMERA_PRESETS) && camera->GetCameraPresetCount() > 0;
    EnableDlgItem(kPresetLabel, presets);
    EnableDlgItem(kPresets, presets);
    EnableControl(m_toolBar, presets);
}

void ZRN_AdvancedDialog::AttachModel(ZRN_QuorrelModel* model) {
    ZRN_ModelViewDialog::AttachModel(model);
    // A null model takes the same way as a model without a camera and ends with the feature rows
    // disabled.
    UpdateControls(model ? model->GetCurrentCamera() : nullptr);
}

int32_t ZRN_AdvancedDialog::OnCameraSetting(ZRN_ModelCameraSettingEvent& event) {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return 0;
    int32_t value = 0;
    switch (event.m_settingId) {
        case ZRN_Camera::ZRN_SETTING_MAX_DIGITAL_ZOOM:
        case ZRN_Camera::ZRN_SETTING_VIDEO_OUTPUT:
        case ZRN_Camera::ZRN_SETTING_IMAGE_STABILIZATION:
        case ZRN_Camera::ZRN_SETTING_EIS_PAN_TILT:
            // UpdateVideo reads these settings together, so one event refreshes them all.
            UpdateVideo(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_IR_TYPE:
            ShowIrType(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_CAMERA_POWER:
            // Until the power state has been read the buttons keep what they show; ShowPower would
            // otherwise clear both for an unknown value.
            if (!IsNotRead(camera->GetCameraPowerStatus())) ShowPower(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_VIDEO_OUTPUT_FORMAT:
            // UpdateVideo does not test the format's status itself, so an unread format is held
            // back here before it could turn the list to the placeholder.
            if (!IsNotRead(camera->GetVideoOutputFormat(value))) UpdateVideo(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_WHITE_BALANCE:
            UpdateWhiteBalance(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_REFRESH_ALL:
            UpdateControls(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_ON_SCREEN_MENU:
            // The same number rule as in UpdateControls: only 1 counts as shown.
            if (!IsNotRead(camera->GetOnScreenMenu(value)))
                if (auto* box = GetDlgItemAs<QCheckBox>(kMenu)) box->setChecked(value == 1);
            break;
        case ZRN_Camera::ZRN_SETTING_PASS_THROUGH:
            if (!IsNotRead(camera->GetPassThrough(value)))
                if (auto* box = GetDlgItemAs<QCheckBox>(kPassThrough)) box->setChecked(value != 0);
            break;
        case ZRN_Camera::ZRN_SETTING_CAMERA_PRESET_COUNT:
            UpdateCameraPresets(camera);
            break;
        default:
            break;
    }
    return 0;
}

int32_t ZRN_AdvancedDialog::OnSetting(ZRN_ModelSettingEvent& event) {
    // Only kind 0 refills the whole panel; single camera settings arrive through OnCameraSetting.
    if (event.m_kind == 0) UpdateControls(CurrentCamera());
    return 0;
}
