/*
 * A byte stream over one heap block whose size is set at construction. Reading and writing keep
 * separate positions in that block, so data written can be read back from the start without a
 * seek. Read hands out what is left, up to the length asked, while Write refuses a length that
 * doesn't fit.
 */
#include "core/BufferRamFixed.h"
#include <cstring>
#include <new>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_BufferRamFixed::ZRN_BufferRamFixed(uint32_t capacity) {
    if (capacity == 0) return;
    // Cleared: the block is readable from the start, and must not show old heap contents.
    m_data = new (std::nothrow) uint8_t[capacity]();
    if (m_data == nullptr) {
        (void)ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        return;
    }
    // Set only once the block exists, so a non-zero capacity implies a non-null m_data.
    m_capacity = capacity;
}

ZRN_BufferRamFixed::~ZRN_BufferRamFixed() { delete[] m_data; }

ZRN_Status ZRN_BufferRamFixed::Read(void* data, uint32_t& length) {
    // A read position past the capacity counts as nothing left; the plain subtraction would wrap
    // to a huge size.
    const uint32_t available = m_capacity > m_readPosition ? m_capacity - m_readPosition : 0;
    // With capacity 10 and position 8, a request for 5 yields 2. A request for 0 bytes ends as end
    // of file too.
    const uint32_t n = length < available ? length : available;
    if (n == 0) {
        length = 0;
        return ZRN_STATUS_FILE_END_OF_FILE;
    }
    if (data == nullptr) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    std::memmove(data, m_data + m_readPosition, n);
    m_readPosition += n;
    length = n;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferRamFixed::GetReadableSize(uint32_t& size) {
    size = m_capacity > m_readPosition ? m_capacity - m_readPosition : 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferRamFixed::Write(const void* data, uint32_t& length) {
    // Relies on the write position not exceeding the capacity. Comparing with the room left avoids
    // the overflow that position + length could have.
    if (m_capacity - m_writePosition < length) {
        length = 0;
        return ZRN_FAIL(ZRN_STATUS_FILE_END_OF_FILE);
    }
    if (length == 0) return ZRN_STATUS_OK;
    if (data == nullptr) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    std::memmove(m_data + m_writePosition, data, length);
    m_writePosition += length;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferRamFixed::GetWritableSize(uint32_t& size) {
    size = m_capacity - m_writePosition;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferRamFixed::SeekRead(int origin, int32_t& offset) {
    ZRN_Status status = SeekInMemory(m_readPosition, m_capacity, origin, offset);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferRamFixed::SeekWrite(int origin, int32_t& offset) {
    ZRN_Status status = SeekInMemory(m_writePosition, m_capacity, origin, offset);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}
