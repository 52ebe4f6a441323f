/*
 * Keeps a byte stream in one heap array with separate read and write positions. Write and CopyFrom
 * add at the write position and enlarge the array through Resize, while Read consumes up to that
 * position. Both positions stay within the capacity, so the unsigned room calculations cannot
 * wrap. Growth replaces the array, which makes pointers from GetData and GetWriteArea stale.
 */
#include "core/BufferRam.h"
#include <cstring>
#include <new>
#include <vector>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_BufferRam::~ZRN_BufferRam() { delete[] m_data; }

ZRN_Status ZRN_BufferRam::Read(void* data, uint32_t& length) {
    // Seeks can put the read position behind the written data, where a plain subtraction would
    // wrap.
    const uint32_t available = m_writePosition > m_readPosition ? m_writePosition - m_readPosition : 0;
    const uint32_t n = length < available ? length : available;
    // Also taken for a request of zero bytes, and before the null check, so null is accepted when
    // there is nothing to move.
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

ZRN_Status ZRN_BufferRam::GetReadableSize(uint32_t& size) {
    size = m_writePosition > m_readPosition ? m_writePosition - m_readPosition : 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferRam::Write(const void* data, uint32_t& length) {
    if (length == 0) return ZRN_STATUS_OK;
    if (data == nullptr) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    std::vector<uint8_t> own;  // a copy of bytes that come from this very buffer
    if (m_capacity - m_writePosition < length) {
        if (uint64_t(m_writePosition) + length > UINT32_MAX) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        // The limit stops the step from doubling to 0, which the division below could not take.
        if (m_capacity >= 2 * uint64_t(m_growStep) && m_growStep < 0x80000000u) m_growStep *= 2;
        // Adds whole steps, more than the length needs. A first write of 100 bytes gives 512. One
        // more byte at position 512 gives 1024, and one at 1024 doubles the step first and gives
        // 2048. The cut to the 32-bit maximum still leaves enough room because of the check above.
        uint64_t size = uint64_t(m_writePosition) + uint64_t(m_growStep) * ((uint64_t(length) + m_growStep) / m_growStep);
        if (size > UINT32_MAX) size = UINT32_MAX;
        // Bytes of this very buffer would go with the old array.
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        if (m_data && bytes >= m_data && bytes < m_data + m_capacity) {
            own.assign(bytes, bytes + length);
            data = own.data();
        }
        ZRN_Status status = Resize(static_cast<uint32_t>(size));
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    std::memmove(m_data + m_writePosition, data, length);
    m_writePosition += length;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferRam::GetWritableSize(uint32_t& size) {
    size = m_capacity - m_writePosition;
    return ZRN_STATUS_OK;
}

// The pointer holds only until the array is next replaced, so fill it and call CommitWrite before
// any write that may grow the buffer.
uint8_t* ZRN_BufferRam::GetWriteArea(uint32_t& room) {
    room = m_capacity - m_writePosition;
    return room > 0 ? m_data + m_writePosition : nullptr;
}

ZRN_Status ZRN_BufferRam::CommitWrite(uint32_t length) {
    if (length > m_capacity - m_writePosition) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_writePosition += length;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferRam::CopyFrom(ZRN_Buffer& source) {
    uint32_t n = 0;
    ZRN_Status status = source.GetReadableSize(n);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (m_capacity - m_writePosition < n) {
        if (uint64_t(m_writePosition) + n > UINT32_MAX) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        // Grows to exactly what is needed, without the spare room Write adds.
        status = Resize(m_writePosition + n);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    uint32_t length = n;
    status = source.Read(m_data ? m_data + m_writePosition : nullptr, length);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // Advances by what the source delivered. After a failed read the position stays, so bytes
    // already placed there do not count as written.
    m_writePosition += length;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferRam::SeekRead(int origin, int32_t& offset) {
    ZRN_Status status = SeekInMemory(m_readPosition, m_capacity, origin, offset);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

// Moves the end of the readable data as well: seeking back hides bytes from Read, and seeking
// forward exposes whatever the array holds there.
ZRN_Status ZRN_BufferRam::SeekWrite(int origin, int32_t& offset) {
    ZRN_Status status = SeekInMemory(m_writePosition, m_capacity, origin, offset);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferRam::Resize(uint32_t size) {
    uint8_t* data = nullptr;
    if (size > 0) {
        data = new (std::nothrow) uint8_t[size];
        if (data == nullptr) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    // Measured by the write position, so bytes beyond it are not carried over, even if they were
    // written before a seek back.
    const uint32_t keep = size < m_writePosition ? size : m_writePosition;
    if (keep > 0) std::memcpy(data, m_data, keep);
    // A seek past the written data must not read what the heap held before.
    if (size > keep) std::memset(data + keep, 0, size - keep);
    // The old array goes only after the copy, and a failed allocation returns before this point. A
    // size of 0 leaves no array at all.
    delete[] m_data;
    m_data = data;
    m_capacity = size;
    if (m_readPosition > size) m_readPosition = size;
    if (m_writePosition > size) m_writePosition = size;
    return ZRN_STATUS_OK;
}
