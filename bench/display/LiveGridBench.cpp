// The display program playing 1, 4 and 16 cells of a 1080p, 30 frames-per-second H.264 stream
// cut into two slices a picture (4 Mb/s, each cell a session of its own from the loopback RTSP
// server over TCP), against GStreamer's two ways of showing the same grid in a window of the same
// size: compositor ! ximagesink, and glvideomixer ! glimagesink. The three run one after the
// other in each round, in the same run, so that they meet the same load; each is measured after
// a warm-up, over the same time. Reported: processor seconds per second and frames shown per
// second of each (for the display program the pictures each cell showed, with its presents, the
// pictures replaced before they were drawn, and the samples received and pictures decoded per
// cell), and our processor time over each reference's with the target ratio (at most 1.5 against
// compositor ! ximagesink, at most 1.0 against glvideomixer ! glimagesink).
//
// Needs an X display with OpenGL (Xvfb with 24-bit colour; Mesa's llvmpipe here), the ffmpeg
// tool (it makes the clip) and GStreamer's gl, x and libav plugins. ZRN_LIVE_GRID_SECONDS and
// ZRN_LIVE_GRID_ROUNDS shorten or lengthen the run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <QEventLoop>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "BenchClock.h"
#include "BenchGstPipeline.h"
#include "rtsp/PipedPeerProcess.h"
#include "scene/VideoSceneMultiChannel.h"
#include "support/CommandOutput.h"
#include "video/VideoStatistics.h"
#include "vistane/VistaneProgramSupport.h"

