// The pipeline: order of commands, pools per run, device changes, callbacks.
#include <gtest/gtest.h>
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>
#include "VideoTestSupport.h"
#include "support/LogCapture.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoFrameAllocator.h"
#include "video/VideoPipeline.h"
#include "video/VideoStateCallback.h"

namespace {

// The order in which components of one pipeline changed state.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> entries;
    void Add(const std::string& e) {
        std::lock_guard<std::mutex> guard(mutex);
        entries.push_back(e);
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> guard(mutex);
        return std::move(entries);
    }
};

class Stage : public ZRN_VideoComponent {
public:
    Stage(const std::string& name, Journal& journal, bool threaded)
        : ZRN_VideoComponent(5), m_name(name), m_journal(journal), m_threaded(threaded) {}
    ZRN_Status OnStateChange(int32_t s) override {
        m_journal.Add(m_name + std::to_string(s));
        return m_threaded ? ApplyThreadProtocol(s) : ZRN_STATUS_OK;
    }
    ZRN_Status Process() override {
        WaitForStop(5);
        return ZRN_STATUS_OK;
    }
    ZRN_Status CreateAllocator(ZRN_VideoFrameAllocator*& allocator) override {
        if (m_allocatorFailure != ZRN_STATUS_OK) return m_allocatorFailure;
        return ZRN_VideoComponent::CreateAllocator(allocator);
    }
    using ZRN_VideoComponent::NotifyError;
    using ZRN_VideoComponent::SetStateDirect;
    ZRN_Status m_allocatorFailure = ZRN_STATUS_OK;

private:
    std::string m_name;
    Journal& m_journal;
    bool m_threaded;
};

class Reports : public ZRN_VideoStateCallback {
public:
    void OnVideoState(uintptr_t id, ZRN_VideoComponent* c, int32_t v) override { Add("state", id, c, v); }
    void OnData(uintptr_t id, ZRN_VideoComponent* c, int32_t v) override { Add("data", id, c, v); }
    void OnError(uintptr_t id, ZRN_VideoComponent* c, int32_t v) override { Add("error", id, c, v); }
    struct Entry {
        std::string kind;
        uintptr_t identity;
        ZRN_VideoComponent* component;
        int32_t value;
    };
    std::vector<Entry> entries;

private:
    void Add(const char* kind, uintptr_t id, ZRN_VideoComponent* c, int32_t v) {
        std::lock_guard<std::mutex> guard(m_mutex);
        entries.push_back({kind, id, c, v});
    }
    std::mutex m_mutex;
};

struct ThreePieces {
    Journal journal;
    ZRN_VideoDeviceMemory device{64, 64, 64, 64};
    CaptureScene scene;
    ZRN_VideoPipeline pipeline{42, &device, &scene};
    Stage* source = new Stage("S", journal, false);
    Stage* decoder = new Stage("D", journal, true);
    Stage* output = new Stage("O", journal, true);
    ThreePieces() {
        scene.SetDevice(&device);
        pipeline.SetDevice(&device, true);
        // Added out of order on purpose: the order of commands follows the connections.
        pipeline.AddComponent(output);
        pipeline.AddComponent(source);
        pipeline.AddComponent(decoder);
        pipeline.Connect(source, decoder);
        pipeline.Connect(decoder, output);
    }
    ~ThreePieces() { pipeline.SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP); }
};

TEST(ThreadsVideoPipeline, ConsumersStartFirstAndProducersStopFirst) {
    ThreePieces p;
    ASSERT_EQ(p.pipeline.SetState(1), ZRN_STATUS_OK);
    EXPECT_EQ(p.journal.Take(), (std::vector<std::string>{"O4", "D4", "S4"}));
    EXPECT_EQ(p.pipeline.GetState(), 5);
    EXPECT_TRUE(p.decoder->HasThread());
    EXPECT_TRUE(p.output->HasThread());
    ASSERT_EQ(p.pipeline.SetState(0), ZRN_STATUS_OK);
    EXPECT_EQ(p.journal.Take(), (std::vector<std::string>{"S0", "O0", "D0", "S1", "O1", "D1"}));
    EXPECT_EQ(p.pipeline.GetState(), 1);
    EXPECT_FALSE(p.decoder->HasThread());
    EXPECT_FALSE(p.output->HasThread());
}

TEST(ThreadsVideoPipeline, FailedPoolStartsNoThread) {
    LogCapture log;
    ThreePieces p;
    p.output->m_allocatorFailure = ZRN_STATUS_MALLOC_FAILED;
    EXPECT_EQ(p.pipeline.SetState(1), ZRN_STATUS_MALLOC_FAILED);
    EXPECT_FALSE(p.decoder->HasThread());
    EXPECT_FALSE(p.output->HasThread());
    EXPECT_EQ(p.journal.Take(), std::vector<std::string>{});
}

TEST(ThreadsVideoPipeline, PoolsAreMadePerRunAndDoNotPileUp) {
    ThreePieces p;
    ZRN_VideoFrame* held = nullptr;
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(p.pipeline.SetState(1), ZRN_STATUS_OK);
        EXPECT_EQ(p.pipeline.GetAllocatorCount(), 3u);
        ZRN_VideoFrameAllocator* pool = p.source->GetAllocator();
        ASSERT_NE(pool, nullptr);
        EXPECT_NE(pool, p.decoder->GetAllocator());
        if (run == 0) {
            // A frame kept past the run keeps its pool alive.
            ZRN_VideoFormatInfo format;
            format.SetCompressed(1, 32);
            ASSERT_EQ(pool->Allocate(0, format, false, held), ZRN_STATUS_OK);
        }
        ASSERT_EQ(p.pipeline.SetState(0), ZRN_STATUS_OK);
    }
    EXPECT_EQ(held->CopyData("xyz", 3, 0), ZRN_STATUS_OK);
    held->Release();
}

