// One paint of the controller's camera scene: a 1920 x 1080 frame copied in and drawn with eight
// text overlays, one of them a clock that changes every second, against the bare OpenGL upload
// and draw of the same frame on the same context. The counters give both times per paint and
// their ratio; absolute figures depend on the driver (Mesa's llvmpipe under Xvfb here). Needs a
// display (./run bench starts one).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QWindow>
#include <chrono>
#include <memory>
#include "VideoSceneEdit.h"
#include "VideoSceneElementOverlay.h"
#include "camera/Camera.h"
#include "overlay/VideoOverlayObjectText.h"
#include "../support/BenchOpenGl.h"
#include "platform/gfx/VideoDeviceGL.h"
#include "platform/gfx/VideoDisplayGL.h"
#include "properties/DeviceProperties.h"
#include "scene/VideoRenderContext.h"
#include "video/PixelFormat.h"
#include "video/Surface.h"
#include "video/VideoFrame.h"
#include "video/VideoFrameAllocatorDevice.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// Overrides just VerifyModelReply, which accepts whatever reply it is given. The benchmark opens
// no connection with it; the scene merely needs a camera object to hold.
class BenchCamera : public ZRN_Camera {
public:
    BenchCamera() : ZRN_Camera(9, 0) {}
    // Close runs here, while the object is still a BenchCamera, so a virtual call made from it
    // still reaches the override below.
    ~BenchCamera() override { Close(); }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

// The reference: the frame's pixels uploaded into one texture and drawn as a quad into a
// framebuffer of the frame's size, as little as OpenGL allows.
struct DirectPath {
    QOpenGLFunctions_3_3_Core* gl = nullptr;
    GLuint texture = 0, framebuffer = 0, target = 0, program = 0, vertexArray = 0, vertexBuffer = 0;

    // Needs the context to be current on the calling thread. Returns false when the OpenGL 3.3
    // functions, the program or the quad cannot be had, or when OpenGL has recorded an error by
    // the end.
    bool Create(QOpenGLContext* context) {
        gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context);
        if (!gl || !gl->initializeOpenGLFunctions()) return false;
        gl->glGenTextures(1, &texture);
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        // Reserves storage without pixels; Frame fills it with glTexSubImage2D, so no pass pays
        // for a new allocation.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps. With level 0 alone the texture would be
        // incomplete and could not be sampled properly.
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        ZRN_BenchOpenGl::CreateRenderTarget(gl, kWidth, kHeight, target, framebuffer);
        const char* vertex = "#version 330 core\nlayout(location=0) in vec2 p; out vec2 uv;\n"
                             "void main(){ uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }\n";
        const char* fragment = "#version 330 core\nin vec2 uv; uniform sampler2D t; out vec4 o;\n"
                               "void main(){ o = texture(t, uv); }\n";
        if (!ZRN_BenchOpenGl::CreateProgramAndQuad(gl, vertex, fragment, program, vertexArray, vertexBuffer))
            return false;
        // glUniform1i acts on the program in use, so this relies on CreateProgramAndQuad leaving
        // the new program bound. The 0 matches the GL_TEXTURE0 unit used in Frame.
        gl->glUniform1i(gl->glGetUniformLocation(program, "t"), 0);
        return gl->glGetError() == GL_NO_ERROR;
    }

    // Sets all the state it depends on in every pass, because the scene draws on the same context
    // in between. bits must hold pitch * kHeight bytes.
    void Frame(const uint8_t* bits, int32_t pitch) {
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The row length counts pixels while pitch counts bytes: 7680 / 4 = 1920. A padded pitch
        // is thereby skipped correctly at the end of each row.
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / 4);
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, bits);
        // Unpack state belongs to the context, so a row length left set would also apply to later
        // uploads by the scene.
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl->glViewport(0, 0, kWidth, kHeight);
        gl->glDisable(GL_BLEND);
        gl->glUseProgram(program);
        // A sampler object bound to the unit would override the filters set on the texture in
        // Create.
        gl->glBindSampler(0, 0);
        gl->glBindVertexArray(vertexArray);
        gl->glDrawArrays(GL_TRIANGLES, 0, 6);
    }
};

ZRN_VideoFormatInfo Format() {
    ZRN_VideoFormatInfo format;
    format.m_width = kWidth;
    format.m_height = kHeight;
    format.m_pixelType = ZRN_PF_ARGB_8888;
    // Four bytes per pixel, so a row takes 1920 * 4 = 7680 bytes.
    format.m_pitch = kWidth * 4;
    return format;
}

