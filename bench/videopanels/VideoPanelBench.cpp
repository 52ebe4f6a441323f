// Live video in the Video panel: a 720p, 30 frames-per-second H.264 stream from the loopback RTSP
// server, played in the panel on the display's OpenGL device for 30 seconds. Reported: the frames
// presented per second against the stream's rate (target at least 0.98) and the processor time of
// the program per second, against the same stream shown by GStreamer (decoded and scaled to the
// panel's video window, ximagesink) in a window of the same size, measured in the same run (target:
// at most 1.5 times its processor time); beside them the camera's pipeline alone (decoded into
// memory, nothing drawn).
//
// Run it on an X display with OpenGL (Xvfb with 24-bit colour, the xcb platform), quiet.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include "ComponentHost.h"
#include "ComponentModelViewDialog.h"
#include "ModelController.h"
#include "QuorrelModel.h"
#include "VideoDialog.h"
#include "VideoSceneEdit.h"
#include "cameras/CameraCorvane.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "comm/MacAddress.h"
#include "core/Log.h"
#include "core/UIThread.h"
#include "BenchClock.h"
#include "BenchGstPipeline.h"
#include "BenchQuorrelApplication.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UIDispatcherQt.h"
#include "properties/DeviceProperties.h"
#include "rtsp/PipedPeerProcess.h"
#include "scene/VideoScene.h"
#include "support/UIHooksRecorder.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoPipeline.h"
#include "xml/SettingsQuorrel.h"

namespace {

constexpr int kStreamFps = 30;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

double Seconds(clockid_t clock) { return ZRN_BenchSeconds(clock); }

// The application on the display.
QApplication* App() { return BenchQuorrelApplication(false); }

// Runs the event loop for the given time without spinning.
void Pump(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the frames that reach it; draws nothing.
class CountingScene : public ZRN_VideoScene {
public:
    ZRN_Status OnFrame(ZRN_VideoComponent*, ZRN_VideoFrame*) override {
        frames.fetch_add(1);
        return ZRN_STATUS_OK;
    }
    std::atomic<uint64_t> frames{0};
};

// The model with one camera of the maker's line whose video is the loopback server's stream, and
// the UI thread's dispatcher on Qt's event loop.
struct Rig {
    ZRN_Log log;
    ZRN_Log* previousLog = ZRN_Log::GetInstance();
    UIHooksRecorder hooks;
    ZRN_UIDispatcherQt dispatcher;
    std::unique_ptr<ZRN_QuorrelModel> model;
    ZRN_ModelController controller;
    ZRN_Camera* camera = nullptr;

    explicit Rig(int port) {
        // The model hooks itself into the program's log, as the application makes it.
        ZRN_Log::SetInstance(&log);
        ZRN_UIThread::GetInstance()->Create(&dispatcher);
        model = std::make_unique<ZRN_QuorrelModel>();
        controller.SetModel(model.get());
        ZRN_DeviceProperties::InstallFactory();
        camera = new ZRN_CameraCorvane(0);
        ZRN_IDeviceProperties::SetFactory(nullptr);
        ZRN_MacAddress mac;
        mac.Parse(L"00:11:22:33:44:55");
        camera->SetMacAddress(mac);
        ZRN_Address link;
        link.Parse(L"127.0.0.1:53935");
        camera->GetCommParams()->SetAddress(link);
        if (auto* properties = dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties()))
            properties->EditPortRtsp(false).port = port;
        camera->SetFeature(ZRN_VideoDialog::FEATURE_VIDEO, true);
        model->AddCamera(camera);
        model->SetCurrentCamera(camera);
        model->SetEditMode(camera, false);
    }
    ~Rig() {
        controller.EndPowerBlock();
        model->Shutdown();
        model.reset();
        QCoreApplication::sendPostedEvents();
        ZRN_UIThread::GetInstance()->Destroy();
        ZRN_Log::SetInstance(previousLog);
    }
};

struct Figures {
    double wall = 0, cpu = 0;
    uint64_t arrived = 0, presented = 0, paints = 0;
    int backWidth = 0, backHeight = 0;
    int videoWidth = 0, videoHeight = 0;
};

// Counts the paints of a window.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    uint64_t paints = 0;
};

