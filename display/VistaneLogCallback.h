#pragma once
#include <cstdint>
#include "core/LogCallback.h"
#include "core/LogFile.h"

// Writes the display program's log to the pages of "_ZOVVistaneLog" in the application-data
// folder, headed by the time the program started.
class ZRN_VistaneLogCallback : public ZRN_LogCallback {
public:
    ZRN_VistaneLogCallback();
    ~ZRN_VistaneLogCallback() override;

    // Applies the "LogFlags" mask to the log: bit n enables category n. A non-zero mask also makes
    // this object the log's observer, so that the enabled lines reach the file; 0 writes no file
    // and has the log keep no entries in memory.
    void Start(uint32_t logFlags);
    // Leaves the log (the program's exit).
    void Stop();

    // Only the entries of enabled categories reach the file.
    void OnEntry(ZRN_LogEntry* entry) override;
    void OnSettingsChanged() override;
    void OnCleared() override;

    ZRN_LogFile& GetFile() { return m_file; }

private:
    ZRN_LogFile m_file;
    bool m_installed = false;
};
