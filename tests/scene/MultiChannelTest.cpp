// The multi-channel scene on the memory device and the multi-channel output in front of it.
#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include "core/Clock.h"
#include "core/Color.h"
#include "scene/VideoOutputMultiChannel.h"
#include "scene/VideoRenderContext.h"
#include "scene/VideoSceneMultiChannel.h"
#include "scene/VideoSceneWindowHost.h"
#include "video/PixelFormat.h"
#include "video/Surface.h"
#include "video/VideoComponent.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoFrame.h"
#include "video/VideoFrameAllocatorMemory.h"
#include "video/VideoViewport.h"

namespace {

const ZRN_Color kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255);

// A solid picture in a frame of its own (deleted with its last reference).
ZRN_VideoFrame* SolidFrame(ZRN_VideoDeviceMemory& device, const ZRN_Color& color) {
    ZRN_Surface* surface = nullptr;
    EXPECT_EQ(device.CreateOffscreenSurface(16, 16, ZRN_PF_ARGB_8888, true, surface), ZRN_STATUS_OK);
    device.ColorFill(surface, color, nullptr);
    auto* frame = new ZRN_VideoFrame();
    frame->SetSurface(surface);
    return frame;
}

bool Same(const ZRN_Color& a, const ZRN_Color& b) {
    return a.GetRed() == b.GetRed() && a.GetGreen() == b.GetGreen() && a.GetBlue() == b.GetBlue();
}

// A host whose window exists and counts the repaints asked for.
class CountingHost : public ZRN_VideoSceneWindowHost {
public:
    void* GetWindow() override { return this; }
    void StartTimer(int32_t&, uint32_t) override {}
    void StopTimer(int32_t) override {}
    void Invalidate(const ZRN_Rect*) override { ++invalidations; }
    int invalidations = 0;
};

// A 200 x 100 window in a 2 x 2 grid: cells 100 x 50.
class MultiChannelScene : public ::testing::Test {
protected:
    MultiChannelScene() {
        scene.SetResources(Animation(), {});
        scene.SetGrid(2, 2);
        scene.SetHost(&host);
    }
    ~MultiChannelScene() override { scene.ClearHost(); }
    static std::vector<ZRN_VideoSceneMultiChannel::Bitmap> Animation() {
        std::vector<ZRN_VideoSceneMultiChannel::Bitmap> frames(12);
        for (auto& b : frames) {
            b.width = b.height = 8;
            b.pixels.assign(64, 0xFF00FFFFu);  // cyan
        }
        return frames;
    }
    void Render() {
        device.Clear(true, 0xFF000000u, 1.0f);
        ZRN_VideoRenderContext context(&device, 255);
        scene.Render(context);
    }
    ZRN_VideoDeviceMemory device{200, 100, 200, 100};
    ZRN_VideoSceneMultiChannel scene;
    CountingHost host;
    ZRN_VideoComponent a{1}, b{2};
};

TEST_F(MultiChannelScene, FramesLandInTheirCellsAndOneChannelFeedsTwoCells) {
    scene.AddElement(&a, 0, 0, 1, 1);
    scene.AddElement(&b, 1, 0, 1, 1);
    scene.AddElement(&a, 1, 1, 1, 1);
    scene.AddElement(nullptr, 0, 1, 1, 1);
    EXPECT_EQ(scene.GetChannelCount(), 3u);
    scene.SetDevice(&device);
    ZRN_VideoFrame* red = SolidFrame(device, kRed);
    ZRN_VideoFrame* green = SolidFrame(device, kGreen);
    scene.OnFrame(&a, red);
    scene.OnFrame(&b, green);
    EXPECT_EQ(red->GetRefCount(), 2);
    Render();
    EXPECT_TRUE(Same(device.GetPixel(50, 25), kRed));
    EXPECT_TRUE(Same(device.GetPixel(150, 25), kGreen));
    EXPECT_TRUE(Same(device.GetPixel(150, 75), kRed));
    // The cell without a channel shows its border only.
    EXPECT_TRUE(Same(device.GetPixel(50, 75), ZRN_Color(0, 0, 0, 255)));
    EXPECT_TRUE(Same(device.GetPixel(99, 75), ZRN_VideoSceneMultiChannel::BORDER_NORMAL));
    EXPECT_TRUE(Same(device.GetPixel(0, 75), ZRN_Color(0, 0, 0, 255)));
    red->Release();
    green->Release();
    scene.ClearChannels();
}

