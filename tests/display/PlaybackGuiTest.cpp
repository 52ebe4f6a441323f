// The multi-channel scene and the display's playback on the OpenGL device under X (Xvfb).
#include <gtest/gtest.h>
#include <string>
#include "core/TextUtf.h"
#include "display/DisplayTestSupport.h"
#include "display/SendWindowMessageTask.h"
#include "display/VistaneDoc.h"
#include "display/VistaneResources.h"
#include "gfx/GfxTestSupport.h"
#include "scene/VideoRenderContext.h"
#include "scene/VideoSceneMultiChannel.h"
#include "support/TempFolder.h"
#include "support/UIHooksRecorder.h"
#include "video/PixelFormat.h"
#include "video/Surface.h"
#include "video/VideoComponent.h"
#include "video/VideoFrame.h"
#include "video/VideoPipeline.h"

namespace {

constexpr int kWidth = 200, kHeight = 100;

// The picture in window pixels: the back buffer may be larger than the window, and the scene
// scales into it.
struct Picture {
    GfxDevice& g;
    ZRN_Color operator()(int x, int y) const {
        const ZRN_Size back = g.device->GetBackBufferSize(), client = g.device->GetTargetSize();
        return g.Pixel(int32_t(x * int64_t(back.m_cx) / client.m_cx), int32_t(y * int64_t(back.m_cy) / client.m_cy));
    }
};

Picture Draw(GfxDevice& g, ZRN_VideoSceneMultiChannel& scene) {
    g.device->BeginScene();
    g.device->Clear(true, 0xFF000000u, 1.0f);
    ZRN_VideoRenderContext context(g.device, 255);
    scene.Render(context);
    g.device->EndScene();
    return Picture{g};
}

ZRN_Color At(const Picture& picture, int x, int y) { return picture(x, y); }

TEST(MultiChannelSceneGui, CellsBordersAndSelectionOnOpenGL) {
    GfxDevice g(kWidth, kHeight);
    ASSERT_NE(g.device, nullptr);
    // As the host window does when it is sized.
    ASSERT_EQ(g.device->Resize(kWidth, kHeight), ZRN_STATUS_OK);
    ZRN_VideoSceneMultiChannel scene;
    ZRN_VideoComponent a(1), b(2);
    scene.SetGrid(2, 1);
    scene.AddElement(&a, 0, 0, 1, 1);
    scene.AddElement(&b, 1, 0, 1, 1);
    scene.SetDevice(g.device);
    const ZRN_Color red(255, 0, 0, 255), green(0, 255, 0, 255);
    ZRN_VideoFrame* frames[2] = {};
    for (int i = 0; i < 2; ++i) {
        ZRN_Surface* surface = nullptr;
        ASSERT_EQ(g.device->CreateOffscreenSurface(16, 16, ZRN_PF_ARGB_8888, true, surface), ZRN_STATUS_OK);
        g.device->ColorFill(surface, i == 0 ? red : green, nullptr);
        frames[i] = new ZRN_VideoFrame();
        frames[i]->SetSurface(surface);
    }
    scene.OnFrame(&a, frames[0]);
    scene.OnFrame(&b, frames[1]);
    scene.SelectCell(1, 0);
    const Picture pixels = Draw(g, scene);
    EXPECT_TRUE(Near(At(pixels, 50, 50), red, 8)) << ColorText(At(pixels, 50, 50));
    EXPECT_TRUE(Near(At(pixels, 150, 50), green, 8)) << ColorText(At(pixels, 150, 50));
    const ZRN_Color orange = ZRN_VideoSceneMultiChannel::BORDER_SELECTED;
    EXPECT_TRUE(Near(At(pixels, 100, 50), orange, 8)) << ColorText(At(pixels, 100, 50));
    EXPECT_TRUE(Near(At(pixels, 101, 50), orange, 8)) << ColorText(At(pixels, 101, 50));
    EXPECT_TRUE(Near(At(pixels, 103, 50), green, 8)) << ColorText(At(pixels, 103, 50));
    EXPECT_TRUE(Near(At(pixels, 99, 50), red, 8)) << ColorText(At(pixels, 99, 50));
    for (ZRN_VideoFrame* f : frames) f->Release();
    scene.ReleaseDevice();
}

TEST(DisplayPlaybackGui, PlayAllShowsTheClipInBothCellsOfOneFile) {
    GfxDevice g(kWidth, kHeight);
    ASSERT_NE(g.device, nullptr);
    // As the host window does when it is sized.
    ASSERT_EQ(g.device->Resize(kWidth, kHeight), ZRN_STATUS_OK);
    TempFolder folder;
    const std::string clip = folder.Path() + "/blue.mp4";
    ASSERT_TRUE(MakeColorClip(clip, "blue", 5.0));
    UiThreadScope ui;
    UIHooksRecorder hooks;
    CVistaneDoc doc;
    ZRN_SendWindowMessageTask::SetReceiver([&](uint32_t message, uintptr_t first, intptr_t second) {
        if (message == 0x8001) doc.OnStateComplete(first, static_cast<int32_t>(second));
    });
    QObject::connect(&doc, &CVistaneDoc::ViewHint, [&](int hint) {
        if (hint == CVistaneDoc::HINT_ATTACH && doc.GetScene()) {
            doc.GetScene()->SetDevice(g.device);
            doc.GetPipeline()->SetDevice(g.device, true);
        }
    });
    doc.SetSceneResources(ZRN_VistaneResources::GetWaitingAnimation(), ZRN_VistaneResources::GetErrorIcon());
    ASSERT_TRUE(doc.OnNewDocument());
    doc.OnConfigureDisplay([&](ConfigureDisplayData& data) {
        data.columns = 2;
        data.rows = 1;
        data.urls[0] = data.urls[1] = ZRN_Utf8ToWide(clip);
        return true;
    });
    doc.OnPlayAll();
    ASSERT_TRUE(WaitFor([&] { return !doc.IsStarting(); }, 20000, &ui.dispatcher));
    ZRN_VideoComponent* channel = doc.GetPipeline()->GetComponent(1);
    ASSERT_TRUE(WaitFor([&] { return doc.GetScene()->PeekChannelFrame(channel) != nullptr; }, 20000));
    const Picture pixels = Draw(g, *doc.GetScene());
    const ZRN_Color blue(0, 0, 255, 255);
    EXPECT_TRUE(Near(At(pixels, 50, 50), blue, 24)) << ColorText(At(pixels, 50, 50));
    EXPECT_TRUE(Near(At(pixels, 150, 50), blue, 24)) << ColorText(At(pixels, 150, 50));
    doc.OnStopAll();
    ASSERT_TRUE(WaitFor([&] { return !doc.IsStopping(); }, 20000, &ui.dispatcher));
    doc.GetScene()->ReleaseDevice();
    doc.DeleteContents();
    ZRN_SendWindowMessageTask::SetReceiver(nullptr);
}

}  // namespace
