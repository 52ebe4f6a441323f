// Sixteen 640 x 360 channels composed by the multi-channel scene into a 1920 x 1080 target on the
// OpenGL device, against a bare OpenGL upload and draw of the same sixteen frames into the same
// cells, written here and run on the same context in the same run. The counters give both times
// per composed picture and their ratio (target: at most 1.5). Needs a display (./run bench starts
// one; Mesa's llvmpipe under Xvfb here).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QWindow>
#include <chrono>
#include <memory>
#include <vector>
#include "../support/BenchOpenGl.h"
#include "platform/gfx/VideoDeviceGL.h"
#include "platform/gfx/VideoDisplayGL.h"
#include "scene/VideoRenderContext.h"
#include "scene/VideoSceneMultiChannel.h"
#include "video/PixelFormat.h"
#include "video/Surface.h"
#include "video/VideoComponent.h"
#include "video/VideoFrame.h"

namespace {

constexpr int32_t kTargetWidth = 1920, kTargetHeight = 1080;
constexpr int32_t kFrameWidth = 640, kFrameHeight = 360;
constexpr int kGrid = 4, kChannels = kGrid * kGrid;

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

    // Sixteen channels, each with its frame: a picture of its own in a YUV 4:2:0 surface.
    std::vector<std::unique_ptr<ZRN_VideoComponent>> channels;
    std::vector<ZRN_VideoFrame*> frames;
    std::vector<std::vector<uint8_t>> copies;
    int32_t pitch = 0;
    ZRN_VideoSceneMultiChannel scene;
    scene.SetGrid(kGrid, kGrid);
    for (int n = 0; n < kChannels; ++n) {
        ZRN_Surface* surface = nullptr;
        if (device->CreateOffscreenSurface(kFrameWidth, kFrameHeight, ZRN_PF_YUV420P, true, surface) != ZRN_STATUS_OK) {
            state.SkipWithError("no frame surface");
            return;
        }
        uint8_t* bits = nullptr;
        ZRN_VideoFormatInfo format;
        surface->Lock(bits, format);
        pitch = format.m_pitch;
        const size_t bytes = ZRN_GetPixelFormatPictureBytes(ZRN_PF_YUV420P, pitch, kFrameHeight);
        for (size_t i = 0; i < bytes; ++i) bits[i] = uint8_t(i * 7 + n * 13);
        copies.emplace_back(bits, bits + bytes);
        surface->Unlock(bits);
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
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double, std::milli> throughScene{0}, directly{0};
    for (auto _ : state) {
        auto start = Clock::now();
        // A new picture in every frame (as the decoders leave them), handed to the scene and
        // composed by it.
        for (int n = 0; n < kChannels; ++n) {
            uint8_t* bits = nullptr;
            ZRN_VideoFormatInfo format;
            ZRN_Surface* surface = frames[n]->GetSurface();
            surface->Lock(bits, format);
            bits[0] ^= 1;
            surface->Unlock(bits);
            scene.OnFrame(channels[n].get(), frames[n]);
        }
        device->BeginScene();
        device->Clear(true, 0xFF000000u, 1.0f);
        ZRN_VideoRenderContext context(device.get(), 255);
        scene.Render(context);
        device->EndScene();
        direct.gl->glFinish();
        auto middle = Clock::now();
        for (auto& copy : copies) copy[0] ^= 1;
        direct.Compose(copies, pitch);
        direct.gl->glFinish();
        auto end = Clock::now();
        throughScene += middle - start;
        directly += end - middle;
    }
    const double n = double(state.iterations());
    state.counters["scene_ms"] = throughScene.count() / n;
    state.counters["direct_ms"] = directly.count() / n;
    state.counters["ratio"] = directly.count() > 0 ? throughScene.count() / directly.count() : 0.0;
    scene.ReleaseDevice();
    for (ZRN_VideoFrame* frame : frames) frame->Release();
    device.reset();
}
BENCHMARK(BM_SixteenChannelsComposedAgainstDirectOpenGL)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
