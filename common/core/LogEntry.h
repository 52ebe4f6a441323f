#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include "core/TickTimer.h"
#include "core/Timestamp.h"

// One reference-counted entry of the log.
class ZRN_LogEntry {
public:
    ZRN_LogEntry() = default;
    ZRN_LogEntry(uint32_t category, const wchar_t* sourcePath, int line, std::wstring text);
    ZRN_LogEntry(const ZRN_LogEntry&) = delete;
    ZRN_LogEntry& operator=(const ZRN_LogEntry&) = delete;

    void AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    // Deletes a heap entry when the count reaches 0. Entries the caller owns outright (copies
    // filled with CopyFrom) are plain values and are never released.
    void Release();
    void CopyFrom(const ZRN_LogEntry& other);

    // The file name part of a path: after the last backslash, else after the last slash.
    static const wchar_t* FileNameOf(const wchar_t* path);

    uint32_t m_category = 0;
    // The entry's place in the log that made it (1 for its first entry, counting on across a
    // Clear); 0 for an entry the log did not make.
    uint64_t m_sequence = 0;
    ZRN_TickTimer m_tick;
    ZRN_Timestamp m_time;
    std::wstring m_text;
    const wchar_t* m_sourcePath = nullptr;
    const wchar_t* m_fileName = nullptr;
    int32_t m_line = 0;

private:
    std::atomic<int32_t> m_refCount{1};
};

// Releases every entry of a range of a queue of entry pointers.
void ReleaseLogEntryRange(std::deque<ZRN_LogEntry*>::iterator first, std::deque<ZRN_LogEntry*>::iterator last);
