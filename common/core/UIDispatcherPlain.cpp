/*
 * Holds posted tasks in a mutex-guarded queue, in order of arrival, until they are run, purged or
 * released by the destructor. Taking a task off the queue passes its reference to whoever receives
 * it. Removed tasks are run or handed to the purge callback after the mutex is released, so that
 * code may post again.
 */
#include "core/UIDispatcherPlain.h"
#include "core/Task.h"
#include "core/UIThread.h"

ZRN_UIDispatcherPlain::~ZRN_UIDispatcherPlain() {
    for (ZRN_Task* t : m_tasks) t->Release();
}

bool ZRN_UIDispatcherPlain::Post(ZRN_Task* task) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back(task);
    return true;
}

void ZRN_UIDispatcherPlain::Purge(const std::function<void(ZRN_Task*)>& fn) {
    std::deque<ZRN_Task*> tasks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        tasks.swap(m_tasks);
    }
    for (ZRN_Task* t : tasks) fn(t);
}

void ZRN_UIDispatcherPlain::PurgeIf(const std::function<bool(ZRN_Task*)>& match, const std::function<void(ZRN_Task*)>& fn) {
    std::deque<ZRN_Task*> purged;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::deque<ZRN_Task*> kept;
        // match runs with the mutex held, so it must not call back into this dispatcher.
        for (ZRN_Task* t : m_tasks) (match(t) ? purged : kept).push_back(t);
        m_tasks.swap(kept);
    }
    for (ZRN_Task* t : purged) fn(t);
}

int ZRN_UIDispatcherPlain::RunPending() {
    int count = 0;
    for (;;) {
        ZRN_Task* task;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The queue is checked afresh each round, so tasks posted by a running task are run
            // and counted too.
            if (m_tasks.empty()) break;
            task = m_tasks.front();
            m_tasks.pop_front();
        }
        ZRN_UIThread::RunTask(task);
        ++count;
    }
    return count;
}

size_t ZRN_UIDispatcherPlain::GetPendingCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tasks.size();
}
