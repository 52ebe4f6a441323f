// Sixteen 640 x 360 channels composed by the multi-channel scene into a 1920 x 1080 target on the
// OpenGL device, against a bare OpenGL upload and draw of the same sixteen frames into the same
// cells, written here and run on the same context in the same run. The counters give both times
// per composed picture and their ratio (target: at most 1.5), and the processor time of each per
// picture, all threads counted. Needs a display (./run bench starts one; Mesa's llvmpipe under
// Xvfb here).
//
// The frames come in as the display program's do: each is a decoder's 4:2:0 picture shown in
// place, handed to the scene on its channel's own thread, which readies it for its cell there
// (PrepareFrame) before the scene takes it. On a renderer that draws in software the device turns
// pictures into RGB on the processor, and this is where the program does it: on the sixteen
// channels' threads side by side, while the painting thread only puts the ready rows in place
// (into an offscreen target, as here, as a quad that takes each pixel unfiltered; into a window of
// the target's size, as the display program's view is, as a copy). The scene's time runs from the
// hand-over of the new pictures to the composed picture; the bare path uploads the planes and
// turns them into RGB in a shader, on the renderer's own threads.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QWindow>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include "../support/BenchOpenGl.h"
#include "platform/gfx/VideoDeviceGL.h"
#include "platform/gfx/VideoDisplayGL.h"
#include "scene/VideoRenderContext.h"
#include "scene/VideoSceneMultiChannel.h"
#include "video/PixelFormat.h"
#include "video/Surface.h"
#include "video/SurfacePlanes.h"
#include "video/VideoComponent.h"
#include "video/VideoFrame.h"

namespace {

constexpr int32_t kTargetWidth = 1920, kTargetHeight = 1080;
constexpr int32_t kFrameWidth = 640, kFrameHeight = 360;
constexpr int kGrid = 4, kChannels = kGrid * kGrid;
constexpr double kTargetRatio = 1.5;

// The bare path: three plane textures per channel, a framebuffer of the target's size and a
// program that turns the planes into RGB; each channel is uploaded and drawn into its cell.
struct DirectPath {
    QOpenGLFunctions_3_3_Core* gl = nullptr;
    GLuint planes[kChannels][3] = {};
    GLuint framebuffer = 0, target = 0, program = 0, vertexArray = 0, vertexBuffer = 0;

    bool Create(QOpenGLContext* context) {
        gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context);
        if (!gl || !gl->initializeOpenGLFunctions()) return false;
        for (auto& channel : planes) {
            ZRN_BenchOpenGl::CreateYuvPlanes(gl, channel, kFrameWidth, kFrameHeight);
        }
        ZRN_BenchOpenGl::CreateRenderTarget(gl, kTargetWidth, kTargetHeight, target, framebuffer);
        const char* vertex = "#version 330 core\nlayout(location=0) in vec2 p; out vec2 uv;\n"
                             "void main(){ uv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5); gl_Position = vec4(p, 0.0, 1.0); }\n";
        const char* fragment = ZRN_BenchOpenGl::kYuvFragmentShader;
        if (!ZRN_BenchOpenGl::CreateProgramAndQuad(gl, vertex, fragment, program, vertexArray, vertexBuffer))
            return false;
        ZRN_BenchOpenGl::UseYuvSamplers(gl, program);
        return gl->glGetError() == GL_NO_ERROR;
    }

