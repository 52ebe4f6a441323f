/*
 * Runs the thread class, the Worker's task queue and the UI thread's task queue, and checks order,
 * status and ownership of tasks. Journal tasks note when they run and when they are released, so a
 * test can tell a task that ran from one that was only dropped. Conditions hold the Worker back or
 * mark the end of a batch, which keeps the expected order free of timing. The Worker and the UI
 * thread are reached through shared access points, so the tests that start them also shut them
 * down.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>
#include "core/Clock.h"
#include "core/Condition.h"
#include "core/Task.h"
#include "core/TaskWorkerThreadForwarder.h"
#include "core/Thread.h"
#include "core/UIDispatcherPlain.h"
#include "core/UIThread.h"
#include "core/WorkerThread.h"
#include "core/LogSite.h"
#include "support/LogCapture.h"

namespace {

// A task that records its run and its release in shared journals.
struct Journal {
    // Guards both lists, since tasks write from the Worker while the test reads. The reading
    // methods return copies, so a comparison needs no lock.
    std::mutex mutex;
    std::vector<int> ran;
    std::vector<int> released;
    void Ran(int id) { std::lock_guard<std::mutex> l(mutex); ran.push_back(id); }
    void Released(int id) { std::lock_guard<std::mutex> l(mutex); released.push_back(id); }
    std::vector<int> Ran() { std::lock_guard<std::mutex> l(mutex); return ran; }
    std::vector<int> Released() { std::lock_guard<std::mutex> l(mutex); return released; }
};

// Must be made with new, because Release deletes it. The journal is held by reference and has to
// outlive the task.
struct JournalTask : ZRN_Task {
    JournalTask(Journal& j, int id, ZRN_Condition* gate = nullptr, ZRN_Status result = ZRN_STATUS_OK)
        : journal(j), id(id), gate(gate), result(result) {}
    ZRN_Status Run() override {
        // The wait is bounded and its status ignored, so a gate that is never set delays the task
        // but cannot hang the test.
        if (gate) gate->Wait(5000);
        journal.Ran(id);
        return result;
    }
    void Release() override {
        journal.Released(id);
        delete this;
    }
    Journal& journal;
    int id;
    ZRN_Condition* gate;
    ZRN_Status result;
};

// Sets a condition when it runs: the end marker of a batch of Worker tasks.
struct SignalTask : ZRN_Task {
    // Only a reference is kept, so the condition must still exist when the task runs.
    explicit SignalTask(ZRN_Condition& c) : done(c) {}
    ZRN_Status Run() override { return done.Set(); }
    ZRN_Condition& done;
};

struct FailingThread : ZRN_Thread {
    FailingThread() : ZRN_Thread(L"Failing") {}
    ZRN_Status Run() override { return ZRN_STATUS_TIME_OUT; }
};

struct PausingThread : ZRN_Thread {
    PausingThread() : ZRN_Thread(L"Pausing") {}
    // SignalStarted frees whoever sits in WaitForStarted. The loop counts first and then calls
    // CheckPause, so a paused thread holds still with its count already raised. WaitForStop
    // doubles as the 5 ms delay and returns early once a stop is requested.
    ZRN_Status Run() override {
        SignalStarted();
        while (!IsStopRequested()) {
            loops.fetch_add(1);
            CheckPause();
            WaitForStop(5);
        }
        return ZRN_STATUS_OK;
    }
    std::atomic<int> loops{0};
};

}  // namespace

TEST(ThreadsThread, AFailedRunLogsTheErrorTwiceAndTheExitOnce) {
    LogCapture log;
    FailingThread t;
    ASSERT_EQ(t.Start(), ZRN_STATUS_OK);
    // This status tells only that the thread ended in time; what Run returned is read through
    // GetResult, and a failure gives the exit code 0xFFFFFFFF.
    ASSERT_EQ(t.WaitForExit(5000), ZRN_STATUS_OK);
    EXPECT_EQ(t.GetResult(), ZRN_STATUS_TIME_OUT);
    EXPECT_EQ(t.GetExitCode(), 0xFFFFFFFFu);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_TIME_OUT at Thread.cpp("), 2u);
    EXPECT_EQ(log.Count(L"Thread Failing Exiting"), 1u);
}

TEST(ThreadsThread, RunWithoutOverrideOrFunctionIsNotImplemented) {
    LogCapture log;
    ZRN_Thread t(L"Plain");
    ASSERT_EQ(t.Start(), ZRN_STATUS_OK);
    ASSERT_EQ(t.WaitForExit(5000), ZRN_STATUS_OK);
    EXPECT_EQ(t.GetResult(), ZRN_STATUS_NOT_IMPLEMENTED);

    ZRN_Thread f(L"Function");
    // Static, because a lambda that captures nothing can still reach it, and atomic, because the
    // new thread writes it.
    static std::atomic<void*> seen{nullptr};
    ASSERT_EQ(f.Start([](void* data) { seen = data; return ZRN_STATUS_OK; }), ZRN_STATUS_OK);
    ASSERT_EQ(f.WaitForExit(5000), ZRN_STATUS_OK);
    EXPECT_EQ(seen.load(), &f);  // data defaults to the thread object
    EXPECT_EQ(f.GetExitCode(), 0u);
}

TEST(ThreadsThread, StopWaitsAndPauses) {
    PausingThread t;
    // A zero timeout only polls: no stop was requested, so it times out, even before the thread
    // has started.
    EXPECT_EQ(t.WaitForStop(0), ZRN_STATUS_TIME_OUT);
    ASSERT_EQ(t.Start(), ZRN_STATUS_OK);
    ASSERT_EQ(t.WaitForStarted(5000), ZRN_STATUS_OK);

    t.SetPause(true);
    // Without this wait the count could be read before the thread reaches its pause, and it would
    // still grow.
    ASSERT_EQ(t.WaitForPaused(10000), ZRN_STATUS_OK);
    EXPECT_TRUE(t.IsPaused());
    int frozen = t.loops.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(t.loops.load(), frozen);
    auto resumed = std::chrono::steady_clock::now();
    t.SetPause(false);
    while (t.loops.load() == frozen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Resuming goes through the resume event, not the 500 ms poll.
    EXPECT_LT(std::chrono::steady_clock::now() - resumed, std::chrono::milliseconds(400));

    t.RequestStop();
    EXPECT_EQ(t.WaitForStop(5000), ZRN_STATUS_OK);
    EXPECT_EQ(t.WaitForExit(5000), ZRN_STATUS_OK);
}

TEST(ThreadsThread, WaitForExitTimesOutOnARunningThread) {
    LogCapture log;
    PausingThread t;
    ASSERT_EQ(t.Start(), ZRN_STATUS_OK);
    // A wait that times out logs one line and leaves the thread running, so it still has to be
    // stopped before the object goes away.
    EXPECT_EQ(t.WaitForExit(20), ZRN_STATUS_TIME_OUT);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_TIME_OUT at Thread.cpp("), 1u);
    t.RequestStop();
    EXPECT_EQ(t.WaitForExit(5000), ZRN_STATUS_OK);
}

TEST(ThreadsWorker, RunsInOrderWithFrontInsertionsFirst) {
    Journal j;
    ZRN_Condition gate;
    // Keeps the Worker busy while the test lines up further tasks. It lives on the stack, so its
    // Release must not delete it.
    struct Blocker : ZRN_Task {
        ZRN_Condition running;
        ZRN_Condition* gate = nullptr;
        ZRN_Status Run() override {
            running.Set();
            gate->Wait(5000);
            return ZRN_STATUS_OK;
        }
        void Release() override {}
    } blocker;
    blocker.gate = &gate;
    ZRN_WorkerThread::Post(new JournalTask(j, 1));
    ZRN_WorkerThread::Post(&blocker);
    // Once the blocker runs, task 1 is done and the queue is empty. Otherwise task 4 could be put
    // in front of task 1.
    ASSERT_EQ(blocker.running.Wait(5000), ZRN_STATUS_OK);
    ZRN_WorkerThread::Post(new JournalTask(j, 2));
    ZRN_WorkerThread::Post(new JournalTask(j, 3));
    // Goes ahead of the waiting tasks 2 and 3, which gives the order 1, 4, 2, 3.
    ZRN_WorkerThread::PostFront(new JournalTask(j, 4));
    ZRN_Condition done;
    ZRN_WorkerThread::Post(new SignalTask(done));
    gate.Set();
    ASSERT_EQ(done.Wait(5000), ZRN_STATUS_OK);
    ASSERT_EQ(ZRN_WorkerThread::Shutdown(), ZRN_STATUS_OK);
    EXPECT_EQ(j.Ran(), (std::vector<int>{1, 4, 2, 3}));
    EXPECT_EQ(j.Released().size(), 4u);

    LogCapture log;
    // No Worker is left to shut down, and that is reported as an error.
    EXPECT_EQ(ZRN_WorkerThread::Shutdown(), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // A post after the shutdown creates a new Worker.
    ZRN_WorkerThread::Post(new JournalTask(j, 5));
    ZRN_Condition done2;
    ZRN_WorkerThread::Post(new SignalTask(done2));
    ASSERT_EQ(done2.Wait(5000), ZRN_STATUS_OK);
    ASSERT_EQ(ZRN_WorkerThread::Shutdown(), ZRN_STATUS_OK);
    EXPECT_EQ(j.Ran().back(), 5);
}

TEST(ThreadsWorker, ForwarderHandsItsTaskToTheWorkerOrReleasesIt) {
    Journal j;
    ZRN_Task* fwd = new ZRN_TaskWorkerThreadForwarder(new JournalTask(j, 7));
    // Running the forwarder passes the inner task to the Worker. The Release that follows must
    // then leave that task alone, or 7 would be released twice.
    fwd->Run();
    fwd->Release();
    ZRN_Task* dropped = new ZRN_TaskWorkerThreadForwarder(new JournalTask(j, 8));
    // Never run, so the forwarder still owns task 8 and releases it unrun.
    dropped->Release();
    ZRN_Condition done;
    ZRN_WorkerThread::Post(new SignalTask(done));
    ASSERT_EQ(done.Wait(5000), ZRN_STATUS_OK);
    ASSERT_EQ(ZRN_WorkerThread::Shutdown(), ZRN_STATUS_OK);
    EXPECT_EQ(j.Ran(), std::vector<int>{7});
    auto released = j.Released();
    // Task 8 is released on this thread and task 7 through the Worker, so their order is not
    // fixed.
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<int>{7, 8}));
}

TEST(ThreadsUI, PostRunsInlineOnTheUIThreadAndQueuesFromOthers) {
    LogCapture log;
    Journal j;
    ZRN_UIThread* ui = ZRN_UIThread::GetInstance();
    // Before Create there is no UI thread to run on. The post is refused but the task is released
    // all the same, so the caller must not touch it after a failed Post.
    EXPECT_EQ(ui->Post(new JournalTask(j, 1)), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(j.Released(), std::vector<int>{1});
    EXPECT_TRUE(j.Ran().empty());

    ZRN_UIDispatcherPlain dispatcher;
    // The calling thread becomes the UI thread.
    ASSERT_EQ(ui->Create(&dispatcher), ZRN_STATUS_OK);
    EXPECT_EQ(ui->Create(&dispatcher), ZRN_STATUS_INVALID_CALL);
    EXPECT_TRUE(ui->IsUIThread());

    // On the UI thread Post returns the task's own status; from another thread OK tells only that
    // the task was queued.
    EXPECT_EQ(ui->Post(new JournalTask(j, 2, nullptr, ZRN_STATUS_BUSY)), ZRN_STATUS_BUSY);  // inline
    EXPECT_EQ(j.Ran(), std::vector<int>{2});

    std::thread other([&] {
        EXPECT_FALSE(ui->IsUIThread());
        EXPECT_EQ(ui->Post(new JournalTask(j, 3)), ZRN_STATUS_OK);
        EXPECT_EQ(ui->Post(new JournalTask(j, 4)), ZRN_STATUS_OK);
        EXPECT_EQ(ui->Purge(), ZRN_STATUS_INVALID_CALL);
    });
    other.join();
    EXPECT_EQ(dispatcher.RunPending(), 2);
    EXPECT_EQ(j.Ran(), (std::vector<int>{2, 3, 4}));

    // Posted from another thread, because here the task would run at once and leave nothing to
    // purge.
    std::thread poster([&] { ui->Post(new JournalTask(j, 5)); });
    poster.join();
    // Drops the earlier lines, so that the Dev lines counted below come from the purge.
    log.Clear();
    // Purging releases the queued task without running it: the run count stays at 3 while 5 joins
    // the released ones.
    EXPECT_EQ(ui->Purge(), ZRN_STATUS_OK);
    EXPECT_EQ(dispatcher.RunPending(), 0);
    EXPECT_EQ(j.Ran().size(), 3u);
    EXPECT_EQ(j.Released().back(), 5);
    auto dev = log.Texts(ZRN_LOG_DEV);
    ASSERT_EQ(dev.size(), 1u);
    EXPECT_EQ(dev[0].rfind(L"UIThread - Purging task 0x", 0), 0u);
    // The address is padded to 16 hexadecimal digits, the width of a 64-bit pointer.
    EXPECT_EQ(dev[0].size(), std::wstring(L"UIThread - Purging task 0x").size() + 16);  // full pointer width

    EXPECT_EQ(ui->Destroy(), ZRN_STATUS_OK);
    EXPECT_EQ(ui->Destroy(), ZRN_STATUS_INVALID_CALL);
}
