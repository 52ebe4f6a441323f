// The model's video pipelines: the GStreamer RTSP server's stream through the model's pipeline
// into the camera's scene, and the controller stopping and restarting it around a transfer.
#include <chrono>
#include <thread>
#include "ModelTestSupport.h"
#include "QuorrelTestSupport.h"
#include "VideoSceneEdit.h"
#include "rtsp/PipedPeerProcess.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "properties/DevicePropertiesVideo.h"
#include "properties/DevicePropertiesVideoOverlay.h"
#include "video/PixelFormat.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoOutput.h"
#include "video/VideoPipeline.h"
#include "video/VideoSourceRTSP.h"

namespace {

// A camera of the maker's line whose video is the server's stream.
class StreamCamera : public ZRN_CameraCorvane {
public:
    explicit StreamCamera(std::string url) : ZRN_CameraCorvane(0), m_url(std::move(url)) {}
    // The source reaches the caller's reference after Connect has succeeded. When Connect fails,
    // the half-made source is deleted here, the reference keeps its old value, and the status
    // tells the caller why there is no video.
    ZRN_Status CreateVideoSource(ZRN_VideoComponent*& source) override {
        auto* rtsp = new ZRN_VideoSourceRTSP(reinterpret_cast<uintptr_t>(this));
        ZRN_Status st = rtsp->Connect(m_url.c_str(), nullptr, nullptr, 0, 5, false);
        if (st != ZRN_STATUS_OK) {
            delete rtsp;
            return st;
        }
        source = rtsp;
        return ZRN_STATUS_OK;
    }

private:
    std::string m_url;
};

class ModelVideo : public ModelFixture {
protected:
    // Hides the fixture's WaitFor. This one runs the work posted to the dispatcher and then sleeps
    // 20 ms, without turning Qt's event loop as Pump does. The last call of done after the
    // deadline counts a condition that came true during the final sleep.
    bool WaitFor(const std::function<bool()>& done, int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            m_dispatcher.RunPending();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }
    // The model's status is dropped, so -1 is what a caller sees when the model writes no state at
    // all.
    int32_t VideoState(ZRN_Camera* camera) {
        int32_t state = -1;
        m_model->GetCameraVideoState(camera, state);
        return state;
    }
};

// Adds nothing to the fixture. It gives the test that starts a server process its own suite name,
// which a test filter can pick or leave out.
class ModelVideoPeer : public ModelVideo {};

}  // namespace

