#pragma once
#include "app/BaseModelCallbackT.h"
#include "core/CriticalSection.h"
#include "core/LogCallback.h"
#include "core/LogFile.h"

class ZRN_LogEntry;
class ZRN_ModelLogQueue;

// The model's observer of the log: writes every entry to the text log and hands the entries to
// the UI thread in batches (log events). While a drain is pending new entries join its batch; an
// entry logged while the UI thread drains a batch starts a new one, so no logging thread ever
// waits for the drain. Lines logged on the thread that delivers a log event (a sink's handler,
// or code run while a drain is posted) reach the text log only.
class ZRN_ModelEventLogCallback : public ZRN_BaseModelCallbackT<ZRN_LogCallback> {
public:
    ZRN_ModelEventLogCallback() = default;
    ~ZRN_ModelEventLogCallback() override;

    void OnEntry(ZRN_LogEntry* entry) override;
    void OnSettingsChanged() override;
    void OnCleared() override;

    ZRN_LogFile& GetLogFile() { return m_logFile; }

    // Marks the calling thread as delivering a log event: true when this call set the mark (the
    // caller then calls LeaveDelivery), false when the thread was marked already.
    bool EnterDelivery();
    void LeaveDelivery();
    bool IsDelivering() const;

private:
    void PostCode(int32_t code);

    ZRN_CriticalSection m_lock;
    ZRN_LogFile m_logFile;
    ZRN_ModelLogQueue* m_batch = nullptr;  // the batch being filled, one reference held
};
