/*
 * Connects a panel of lens controls to the model's current camera, in both directions. User input
 * goes through OnHeld, OnCheck and the two slider handlers straight to the camera, while model
 * events come back through OnCameraSetting and OnSetting, which read the camera again and redraw
 * the controls concerned. The camera is looked up for each action, so every path must cope with
 * there being none. m_userMovingZoom links the two directions: it keeps camera reports from
 * pulling the zoom slider away from the user. m_irisRowHidden and m_rowOffset record whether the
 * lower controls are currently shifted up over the iris row.
 */
#include "LensDialog.h"
#include <QAbstractSlider>
#include <QCheckBox>
#include <QLabel>
#include <QToolTip>
#include <cstdio>
#include "ComponentHost.h"
#include "ComponentModelViewDialogT.h"
#include "ModelViewSlider.h"
#include "QuorrelModel.h"
#include "app/ModelCameraSettingEvent.h"
#include "app/ModelSettingEvent.h"
#include "camera/Camera.h"
#include "camera/CameraAxisState.h"
#include "camera/CameraParameters.h"
#include "core/TextHelpers.h"
#include "widgets/MultiPartSlider.h"
#include "widgets/ZoomButton.h"

namespace {
enum : int32_t {
    kDigital = 1007,
    kZoomLabel = 1025,
    kZoomOut = 1029,
    kZoomIn = 1028,
    kSpeed = 1320,
    kZoomSlider = 1001,
    kZoomText = 1034,
    kAutoFocus = 1017,
    kFocusNear = 1030,
    kFocusFar = 1033,
    kAutoIris = 1089,
    kIrisOpen = 1031,
    kIrisClose = 1090,
    kWiper = 1244,
};
// Feature numbers as passed to the camera's IsFeatureSupported.
enum : int32_t {
    kFeatureZoom = 0,
    kFeatureDigitalZoom = 1,
    kFeatureFocus = 2,
    kFeatureAutoFocus = 3,
    kFeatureIris = 4,
    kFeatureAutoIris = 5,
    kFeatureWiper = 38,
};
constexpr int32_t kSpeedMin = 1;
constexpr int32_t kSpeedMax = 9;
// Magnitude used for focus and iris moves, which have no speed control on the panel.
constexpr int32_t kFullSpeed = 65535;
constexpr uint32_t kOpticalColour = 0x00FF00;
constexpr uint32_t kDigitalColour = 0xFF0000;
constexpr int32_t kLineSize = 100;
constexpr size_t kMaxTip = 79;

// One press-and-hold button. On the zoom axis speed is only a sign, multiplied by the camera's
// zoom speed at the press; on the other axes it is the speed itself.
struct Held {
    int32_t id, bitmap, axis, speed;  // speed 0: the camera's zoom speed, signed by the sign of axis below
};
// This table drives the creation of the buttons, their bitmaps and signals, and the moves in
// OnHeld, so a new held button needs a row here as well as its constraint.
constexpr Held kHeld[] = {
    {kZoomOut, 134, ZRN_CameraParameters::ZRN_AXIS_ZOOM, -1},
    {kZoomIn, 133, ZRN_CameraParameters::ZRN_AXIS_ZOOM, 1},
    {kFocusNear, 135, ZRN_CameraParameters::ZRN_AXIS_FOCUS, -kFullSpeed},
    {kFocusFar, 136, ZRN_CameraParameters::ZRN_AXIS_FOCUS, kFullSpeed},
    {kIrisOpen, 167, ZRN_CameraParameters::ZRN_AXIS_IRIS, -kFullSpeed},
    {kIrisClose, 168, ZRN_CameraParameters::ZRN_AXIS_IRIS, kFullSpeed},
};

struct Constraint {
    int32_t id;
    const char* text;
};
constexpr Constraint kConstraints[] = {
    {kZoomLabel, "CX[.15]"},  {kDigital, "CX[.15]"},   {kAutoFocus, "CX[.15]"},      {kAutoIris, "CX[.15]"},
    {kWiper, "CX[.15]"},      {kSpeed, "X[.30]"},      {kZoomIn, "X[.30]"},          {kZoomOut, "X[.30]"},
    {kFocusNear, "X[.30]"},   {kFocusFar, "X[.30]"},   {kIrisOpen, "X[.30]"},        {kIrisClose, "X[.30]"},
    {kZoomSlider, "X[.30]+CX[.70]"}, {kZoomText, "CX[.30]"},
};

// True while a read has yet to finish. A failed read is not pending, so callers go on and refresh
// after it.
bool IsPending(ZRN_Status status) {
    return status == ZRN_STATUS_COM_READ_STATUS_NOT_READ || status == ZRN_STATUS_COM_READ_STATUS_IN_PROGRESS ||
           status == ZRN_STATUS_COM_READ_STATUS_DELAYED;
}
// The format takes one number (%.2f), after the text when one is given (%ls first).
std::wstring Format(const wchar_t* format, double value, const std::wstring* text = nullptr) {
    wchar_t buffer[128];
    if (text)
        swprintf(buffer, 128, format, text->c_str(), value);
    else
        swprintf(buffer, 128, format, value);
    return buffer;
}
std::wstring String(int32_t id) {
    std::wstring text;
    LoadStringResource(id, text);
    return text;
}
}  // namespace

