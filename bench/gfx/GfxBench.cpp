// One 1920 x 1080 YUV420P frame uploaded and drawn through the OpenGL device (a frame surface
// stretched onto the back buffer), against the same upload and one textured quad issued directly
// in OpenGL on the same context. The counters give both times per frame and their ratio; absolute
// figures depend on the driver (Mesa's llvmpipe under Xvfb here). Needs a display (./run bench
// starts one).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QWindow>
#include <chrono>
#include <cstring>
#include <memory>
#include "../support/BenchOpenGl.h"
#include "platform/gfx/VideoDeviceGL.h"
#include "platform/gfx/VideoDisplayGL.h"
#include "video/PixelFormat.h"
#include "video/Surface.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// The direct path: three plane textures, a framebuffer of the frame's size and a program that
// turns the planes into RGB, as small as OpenGL allows.
struct DirectPath {
    QOpenGLFunctions_3_3_Core* gl = nullptr;
    GLuint planes[3] = {};
    GLuint framebuffer = 0, target = 0, program = 0, vertexArray = 0, vertexBuffer = 0;

    bool Create(QOpenGLContext* context) {
        gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context);
        if (!gl || !gl->initializeOpenGLFunctions()) return false;
        ZRN_BenchOpenGl::CreateYuvPlanes(gl, planes, kWidth, kHeight);
        ZRN_BenchOpenGl::CreateRenderTarget(gl, kWidth, kHeight, target, framebuffer);
        const char* vertex = "#version 330 core\nlayout(location=0) in vec2 p; out vec2 uv;\n"
                             "void main(){ uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }\n";
        const char* fragment = ZRN_BenchOpenGl::kYuvFragmentShader;
        if (!ZRN_BenchOpenGl::CreateProgramAndQuad(gl, vertex, fragment, program, vertexArray, vertexBuffer))
            return false;
        ZRN_BenchOpenGl::UseYuvSamplers(gl, program);
        return gl->glGetError() == GL_NO_ERROR;
    }

    // The frame in memory as the surface holds it: luma, V and U at the given pitches.
    void Frame(const uint8_t* bits, int32_t pitch) {
        const int32_t half = (pitch + 1) / 2;
        const uint8_t* v = bits + int64_t(pitch) * kHeight;
        const uint8_t* u = v + int64_t(half) * (kHeight / 2);
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const uint8_t* sources[3] = {bits, u, v};
        for (int i = 0; i < 3; ++i) {
            gl->glBindTexture(GL_TEXTURE_2D, planes[i]);
            gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, i ? half : pitch);
            gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, i ? kWidth / 2 : kWidth, i ? kHeight / 2 : kHeight, GL_RED,
                                GL_UNSIGNED_BYTE, sources[i]);
        }
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl->glViewport(0, 0, kWidth, kHeight);
        gl->glDisable(GL_BLEND);
        gl->glUseProgram(program);
        for (int i = 0; i < 3; ++i) {
            gl->glActiveTexture(GL_TEXTURE0 + i);
            gl->glBindTexture(GL_TEXTURE_2D, planes[i]);
            gl->glBindSampler(i, 0);
        }
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindVertexArray(vertexArray);
        gl->glDrawArrays(GL_TRIANGLES, 0, 6);
    }
};

void BM_YuvFrameThroughTheDeviceAgainstDirectOpenGL(benchmark::State& state) {
    if (!getenv("DISPLAY")) {
        state.SkipWithError("needs a display");
        return;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "gfx_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    QWindow window;
    ZRN_VideoDisplayGL display;
    std::unique_ptr<ZRN_VideoDeviceGL> device =
        ZRN_BenchOpenGl::CreateDevice(window, display, 320, 240, kWidth, kHeight);
    if (!device) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    ZRN_Surface* surface = nullptr;
    device->CreateOffscreenSurface(kWidth, kHeight, ZRN_PF_YUV420P, true, surface);
    std::unique_ptr<ZRN_Surface> owned(surface);
    uint8_t* bits = nullptr;
    ZRN_VideoFormatInfo format;
    surface->Lock(bits, format);
    for (int64_t i = 0; i < int64_t(format.m_pitch) * kHeight; ++i) bits[i] = uint8_t(i * 7);
    surface->Unlock(bits);
    std::unique_ptr<uint8_t[]> copy(new uint8_t[ZRN_GetPixelFormatPictureBytes(ZRN_PF_YUV420P, format.m_pitch, kHeight)]);
    std::memset(copy.get(), 100, ZRN_GetPixelFormatPictureBytes(ZRN_PF_YUV420P, format.m_pitch, kHeight));
    DirectPath direct;
    if (!device->MakeCurrent() || !direct.Create(device->GetContext())) {
        state.SkipWithError("direct OpenGL path not available");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double, std::milli> throughDevice{0}, directly{0};
    for (auto _ : state) {
        auto start = Clock::now();
        // A new picture in the frame (as the decoder leaves one), uploaded and drawn by the device.
        surface->Lock(bits, format);
        bits[0] ^= 1;
        surface->Unlock(bits);
        device->BeginScene();
        device->StretchSurface(surface, 0, 0, kWidth, kHeight, 0, 0, 0, 0);
        device->EndScene();
        direct.gl->glFinish();
        auto middle = Clock::now();
        direct.Frame(copy.get(), format.m_pitch);
        direct.gl->glFinish();
        auto end = Clock::now();
        throughDevice += middle - start;
        directly += end - middle;
    }
    const double n = double(state.iterations());
    state.counters["device_ms"] = throughDevice.count() / n;
    state.counters["direct_ms"] = directly.count() / n;
    state.counters["ratio"] = directly.count() > 0 ? throughDevice.count() / directly.count() : 0.0;
    owned.reset();
    device.reset();
}
BENCHMARK(BM_YuvFrameThroughTheDeviceAgainstDirectOpenGL)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