namespace {

constexpr int kWarmUpMs = 4000;
constexpr int kClipSeconds = 40;

int EnvInt(const char* name, int fallback) {
    const char* value = getenv(name);
    return value && atoi(value) > 0 ? atoi(value) : fallback;
}

double ProcessCpuSeconds() { return ZRN_BenchSeconds(CLOCK_PROCESS_CPUTIME_ID); }

double Now() { return ZRN_BenchSeconds(CLOCK_MONOTONIC); }

void PumpEvents(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The stream every cell plays: made once by the ffmpeg tool, kept beside the other temporary files.
std::string Clip() {
    const std::string path = (std::filesystem::temp_directory_path() / "zrn-live-grid-1080p30-2slices.mp4").string();
    if (std::filesystem::exists(path)) return path;
    const std::string work = path + ".part.mp4";
    CommandOutput ffmpeg;
    if (!ffmpeg.Run({"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-t",
                     std::to_string(kClipSeconds), "-c:v", "libx264", "-preset", "veryfast", "-b:v", "4M", "-maxrate",
                     "4M", "-bufsize", "8M", "-x264-params", "slices=2:keyint=30:bframes=0", "-pix_fmt", "yuv420p",
                     "-y", work},
                    600))
        return {};
    std::error_code ignored;
    std::filesystem::rename(work, path, ignored);
    return std::filesystem::exists(path) ? path : std::string();
}

// A display file as the program writes it, with the given window and view.
std::string GridDisplayFile(const TempFolder& folder, const std::string& window, const std::string& view) {
    CVistaneDoc doc;
    const std::wstring path = folder.File("header.zovdisplay");
    if (doc.WriteDisplayFile(path) != ZRN_STATUS_OK) return {};
    std::ifstream in(ZRN_WideToUtf8(path), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    return text.substr(0, text.find("<display>")) + "<display>" + window + "<view site=\"mainwindow\">" + view +
           "</view></display></zov>\r\n";
}

// Frames: for GStreamer the pictures of the whole grid its sink showed; for the display program
// the pictures each cell showed, on average (a present draws every cell's newest picture), beside
// its presents and the pictures a newer one replaced before they were drawn.
struct Figures {
    double cpu = 0, wall = 0, frames = 0, frameTime = 0, presents = 0, replaced = 0;
    // The display program's samples received and pictures decoded per cell and second.
    double received = 0, decoded = 0;
    void Add(const Figures& o) {
        cpu += o.cpu;
        wall += o.wall;
        frames += o.frames;
        frameTime += o.frameTime;
        presents += o.presents;
        replaced += o.replaced;
        received += o.received;
        decoded += o.decoded;
    }
};

// The display program through its own start-up, its grid of side x side cells playing the URLs.
bool MeasureOurs(const std::vector<std::string>& urls, int side, int seconds, Figures& figures, QSize& video,
                 std::string& error) {
    VistaneProgram p;
    std::string view = "<autoplay>false</autoplay><matrix>" + std::to_string(side) + "," + std::to_string(side) + "</matrix>";
    for (size_t i = 0; i < urls.size(); ++i)
        view += "<element><location>" + std::to_string(int(i) % side) + "," + std::to_string(int(i) / side) +
                "</location><size>1,1</size><url>" + urls[i] + "</url><streamtcp>true</streamtcp></element>";
    const std::wstring file = p.Folder().File("grid.zovdisplay");
    TempFolder::WriteAll(file, GridDisplayFile(p.Folder(),
                                               "<window id=\"mainwindow\"><location>0,0,1600,1000</location>"
                                               "<maximized>false</maximized></window>",
                                               view));
    if (!p.Start({QString::fromStdWString(file)})) {
        error = "the display program did not start";
        return false;
    }
    if (!p.Choose(CVistaneDoc::ID_PLAY_ALL) || !p.Idle()) {
        error = "Play All did not finish";
        return false;
    }
    video = p.Frame()->GetView()->GetVideoWindow()->size();
    ZRN_VideoHostView& host = p.Frame()->GetView()->GetVideoHost();
    ZRN_VideoSceneMultiChannel& scene = *p.Doc()->GetScene();
    PumpEvents(kWarmUpMs);
    const uint32_t presents = host.GetPresentCount();
    const ZRN_VideoSceneMultiChannel::PictureCounts pictures = scene.GetPictureCounts();
    const double cpu = ProcessCpuSeconds(), wall = Now();
    PumpEvents(seconds * 1000);
    figures.cpu = ProcessCpuSeconds() - cpu;
    figures.wall = Now() - wall;
    const ZRN_VideoSceneMultiChannel::PictureCounts counts = scene.GetPictureCounts();
    figures.frames = double(counts.shown - pictures.shown) / double(urls.size());
    figures.replaced = double(counts.replaced - pictures.replaced);
    figures.presents = double(host.GetPresentCount() - presents);
    figures.frameTime = figures.wall;
    // Over the last six seconds, in frames per second x 100.
    uint32_t received = 0, decoded = 0;
    ZRN_VideoStatistics::GetSourceFps(received);
    ZRN_VideoStatistics::GetDecodedFps(decoded);
    figures.received = received / 100.0 / double(urls.size());
    figures.decoded = decoded / 100.0 / double(urls.size());
    p.Choose(CVistaneDoc::ID_STOP_ALL);
    p.Idle();
    p.Exit();
    if (figures.frames <= 0) error = "the display program showed nothing";
    return figures.frames > 0;
}

// One of GStreamer's pipelines over the same URLs in the same grid and window size.
bool MeasureGStreamer(bool gl, const std::vector<std::string>& urls, int side, const QSize& video, int seconds,
                      Figures& figures, std::string& error) {
    const int cellWidth = video.width() / side, cellHeight = video.height() / side;
    std::string launch = std::string(gl ? "glvideomixer" : "compositor") + " name=mix background=black";
    for (size_t i = 0; i < urls.size(); ++i) {
        const std::string pad = " sink_" + std::to_string(i) + "::";
        launch += pad + "xpos=" + std::to_string(int(i) % side * cellWidth) + pad +
                  "ypos=" + std::to_string(int(i) / side * cellHeight) + pad + "width=" + std::to_string(cellWidth) +
                  pad + "height=" + std::to_string(cellHeight);
    }
    const std::string size = ",width=" + std::to_string(video.width()) + ",height=" + std::to_string(video.height());
    launch += gl ? " ! video/x-raw(memory:GLMemory)" + size + " ! fpsdisplaysink name=fps text-overlay=false video-sink=glimagesink"
                 : " ! video/x-raw" + size + " ! videoconvert ! fpsdisplaysink name=fps text-overlay=false video-sink=ximagesink";
    for (size_t i = 0; i < urls.size(); ++i)
        launch += " rtspsrc location=" + urls[i] + " protocols=tcp latency=500 ! rtph264depay ! h264parse ! avdec_h264 ! " +
                  (gl ? "glupload ! glcolorconvert ! " : "") + "queue ! mix.sink_" + std::to_string(i);
    BenchGstPipeline pipeline;
    if (!pipeline.Start(launch, kWarmUpMs / 1000 + seconds + 30, error)) return false;
    const double warm = Now() + kWarmUpMs / 1000.0;
    while (Now() < warm)
        if (!pipeline.Poll(300, error)) return false;
    const long rendered = pipeline.Rendered();
    const double renderedAt = pipeline.RenderedAt();
    const double cpu = pipeline.CpuSeconds(), wall = Now(), end = wall + seconds;
    while (Now() < end)
        if (!pipeline.Poll(300, error)) return false;
    figures.cpu = pipeline.CpuSeconds() - cpu;
    figures.wall = Now() - wall;
    figures.frames = double(pipeline.Rendered() - rendered);
    figures.frameTime = pipeline.RenderedAt() - renderedAt;
    pipeline.Stop();
    // A pipeline that falls behind the streams so far that it shows nothing is a figure too (0 frames
    // shown per second), not a failure.
    if (figures.frameTime <= 0) figures.frameTime = figures.wall;
    return true;
}

void LiveGrid1080p30(benchmark::State& state) {
    ZrnTestApp();
    if (!ZrnOnX11()) return state.SkipWithError("needs an X display");
    const int cells = int(state.range(0));
    const int side = int(std::lround(std::sqrt(double(cells))));
    const int seconds = EnvInt("ZRN_LIVE_GRID_SECONDS", 10), rounds = EnvInt("ZRN_LIVE_GRID_ROUNDS", 2);
    const std::string clip = Clip();
    if (clip.empty()) return state.SkipWithError("the ffmpeg tool made no clip");
    // A session of its own for each cell and subject: the clip from its start each time.
    std::vector<std::string> args = {"--h264-file", "/cam0=" + clip};
    for (int i = 1; i < cells; ++i) args.insert(args.end(), {"--alias", "/cam" + std::to_string(i) + "=/cam0"});
    PipedPeerProcess server;
    const int port = server.StartRtspServer(args, rounds * 3 * (seconds + 40) + 120);
    if (port == 0) return state.SkipWithError("no RTSP server");
    std::vector<std::string> urls;
    for (int i = 0; i < cells; ++i) urls.push_back("rtsp://127.0.0.1:" + std::to_string(port) + "/cam" + std::to_string(i));
    Figures ours, compositor, mixer;
    std::string error;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            Figures o, c, m;
            QSize video;
            if (!MeasureOurs(urls, side, seconds, o, video, error)) return state.SkipWithError(error.c_str());
            if (!MeasureGStreamer(false, urls, side, video, seconds, c, error)) return state.SkipWithError(error.c_str());
            if (!MeasureGStreamer(true, urls, side, video, seconds, m, error)) return state.SkipWithError(error.c_str());
            ours.Add(o);
            compositor.Add(c);
            mixer.Add(m);
            state.counters["video_width"] = video.width();
            state.counters["video_height"] = video.height();
        }
    }
    state.counters["ours_cpu_s_per_s"] = ours.cpu / ours.wall;
    state.counters["compositor_cpu_s_per_s"] = compositor.cpu / compositor.wall;
    state.counters["glvideomixer_cpu_s_per_s"] = mixer.cpu / mixer.wall;
    state.counters["ours_shown_fps"] = ours.frames / ours.frameTime;
    state.counters["ours_presents_per_s"] = ours.presents / ours.wall;
    state.counters["ours_replaced_per_s"] = ours.replaced / ours.wall;
    state.counters["ours_received_fps"] = ours.received / rounds;
    state.counters["ours_decoded_fps"] = ours.decoded / rounds;
    state.counters["compositor_shown_fps"] = compositor.frames / compositor.frameTime;
    state.counters["glvideomixer_shown_fps"] = mixer.frames / mixer.frameTime;
    const double toCompositor = (ours.cpu / ours.wall) / (compositor.cpu / compositor.wall);
    const double toMixer = (ours.cpu / ours.wall) / (mixer.cpu / mixer.wall);
    state.counters["ratio_to_compositor"] = toCompositor;
    state.counters["target_to_compositor"] = 1.5;
    state.counters["ratio_to_glvideomixer"] = toMixer;
    state.counters["target_to_glvideomixer"] = 1.0;
    state.counters["targets_met"] = toCompositor <= 1.5 && toMixer <= 1.0 ? 1 : 0;
}

}  // namespace

BENCHMARK(LiveGrid1080p30)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
