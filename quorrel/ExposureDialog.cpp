/*
 * Shows the exposure settings of the current camera and sends the user's changes back to it.
 * UpdateControls reads the camera in full when a model is attached or a refresh is reported, while
 * OnCameraSetting redraws the one control whose setting changed. In the other direction
 * OnListChosen, OnSlider and the two check box handlers write to the camera. ShowExposureMode and
 * ShowSlowShutter build their lists from m_modes and m_slowShutters, so UpdateControls has to fill
 * these two before it calls them.
 */
#include "ExposureDialog.h"
#include <QCheckBox>
#include <QToolTip>
#include <cstdio>
#include "ComponentHost.h"
#include "ComponentModelViewDialogT.h"
#include "ModelViewSlider.h"
#include "QuorrelModel.h"
#include "app/ModelCameraSettingEvent.h"
#include "app/ModelSettingEvent.h"
#include "camera/CameraParameters.h"
#include "core/TextHelpers.h"
#include "widgets/ComboBoxEnum.h"

namespace {
enum : int32_t {
    kModeLabel = 1143,
    kMode = 1144,
    kShutterLabel = 1141,
    kShutter = 1142,
    kSlowLabel = 1145,
    kSlow = 1146,
    kDayNightLabel = 1147,
    kDayNight = 1148,
    kDefog = 1316,
    kWdr = 1317,
    kIrisLabel = 1234,
    kIris = 1235,
    kIrisText = 1236,
    kGainLabel = 1237,
    kGain = 1238,
    kGainText = 1239,
    kAgcLabel = 1231,
    kAgc = 1232,
    kAgcText = 1233,
    kBrightLabel = 1040,
    kBright = 1041,
    kBrightText = 1039,
};
// Item data of the placeholder. The list methods also start from -1 before they ask the camera, so
// a value the camera does not fill in ends up as the placeholder.
constexpr int32_t kPlaceholder = -1;
constexpr int32_t kUnknownMode = 499;
constexpr int32_t kUnknown = 359;
constexpr int32_t kNotAvailable = 355;
constexpr int32_t kLevelMax = 255;
// A fifth and a tenth of the range, 255 / 5 = 51 and 255 / 10 = 25, the same shares ShowMaxAgc
// takes of the range it gets from the camera.
constexpr int32_t kLevelPage = 51;
constexpr int32_t kLevelLine = 25;
constexpr size_t kMaxTip = 79;

// A speed the table lacks, such as 45, is shown as the placeholder by ShowShutter.
const ZRN_ComboBoxEnumItem kShutterSpeeds[] = {
    {0, 293},    {2, 294},    {4, 295},    {8, 296},     {15, 297},    {30, 298},   {60, 299},    {120, 300},
    {180, 301},  {250, 302},  {500, 303},  {1000, 304},  {2000, 305},  {4000, 306}, {10000, 307}, {30000, 308},
};
const ZRN_ComboBoxEnumItem kDayNightModes[] = {{0, 309}, {1, 310}, {2, 311}};

struct Constraint {
    int32_t id;
    const char* text;
};
// The shares in one row belong together: a slider's label has X .3 and CX .1, and .3 + .1 = .4 is
// the X of the slider beside it. Change one and the neighbours have to follow.
constexpr Constraint kConstraints[] = {
    {kModeLabel, "CX[.15]"},        {kShutterLabel, "CX[.15]"},     {kSlowLabel, "CX[.15]"},
    {kDayNightLabel, "CX[.15]"},    {kMode, "X[.15]+CX[.15]"},      {kShutter, "X[.15]+CX[.15]"},
    {kSlow, "X[.15]+CX[.15]"},      {kDayNight, "X[.15]+CX[.15]"},  {kBrightLabel, "X[.3]+CX[.1]"},
    {kAgcLabel, "X[.3]+CX[.1]"},    {kIrisLabel, "X[.3]+CX[.1]"},   {kGainLabel, "X[.3]+CX[.1]"},
    {kBright, "X[.4]+CX[.6]"},      {kAgc, "X[.4]+CX[.6]"},         {kIris, "X[.4]+CX[.6]"},
    {kGain, "X[.4]+CX[.6]"},        {kBrightText, "X"},             {kAgcText, "X"},
    {kIrisText, "X"},               {kGainText, "X"},               {kDefog, "CX[.3]"},
    {kWdr, "CX[.3]"},
};

// For these two states OnCameraSetting leaves a list as it is, so it keeps the choice it shows
// until there is a value to replace it.
bool IsNotRead(ZRN_Status status) {
    return status == ZRN_STATUS_COM_READ_STATUS_NOT_READ || status == ZRN_STATUS_COM_READ_STATUS_DELAYED;
}

std::wstring LoadText(int32_t id) {
    std::wstring text;
    LoadStringResource(id, text);
    return text;
}

// Selects the item holding the value; otherwise a placeholder with the text at the top.
void SelectOrPlaceholder(ZRN_ComboBoxEnum* list, int32_t value, const std::wstring& text) {
    // A camera value of -1 would find the placeholder itself through its item data, hence the
    // second test below.
    const int index = list->findData(value);
    if (index >= 0 && value != kPlaceholder) {
        list->setCurrentIndex(index);
        return;
    }
    // There is at most one placeholder, at index 0: if it is already there it just gets the new
    // text, otherwise it is inserted and pushes the real items down by one.
    if (list->count() == 0 || list->itemData(0).toInt() != kPlaceholder)
        list->insertItem(0, QString::fromStdWString(text), kPlaceholder);
    else
        list->setItemText(0, QString::fromStdWString(text));
    list->setCurrentIndex(0);
}

// Without a selection the answer is -2, which differs from the placeholder's -1. A list with
// nothing selected is therefore rebuilt even when the camera's value is -1.
int32_t SelectedData(ZRN_ComboBoxEnum* list) {
    return list->currentIndex() >= 0 ? list->currentData().toInt() : kPlaceholder - 1;
}
}  // namespace

