#pragma once
#include <QFont>
#include "BaseToolBar.h"

class ZRN_Camera;
class ZRN_ComboBoxEnum;

// The main frame's "Tour/Preset" bar: Start Tour, Stop Tour and the tour list, Go To Preset and
// the preset list of the current camera. The lists show the model's selected tour and preset
// and set them; Enter in a list starts the tour or moves to the preset.
class ZRN_TourPresetBar : public ZRN_BaseToolBar {
public:
    static constexpr int32_t ZRN_IDR_TOURPRESET = 247;
    static constexpr int32_t ZRN_ID_START_TOUR = 33138;
    static constexpr int32_t ZRN_ID_STOP_TOUR = 33139;
    static constexpr int32_t ZRN_ID_GOTO_PRESET = 33127;
    static constexpr int32_t ZRN_ID_TOUR_LIST = 33178;
    static constexpr int32_t ZRN_ID_PRESET_LIST = 33183;
    static constexpr int32_t ZRN_FEATURE_PRESETS = 12;
    static constexpr int32_t ZRN_FEATURE_TOURS = 13;

    explicit ZRN_TourPresetBar(QWidget* parent = nullptr);
    // Loads the buttons and places the two lists; false when that fails.
    bool Create(QWidget* parent, int32_t id);

    void UpdateTours(bool keepSelection);
    void UpdatePresets(bool keepSelection);
    void UpdateControls();

    void AttachModel(ZRN_QuorrelModel* model) override;
    int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent& event) override;
    int32_t OnSetting(ZRN_ModelSettingEvent& event) override;

    ZRN_ComboBoxEnum* GetTourList() const { return m_tours; }
    ZRN_ComboBoxEnum* GetPresetList() const { return m_presets; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ZRN_Camera* CurrentCamera() const;
    void OnTourChanged();
    void OnPresetChanged();
    void PlaceList(int32_t id, ZRN_ComboBoxEnum* list, int32_t widthChars);

    ZRN_ComboBoxEnum* m_tours = nullptr;
    ZRN_ComboBoxEnum* m_presets = nullptr;
    QFont m_listFont;
    bool m_filling = false;
};
