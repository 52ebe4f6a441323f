// The video path against the ffmpeg tool:
//  - a 30-second 1080p H.264 file decoded through our decoder component and output (no display),
//    one thread, beside `ffmpeg -benchmark -threads 1 -i file -f null -` on the same file;
//  - the processor time per second of one live 1080p30 H.264 RTSP stream received and decoded.
#include <benchmark/benchmark.h>
#include <time.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
extern "C" {
#include <libavformat/avformat.h>
}
#include "rtsp/PipedPeerProcess.h"
#include "scene/VideoScene.h"
#include "video/VideoDecoder.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoFrame.h"
#include "video/VideoFrameAllocatorMemory.h"
#include "video/VideoOutput.h"
#include "video/VideoPipeline.h"
#include "video/VideoSourceRTSP.h"

namespace {

// Mean seconds of our decode, for the ratio the tool's benchmark reports.
double g_oursSeconds = 0;

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A folder of the run, removed at the end.
struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zrn-video-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

Folder& RunFolder() {
    static Folder folder;
    return folder;
}

std::string Run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(("timeout -k 2 600 " + command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    pclose(pipe);
    return out;
}

// The 30-second 1080p file, made once per run.
const std::string& Clip() {
    static std::string file = [] {
        // A clip kept from an earlier run may be named in the environment.
        if (const char* kept = std::getenv("ZRN_VIDEO_BENCH_CLIP"); kept && std::filesystem::exists(kept)) return std::string(kept);
        std::string path = RunFolder().path + "/clip1080.h264";
        Run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 30 -pix_fmt yuv420p "
            "-c:v libx264 -preset veryfast -bf 0 -g 60 -f h264 '" + path + "'");
        return path;
    }();
    return file;
}

std::vector<std::vector<uint8_t>> Samples(const std::string& file) {
    std::vector<std::vector<uint8_t>> samples;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, file.c_str(), av_find_input_format("h264"), nullptr) < 0) return samples;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(context, packet) >= 0) {
        samples.emplace_back(packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return samples;
}

class NullScene : public ZRN_VideoScene {
public:
    ZRN_Status OnFrame(ZRN_VideoComponent*, ZRN_VideoFrame*) override {
        frames.fetch_add(1);
        return ZRN_STATUS_OK;
    }
    std::atomic<uint64_t> frames{0};
};

// The output presents at once: there is no display to pace for.
class UnpacedOutput : public ZRN_VideoOutput {
public:
    UnpacedOutput() : ZRN_VideoOutput(1) {}

protected:
    void PacingWait(uint32_t) override {}
};

class BenchSource : public ZRN_VideoComponent {
public:
    BenchSource() : ZRN_VideoComponent(1) {}
    void Open() {
        {
            ZRN_Lock lock(m_lock);
            m_outputFormat.m_info.SetCompressed(1, 4 << 20);
        }
        PropagateFormat(nullptr);
    }
    void Send(const std::vector<uint8_t>& sample, uint64_t timestamp) {
        ZRN_VideoFrame* frame = nullptr;
        if (AllocateFrame(0, frame) != ZRN_STATUS_OK || !frame) return;
        if (frame->CopyData(sample.data(), uint32_t(sample.size()), timestamp) == ZRN_STATUS_OK) SendFrameToOutputs(frame);
        frame->Release();
    }
};

// Every sample through decoder and output, stepped on this one thread.
void DecodeFileOurs(benchmark::State& state) {
    const auto samples = Samples(Clip());
    if (samples.size() < 900) return state.SkipWithError("no clip");
    double seconds = 0;
    for (auto _ : state) {
        ZRN_VideoDeviceMemory device(1920, 1080, 1920, 1080);
        NullScene scene;
        scene.SetDevice(&device);
        BenchSource source;
        ZRN_VideoDecoder decoder(1);
        UnpacedOutput output;
        for (ZRN_VideoComponent* c : {static_cast<ZRN_VideoComponent*>(&source), static_cast<ZRN_VideoComponent*>(&decoder),
                                      static_cast<ZRN_VideoComponent*>(&output)})
            c->SetScene(&scene);
        source.ConnectOutput(&decoder);
        decoder.ConnectOutput(&output);
        ZRN_VideoFrameAllocatorMemory samplePool;
        samplePool.SetSurfaceMode(true);
        ZRN_VideoFrameAllocator* picturePool = nullptr;
        decoder.CreateAllocator(picturePool);
        picturePool->SetSurfaceMode(true);
        picturePool->SetMaxFrames(16);
        ZRN_VideoFrameAllocatorMemory outputPool;
        source.SetAllocator(&samplePool);
        decoder.SetAllocator(picturePool);
        output.SetAllocator(&outputPool);
        source.Open();
        const double start = Seconds(CLOCK_MONOTONIC);
        uint64_t timestamp = 1000000;
        for (const auto& sample : samples) {
            source.Send(sample, timestamp += 33333);
            decoder.Process();
            while (output.GetQueueCount() > 0) output.Process();
        }
        seconds += Seconds(CLOCK_MONOTONIC) - start;
        if (scene.frames < samples.size()) state.SkipWithError("pictures missing");
        decoder.DrainQueue();
        output.DrainQueue();
        ZRN_VideoFrameAllocator::Retire(picturePool);
    }
    state.counters["seconds"] = seconds / double(state.iterations());
    g_oursSeconds = seconds / double(state.iterations());
}

// The tool's own decode of the same file on one thread: its "rtime".
void DecodeFileFfmpeg(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        const std::string out = Run("ffmpeg -nostdin -benchmark -threads 1 -i '" + Clip() + "' -f null -");
        const size_t at = out.find("rtime=");
        if (at == std::string::npos) return state.SkipWithError("no benchmark line");
        seconds += std::atof(out.c_str() + at + 6);
    }
    state.counters["seconds"] = seconds / double(state.iterations());
    // The target: ours within 1.2 times the tool's time.
    if (seconds > 0) state.counters["ours_over_ffmpeg"] = g_oursSeconds / (seconds / double(state.iterations()));
}

