/*
 * Runs an event loop that serves socket handlers, event triggers and delayed tasks around one
 * poll() call. Tasks and triggers may come from other threads: their tables change under m_mutex,
 * then a write to an eventfd ends a sleeping poll so that the next step works out its wait afresh.
 * Socket handlers lie outside the mutex and belong to the loop thread. Callbacks run with the
 * mutex released, so they can call back into the scheduler.
 */
#include "platform/rtsp/BasicTaskScheduler.h"
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <cerrno>
#include <new>
#include "core/Clock.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

BasicTaskScheduler* BasicTaskScheduler::createNew(unsigned maxSchedulerGranularity) {
    auto* scheduler = new (std::nothrow) BasicTaskScheduler(maxSchedulerGranularity);
    if (scheduler != nullptr && !scheduler->isValid()) {
        delete scheduler;
        return nullptr;
    }
    return scheduler;
}

BasicTaskScheduler::BasicTaskScheduler(unsigned maxSchedulerGranularity) : m_granularity(maxSchedulerGranularity) {
    // Non-blocking, so neither wake() nor drainWake() can stall its thread.
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0) {
        ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
        ZRN_FAIL(ZRN_STATUS_SOCKET_OPEN_FAILED);
    }
}

BasicTaskScheduler::~BasicTaskScheduler() {
    if (m_wakeFd >= 0) close(m_wakeFd);
}

int64_t BasicTaskScheduler::nowMicroseconds() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Unsigned subtraction survives the wrap: from 0xFFFFFFF0 to 0x10 is 0x20, that is 32 ms or
    // 32000 microseconds. On the first call the difference is 0, so the clock starts at 0.
    uint32_t tick = ZRN_Clock::GetTickCount();
    if (!m_clockStarted) {
        m_clockStarted = true;
        m_lastTick = tick;
    }
    // The tick wraps every 49 days; its forward differences keep the 64-bit clock growing.
    m_clockMicroseconds += static_cast<int64_t>(static_cast<uint32_t>(tick - m_lastTick)) * 1000;
    m_lastTick = tick;
    return m_clockMicroseconds;
}

void BasicTaskScheduler::wake() {
    uint64_t one = 1;
    ssize_t written = write(m_wakeFd, &one, sizeof one);
    (void)written;  // a full counter already wakes the loop
}

// One read resets the eventfd counter to zero however many wakes were added, so they end in a
// single extra pass of the loop.
void BasicTaskScheduler::drainWake() {
    uint64_t value = 0;
    ssize_t got = read(m_wakeFd, &value, sizeof value);
    (void)got;
}

TaskToken BasicTaskScheduler::scheduleDelayedTask(int64_t microseconds, TaskFunc* proc, void* clientData) {
    if (microseconds < 0) microseconds = 0;
    // Read before the lock below is taken: nowMicroseconds() locks the same non-recursive mutex.
    int64_t due = nowMicroseconds() + microseconds;
    TaskToken token;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        token = m_nextToken++;
        // Both tables change under one lock: m_tasks finds a task by its token, m_due orders
        // tokens by time. Tasks due at the same time keep their insertion order.
        m_tasks[token] = {due, Task{proc, clientData}};
        m_due.emplace(due, token);
    }
    // The loop may be asleep with a timeout worked out before this task existed.
    wake();
    return token;
}

// Gets the due time through the token, then searches the entries sharing that time for the one to
// erase. A token whose task has already run removes nothing; the caller's copy becomes 0 either
// way.
void BasicTaskScheduler::unscheduleDelayedTask(TaskToken& prevTask) {
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_tasks.find(prevTask);
    if (it != m_tasks.end()) {
        auto range = m_due.equal_range(it->second.first);
        for (auto d = range.first; d != range.second; ++d) {
            if (d->second == prevTask) {
                m_due.erase(d);
                break;
            }
        }
        m_tasks.erase(it);
    }
    prevTask = 0;
}

void BasicTaskScheduler::rescheduleDelayedTask(TaskToken& task, int64_t microseconds, TaskFunc* proc,
                                               void* clientData) {
    unscheduleDelayedTask(task);
    task = scheduleDelayedTask(microseconds, proc, clientData);
}

// Takes no lock, so it must be called on the loop thread. singleStep() rebuilds its poll list from
// m_handlers, so a change counts from the next step.
void BasicTaskScheduler::setBackgroundHandling(int socketNum, int conditionSet, BackgroundHandlerProc* handler,
                                               void* clientData) {
    if (socketNum < 0) return;
    if (conditionSet == 0 || handler == nullptr) {
        m_handlers.erase(socketNum);
        return;
    }
    m_handlers[socketNum] = Handler{conditionSet, handler, clientData};
}

