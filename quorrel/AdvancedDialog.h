#pragma once
#include <QSize>
#include <cstdint>
#include <vector>
#include "ModelViewDialog.h"
#include "camera/Camera.h"
#include "core/Status.h"

class ZRN_ComboBoxEnum;
class ZRN_ModelViewDialogToolBar;

// The "Advanced" panel: white balance with manual red and blue gain and a one-shot balance, image
// stabilisation and its use during pan/tilt, the maximum digital zoom, the IR type, the video
// output and format, camera power, the camera's protocol, the camera's on-screen menu with its
// keys, camera pass-through, and the block camera's own presets with their toolbar.
class ZRN_AdvancedDialog : public ZRN_ModelViewDialog {
public:
    static constexpr int32_t ZRN_IDD = 134;

    explicit ZRN_AdvancedDialog(QWidget* parent = nullptr);

    // Adds "Dialog_Advanced" to the component registry.
    static ZRN_Status Register();

    bool OnInitDialog() override;
    QSize GetMinSize() override;
    QSize GetMaxSize() override;
    void AttachModel(ZRN_QuorrelModel* model) override;
    int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent& event) override;
    int32_t OnSetting(ZRN_ModelSettingEvent& event) override;

    void UpdateControls(ZRN_Camera* camera);
    void UpdateWhiteBalance(ZRN_Camera* camera);
    void UpdateWhiteBalanceButtons();
    void UpdateVideo(ZRN_Camera* camera);
    void UpdateCameraPresets(ZRN_Camera* camera);

private:
    ZRN_Camera* CurrentCamera() const;
    ZRN_ComboBoxEnum* List(int32_t id) const;
    void OnListChosen(int32_t id);
    void OnProtocolChosen();
    void ShowIrType(ZRN_Camera* camera);
    void ShowPower(ZRN_Camera* camera);
    void FillProtocols(ZRN_Camera* camera);

    ZRN_ModelViewDialogToolBar* m_toolBar = nullptr;
    std::vector<ZRN_Camera::ZRN_stWhiteBalanceMode> m_whiteBalanceModes;
    std::vector<int32_t> m_videoFormats;
    std::vector<int32_t> m_eisModes;
};
