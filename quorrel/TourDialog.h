#pragma once
#include <QSize>
#include <cstdint>
#include <vector>
#include "ModelViewDialog.h"
#include "camera/Camera.h"
#include "core/Status.h"
#include "widgets/ListCtrlEditChoice.h"

class ZRN_ComboBoxEnum;
class ZRN_ListCtrlEdit;
class ZRN_ListCtrlEditNotify;
class ZRN_ModelViewDialogToolBar;

// The "Tours" panel: a tour selector and a grid of the selected tour's steps (preset and dwell
// time) with in-place editors, and the commands that store the tour to the camera, start and stop
// it and delete its steps. The steps live in the model's per-camera record, so every view of the
// same camera edits the same steps.
class ZRN_TourDialog : public ZRN_ModelViewDialog {
public:
    static constexpr int32_t ZRN_IDD = 158;
    static constexpr int32_t ZRN_MAX_DWELL = 60;
    enum ZRN_eColumn : int32_t { ZRN_COL_STEP = 0, ZRN_COL_NUMBER = 1, ZRN_COL_NAME = 2, ZRN_COL_DWELL = 3 };

    explicit ZRN_TourDialog(QWidget* parent = nullptr);

    // Adds "Dialog_Tour" to the component registry.
    static ZRN_Status Register();

    bool OnInitDialog() override;
    QSize GetMinSize() override;
    void AttachModel(ZRN_QuorrelModel* model) override;
    int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent& event) override;
    int32_t OnSetting(ZRN_ModelSettingEvent& event) override;
    bool PreTranslateMessage(QObject* receiver, QEvent* event) override;

    void UpdateControls(ZRN_Camera* camera);
    void UpdateTours();
    void UpdateSteps(int32_t tour);
    ZRN_Status StartEditCell(int32_t column, int32_t row, const std::wstring* text = nullptr);
    ZRN_Status EditNextCell();
    // Status 105 with a box and the faulty cell open; 0 when every used step is complete.
    ZRN_Status ValidateSteps();
    ZRN_ListCtrlEdit* GetList() const { return m_list; }

private:
    ZRN_Camera* CurrentCamera() const;
    int32_t SelectedTour() const;
    ZRN_Camera::ZRN_stTourStep* Steps();
    void ShowStep(int32_t row);
    int OnStepCommitted(const ZRN_ListCtrlEditNotify& notify);
    void BindCommands();
    int32_t PresetColumn() const { return m_byNumber ? ZRN_COL_NUMBER : ZRN_COL_NAME; }

    ZRN_ComboBoxEnum* m_tours = nullptr;
    ZRN_ListCtrlEdit* m_list = nullptr;
    ZRN_ModelViewDialogToolBar* m_toolBar = nullptr;
    std::vector<ZRN_ListCtrlEditChoice> m_choices;
    int32_t m_stepCount = 0;
    bool m_byNumber = true;
    bool m_autoFill = false;
};
