#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"

// Progress and completion reports of a message. Physical messages report phase 0 while their
// frame is written (percent of bytes written) and phase 1 when a read ends or the message
// completes; sequences report their own phases.
class ZRN_MessageCallback {
public:
    virtual ~ZRN_MessageCallback() = default;
    virtual void OnProgress(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs, uint32_t percent) = 0;
    // The last report of a sequence that failed: its phase, the percent where it stopped, and what
    // it knows of its failure (ZRN_Message::GetFailureDetail; a sequence that changes a device
    // says there what it left the device with). By default the end as OnProgress reports every
    // end: at 100 percent, without the detail.
    virtual void OnFailed(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs, uint32_t stoppedAt,
                          const std::wstring& detail) {
        (void)stoppedAt, (void)detail;
        OnProgress(cookie, status, phase, elapsedMs, 100);
    }
};
