#pragma once
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>
#include "KeyboardState.h"
#include "camera/CameraTestSupport.h"
#include "geometry/GeometryWnd.h"
#include "quorrel/ModelTestSupport.h"
#include "quorrel/QuorrelTestSupport.h"

namespace operatetest {

constexpr int32_t kPan = ZRN_CameraParameters::ZRN_AXIS_PAN;
constexpr int32_t kTilt = ZRN_CameraParameters::ZRN_AXIS_TILT;
constexpr int32_t kZoom = ZRN_CameraParameters::ZRN_AXIS_ZOOM;
constexpr int32_t kFocus = ZRN_CameraParameters::ZRN_AXIS_FOCUS;
constexpr int32_t kIris = ZRN_CameraParameters::ZRN_AXIS_IRIS;

inline uint32_t& HeldModifiers() {
    static uint32_t held = 0;
    return held;
}
inline uint32_t QueryHeld() { return HeldModifiers(); }

// A panel of class T in a shown top-level window, attached to the real model whose current
// camera records what the panel commands in its axis records.
template <class T>
class PanelFixture : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        HeldModifiers() = 0;
        ZRN_KeyboardState::SetQuery(&QueryHeld);
        m_camera = new RecordingCamera(CameraModel());
        m_camera->GetCameraParameters()->m_zoomTeleMagnification = 2300;
        ASSERT_EQ(ZRN_STATUS_OK, m_model->AddCamera(m_camera));
        m_window.resize(480, 240);
        m_panel = new Geometry::CGeometryWnd<T>(&m_window);
        ASSERT_EQ(ZRN_STATUS_OK, m_panel->Create(&m_window));
        m_panel->setGeometry(0, 0, 480, 240);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }
    void TearDown() override {
        m_panel->SetModel(nullptr, nullptr);
        delete m_panel;
        m_panel = nullptr;
        ZRN_KeyboardState::SetQuery(nullptr);
        ModelFixture::TearDown();
    }
    // The camera supports exactly the features given and becomes the model's current camera.
    void Attach(std::initializer_list<int32_t> features, bool withCamera = true) {
        for (int32_t f = 0; f < ZRN_Camera::ZRN_FEATURE_COUNT; ++f) m_camera->SetFeature(f, false);
        for (int32_t f : features) m_camera->SetFeature(f, true);
        // Through the model's own event: no camera, then the camera of the case.
        m_model->SetCurrentCamera(nullptr);
        if (!m_panel->GetModel()) m_panel->SetModel(m_model.get(), &m_controller);
        m_model->SetCurrentCamera(withCamera ? m_camera : nullptr);
        m_dispatcher.RunPending();
    }
    // The camera model the panel is shown with.
    virtual int32_t CameraModel() const { return 8; }
    template <class W = QWidget>
    W* Item(int32_t id) {
        return m_panel->template GetDlgItemAs<W>(id);
    }

    QApplication* m_app = ZrnTestApp();  // before the window
    QWidget m_window;
    T* m_panel = nullptr;
    RecordingCamera* m_camera = nullptr;  // owned by the model
};

// The panel's camera on the recording codec, opened: what the panel commands goes out as
// messages, which the test reads back from the codec's record.
template <class T>
class CodecPanelFixture : public PanelFixture<T> {
protected:
    void SetUp() override {
        cameratest::RegisterProtocols();
        cameratest::Recorder::Get().Reset();
        PanelFixture<T>::SetUp();
    }
    void TearDown() override {
        cameratest::Recorder::Get().ReleaseAll();
        PanelFixture<T>::TearDown();
        cameratest::Recorder::Get().Reset();
    }
    // The camera supports the features given, is opened on the codec with them and becomes the
    // model's current camera; the codec's record starts empty.
    void AttachOpened(std::initializer_list<int32_t> features) {
        this->Attach(features);
        this->m_camera->SetProtocol(cameratest::kRecordingProtocol);
        ASSERT_EQ(ZRN_STATUS_OK, this->m_camera->SetModelType(this->CameraModel()));
        ASSERT_EQ(ZRN_STATUS_OK, this->m_camera->ProcessPending());
        ASSERT_TRUE(Settle([this] { return this->m_camera->IsReadingFinished(); }));
        this->Attach(features);  // shown again, with what the camera read
        ASSERT_TRUE(Settle());
        cameratest::Recorder::Get().ClearSends();
    }
    // Waits until the camera has nothing in flight (and the condition holds), running what the
    // camera's reports posted to the panel's thread.
    bool Settle(const std::function<bool()>& also = nullptr) {
        return cameratest::WaitUntil([&] {
            this->m_dispatcher.RunPending();
            return !this->m_camera->IsBusy() && this->m_camera->GetChildCount() == 0 && (!also || also());
        });
    }
    static std::vector<cameratest::Sent> SentWithId(uint32_t id) {
        std::vector<cameratest::Sent> out;
        for (const cameratest::Sent& s : cameratest::Recorder::Get().Sends())
            if (s.id == id) out.push_back(s);
        return out;
    }
};

}  // namespace operatetest
