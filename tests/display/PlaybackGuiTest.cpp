// The multi-channel scene and the display's playback on the OpenGL device under X (Xvfb).
#include <gtest/gtest.h>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <string>
#include <vector>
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
#include "video/VideoDeviceMemory.h"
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

// A grid of 3 x 2 cells, each with a picture of four upright bars (red, green, blue, yellow), the
// middle cell of the lower row selected, on the given device.
struct BarGrid {
    static constexpr int kBarWidth = 16, kPictureHeight = 48;
    static ZRN_Color Bar(int i) {
        static const ZRN_Color bars[4] = {ZRN_Color(255, 0, 0, 255), ZRN_Color(0, 255, 0, 255),
                                          ZRN_Color(0, 0, 255, 255), ZRN_Color(255, 255, 0, 255)};
        return bars[i];
    }
    explicit BarGrid(ZRN_VideoDevice* device) {
        scene.SetGrid(3, 2);
        for (int i = 0; i < 6; ++i) {
            channels.push_back(std::make_unique<ZRN_VideoComponent>(i + 1));
            scene.AddElement(channels.back().get(), i % 3, i / 3, 1, 1);
            ZRN_Surface* surface = nullptr;
            EXPECT_EQ(device->CreateOffscreenSurface(4 * kBarWidth, kPictureHeight, ZRN_PF_ARGB_8888, true, surface),
                      ZRN_STATUS_OK);
            for (int bar = 0; bar < 4 && surface; ++bar) {
                const ZRN_Rect r(bar * kBarWidth, 0, (bar + 1) * kBarWidth, kPictureHeight);
                device->ColorFill(surface, Bar(bar), &r);
            }
            frames.push_back(new ZRN_VideoFrame());
            frames.back()->SetSurface(surface);
        }
        scene.SetDevice(device);
        for (int i = 0; i < 6; ++i) scene.OnFrame(channels[size_t(i)].get(), frames[size_t(i)]);
        scene.SelectCell(1, 1);
    }
    ~BarGrid() {
        for (ZRN_VideoFrame* f : frames) f->Release();
        scene.ReleaseDevice();
    }
    void Draw(ZRN_VideoDevice* device, int width, int height) {
        scene.OnResize(device, width, height);
        device->BeginScene();
        device->Clear(true, 0xFF000000u, 1.0f);
        ZRN_VideoRenderContext context(device, 255);
        scene.Render(context);
        device->EndScene();
    }
    ZRN_VideoSceneMultiChannel scene;
    std::vector<std::unique_ptr<ZRN_VideoComponent>> channels;
    std::vector<ZRN_VideoFrame*> frames;
};

// Points of the window and the colour each must show: the middle of every bar of every cell, and
// the selected cell's border.
struct Expected {
    int x, y;
    ZRN_Color color;
};
std::vector<Expected> ExpectedPoints(ZRN_VideoSceneMultiChannel& scene) {
    std::vector<Expected> points;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            ZRN_MultiViewport::Viewport v;
            EXPECT_EQ(scene.GetCellRect(column, row, v), ZRN_STATUS_OK);
            const bool selected = column == 1 && row == 1;
            const int middle = v.y + v.height / 2;
            for (int bar = 0; bar < 4; ++bar)
                points.push_back({v.x + (2 * bar + 1) * v.width / 8, middle, BarGrid::Bar(bar)});
            // A cell that shows a picture has a border only while selected: two pixels wide on
            // each side that does not touch the window's edge (here all but the bottom).
            if (selected) {
                const ZRN_Color border = ZRN_VideoSceneMultiChannel::BORDER_SELECTED;
                for (int i = 0; i < 2; ++i) {
                    points.push_back({v.x + i, middle, border});
                    points.push_back({v.x + v.width - 1 - i, middle, border});
                    points.push_back({v.x + v.width / 2, v.y + i, border});
                }
            }
        }
    }
    return points;
}

TEST(MultiChannelSceneScreenGui, DrawnAtTheWindowsSizeAsTheLargerBackBufferShowedItThroughResizes) {
    GfxDevice g(640, 360);
    ASSERT_NE(g.device, nullptr);
    BarGrid shown(g.device);
    // The same grid drawn as before: into a back buffer of the desktop's size, with the window's
    // picture taken from it point by point.
    ZRN_VideoDeviceMemory earlier(1600, 1200, 640, 360);
    BarGrid reference(&earlier);
    struct Size {
        int width, height;
    };
    // Shrinking, growing past the first size, and back.
    for (const Size size : {Size{640, 360}, Size{300, 200}, Size{962, 541}, Size{640, 360}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        g.window->resize(size.width, size.height);
        ASSERT_TRUE(WaitFor([&] { return g.window->width() == size.width && g.window->isExposed(); }, 5000));
        // As the host window does when it is sized.
        ASSERT_EQ(g.device->Resize(size.width, size.height), ZRN_STATUS_OK);
        ASSERT_EQ(earlier.Resize(size.width, size.height), ZRN_STATUS_OK);
        EXPECT_EQ(g.device->GetBackBufferSize(), ZRN_Size(size.width, size.height));
        shown.Draw(g.device, size.width, size.height);
        reference.Draw(&earlier, size.width, size.height);
        std::vector<uint32_t> back;
        ASSERT_EQ(g.device->ReadBackBuffer(0, 0, size.width, size.height, back), ZRN_STATUS_OK);
        ASSERT_EQ(g.device->Present(nullptr), ZRN_STATUS_OK);
        // The window shows the back buffer pixel for pixel.
        QImage window;
        int differing = -1;
        WaitFor([&] {
            window = g.window->screen()->grabWindow(g.window->winId(), 0, 0, size.width, size.height).toImage();
            if (window.width() != size.width || window.height() != size.height) return false;
            differing = 0;
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x) {
                    const ZRN_Color b(back[size_t(y) * size_t(size.width) + size_t(x)]);
                    const QColor w(window.pixel(x, y));
                    differing += int(b.GetRed()) != w.red() || int(b.GetGreen()) != w.green() || int(b.GetBlue()) != w.blue() ? 1 : 0;
                }
            return differing == 0;
        }, 5000);
        ASSERT_EQ(differing, 0);
        // Bars and borders where they were, in their colours, as the larger back buffer showed them.
        const ZRN_Size large = earlier.GetBackBufferSize();
        for (const Expected& e : ExpectedPoints(shown.scene)) {
            const QColor w(window.pixel(e.x, e.y));
            const ZRN_Color now(uint8_t(w.red()), uint8_t(w.green()), uint8_t(w.blue()), 255);
            // The larger back buffer's pixel under the middle of the window's pixel.
            const ZRN_Color before = earlier.GetPixel(int32_t((2 * int64_t(e.x) + 1) * large.m_cx / (2 * size.width)),
                                                      int32_t((2 * int64_t(e.y) + 1) * large.m_cy / (2 * size.height)));
            EXPECT_TRUE(Near(now, e.color, 8)) << e.x << ", " << e.y << ": " << ColorText(now);
            EXPECT_TRUE(Near(before, e.color, 8)) << e.x << ", " << e.y << ": " << ColorText(before);
        }
    }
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
