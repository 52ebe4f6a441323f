#pragma once
#include "core/Status.h"

class ZRN_VideoDevice;

// The graphics system of the video windows: it is opened once and makes one rendering device per
// window. A device must be released before its display is closed.
class ZRN_VideoDisplay {
public:
    virtual ~ZRN_VideoDisplay() = default;
    virtual ZRN_Status Open() = 0;
    virtual ZRN_Status Close() = 0;
    // A device for the window (its native handle, see ZRN_VideoDeviceGL); the caller releases it
    // with ReleaseDevice.
    virtual ZRN_Status CreateDevice(void* window, ZRN_VideoDevice*& device) = 0;
    // Destroys a device made here and clears the caller's pointer.
    virtual ZRN_Status ReleaseDevice(ZRN_VideoDevice*& device) = 0;
};