// List and Slider cast to the classes made here without a check, so an id passed to either of them
// needs its creator in this constructor.
ZRN_ExposureDialog::ZRN_ExposureDialog(QWidget* parent) : ZRN_ModelViewDialog(ZRN_IDD, parent) {
    for (int32_t id : {kMode, kShutter, kSlow, kDayNight})
        SetControlCreator(id, [](const ZRN_DialogControl&, QWidget* p) { return new ZRN_ComboBoxEnum(p); });
    for (int32_t id : {kIris, kGain, kAgc, kBright})
        SetControlCreator(id, [](const ZRN_DialogControl&, QWidget* p) { return new ZRN_ModelViewSlider(p); });
}

ZRN_Status ZRN_ExposureDialog::Register() {
    return ZRN_ComponentHost::RegisterComponent(
        {L"Dialog_Exposure", 184, &ZRN_ComponentModelViewDialogT<ZRN_ExposureDialog>::CreateComponent});
}

// Asked anew at each use and not kept, so a change of the current camera cannot leave an old
// pointer in the panel. Null without a model.
ZRN_Camera* ZRN_ExposureDialog::CurrentCamera() const {
    ZRN_QuorrelModel* model = GetModel();
    return model ? model->GetCurrentCamera() : nullptr;
}

// The lists are made by the panel's own creators, so the cast holds.
ZRN_ComboBoxEnum* ZRN_ExposureDialog::List(int32_t id) const { return static_cast<ZRN_ComboBoxEnum*>(GetDlgItem(id)); }

// The constructor makes these controls as ZRN_ModelViewSlider, so the cast holds; a null result
// stays null through it, and the callers test for that.
ZRN_ModelViewSlider* ZRN_ExposureDialog::Slider(int32_t id) const {
    return static_cast<ZRN_ModelViewSlider*>(GetDlgItemAs<QSlider>(id));
}

QSize ZRN_ExposureDialog::GetMinSize() { return ZRN_ModelViewDialog::GetMinSize(); }

// The minimum height serves as the maximum too, so the panel can grow in width but not in height.
QSize ZRN_ExposureDialog::GetMaxSize() { return QSize(ZRN_NO_LIMIT, ZRN_ModelViewDialog::GetMinSize().height()); }