// The creators only run when the dialog builds its controls. Until then m_zoom and m_speed are
// null, which is why their users test them.
ZRN_LensDialog::ZRN_LensDialog(QWidget* parent) : ZRN_ModelViewDialog(ZRN_IDD, parent) {
    for (const Held& h : kHeld)
        SetControlCreator(h.id, [](const ZRN_DialogControl&, QWidget* p) { return new ZRN_ZoomButton(p); });
    SetControlCreator(kZoomSlider, [this](const ZRN_DialogControl&, QWidget* p) {
        m_zoom = new ZRN_MultiPartSlider(p);
        m_zoom->setOrientation(Qt::Horizontal);
        return static_cast<QWidget*>(m_zoom);
    });
    SetControlCreator(kSpeed, [this](const ZRN_DialogControl&, QWidget* p) {
        m_speed = new ZRN_ModelViewSlider(p);
        return static_cast<QWidget*>(m_speed);
    });
}

ZRN_Status ZRN_LensDialog::Register() {
    return ZRN_ComponentHost::RegisterComponent(
        {L"Dialog_Lens", 139, &ZRN_ComponentModelViewDialogT<ZRN_LensDialog>::CreateComponent});
}

ZRN_Camera* ZRN_LensDialog::CurrentCamera() const {
    ZRN_QuorrelModel* model = GetModel();
    return model ? model->GetCurrentCamera() : nullptr;
}

bool ZRN_LensDialog::OnInitDialog() {
    ZRN_ModelViewDialog::OnInitDialog();
    for (const Constraint& c : kConstraints) BindConstraintText(c.id, c.text, this);
    // Everything starts disabled; UpdateControls enables what the camera supports once a model is
    // attached.
    EnableChildWindows(false);
    if (QWidget* label = GetDlgItem(kZoomLabel)) label->hide();

    if (m_zoom) m_zoom->SetColors(kOpticalColour, kDigitalColour, false);
    if (m_speed) m_speed->setRange(kSpeedMin, kSpeedMax);
    for (const Held& h : kHeld) {
        auto* button = qobject_cast<ZRN_ZoomButton*>(GetDlgItem(h.id));
        if (!button) continue;
        button->LoadButtonBitmap(h.bitmap, true);
        AddToolTip(button);
        const int32_t id = h.id;
        connect(button, &ZRN_ZoomButton::pressed, this, [this, id] { OnHeld(id, true); });
        connect(button, &ZRN_ZoomButton::released, this, [this, id] { OnHeld(id, false); });
    }

    // The panel starts with the iris row hidden and the wiper row in its place.
    QWidget* iris = GetDlgItem(kAutoIris);
    QWidget* wiper = GetDlgItem(kWiper);
    // The offset has to be measured before the wiper row is moved. With the iris box at y 100 and
    // the wiper at y 124 it is 24: the controls move up by 24 and GetMinSize gives 24 less height.
    // If either control is missing it is 0, and the later shifts do nothing.
    m_rowOffset = (iris && wiper) ? wiper->y() - iris->y() : 0;
    for (int32_t id : {kAutoIris, kIrisOpen, kIrisClose})
        if (QWidget* w = GetDlgItem(id)) w->hide();
    MoveAllControls(0, -m_rowOffset, kWiper, 0);
    m_irisRowHidden = true;

    for (int32_t id : {kAutoFocus, kAutoIris, kWiper, kDigital}) {
        // clicked is raised by the user and not by setChecked, so the Update methods can set the
        // boxes without sending commands back to the camera.
        if (auto* box = GetDlgItemAs<QCheckBox>(id)) connect(box, &QCheckBox::clicked, this, [this, id] { OnCheck(id); });
    }
    if (m_zoom) {
        m_zoom->setToolTip(QString());
        // actionTriggered likewise reports user actions and not setValue. It comes when
        // sliderPosition is already new but value is still old, so the handlers read
        // sliderPosition.
        connect(m_zoom, &QAbstractSlider::actionTriggered, this, [this](int action) { OnZoomSlider(action); });
    }
    if (m_speed) connect(m_speed, &QAbstractSlider::actionTriggered, this, [this](int action) { OnSpeedSlider(action); });
    return true;
}

