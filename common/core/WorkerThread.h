#pragma once
#include <atomic>
#include <cstdint>
#include "core/CollectionSafeWaitable.h"
#include "core/Thread.h"

class ZRN_Task;

// The one process-wide Worker: runs tasks one after another in the order of its queue. It is
// created on the first post.
class ZRN_WorkerThread : public ZRN_Thread {
public:
    static ZRN_WorkerThread* GetInstance();
    static ZRN_Status Post(ZRN_Task* task);
    static ZRN_Status PostFront(ZRN_Task* task);
    static ZRN_Status Shutdown();
    // True from the first post until Shutdown: whether there is a Worker to stop.
    static bool IsStarted();
    // True on the Worker's own thread.
    static bool IsWorkerThread();
    // True when every task posted so far has run and been released (or no Worker exists): a
    // report that another thread delivers itself then comes after every report posted before.
    static bool IsIdle();
    // Waits until every task posted before the call has run, at most that many milliseconds
    // (ZRN_STATUS_TIME_OUT then). Returns at once on the Worker's own thread, which cannot wait
    // for itself, and when there is no Worker.
    static ZRN_Status WaitForPosted(uint32_t milliseconds);

    ~ZRN_WorkerThread() override;
    ZRN_Status Run() override;

private:
    ZRN_WorkerThread();
    ZRN_CollectionSafeWaitable<ZRN_Task*> m_queue;
    // Tasks posted and not yet released.
    std::atomic<uint32_t> m_pending{0};
};
