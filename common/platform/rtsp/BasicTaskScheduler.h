#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>
#include "platform/rtsp/TaskScheduler.h"

// The scheduler over poll(): one single step waits for the sockets at most until the next delayed
// task is due (and at most the given maximum), then runs the ready socket handlers, the triggered
// events and the due tasks. Time is the system's clock seam (ZRN_Clock).
class BasicTaskScheduler : public TaskScheduler {
public:
    static BasicTaskScheduler* createNew(unsigned maxSchedulerGranularity = 10000);
    ~BasicTaskScheduler() override;

    TaskToken scheduleDelayedTask(int64_t microseconds, TaskFunc* proc, void* clientData) override;
    void unscheduleDelayedTask(TaskToken& prevTask) override;
    void rescheduleDelayedTask(TaskToken& task, int64_t microseconds, TaskFunc* proc, void* clientData) override;
    void setBackgroundHandling(int socketNum, int conditionSet, BackgroundHandlerProc* handler,
                               void* clientData) override;
    EventTriggerId createEventTrigger(TaskFunc* eventHandlerProc) override;
    void deleteEventTrigger(EventTriggerId eventTriggerId) override;
    void triggerEvent(EventTriggerId eventTriggerId, void* clientData) override;
    void doEventLoop(EventLoopWatchVariable* watchVariable) override;

    // One step of the loop; maxDelayTime in microseconds bounds the wait (0: at most one second).
    virtual void singleStep(int64_t maxDelayTime = 0);

    unsigned granularity() const { return m_granularity; }
    // Microseconds on the scheduler's clock (the system tick, widened to 64 bits).
    int64_t nowMicroseconds();

protected:
    explicit BasicTaskScheduler(unsigned maxSchedulerGranularity);
    bool isValid() const { return m_wakeFd >= 0; }

private:
    struct Handler {
        int conditionSet = 0;
        BackgroundHandlerProc* proc = nullptr;
        void* clientData = nullptr;
    };
    struct Task {
        TaskFunc* proc = nullptr;
        void* clientData = nullptr;
    };
    struct Trigger {
        TaskFunc* proc = nullptr;
        void* clientData = nullptr;
    };
    void wake();
    void drainWake();

    unsigned m_granularity;
    int m_wakeFd = -1;
    std::map<int, Handler> m_handlers;  // loop thread only
    std::mutex m_mutex;                 // guards everything below
    std::multimap<int64_t, TaskToken> m_due;
    std::map<TaskToken, std::pair<int64_t, Task>> m_tasks;
    TaskToken m_nextToken = 1;
    Trigger m_triggers[MAX_EVENT_TRIGGERS];
    uint32_t m_triggerMask = 0;     // created triggers
    uint32_t m_triggeredMask = 0;   // pending triggers
    uint32_t m_lastTick = 0;
    int64_t m_clockMicroseconds = 0;
    bool m_clockStarted = false;
};