QSize ZRN_LensDialog::GetMinSize() {
    const QSize base = ZRN_ModelViewDialog::GetMinSize();
    return m_irisRowHidden ? QSize(base.width(), base.height() - m_rowOffset) : base;
}

// A press starts the axis and a release sends speed 0 to the same axis. With a zoom speed of
// 30000, the zoom-out button sends -30000 and the zoom-in button 30000, while focus and iris send
// -65535 or 65535.
void ZRN_LensDialog::OnHeld(int32_t id, bool press) {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return;
    for (const Held& h : kHeld) {
        if (h.id != id) continue;
        if (!press) {
            camera->MoveAxis(h.axis, 1, 0, 0);
        } else {
            const int32_t speed = h.axis == ZRN_CameraParameters::ZRN_AXIS_ZOOM ? h.speed * camera->GetZoomSpeed() : h.speed;
            camera->MoveAxis(h.axis, 4, speed, 0);
        }
    }
}

void ZRN_LensDialog::OnCheck(int32_t id) {
    ZRN_Camera* camera = CurrentCamera();
    auto* box = GetDlgItemAs<QCheckBox>(id);
    if (!camera || !box) return;
    const bool on = TakeCheckClick(box);
    switch (id) {
        case kAutoFocus:
            camera->SetAutoFocusEnabled(on);
            break;
        case kAutoIris:
            camera->SetAutoIrisEnabled(on);
            break;
        case kWiper:
            camera->SetWiper(on ? 1 : 0);
            break;
        case kDigital: {
            // The camera names the two limits that stand for off and on; ticking the box selects
            // one of them. The 100s are the values used if the call leaves them alone.
            int32_t off = 100, onValue = 100;
            camera->GetMaxDigitalZoomChoices(off, onValue);
            camera->SetMaxDigitalZoom(on ? onValue : off);
            break;
        }
        default:
            break;
    }
}

void ZRN_LensDialog::OnZoomSlider(int action) {
    (void)action;
    ZRN_Camera* camera = CurrentCamera();
    if (!camera || !m_zoom) return;
    QToolTip::hideText();
    // Set before the camera is told to move, so that a zoom report arriving during the call
    // already finds the flag and leaves the slider where the user put it.
    m_userMovingZoom = true;
    camera->ZoomToSliderPosition(m_zoom->sliderPosition());
}

void ZRN_LensDialog::OnSpeedSlider(int action) {
    (void)action;
    ZRN_Camera* camera = CurrentCamera();
    if (!camera || !m_speed) return;
    QToolTip::hideText();
    // The slider's own range goes along so that the camera can scale the position; UpdateZoomSpeed
    // makes the reverse conversion with the same range.
    camera->SetZoomSpeed(m_speed->sliderPosition(), m_speed->minimum(), m_speed->maximum());
}

// Refreshes the digital box and the zoom text every time, but the slider only when full is set.
// OnCameraSetting clears full while the user is moving the slider.
void ZRN_LensDialog::UpdateZoom(ZRN_Camera* camera, bool zooming, bool full) {
    if (!camera) return;
    int32_t off = 100, on = 100, current = 100;
    camera->GetMaxDigitalZoomChoices(off, on);
    camera->GetMaxDigitalZoom(current);
    // Digital zoom counts as on when the current limit differs from the camera's off value.
    const bool digital = current != off;
    if (auto* box = GetDlgItemAs<QCheckBox>(kDigital)) box->setChecked(digital);
    if (full && m_zoom) {
        const int32_t optical = camera->GetMaxOpticalZoomSliderPosition();
        const QSignalBlocker block(m_zoom);
        // The range comes before the value because the slider clamps a value to its current range,
        // and a stale, smaller maximum would cut the new position. With digital zoom off the range
        // ends at the optical limit, which is also where the split is set.
        m_zoom->setRange(0, digital ? camera->GetMaxZoomSliderPosition() : optical);
        m_zoom->setPageStep(camera->GetZoomSliderStepsPerDoubling());
        m_zoom->setSingleStep(kLineSize);
        m_zoom->setValue(camera->GetZoomSliderPosition());
        m_zoom->SetSplit(optical, true);
    }
    // The camera gives zoom in hundredths: 250 is shown as "Zoom: 2.50x".
    const double factor = camera->GetZoom() / 100.0;
    SetDlgItemText(kZoomText, Format(zooming ? L"Zooming to %.2fx" : L"Zoom: %.2fx", factor));
}

