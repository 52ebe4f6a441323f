#pragma once
#include <cstdint>
#include "core/Status.h"
#include "video/VideoFormatInfo.h"

class ZRN_Surface;

// A lockable picture that the device draws as a quad. Its owner locks it from one thread at a
// time.
class ZRN_Texture {
public:
    virtual ~ZRN_Texture() = default;
    virtual ZRN_Status GetFormat(ZRN_VideoFormatInfo& format) = 0;
    virtual ZRN_Status Lock(uint8_t*& bits, ZRN_VideoFormatInfo& format) = 0;
    virtual ZRN_Status Unlock(uint8_t*& bits) = 0;
    // Copies a whole picture into the whole texture; every rectangle value must be 0
    // (ZRN_STATUS_NOT_IMPLEMENTED otherwise). Equal formats copy as one block, equal pixel types
    // row by row at each side's pitch; anything else is ZRN_STATUS_INTERNAL_ERROR.
    virtual ZRN_Status CopyFrom(int32_t x, int32_t y, int32_t width, int32_t height, ZRN_Texture* source,
                                int32_t sourceX, int32_t sourceY);
    virtual ZRN_Status CopyFrom(int32_t x, int32_t y, int32_t width, int32_t height, ZRN_Surface* source,
                                int32_t sourceX, int32_t sourceY);
    virtual bool IsValid() = 0;
};