// One live 1080p30 stream from the loopback server through source, decoder and paced output.
void RtspStream1080p30Cpu(benchmark::State& state) {
    static PipedPeerProcess server;
    static int port = server.StartRtspServer({"--size", "1920x1080", "--fps", "30"}, 900);
    if (port == 0) return state.SkipWithError("no RTSP server");
    double cpu = 0, wall = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        ZRN_VideoDeviceMemory device(1920, 1080, 1920, 1080);
        NullScene scene;
        scene.SetDevice(&device);
        ZRN_VideoPipeline pipeline(1, &device, &scene);
        pipeline.SetDevice(&device, true);
        auto* source = new ZRN_VideoSourceRTSP(1);
        auto* decoder = new ZRN_VideoDecoder(1);
        auto* output = new ZRN_VideoOutput(1);
        pipeline.AddComponent(source);
        pipeline.AddComponent(decoder);
        pipeline.AddComponent(output);
        pipeline.Connect(source, decoder);
        pipeline.Connect(decoder, output);
        const std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + "/h264";
        source->Connect(url.c_str(), nullptr, nullptr, 1 << 20, 5, false);
        pipeline.SetState(1);
        // Settle, then measure ten seconds of stream.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const uint64_t before = scene.frames;
        const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = Seconds(CLOCK_MONOTONIC);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        cpu += Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        wall += Seconds(CLOCK_MONOTONIC) - wall0;
        frames += scene.frames - before;
        pipeline.SetState(0);
    }
    state.counters["cpu_ms_per_stream_s"] = wall > 0 ? cpu * 1000.0 / wall : 0;
    state.counters["fps"] = wall > 0 ? double(frames) / wall : 0;
}

}  // namespace

BENCHMARK(DecodeFileOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(DecodeFileFfmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(RtspStream1080p30Cpu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