// An id is a single bit, the lowest free one: 1, then 2, then 4. The result is 0 when no slot is
// free.
EventTriggerId BasicTaskScheduler::createEventTrigger(TaskFunc* eventHandlerProc) {
    std::lock_guard<std::mutex> guard(m_mutex);
    for (EventTriggerId i = 0; i < MAX_EVENT_TRIGGERS; ++i) {
        uint32_t bit = 1u << i;
        if ((m_triggerMask & bit) == 0) {
            m_triggerMask |= bit;
            m_triggers[i] = Trigger{eventHandlerProc, nullptr};
            return bit;
        }
    }
    return 0;
}

void BasicTaskScheduler::deleteEventTrigger(EventTriggerId eventTriggerId) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_triggerMask &= ~eventTriggerId;
    // A pending event goes too; otherwise a new trigger that reuses the bit would fire for it.
    m_triggeredMask &= ~eventTriggerId;
}

void BasicTaskScheduler::triggerEvent(EventTriggerId eventTriggerId, void* clientData) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (EventTriggerId i = 0; i < MAX_EVENT_TRIGGERS; ++i) {
            uint32_t bit = 1u << i;
            if ((eventTriggerId & bit) != 0 && (m_triggerMask & bit) != 0) {
                // Raising a trigger again before the loop serves it replaces the data: the
                // callback runs once, with the latest pointer.
                m_triggers[i].clientData = clientData;
                m_triggeredMask |= bit;
            }
        }
    }
    wake();
}

// The variable is read between steps and setting it does not wake the loop, so an idle loop
// notices it when its wait ends.
void BasicTaskScheduler::doEventLoop(EventLoopWatchVariable* watchVariable) {
    while (watchVariable == nullptr || watchVariable->load() == 0) singleStep();
}

void BasicTaskScheduler::singleStep(int64_t maxDelayTime) {
    if (maxDelayTime <= 0) maxDelayTime = 1000000;
    int64_t now = nowMicroseconds();
    int64_t wait = maxDelayTime;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_due.empty()) wait = std::min(wait, std::max<int64_t>(0, m_due.begin()->first - now));
        // A wake that arrives after this lock is released is not lost: the eventfd stays readable
        // and poll returns at once.
        if (m_triggeredMask != 0) wait = 0;
    }

    std::vector<pollfd> fds;
    fds.reserve(m_handlers.size() + 1);
    fds.push_back(pollfd{m_wakeFd, POLLIN, 0});
    for (const auto& [fd, handler] : m_handlers) {
        short events = 0;
        if (handler.conditionSet & SOCKET_READABLE) events |= POLLIN;
        if (handler.conditionSet & SOCKET_WRITABLE) events |= POLLOUT;
        if (handler.conditionSet & SOCKET_EXCEPTION) events |= POLLPRI;
        fds.push_back(pollfd{fd, events, 0});
    }
    // Clock milliseconds, rounded up so that a task is never run early, turned into real time.
    uint32_t waitMs = static_cast<uint32_t>((wait + 999) / 1000);
    int timeout = waitMs == 0 ? 0 : static_cast<int>(ZRN_Clock::ToRealMilliseconds(waitMs));
    int ready = poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) {
        ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
        ZRN_FAIL(ZRN_STATUS_SOCKET_ERROR);
    }
    if (ready > 0) {
        if (fds[0].revents != 0) drainWake();
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            // A handler may have removed or replaced others: look each one up again.
            auto it = m_handlers.find(fds[i].fd);
            if (it == m_handlers.end()) continue;
            int mask = 0;
            // poll reports POLLERR and POLLHUP unasked; they count as readable and writable so
            // that a handler waiting for either is called.
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) mask |= SOCKET_READABLE;
            if (fds[i].revents & (POLLOUT | POLLERR | POLLHUP)) mask |= SOCKET_WRITABLE;
            if (fds[i].revents & (POLLPRI | POLLERR)) mask |= SOCKET_EXCEPTION;
            mask &= it->second.conditionSet | SOCKET_EXCEPTION;
            if (mask == 0) continue;
            // A copy, because the handler may erase its own map entry.
            Handler handler = it->second;
            handler.proc(handler.clientData, mask);
        }
    }

    // Triggered events, each once.
    for (;;) {
        Trigger trigger;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            uint32_t pending = m_triggeredMask & m_triggerMask;
            if (pending == 0) break;
            EventTriggerId i = static_cast<EventTriggerId>(__builtin_ctz(pending));
            // Cleared before the call, so a callback that raises its own trigger again is run
            // again by this loop.
            m_triggeredMask &= ~(1u << i);
            trigger = m_triggers[i];
        }
        if (trigger.proc != nullptr) trigger.proc(trigger.clientData);
    }

    // Due tasks in the order of their time.
    now = nowMicroseconds();
    for (;;) {
        Task task;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            if (m_due.empty() || m_due.begin()->first > now) break;
            TaskToken token = m_due.begin()->second;
            // Taken out before it runs, so a callback that unschedules its own token finds nothing
            // to remove.
            m_due.erase(m_due.begin());
            auto it = m_tasks.find(token);
            if (it == m_tasks.end()) continue;
            task = it->second.second;
            m_tasks.erase(it);
        }
        task.proc(task.clientData);
    }
}