bool ZRN_ExposureDialog::OnInitDialog() {
    ZRN_ModelViewDialog::OnInitDialog();
    for (const Constraint& c : kConstraints) BindConstraintText(c.id, c.text, this);
    // The controls start disabled; UpdateControls enables the rows the camera supports.
    EnableChildWindows(false);
    for (int32_t id : {kIrisText, kGainText, kAgcText, kBrightText}) SetDlgItemText(id, L"0");
    AddToolTip(GetDlgItem(kBright));
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so a value
    // shown from a camera report is not written back to the camera.
    for (int32_t id : {kMode, kShutter, kSlow, kDayNight}) {
        if (ZRN_ComboBoxEnum* list = List(id))
            connect(list, qOverload<int>(&QComboBox::activated), this, [this, id](int) { OnListChosen(id); });
    }
    // actionTriggered comes from the user's moves and not from setValue, so ShowLevel and
    // ShowMaxAgc can set a slider without sending a command.
    for (int32_t id : {kIris, kGain, kAgc, kBright}) {
        if (QSlider* slider = Slider(id))
            connect(slider, &QAbstractSlider::actionTriggered, this, [this, id](int) { OnSlider(id); });
    }
    if (auto* box = GetDlgItemAs<QCheckBox>(kDefog)) {
        // clicked, unlike toggled, is not emitted when code changes the check state, so a reported
        // mode is not sent back.
        connect(box, &QCheckBox::clicked, this, [this, box] {
            const bool on = TakeCheckClick(box);
            if (ZRN_Camera* camera = CurrentCamera()) camera->SetDefogMode(on ? 1 : 0);
        });
    }
    if (auto* box = GetDlgItemAs<QCheckBox>(kWdr)) {
        connect(box, &QCheckBox::clicked, this, [this, box] {
            const bool on = TakeCheckClick(box);
            if (ZRN_Camera* camera = CurrentCamera()) camera->SetWideDynamicRangeMode(on ? 1 : 0);
        });
    }
    return true;
}

void ZRN_ExposureDialog::OnListChosen(int32_t id) {
    ZRN_ComboBoxEnum* list = List(id);
    ZRN_Camera* camera = CurrentCamera();
    if (!list || !camera) return;
    // The placeholder goes with the user's first choice.
    if (list->count() > 0 && list->itemData(0).toInt() == kPlaceholder && list->currentIndex() != 0) list->removeItem(0);
    // Read after the placeholder is gone: a choice made at index 3 now sits at index 2, and the
    // current item still gives the chosen value.
    const int32_t value = SelectedData(list);
    // Choosing the placeholder itself sends nothing, as -1 is no setting of the camera.
    if (value == kPlaceholder || list->currentIndex() < 0) return;
    switch (id) {
        case kMode:
            camera->SetExposureMode(value);
            break;
        case kShutter:
            camera->SetShutterSpeed(value);
            break;
        case kSlow:
            camera->SetSlowShutterMode(value);
            break;
        case kDayNight:
            camera->SetDayNightMode(value);
            break;
        default:
            break;
    }
}

void ZRN_ExposureDialog::OnSlider(int32_t id) {
    ZRN_Camera* camera = CurrentCamera();
    QSlider* slider = Slider(id);
    if (!camera || !slider) return;
    // While actionTriggered is handled, sliderPosition already holds the new place but value()
    // still holds the old one. Reading value() here would send the camera the previous level.
    const int32_t position = slider->sliderPosition();
    switch (id) {
        case kBright:
            // An open tip holds the brightness from before this move, so it is taken down.
            QToolTip::hideText();
            camera->SetBrightness(position);
            break;
        case kAgc:
            camera->SetMaxAgc(position);
            break;
        // Iris and gain have no setter of their own here: the wanted position goes out as the last
        // argument of an axis move.
        case kIris:
            camera->MoveAxis(ZRN_CameraParameters::ZRN_AXIS_IRIS, 3, 0, position);
            break;
        case kGain:
            camera->MoveAxis(ZRN_CameraParameters::ZRN_AXIS_GAIN, 3, 0, position);
            break;
        default:
            break;
    }
}