void BM_ScenePaintAgainstBareOpenGL(benchmark::State& state) {
    // Checked before the QApplication is made, since Qt ends the whole program when the xcb
    // platform cannot connect to a display.
    if (!getenv("DISPLAY")) {
        state.SkipWithError("needs a display");
        return;
    }
    // Must come before the QApplication constructor, which picks the platform.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "scene_bench";
    static char* argv[] = {name, nullptr};
    // The library may call this function several times while it settles the iteration count, but a
    // process can have just one QApplication. It keeps referring to argc and argv, so those are
    // static too.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    QWindow window;
    ZRN_VideoDisplayGL display;
    std::unique_ptr<ZRN_VideoDeviceGL> device =
        ZRN_BenchOpenGl::CreateDevice(window, display, kWidth, kHeight, kWidth, kHeight);
    if (!device) {
        state.SkipWithError("no OpenGL device");
        return;
    }

    // The camera's scene with eight text overlays, the last one a clock.
    ZRN_DeviceProperties::InstallFactory();
    BenchCamera camera;
    ZRN_IDeviceProperties::SetFactory(nullptr);
    auto scene = std::make_unique<ZRN_VideoSceneEdit>();
    scene->SetEditMode(false);
    scene->SetCamera(&camera);
    for (int i = 0; i < 8; ++i) {
        ZRN_VideoSceneElementOverlay* element = nullptr;
        if (scene->AddTextObject(element) != ZRN_STATUS_OK) {
            state.SkipWithError("no overlay group");
            return;
        }
        auto* text = static_cast<ZRN_VideoOverlayObjectText*>(element->GetObject());
        text->SetText(i == 7 ? L"%TIME%" : L"Camera 12 - North Ramp");
        // The second coordinate runs from 300 to 300 + 7 * 700 = 5200, which stays within the
        // scene height of 5625 set below.
        text->SetRect(ZRN_Rect(300, 300 + i * 700, 0, 0));
    }
    scene->SetDevice(device.get());
    // The scene's own units keep the frame's shape: 10000 * 1080 / 1920 = 5625.
    scene->SetDisplayFormat(ZRN_Size(10000, 5625), Format(), nullptr);
    scene->OnResize(device.get(), kWidth, kHeight);

    ZRN_VideoFrameAllocatorDevice source(device.get());
    source.SetSurfaceMode(true);
    ZRN_VideoFrame* frame = nullptr;
    if (source.Allocate(0, Format(), true, frame) != ZRN_STATUS_OK || !frame || !frame->GetSurface()) {
        state.SkipWithError("no frame surface");
        return;
    }
    uint8_t* bits = nullptr;
    ZRN_VideoFormatInfo locked;
    // Lock reports the surface's real layout in locked. The loops and the direct upload use that
    // pitch, as it may differ from the one asked for.
    frame->GetSurface()->Lock(bits, locked);
    for (int64_t i = 0; i < int64_t(locked.m_pitch) * kHeight; ++i) bits[i] = uint8_t(i * 7);
    frame->GetSurface()->Unlock(bits);
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size_t(locked.m_pitch) * kHeight]);
    // The same byte pattern as in the surface, so both paths upload equal pixels; for example,
    // byte 37 is 259 modulo 256 = 3.
    for (int64_t i = 0; i < int64_t(locked.m_pitch) * kHeight; ++i) copy[size_t(i)] = uint8_t(i * 7);

    DirectPath direct;
    // The context has to be current before Create makes its first OpenGL call.
    if (!device->MakeCurrent() || !direct.Create(device->GetContext())) {
        state.SkipWithError("direct OpenGL path not available");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double, std::milli> throughScene{0}, directly{0};
    for (auto _ : state) {
        auto start = Clock::now();
        // A new picture (as the output presents one), copied into the scene and painted.
        frame->GetSurface()->Lock(bits, locked);
        // Flips one bit so the picture differs from the previous pass. The direct path does the
        // same to its copy, inside its own timed span.
        bits[0] ^= 1;
        frame->GetSurface()->Unlock(bits);
        scene->OnFrame(nullptr, frame);
        device->BeginScene();
        device->Clear(true, 0xFF000000u, 1.0f);
        ZRN_VideoRenderContext context(device.get(), 255);
        scene->Render(context);
        device->EndScene();
        // OpenGL may queue commands and return early. Waiting here charges the scene's drawing to
        // the scene instead of letting it spill into the direct path's time.
        direct.gl->glFinish();
        auto middle = Clock::now();
        copy[0] ^= 1;
        direct.Frame(copy.get(), locked.m_pitch);
        direct.gl->glFinish();
        auto end = Clock::now();
        throughScene += middle - start;
        directly += end - middle;
    }
    const double n = double(state.iterations());
    state.counters["scene_ms"] = throughScene.count() / n;
    state.counters["direct_ms"] = directly.count() / n;
    // The iteration count cancels out, so the totals serve directly: 600 ms against 400 ms gives
    // 1.5.
    state.counters["ratio"] = directly.count() > 0 ? throughScene.count() / directly.count() : 0.0;
    frame->Release();
    // The scene gives up its device resources while the device still exists and lets go of the
    // camera before it is destroyed; the device follows after it.
    scene->ReleaseDevice();
    scene->SetCamera(nullptr);
    scene.reset();
    device.reset();
}
// Three seconds of measuring let the clock overlay change its text a few times, so the cost of
// redrawing it enters the average.
BENCHMARK(BM_ScenePaintAgainstBareOpenGL)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
