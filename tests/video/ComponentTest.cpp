// The component base: states, connections, pools and formats, status texts, queue, thread.
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>
#include "VideoTestSupport.h"
#include "scene/VideoSceneWindowHost.h"
#include "support/LogCapture.h"
#include "video/ThreadVideoComponent.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoFrameAllocatorDevice.h"
#include "video/VideoFrameAllocatorMemory.h"
#include "video/VideoPipeline.h"

namespace {

// Records the states a component is asked into; optionally runs a thread.
class Recorder : public ZRN_VideoComponent {
public:
    explicit Recorder(bool threaded = false) : ZRN_VideoComponent(1), m_threaded(threaded) {}
    // The thread has to end here, while the recorder's members and overrides still exist. By the
    // time the base destructor runs they are gone, and a thread still stepping would count into a
    // dead m_steps.
    ~Recorder() override {
        if (HasThread()) ChangeState(ZRN_STATE_STOPPED);
    }
    ZRN_Status OnStateChange(int32_t s) override {
        // The request is recorded before it can be refused, so refused changes show up in
        // m_changes too. A refusal also returns before the thread protocol, leaving the thread as
        // it was.
        m_changes.push_back(s);
        if (s == m_failState) return m_failStatus;
        return m_threaded ? ApplyThreadProtocol(s) : ZRN_STATUS_OK;
    }
    ZRN_Status OnThreadStarted() override {
        // A set failure is returned in place of the base's own start, which then does not run.
        if (m_startFailure != ZRN_STATUS_OK) return m_startFailure;
        return ZRN_VideoComponent::OnThreadStarted();
    }
    ZRN_Status Process() override {
        ++m_steps;
        // Waiting on the stop instead of sleeping lets a stop cut the step short, and keeps the
        // thread from spinning.
        WaitForStop(2);
        return ZRN_STATUS_OK;
    }
    std::vector<int32_t> m_changes;
    // No test asks for state -1, so by default nothing is refused.
    int32_t m_failState = -1;
    ZRN_Status m_failStatus = ZRN_STATUS_OK;
    ZRN_Status m_startFailure = ZRN_STATUS_OK;
    // Atomic because the component's thread counts while the test's thread polls.
    std::atomic<int> m_steps{0};

private:
    bool m_threaded;
};

// A command first asks for a passing state and then for the reached one: 4 then 5 for pause, 2
// then 3 for run, 0 then 1 for stop. Repeating a command asks for the reached state alone. The
// unknown command 9 acts like a repeated stop: from paused it asks for 1 directly, without 0.
TEST(VideoComponentState, CommandsWalkTheStates) {
    struct Case {
        const char* name;
        std::vector<int32_t> before;  // commands that set the starting state
        int32_t command;
        std::vector<int32_t> changes;
        int32_t state;
    } cases[] = {
        {"pause from stopped", {}, 1, {4, 5}, 5},
        {"pause while paused", {1}, 1, {5}, 5},
        {"stop while paused", {1}, 0, {0, 1}, 1},
        {"stop while stopped", {}, 0, {1}, 1},
        {"run from stopped", {}, 2, {2, 3}, 3},
        {"run while running", {2}, 2, {3}, 3},
        {"pause while running", {2}, 1, {4, 5}, 5},
        {"unknown command", {1}, 9, {1}, 1},
    };
    for (const Case& c : cases) {
        Recorder r;
        for (int32_t b : c.before) r.SetState(b);
        // Drops what the preparing commands recorded, so that only the tested command's changes
        // are compared.
        r.m_changes.clear();
        EXPECT_EQ(r.SetState(c.command), ZRN_STATUS_OK) << c.name;
        EXPECT_EQ(r.m_changes, c.changes) << c.name;
        EXPECT_EQ(r.GetState(), c.state) << c.name;
    }
}

TEST(VideoComponentState, RefusedChangeKeepsTheState) {
    LogCapture log;
    Recorder r;
    r.m_failState = 4;
    r.m_failStatus = ZRN_STATUS_BUSY;
    // The status of the refused first step is what the caller gets, although the second step
    // succeeded.
    EXPECT_EQ(r.SetState(1), ZRN_STATUS_BUSY);
    // The refused preparing left the state alone; the completion still ran.
    EXPECT_EQ(r.m_changes, (std::vector<int32_t>{4, 5}));
    // A failed command can therefore still end in the paused state; the status alone does not tell
    // where the component stands.
    EXPECT_EQ(r.GetState(), 5);
    r.m_failState = 0;
    // ChangeState asks for a single state with no completion after it, so this refusal leaves 5 in
    // place.
    EXPECT_EQ(r.ChangeState(0), ZRN_STATUS_BUSY);
    EXPECT_EQ(r.GetState(), 5);
    EXPECT_GE(log.Count(L"ZRN_STATUS_BUSY at"), 2u);
}

TEST(VideoComponent, ConnectionsAreRecordedOnBothEndsOnce) {
    LogCapture log;
    Recorder a, b, c;
    ASSERT_EQ(a.ConnectOutput(&b), ZRN_STATUS_OK);
    // The first call entered the link at both ends, so repeating it is refused from either side,
    // and the counts below stay at 1.
    EXPECT_EQ(a.ConnectOutput(&b), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(b.ConnectInput(&a), ZRN_STATUS_INVALID_CALL);
    ASSERT_EQ(c.ConnectInput(&b), ZRN_STATUS_OK);
    EXPECT_EQ(a.GetOutputCount(), 1u);
    EXPECT_EQ(b.GetInputCount(), 1u);
    EXPECT_EQ(b.GetOutputCount(), 1u);
    EXPECT_EQ(b.GetOutput(0), &c);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_CALL at"), 2u);
    EXPECT_TRUE(a.HasNoInputs());
    EXPECT_FALSE(c.HasNoInputs());
    // The search follows the inputs back from c over b to a. A component without inputs is its own
    // source, as the next check shows.
    EXPECT_EQ(c.FindSource(), &a);
    EXPECT_EQ(a.FindSource(), &a);
    a.Reset();
    EXPECT_EQ(a.GetOutputCount(), 0u);
}

TEST(VideoComponent, AllocationWaitsForAFormat) {
    LogCapture log;
    Recorder r;
    // Starts as a non-null value, so that the null check below proves the failing call cleared it.
    ZRN_VideoFrame* f = reinterpret_cast<ZRN_VideoFrame*>(1);
    EXPECT_EQ(r.AllocateFrame(0, f), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(f, nullptr);
    ZRN_VideoFrameAllocator* pool = nullptr;
    ASSERT_EQ(r.CreateAllocator(pool), ZRN_STATUS_OK);
    pool->SetSurfaceMode(true);
    r.SetAllocator(pool);
    // With a pool but no format yet, the call succeeds and hands out no frame. A caller has to
    // test the pointer as well as the status.
    EXPECT_EQ(r.AllocateFrame(0, f), ZRN_STATUS_OK);
    EXPECT_EQ(f, nullptr);
    TestSource s;
    s.SetAllocator(pool);
    s.SetStream(1, {}, 0, 256);
    ASSERT_EQ(s.AllocateFrame(0, f), ZRN_STATUS_OK);
    ASSERT_NE(f, nullptr);
    f->Release();
    ZRN_VideoFrameAllocator::Retire(pool);
}

TEST(VideoComponent, NegotiationTakesTheFirstPixelTypeThePoolAccepts) {
    struct Case {
        // One bit per pixel type, at the position of the type's number.
        uint32_t accepted;
        ZRN_Status status;
        int32_t pixelType;
        // The number of types refused before one fits. YUV420P is tried first (0), ARGB 8888 third
        // (2) and RGB 565 last (5). UYVY 422 is not among the six tried, so accepting it alone
        // gives 6 rejections and leaves the pixel type at 0.
        size_t rejections;
    } cases[] = {{1u << ZRN_PF_ARGB_8888, ZRN_STATUS_OK, ZRN_PF_ARGB_8888, 2},
                 {(1u << ZRN_PF_YUV420P) | (1u << ZRN_PF_ARGB_8888), ZRN_STATUS_OK, ZRN_PF_YUV420P, 0},
                 {1u << ZRN_PF_RGB_565, ZRN_STATUS_OK, ZRN_PF_RGB_565, 5},
                 {1u << ZRN_PF_UYVY_422, ZRN_STATUS_VIDEO_INVALID_FORMAT, 0, 6}};
    for (const Case& c : cases) {
        LogCapture log;
        ZRN_VideoDeviceMemory device(32, 32, 32, 32);
        device.SetAcceptedPixelTypes(ZRN_VideoDeviceMemory::ZRN_TEST_SURFACE_STRETCH, c.accepted);
        ZRN_VideoFrameAllocatorDevice pool(&device);
        pool.SetSurfaceMode(true);
        Recorder r;
        r.SetAllocator(&pool);
        EXPECT_EQ(r.NegotiateFormat(), c.status);
        EXPECT_EQ(r.GetOutputFormat().m_info.m_pixelType, c.pixelType);
        EXPECT_EQ(log.Count(L"VideoSource - Device rejected format"), c.rejections);
        if (c.status == ZRN_STATUS_OK) {
            EXPECT_EQ(log.Count(std::wstring(L"VideoSource - Allocator format is '") + ZRN_GetPixelFormatLogName(c.pixelType) + L"'"), 1u);
        }
    }
}

TEST(VideoComponent, QueueTakesAndGivesBackReferences) {
    ZRN_VideoFrameAllocatorMemory pool;
    pool.SetSurfaceMode(true);
    ZRN_VideoFormatInfo format;
    format.SetCompressed(1, 64);
    ZRN_VideoFrame* f = nullptr;
    ASSERT_EQ(pool.Allocate(0, format, false, f), ZRN_STATUS_OK);
    {
        Recorder r;
        r.ReceiveFrame(nullptr, f);
        r.ReceiveFrame(nullptr, f);
        // One reference from the allocation and one for each queue entry: the same frame queued
        // twice counts twice, 1 + 2 = 3.
        EXPECT_EQ(f->GetRefCount(), 3);
        r.FlushQueue();
        EXPECT_EQ(f->GetRefCount(), 1);
        EXPECT_EQ(r.GetQueueCount(), 0u);
        r.ReceiveFrame(nullptr, f);
    }  // the component's end drains its queue
    EXPECT_EQ(f->GetRefCount(), 1);
    // The last reference returns the frame to the pool, which must still exist at this point.
    f->Release();
    EXPECT_EQ(pool.GetInUseCount(), 0u);
}

// A window host that remembers the timers and repaints asked of it.
class FakeHost : public ZRN_VideoSceneWindowHost {
public:
    void* GetWindow() override { return this; }
    void StartTimer(int32_t& id, uint32_t ms) override {
        // One timer is enough for these tests, so the id is fixed and StopTimer ignores it.
        id = 1;
        running = true;
        period = ms;
    }
    void StopTimer(int32_t) override { running = false; }
    void Invalidate(const ZRN_Rect*) override { ++invalidations; }
    bool running = false;
    uint32_t period = 0;
    int invalidations = 0;
};

// Connected components write into one text element, and the later text replaces the earlier one
// whichever component sent it. The unconnected recorder gets an element of its own. The flag after
// the text selects red over white, and the last argument is the display time in milliseconds.
TEST(VideoComponentStatus, TextsShareThePipelinesElement) {
    CaptureScene scene;
    FakeHost host;
    scene.SetHost(&host);
    Recorder source, decoder, other;
    source.ConnectOutput(&decoder);
    for (Recorder* r : {&source, &decoder, &other}) r->SetScene(&scene);
    ASSERT_EQ(decoder.SetStatusText(L"first", false, 5000), ZRN_STATUS_OK);
    ASSERT_EQ(source.SetStatusText(L"second", true, 0), ZRN_STATUS_OK);
    ASSERT_EQ(scene.GetTextElementCount(), 1u);
    ZRN_VideoSceneDeviceOverlayText* e = scene.GetTextElement(0);
    EXPECT_EQ(e->GetText(), L"second");
    EXPECT_EQ(e->GetColor(), ZRN_Color(0xC00000FFu));  // red at alpha 192
    EXPECT_EQ(e->GetFontHeight(), 22);
    EXPECT_EQ(e->GetRect(), ZRN_Rect(100, 100, 200, 200));
    EXPECT_TRUE(e->IsVisible());
    EXPECT_TRUE(e->IsStatus());
    // The 5000 ms of the first text must not carry over to the text that replaced it.
    EXPECT_FALSE(host.running);  // 0 ms: shown until replaced
    ASSERT_EQ(other.SetStatusText(L"another pipeline", false, 3000), ZRN_STATUS_OK);
    ASSERT_EQ(scene.GetTextElementCount(), 2u);
    EXPECT_EQ(scene.GetTextElement(1)->GetColor(), ZRN_Color(ZRN_Color::ZRN_COLOR_WHITE, 192));
    EXPECT_TRUE(host.running);
    EXPECT_EQ(host.period, 3000u);
    EXPECT_GT(host.invalidations, 0);
    // Leaving the scene hides the component's text.
    other.SetScene(nullptr);
    // The element stays in the scene at its index and is only hidden.
    EXPECT_FALSE(scene.GetTextElement(1)->IsVisible());
    LogCapture log;
    EXPECT_EQ(other.SetStatusText(L"nowhere", false, 0), ZRN_STATUS_OPERATION_FAILED);
    // The host was declared after the scene and is destroyed before it, so the scene must let go
    // of it first.
    scene.ClearHost();
}

TEST(VideoComponentStatus, DeletedElementIsNotTouchedAgain) {
    CaptureScene scene;
    Recorder r;
    r.SetScene(&scene);
    ASSERT_EQ(r.SetStatusText(L"one", false, 0), ZRN_STATUS_OK);
    // Removes the element behind the component's back. The next text must then create a new
    // element, set up in full again, including the font height, instead of writing to the deleted
    // one.
    scene.DeleteMarkedElements();
    ASSERT_EQ(scene.GetTextElementCount(), 0u);
    ASSERT_EQ(r.SetStatusText(L"two", false, 0), ZRN_STATUS_OK);
    ASSERT_EQ(scene.GetTextElementCount(), 1u);
    EXPECT_EQ(scene.GetTextElement(0)->GetText(), L"two");
    EXPECT_EQ(scene.GetTextElement(0)->GetFontHeight(), 22);
}

TEST(ThreadsVideoComponent, ThreadRunsBetweenPauseAndStop) {
    Recorder r(true);
    ASSERT_EQ(r.SetState(1), ZRN_STATUS_OK);
    EXPECT_TRUE(r.HasThread());
    while (r.m_steps.load() < 3) SleepMilliseconds(1);
    // The thread steps while the component is merely paused; running is not needed for it.
    EXPECT_EQ(r.GetState(), 5);
    ASSERT_EQ(r.SetState(0), ZRN_STATUS_OK);
    EXPECT_FALSE(r.HasThread());
    // Read only after the stop has returned. With a wait of 2 in each step, a surviving thread
    // would add several steps during the 20 ms below.
    const int steps = r.m_steps.load();
    SleepMilliseconds(20);
    EXPECT_EQ(r.m_steps.load(), steps);
    EXPECT_TRUE(r.WaitForStop(100000));  // no thread: returns at once
}

TEST(ThreadsVideoComponent, FailedStartDoesNotHangTheOwner) {
    LogCapture log;
    Recorder r(true);
    r.m_startFailure = ZRN_STATUS_MALLOC_FAILED;
    // The failed start does not reach the caller as a status; it shows only in the log and in the
    // missing steps.
    ASSERT_EQ(r.SetState(1), ZRN_STATUS_OK);  // preparing waits for the start, which failed
    EXPECT_EQ(r.m_steps.load(), 0);
    // Stopping must also work when the thread never got as far as processing.
    EXPECT_EQ(r.SetState(0), ZRN_STATUS_OK);
    EXPECT_GE(log.Count(L"ZRN_STATUS_MALLOC_FAILED at"), 1u);
}

TEST(VideoComponent, ChainInUseCountFollowsFirstInputs) {
    ZRN_VideoFrameAllocatorMemory p1, p2;
    p1.SetSurfaceMode(true);
    p2.SetSurfaceMode(true);
    Recorder a, b;
    a.ConnectOutput(&b);
    a.ZRN_VideoComponent::SetAllocator(&p1);
    b.ZRN_VideoComponent::SetAllocator(&p2);
    ZRN_VideoFormatInfo format;
    format.SetCompressed(1, 64);
    ZRN_VideoFrame *f1 = nullptr, *f2 = nullptr, *f3 = nullptr;
    p1.Allocate(0, format, false, f1);
    p2.Allocate(0, format, false, f2);
    p2.Allocate(0, format, false, f3);
    // A component adds its own pool's frames to those of its first input: 2 from p2 and 1 from p1
    // make 3 for b. Without inputs, a counts only the 1 of p1.
    EXPECT_EQ(b.GetChainInUseCount(), 3u);
    EXPECT_EQ(a.GetChainInUseCount(), 1u);
    for (auto* f : {f1, f2, f3}) f->Release();
}

}  // namespace
