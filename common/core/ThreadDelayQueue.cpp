/*
 * Runs tasks on one thread once their due tick is reached. AddTask posts entries to m_incoming
 * from other threads; Run moves them to m_pending, sorts that list by due tick, runs what is due
 * and sleeps until the next due tick or a new arrival. The lock of m_incoming covers both lists,
 * which lets removals and reschedules find an entry wherever it is. Stop and an earlier reschedule
 * post a null task just to wake the thread.
 */
#include "core/ThreadDelayQueue.h"
#include <new>
#include "core/LogSite.h"
#include "core/TaskNull.h"
#include "core/TickTimer.h"

ZRN_SOURCE_FILE();

namespace {
constexpr uint32_t kIdleWaitMs = 5000;
// Twelve timeouts at 5000 ms each: the idle callback comes after about 60 seconds without work.
constexpr int kIdleTimeouts = 12;
}  // namespace

ZRN_ThreadDelayQueue::ZRN_ThreadDelayQueue(IdleCallback idleCallback, void* argument)
    : ZRN_Thread(L"Delay Queue"), m_idleCallback(idleCallback), m_idleArgument(argument) {}

// The thread must have ended before this point, by Stop and WaitForExit: the base destructor deals
// with the thread only after these lists are gone.
ZRN_ThreadDelayQueue::~ZRN_ThreadDelayQueue() {
    FreeEntries(m_incoming);
    FreeEntries(m_pending);
}

void ZRN_ThreadDelayQueue::FreeEntries(ZRN_CollectionSafeWaitable<ZRN_stQueueEntry*>& queue) {
    ZRN_stQueueEntry* entry = nullptr;
    while (queue.WaitPop(0, entry) == ZRN_STATUS_OK) {
        if (entry) {
            if (entry->task) entry->task->Release();
            delete entry;
        }
    }
}

