#pragma once
#include <atomic>
#include <cstdint>

// The watch variable of an event loop: the loop returns when it becomes non-zero. Any thread may set it.
using EventLoopWatchVariable = std::atomic<char>;

// Tokens of delayed tasks and ids of event triggers.
using TaskToken = uint64_t;
using EventTriggerId = uint32_t;
using TaskFunc = void(void* clientData);
using BackgroundHandlerProc = void(void* clientData, int mask);

// The scheduler of one event loop: socket handlers, delayed tasks and event triggers, all run on the
// thread that runs the loop. Scheduling, cancelling and triggering may also be done from other threads.
class TaskScheduler {
public:
    enum : int { SOCKET_READABLE = 1, SOCKET_WRITABLE = 2, SOCKET_EXCEPTION = 4 };
    static constexpr EventTriggerId MAX_EVENT_TRIGGERS = 32;

    virtual ~TaskScheduler() = default;
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Runs proc after the given microseconds; the token cancels it. Tokens are never 0.
    virtual TaskToken scheduleDelayedTask(int64_t microseconds, TaskFunc* proc, void* clientData) = 0;
    // Cancels a task not yet run and sets the token to 0; a stale or zero token does nothing.
    virtual void unscheduleDelayedTask(TaskToken& prevTask) = 0;
    // Cancels the task of the token and schedules a new one in its place.
    virtual void rescheduleDelayedTask(TaskToken& task, int64_t microseconds, TaskFunc* proc, void* clientData) = 0;

    // Calls handler(clientData, mask) when the socket becomes ready for any condition of conditionSet;
    // a conditionSet of 0 (or a null handler) stops the handling.
    virtual void setBackgroundHandling(int socketNum, int conditionSet, BackgroundHandlerProc* handler,
                                       void* clientData) = 0;
    void turnOnBackgroundReadHandling(int socketNum, BackgroundHandlerProc* handler, void* clientData) {
        setBackgroundHandling(socketNum, SOCKET_READABLE, handler, clientData);
    }
    void disableBackgroundHandling(int socketNum) { setBackgroundHandling(socketNum, 0, nullptr, nullptr); }

    // Event triggers: triggerEvent may be called from any thread; the handler runs on the loop's thread.
    virtual EventTriggerId createEventTrigger(TaskFunc* eventHandlerProc) = 0;
    virtual void deleteEventTrigger(EventTriggerId eventTriggerId) = 0;
    virtual void triggerEvent(EventTriggerId eventTriggerId, void* clientData) = 0;

    // Runs the loop until the watch variable (when given) becomes non-zero.
    virtual void doEventLoop(EventLoopWatchVariable* watchVariable) = 0;

protected:
    TaskScheduler() = default;
};
