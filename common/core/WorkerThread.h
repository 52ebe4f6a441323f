#pragma once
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
    // True on the Worker's own thread.
    static bool IsWorkerThread();

    ~ZRN_WorkerThread() override;
    ZRN_Status Run() override;

private:
    ZRN_WorkerThread();
    ZRN_CollectionSafeWaitable<ZRN_Task*> m_queue;
};
