#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>
#include "core/Clock.h"
#include "core/Condition.h"
#include "core/Task.h"
#include "core/ThreadDelayQueue.h"
#include "support/LogCapture.h"

namespace {

struct Runs {
    std::mutex mutex;
    std::vector<std::pair<int, uint32_t>> order;  // id, tick at run
    std::atomic<int> released{0};
    ZRN_Condition all;
    size_t expected = 0;
    void Add(int id) {
        std::lock_guard<std::mutex> l(mutex);
        order.emplace_back(id, ZRN_Clock::GetTickCount());
        if (order.size() == expected) all.Set();
    }
    std::vector<int> Ids() {
        std::lock_guard<std::mutex> l(mutex);
        std::vector<int> ids;
        for (auto& o : order) ids.push_back(o.first);
        return ids;
    }
};

struct RunTask : ZRN_Task {
    RunTask(Runs& r, int id) : runs(r), id(id) {}
    ZRN_Status Run() override { runs.Add(id); return ZRN_STATUS_OK; }
    void Release() override { runs.released++; delete this; }
    Runs& runs;
    int id;
};

class ThreadsDelayQueue : public ::testing::Test {
protected:
    void TearDown() override {
        if (queue) {
            queue->Stop();
            EXPECT_EQ(queue->WaitForExit(5000), ZRN_STATUS_OK);
            delete queue;
        }
        ZRN_Clock::Reset();
    }
    void Start(ZRN_ThreadDelayQueue::IdleCallback cb = nullptr, void* arg = nullptr) {
        queue = new ZRN_ThreadDelayQueue(cb, arg);
        ASSERT_EQ(queue->Start(), ZRN_STATUS_OK);
    }
    ZRN_ThreadDelayQueue* queue = nullptr;
    Runs runs;
};

}  // namespace

TEST_F(ThreadsDelayQueue, RunsByDueTimeAndKeepsPostingOrderForEqualTimes) {
    Start();
    // The clock stands still while the tasks are posted, so that none falls due before the last
    // one is in (however slowly the posting goes); then all of them fall due together.
    ZRN_Clock::Freeze();
    runs.expected = 5;
    queue->AddTask(new RunTask(runs, 300), 1, 300);
    queue->AddTask(new RunTask(runs, 100), 2, 100);
    queue->AddTask(new RunTask(runs, 200), 3, 200);
    queue->AddTask(new RunTask(runs, 401), 4, 400);
    queue->AddTask(new RunTask(runs, 402), 5, 400);
    ZRN_Clock::AdvanceTick(500);
    ASSERT_EQ(runs.all.Wait(60000), ZRN_STATUS_OK);
    EXPECT_EQ(runs.Ids(), (std::vector<int>{100, 200, 300, 401, 402}));
    // The queue releases each task after it ran: count the releases once its thread has ended.
    queue->Stop();
    ASSERT_EQ(queue->WaitForExit(5000), ZRN_STATUS_OK);
    delete queue;
    queue = nullptr;
    EXPECT_EQ(runs.released.load(), 5);
}

TEST_F(ThreadsDelayQueue, RescheduleRemoveAndNotFound) {
    Start();
    // The clock stands still: the tasks' own times never come, so a task that runs was made due
    // by the reschedule, however long a loaded machine takes to run it.
    ZRN_Clock::Freeze();
    runs.expected = 1;
    queue->AddTask(new RunTask(runs, 1), 10, 10000);
    queue->AddTask(new RunTask(runs, 2), 20, 10000);
    // Let the thread take both entries into its pending list before changing them.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(queue->RemoveByKey(99), ZRN_STATUS_NOT_FOUND);
    EXPECT_EQ(queue->Reschedule(99, 0), ZRN_STATUS_NOT_FOUND);
    EXPECT_EQ(queue->RemoveByKey(20), ZRN_STATUS_OK);
    EXPECT_EQ(runs.released.load(), 1);
    EXPECT_EQ(queue->Reschedule(10, 0), ZRN_STATUS_OK);
    ASSERT_EQ(runs.all.Wait(60000), ZRN_STATUS_OK);
    EXPECT_EQ(runs.Ids(), std::vector<int>{1});

    // Removing by task hands the task back without releasing it.
    auto* kept = new RunTask(runs, 3);
    queue->AddTask(kept, 30, 10000);
    EXPECT_EQ(queue->RemoveByTask(kept), ZRN_STATUS_OK);
    EXPECT_EQ(queue->RemoveByTask(kept), ZRN_STATUS_NOT_FOUND);
    int releasedBefore = runs.released.load();
    kept->Release();
    EXPECT_EQ(runs.released.load(), releasedBefore + 1);
}

