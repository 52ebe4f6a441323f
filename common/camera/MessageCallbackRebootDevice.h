#pragma once
#include <atomic>
#include <cstdint>
#include "comm/MessageCallback.h"

class ZRN_Camera;
class ZRN_TaskRebootDevice;

// Carried by the answer to a reset request: once the answer's frame has been written (a
// progress report at 100 percent) it puts the reboot task in front of the Worker's queue, at
// most once. Any other report is ignored; a callback destroyed before that deletes its task,
// so an answer that never went out reboots nothing.
class ZRN_MessageCallbackRebootDevice : public ZRN_MessageCallback {
public:
    ZRN_MessageCallbackRebootDevice(ZRN_Camera* camera, int32_t delayMs);
    ~ZRN_MessageCallbackRebootDevice() override;

    void OnProgress(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs, uint32_t percent) override;

    // False when the task could not be created (the callback then does nothing).
    bool HasTask() const { return m_task.load() != nullptr; }

private:
    std::atomic<ZRN_TaskRebootDevice*> m_task{nullptr};
};
