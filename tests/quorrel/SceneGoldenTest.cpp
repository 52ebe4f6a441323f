// The single-channel scene on the OpenGL device: a test-pattern frame with two text overlays,
// dimmed outside edit mode, against reference pictures.
#include <QImage>
#include <QWindow>
#include <cstring>
#include "QuorrelSceneFixture.h"
#include "platform/gfx/VideoDeviceGL.h"
#include "platform/gfx/VideoDisplayGL.h"
#include "scene/VideoRenderContext.h"
#include "support/CommandOutput.h"
#include "support/GoldenImage.h"
#include "support/TempFolder.h"
#include "video/PixelFormat.h"
#include "video/Surface.h"
#include "video/VideoFrame.h"
#include "video/VideoFrameAllocatorDevice.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

// Adds an exposed OpenGL window and a device to the editing fixture. The scene does not get the
// device here; the test hands it over once its overlays are prepared.
class VideoSceneGoldenGui : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked before going on.
        if (HasFatalFailure()) return;
        // After a skip TearDown still runs with m_device null, which is why it tests the pointer.
        if (!ZrnOnX11()) GTEST_SKIP() << "OpenGL needs the X11 display";
        m_glWindow = std::make_unique<QWindow>();
        m_glWindow->setSurfaceType(QSurface::OpenGLSurface);
        // Qt applies the format when the native window is created, so it has to be set before
        // show().
        m_glWindow->setFormat(ZRN_VideoDeviceGL::GetSurfaceFormat());
        m_glWindow->resize(kWidth, kHeight);
        m_glWindow->show();
        // Exposure arrives through the event loop. The wait is bounded to 200 passes of up to 10
        // ms, about two seconds at most.
        for (int i = 0; i < 200 && !m_glWindow->isExposed(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(ZRN_STATUS_OK, m_display.Open());
        ZRN_VideoDevice* made = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK, m_display.CreateDevice(m_glWindow.get(), made));
        m_device = static_cast<ZRN_VideoDeviceGL*>(made);
    }
    void TearDown() override {
        // Teardown runs from user to owner: the scene drops the device, the display releases it
        // and closes, and only then does the base class destroy the scene.
        if (m_scenePtr) Scene().ReleaseDevice();
        if (m_device) {
            ZRN_VideoDevice* made = m_device;
            m_display.ReleaseDevice(made);
        }
        m_display.Close();
        SceneFixture::TearDown();
    }
    // One frame of ffmpeg's test pattern, in a surface of the device.
    ZRN_VideoFrame* TestPatternFrame(ZRN_VideoFrameAllocatorDevice& allocator) {
        TempFolder folder;
        const std::string path = folder.Path() + "/testsrc.raw";
        CommandOutput ffmpeg;
        EXPECT_TRUE(ffmpeg.Run({"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=1",
                                "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgra", "-y", path},
                               60));
        const std::string pixels = TempFolder::ReadAll(ZRN_Utf8ToWide(path));
        EXPECT_EQ(size_t(kWidth * kHeight * 4), pixels.size());
        ZRN_VideoFormatInfo format = Format();
        ZRN_VideoFrame* frame = nullptr;
        // The caller receives a reference to the frame and has to release it.
        EXPECT_EQ(ZRN_STATUS_OK, allocator.Allocate(0, format, true, frame));
        // EXPECT does not stop the function, so this return prevents a null access or a read past
        // the end of short ffmpeg output. The caller asserts that the frame is not null.
        if (!frame || !frame->GetSurface() || pixels.size() != size_t(kWidth * kHeight * 4)) return frame;
        uint8_t* bits = nullptr;
        ZRN_VideoFormatInfo locked;
        EXPECT_EQ(ZRN_STATUS_OK, frame->GetSurface()->Lock(bits, locked));
        // Rows are copied one by one because the surface's pitch may exceed the 320 * 4 = 1280
        // bytes of a tightly packed source row.
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(bits + size_t(y) * size_t(locked.m_pitch), pixels.data() + size_t(y) * kWidth * 4, kWidth * 4);
        frame->GetSurface()->Unlock(bits);
        return frame;
    }
    static ZRN_VideoFormatInfo Format() {
        ZRN_VideoFormatInfo format;
        format.m_width = kWidth;
        format.m_height = kHeight;
        format.m_pixelType = ZRN_PF_ARGB_8888;
        format.m_pitch = kWidth * 4;
        return format;
    }
    // Renders the scene over opaque black and reads the result from the back buffer, not from the
    // screen, so nothing has to be presented first.
    QImage Draw() {
        m_device->BeginScene();
        m_device->Clear(true, 0xFF000000u, 1.0f);
        ZRN_VideoRenderContext context(m_device, 255);
        EXPECT_EQ(ZRN_STATUS_OK, Scene().Render(context));
        m_device->EndScene();
        // Presenting shows the whole back buffer in the window, whatever its size.
        const ZRN_Size back = m_device->GetBackBufferSize();
        std::vector<uint32_t> pixels;
        EXPECT_EQ(ZRN_STATUS_OK, m_device->ReadBackBuffer(0, 0, back.m_cx, back.m_cy, pixels));
        QImage picture(back.m_cx, back.m_cy, QImage::Format_RGBA8888);
        // The copy reads cx * cy pixels, so it runs only if the read-back delivered exactly that
        // many.
        if (pixels.size() == size_t(back.m_cx) * size_t(back.m_cy))
            for (int y = 0; y < back.m_cy; ++y)
                std::memcpy(picture.scanLine(y), &pixels[size_t(y) * size_t(back.m_cx)], size_t(back.m_cx) * 4);
        // The reference pictures have a fixed size, so a back buffer of other dimensions is
        // stretched to 320 x 240, ignoring its aspect ratio.
        return picture.scaled(kWidth, kHeight);
    }

    std::unique_ptr<QWindow> m_glWindow;
    ZRN_VideoDisplayGL m_display;
    ZRN_VideoDeviceGL* m_device = nullptr;
};

}  // namespace

