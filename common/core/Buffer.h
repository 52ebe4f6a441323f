#pragma once
#include <cstdint>
#include "core/Status.h"

// The byte stream of the system, with a read and a write position. Lengths are in/out: in the
// bytes asked for, out the bytes moved. Seek origins: 0 from the start, 1 from the current
// position, 2 from the end; the offset comes back as the new position. One owner, no lock.
class ZRN_Buffer {
public:
    virtual ~ZRN_Buffer() = default;

    virtual ZRN_Status ReadByte(uint8_t& byte);
    virtual ZRN_Status Read(void* data, uint32_t& length) = 0;
    virtual ZRN_Status ReadFromStart(void* data, uint32_t& length, int32_t offset);
    virtual ZRN_Status GetReadableSize(uint32_t& size);
    virtual ZRN_Status WriteByte(uint8_t byte);
    virtual ZRN_Status Write(const void* data, uint32_t& length) = 0;
    virtual ZRN_Status WriteFromStart(const void* data, uint32_t& length, int32_t offset);
    virtual ZRN_Status GetWritableSize(uint32_t& size);
    // Writes count copies of the value.
    virtual ZRN_Status Fill(uint8_t value, uint32_t count);
    // Copies every readable byte of the source.
    virtual ZRN_Status CopyFrom(ZRN_Buffer& source);
    virtual ZRN_Status RewindRead();
    virtual ZRN_Status RewindWrite();
    // The base kind cannot seek: 202 without a log line.
    virtual ZRN_Status SeekRead(int origin, int32_t& offset);
    virtual ZRN_Status SeekWrite(int origin, int32_t& offset);
    virtual ZRN_Status TellRead(uint32_t& position);
    virtual ZRN_Status TellWrite(uint32_t& position);

protected:
    // The seek of the memory kinds: the new position must lie in 0 ... capacity. 200 (not logged
    // here) leaves the position alone; an origin other than 0, 1 and 2 is refused the same way.
    static ZRN_Status SeekInMemory(uint32_t& position, uint32_t capacity, int origin, int32_t& offset);
};