    // The sixteen frames in memory as the surfaces hold them (luma, V and U at the given pitch),
    // each uploaded and drawn into its cell of the target.
    void Compose(const std::vector<std::vector<uint8_t>>& frames, int32_t pitch) {
        const int32_t half = (pitch + 1) / 2;
        gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl->glViewport(0, 0, kTargetWidth, kTargetHeight);
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glDisable(GL_BLEND);
        gl->glUseProgram(program);
        gl->glBindVertexArray(vertexArray);
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int n = 0; n < kChannels; ++n) {
            const uint8_t* bits = frames[n].data();
            const uint8_t* v = bits + int64_t(pitch) * kFrameHeight;
            const uint8_t* u = v + int64_t(half) * (kFrameHeight / 2);
            const uint8_t* sources[3] = {bits, u, v};
            for (int i = 0; i < 3; ++i) {
                gl->glActiveTexture(GL_TEXTURE0 + i);
                gl->glBindTexture(GL_TEXTURE_2D, planes[n][i]);
                gl->glBindSampler(i, 0);
                gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, i ? half : pitch);
                gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, i ? kFrameWidth / 2 : kFrameWidth,
                                    i ? kFrameHeight / 2 : kFrameHeight, GL_RED, GL_UNSIGNED_BYTE, sources[i]);
            }
            const int column = n % kGrid, row = n / kGrid;
            const int cellWidth = kTargetWidth / kGrid, cellHeight = kTargetHeight / kGrid;
            gl->glViewport(column * cellWidth, kTargetHeight - (row + 1) * cellHeight, cellWidth, cellHeight);
            gl->glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl->glActiveTexture(GL_TEXTURE0);
    }
};

// The channels' own threads: Run has each of them do its step once and waits until all have.
class ChannelThreads {
public:
    ChannelThreads(int count, std::function<void(int)> step) : m_step(std::move(step)) {
        for (int n = 0; n < count; ++n) m_threads.emplace_back([this, n] { Loop(n); });
    }
    ~ChannelThreads() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_start.notify_all();
        for (std::thread& t : m_threads) t.join();
    }
    ChannelThreads(const ChannelThreads&) = delete;
    ChannelThreads& operator=(const ChannelThreads&) = delete;

    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_pending = int(m_threads.size());
        ++m_round;
        m_start.notify_all();
        m_done.wait(lock, [this] { return m_pending == 0; });
    }

private:
    void Loop(int n) {
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_start.wait(lock, [&] { return m_stop || m_round != seen; });
                if (m_stop) return;
                seen = m_round;
            }
            m_step(n);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (--m_pending == 0) m_done.notify_one();
        }
    }

    std::function<void(int)> m_step;
    std::mutex m_mutex;
    std::condition_variable m_start, m_done;
    uint64_t m_round = 0;
    int m_pending = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// Processor time of the whole process (every thread, the renderer's included), in seconds.
double ProcessSeconds() {
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9;
}

