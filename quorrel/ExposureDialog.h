#pragma once
#include <QSize>
#include <cstdint>
#include <string>
#include <vector>
#include "ModelViewDialog.h"
#include "camera/Camera.h"
#include "core/Status.h"

class ZRN_ComboBoxEnum;
class ZRN_ModelViewSlider;

// The "Exposure" panel: exposure mode, shutter speed, slow shutter, day/night mode, defog and
// wide dynamic range, and the iris, gain, maximum AGC and brightness levels as sliders with their
// values. A value a list does not hold shows as a placeholder at the top (item data -1) until the
// user's next choice; a slider being dragged is not moved by reports.
class ZRN_ExposureDialog : public ZRN_ModelViewDialog {
public:
    static constexpr int32_t ZRN_IDD = 478;

    explicit ZRN_ExposureDialog(QWidget* parent = nullptr);

    // Adds "Dialog_Exposure" to the component registry.
    static ZRN_Status Register();

    bool OnInitDialog() override;
    QSize GetMinSize() override;
    QSize GetMaxSize() override;
    void AttachModel(ZRN_QuorrelModel* model) override;
    int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent& event) override;
    int32_t OnSetting(ZRN_ModelSettingEvent& event) override;
    bool GetToolTipText(int32_t id, std::wstring& text) override;

    void UpdateControls(ZRN_Camera* camera);

private:
    ZRN_Camera* CurrentCamera() const;
    ZRN_ComboBoxEnum* List(int32_t id) const;
    ZRN_ModelViewSlider* Slider(int32_t id) const;
    void OnListChosen(int32_t id);
    void OnSlider(int32_t id);
    void ShowExposureMode(ZRN_Camera* camera);
    void ShowShutter(ZRN_Camera* camera);
    void ShowDayNight(ZRN_Camera* camera);
    void ShowSlowShutter(ZRN_Camera* camera);
    void ShowCheck(int32_t id, int32_t mode, ZRN_Status status);
    void ShowLevel(int32_t sliderId, int32_t textId, int32_t value, ZRN_Status status);
    void ShowMaxAgc(ZRN_Camera* camera);
    void ShowDefog(ZRN_Camera* camera);
    void ShowWideDynamicRange(ZRN_Camera* camera);
    void ShowBrightness(ZRN_Camera* camera);
    void ShowIris(ZRN_Camera* camera);
    void ShowGain(ZRN_Camera* camera);

    std::vector<ZRN_Camera::ZRN_stExposureMode> m_modes;
    std::vector<int32_t> m_slowShutters;
};