// The camera's pipeline alone: source, decoder and paced output into a memory device.
bool MeasurePipeline(Rig& rig, int seconds, Figures& figures) {
    ZRN_VideoDeviceMemory device(kWidth, kHeight, kWidth, kHeight);
    CountingScene scene;
    scene.SetDevice(&device);
    ZRN_VideoPipeline* pipeline = nullptr;
    if (rig.model->CreateVideoPipeline(rig.camera, &device, &scene, pipeline) != ZRN_STATUS_OK) return false;
    rig.model->SetVideoPipelineRunning(pipeline, 1);
    Pump(3000);
    const uint64_t before = scene.frames;
    const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = Seconds(CLOCK_MONOTONIC);
    Pump(seconds * 1000);
    figures.cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    figures.wall = Seconds(CLOCK_MONOTONIC) - wall0;
    figures.arrived = figures.presented = scene.frames - before;
    rig.model->SetVideoPipelineRunning(pipeline, 0);
    rig.model->DestroyVideoPipeline(&pipeline);
    return true;
}

// The Video panel in a main window on the display, Play pressed.
bool MeasurePanel(Rig& rig, int seconds, Figures& figures, std::string& error) {
    ZRN_ComponentHost::ClearRegistry();
    ZRN_VideoDialog::Register();
    QMainWindow frame;
    auto* host = new ZRN_ComponentHost();
    frame.setCentralWidget(host);
    frame.resize(kWidth + 40, kHeight + 120);
    bool ok = false;
    if (host->AddComponent(L"Dialog_Video", 0, 0, 100, 100, 1) == ZRN_STATUS_OK) {
        host->GetComponents().back()->AttachModel(rig.model.get(), &rig.controller);
        frame.show();
        Pump(500);
        host->Relayout();
        Pump(200);
        auto* component = static_cast<ZRN_ComponentModelViewDialog*>(host->GetComponents().back());
        auto* panel = static_cast<ZRN_VideoDialog*>(component->GetPanel());
        if (!panel->GetDevice() || !panel->GetScene()) {
            error = "the panel has no OpenGL device or scene";
        } else if (!panel->ExecuteCommand(ZRN_VideoDialog::ID_PLAY) || !panel->GetPipeline()) {
            error = "Play started no pipeline";
        } else {
            ZRN_VideoObjectLiveVideo& live = panel->GetScene()->GetLiveVideo();
            PaintCounter counter;
            panel->GetDlgItem(ZRN_VideoDialog::IDC_VIDEO)->installEventFilter(&counter);
            Pump(3000);
            const uint64_t paints0 = counter.paints;
            const uint64_t taken0 = live.GetTakenFrameCount(), drawn0 = live.GetDrawnFrameCount();
            const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = Seconds(CLOCK_MONOTONIC);
            Pump(seconds * 1000);
            figures.cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
            figures.wall = Seconds(CLOCK_MONOTONIC) - wall0;
            figures.arrived = live.GetTakenFrameCount() - taken0;
            figures.presented = live.GetDrawnFrameCount() - drawn0;
            figures.paints = counter.paints - paints0;
            const ZRN_Size back = panel->GetDevice()->GetBackBufferSize();
            figures.backWidth = back.m_cx;
            figures.backHeight = back.m_cy;
            figures.videoWidth = panel->GetDlgItem(ZRN_VideoDialog::IDC_VIDEO)->width();
            figures.videoHeight = panel->GetDlgItem(ZRN_VideoDialog::IDC_VIDEO)->height();
            panel->ExecuteCommand(ZRN_VideoDialog::ID_STOP);
            ok = figures.arrived > 0;
            if (!ok) error = "no frames arrived";
        }
    } else {
        error = "the panel could not be made";
    }
    frame.hide();
    host->AttachModel(nullptr, nullptr);
    delete frame.takeCentralWidget();
    QCoreApplication::sendPostedEvents();
    ZRN_ComponentHost::ClearRegistry();
    return ok;
}

