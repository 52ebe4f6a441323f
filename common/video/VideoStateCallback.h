#pragma once
#include <cstdint>

class ZRN_VideoComponent;

// How a video component reports to its owner; each call carries the component's identity.
class ZRN_VideoStateCallback {
public:
    virtual ~ZRN_VideoStateCallback() = default;
    // 1: the stream plays; 0: it failed to start.
    virtual void OnVideoState(uintptr_t identity, ZRN_VideoComponent* component, int32_t value) = 0;
    // The size in bytes of a sample just received.
    virtual void OnData(uintptr_t identity, ZRN_VideoComponent* component, int32_t value) = 0;
    // A ZRN_Status.
    virtual void OnError(uintptr_t identity, ZRN_VideoComponent* component, int32_t value) = 0;
};