TEST_F(MultiChannelScene, SelectedCellHasAnOrangeBorderOfTwoOverItsVideo) {
    scene.AddElement(&a, 0, 0, 1, 1);
    scene.AddElement(&b, 1, 0, 1, 1);
    scene.SetDevice(&device);
    ZRN_VideoFrame* red = SolidFrame(device, kRed);
    scene.OnFrame(&a, red);
    scene.OnFrame(&b, red);
    red->Release();
    scene.SelectCell(0, 0);
    Render();
    const ZRN_Color orange = ZRN_VideoSceneMultiChannel::BORDER_SELECTED;
    EXPECT_TRUE(Same(device.GetPixel(99, 25), orange));
    EXPECT_TRUE(Same(device.GetPixel(98, 25), orange));
    EXPECT_TRUE(Same(device.GetPixel(97, 25), kRed));
    EXPECT_TRUE(Same(device.GetPixel(50, 49), orange));
    // The outer edge of the window gets no border; the other cell with video none at all.
    EXPECT_TRUE(Same(device.GetPixel(0, 25), kRed));
    EXPECT_TRUE(Same(device.GetPixel(100, 25), kRed));
    scene.ClearChannels();
}

TEST_F(MultiChannelScene, OneByOneGridHasNoBorder) {
    scene.SetGrid(1, 1);
    scene.AddElement(nullptr, 0, 0, 1, 1);
    scene.SetDevice(&device);
    scene.SelectCell(0, 0);
    Render();
    for (auto [x, y] : {std::pair{0, 0}, {199, 99}, {1, 50}, {198, 1}})
        EXPECT_TRUE(Same(device.GetPixel(x, y), ZRN_Color(0, 0, 0, 255))) << x << "," << y;
}

TEST_F(MultiChannelScene, WaitingShowsTheAnimationAndAnErrorTheIcon) {
    // A 16 x 16 bitmap file: opaque yellow.
    std::vector<uint8_t> icon = {'B', 'M'};
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) icon.push_back(uint8_t(v >> (8 * i)));
    };
    le32(54 + 1024); le32(0); le32(54); le32(40); le32(16); le32(uint32_t(-16));
    icon.insert(icon.end(), {1, 0, 32, 0});
    le32(0); le32(1024); le32(0); le32(0); le32(0); le32(0);
    for (int i = 0; i < 256; ++i) le32(0xFFFFFF00u);
    scene.SetResources(Animation(), icon);
    scene.AddElement(&a, 0, 0, 1, 1);
    scene.AddElement(&b, 1, 0, 1, 1);
    scene.SetDevice(&device);
    scene.SetWaiting(true);
    scene.SetChannelError(&b, ZRN_STATUS_TIME_OUT);
    Render();
    // Waiting: the 8 x 8 picture in the middle of the cell.
    EXPECT_TRUE(Same(device.GetPixel(50, 25), ZRN_Color(0, 255, 255, 255)));
    // In error: the icon 4 pixels in from the cell's corner, the middle left alone.
    EXPECT_TRUE(Same(device.GetPixel(104, 4), ZRN_Color(255, 255, 0, 255)));
    EXPECT_TRUE(Same(device.GetPixel(119, 19), ZRN_Color(255, 255, 0, 255)));
    EXPECT_TRUE(Same(device.GetPixel(150, 25), ZRN_Color(0, 0, 0, 255)));
}