void ZRN_LensDialog::UpdateZoomSpeed(ZRN_Camera* camera) {
    if (!camera || !m_speed) return;
    const QSignalBlocker block(m_speed);
    m_speed->setValue(camera->GetZoomSpeedScaled(m_speed->minimum(), m_speed->maximum()));
}

// Needs a camera; this method, UpdateAutoIris and UpdateWiper use the pointer untested, and their
// callers check it first.
void ZRN_LensDialog::UpdateAutoFocus(ZRN_Camera* camera) {
    ShowCameraCheck(kAutoFocus, camera->GetAutoFocusEnabled(), camera->GetAutoFocusStatus());
    const bool focus = camera->IsFeatureSupported(kFeatureFocus);
    EnableDlgItem(kFocusNear, focus);
    EnableDlgItem(kFocusFar, focus);
}

void ZRN_LensDialog::UpdateAutoIris(ZRN_Camera* camera) {
    ShowCameraCheck(kAutoIris, camera->GetAutoIrisEnabled(), camera->GetAutoIrisStatus());
    // The developer flag decides whether the iris controls are visible at all. ShowIrisRow, called
    // from UpdateWiper, makes or closes the gap for them.
    const bool flag = ZRN_Camera::IsDeveloperFlagSet(ZRN_IRIS_CONTROLS_FLAG);
    for (int32_t id : {kAutoIris, kIrisOpen, kIrisClose})
        if (QWidget* w = GetDlgItem(id)) w->setVisible(flag);
    const bool iris = flag && camera->IsFeatureSupported(kFeatureIris);
    EnableDlgItem(kIrisOpen, iris);
    EnableDlgItem(kIrisClose, iris);
}

void ZRN_LensDialog::ShowIrisRow(bool show) {
    // The shift is relative, so repeating it for the same state would move the rows a second time.
    if (show == !m_irisRowHidden) return;
    MoveAllControls(0, show ? m_rowOffset : -m_rowOffset, kWiper, 0);
    m_irisRowHidden = !show;
}

void ZRN_LensDialog::UpdateWiper(ZRN_Camera* camera) {
    // If the camera gives no state, -1 remains and the box is unticked.
    int32_t state = -1;
    camera->GetWiper(state);
    ShowIrisRow(ZRN_Camera::IsDeveloperFlagSet(ZRN_IRIS_CONTROLS_FLAG));
    if (auto* box = GetDlgItemAs<QCheckBox>(kWiper)) box->setChecked(state == 1);
    EnableDlgItem(kWiper, camera->IsFeatureSupported(kFeatureWiper));
}

