/*
 * Manages one block with an aligned data start and a count of used bytes. The pointer from the
 * allocator and the aligned pointer are kept apart, because only the former may be freed. Growth
 * goes through Resize, which builds the new block before it drops the old one. The used size never
 * exceeds the capacity, and the subtraction in Append depends on that.
 */
#include "core/BufferFixed.h"
#include <cstdlib>
#include <cstring>
#include <vector>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_BufferFixed::ZRN_BufferFixed(uint32_t alignment) : m_alignment(alignment == 0 ? 1 : alignment) {}

ZRN_BufferFixed::~ZRN_BufferFixed() { Free(); }

ZRN_Status ZRN_BufferFixed::Resize(uint32_t size) {
    // Room to shift the start: size 100 with alignment 64 asks for 163 bytes. If the block begins
    // at 4112, the data begins at 4160, and 115 bytes remain behind it.
    const uint64_t total = uint64_t(size) + m_alignment - 1;
    if (total > SIZE_MAX) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // Asks for at least one byte, since calloc may answer a zero size with null, which would pass
    // for a failure.
    uint8_t* memory = static_cast<uint8_t*>(std::calloc(total > 0 ? static_cast<size_t>(total) : 1, 1));
    if (memory == nullptr) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t aligned = (start + m_alignment - 1) / m_alignment * m_alignment;
    uint8_t* data = memory + (aligned - start);
    const uint32_t keep = size < m_used ? size : m_used;
    if (m_data != nullptr && keep > 0) std::memcpy(data, m_data, keep);
    // Attached memory is only copied from and stays with its caller; from here on the object owns
    // its block.
    if (m_owns) std::free(m_memory);
    m_memory = memory;
    m_data = data;
    m_owns = true;
    m_capacity = size;
    m_used = keep;
    return ZRN_STATUS_OK;
}

void ZRN_BufferFixed::Attach(void* memory, uint32_t size) {
    // Must run before m_owns is cleared, or an owned block would leak.
    Free();
    m_memory = static_cast<uint8_t*>(memory);
    m_data = m_memory;
    m_capacity = memory ? size : 0;
    m_used = 0;
    m_alignment = 1;
    m_owns = false;
}

void ZRN_BufferFixed::Free() {
    if (m_owns) std::free(m_memory);
    m_memory = nullptr;
    m_data = nullptr;
    m_capacity = 0;
    m_used = 0;
}

ZRN_Status ZRN_BufferFixed::Append(const void* data, uint32_t size) {
    if (size == 0) return ZRN_STATUS_OK;
    if (data == nullptr) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    std::vector<uint8_t> own;  // a copy of bytes that come from this very buffer
    if (m_capacity - m_used < size) {
        if (!m_owns) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        if (uint64_t(m_used) + size > UINT32_MAX) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        // The bytes may come from this very block, which the resize lets go.
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        if (m_data && bytes >= m_data && bytes < m_data + m_capacity) {
            own.assign(bytes, bytes + size);
            data = own.data();
        }
        ZRN_Status status = Resize(m_used + size);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    // The source may overlap the target when it lies in this block and no resize was needed.
    std::memmove(m_data + m_used, data, size);
    m_used += size;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferFixed::Commit(uint32_t size) {
    if (uint64_t(m_used) + size > m_capacity) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    m_used += size;
    return ZRN_STATUS_OK;
}

void ZRN_BufferFixed::Fill(uint8_t value) {
    if (m_data != nullptr && m_capacity > 0) std::memset(m_data, value, m_capacity);
}
