#pragma once
#include <QSize>
#include <cstdint>
#include "ModelViewDialog.h"
#include "core/Status.h"

class ZRN_Camera;
class ZRN_PanTiltWindow;
class ZRN_ZoomButton;
class QCheckBox;

// The "Pan/Tilt Joystick" panel: the joystick pad, zoom-out and zoom-in buttons held to zoom,
// the on-screen-menu check box and five keys laid out as a cross that nudge the camera one step
// or, in on-screen-menu mode, navigate the camera's menu. Every command goes to the model's
// current camera of the moment.
class ZRN_PanTiltDialog : public ZRN_ModelViewDialog {
public:
    static constexpr int32_t ZRN_IDD = 131;
    static constexpr int32_t ZRN_NUDGE = 182;

    explicit ZRN_PanTiltDialog(QWidget* parent = nullptr);

    // Adds "Dialog_PanTiltJoystick" to the component registry.
    static ZRN_Status Register();

    bool OnInitDialog() override;
    QSize GetMinSize() override { return GetInitialSize(); }
    void AttachModel(ZRN_QuorrelModel* model) override;
    int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent& event) override;
    int32_t OnSetting(ZRN_ModelSettingEvent& event) override;

    void UpdateControls(ZRN_Camera* camera);
    ZRN_PanTiltWindow* GetPad() const { return m_pad; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZRN_Camera* CurrentCamera() const;
    void PlacePad();
    void OnZoom(bool in, bool press);
    void OnKey(int32_t id);
    void OnMenuClicked();

    ZRN_PanTiltWindow* m_pad = nullptr;
};
