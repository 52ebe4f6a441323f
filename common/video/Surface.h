#pragma once
#include <cstdint>
#include "core/Status.h"
#include "video/VideoFormatInfo.h"

// A lockable picture: a device surface the device can stretch onto its target, or a block of
// system memory. A surface is locked by one thread at a time.
class ZRN_Surface {
public:
    virtual ~ZRN_Surface() = default;
    virtual ZRN_Status GetFormat(ZRN_VideoFormatInfo& format) = 0;
    // Access to the pixels with the format of the locked buffer (its pitch included), held until
    // Unlock.
    virtual ZRN_Status Lock(uint8_t*& bits, ZRN_VideoFormatInfo& format) = 0;
    // Ends the access and clears the caller's pointer.
    virtual ZRN_Status Unlock(uint8_t*& bits) = 0;
    virtual ZRN_Status CopyFrom(ZRN_Surface* source) = 0;
    // Takes the surface's lock without locking the pixels (waits without limit); Release gives it
    // back.
    virtual ZRN_Status Acquire() = 0;
    virtual ZRN_Status Release() = 0;
    // Whether pixels stand behind the surface.
    virtual bool IsValid() = 0;
    // Drops the pixels' storage.
    virtual ZRN_Status ReleaseResources() = 0;
};
