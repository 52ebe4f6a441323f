#pragma once
#include <cstdint>
#include "core/Status.h"

class ZRN_Buffer;

// How the 32-bit words of a flash image are written and read.
class ZRN_DataEncoding {
public:
    virtual ~ZRN_DataEncoding() = default;
    // Four bytes at the buffer's write position.
    virtual ZRN_Status WriteUInt32(ZRN_Buffer& buffer, uint32_t value) = 0;
    // Four bytes at an absolute position; the write position stays where it was.
    virtual ZRN_Status WriteUInt32At(ZRN_Buffer& buffer, uint32_t value, uint32_t position) = 0;
    // Four bytes at the read position; on failure the value is left alone.
    virtual ZRN_Status ReadUInt32(ZRN_Buffer& buffer, uint32_t& value) = 0;
};
