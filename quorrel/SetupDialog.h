#pragma once
#include <QSize>
#include <cstdint>
#include <string>
#include <vector>
#include "ModelViewDialog.h"
#include "camera/Camera.h"
#include "core/Status.h"

class ZRN_ComboBoxEnum;
class ZRN_ModelViewComboBoxEx;
class ZRN_ModelViewDialogToolBar;

// The "Position Setup" panel: presets (go to, save, names), sectors and privacy zones (limits,
// enable, names, delete), the azimuth/elevation and direction displays, the ID text lines and
// the maintenance mode of the current camera. Names typed into the editable lists stay in the
// panel until their store command sends them.
class ZRN_SetupDialog : public ZRN_ModelViewDialog {
public:
    static constexpr int32_t ZRN_IDD = 157;
    static constexpr int32_t ZRN_ZONE_SECTOR = 0x10000;
    static constexpr int32_t ZRN_ZONE_PRIVACY = 0x20000;

    explicit ZRN_SetupDialog(QWidget* parent = nullptr);

    // Adds "Dialog_Setup" to the component registry.
    static ZRN_Status Register();

    bool OnInitDialog() override;
    QSize GetMinSize() override;
    QSize GetMaxSize() override;
    void AttachModel(ZRN_QuorrelModel* model) override;
    int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent& event) override;
    int32_t OnSetting(ZRN_ModelSettingEvent& event) override;

    void UpdateControls(ZRN_Camera* camera);
    void UpdatePresets(bool keepSelection);
    void UpdateZones();
    void UpdateIdLines();
    void UpdateMaintenanceMode();
    void UpdateLabelModes();
    ZRN_ModelViewDialogToolBar* GetToolBar(int32_t index) const { return m_toolBars[index]; }

private:
    ZRN_Camera* CurrentCamera() const;
    ZRN_ModelViewDialogToolBar* CreateToolBar(int32_t resource, int32_t controlId, int32_t belowId, int32_t listId,
                                              int32_t firstMovedId);
    void BindCommands();
    void OnPresetSelected();
    void OnZoneSelected();
    void OnEdited(int32_t listId, const QString& text);
    int32_t SelectedPreset() const;
    int32_t SelectedZoneData() const;
    int32_t SelectedIdLine() const;
    bool SelectedIdRecord(ZRN_Camera::ZRN_stIdLineInfo*& record);

    void StorePresetName();
    void RestorePresetName();
    void ToggleZone();
    void StoreZoneName();

    ZRN_ModelViewComboBoxEx* m_presets = nullptr;
    ZRN_ModelViewComboBoxEx* m_zones = nullptr;
    ZRN_ModelViewComboBoxEx* m_idLines = nullptr;
    ZRN_ComboBoxEnum* m_positionLabel = nullptr;
    ZRN_ComboBoxEnum* m_directionLabel = nullptr;
    ZRN_ModelViewDialogToolBar* m_toolBars[4] = {};
    std::vector<std::wstring> m_presetNames;
    std::vector<std::wstring> m_zoneNames;
    std::vector<ZRN_Camera::ZRN_stIdLineInfo> m_idRecords;
    bool m_filling = false;
    int32_t m_extraHeight = 0;
};
