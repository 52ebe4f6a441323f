#pragma once

class ZRN_LogEntry;

// The one observer of the log. OnEntry runs on the writing thread, outside the log's lock.
class ZRN_LogCallback {
public:
    virtual ~ZRN_LogCallback() = default;
    virtual void OnEntry(ZRN_LogEntry* entry) = 0;
    virtual void OnSettingsChanged() = 0;
    virtual void OnCleared() = 0;
};
