#pragma once
#include <QThread>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include "core/Status.h"

// The thread that paints the display program's video: a named thread ("Video Window Host Thread")
// that runs the tasks queued to it one after the other. The video window's OpenGL context is moved
// to it, so creating, drawing on, sizing and releasing the device happen here while the widgets
// stay on the GUI thread. The queue wakes the thread through a condition variable.
class ZRN_VideoHostThread : public QThread {
public:
    using Task = std::function<void()>;
    // Bound of every wait for the thread (a task run, the end of the thread).
    static constexpr uint32_t WAIT_MS = 30000;

    ZRN_VideoHostThread();
    // Stops the thread (bounded wait, logged on time-out).
    ~ZRN_VideoHostThread() override;

    // ZRN_STATUS_INVALID_CALL (logged) when started already; returns once the thread runs.
    ZRN_Status Start();
    // Asks the thread to end after the task it runs and waits up to WAIT_MS; tasks still queued are
    // dropped. ZRN_STATUS_TIME_OUT (logged) when it did not end in time.
    ZRN_Status Stop(uint32_t waitMs = WAIT_MS);
    bool IsRunning() const { return isRunning(); }

    // Queues a task (any thread); false when the thread does not run.
    bool Post(Task task);
    // Queues a task and waits up to waitMs for it to have run (on the thread itself it runs at
    // once). ZRN_STATUS_INVALID_CALL when the thread does not run, ZRN_STATUS_TIME_OUT (logged) when
    // the task did not run in time (it still runs later).
    ZRN_Status RunAndWait(Task task, uint32_t waitMs = WAIT_MS);

protected:
    void run() override;

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    bool m_stop = false;
    bool m_started = false;
    std::condition_variable m_startedEvent;
};
