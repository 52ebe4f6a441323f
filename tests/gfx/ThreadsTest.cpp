#include <gtest/gtest.h>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>
#include "core/Rect.h"
#include "gfx/GfxTestSupport.h"
#include "video/PixelFormat.h"
#include "video/Surface.h"
#include "video/SurfacePlanes.h"

// The pipeline's side of a device: a thread makes, locks, fills, copies and releases frame
// surfaces and writes into a frame that the GUI thread stretches and presents all the while.
TEST(ThreadsSurfacesGui, PipelineThreadMakesAndReleasesSurfacesWhileTheGuiThreadPaints) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    ZRN_Surface* shown = nullptr;
    ASSERT_EQ(g.device->CreateOffscreenSurface(320, 240, ZRN_PF_YUV420P, true, shown), ZRN_STATUS_OK);
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread pipeline([&] {
        for (int i = 0; i < 150; ++i) {
            ZRN_Surface* a = nullptr;
            ZRN_Surface* b = nullptr;
            if (g.device->TestSurfaceStretchFormat(ZRN_PF_NV12) != ZRN_STATUS_OK ||
                g.device->CreateOffscreenSurface(160, 120, ZRN_PF_NV12, true, a) != ZRN_STATUS_OK ||
                g.device->CreateOffscreenSurface(160, 120, ZRN_PF_NV12, false, b) != ZRN_STATUS_OK) {
                ++failures;
                delete a;
                break;
            }
            uint8_t* bits = nullptr;
            ZRN_VideoFormatInfo f;
            if (a->Lock(bits, f) == ZRN_STATUS_OK) {
                std::memset(bits, i & 0xFF, size_t(f.m_pitch) * size_t(f.m_height));
                a->Unlock(bits);
            } else {
                ++failures;
            }
            if (b->CopyFrom(a) != ZRN_STATUS_OK) ++failures;
            g.device->ColorFill(b, ZRN_Color(uint32_t(i), 40, 90, 255), nullptr);
            if (shown->Lock(bits, f) == ZRN_STATUS_OK) {
                std::memset(bits, (i * 7) & 0xFF, size_t(f.m_pitch) * size_t(f.m_height));
                shown->Unlock(bits);
            } else {
                ++failures;
            }
            if (i % 2) g.device->ReleaseSurface(a);
            delete a;
            delete b;
        }
        done = true;
    });
    int frames = 0;
    while (!done || frames < 10) {
        g.device->BeginScene();
        g.device->SetViewport(0, 0, 0, 0, 0.0f, 1.0f);
        g.device->Clear(true, 0xFF000000u, 1.0f);
        EXPECT_EQ(g.device->StretchSurface(shown, 0, 0, 320, 240, 0, 0, 0, 0), ZRN_STATUS_OK);
        g.device->EndScene();
        g.device->Present(nullptr);
        ++frames;
    }
    pipeline.join();
    EXPECT_EQ(failures.load(), 0);
    delete shown;
}

// A view that paints on a host thread of its own: the context moves there, draws, presents and
// reads back, and comes home before the device goes.
TEST(ThreadsSurfacesGui, DeviceMovedToAHostThreadDrawsThere) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    QThread* gui = QThread::currentThread();
    std::vector<uint32_t> pixels;
    ZRN_Status drawn = ZRN_STATUS_INTERNAL_ERROR, back = ZRN_STATUS_INTERNAL_ERROR;
    std::unique_ptr<QThread> host(QThread::create([&] {
        const ZRN_Rect left(0, 0, 40, 40);
        g.device->BeginScene();
        g.device->SetViewport(0, 0, 0, 0, 0.0f, 1.0f);
        g.device->Clear(true, 0xFF00FF00u, 1.0f);
        g.device->ColorFill(ZRN_Color(255, 0, 0, 255), &left);
        g.device->EndScene();
        g.device->Present(nullptr);
        drawn = g.device->ReadBackBuffer(20, 20, 40, 1, pixels);
        back = g.device->MoveToThread(gui);
    }));
    ASSERT_EQ(g.device->MoveToThread(host.get()), ZRN_STATUS_OK);
    // Away from its thread the context is not touched.
    std::vector<uint32_t> none;
    EXPECT_EQ(g.device->ReadBackBuffer(0, 0, 1, 1, none), ZRN_STATUS_INVALID_CALL);
    host->start();
    ASSERT_TRUE(host->wait(60000));
    EXPECT_EQ(drawn, ZRN_STATUS_OK);
    EXPECT_EQ(back, ZRN_STATUS_OK);
    ASSERT_EQ(pixels.size(), 40u);
    EXPECT_EQ(ZRN_Color(pixels[0]), ZRN_Color(255, 0, 0, 255));
    EXPECT_EQ(ZRN_Color(pixels[39]), ZRN_Color(0, 255, 0, 255));
    // Home again: the GUI thread draws once more.
    EXPECT_EQ(g.Pixel(60, 20), ZRN_Color(0, 255, 0, 255));
}

