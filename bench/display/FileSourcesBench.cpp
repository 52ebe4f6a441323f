// Sixteen file sources playing one 640 x 360 clip of 25 frames per second each, through the
// multi-channel output into the scene's sixteen cells (memory device): the frames that reach the
// cells per second, over a steady stretch of the playback, against the files' own rate
// (target: at least 0.98). The clip is made by the ffmpeg tool at the start of the run.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "core/TextUtf.h"
#include "scene/VideoOutputMultiChannel.h"
#include "scene/VideoSceneMultiChannel.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoPipeline.h"
#include "video/VideoSourceFile.h"

namespace {

constexpr int kGrid = 4, kSources = kGrid * kGrid, kRate = 25, kClipSeconds = 8;

// The scene, counting the frames its cells are given.
class CountingScene : public ZRN_VideoSceneMultiChannel {
public:
    ZRN_Status OnFrame(ZRN_VideoComponent* component, ZRN_VideoFrame* frame) override {
        ++shown;
        return ZRN_VideoSceneMultiChannel::OnFrame(component, frame);
    }
    std::atomic<uint64_t> shown{0};
};

void BM_SixteenFileSourcesAgainstTheirFrameRate(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("display_bench." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string clip = (folder / "clip.mp4").string();
    const std::string make = "timeout 120 ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=640x360:rate=" +
                             std::to_string(kRate) + " -t " + std::to_string(kClipSeconds) +
                             " -c:v mpeg4 -pix_fmt yuv420p -q:v 4 -f mp4 '" + clip + "' </dev/null >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
        state.SkipWithError("ffmpeg could not make the clip");
        std::filesystem::remove_all(folder);
        return;
    }
    double ratio = 0, perSecond = 0;
    for (auto _ : state) {
        ZRN_VideoDeviceMemory device{1920, 1080, 1920, 1080};
        CountingScene scene;
        scene.SetDevice(&device);
        scene.SetGrid(kGrid, kGrid);
        auto pipeline = std::make_unique<ZRN_VideoPipeline>(1, &device, &scene);
        pipeline->SetDevice(&device, true);
        auto* output = new ZRN_VideoOutputMultiChannel(1);
        pipeline->AddComponent(output);
        bool opened = true;
        for (int n = 0; n < kSources; ++n) {
            auto* source = new ZRN_VideoSourceFile(uintptr_t(n + 2));
            pipeline->AddComponent(source);
            opened = opened && source->Open(ZRN_Utf8ToWide(clip)) == ZRN_STATUS_OK;
            source->ConnectOutput(output);
            scene.AddElement(source, n % kGrid, n / kGrid, 1, 1);
        }
        if (!opened || pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_PAUSE) != ZRN_STATUS_OK) {
            state.SkipWithError("the sources did not start");
            break;
        }
        // The steady stretch: from the second second of the clip to one second before its end.
        using Clock = std::chrono::steady_clock;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const uint64_t before = scene.shown.load();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(kClipSeconds - 3));
        const uint64_t after = scene.shown.load();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        perSecond = double(after - before) / seconds / kSources;
        ratio = perSecond / kRate;
        pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
        pipeline->Reset();
        pipeline.reset();
        scene.ReleaseDevice();
    }
    state.counters["frames_per_second_per_source"] = perSecond;
    state.counters["file_rate"] = kRate;
    state.counters["ratio"] = ratio;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SixteenFileSourcesAgainstTheirFrameRate)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