TEST_F(MultiChannelScene, TheViewportCoversTheBackBufferThatTheWindowShowsStretched) {
    // A back buffer twice the window's size: clearing the viewport must clear all of it, or the
    // pictures of a stopped display stay where no cell draws over them.
    ZRN_VideoDeviceMemory large{400, 200, 200, 100};
    scene.AddElement(&a, 0, 0, 2, 2);
    scene.SetDevice(&large);
    ZRN_VideoFrame* red = SolidFrame(large, kRed);
    scene.OnFrame(&a, red);
    red->Release();
    ZRN_VideoRenderContext context(&large, 255);
    scene.Render(context);
    ZRN_VideoViewport viewport;
    large.GetViewport(viewport);
    EXPECT_EQ(viewport.m_x, 0u);
    EXPECT_EQ(viewport.m_y, 0u);
    EXPECT_EQ(viewport.m_width, 400u);
    EXPECT_EQ(viewport.m_height, 200u);
    // The cells are laid out in the window's pixels and drawn over the whole back buffer.
    EXPECT_TRUE(Same(large.GetPixel(350, 150), kRed));
    scene.ClearChannels();
}

TEST_F(MultiChannelScene, FramesBeforeADeviceAreDroppedAndWaitingStays) {
    scene.AddElement(&a, 0, 0, 1, 1);
    scene.SetWaiting(true);
    ZRN_VideoFrame* red = SolidFrame(device, kRed);
    scene.OnFrame(&a, red);
    EXPECT_EQ(red->GetRefCount(), 1);
    EXPECT_TRUE(scene.IsChannelWaiting(&a));
    // A frame for a component without a channel is not kept either.
    scene.SetDevice(&device);
    scene.OnFrame(&b, red);
    EXPECT_EQ(red->GetRefCount(), 1);
    scene.OnFrame(&a, red);
    EXPECT_FALSE(scene.IsChannelWaiting(&a));
    EXPECT_EQ(red->GetRefCount(), 2);
    scene.ClearChannels();
    EXPECT_EQ(red->GetRefCount(), 1);
    red->Release();
}

TEST_F(MultiChannelScene, AnimationStepsEveryHundredMillisecondsOnTheClock) {
    ZRN_Clock::Freeze();
    scene.AddElement(&a, 0, 0, 1, 1);
    scene.SetDevice(&device);
    scene.SetWaiting(true);
    Render();
    EXPECT_EQ(scene.GetAnimationIndex(), 0);
    const int before = host.invalidations;
    ZRN_Clock::AdvanceTick(50);
    scene.AnimateWaiting();
    EXPECT_EQ(host.invalidations, before);
    ZRN_Clock::AdvanceTick(60);
    scene.AnimateWaiting();
    EXPECT_EQ(host.invalidations, before + 1);
    Render();
    EXPECT_EQ(scene.GetAnimationIndex(), 1);
    for (int i = 0; i < 11; ++i) {
        ZRN_Clock::AdvanceTick(101);
        Render();
    }
    EXPECT_EQ(scene.GetAnimationIndex(), 0);
    ZRN_Clock::Reset();
}

// The output with the scene: three inputs, and frames handed in while its thread stands still.
class ThreadsMultiChannelOutput : public ::testing::Test {
protected:
    ThreadsMultiChannelOutput() {
        scene.SetDevice(&device);
        output.SetScene(&scene);
        for (ZRN_VideoComponent* input : {&a, &b, &c}) {
            input->ConnectOutput(&output);
            scene.AddElement(input, 0, 0, 1, 1);
        }
    }
    ~ThreadsMultiChannelOutput() override { output.SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP); }
    ZRN_VideoDeviceMemory device{64, 64, 64, 64};
    ZRN_VideoSceneMultiChannel scene;
    ZRN_VideoOutputMultiChannel output{1};
    ZRN_VideoComponent a{1}, b{2}, c{3};
};