// A decoder's picture readied on the decoder's own thread for the size it is shown at: the painting
// thread draws those rows as they are, the same picture it would convert itself; a newer picture,
// or another size, is converted anew, never shown from the older rows.
TEST(ThreadsSurfacesGui, PictureReadiedOnItsDecodersThreadIsDrawnUntilANewerOneComes) {
    const ConversionScope scope(ZRN_VideoDeviceGL::ZRN_CONVERSION_ON_PROCESSOR);
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    ASSERT_TRUE(g.device->IsConvertingOnProcessor());
    // An odd width shown: the converter takes one column more, as for a picture drawn unreadied.
    constexpr int32_t w = 64, h = 48, shownWidth = 41, shownHeight = 30;
    const int32_t lineSizes[3] = {w, w / 2, w / 2};
    using Planes = std::shared_ptr<std::vector<uint8_t>>;
    auto picture = [&](int seed) {
        auto planes = std::make_shared<std::vector<uint8_t>>(size_t(w * h * 3 / 2));
        for (size_t i = 0; i < planes->size(); ++i) (*planes)[i] = uint8_t(40 + (i * 7 + size_t(seed) * 53) % 180);
        return planes;
    };
    auto attach = [&](ZRN_Surface* surface, const Planes& planes) {
        const uint8_t* const starts[3] = {planes->data(), planes->data() + w * h, planes->data() + w * h * 5 / 4};
        return dynamic_cast<ZRN_SurfacePlanes*>(surface)->AttachPlanes(w, h, starts, lineSizes, planes);
    };
    auto readyOnItsOwnThread = [&](ZRN_Surface* surface, int32_t width, int32_t height) {
        ZRN_Status status = ZRN_STATUS_INTERNAL_ERROR;
        std::thread decoder([&] { status = g.device->PrepareSurface(surface, width, height); });
        decoder.join();
        return status;
    };
    // The surface readied and a reference showing the same picture from planes of its own, drawn
    // side by side.
    auto drawnAlike = [&](ZRN_Surface* readied, ZRN_Surface* reference) {
        const ZRN_Size back = g.device->GetBackBufferSize();
        g.device->BeginScene();
        g.device->SetViewport(0, 0, 0, 0, 0.0f, 1.0f);
        g.device->SetOrthoProjection(0.0f, 0.0f, float(back.m_cx), float(back.m_cy));
        g.device->Clear(true, 0xFF000000u, 1.0f);
        EXPECT_EQ(g.device->StretchSurface(readied, 0, 0, shownWidth, shownHeight, 0, 0, 0, 0), ZRN_STATUS_OK);
        EXPECT_EQ(g.device->StretchSurface(reference, 100, 0, shownWidth, shownHeight, 0, 0, 0, 0), ZRN_STATUS_OK);
        g.device->EndScene();
        const std::vector<uint32_t> one = g.Read(0, 0, shownWidth, shownHeight);
        const std::vector<uint32_t> other = g.Read(100, 0, shownWidth, shownHeight);
        return !one.empty() && one == other;
    };
    ZRN_Surface* readied = nullptr;
    ZRN_Surface* reference = nullptr;
    ASSERT_EQ(g.device->CreateOffscreenSurface(w, h, ZRN_PF_YUV420P, true, readied), ZRN_STATUS_OK);
    ASSERT_EQ(g.device->CreateOffscreenSurface(w, h, ZRN_PF_YUV420P, true, reference), ZRN_STATUS_OK);
    struct Step {
        const char* what;
        int seed;
        int32_t readyWidth, readyHeight;  // 0: not readied
    };
    const Step steps[] = {
        {"readied at its size", 1, shownWidth, shownHeight},
        {"a newer picture, not readied", 2, 0, 0},
        {"readied at another size", 3, shownWidth + 10, shownHeight},
        {"readied again at its size", 4, shownWidth, shownHeight},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Planes planes = picture(step.seed);
        ASSERT_EQ(attach(readied, planes), ZRN_STATUS_OK);
        ASSERT_EQ(attach(reference, picture(step.seed)), ZRN_STATUS_OK);
        if (step.readyWidth) {
            ASSERT_EQ(readyOnItsOwnThread(readied, step.readyWidth, step.readyHeight), ZRN_STATUS_OK);
        }
        const bool used = step.readyWidth == shownWidth;
        // Planes that change under a readied picture are not read again: what was readied is drawn.
        if (used) std::fill(planes->begin(), planes->end(), uint8_t(16));
        EXPECT_TRUE(drawnAlike(readied, reference));
    }
    // Pictures converted in shaders have nothing to ready.
    {
        const ConversionScope shaders(ZRN_VideoDeviceGL::ZRN_CONVERSION_IN_SHADERS);
        GfxDevice other;
        ASSERT_NE(other.device, nullptr);
        ZRN_Surface* surface = nullptr;
        ASSERT_EQ(other.device->CreateOffscreenSurface(w, h, ZRN_PF_YUV420P, true, surface), ZRN_STATUS_OK);
        EXPECT_EQ(other.device->PrepareSurface(surface, shownWidth, shownHeight), ZRN_STATUS_OK);
        delete surface;
    }
    delete readied;
    delete reference;
}
