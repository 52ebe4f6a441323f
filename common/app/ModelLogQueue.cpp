/*
 * Holds counted log entries in a batch that is itself counted. Push and Clear do not take the
 * lock, so their callers must hold it through Lock and Unlock.
 */
#include "app/ModelLogQueue.h"
#include "core/LogEntry.h"

ZRN_ModelLogQueue::ZRN_ModelLogQueue() = default;

ZRN_ModelLogQueue::~ZRN_ModelLogQueue() { Clear(); }

void ZRN_ModelLogQueue::AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }

void ZRN_ModelLogQueue::Release() {
    // fetch_sub returns the count before the subtraction, so 1 means the last reference has gone.
    // The count starts at 1 for the creator.
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void ZRN_ModelLogQueue::Push(ZRN_LogEntry* entry) {
    if (!entry) return;
    entry->AddRef();
    m_entries.push_back(entry);
}

void ZRN_ModelLogQueue::Clear() {
    for (ZRN_LogEntry* entry : m_entries) entry->Release();
    m_entries.clear();
}

ZRN_Status ZRN_ModelLogQueue::Lock(uint32_t milliseconds) {
    if (m_lock.Wait(milliseconds) != ZRN_STATUS_OK) return ZRN_STATUS_TIME_OUT;
    m_holder.store(std::this_thread::get_id());
    m_depth.fetch_add(1);
    return ZRN_STATUS_OK;
}

void ZRN_ModelLogQueue::Unlock() {
    // The holder is cleared before the semaphore is released; done afterwards, it could wipe out
    // the id of the next thread to take the lock.
    if (m_depth.fetch_sub(1) == 1) m_holder.store(std::thread::id());
    m_lock.Release();
}
