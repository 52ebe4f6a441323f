/*
 * Drives pan, tilt, zoom and the on-screen menu of the current camera from a pad, arrow keys and
 * zoom buttons. The controls start disabled, and UpdateControls enables them by the features the
 * camera supports, on attaching and on setting events of kind 0. The pad holds the menu mode that
 * OnKey and OnZoom consult to choose between moving an axis and sending a menu command. That mode
 * is set by a click on the box or by the camera's setting event, which keeps the box and the pad
 * in agreement.
 */
#include "PanTiltDialog.h"
#include <QCheckBox>
#include <algorithm>
#include "ComponentHost.h"
#include "ComponentModelViewDialogT.h"
#include "PanTiltWindow.h"
#include "QuorrelModel.h"
#include "app/ModelCameraSettingEvent.h"
#include "app/ModelSettingEvent.h"
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "widgets/ZoomButton.h"

namespace {
enum : int32_t {
    kZoomIn = 1028,
    kZoomOut = 1029,
    kPad = 1010,
    kMenu = 1241,
    kLeft = 1237,
    kRight = 1238,
    kUp = 1239,
    kDown = 1240,
    kEnter = 1120,
};
enum : int32_t { kMenuLeft = 0, kMenuRight = 1, kMenuUp = 2, kMenuDown = 3, kMenuEnter = 4 };
constexpr int32_t kFeatureZoom = 0;
constexpr int32_t kFeaturePan = 6;
constexpr int32_t kFeatureTilt = 7;
constexpr int32_t kFeatureMenu = 39;
constexpr int32_t kSettingMenu = 31;
constexpr int32_t kPadGap = 4;
constexpr int32_t kBorder = 1;  // the width of a window border

struct ButtonImage {
    int32_t id;
    int32_t bitmap;
    bool hold;
};
// Only the zoom buttons set hold: they act on press and again on release, whereas the other keys
// act once per click.
constexpr ButtonImage kButtons[] = {
    {kZoomOut, 134, true}, {kZoomIn, 133, true},  {kLeft, 249, false}, {kRight, 250, false},
    {kUp, 252, false},     {kDown, 251, false},   {kEnter, 431, false},
};

bool IsPending(ZRN_Status status) {
    return status == ZRN_STATUS_COM_READ_STATUS_NOT_READ || status == ZRN_STATUS_COM_READ_STATUS_DELAYED;
}
}  // namespace

ZRN_PanTiltDialog::ZRN_PanTiltDialog(QWidget* parent) : ZRN_ModelViewDialog(ZRN_IDD, parent) {
    // The creators give the template's controls their special classes, which the casts in
    // OnInitDialog rely on. m_pad stays null until its creator has run, hence the null tests
    // elsewhere.
    SetControlCreator(kPad, [this](const ZRN_DialogControl&, QWidget* p) {
        m_pad = new ZRN_PanTiltWindow(p);
        return static_cast<QWidget*>(m_pad);
    });
    for (const ButtonImage& b : kButtons)
        SetControlCreator(b.id, [](const ZRN_DialogControl&, QWidget* p) { return new ZRN_ZoomButton(p); });
}

ZRN_Status ZRN_PanTiltDialog::Register() {
    return ZRN_ComponentHost::RegisterComponent(
        {L"Dialog_PanTiltJoystick", 130, &ZRN_ComponentModelViewDialogT<ZRN_PanTiltDialog>::CreateComponent});
}

ZRN_Camera* ZRN_PanTiltDialog::CurrentCamera() const {
    ZRN_QuorrelModel* model = GetModel();
    return model ? model->GetCurrentCamera() : nullptr;
}