TEST_F(ModelVideo, ACameraWithoutVideoGivesNoPipeline) {
    RecordingCamera camera;
    ZRN_VideoPipeline* pipeline = nullptr;
    EXPECT_EQ(m_model->CreateVideoPipeline(&camera, nullptr, nullptr, pipeline), ZRN_STATUS_VIDEO_NOT_AVAILABLE);
    EXPECT_EQ(pipeline, nullptr);
    EXPECT_TRUE(m_model->GetPipelineList().empty());

    // This pipeline was not made by the model, so it is not in the model's list. The call refuses
    // it and still sets the caller's pointer to null. The pipeline itself must survive, because
    // stranger owns it and its state is read afterwards.
    auto stranger = std::make_unique<ZRN_VideoPipeline>(1, nullptr, nullptr);
    ZRN_VideoPipeline* pointer = stranger.get();
    EXPECT_EQ(m_model->DestroyVideoPipeline(&pointer), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(stranger->GetState(), ZRN_VideoComponent::ZRN_STATE_STOPPED);
    EXPECT_EQ(m_model->DestroyVideoPipeline(nullptr), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
}

// The output reads the overlay's native size at every change of the picture's format, so a
// display resolution changed while the pipeline stands (a configuration read or sent) is followed.
TEST_F(ModelVideo, TheOutputReadsTheOverlaySizeAtEveryFormatChange) {
    ZRN_Camera* camera = MakeModelCamera();
    ZRN_Address link;
    ASSERT_EQ(link.Parse(L"127.0.0.1:53935"), ZRN_STATUS_OK);
    camera->GetCommParams()->SetAddress(link);
    auto* properties = dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties());
    ASSERT_NE(properties, nullptr);
    properties->EditPortRtsp(false).port = 9;
    ZRN_DevicePropertiesVideoOverlay* overlay = properties->GetVideo()->GetOverlay();
    ASSERT_EQ(m_model->AddCamera(camera), ZRN_STATUS_OK);
    ZRN_VideoSceneEdit* scene = nullptr;
    ASSERT_EQ(m_model->CreateCameraScene(camera, scene), ZRN_STATUS_OK);
    ZRN_VideoPipeline* pipeline = nullptr;
    ASSERT_EQ(m_model->CreateVideoPipeline(camera, nullptr, scene, pipeline), ZRN_STATUS_OK);
    ZRN_VideoOutput* output = nullptr;
    // Finds the output by its type, so the test does not depend on its place in the pipeline. The
    // loop ends at the first match. The pointer belongs to a component of the pipeline and must
    // not be used once the pipeline is destroyed.
    for (size_t i = 0; i < pipeline->GetComponentCount() && !output; ++i)
        output = dynamic_cast<ZRN_VideoOutput*>(pipeline->GetComponent(i));
    ASSERT_NE(output, nullptr);

    ZRN_VideoComponentFormat format;
    // The picture keeps this one size in all three cases. A change in the scene's height can
    // therefore come from the overlay being read again, and not from the picture.
    format.m_info.SetUncompressed(720, 480, ZRN_PF_YUV420P);
    struct Case {
        int32_t resolution;
        int32_t height;  // of an overlay 10000 wide
    };
    // The heights follow from the width of 10000: two thirds of it, cut to a whole number, is
    // 6666, nine sixteenths is 5625 and three quarters is 7500. Each differs from the one before,
    // so a height left over from the previous case fails.
    for (const Case& c : {Case{0, 6666}, Case{5, 5625}, Case{1, 7500}}) {
        SCOPED_TRACE(c.resolution);
        overlay->UpdateNativeHeight(c.resolution);
        // The new height is set on the overlay, yet it is checked on the scene. This call is the
        // step between them: handing the output a format makes it fetch the overlay's size and
        // pass it on.
        ASSERT_EQ(output->SetInputFormat(nullptr, format), ZRN_STATUS_OK);
        EXPECT_EQ(scene->GetDisplaySize().m_cx, 10000);
        EXPECT_EQ(scene->GetDisplaySize().m_cy, c.height);
    }
    ASSERT_EQ(m_model->DestroyVideoPipeline(&pipeline), ZRN_STATUS_OK);
}

TEST_F(ModelVideoPeer, TheStreamReachesTheScenesAndStopsForATransfer) {
    PipedPeerProcess server;
    // Port 0 means that no server came up. The test ends there, before it builds a camera with an
    // address nobody serves.
    const int port = server.StartRtspServer({}, 120);
    ASSERT_NE(port, 0);
    // The properties factory has to be installed while the camera's constructor runs and is taken
    // out again straight after. MakeModelCamera does the same, but it builds the plain camera
    // class and so cannot be used for this one.
    ZRN_DeviceProperties::InstallFactory();
    auto* camera = new StreamCamera("rtsp://127.0.0.1:" + std::to_string(port) + "/h264");
    ZRN_IDeviceProperties::SetFactory(nullptr);
    ASSERT_EQ(m_model->AddCamera(camera), ZRN_STATUS_OK);

    ZRN_VideoSceneEdit* scene = nullptr;
    ASSERT_EQ(m_model->CreateCameraScene(camera, scene), ZRN_STATUS_OK);
    scene->SetEditMode(false);
    ZRN_VideoDeviceMemory device(720, 480, 720, 480);
    ASSERT_EQ(scene->SetDevice(&device), ZRN_STATUS_OK);
    EXPECT_EQ(m_model->SetCameraVideoRunning(camera, 1), ZRN_STATUS_OK);  // no pipeline yet: only told

    ZRN_VideoPipeline* pipeline = nullptr;
    ASSERT_EQ(m_model->CreateVideoPipeline(camera, &device, scene, pipeline), ZRN_STATUS_OK);
    ASSERT_EQ(m_model->GetPipelineList().size(), 1u);
    ASSERT_EQ(m_model->SetVideoPipelineRunning(pipeline, ZRN_VideoComponent::ZRN_COMMAND_PAUSE), ZRN_STATUS_OK);
    // The pipeline was told to pause, and a first frame must still arrive in the scene. The wait
    // allows 30 seconds for it and returns as soon as the frame is there.
    ASSERT_TRUE(WaitFor([&] { return scene->GetLiveVideo().HasFrame(); }, 30000));
    EXPECT_EQ(VideoState(camera), ZRN_VideoComponent::ZRN_STATE_PAUSED);

    // A transfer reports state 8: the video stops; state 10: it plays again.
    ZRN_ModelCameraRecord* record = nullptr;
    ASSERT_EQ(m_model->GetCameraRecord(camera, record), ZRN_STATUS_OK);
    // The token names this transfer and is handed back to EndTransfer below. All four reports to
    // the controller fall between the two calls.
    uint32_t token = record->BeginTransfer(5, 1);
    m_controller.UpdateFileTransfer(camera, ZRN_STATUS_OK, ZRN_ModelController::ZRN_STATE_STOP_VIDEO, 0, 0);
    EXPECT_EQ(VideoState(camera), ZRN_VideoComponent::ZRN_STATE_STOPPED);
    EXPECT_TRUE(record->IsVideoSuspended());
    m_controller.UpdateFileTransfer(camera, ZRN_STATUS_OK, ZRN_ModelController::ZRN_STATE_FINISHED, 0, 100);
    EXPECT_FALSE(record->IsVideoSuspended());
    // Checks that the video has left the stopped state without naming the state it is in, so a
    // restart that is still under way passes too.
    EXPECT_NE(VideoState(camera), ZRN_VideoComponent::ZRN_STATE_STOPPED);
    // A failed report leaves it stopped.
    m_controller.UpdateFileTransfer(camera, ZRN_STATUS_OK, ZRN_ModelController::ZRN_STATE_STOP_VIDEO, 0, 0);
    // The state is the same as in the report that restarted the video. Here the status is a
    // time-out, and that alone is enough to keep the controller from starting it again.
    m_controller.UpdateFileTransfer(camera, ZRN_STATUS_TIME_OUT, ZRN_ModelController::ZRN_STATE_FINISHED, 0, 0);
    EXPECT_EQ(VideoState(camera), ZRN_VideoComponent::ZRN_STATE_STOPPED);
    record->EndTransfer(token);

    ASSERT_EQ(m_model->DestroyVideoPipeline(&pipeline), ZRN_STATUS_OK);
    EXPECT_TRUE(m_model->GetPipelineList().empty());
    // The device is a local of this test, while the scene is still in use after the pipeline has
    // gone. Taking the device out of the scene here keeps it from holding a pointer to a destroyed
    // object.
    scene->SetDevice(nullptr);
}