TEST(ThreadsVideoPipeline, PoolKeepsTheSamplesALiveSourceHasOutInABurstAndNoMore) {
    ThreePieces p;
    ASSERT_EQ(p.pipeline.SetState(1), ZRN_STATUS_OK);
    ZRN_VideoFrameAllocator* pool = p.source->GetAllocator();
    ASSERT_NE(pool, nullptr);
    ZRN_VideoFormatInfo format;
    format.SetCompressed(1, 32);
    // A live source catching up after a hold-up: 3 samples waiting and 1 filling in its sink, 11 in
    // the decoder's queue, 1 being decoded and 1 handed over, then every one back. The same burst
    // again is served from the pool alone, with no frame made.
    std::vector<ZRN_VideoFrame*> burst(17, nullptr);
    std::vector<ZRN_VideoFrame*> first;
    for (int round = 0; round < 2; ++round) {
        for (ZRN_VideoFrame*& frame : burst) ASSERT_EQ(pool->Allocate(0, format, false, frame), ZRN_STATUS_OK);
        if (round == 0) first = burst;
        for (ZRN_VideoFrame* frame : burst) frame->Release();
        EXPECT_EQ(pool->GetIdleCount(), burst.size());
    }
    std::sort(first.begin(), first.end());
    std::sort(burst.begin(), burst.end());
    EXPECT_EQ(burst, first);
    // A larger burst still gets every frame, but the pool keeps no more than its maximum.
    std::vector<ZRN_VideoFrame*> flood(ZRN_VideoPipeline::POOL_MAX_FRAMES + 8, nullptr);
    for (ZRN_VideoFrame*& frame : flood) ASSERT_EQ(pool->Allocate(0, format, false, frame), ZRN_STATUS_OK);
    for (ZRN_VideoFrame* frame : flood) frame->Release();
    EXPECT_EQ(pool->GetIdleCount(), ZRN_VideoPipeline::POOL_MAX_FRAMES);
    ASSERT_EQ(p.pipeline.SetState(0), ZRN_STATUS_OK);
}

TEST(ThreadsVideoPipeline, RemovingTheDeviceStopsTheVideo) {
    ThreePieces p;
    ASSERT_EQ(p.pipeline.SetState(1), ZRN_STATUS_OK);
    ASSERT_EQ(p.pipeline.SetDevice(nullptr, true), ZRN_STATUS_OK);
    EXPECT_EQ(p.pipeline.GetState(), 1);
    EXPECT_FALSE(p.output->HasThread());
    EXPECT_EQ(p.pipeline.GetAllocatorCount(), 0u);
}

TEST(ThreadsVideoPipeline, PausingAgainRestartsOnlyStoppedComponents) {
    ThreePieces p;
    ASSERT_EQ(p.pipeline.SetState(1), ZRN_STATUS_OK);
    p.source->ChangeState(0);
    p.source->ChangeState(1);
    p.journal.Take();
    ASSERT_EQ(p.pipeline.SetState(1), ZRN_STATUS_OK);
    // Through stopping and stopped back to preparing; decoder and output are left running.
    EXPECT_EQ(p.journal.Take(), (std::vector<std::string>{"S0", "S1", "S4"}));
    EXPECT_TRUE(p.output->HasThread());
}

TEST(VideoPipeline, OldStatusTextsGoWhenTheVideoIsPreparedAgain) {
    ThreePieces p;
    p.source->SetStatusText(L"RTSP Connection failed; reconnecting ...", true, 0);
    ZRN_VideoSceneDeviceOverlayText* own = nullptr;
    ASSERT_EQ(p.scene.FindOrCreateTextElement(L"VideoScene.FPS", own), ZRN_STATUS_OK);
    ASSERT_EQ(p.scene.GetTextElementCount(), 2u);
    ASSERT_EQ(p.pipeline.SetState(1), ZRN_STATUS_OK);
    ASSERT_EQ(p.scene.GetTextElementCount(), 1u);
    EXPECT_EQ(p.scene.GetTextElement(0), own);
}

TEST(VideoPipeline, ReportsOfEveryComponentAreThePipelines) {
    ThreePieces p;
    Reports reports;
    p.pipeline.SetCallback(&reports);
    ASSERT_EQ(p.pipeline.SetState(1), ZRN_STATUS_OK);
    p.decoder->NotifyError(ZRN_STATUS_VIDEO_READ_ERROR);
    p.source->NotifyData(1234);
    p.source->NotifyVideoState(1);
    ASSERT_EQ(reports.entries.size(), 3u);
    for (const auto& e : reports.entries) {
        EXPECT_EQ(e.identity, 42u);
        EXPECT_EQ(e.component, &p.pipeline);
    }
    EXPECT_EQ(reports.entries[0].kind, "error");
    EXPECT_EQ(reports.entries[0].value, ZRN_STATUS_VIDEO_READ_ERROR);
    EXPECT_EQ(reports.entries[1].value, 1234);
    EXPECT_EQ(reports.entries[2].kind, "state");
}

TEST(VideoPipeline, LowPowerReachesEveryComponent) {
    ThreePieces p;
    p.pipeline.SetLowPower(true);
    EXPECT_TRUE(p.source->GetLowPower());
    EXPECT_TRUE(p.decoder->GetLowPower());
    EXPECT_TRUE(p.output->GetLowPower());
}

}  // namespace
