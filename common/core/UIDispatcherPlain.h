#pragma once
#include <deque>
#include <mutex>
#include "core/UIDispatcher.h"

// A dispatcher without a toolkit: tasks wait in a queue until the owning thread calls
// RunPending. Used by tests and by programs without a user interface.
class ZRN_UIDispatcherPlain : public ZRN_UIDispatcher {
public:
    ~ZRN_UIDispatcherPlain() override;
    bool Post(ZRN_Task* task) override;
    void Purge(const std::function<void(ZRN_Task*)>& fn) override;
    void PurgeIf(const std::function<bool(ZRN_Task*)>& match, const std::function<void(ZRN_Task*)>& fn) override;
    // Runs every queued task through ZRN_UIThread::RunTask; returns how many ran.
    int RunPending();
    size_t GetPendingCount();

private:
    std::mutex m_mutex;
    std::deque<ZRN_Task*> m_tasks;
};
