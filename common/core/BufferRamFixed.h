#pragma once
#include <cstdint>
#include "core/Buffer.h"

// A memory stream of fixed capacity. The whole capacity counts as data: what can be read runs
// from the read position to the capacity, whatever was written (bytes never written read as 0).
class ZRN_BufferRamFixed : public ZRN_Buffer {
public:
    // Allocates the block; a failed allocation leaves a buffer of capacity 0 (and logs 101).
    explicit ZRN_BufferRamFixed(uint32_t capacity);
    ~ZRN_BufferRamFixed() override;
    ZRN_BufferRamFixed(const ZRN_BufferRamFixed&) = delete;
    ZRN_BufferRamFixed& operator=(const ZRN_BufferRamFixed&) = delete;

    ZRN_Status Read(void* data, uint32_t& length) override;
    ZRN_Status GetReadableSize(uint32_t& size) override;
    // All or nothing: without room for the whole length, 603 and length 0.
    ZRN_Status Write(const void* data, uint32_t& length) override;
    ZRN_Status GetWritableSize(uint32_t& size) override;
    ZRN_Status SeekRead(int origin, int32_t& offset) override;
    ZRN_Status SeekWrite(int origin, int32_t& offset) override;

    const uint8_t* GetData() const { return m_data; }
    uint32_t GetCapacity() const { return m_capacity; }

private:
    uint8_t* m_data = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_readPosition = 0;
    uint32_t m_writePosition = 0;
};
