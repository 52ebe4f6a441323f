#pragma once
#include "core/Status.h"

class ZRN_Buffer;

// What the camera's file transfers need of the device operations log that the device
// configuration model keeps per camera: it reads the records of a log file fetched from the
// device out of a buffer (on the Worker thread).
class ZRN_IDeviceOperationsLog {
public:
    virtual ~ZRN_IDeviceOperationsLog() = default;
    // Replaces what the log holds by the records of the file; a damaged file gives its status.
    virtual ZRN_Status Load(ZRN_Buffer& file) = 0;
};