TEST_F(ThreadsMultiChannelOutput, QueueHoldsTwoFramesOfAnInputAndNoMoreThanItsInputsAndStoppingReleasesThem) {
    ZRN_VideoFrameAllocatorMemory pool;
    pool.SetSurfaceMode(true);
    ZRN_VideoFormatInfo format;
    format.SetUncompressed(8, 8, ZRN_PF_YUV420P);
    // The output's thread stands still: a pours in a burst, as an input catching up after a
    // hold-up does, each frame from the pool and given back once handed in.
    for (int i = 0; i < 40; ++i) {
        ZRN_VideoFrame* frame = nullptr;
        ASSERT_EQ(pool.Allocate(0, format, true, frame), ZRN_STATUS_OK);
        output.ReceiveFrame(&a, frame);
        frame->Release();
    }
    // Two of its frames wait; the pool made no more than those and the one going round.
    EXPECT_EQ(output.GetQueueCount(), 2u);
    EXPECT_EQ(output.GetFramesDropped(), 38u);
    EXPECT_EQ(pool.GetInUseCount(), 2u);
    EXPECT_LE(pool.GetInUseCount() + pool.GetIdleCount(), 3u);
    // The other inputs still get their places, up to one per input in all.
    std::vector<ZRN_VideoFrame*> frames(3, nullptr);
    for (auto& f : frames) ASSERT_EQ(pool.Allocate(0, format, true, f), ZRN_STATUS_OK);
    output.ReceiveFrame(&b, frames[0]);
    output.ReceiveFrame(&c, frames[1]);
    output.ReceiveFrame(&c, frames[2]);
    EXPECT_EQ(output.GetQueueCount(), 3u);
    EXPECT_EQ(frames[0]->GetRefCount(), 2);
    EXPECT_EQ(frames[1]->GetRefCount(), 1);
    EXPECT_EQ(output.GetFramesDropped(), 40u);
    for (auto* f : frames) f->Release();
    output.SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
    EXPECT_EQ(output.GetQueueCount(), 0u);
    EXPECT_EQ(pool.GetInUseCount(), 0u);
}

TEST_F(ThreadsMultiChannelOutput, AFailureInFrontOfAChannelReachesTheSceneWhileOthersPlay) {
    // The source feeding channel a fails; channel b keeps the output's queue busy.
    ZRN_VideoComponent source{4};
    source.ConnectOutput(&a);
    source.SetLastError(ZRN_STATUS_VIDEO_NOT_AVAILABLE);
    ZRN_VideoFrameAllocatorMemory pool;
    pool.SetSurfaceMode(true);
    pool.SetMaxFrames(4);
    ZRN_VideoFormatInfo format;
    format.SetUncompressed(8, 8, ZRN_PF_YUV420P);
    // The output's thread stops before the source and the pool go.
    struct Stopped {
        ZRN_VideoOutputMultiChannel& output;
        ~Stopped() { output.SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP); }
    } stopped{output};
    ASSERT_EQ(output.ChangeState(ZRN_VideoComponent::ZRN_STATE_PREPARING), ZRN_STATUS_OK);
    bool reported = false;
    for (int i = 0; i < 2000 && !reported; ++i) {
        ZRN_VideoFrame* frame = nullptr;
        if (pool.Allocate(100, format, true, frame) == ZRN_STATUS_OK && frame) {
            output.ReceiveFrame(&b, frame);
            frame->Release();
        }
        SleepMilliseconds(2);
        reported = scene.GetChannelError(&a) == ZRN_STATUS_VIDEO_NOT_AVAILABLE;
    }
    EXPECT_TRUE(reported);
    EXPECT_EQ(scene.GetChannelError(&b), ZRN_STATUS_OK);
    // The failure ends: the channel is no longer shown failed.
    source.SetLastError(ZRN_STATUS_OK);
    for (int i = 0; i < 1000 && scene.GetChannelError(&a) != ZRN_STATUS_OK; ++i) SleepMilliseconds(2);
    EXPECT_EQ(scene.GetChannelError(&a), ZRN_STATUS_OK);
}

