#pragma once
#include <cstdint>
#include "core/Buffer.h"

// A growable memory stream. What can be read runs from the read position to the write position,
// which is also the end of the written data. Seeks are bounded by the capacity.
class ZRN_BufferRam : public ZRN_Buffer {
public:
    ZRN_BufferRam() = default;
    ~ZRN_BufferRam() override;
    ZRN_BufferRam(const ZRN_BufferRam&) = delete;
    ZRN_BufferRam& operator=(const ZRN_BufferRam&) = delete;

    ZRN_Status Read(void* data, uint32_t& length) override;
    ZRN_Status GetReadableSize(uint32_t& size) override;
    // Grows in steps of 512 bytes that double as the buffer grows (without an upper bound, so that
    // a large buffer written in small pieces is copied a bounded number of times per byte).
    ZRN_Status Write(const void* data, uint32_t& length) override;
    ZRN_Status GetWritableSize(uint32_t& size) override;
    // Takes every readable byte of the source in one read.
    ZRN_Status CopyFrom(ZRN_Buffer& source) override;
    ZRN_Status SeekRead(int origin, int32_t& offset) override;
    ZRN_Status SeekWrite(int origin, int32_t& offset) override;

    // A new array of exactly the size; the written bytes that fit move over and both positions
    // are cut to the size. 101 leaves the buffer as it was.
    ZRN_Status Resize(uint32_t size);
    // The room after the write position, for a reader that fills it in place (a receive from a
    // socket): its first byte (null without room) and its size. CommitWrite then takes the bytes
    // filled there as written; more than the room answers 200 and takes none.
    uint8_t* GetWriteArea(uint32_t& room);
    ZRN_Status CommitWrite(uint32_t length);

    const uint8_t* GetData() const { return m_data; }
    uint32_t GetCapacity() const { return m_capacity; }

private:
    uint8_t* m_data = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_readPosition = 0;
    uint32_t m_writePosition = 0;
    uint32_t m_growStep = 512;
};
