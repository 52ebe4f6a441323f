#pragma once
#include <atomic>
#include <functional>
#include <thread>
#include "core/CriticalSection.h"
#include "core/Status.h"

class ZRN_Task;
class ZRN_UIDispatcher;

// Runs tasks on the thread that owns the user interface.
class ZRN_UIThread {
public:
    static ZRN_UIThread* GetInstance();

    // On the thread that will run tasks: binds the runner to it and to the dispatcher (not owned).
    ZRN_Status Create(ZRN_UIDispatcher* dispatcher);
    ZRN_Status Destroy();
    bool IsUIThread();
    // From the UI thread: runs the task inline and returns its result. From any other thread:
    // queues it and returns 0. Without a dispatcher: releases the task, ZRN_STATUS_INVALID_CALL.
    ZRN_Status Post(ZRN_Task* task);
    // On the UI thread: releases every queued task without running it.
    ZRN_Status Purge();
    // On the UI thread: releases, without running them, the queued tasks that match (the tasks
    // of one camera, say); the others stay queued in their order.
    ZRN_Status Purge(const std::function<bool(ZRN_Task*)>& match);

    // Called by a dispatcher on its thread for each task it delivers: runs and releases it.
    static void RunTask(ZRN_Task* task);

private:
    ZRN_CriticalSection m_lock;
    ZRN_UIDispatcher* m_dispatcher = nullptr;
    std::atomic<std::thread::id> m_threadId{};
};