void BM_SixteenChannelsComposedAgainstDirectOpenGL(benchmark::State& state) {
    if (!getenv("DISPLAY")) {
        state.SkipWithError("needs a display");
        return;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "display_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    QWindow window;
    ZRN_VideoDisplayGL display;
    std::unique_ptr<ZRN_VideoDeviceGL> device =
        ZRN_BenchOpenGl::CreateDevice(window, display, 320, 240, kTargetWidth, kTargetHeight);
    if (!device) {
        state.SkipWithError("no OpenGL device");
        return;
    }

    // Sixteen channels, each with its frame on a YUV 4:2:0 surface that shows a decoder's picture
    // in place: a picture of its own, kept here as one block of luma, V and U at the surface's
    // pitch (what the bare path uploads).
    std::vector<std::unique_ptr<ZRN_VideoComponent>> channels;
    std::vector<ZRN_VideoFrame*> frames;
    std::vector<std::vector<uint8_t>> copies;
    int32_t pitch = 0;
    ZRN_VideoSceneMultiChannel scene;
    scene.SetGrid(kGrid, kGrid);
    for (int n = 0; n < kChannels; ++n) {
        ZRN_Surface* surface = nullptr;
        if (device->CreateOffscreenSurface(kFrameWidth, kFrameHeight, ZRN_PF_YUV420P, true, surface) != ZRN_STATUS_OK ||
            !dynamic_cast<ZRN_SurfacePlanes*>(surface)) {
            state.SkipWithError("no frame surface");
            return;
        }
        uint8_t* bits = nullptr;
        ZRN_VideoFormatInfo format;
        surface->Lock(bits, format);
        pitch = format.m_pitch;
        surface->Unlock(bits);
        std::vector<uint8_t> picture(ZRN_GetPixelFormatPictureBytes(ZRN_PF_YUV420P, pitch, kFrameHeight));
        for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 7 + n * 13);
        copies.push_back(std::move(picture));
        auto* frame = new ZRN_VideoFrame();
        frame->SetSurface(surface);
        frames.push_back(frame);
        channels.push_back(std::make_unique<ZRN_VideoComponent>(n + 1));
        scene.AddElement(channels.back().get(), n % kGrid, n / kGrid, 1, 1);
    }
    scene.SetDevice(device.get());
    DirectPath direct;
    if (!device->MakeCurrent() || !direct.Create(device->GetContext())) {
        state.SkipWithError("direct OpenGL path not available");
        return;
    }

    // A new picture in every frame (as a decoder hands them on), shown in place from its planes,
    // readied for its cell and handed to the scene, each on its channel's thread.
    const int32_t half = (pitch + 1) / 2;
    std::vector<ZRN_Status> handed(kChannels, ZRN_STATUS_OK);
    ChannelThreads inputs(kChannels, [&](int n) {
        const uint8_t* bits = copies[n].data();
        const uint8_t* v = bits + int64_t(pitch) * kFrameHeight;
        const uint8_t* u = v + int64_t(half) * (kFrameHeight / 2);
        const uint8_t* planes[3] = {bits, u, v};
        const int32_t lineSizes[3] = {pitch, half, half};
        // The picture stays with this benchmark; the keeper only stands for a decoder's frame.
        std::shared_ptr<const void> keeper(copies[n].data(), [](const void*) {});
        handed[n] = dynamic_cast<ZRN_SurfacePlanes*>(frames[n]->GetSurface())
                        ->AttachPlanes(kFrameWidth, kFrameHeight, planes, lineSizes, std::move(keeper));
        scene.PrepareFrame(channels[n].get(), frames[n]);
        scene.OnFrame(channels[n].get(), frames[n]);
    });
    auto compose = [&] {
        inputs.Run();
        device->BeginScene();
        device->Clear(true, 0xFF000000u, 1.0f);
        ZRN_VideoRenderContext context(device.get(), 255);
        scene.Render(context);
        device->EndScene();
        direct.gl->glFinish();
    };
    // Once before timing: the scene learns the size of its cells, at which the channels' threads
    // ready the pictures from then on.
    compose();
    for (ZRN_Status st : handed) {
        if (st != ZRN_STATUS_OK) {
            state.SkipWithError("a picture could not be shown in place");
            return;
        }
    }

    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double, std::milli> throughScene{0}, directly{0};
    double sceneCpu = 0, directCpu = 0;
    for (auto _ : state) {
        for (auto& copy : copies) copy[0] ^= 1;
        const double cpu0 = ProcessSeconds();
        auto start = Clock::now();
        compose();
        auto middle = Clock::now();
        const double cpu1 = ProcessSeconds();
        direct.Compose(copies, pitch);
        direct.gl->glFinish();
        auto end = Clock::now();
        const double cpu2 = ProcessSeconds();
        throughScene += middle - start;
        directly += end - middle;
        sceneCpu += cpu1 - cpu0;
        directCpu += cpu2 - cpu1;
    }
    const double n = double(state.iterations());
    state.counters["scene_ms"] = throughScene.count() / n;
    state.counters["direct_ms"] = directly.count() / n;
    state.counters["ratio"] = directly.count() > 0 ? throughScene.count() / directly.count() : 0.0;
    state.counters["scene_cpu_ms"] = sceneCpu / n * 1e3;
    state.counters["direct_cpu_ms"] = directCpu / n * 1e3;
    state.counters["target"] = kTargetRatio;
    // Why a run misses its target on a renderer that draws in software.
    if (directly.count() > 0 && throughScene.count() / directly.count() > kTargetRatio &&
        device->IsConvertingOnProcessor())
        state.SetLabel("over target: on this software renderer the device turns pictures into RGB on the processor "
                       "before it copies them in; with the renderer's copies that takes more processor time "
                       "(scene_cpu_ms) than the bare path's upload and shader (direct_cpu_ms), and the machine's "
                       "cores are shared by both");
    scene.ReleaseDevice();
    for (ZRN_VideoFrame* frame : frames) frame->Release();
    device.reset();
}
BENCHMARK(BM_SixteenChannelsComposedAgainstDirectOpenGL)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
