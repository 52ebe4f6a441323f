#pragma once
#include <functional>

class ZRN_Task;

// The way tasks reach the thread that owns the user interface. The programs install one built on
// their toolkit's posted events; tests of the core use ZRN_UIDispatcherPlain.
class ZRN_UIDispatcher {
public:
    virtual ~ZRN_UIDispatcher() = default;
    // Queues the task for the dispatcher's thread, which later calls ZRN_UIThread::RunTask(task).
    // False when it cannot be queued (the caller releases the task).
    virtual bool Post(ZRN_Task* task) = 0;
    // On the dispatcher's thread: removes every task still queued and hands each to fn.
    virtual void Purge(const std::function<void(ZRN_Task*)>& fn) = 0;
};
