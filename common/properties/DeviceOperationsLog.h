#pragma once
#include <cstdint>
#include <deque>
#include "camera/IDeviceOperationsLog.h"
#include "core/CriticalSection.h"

class ZRN_LogEntry;

// The last operations log fetched from a camera: the records of the binary record log file the
// camera hands over, in file order, and the log type of its header. Loaded on the worker thread and
// listed on the UI thread: the lock keeps readers from a half-rebuilt list, and the entries'
// reference counts keep an entry a caller holds alive after a new load or a clear.
class ZRN_DeviceOperationsLog : public ZRN_IDeviceOperationsLog {
public:
    // For the program to call once at start-up (and for tests): cameras made from then on get one.
    static void InstallFactory();

    ZRN_DeviceOperationsLog() = default;
    ~ZRN_DeviceOperationsLog() override;
    ZRN_DeviceOperationsLog(const ZRN_DeviceOperationsLog&) = delete;
    ZRN_DeviceOperationsLog& operator=(const ZRN_DeviceOperationsLog&) = delete;

    // Replaces the entries by the file's records. A damaged record ends the load with its status
    // and a log line; the records before it stay.
    ZRN_Status Load(ZRN_Buffer& file) override;
    ZRN_Status Clear() override;
    uint32_t GetEntryCount() override;
    // 200 and null for an index outside the entries.
    ZRN_Status GetEntry(int32_t index, ZRN_LogEntry** out) override;
    // 0 unknown (also before a load), 1 dynamic, 2 persistent.
    int32_t GetLogType() override;

private:
    void ReleaseEntries();

    int32_t m_logType = 0;
    std::deque<ZRN_LogEntry*> m_entries;
    ZRN_CriticalSection m_lock;
};
