#pragma once
#include <cstdint>
#include "core/Status.h"

class ZRN_Buffer;
class ZRN_LogEntry;

// The last operations log fetched from a camera, one per camera and made with it. The log lives
// in a higher subsystem, which installs its factory at start-up; until then cameras have none.
class ZRN_IDeviceOperationsLog {
public:
    using Factory = ZRN_IDeviceOperationsLog* (*)();

    // The installed factory's object; null without a factory or when the allocation failed.
    static ZRN_IDeviceOperationsLog* Create();
    // Installs the factory (null removes it).
    static void SetFactory(Factory factory);

    virtual ~ZRN_IDeviceOperationsLog() = default;

    // Replaces the entries by the records of a fetched log file.
    virtual ZRN_Status Load(ZRN_Buffer& file) = 0;
    virtual ZRN_Status Clear() = 0;
    virtual uint32_t GetEntryCount() = 0;
    // The entry with one more reference, which the caller releases.
    virtual ZRN_Status GetEntry(int32_t index, ZRN_LogEntry** out) = 0;
    // The kind of the loaded log: 0 unknown (also before a load), 1 recent, 2 persistent.
    virtual int32_t GetLogType() = 0;
};
