/*
 * Runs UI-thread tasks in the order they were posted. Post puts the task in the queue and then
 * posts one event; event() takes the oldest task for each event that arrives. The mutex guards the
 * queue alone and is not held while a task runs.
 */
#include "platform/ui/UIDispatcherQt.h"
#include <QCoreApplication>
#include <QEvent>
#include "core/Task.h"
#include "core/UIThread.h"

int ZRN_UIDispatcherQt::EventType() {
    // The task message of the UI thread, one above the first user number.
    static const int type = QEvent::registerEventType(QEvent::User + 1);
    return type;
}

ZRN_UIDispatcherQt::ZRN_UIDispatcherQt() = default;

ZRN_UIDispatcherQt::~ZRN_UIDispatcherQt() {
    QCoreApplication::removePostedEvents(this, EventType());
    std::lock_guard<std::mutex> lock(m_mutex);
    // Tasks that never ran are released here, since no event will come for them.
    for (ZRN_Task* t : m_tasks) t->Release();
    m_tasks.clear();
}

bool ZRN_UIDispatcherQt::Post(ZRN_Task* task) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(task);
    }
    // Posted after the task is queued, so the event cannot arrive ahead of its task.
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(EventType())));
    return true;
}

void ZRN_UIDispatcherQt::Purge(const std::function<void(ZRN_Task*)>& fn) {
    QCoreApplication::removePostedEvents(this, EventType());
    std::deque<ZRN_Task*> tasks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        tasks.swap(m_tasks);
    }
    // Called without the lock, so fn may post again without a deadlock.
    for (ZRN_Task* t : tasks) fn(t);
}

void ZRN_UIDispatcherQt::PurgeIf(const std::function<bool(ZRN_Task*)>& match, const std::function<void(ZRN_Task*)>& fn) {
    std::deque<ZRN_Task*> purged;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::deque<ZRN_Task*> kept;
        // match runs under the lock and must not call back into the dispatcher. Kept tasks stay in
        // order.
        for (ZRN_Task* t : m_tasks) (match(t) ? purged : kept).push_back(t);
        m_tasks.swap(kept);
    }
    for (ZRN_Task* t : purged) fn(t);
}

bool ZRN_UIDispatcherQt::event(QEvent* e) {
    if (e->type() != EventType()) return QObject::event(e);
    // Stays null when the queue is empty, as can happen after PurgeIf, which leaves the events of
    // purged tasks posted.
    ZRN_Task* task = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_tasks.empty()) {
            task = m_tasks.front();
            m_tasks.pop_front();
        }
    }
    ZRN_UIThread::RunTask(task);
    return true;
}
