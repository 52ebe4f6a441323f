#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <thread>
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