TEST_F(ThreadsDelayQueue, TheTickWrapDoesNotMakeATaskDueEarly) {
    // A frozen clock: the tick moves only when the test moves it, so a loaded machine cannot
    // carry it past the wrap before the task is added.
    ZRN_Clock::Freeze();
    ZRN_Clock::SetTickCount(0xFFFFFFFFu - 255);  // 256 ms before the wrap
    Start();
    runs.expected = 1;
    uint32_t added = ZRN_Clock::GetTickCount();
    queue->AddTask(new RunTask(runs, 1), 1, 512);
    ZRN_Clock::AdvanceTick(300);  // past the wrap, not yet due
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ZRN_Clock::AdvanceTick(300);
    ASSERT_EQ(runs.all.Wait(60000), ZRN_STATUS_OK);
    uint32_t ranAt = runs.order[0].second;
    EXPECT_LT(ranAt, added);              // numerically smaller: the tick wrapped
    EXPECT_GE(ranAt - added, 512u);       // but not before its delay
    EXPECT_LT(ranAt - added, 5000u);
}

TEST_F(ThreadsDelayQueue, ReportsIdleAfterTwelveTimeOutsAndCallsTheCallbackOnce) {
    LogCapture log;
    ZRN_Clock::SetScale(200);
    static std::atomic<int> idleCalls{0};
    idleCalls = 0;
    Start([](void*) { idleCalls++; }, nullptr);
    // 12 idle waits of 5000 ms are one minute of clock time.
    for (int i = 0; i < 400 && idleCalls.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(idleCalls.load(), 1);
    EXPECT_EQ(log.Count(L"Delay queue idle timeout"), 1u);
}

TEST_F(ThreadsDelayQueue, DestroyingReleasesTasksThatDidNotRun) {
    Start();
    queue->AddTask(new RunTask(runs, 1), 1, 100000);
    queue->AddTask(new RunTask(runs, 2), 2, 100000);
    queue->Stop();
    ASSERT_EQ(queue->WaitForExit(5000), ZRN_STATUS_OK);
    delete queue;
    queue = nullptr;
    EXPECT_EQ(runs.released.load(), 2);
    EXPECT_TRUE(runs.Ids().empty());
}

TEST_F(ThreadsDelayQueue, ATaskOnItsWayIntoThePendingListIsStillFoundForRemoval) {
    Start();
    // The queue's thread moves each entry from the incoming list to the pending list; a removal
    // right after the add must find it wherever it is.
    for (int i = 0; i < 2000; ++i) {
        auto* task = new RunTask(runs, i);
        ASSERT_EQ(queue->AddTask(task, 1, 100000), ZRN_STATUS_OK);
        ASSERT_EQ(queue->RemoveByTask(task), ZRN_STATUS_OK) << i;
        task->Release();
        ASSERT_EQ(queue->AddTask(new RunTask(runs, i), 2, 100000), ZRN_STATUS_OK);
        ASSERT_EQ(queue->RemoveByKey(2), ZRN_STATUS_OK) << i;
    }
    EXPECT_EQ(runs.released.load(), 4000);
    EXPECT_TRUE(runs.Ids().empty());
}
