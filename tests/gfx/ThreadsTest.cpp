#include <gtest/gtest.h>
#include <QThread>
#include <atomic>
#include <cstring>
#include <thread>
#include "core/Rect.h"
#include "gfx/GfxTestSupport.h"
#include "video/PixelFormat.h"
#include "video/Surface.h"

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