bool ZRN_PanTiltDialog::OnInitDialog() {
    ZRN_ModelViewDialog::OnInitDialog();
    // Nothing can be operated until UpdateControls has seen which features the camera supports.
    EnableChildWindows(false);

    // The keys become a cross around the centre key, from the left key's place.
    if (QWidget* left = GetDlgItem(kLeft)) {
        // The left key gives the size and the origin for all the others. At (10, 50) with 20 x 20
        // and a border of 1, up goes to (31, 29), right to (52, 50), down to (31, 71) and enter to
        // (31, 50).
        const int32_t b = kBorder;
        const QRect r = left->geometry();
        const int32_t w = r.width(), h = r.height(), l = r.left(), t = r.top();
        auto place = [&](int32_t id, int32_t x, int32_t y) {
            if (QWidget* key = GetDlgItem(id)) key->setGeometry(x, y, w, h);
        };
        place(kUp, l + w + b, t - h - b);
        place(kRight, l + 2 * (w + b), t);
        place(kDown, l + w + b, t + h + b);
        place(kEnter, l + w + b, t);
    }
    for (const ButtonImage& b : kButtons) {
        if (auto* button = qobject_cast<ZRN_ZoomButton*>(GetDlgItem(b.id))) {
            button->LoadButtonBitmap(b.bitmap, b.hold);
            AddToolTip(button);
        }
    }
    AddToolTip(GetDlgItem(kMenu));

    auto press = [this](int32_t id, bool in) {
        if (auto* button = qobject_cast<ZRN_ZoomButton*>(GetDlgItem(id))) {
            connect(button, &ZRN_ZoomButton::pressed, this, [this, in] { OnZoom(in, true); });
            connect(button, &ZRN_ZoomButton::released, this, [this, in] { OnZoom(in, false); });
        }
    };
    press(kZoomIn, true);
    press(kZoomOut, false);
    for (int32_t id : {kLeft, kRight, kUp, kDown, kEnter}) {
        if (auto* button = qobject_cast<ZRN_ZoomButton*>(GetDlgItem(id)))
            connect(button, &ZRN_ZoomButton::clicked, this, [this, id] { OnKey(id); });
    }
    if (auto* box = GetDlgItemAs<QCheckBox>(kMenu))
        connect(box, &QCheckBox::clicked, this, [this] { OnMenuClicked(); });
    // The pad is placed last because PlacePad measures the controls, whose cross has only now been
    // laid out.
    PlacePad();
    return true;
}

void ZRN_PanTiltDialog::resizeEvent(QResizeEvent* event) {
    ZRN_ModelViewDialog::resizeEvent(event);
    PlacePad();
}

void ZRN_PanTiltDialog::PlacePad() {
    if (!m_pad) return;
    // Right of every control beside it: the keys, the zoom buttons and the on-screen-menu box.
    int32_t edge = 0;
    for (QWidget* control : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control != m_pad && !control->isWindow() && control->isVisibleTo(this))
            edge = std::max<int32_t>(edge, control->geometry().right() + 1);
    }
    edge += kPadGap;
    // The pad is the largest square that fits, centred in the space right of the edge. For a 300 x
    // 100 panel and an edge of 104, the side is 100 and the left is (300 - 104 - 100) / 2 + 104 =
    // 152. With no room left, the side is held at 0 instead of going negative.
    const int32_t side = std::max(0, std::min(height(), width() - edge));
    m_pad->setGeometry((width() - edge - side) / 2 + edge, 0, side, side);
    m_pad->update();
}

void ZRN_PanTiltDialog::OnZoom(bool in, bool press) {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return;
    // The release is handled before the menu test, so a zoom begun before menu mode came on still
    // gets its release call.
    if (!press) {
        camera->MoveAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM, 1, 0, 0);
        return;
    }
    // In menu mode the zoom-in button doubles as the enter key; zoom-out goes on moving the zoom
    // axis.
    if (in && m_pad && m_pad->IsOnScreenMenuMode()) {
        camera->SendOnScreenMenuCommand(kMenuEnter);
        return;
    }
    const int32_t speed = camera->GetZoomSpeed();
    camera->MoveAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM, 4, in ? speed : -speed, 0);
}

