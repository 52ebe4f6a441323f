#include <QKeyEvent>
#include "FrameTestSupport.h"
#include "TourPresetBar.h"
#include "app/ModelCameraSettingEvent.h"
#include "widgets/ComboBoxEnum.h"

namespace {
// A camera of the maker's line that keeps presets but no tours.
class PresetOnlyCamera : public ZRN_CameraCorvane {
public:
    PresetOnlyCamera() : ZRN_CameraCorvane(0) {}
    bool IsFeatureSupported(int32_t feature) override {
        if (feature == ZRN_TourPresetBar::ZRN_FEATURE_TOURS) return false;
        if (feature == ZRN_TourPresetBar::ZRN_FEATURE_PRESETS) return true;
        return ZRN_CameraCorvane::IsFeatureSupported(feature);
    }
};
}  // namespace

class TourPresetBarGui : public FrameFixture {};

TEST_F(TourPresetBarGui, ListsFollowTheCameraAndEnterGoesToThePreset) {
    ZRN_DeviceProperties::InstallFactory();
    auto* camera = new PresetOnlyCamera();
    ZRN_IDeviceProperties::SetFactory(nullptr);
    m_cameras.push_back(camera);
    ASSERT_EQ(camera->SetPresetCount(4), ZRN_STATUS_OK);
    // The camera is never opened: names are kept although nothing is sent.
    camera->SetPresetName(1, L"Gate");
    ASSERT_EQ(m_model->AddCamera(camera), ZRN_STATUS_OK);
    ASSERT_EQ(m_model->SetCurrentCamera(camera), ZRN_STATUS_OK);
    ZRN_TourPresetBar* bar = m_frame->GetTourPresetBar();
    ZRN_ComboBoxEnum* tours = bar->GetTourList();
    ZRN_ComboBoxEnum* presets = bar->GetPresetList();
    EXPECT_FALSE(tours->isEnabled());
    EXPECT_EQ(tours->count(), 0);
    ASSERT_TRUE(presets->isEnabled());
    ASSERT_EQ(presets->count(), 4);
    EXPECT_EQ(presets->itemText(0), QStringLiteral("Preset 1"));
    EXPECT_EQ(presets->itemText(1), QStringLiteral("Gate"));

    // The user's choice reaches the model; a rename keeps it.
    presets->setCurrentIndex(2);
    int32_t selected = -1;
    ASSERT_EQ(m_controller.GetSelectedPreset(camera, selected), ZRN_STATUS_OK);
    EXPECT_EQ(selected, 2);
    camera->SetPresetName(0, L"Door");
    ZRN_ModelCameraSettingEvent renamed;
    renamed.m_camera = camera;
    renamed.m_settingId = 23;
    m_model->GetCameraEventSource()->Fire(renamed, nullptr);
    EXPECT_EQ(presets->currentIndex(), 2);
    EXPECT_EQ(presets->itemText(0), QStringLiteral("Door"));

    // A selection made elsewhere is shown here.
    ASSERT_EQ(m_controller.SelectPreset(camera, 3, nullptr), ZRN_STATUS_OK);
    EXPECT_EQ(presets->currentIndex(), 3);

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(presets, &enter);
    EXPECT_EQ(camera->GetLastGotoPreset(), 3);
}