// A host that notes the clock's tick of every repaint asked for.
class TimingHost : public ZRN_VideoSceneWindowHost {
public:
    void* GetWindow() override { return this; }
    void StartTimer(int32_t&, uint32_t) override {}
    void StopTimer(int32_t) override {}
    void Invalidate(const ZRN_Rect*) override {
        std::lock_guard<std::mutex> guard(mutex);
        ticks.push_back(ZRN_Clock::GetTickCount());
    }
    std::vector<uint32_t> Ticks() {
        std::lock_guard<std::mutex> guard(mutex);
        return ticks;
    }

private:
    std::mutex mutex;
    std::vector<uint32_t> ticks;
};

TEST_F(ThreadsMultiChannelOutput, WithoutFramesTheAnimationIsDrivenAtTheQueueWait) {
    TimingHost host;
    scene.SetHost(&host);
    ASSERT_EQ(output.ChangeState(ZRN_VideoComponent::ZRN_STATE_PREPARING), ZRN_STATUS_OK);
    EXPECT_TRUE(scene.IsChannelWaiting(&a));
    // No scene is drawn here, so after the first 100 ms every empty wait of the output asks for a
    // repaint: the repaints come one queue wait apart, never faster.
    for (int i = 0; i < 3000 && host.Ticks().size() < 6; ++i) SleepMilliseconds(10);
    ASSERT_GE(host.Ticks().size(), 6u);
    output.SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
    const std::vector<uint32_t> ticks = host.Ticks();
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i] - ticks[i - 1], 30u) << i;
    EXPECT_EQ(scene.GetChannelCount(), 0u);
    scene.ClearHost();
}

// A memory device that notes the pictures readied for it and can hold the drawing of a surface
// until it is let go (or a second has passed).
class HeldDevice : public ZRN_VideoDeviceMemory {
public:
    HeldDevice() : ZRN_VideoDeviceMemory(200, 100, 200, 100) {}
    ZRN_Status PrepareSurface(ZRN_Surface* surface, int32_t width, int32_t height) override {
        std::lock_guard<std::mutex> guard(mutex);
        readied.push_back({surface, width, height});
        return ZRN_STATUS_OK;
    }
    ZRN_Status StretchSurface(ZRN_Surface* source, int32_t x, int32_t y, int32_t width, int32_t height,
                              int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight) override {
        {
            std::unique_lock<std::mutex> guard(mutex);
            if (hold) {
                drawing = true;
                changed.notify_all();
                changed.wait_for(guard, std::chrono::seconds(1), [this] { return !hold; });
            }
        }
        return ZRN_VideoDeviceMemory::StretchSurface(source, x, y, width, height, sourceX, sourceY, sourceWidth,
                                                     sourceHeight);
    }
    struct Readied {
        ZRN_Surface* surface;
        int32_t width, height;
    };
    std::mutex mutex;
    std::condition_variable changed;
    bool hold = false;
    bool drawing = false;
    std::vector<Readied> readied;
};

