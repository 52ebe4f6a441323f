/*
 * Declares the delay queue: callers hand in tasks with a key and a delay, and the queue's own
 * thread runs them. The key serves to reschedule or remove an entry later.
 */
#pragma once
#include <cstdint>
#include "core/CollectionSafeWaitable.h"
#include "core/Thread.h"

class ZRN_Task;

struct ZRN_stQueueEntry {
    ZRN_Task* task;
    // Not checked for uniqueness; the queue's own wake-up entries use 0.
    uint32_t key;
    // Tick count at which to run; it wraps, so compare it with ZRN_TickTimer::IsEarlier and not
    // with <.
    uint32_t due;
};

// A thread named "Delay Queue" that runs tasks when their time has come.
class ZRN_ThreadDelayQueue : public ZRN_Thread {
public:
    using IdleCallback = void (*)(void* argument);

    ZRN_ThreadDelayQueue(IdleCallback idleCallback = nullptr, void* argument = nullptr);
    ~ZRN_ThreadDelayQueue() override;

    ZRN_Status Run() override;
    virtual ZRN_Status AddTask(ZRN_Task* task, uint32_t key, uint32_t delayMs);
    virtual ZRN_Status Reschedule(uint32_t key, uint32_t delayMs);
    virtual ZRN_Status RemoveByKey(uint32_t key);
    virtual ZRN_Status RemoveByTask(ZRN_Task* task);
    ZRN_Status Stop();

private:
    void InsertPending(ZRN_stQueueEntry* entry);
    static void FreeEntries(ZRN_CollectionSafeWaitable<ZRN_stQueueEntry*>& queue);

    ZRN_CollectionSafeWaitable<ZRN_stQueueEntry*> m_incoming;
    ZRN_CollectionSafeWaitable<ZRN_stQueueEntry*> m_pending;
    // Called on the queue's thread, so tasks wait while it runs.
    IdleCallback m_idleCallback;
    void* m_idleArgument;
};