TEST_F(VideoSceneGoldenGui, TestPatternWithTwoTextOverlays) {
    QFont font(QStringLiteral("Liberation Sans"));
    // A pixel size keeps the glyphs independent of the screen's DPI, which a point size would not.
    font.setPixelSize(24);
    ASSERT_EQ(ZRN_STATUS_OK, Scene().AddFontFromGdi(font));
    // Two text overlays remain: "A" and "C".
    Select({1, 3});
    ASSERT_EQ(ZRN_STATUS_OK, Scene().DeleteSelected());
    ASSERT_EQ(2u, Scene().GetOverlayElementCount());
    // Deleting elements 1 and 3 moved C from index 2 to 1, so these are A and C.
    Select({0, 1});
    Scene().SetSelectedElementsColor(ZRN_Color(0xFF00FFFFu), 0);
    Scene().ClearSelection();

    ASSERT_EQ(ZRN_STATUS_OK, Scene().SetDevice(m_device));
    // Replaces the fixture's 3:2 layout with the 4:3 of the test pattern: 10000 * 240 / 320 =
    // 7500. The window has the same shape, so the video fills it without bands.
    Scene().SetDisplayFormat(ZRN_Size(10000, 7500), Format(), nullptr);
    Scene().OnResize(m_device, kWidth, kHeight);
    m_device->Resize(kWidth, kHeight);
    // Declared before the frame is made and alive until the end of the test, because the frame
    // returns to it.
    ZRN_VideoFrameAllocatorDevice source(m_device);
    source.SetSurfaceMode(true);
    ZRN_VideoFrame* frame = TestPatternFrame(source);
    ASSERT_NE(nullptr, frame);
    ASSERT_EQ(ZRN_STATUS_OK, Scene().OnFrame(nullptr, frame));
    // A surface is shown as it is: the live video holds the presented frame instead of a copy.
    ZRN_VideoObjectLiveVideo& live = Scene().GetLiveVideo();
    EXPECT_EQ(frame, live.GetFrame());
    // One reference belongs to the test and one to the live video. After the Release below the
    // live video alone keeps the frame alive for both drawings.
    EXPECT_EQ(2, frame->GetRefCount());
    EXPECT_EQ(1u, live.GetTakenFrameCount());
    EXPECT_EQ(0u, live.GetCopiedFrameCount());
    frame->Release();

    // Only the edit mode changes between the two pictures; frame, overlays and layout stay the
    // same.
    Scene().SetEditMode(false);
    EXPECT_TRUE(MatchesGolden(Draw(), "tests/quorrel/golden/scene_dimmed.png"));
    Scene().SetEditMode(true);
    EXPECT_TRUE(MatchesGolden(Draw(), "tests/quorrel/golden/scene_edit.png"));
    // The frame goes back to its allocator before the allocator goes.
    live.ReleaseFrame();
    // One idle frame shows that the last reference was dropped and the frame really came back.
    EXPECT_EQ(1u, source.GetIdleCount());
}
