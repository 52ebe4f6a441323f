#pragma once
#include <atomic>
#include "comm/MessageCallback.h"

class ZRN_MessagePassThrough;

// Set on the camera-side message of a relay, with the relayed request as cookie: when the
// camera-side message has finished (or failed), the request is completed with its reply. Relays
// once.
class ZRN_MessagePassThroughTransportResponseCallback : public ZRN_MessageCallback {
public:
    explicit ZRN_MessagePassThroughTransportResponseCallback(ZRN_MessagePassThrough* cameraSide)
        : m_message(cameraSide) {}
    void OnProgress(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs, uint32_t percent) override;

private:
    ZRN_MessagePassThrough* m_message;
    std::atomic<bool> m_relayed{false};
};
