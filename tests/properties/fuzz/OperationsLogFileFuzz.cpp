// Operations-log files as the programs load them: a log fetched from a camera is loaded and listed
// entry by entry; the same bytes as the persistent log in the user's application data are opened
// as at start-up (checked, erased when damaged) and take a record.
#include <sys/stat.h>
#include <cstdarg>
#include <cstdlib>
#include <fstream>
#include <string>
#include "core/BufferRam.h"
#include "core/Log.h"
#include "core/LogEntry.h"
#include "core/LogSite.h"
#include "properties/DeviceOperationsLog.h"
#include "support/FuzzTarget.h"
#include "support/TempFolder.h"

namespace {

// The user's application data of this process, with its "ZOV" folder.
const std::string& ApplicationData() {
    static const std::string folder = [] {
        static TempFolder home;
        setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
        mkdir((home.Path() + "/ZOV").c_str(), 0700);
        return home.Path() + "/ZOV";
    }();
    return folder;
}

void Record(ZRN_Log& log, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    log.Write(L"OperationsLogFileFuzz.cpp", 1, ZRN_LOG_ERROR, format, args);
    va_end(args);
}

}  // namespace

ZRN_FUZZ_TARGET(OperationsLogFileFuzz) {
    if (size > 65536) return 0;

    ZRN_BufferRam fetched;
    uint32_t length = static_cast<uint32_t>(size);
    if (size > 0 && fetched.Write(data, length) != ZRN_STATUS_OK) return 0;
    ZRN_DeviceOperationsLog log;
    log.Load(fetched);
    const uint32_t count = log.GetEntryCount();
    for (uint32_t i = 0; i < count; ++i) {
        ZRN_LogEntry* entry = nullptr;
        if (log.GetEntry(static_cast<int32_t>(i), &entry) != ZRN_STATUS_OK || !entry) __builtin_trap();
        entry->Release();
    }
    const int32_t type = log.GetLogType();
    if (type < 0) __builtin_trap();

    {
        std::ofstream file(ApplicationData() + "/CorvaneOplog", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ZRN_Log process;
    process.SetFlags(ZRN_Log::ZRN_LOG_FLAG_OPERATIONS_LOG, false);
    Record(process, L"Recorded after a start on %d bytes", static_cast<int>(size));
    process.ClearFlags(ZRN_Log::ZRN_LOG_FLAG_OPERATIONS_LOG, false);
    return 0;
}
