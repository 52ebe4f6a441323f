#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <thread>
#include "core/Semaphore.h"
#include "core/Status.h"

class ZRN_LogEntry;

// A batch of log entries on their way to the UI thread, shared by the log callback that fills it
// and the task that drains it. Counted: it deletes itself, releasing its entries, when the last
// reference goes. Its entries are changed only under its lock (a semaphore of count 1).
class ZRN_ModelLogQueue {
public:
    ZRN_ModelLogQueue();
    ZRN_ModelLogQueue(const ZRN_ModelLogQueue&) = delete;
    ZRN_ModelLogQueue& operator=(const ZRN_ModelLogQueue&) = delete;

    void AddRef();
    // Drops one reference; at 0 the batch is cleared and deleted.
    void Release();

    // Takes a reference on the entry and appends it.
    void Push(ZRN_LogEntry* entry);
    // Releases every entry.
    void Clear();
    bool IsEmpty() const { return m_entries.empty(); }
    size_t GetCount() const { return m_entries.size(); }
    const std::deque<ZRN_LogEntry*>& GetEntries() const { return m_entries; }

    // 0 when taken, ZRN_STATUS_TIME_OUT when not within the time (0: do not wait).
    ZRN_Status Lock(uint32_t milliseconds);
    void Unlock();
    bool IsLockedByCurrentThread() const { return m_holder.load() == std::this_thread::get_id(); }

private:
    ~ZRN_ModelLogQueue();

    std::deque<ZRN_LogEntry*> m_entries;
    ZRN_Semaphore m_lock{1, 1};
    std::atomic<int32_t> m_refCount{1};
    std::atomic<int32_t> m_depth{0};
    std::atomic<std::thread::id> m_holder{};
};
