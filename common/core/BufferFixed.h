#pragma once
#include <cstdint>
#include "core/Status.h"

// A plain memory block (not a stream) whose data start is aligned: scratch space for text
// conversion, flash images and video frames. It owns its memory, or uses the caller's after
// Attach.
class ZRN_BufferFixed {
public:
    // An alignment of 0 counts as 1.
    explicit ZRN_BufferFixed(uint32_t alignment = 1);
    virtual ~ZRN_BufferFixed();
    ZRN_BufferFixed(const ZRN_BufferFixed&) = delete;
    ZRN_BufferFixed& operator=(const ZRN_BufferFixed&) = delete;

    // A new cleared block of the size (owned); the used bytes that fit move over. 101 leaves the
    // block as it was.
    ZRN_Status Resize(uint32_t size);
    // Uses the caller's memory unchanged: capacity = size, nothing used, alignment 1, not owned.
    void Attach(void* memory, uint32_t size);
    // Lets the memory go (freed when owned); the alignment and the owning flag stay.
    void Free();
    // Copies after the used bytes; an owning block grows to fit, another fails with 105.
    ZRN_Status Append(const void* data, uint32_t size);
    // Counts bytes the caller wrote at GetData() + GetUsedSize(); 105 past the capacity.
    ZRN_Status Commit(uint32_t size);
    // Sets every byte of the capacity.
    void Fill(uint8_t value);

    uint8_t* GetData() const { return m_data; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetUsedSize() const { return m_used; }
    uint32_t GetAlignment() const { return m_alignment; }
    bool IsOwner() const { return m_owns; }

private:
    uint8_t* m_memory = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_used = 0;
    uint8_t* m_data = nullptr;
    uint32_t m_alignment = 1;
    bool m_owns = true;
};
