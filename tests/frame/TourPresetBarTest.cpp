#include <chrono>
#include <thread>
#include <QKeyEvent>
#include "FrameTestSupport.h"
#include "TourPresetBar.h"
#include "app/ModelCameraSettingEvent.h"
#include "pelcod/PelcoDCameraHarness.h"
#include "support/PeerProcess.h"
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

// The bar on a real line: a camera object on a socat pty pair with a far camera that reads the
// frames, made the model's current camera. Enter in the preset list puts the go-to on the wire.
class TourPresetBarLinePeer : public FrameFixture {};

TEST_F(TourPresetBarLinePeer, EnterPutsTheGotoOfTheChosenPresetOnTheLine) {
    SocatPtyPair pair;
    pelcodtest::FarCamera far;
    ASSERT_TRUE(pair.Start());
    ASSERT_TRUE(far.StartSerial(pair.B()));
    ZRN_MessagePelcoD::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    auto* camera = new pelcodtest::PelcoDCamera();
    camera->AddFeatures({ZRN_TourPresetBar::ZRN_FEATURE_PRESETS});
    ZRN_Address address;
    ASSERT_EQ(address.Parse(pair.WideA()), ZRN_STATUS_OK);
    address.SetBaudRate(9600);
    address.SetByteSize(8);
    address.SetParity(0);
    address.SetStopBits(0);
    address.SetDeviceId(1);
    auto* transport = new ZRN_TransportSerial;
    ASSERT_EQ(camera->SetAddressAndTransport(transport, address), ZRN_STATUS_OK);
    transport->Start();
    // The camera as it is once opened: nothing left to read, so it sends only what it is asked.
    ZRN_CameraParameters* params = camera->GetCameraParameters();
    params->m_modelToRead = false;
    params->m_defaultsToRead = false;
    params->m_modelType = camera->GetModelType();
    camera->GetDeviceProperties()->SetLoaded(1);
    camera->ResetState(ZRN_STATUS_OK);
    camera->ProcessPending();
    ASSERT_EQ(camera->SetPresetCount(8), ZRN_STATUS_OK);
    ASSERT_EQ(m_model->AddCamera(camera), ZRN_STATUS_OK);
    m_cameras.push_back(camera);
    ASSERT_EQ(m_model->SetCurrentCamera(camera), ZRN_STATUS_OK);
    Settle();

    ZRN_ComboBoxEnum* presets = m_frame->GetTourPresetBar()->GetPresetList();
    ASSERT_TRUE(presets->isEnabled());
    ASSERT_EQ(presets->count(), 8);
    const struct {
        int index;
        std::vector<uint8_t> frame;  // address 1, command 0x07, preset number (one-based), checksum
    } cases[] = {
        {4, {0xFF, 0x01, 0x00, 0x07, 0x00, 0x05, 0x0D}},
        {0, {0xFF, 0x01, 0x00, 0x07, 0x00, 0x01, 0x09}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        far.ClearReadings();
        presets->setCurrentIndex(c.index);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(presets, &enter);
        // The go-to is one frame among whatever else the camera sends meanwhile.
        bool seen = false;
        for (size_t n = 1; !seen && far.WaitFrames(n); ++n) seen = far.Frames()[n - 1] == c.frame;
        EXPECT_TRUE(seen);
        // The far camera takes the frame in before it acts on it.
        for (int wait = 0; wait < 500 && far.LastPreset() != c.index + 1; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(far.LastPreset(), c.index + 1);
    }
    m_model->SetCurrentCamera(nullptr);
    camera->Close();
    pelcodtest::DrainWorker();
}
