#pragma once
#include <atomic>
#include "comm/MessageCallback.h"

class ZRN_Message;

// Set on the message whose sending ends a request to switch the camera's pass-through off:
// once it has been sent (or failed), the camera's pass-through is marked off on the Worker.
// Acts once.
class ZRN_MessagePassThroughDisableCameraPassThroughCallback : public ZRN_MessageCallback {
public:
    explicit ZRN_MessagePassThroughDisableCameraPassThroughCallback(ZRN_Message* message) : m_message(message) {}
    void OnProgress(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs, uint32_t percent) override;

private:
    ZRN_Message* m_message;
    std::atomic<bool> m_done{false};
};
