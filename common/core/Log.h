#pragma once
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <string>
#include "core/CriticalSection.h"
#include "core/LogEntry.h"
#include "core/Status.h"

class ZRN_LogCallback;
class ZRN_ReaderWriterLogBinary;

// The one process-wide log: a bounded memory queue of entries, an optional persistent operations
// log, and a single observer.
class ZRN_Log {
public:
    enum : uint32_t {
        ZRN_LOG_FLAG_KEEP_ENTRIES = 1,
        ZRN_LOG_FLAG_OPERATIONS_LOG = 2,
        ZRN_LOG_FLAG_APPLICATION = 4,
        ZRN_LOG_FLAG_SHOW_FILE_LINE = 8,
        ZRN_LOG_FLAG_MUTED = 16,
    };
    static constexpr size_t MAX_ENTRIES = 2048;
    static constexpr size_t MAX_TEXT = 2048;

    ZRN_Log();
    virtual ~ZRN_Log();
    ZRN_Log(const ZRN_Log&) = delete;
    ZRN_Log& operator=(const ZRN_Log&) = delete;

    static ZRN_Log* GetInstance();
    static void SetInstance(ZRN_Log* log);

    void SetCallback(ZRN_LogCallback* callback);

    void Write(const wchar_t* sourcePath, int line, uint32_t category, const wchar_t* format, va_list args);
    // Logs a text made already, as Write would log it with "%s": no format to read and nothing
    // to copy on the way.
    void WriteText(const wchar_t* sourcePath, int line, uint32_t category, std::wstring text);
    // False when Write would drop an entry of the category unread (muted, or the category off with
    // no queue, operations log or observer): a caller may then skip building its text.
    bool WouldRecord(uint32_t category) const;
    virtual void OnEntry(ZRN_LogEntry* entry);

    void SetFlags(uint32_t mask, bool notify);
    void ClearFlags(uint32_t mask, bool notify);
    uint32_t GetFlags() const { return m_flags.load(std::memory_order_relaxed); }

    void SetCategoryEnabled(uint32_t category, bool enabled, bool notify);
    bool IsCategoryEnabled(uint32_t category) const;
    void GetCategoryMask(uint32_t& mask) const;
    void SetCategoryMask(uint32_t mask);
    static uint32_t GetDefaultCategoryMask() { return 0x1FEFF; }
    static const wchar_t* GetCategoryName(uint32_t category);

    size_t GetEntryCount();
    ZRN_Status GetEntry(int32_t index, ZRN_LogEntry& entry);
    void Clear();

    // Rewrites a system format for the C library: "%s" and "%S" (with any flags, width and
    // precision) become "%ls". Exposed for tests.
    static void RewriteFormat(const wchar_t* format, std::wstring& out);

private:
    // Takes the log's lock with the token and reads the flags under it; false (and the lock let
    // go) when the log is muted.
    bool LockUnlessMuted(int& token, uint32_t& lockedFlags);
    // Whether the entry needs its text: its category is shown or the entries are kept.
    bool IsTextWanted(uint32_t category, uint32_t lockedFlags) const;
    // Makes the entry under the log's lock (taken with the token), keeps and records it, lets go
    // of the lock and hands the entry to the observer.
    void Add(const wchar_t* sourcePath, int line, uint32_t category, std::wstring text, uint32_t lockedFlags,
             int& token);
    void Notify();
    // The persistent operations log (flag 2): opened or closed to follow the flag, and fed with
    // the entries of categories 1, 3 and 4. Both run under the log's lock.
    void UpdateOperationsLog();
    void RecordOperation(ZRN_LogEntry* entry, uint32_t flags);

    std::atomic<bool> m_enabled[18];
    std::atomic<uint32_t> m_flags{0};
    std::deque<ZRN_LogEntry*> m_entries;
    uint64_t m_lastSequence = 0;  // of the newest entry made (under the lock)
    ZRN_ReaderWriterLogBinary* m_operationsLog = nullptr;  // exists while flag 2 is set
    std::atomic<ZRN_LogCallback*> m_callback{nullptr};
    ZRN_CriticalSection m_lock;
    wchar_t m_buffer[MAX_TEXT + 1];
    std::wstring m_format;
};
