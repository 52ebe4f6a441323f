/*
 * Keeps the operations log of a camera in memory as a list of reference-counted entries read from
 * a binary log buffer. Load rebuilds the list, Clear empties it, and the getters read it, each
 * under the one lock that guards both the list and the log type. The factory lets code that knows
 * the interface alone create these logs.
 */
#include "properties/DeviceOperationsLog.h"
#include <new>
#include "core/Buffer.h"
#include "core/LogEntry.h"
#include "core/LogSite.h"
#include "core/ReaderWriterLogBinary.h"

ZRN_SOURCE_FILE();

namespace {
ZRN_IDeviceOperationsLog* MakeLog() {
    auto* log = new (std::nothrow) ZRN_DeviceOperationsLog();
    if (!log) ZRN_LOG(ZRN_LOG_ERROR, L"Out of memory creating an operations log");
    return log;
}
}  // namespace

void ZRN_DeviceOperationsLog::InstallFactory() { ZRN_IDeviceOperationsLog::SetFactory(&MakeLog); }

ZRN_DeviceOperationsLog::~ZRN_DeviceOperationsLog() { ReleaseEntries(); }

// Load and Clear call this with the lock held; the destructor calls it without, so no other thread
// may still use the log then.
void ZRN_DeviceOperationsLog::ReleaseEntries() {
    ReleaseLogEntryRange(m_entries.begin(), m_entries.end());
    m_entries.clear();
}

ZRN_Status ZRN_DeviceOperationsLog::Load(ZRN_Buffer& file) {
    file.RewindRead();
    ZRN_ReaderWriterLogBinary reader(0, 0);
    // A failed attach returns before the old entries are touched, so the previous log stays.
    ZRN_Status status = reader.Attach(&file, false);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // A header that fails its check is logged by the reader, which then delivers no record.
    reader.RestartRead();
    {
        ZRN_Lock lock(m_lock);
        ReleaseEntries();
        m_logType = reader.GetVersion();
        for (;;) {
            auto* entry = new (std::nothrow) ZRN_LogEntry();
            if (!entry) {
                status = ZRN_STATUS_MALLOC_FAILED;
                break;
            }
            status = reader.ReadRecords(*entry);
            if (status != ZRN_STATUS_OK) {
                // This entry has not joined the list, so nothing else would release it.
                entry->Release();
                break;
            }
            m_entries.push_back(entry);
        }
        // Running out of records is the normal end of the loop, not a failure.
        if (status == ZRN_STATUS_NO_MORE_ITEMS) status = ZRN_STATUS_OK;
    }
    reader.Attach(nullptr, false);
    if (status != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Error reading complete log.  A partial log may be available");
        return status;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DeviceOperationsLog::Clear() {
    ZRN_Lock lock(m_lock);
    ReleaseEntries();
    m_logType = 0;
    return ZRN_STATUS_OK;
}

uint32_t ZRN_DeviceOperationsLog::GetEntryCount() {
    // Under the lock, so a count taken during a load never sees the list half rebuilt.
    ZRN_Lock lock(m_lock);
    return static_cast<uint32_t>(m_entries.size());
}

int32_t ZRN_DeviceOperationsLog::GetLogType() {
    ZRN_Lock lock(m_lock);
    return m_logType;
}

ZRN_Status ZRN_DeviceOperationsLog::GetEntry(int32_t index, ZRN_LogEntry** out) {
    if (!out) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    *out = nullptr;
    ZRN_Lock lock(m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Operations log entry %d of %d", index, static_cast<int>(m_entries.size()));
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    ZRN_LogEntry* entry = m_entries[static_cast<size_t>(index)];
    // The reference is added while the lock is held; otherwise a concurrent Load could release the
    // entry first. The caller must release it.
    entry->AddRef();
    *out = entry;
    return ZRN_STATUS_OK;
}
