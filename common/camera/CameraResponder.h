#pragma once
#include <cstdint>
#include "core/Status.h"

// An object a camera owns that answers requests on the camera's behalf. The camera asks each
// to stop, waits for it and deletes it when the camera stops or goes.
class ZRN_CameraResponder {
public:
    virtual ~ZRN_CameraResponder() = default;
    // Asks the responder to stop; returns at once.
    virtual ZRN_Status RequestStop() = 0;
    // Waits until the responder has stopped: 0, or 203 when the time ran out.
    virtual ZRN_Status WaitUntilStopped(uint32_t milliseconds) = 0;
};
