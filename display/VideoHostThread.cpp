/*
 * Runs queued functions one at a time on a dedicated thread. Post adds to the queue under m_lock
 * and wakes the loop in run, which takes tasks from the front; RunAndWait builds on Post and
 * blocks on a completion flag of its own. Tasks are refused until run has set m_started and again
 * once Stop has set m_stop.
 */
#include "display/VideoHostThread.h"
#include <chrono>
#include <memory>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_VideoHostThread::ZRN_VideoHostThread() { setObjectName(QStringLiteral("Video Window Host Thread")); }

ZRN_VideoHostThread::~ZRN_VideoHostThread() {
    if (isRunning()) Stop();
}

ZRN_Status ZRN_VideoHostThread::Start() {
    std::unique_lock<std::mutex> lock(m_lock);
    if (isRunning() || m_started) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_stop = false;
    lock.unlock();
    start();
    lock.lock();
    // The predicate also covers a thread that set m_started before this wait began, whose
    // notification would otherwise be missed.
    if (!m_startedEvent.wait_for(lock, std::chrono::milliseconds(WAIT_MS), [this] { return m_started; }))
        return ZRN_FAIL(ZRN_STATUS_TIME_OUT);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoHostThread::Stop(uint32_t waitMs) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under the lock, so that run cannot test its condition, miss the change and then
        // sleep through the notification.
        m_stop = true;
    }
    m_wake.notify_all();
    if (!wait(QDeadlineTimer(int64_t(waitMs)))) {
        ZRN_LOG(ZRN_LOG_ERROR, L"The video window host thread did not end within %u ms", waitMs);
        return ZRN_FAIL(ZRN_STATUS_TIME_OUT);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_tasks.clear();
    m_started = false;
    return ZRN_STATUS_OK;
}

bool ZRN_VideoHostThread::Post(Task task) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_started || m_stop) return false;
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
    return true;
}

ZRN_Status ZRN_VideoHostThread::RunAndWait(Task task, uint32_t waitMs) {
    // Queuing from the thread itself would wait for a task that cannot begin until the current one
    // returns.
    if (QThread::currentThread() == this) {
        task();
        return ZRN_STATUS_OK;
    }
    // The state outlives a wait that timed out: the task may still run later.
    struct Done {
        std::mutex lock;
        std::condition_variable event;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    const bool queued = Post([task = std::move(task), done] {
        task();
        std::lock_guard<std::mutex> lock(done->lock);
        done->done = true;
        done->event.notify_all();
    });
    if (!queued) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    std::unique_lock<std::mutex> lock(done->lock);
    if (!done->event.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return done->done; })) {
        ZRN_LOG(ZRN_LOG_ERROR, L"A task of the video window host thread did not run within %u ms", waitMs);
        return ZRN_FAIL(ZRN_STATUS_TIME_OUT);
    }
    return ZRN_STATUS_OK;
}

void ZRN_VideoHostThread::run() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_started = true;
    }
    m_startedEvent.notify_all();
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
            // Tested before the queue is read, so a stop wins over tasks that still wait.
            if (m_stop) break;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Called with m_lock released, so that a task may itself call Post.
        task();
    }
}