// Rebuilds the list only when the selected item is not the camera's mode, which also drops an old
// placeholder. If the camera reports 9 and m_modes lacks it, the list is refilled and a
// placeholder goes on top. The items come from m_modes as the last UpdateControls left it.
void ZRN_ExposureDialog::ShowExposureMode(ZRN_Camera* camera) {
    ZRN_ComboBoxEnum* list = List(kMode);
    if (!list) return;
    int32_t mode = -1;
    camera->GetExposureMode(mode);
    if (SelectedData(list) != mode) {
        list->clear();
        for (const ZRN_Camera::ZRN_stExposureMode& m : m_modes) {
            std::wstring text;
            ExposureModeText(text, m.m_mode);
            list->AddString(text, m.m_mode);
        }
    }
    SelectOrPlaceholder(list, mode, LoadText(kUnknownMode));
}

void ZRN_ExposureDialog::ShowShutter(ZRN_Camera* camera) {
    ZRN_ComboBoxEnum* list = List(kShutter);
    if (!list) return;
    int32_t speed = -1;
    camera->GetShutterSpeed(speed);
    // A placeholder chosen for an unread speed holds -1 as well, so a repeated -1 does not rebuild
    // the list and just sets the placeholder's text again.
    if (SelectedData(list) != speed || list->currentIndex() < 0) {
        list->clear();
        list->AddItems(kShutterSpeeds, std::size(kShutterSpeeds));
    }
    SelectOrPlaceholder(list, speed, LoadText(kUnknown));
}

// Works as ShowShutter does, with a fixed table of modes 0, 1 and 2; a mode of 3 would show as the
// placeholder.
void ZRN_ExposureDialog::ShowDayNight(ZRN_Camera* camera) {
    ZRN_ComboBoxEnum* list = List(kDayNight);
    if (!list) return;
    int32_t mode = -1;
    camera->GetDayNightMode(mode);
    if (SelectedData(list) != mode) {
        list->clear();
        list->AddItems(kDayNightModes, std::size(kDayNightModes));
    }
    SelectOrPlaceholder(list, mode, LoadText(kUnknown));
}

// Works as ShowExposureMode does, with the values of m_slowShutters. Its one difference is a
// camera that reports a value but offered none to choose from.
void ZRN_ExposureDialog::ShowSlowShutter(ZRN_Camera* camera) {
    ZRN_ComboBoxEnum* list = List(kSlow);
    if (!list) return;
    int32_t value = -1;
    camera->GetSlowShutterMode(value);
    if (SelectedData(list) != value) {
        list->clear();
        for (int32_t v : m_slowShutters) {
            std::wstring text;
            SlowShutterText(text, v);
            list->AddString(text, v);
        }
    }
    // Reached with no current item, as after the list was cleared and m_slowShutters had nothing
    // to add. The real value is then shown by its own text and not as unknown.
    if (value != -1 && list->findData(value) < 0 && list->currentIndex() < 0) {
        std::wstring text;
        SlowShutterText(text, value);
        // Passing kPlaceholder as the value forces the placeholder branch: the user sees the
        // value's text, but the item data stay -1 and OnListChosen does not send them.
        SelectOrPlaceholder(list, kPlaceholder, text);
        return;
    }
    SelectOrPlaceholder(list, value, LoadText(kUnknown));
}

void ZRN_ExposureDialog::ShowCheck(int32_t id, int32_t mode, ZRN_Status status) { ShowCameraCheck(id, mode, status); }

void ZRN_ExposureDialog::ShowDefog(ZRN_Camera* camera) {
    int32_t mode = 0;
    const ZRN_Status st = camera->GetDefogMode(mode);
    ShowCheck(kDefog, mode, st);
}

void ZRN_ExposureDialog::ShowWideDynamicRange(ZRN_Camera* camera) {
    int32_t mode = 0;
    const ZRN_Status st = camera->GetWideDynamicRangeMode(mode);
    ShowCheck(kWdr, mode, st);
}

