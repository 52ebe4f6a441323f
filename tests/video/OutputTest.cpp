// Pacing of the output, stepped on the test's thread with a clock of the test's own.
#include <gtest/gtest.h>
#include <vector>
#include "VideoTestSupport.h"
#include "core/Clock.h"
#include "support/LogCapture.h"
#include "video/VideoFrameAllocatorMemory.h"
#include "video/VideoOutput.h"

namespace {

class PacedOutput : public ZRN_VideoOutput {
public:
    PacedOutput() : ZRN_VideoOutput(1) {}
    uint64_t now = 1000000000;
    bool waitsTakeTime = true;
    std::vector<uint32_t> waits;

protected:
    uint64_t GetMicroseconds() override { return now; }
    void PacingWait(uint32_t ms) override {
        waits.push_back(ms);
        if (waitsTakeTime) now += uint64_t(ms) * 1000;
    }
};

struct Pacing : ::testing::Test {
    LogCapture log;
    ZRN_VideoFrameAllocatorMemory pool;
    CaptureScene scene;
    PacedOutput output;
    uint64_t ts = 5000000;

    Pacing() {
        // The output's own timer reads the tick: only the steps of the test move it.
        ZRN_Clock::Freeze();
        pool.SetSurfaceMode(true);
        output.SetScene(&scene);
    }
    ~Pacing() override { ZRN_Clock::Reset(); }
    void Queue(int32_t type, uint64_t timestamp, uint64_t streamTime = 0) {
        ZRN_VideoFormatInfo format;
        format.SetCompressed(1, 16);
        ZRN_VideoFrame* f = nullptr;
        ASSERT_EQ(pool.Allocate(0, format, false, f), ZRN_STATUS_OK);
        f->SetTimes(0, timestamp);
        f->SetStreamTime(streamTime);
        f->SetFrameType(type);
        output.ReceiveFrame(nullptr, f);
        f->Release();
    }
    // One frame arriving after the given time, stepped through the output.
    void Arrive(int32_t type, uint64_t timestamp, uint32_t afterMs = 5, uint64_t streamTime = 0) {
        ZRN_Clock::AdvanceTick(afterMs);
        output.now += uint64_t(afterMs) * 1000;
        Queue(type, timestamp, streamTime);
        ASSERT_EQ(output.Process(), ZRN_STATUS_OK);
    }
    // An I picture and a first stamped picture: the clock follows the stream from here on.
    void Synchronise() {
        Arrive(1, ts);
        Arrive(2, ts += 40000);
        output.waits.clear();
    }
};

TEST_F(Pacing, TwentyFiveFramesPerSecondWaitNinetyFivePercent) {
    Arrive(1, ts);
    EXPECT_EQ(scene.PictureCount(), 1u);  // the I picture ends the start's resynchronisation
    Arrive(2, ts += 40000);
    EXPECT_EQ(log.Count(L"VideoOutput - Timestamps are now synchronized"), 1u);
    // The first stamped frame is paced at 30 per second: 33333 us, 95 % of it waited.
    EXPECT_EQ(output.waits, std::vector<uint32_t>{31});
    Arrive(2, ts += 40000);
    // Due at 33333 + 40000 after the first stamped arrival, now 31 + 5 ms later.
    const int64_t wait = 33333 + 40000 - (31000 + 5000);
    EXPECT_EQ(output.waits.back(), uint32_t(wait * 95 / 100 / 1000));
    EXPECT_EQ(output.GetFrameDelta(), 40000);
    EXPECT_EQ(scene.PictureCount(), 3u);
    // 5 ms from presentation to arrival: 35, held at 60.
    EXPECT_EQ(output.GetQueueWait(), 60u);
    // The mean of the ring's slots 0 to 8 once every one of them holds 100 ms.
    for (int i = 0; i < 10; ++i) Arrive(2, ts += 40000, 100);
    EXPECT_EQ(output.GetQueueWait(), 130u);
}

// Until the sender's first report the frames carry timestamp 0: the steps of their stream times
// pace them (60 per second here), and the first stamped frame goes on at that pace.
TEST_F(Pacing, UnstampedFramesArePacedByTheirStreamTimes) {
    uint64_t stream = 10000000;
    Arrive(1, 0, 5, stream);
    for (int i = 0; i < 3; ++i) {
        Arrive(2, 0, 5, stream += 16667);
        EXPECT_EQ(output.GetFrameDelta(), 16667);
    }
    // The second frame is due 16667 us after the first; 5 ms of it passed on the way, 95 % of the
    // rest is waited.
    EXPECT_EQ(output.waits.front(), uint32_t((16667 - 5000) * 95 / 100 / 1000));
    const int64_t due = output.GetExpectedTime() + 16667;
    Arrive(2, ts, 5, stream += 16667);
    EXPECT_EQ(log.Count(L"VideoOutput - Timestamps are now synchronized"), 1u);
    EXPECT_EQ(output.GetFrameDelta(), 16667);
    EXPECT_EQ(output.GetExpectedTime(), due);
    Arrive(2, ts += 16667, 5, stream += 16667);
    EXPECT_EQ(output.GetFrameDelta(), 16667);
    EXPECT_EQ(output.GetExpectedTime(), due + 16667);
    EXPECT_EQ(output.GetFramesDropped(), 0);
}

TEST_F(Pacing, FramesWithoutTimestampOrStreamTimeGoAtThirtyASecond) {
    Arrive(1, 0);
    Arrive(2, 0);
    EXPECT_EQ(output.GetFrameDelta(), 33333);
}

TEST_F(Pacing, QueuedFramesShortenTheWait) {
    Synchronise();
    const int64_t before = output.GetExpectedTime();
    const int64_t now = int64_t(output.now);
    for (int i = 1; i <= 4; ++i) Queue(2, ts + 40000 * i);
    ASSERT_EQ(output.Process(), ZRN_STATUS_OK);
    // Three still queued: the clock is pulled an eighth of the sleep earlier and 12 ms come off.
    const int64_t due = before + 40000;
    const int64_t sleep = (due - now) * 95 / 100;
    EXPECT_EQ(output.GetExpectedTime(), due - sleep / 8);
    ASSERT_EQ(output.waits.size(), 1u);
    EXPECT_EQ(output.waits[0], uint32_t((sleep - 3 * 4000) / 1000));
}

TEST_F(Pacing, FarBehindSkipsUntilTheNextIPicture) {
    Synchronise();
    const size_t shown = scene.PictureCount();
    // 600 ms late at 25 frames per second: beyond the 500 ms limit.
    Arrive(2, ts += 40000, 640);
    EXPECT_EQ(scene.PictureCount(), shown);
    EXPECT_TRUE(output.IsResynchronising());
    Arrive(2, ts += 40000, 5);
    EXPECT_EQ(scene.PictureCount(), shown);
    Arrive(1, ts += 40000, 5);
    EXPECT_EQ(scene.PictureCount(), shown + 1);
    EXPECT_FALSE(output.IsResynchronising());
    EXPECT_EQ(log.Count(L"VideoOutput - Skipped 2 frames / 10 ms"), 1u);
}

TEST_F(Pacing, LateWithinTheLimitDriftsAndShowsAtOnce) {
    Synchronise();
    const int64_t due = output.GetExpectedTime() + 40000;
    Arrive(2, ts += 40000, 300);
    const int64_t late = int64_t(output.now) - due;
    EXPECT_EQ(output.GetExpectedTime(), due + late / 8);
    EXPECT_TRUE(output.waits.empty());
    EXPECT_FALSE(output.IsResynchronising());
}

TEST_F(Pacing, BackwardTimestampUsesThePreviousDelta) {
    Synchronise();
    Arrive(2, ts += 40000);
    Arrive(2, ts -= 80000);
    EXPECT_EQ(log.Count(L"VideoOutput - Ignoring negative frame delta; using 40000"), 1u);
    EXPECT_EQ(output.GetFrameDelta(), 40000);
}

TEST_F(Pacing, WaitsBeyondTwoSecondsAreSkipped) {
    Synchronise();
    const size_t shown = scene.PictureCount();
    Arrive(2, ts += 3000000);
    EXPECT_EQ(log.Count(L"VideoOutput - Skipping large wait: "), 1u);
    EXPECT_TRUE(output.waits.empty());
    EXPECT_EQ(scene.PictureCount(), shown + 1);
}

TEST_F(Pacing, WaitsOfFourFramesOrMoreAreAdjustedInstead) {
    Synchronise();
    output.waitsTakeTime = false;
    // Frames arriving all at once run the clock ahead until a wait reaches four frame times.
    for (int i = 0; i < 4; ++i) Arrive(2, ts += 40000, 0);
    EXPECT_EQ(output.waits.size(), 4u);
    EXPECT_EQ(log.Count(L"VideoOutput - Adjusting wait by"), 0u);
    const int64_t before = output.GetExpectedTime();
    Arrive(2, ts += 40000, 0);
    EXPECT_EQ(output.waits.size(), 4u);
    const int64_t sleep = (before + 40000 - int64_t(output.now)) * 95 / 100;
    EXPECT_EQ(log.Count(L"VideoOutput - Adjusting wait by " + std::to_wstring(sleep / 2000) + L"ms"), 1u);
    EXPECT_EQ(output.GetExpectedTime(), before + 40000 - sleep / 2);
}

TEST_F(Pacing, StalledStreamIsFlushedOnTheSecondEmptyWait) {
    ZRN_Clock::SetScale(1000);  // the 1030 ms queue wait takes about a millisecond
    EXPECT_EQ(output.Process(), ZRN_STATUS_TIME_OUT);  // nothing seen yet
    // The pictures come 5 ms apart on the clock, whatever time the machine takes between them.
    ZRN_Clock::Freeze();
    Synchronise();
    ZRN_Clock::SetScale(1000);
    ZRN_Clock::AdvanceTick(5000);
    EXPECT_EQ(output.Process(), ZRN_STATUS_OK);
    EXPECT_FALSE(output.IsResynchronising());
    EXPECT_EQ(output.Process(), ZRN_STATUS_OK);
    EXPECT_TRUE(output.IsResynchronising());
    EXPECT_EQ(output.GetQueueWait(), 1030u);
}

// A stream that keeps sending at its own slow pace, one P picture every 7 s: its first gap looks
// like a stall (the output waits for an I picture, or for the queue wait after the next picture),
// and from then on it does not count as stalled between its pictures: each is shown.
TEST_F(Pacing, AStreamThatKeepsSendingAtItsOwnSlowPaceIsShownPictureByPicture) {
    Synchronise();
    const size_t before = scene.PictureCount();
    for (int i = 0; i < 3; ++i) {
        // The output's empty waits while the next picture is on its way.
        for (uint32_t step : {4500u, 1000u}) {
            ZRN_Clock::AdvanceTick(step);
            output.now += uint64_t(step) * 1000;
            output.Process();
        }
        Arrive(2, ts += 7000000, 1500);
    }
    EXPECT_EQ(scene.PictureCount() - before, 2u);
    EXPECT_FALSE(output.IsResynchronising());
}

TEST_F(Pacing, LongQueueIsCutBackToEight) {
    for (int i = 0; i < 12; ++i) Queue(2, ts + i);
    EXPECT_EQ(log.Count(L"VideoOutput - Throwing away 2 frames"), 1u);
    EXPECT_EQ(output.GetQueueCount(), 9u);
    output.FlushQueue();
}

TEST(VideoOutput, DisplayFormatFollowsThePictureOrTheConfiguredSize) {
    CaptureScene scene;
    ZRN_VideoOutput output(1);
    output.SetScene(&scene);
    ZRN_VideoFrameAllocatorMemory pool;
    output.SetAllocator(&pool);
    EXPECT_TRUE(scene.DisplaySizes().empty());  // no picture size yet
    ZRN_VideoComponentFormat format;
    format.m_info.SetUncompressed(320, 240, ZRN_PF_YUV420P);
    output.SetInputFormat(nullptr, format);
    output.SetNativeDisplaySize(ZRN_Size(7200, 4800));
    output.SetInputFormat(nullptr, format);
    output.SetAllocator(&pool);
    EXPECT_EQ(scene.DisplaySizes(), (std::vector<ZRN_Size>{{10000, 7500}, {7200, 4800}, {7200, 4800}}));
    EXPECT_EQ(scene.GetAllocator(), &pool);
    EXPECT_EQ(scene.GetFormat().m_width, 320);
}

TEST(ThreadsVideoOutput, MovesItselfToPausedWhenItsThreadRuns) {
    CaptureScene scene;
    ZRN_VideoOutput output(1);
    output.SetScene(&scene);
    ASSERT_EQ(output.ChangeState(4), ZRN_STATUS_OK);
    for (int i = 0; i < 5000 && output.GetState() != 5; ++i) SleepMilliseconds(1);
    EXPECT_EQ(output.GetState(), 5);
    ASSERT_EQ(output.SetState(0), ZRN_STATUS_OK);
    EXPECT_EQ(output.GetState(), 1);
    EXPECT_FALSE(output.HasThread());
}

}  // namespace