// Every picture that comes is drawn once or replaced before it is drawn, in the order it came; a
// picture is readied at the size its cell was drawn at last.
TEST(ThreadsMultiChannelScene, PicturesAreShownOnceInOrderAndReadiedAtTheirCellsSize) {
    HeldDevice device;
    ZRN_VideoSceneMultiChannel scene;
    CountingHost host;
    ZRN_VideoComponent a{1}, b{2}, unknown{3};
    scene.SetGrid(2, 2);
    scene.SetHost(&host);
    scene.AddElement(&a, 0, 0, 1, 1);
    scene.AddElement(&b, 1, 0, 1, 2);
    scene.SetDevice(&device);
    auto render = [&] {
        device.Clear(true, 0xFF000000u, 1.0f);
        ZRN_VideoRenderContext context(&device, 255);
        scene.Render(context);
    };
    ZRN_VideoFrame* red = SolidFrame(device, kRed);
    ZRN_VideoFrame* green = SolidFrame(device, kGreen);
    ZRN_VideoFrame* blue = SolidFrame(device, kBlue);
    // Before a cell is drawn its size is not known: nothing is readied.
    scene.PrepareFrame(&a, red);
    EXPECT_TRUE(device.readied.empty());
    struct Step {
        ZRN_VideoComponent* channel;
        ZRN_VideoFrame* frame;  // null: a drawing
        uint64_t shown, replaced;
        ZRN_Color cellA;
    };
    const ZRN_Color black(0, 0, 0, 255);
    const Step steps[] = {
        {&a, red, 0, 0, black},   {&a, green, 0, 1, black},   {nullptr, nullptr, 1, 1, kGreen},
        {nullptr, nullptr, 1, 1, kGreen}, {&b, blue, 1, 1, kGreen}, {&a, red, 1, 1, kGreen},
        {nullptr, nullptr, 3, 1, kRed},   {nullptr, nullptr, 3, 1, kRed},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const Step& step = steps[i];
        if (step.frame) {
            scene.OnFrame(step.channel, step.frame);
        } else {
            render();
            EXPECT_TRUE(Same(device.GetPixel(50, 25), step.cellA));
        }
        const ZRN_VideoSceneMultiChannel::PictureCounts counts = scene.GetPictureCounts();
        EXPECT_EQ(counts.shown, step.shown);
        EXPECT_EQ(counts.replaced, step.replaced);
    }
    EXPECT_TRUE(Same(device.GetPixel(150, 50), kBlue));
    // Readied at the size of the channel's cell, on the caller's thread; a channel not shown here
    // is not readied.
    scene.PrepareFrame(&a, green);
    scene.PrepareFrame(&b, blue);
    scene.PrepareFrame(&unknown, red);
    ASSERT_EQ(device.readied.size(), 2u);
    EXPECT_EQ(device.readied[0].surface, green->GetSurface());
    EXPECT_EQ(device.readied[0].width, 100);
    EXPECT_EQ(device.readied[0].height, 50);
    EXPECT_EQ(device.readied[1].surface, blue->GetSurface());
    EXPECT_EQ(device.readied[1].width, 100);
    EXPECT_EQ(device.readied[1].height, 100);
    red->Release();
    green->Release();
    blue->Release();
    scene.ClearChannels();
    scene.ClearHost();
}

// A picture being drawn does not hold up the next one: it comes in, and replaces the one drawn,
// while the device still draws; the one drawn stays alive until the drawing is done.
TEST(ThreadsMultiChannelScene, ANewPictureComesInWhileTheCellIsBeingDrawn) {
    HeldDevice device;
    ZRN_VideoSceneMultiChannel scene;
    CountingHost host;
    ZRN_VideoComponent a{1};
    scene.SetGrid(1, 1);
    scene.SetHost(&host);
    scene.AddElement(&a, 0, 0, 1, 1);
    scene.SetDevice(&device);
    ZRN_VideoFrame* red = SolidFrame(device, kRed);
    ZRN_VideoFrame* green = SolidFrame(device, kGreen);
    scene.OnFrame(&a, red);
    red->Release();
    device.hold = true;
    std::thread painter([&] {
        ZRN_VideoRenderContext context(&device, 255);
        scene.Render(context);
    });
    bool cameInWhileDrawing = false;
    {
        std::unique_lock<std::mutex> guard(device.mutex);
        ASSERT_TRUE(device.changed.wait_for(guard, std::chrono::seconds(10), [&] { return device.drawing; }));
    }
    scene.OnFrame(&a, green);
    {
        std::lock_guard<std::mutex> guard(device.mutex);
        cameInWhileDrawing = device.hold;
        device.hold = false;
        device.changed.notify_all();
    }
    painter.join();
    EXPECT_TRUE(cameInWhileDrawing);
    EXPECT_TRUE(Same(device.GetPixel(100, 50), kRed));
    EXPECT_EQ(scene.PeekChannelFrame(&a), green);
    ZRN_VideoRenderContext context(&device, 255);
    scene.Render(context);
    EXPECT_TRUE(Same(device.GetPixel(100, 50), kGreen));
    EXPECT_EQ(scene.GetPictureCounts().shown, 2u);
    EXPECT_EQ(scene.GetPictureCounts().replaced, 0u);
    green->Release();
    scene.ClearChannels();
    scene.ClearHost();
}

}  // namespace