// Also accepts null, which happens when the model or its camera is missing. The per-feature
// updates are then skipped, and all controls handled below except the speed slider are disabled.
void ZRN_LensDialog::UpdateControls(ZRN_Camera* camera) {
    if (camera) {
        UpdateZoom(camera, false, true);
        UpdateZoomSpeed(camera);
        UpdateAutoFocus(camera);
        UpdateAutoIris(camera);
        UpdateWiper(camera);
    }
    // Answers false without a camera, so the calls below need no null test of their own.
    auto has = [camera](int32_t feature) { return camera && camera->IsFeatureSupported(feature); };
    const bool zoom = has(kFeatureZoom), digital = has(kFeatureDigitalZoom);
    const bool flag = ZRN_Camera::IsDeveloperFlagSet(ZRN_IRIS_CONTROLS_FLAG);
    // The digital box and the plain zoom label are alternatives: the label shows only for a camera
    // without digital zoom, the box in all other cases.
    if (QWidget* box = GetDlgItem(kDigital)) box->setVisible(!camera || digital);
    if (QWidget* label = GetDlgItem(kZoomLabel)) label->setVisible(camera && !digital);
    EnableDlgItem(kDigital, digital && zoom);
    EnableDlgItem(kZoomLabel, zoom && !digital);
    for (int32_t id : {kZoomIn, kZoomOut, kZoomText, kZoomSlider}) EnableDlgItem(id, zoom);
    EnableDlgItem(kSpeed, true);
    EnableDlgItem(kAutoFocus, has(kFeatureAutoFocus));
    EnableDlgItem(kFocusNear, has(kFeatureFocus));
    EnableDlgItem(kFocusFar, has(kFeatureFocus));
    EnableDlgItem(kAutoIris, has(kFeatureAutoIris) && flag);
    EnableDlgItem(kIrisOpen, has(kFeatureIris));
    EnableDlgItem(kIrisClose, has(kFeatureIris));
    EnableDlgItem(kWiper, has(kFeatureWiper));
    // Repeated after UpdateZoom because that method doesn't run without a camera and ignores
    // feature support. Here both cases leave the box unticked.
    if (auto* box = GetDlgItemAs<QCheckBox>(kDigital)) {
        int32_t off = 100, on = 100, current = 100;
        if (camera) {
            camera->GetMaxDigitalZoomChoices(off, on);
            camera->GetMaxDigitalZoom(current);
        }
        box->setChecked(digital && current != off);
    }
}

void ZRN_LensDialog::AttachModel(ZRN_QuorrelModel* model) {
    ZRN_ModelViewDialog::AttachModel(model);
    UpdateControls(model ? model->GetCurrentCamera() : nullptr);
}

int32_t ZRN_LensDialog::OnCameraSetting(ZRN_ModelCameraSettingEvent& event) {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return 0;
    ZRN_CameraAxisState* axes = camera->GetAxisStates();
    // Without axis states the zoom counts as read.
    const ZRN_Status zoomRead = axes ? axes[ZRN_CameraParameters::ZRN_AXIS_ZOOM].m_readState.load() : ZRN_STATUS_OK;
    switch (event.m_settingId) {
        // A zoom report while the user is moving the slider changes only the box and the text. The
        // flag is dropped once the slider has lost focus, but this event still uses the old value,
        // so it is the next report that moves the slider. While the slider keeps focus, the flag
        // stays set.
        case 1: {
            const bool wasMoving = m_userMovingZoom;
            const bool zooming = m_userMovingZoom && zoomRead != ZRN_STATUS_OK;
            if (!m_zoom || !m_zoom->hasFocus()) m_userMovingZoom = false;
            UpdateZoom(camera, zooming, !wasMoving);
            break;
        }
        case 2:
        case 3:
            // During a pending zoom read the refresh is left out, since the position is not
            // settled yet.
            if (!IsPending(zoomRead)) UpdateZoom(camera, false, true);
            break;
        case 4:
            UpdateZoomSpeed(camera);
            break;
        case 5:
            UpdateAutoFocus(camera);
            break;
        case 7:
            UpdateAutoIris(camera);
            break;
        case 30:
            UpdateWiper(camera);
            break;
        default:
            break;
    }
    return 0;
}

int32_t ZRN_LensDialog::OnSetting(ZRN_ModelSettingEvent& event) {
    if (event.m_kind == 0) UpdateControls(CurrentCamera());
    return 0;
}

// Returns false for other controls and leaves their text alone. For the two sliders it returns
// true even without a camera, with an empty text.
bool ZRN_LensDialog::GetToolTipText(int32_t id, std::wstring& text) {
    if (id != kZoomSlider && id != kSpeed) return false;
    text.clear();
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return true;
    if (id == kZoomSlider) {
        const std::wstring label = String(140);
        text = Format(L"%ls %.2fx", camera->GetZoom() / 100.0, &label);
    } else {
        static constexpr int32_t levels[] = {545, 546, 544};
        // Splits zoom speeds from 0 to 65535 into thirds: 21845 gives level 0, 21846 gives 1 and
        // 43691 gives 2. The clamp below keeps values outside that range within the table.
        const int32_t level = static_cast<int32_t>(static_cast<int64_t>(camera->GetZoomSpeed()) * 3 / 65536);
        text = String(547) + L" " + String(levels[level < 0 ? 0 : level > 2 ? 2 : level]);
    }
    if (text.size() > kMaxTip) text.resize(kMaxTip);
    return true;
}