// The queue takes over the caller's reference to the task, even on failure, and releases it after
// the run. The due tick may wrap; a delay above 2^31 ms would compare as already past.
ZRN_Status ZRN_ThreadDelayQueue::AddTask(ZRN_Task* task, uint32_t key, uint32_t delayMs) {
    auto* entry = new (std::nothrow) ZRN_stQueueEntry{task, key, ZRN_Clock::GetTickCount() + delayMs};
    if (!entry) {
        if (task) task->Release();
        return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    m_incoming.Push(entry);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ThreadDelayQueue::Reschedule(uint32_t key, uint32_t delayMs) {
    const uint32_t due = ZRN_Clock::GetTickCount() + delayMs;
    ZRN_Lock guard(m_incoming.GetLock());
    bool found = false, earlier = false;
    auto update = [&](ZRN_stQueueEntry*& e) {
        if (e->key != key) return;
        found = true;
        if (ZRN_TickTimer::IsEarlier(due, e->due)) earlier = true;
        e->due = due;
    };
    m_incoming.ForEach(update);
    if (!found) m_pending.ForEach(update);
    if (!found) return ZRN_STATUS_NOT_FOUND;
    // Only an earlier time needs a wake-up. With a later one the thread wakes at the old tick,
    // finds nothing due and computes a new wait.
    if (earlier) AddTask(new ZRN_TaskNull, 0, 0);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ThreadDelayQueue::RemoveByKey(uint32_t key) {
    // The queue's thread moves entries between the lists under the incoming lock.
    ZRN_Lock guard(m_incoming.GetLock());
    ZRN_stQueueEntry* entry = nullptr;
    auto match = [key](ZRN_stQueueEntry* const& e) { return e->key == key; };
    if (!m_incoming.RemoveIf(match, &entry) && !m_pending.RemoveIf(match, &entry)) return ZRN_STATUS_NOT_FOUND;
    if (entry->task) entry->task->Release();
    delete entry;
    return ZRN_STATUS_OK;
}

// Unlike RemoveByKey this deletes only the entry; the task's reference is not released here and is
// left to the caller.
ZRN_Status ZRN_ThreadDelayQueue::RemoveByTask(ZRN_Task* task) {
    ZRN_Lock guard(m_incoming.GetLock());
    ZRN_stQueueEntry* entry = nullptr;
    auto match = [task](ZRN_stQueueEntry* const& e) { return e->task == task; };
    if (!m_incoming.RemoveIf(match, &entry) && !m_pending.RemoveIf(match, &entry)) return ZRN_STATUS_NOT_FOUND;
    delete entry;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ThreadDelayQueue::Stop() {
    // The request comes before the wake-up entry. The other way round, the thread could wake, see
    // no request and go back to sleep.
    RequestStop();
    AddTask(new ZRN_TaskNull, 0, 0);
    return ZRN_STATUS_OK;
}

void ZRN_ThreadDelayQueue::InsertPending(ZRN_stQueueEntry* entry) {
    const uint32_t due = entry->due;
    // The comparison is strict, so an entry due at the same tick does not count as later and the
    // new one is not put ahead of it.
    m_pending.InsertBefore(entry, [due](ZRN_stQueueEntry* const& e) { return ZRN_TickTimer::IsEarlier(due, e->due); });
}

ZRN_Status ZRN_ThreadDelayQueue::Run() {
    SignalStarted();
    uint32_t waitMs = kIdleWaitMs;
    int idleCount = 0;
    while (!IsStopRequested()) {
        ZRN_stQueueEntry* entry = nullptr;
        ZRN_Status st = m_incoming.WaitPopThen(waitMs, entry, [this](ZRN_stQueueEntry*& e) {
            if (e) InsertPending(e);
        });
        bool runDue = true;
        // The pointer is only tested for null here: once it is in the pending list, another thread
        // may remove and delete the entry.
        if (st == ZRN_STATUS_OK && entry) {
            idleCount = 0;
            // Everything else already posted goes to the pending list too before any task runs,
            // so that tasks run by due time whatever order they came in.
            ZRN_stQueueEntry* more = nullptr;
            while (m_incoming.WaitPopThen(0, more, [this](ZRN_stQueueEntry*& e) {
                if (e) InsertPending(e);
            }) == ZRN_STATUS_OK) {
            }
        } else if (st == ZRN_STATUS_TIME_OUT && m_pending.GetCount() == 0) {
            if (++idleCount >= kIdleTimeouts) {
                idleCount = 0;
                ZRN_LOG(ZRN_LOG_DEV, L"Delay queue idle timeout");
                if (m_idleCallback) {
                    m_idleCallback(m_idleArgument);
                    runDue = false;
                }
            }
        }
        if (runDue) {
            for (;;) {
                // Held while the first entry is out of the pending list, so removals and
                // reschedules always find an entry that has not started to run.
                ZRN_Lock guard(m_incoming.GetLock());
                // Sorted on each pass because Reschedule changes due ticks in place without moving
                // the entries.
                m_pending.Sort([](ZRN_stQueueEntry* a, ZRN_stQueueEntry* b) {
                    return ZRN_TickTimer::IsEarlier(a->due, b->due);
                });
                ZRN_stQueueEntry* first = nullptr;
                if (m_pending.WaitPop(0, first) != ZRN_STATUS_OK || !first) break;
                const uint32_t now = ZRN_Clock::GetTickCount();
                if (!ZRN_TickTimer::IsEarlier(now, first->due)) {
                    // Unlocked before the task runs, so a long task does not block other threads
                    // that post, remove or reschedule.
                    guard.Unlock();
                    if (first->task) {
                        first->task->Run();
                        first->task->Release();
                    }
                    delete first;
                    waitMs = kIdleWaitMs;
                    continue;
                }
                // Unsigned subtraction stays right across the wrap: due 0x10 and now 0xFFFFFFF0
                // give a wait of 32 ms.
                waitMs = first->due - now;
                // Back at the head: it was the earliest, and entries due at the same tick keep
                // their posting order.
                m_pending.PushFront(first);
                break;
            }
        }
    }
    return ZRN_STATUS_OK;
}
