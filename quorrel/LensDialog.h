#pragma once
#include <cstdint>
#include <string>
#include "ModelViewDialog.h"
#include "core/Status.h"

class ZRN_Camera;
class ZRN_MultiPartSlider;
class ZRN_ModelViewSlider;

// The "Lens" panel: zoom, focus and iris buttons that act while held, the zoom position on a
// logarithmic slider split into an optical and a digital part, the zoom speed, the zoom factor
// as text, and check boxes for digital zoom, auto focus, auto iris and the wiper. The iris row
// shows only while the developer flag of the iris controls is set; the wiper row takes its place
// otherwise.
class ZRN_LensDialog : public ZRN_ModelViewDialog {
public:
    static constexpr int32_t ZRN_IDD = 154;
    static constexpr uint32_t ZRN_IRIS_CONTROLS_FLAG = 2;

    explicit ZRN_LensDialog(QWidget* parent = nullptr);

    // Adds "Dialog_Lens" to the component registry.
    static ZRN_Status Register();

    bool OnInitDialog() override;
    // The recorded initial size, less the iris row while it is hidden.
    QSize GetMinSize() override;
    void AttachModel(ZRN_QuorrelModel* model) override;
    int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent& event) override;
    int32_t OnSetting(ZRN_ModelSettingEvent& event) override;
    bool GetToolTipText(int32_t id, std::wstring& text) override;

    void UpdateControls(ZRN_Camera* camera);
    void UpdateZoom(ZRN_Camera* camera, bool zooming, bool full);
    bool IsIrisRowHidden() const { return m_irisRowHidden; }

private:
    ZRN_Camera* CurrentCamera() const;
    void UpdateZoomSpeed(ZRN_Camera* camera);
    void UpdateAutoFocus(ZRN_Camera* camera);
    void UpdateAutoIris(ZRN_Camera* camera);
    void UpdateWiper(ZRN_Camera* camera);
    void ShowIrisRow(bool show);
    void OnHeld(int32_t id, bool press);
    void OnCheck(int32_t id);
    void OnZoomSlider(int action);
    void OnSpeedSlider(int action);

    ZRN_MultiPartSlider* m_zoom = nullptr;
    ZRN_ModelViewSlider* m_speed = nullptr;
    bool m_userMovingZoom = false;
    bool m_irisRowHidden = false;
    int32_t m_rowOffset = 0;
};