void ZRN_PanTiltDialog::OnKey(int32_t id) {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return;
    // The enter key counts as a menu command in either mode, which also keeps its placeholder axis
    // of -1 from reaching MoveAxis.
    const bool menu = id == kEnter || (m_pad && m_pad->IsOnScreenMenuMode());
    struct Key {
        int32_t id, command, axis, step;
    };
    static constexpr Key keys[] = {
        {kLeft, kMenuLeft, ZRN_CameraParameters::ZRN_AXIS_PAN, -ZRN_NUDGE},
        {kRight, kMenuRight, ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_NUDGE},
        {kUp, kMenuUp, ZRN_CameraParameters::ZRN_AXIS_TILT, ZRN_NUDGE},
        {kDown, kMenuDown, ZRN_CameraParameters::ZRN_AXIS_TILT, -ZRN_NUDGE},
        {kEnter, kMenuEnter, -1, 0},
    };
    for (const Key& key : keys) {
        if (key.id != id) continue;
        if (menu)
            camera->SendOnScreenMenuCommand(key.command);
        else
            camera->MoveAxis(key.axis, 5, 0, key.step);
    }
}

void ZRN_PanTiltDialog::OnMenuClicked() {
    ZRN_Camera* camera = CurrentCamera();
    auto* box = GetDlgItemAs<QCheckBox>(kMenu);
    if (!camera || !box) return;
    // Qt has already toggled the box when clicked is emitted, so its state is the one the user
    // wants.
    const bool on = box->isChecked();
    camera->SetOnScreenMenu(on ? 1 : 0);
    if (m_pad) m_pad->SetOnScreenMenuMode(on, true);
}

void ZRN_PanTiltDialog::UpdateControls(ZRN_Camera* camera) {
    if (m_pad) m_pad->AttachCamera(camera);
    // Without a camera all three flags are false, and every control set below is disabled.
    const bool panTilt = camera && (camera->IsFeatureSupported(kFeaturePan) || camera->IsFeatureSupported(kFeatureTilt));
    const bool zoom = camera && camera->IsFeatureSupported(kFeatureZoom);
    const bool menu = camera && camera->IsFeatureSupported(kFeatureMenu);
    EnableControl(m_pad, panTilt);
    for (int32_t id : {kLeft, kRight, kUp, kDown}) EnableDlgItem(id, panTilt);
    EnableDlgItem(kZoomIn, zoom);
    EnableDlgItem(kZoomOut, zoom);
    EnableDlgItem(kMenu, menu);
    EnableDlgItem(kEnter, menu);
    if (auto* box = GetDlgItemAs<QCheckBox>(kMenu)) {
        int32_t shown = 0;
        if (menu) camera->GetOnScreenMenu(shown);
        // setChecked does not emit clicked, so showing the camera's state does not send it back as
        // a command.
        box->setChecked(menu && shown == 1);
    }
    if (m_pad) m_pad->update();
}

void ZRN_PanTiltDialog::AttachModel(ZRN_QuorrelModel* model) {
    ZRN_ModelViewDialog::AttachModel(model);
    // The controls are set at once, since the current camera may have been there before the panel
    // subscribed.
    UpdateControls(model ? model->GetCurrentCamera() : nullptr);
}

int32_t ZRN_PanTiltDialog::OnCameraSetting(ZRN_ModelCameraSettingEvent& event) {
    if (event.m_settingId != kSettingMenu) return 0;
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return 0;
    int32_t shown = 0;
    const ZRN_Status st = camera->GetOnScreenMenu(shown);
    // While the read is pending, the box and the pad keep what they show, such as a click the
    // camera has not yet confirmed.
    if (IsPending(st)) return 0;
    if (auto* box = GetDlgItemAs<QCheckBox>(kMenu)) box->setChecked(shown == 1);
    if (m_pad) m_pad->SetOnScreenMenuMode(shown == 1, true);
    return 0;
}

int32_t ZRN_PanTiltDialog::OnSetting(ZRN_ModelSettingEvent& event) {
    if (event.m_kind == 0) UpdateControls(CurrentCamera());
    return 0;
}
