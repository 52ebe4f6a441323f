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
    // On the dispatcher's thread: removes the queued tasks that match and hands each to fn; the
    // others stay queued in their order. This fallback takes every task and queues the others
    // again; dispatchers with a queue of their own filter it in place.
    virtual void PurgeIf(const std::function<bool(ZRN_Task*)>& match, const std::function<void(ZRN_Task*)>& fn) {
        Purge([&](ZRN_Task* task) {
            if (match(task)) fn(task);
            else if (!Post(task)) fn(task);
        });
    }
};
