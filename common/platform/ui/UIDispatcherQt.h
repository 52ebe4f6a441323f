#pragma once
#include <QObject>
#include <deque>
#include <mutex>
#include "core/UIDispatcher.h"

// Delivers UI-thread tasks through Qt's posted events. Create it on the GUI thread; tasks wait in
// its own queue, and each posted event runs the oldest one, so a purge can release exactly the
// tasks that have not run.
class ZRN_UIDispatcherQt : public QObject, public ZRN_UIDispatcher {
public:
    ZRN_UIDispatcherQt();
    ~ZRN_UIDispatcherQt() override;

    bool Post(ZRN_Task* task) override;
    void Purge(const std::function<void(ZRN_Task*)>& fn) override;
    void PurgeIf(const std::function<bool(ZRN_Task*)>& match, const std::function<void(ZRN_Task*)>& fn) override;

    static int EventType();

protected:
    bool event(QEvent* e) override;

private:
    std::mutex m_mutex;
    std::deque<ZRN_Task*> m_tasks;
};