void ZRN_ExposureDialog::ShowLevel(int32_t sliderId, int32_t textId, int32_t value, ZRN_Status status) {
    // The slider and its number show one value, the camera's: a position the user gave that the
    // camera did not take (its write failed) does not stay beside the camera's number. A value the
    // camera did not report shows as no number, and leaves the slider where it is.
    const bool known = ZRN_Camera::IsValueKnown(value, status);
    QSlider* slider = Slider(sliderId);
    // While the user holds the handle the range and the steps are left alone too, as a new range
    // could shift the handle; the number below still follows the camera.
    if (slider && !slider->isSliderDown()) {
        // setRange and setValue emit signals of their own, and setRange can move the value to fit;
        // these changes come from the camera and are kept from looking like the user's.
        const QSignalBlocker block(slider);
        slider->setRange(0, kLevelMax);
        slider->setPageStep(kLevelPage);
        slider->setSingleStep(kLevelLine);
        if (known) slider->setValue(value);
    }
    SetDlgItemText(textId, known ? std::to_wstring(value) : std::wstring());
}

void ZRN_ExposureDialog::ShowBrightness(ZRN_Camera* camera) {
    ShowLevel(kBright, kBrightText, camera->GetBrightness(), camera->GetBrightnessStatus());
}

void ZRN_ExposureDialog::ShowIris(ZRN_Camera* camera) {
    int32_t position = -1;
    const ZRN_Status st = camera->GetIrisPosition(position);
    ShowLevel(kIris, kIrisText, position, st);
}

void ZRN_ExposureDialog::ShowGain(ZRN_Camera* camera) {
    int32_t position = -1;
    const ZRN_Status st = camera->GetGainPosition(position);
    ShowLevel(kGain, kGainText, position, st);
}

// Kept apart from ShowLevel because the limits come from the camera; 0 to 255 stands when
// GetMaxAgcRange sets none. A range of 0 to 100 gives a page step of 20 and a single step of 10.
void ZRN_ExposureDialog::ShowMaxAgc(ZRN_Camera* camera) {
    int32_t minimum = 0, maximum = kLevelMax, value = 0;
    camera->GetMaxAgcRange(minimum, maximum);
    camera->GetMaxAgc(value);
    const ZRN_Status st = camera->GetMaxAgcStatus();
    // As for the other levels: the slider and its number show one value, the camera's.
    const bool known = ZRN_Camera::IsValueKnown(value, st);
    QSlider* slider = Slider(kAgc);
    if (slider && !slider->isSliderDown()) {
        const QSignalBlocker block(slider);
        slider->setRange(minimum, maximum);
        slider->setPageStep((maximum - minimum) / 5);
        slider->setSingleStep((maximum - minimum) / 10);
        if (known) slider->setValue(value);
    }
    // Stays empty for an unknown level, which clears the number shown before.
    wchar_t text[16] = L"";
    if (known) swprintf(text, 16, L"%u", static_cast<uint32_t>(value));
    SetDlgItemText(kAgcText, text);
}

// Refills the whole panel from the camera and then enables the rows it supports. With a null
// camera nothing is read: both value lists are emptied and the rows are disabled.
void ZRN_ExposureDialog::UpdateControls(ZRN_Camera* camera) {
    // Emptied first, so that a camera without the exposure mode feature does not offer the modes
    // of the camera shown before it.
    m_modes.clear();
    m_slowShutters.clear();
    if (camera) {
        ShowBrightness(camera);
        // One call fills both lists, so a camera without this feature has no slow shutter values
        // to offer either, and ShowSlowShutter then shows the reported value by its text.
        if (camera->IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_EXPOSURE_MODE))
            camera->GetExposureModeList(m_modes, m_slowShutters);
        ShowExposureMode(camera);
        ShowShutter(camera);
        ShowSlowShutter(camera);
        ShowDayNight(camera);
        ShowIris(camera);
        ShowGain(camera);
        ShowMaxAgc(camera);
        ShowDefog(camera);
        ShowWideDynamicRange(camera);
    }
    auto has = [camera](int32_t feature) { return camera && camera->IsFeatureSupported(feature); };
    struct Row {
        std::initializer_list<int32_t> ids;
        int32_t feature;
    };
    // A label, its control and its number follow one feature. A new control needs an entry here,
    // or it stays disabled as OnInitDialog left it.
    const Row rows[] = {
        {{kModeLabel, kMode}, ZRN_Camera::ZRN_FEATURE_EXPOSURE_MODE},
        {{kBrightLabel, kBright, kBrightText}, ZRN_Camera::ZRN_FEATURE_BRIGHTNESS},
        {{kAgcLabel, kAgc, kAgcText}, ZRN_Camera::ZRN_FEATURE_MAX_AGC},
        {{kShutterLabel, kShutter}, ZRN_Camera::ZRN_FEATURE_SHUTTER_SPEED},
        {{kSlowLabel, kSlow}, ZRN_Camera::ZRN_FEATURE_SLOW_SHUTTER},
        {{kIrisLabel, kIris, kIrisText}, ZRN_Camera::ZRN_FEATURE_IRIS_POSITION},
        {{kGainLabel, kGain, kGainText}, ZRN_Camera::ZRN_FEATURE_GAIN_POSITION},
        {{kDayNightLabel, kDayNight}, ZRN_Camera::ZRN_FEATURE_DAY_NIGHT_MODE},
        {{kDefog}, ZRN_Camera::ZRN_FEATURE_DEFOG},
        {{kWdr}, ZRN_Camera::ZRN_FEATURE_WIDE_DYNAMIC_RANGE},
    };
    for (const Row& row : rows)
        for (int32_t id : row.ids) EnableDlgItem(id, has(row.feature));
}