// The same stream in GStreamer: decoded, scaled to the panel's video window and shown by
// ximagesink in a window of that size.
bool MeasureGStreamer(int port, int width, int height, int seconds, Figures& figures, std::string& error) {
    BenchGstPipeline pipeline;
    const std::string launch = "rtspsrc location=rtsp://127.0.0.1:" + std::to_string(port) +
                               "/cvVideo latency=200 ! rtph264depay ! h264parse ! avdec_h264 ! videoconvert ! videoscale ! "
                               "video/x-raw,width=" + std::to_string(width) + ",height=" + std::to_string(height) +
                               " ! fpsdisplaysink name=fps text-overlay=false video-sink=ximagesink";
    if (!pipeline.Start(launch, seconds + 40, error)) return false;
    const double warm = Seconds(CLOCK_MONOTONIC) + 3.0;
    while (Seconds(CLOCK_MONOTONIC) < warm)
        if (!pipeline.Poll(300, error)) return false;
    const long rendered = pipeline.Rendered();
    const double renderedAt = pipeline.RenderedAt();
    const double cpu = pipeline.CpuSeconds(), wall = Seconds(CLOCK_MONOTONIC), end = wall + seconds;
    while (Seconds(CLOCK_MONOTONIC) < end)
        if (!pipeline.Poll(300, error)) return false;
    figures.cpu = pipeline.CpuSeconds() - cpu;
    figures.wall = Seconds(CLOCK_MONOTONIC) - wall;
    figures.presented = uint64_t(pipeline.Rendered() - rendered);
    const double shownOver = pipeline.RenderedAt() - renderedAt;
    // Frames per second over the time between the two counts read.
    if (shownOver > 0) figures.presented = uint64_t(double(figures.presented) * figures.wall / shownOver + 0.5);
    pipeline.Stop();
    if (figures.presented == 0) error = "GStreamer showed nothing";
    return figures.presented > 0;
}

void VideoPanel720p30(benchmark::State& state) {
    App();
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return state.SkipWithError("needs an X display");
    // A shorter run for a look at the path may be asked for in the environment.
    const char* asked = getenv("ZRN_VIDEOPANEL_BENCH_SECONDS");
    const int seconds = asked && atoi(asked) > 0 ? atoi(asked) : int(state.range(0));
    PipedPeerProcess server;
    const int port = server.StartRtspServer(
        {"--alias", "/cvVideo=/h264", "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "--fps",
         std::to_string(kStreamFps)},
        6 * seconds + 180);
    if (port == 0) return state.SkipWithError("no RTSP server");
    Figures panel, pipeline, gstreamer;
    std::string error;
    for (auto _ : state) {
        {
            Rig rig(port);
            if (!MeasurePanel(rig, seconds, panel, error)) return state.SkipWithError(error.c_str());
            if (!MeasurePipeline(rig, seconds, pipeline)) return state.SkipWithError("no pipeline");
        }
        if (!MeasureGStreamer(port, panel.videoWidth, panel.videoHeight, seconds, gstreamer, error))
            return state.SkipWithError(error.c_str());
    }
    state.counters["presented_fps"] = double(panel.presented) / panel.wall;
    state.counters["presented_over_stream"] = double(panel.presented) / panel.wall / kStreamFps;
    state.counters["paints_per_s"] = double(panel.paints) / panel.wall;
    state.counters["back_buffer_width"] = panel.backWidth;
    state.counters["back_buffer_height"] = panel.backHeight;
    state.counters["arrived_fps"] = double(panel.arrived) / panel.wall;
    state.counters["panel_cpu_ms_per_s"] = panel.cpu * 1000.0 / panel.wall;
    state.counters["video_width"] = panel.videoWidth;
    state.counters["video_height"] = panel.videoHeight;
    state.counters["ximagesink_fps"] = double(gstreamer.presented) / gstreamer.wall;
    state.counters["ximagesink_cpu_ms_per_s"] = gstreamer.cpu * 1000.0 / gstreamer.wall;
    state.counters["ratio_to_ximagesink"] = (panel.cpu / panel.wall) / (gstreamer.cpu / gstreamer.wall);
    state.counters["target_to_ximagesink"] = 1.5;
    state.counters["pipeline_fps"] = double(pipeline.arrived) / pipeline.wall;
    state.counters["pipeline_cpu_ms_per_s"] = pipeline.cpu * 1000.0 / pipeline.wall;
}

}  // namespace

BENCHMARK(VideoPanel720p30)->Arg(30)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