void ZRN_ExposureDialog::AttachModel(ZRN_QuorrelModel* model) {
    ZRN_ModelViewDialog::AttachModel(model);
    // The camera is taken from the argument, and a null model disables the rows.
    UpdateControls(model ? model->GetCurrentCamera() : nullptr);
}

// Redraws the control of the reported setting and nothing else. The lists skip a value that is not
// read yet; the sliders and check boxes are drawn in any case, since their status goes along and
// can mark the value as unknown.
int32_t ZRN_ExposureDialog::OnCameraSetting(ZRN_ModelCameraSettingEvent& event) {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return 0;
    int32_t value = 0;
    switch (event.m_settingId) {
        case ZRN_Camera::ZRN_SETTING_BRIGHTNESS:
            ShowBrightness(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_MAX_AGC:
            ShowMaxAgc(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_SHUTTER_SPEED:
            if (!IsNotRead(camera->GetShutterSpeedStatus())) ShowShutter(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_SLOW_SHUTTER:
            // Called for its status; the value is not used, as ShowSlowShutter reads it again.
            if (!IsNotRead(camera->GetSlowShutterMode(value))) ShowSlowShutter(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_REFRESH_ALL:
            UpdateControls(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_EXPOSURE_MODE:
            if (!IsNotRead(camera->GetExposureModeStatus())) ShowExposureMode(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_DEFOG:
            ShowDefog(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_WIDE_DYNAMIC_RANGE:
            ShowWideDynamicRange(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_DAY_NIGHT_MODE:
            if (!IsNotRead(camera->GetDayNightModeStatus())) ShowDayNight(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_IRIS_POSITION:
            ShowIris(camera);
            break;
        case ZRN_Camera::ZRN_SETTING_GAIN_POSITION:
            ShowGain(camera);
            break;
        default:
            break;
    }
    return 0;
}

int32_t ZRN_ExposureDialog::OnSetting(ZRN_ModelSettingEvent& event) {
    if (event.m_kind == 0) UpdateControls(CurrentCamera());
    return 0;
}

// False means the control is not handled here. True with an empty text means it is, but there is
// no camera to describe.
bool ZRN_ExposureDialog::GetToolTipText(int32_t id, std::wstring& text) {
    if (id != kBright) return false;
    text.clear();
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return true;
    std::wstring format = LoadText(149);
    const int32_t brightness = camera->GetBrightness();
    if (ZRN_Camera::IsValueKnown(brightness, camera->GetBrightnessStatus())) {
        wchar_t buffer[256];
        swprintf(buffer, 256, format.c_str(), brightness);
        text = buffer;
    } else {
        // A text cannot fill a "%d", so the two characters are replaced and nothing is formatted:
        // "Level %d" becomes "Level " followed by string 355. A format without the marker is shown
        // as it is.
        const size_t at = format.find(L"%d");
        text = at == std::wstring::npos ? format : format.replace(at, 2, LoadText(kNotAvailable));
    }
    if (text.size() > kMaxTip) text.resize(kMaxTip);
    return true;
}
