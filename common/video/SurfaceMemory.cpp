/*
 * Keeps a picture or sample in an aligned, zeroed block of system memory that is allocated by the
 * first Lock or CopyFrom, not by the constructor. One semaphore guards the block and stays taken
 * from Lock to Unlock, or from Acquire to Release. The other methods that touch the block or the
 * format wait for it too, so a thread must not call them while it holds the surface.
 */
#include "video/SurfaceMemory.h"
#include <cstring>
#include <new>
#include "core/LogSite.h"
#include "video/PixelFormat.h"

ZRN_SOURCE_FILE();

namespace {
constexpr uint64_t kAlignment = 64;
// Zeroed bytes after the buffer, so that readers working in wide steps never leave the block.
constexpr uint64_t kPadding = 64;
}  // namespace

ZRN_SurfaceMemory::ZRN_SurfaceMemory(const ZRN_VideoFormatInfo& format) : m_format(format) {
    if (m_format.m_sampleType == 0 && m_format.m_pitch <= 0) {
        const int32_t pitch = m_format.GetEffectivePitch();
        const int32_t bits = ZRN_GetPixelFormatBits(m_format.m_pixelType);
        // The row length in pixels follows from the pitch: 416 bytes at 32 bits are 104 pixels.
        m_format.Set(m_format.m_width, m_format.m_height, pitch > 0 ? static_cast<int32_t>(int64_t(pitch) * 8 / bits) : 0,
                     pitch, m_format.m_height, m_format.m_pixelType);
    }
}

ZRN_Status ZRN_SurfaceMemory::GetFormat(ZRN_VideoFormatInfo& format) {
    // Unlocked, a picture reports no pitch and its width as its row length.
    m_semaphore.Wait(ZRN_INFINITE);
    format = m_format;
    m_semaphore.Release(1);
    if (format.m_sampleType == 0) format.Set(format.m_width, format.m_height, format.m_width, 0, format.m_height, format.m_pixelType);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SurfaceMemory::AllocateLocked() {
    const uint64_t size = m_format.GetBufferBytes();
    if (size == 0 || size > 0x7FFFFFFFu) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // Aligning skips at most 63 bytes, so the extra 64 cover it and the padding still fits behind
    // the data.
    std::unique_ptr<uint8_t[]> storage(new (std::nothrow) uint8_t[size + kAlignment + kPadding]);
    if (!storage) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    const uintptr_t raw = reinterpret_cast<uintptr_t>(storage.get());
    // An address 16 past a boundary moves on by 48; the outer remainder turns 64 into 0 for one
    // already aligned.
    uint8_t* data = storage.get() + ((kAlignment - raw % kAlignment) % kAlignment);
    std::memset(data, 0, size + kPadding);
    // The members change only once nothing can fail any more. The block itself does not move, so
    // data stays valid.
    m_storage = std::move(storage);
    m_data = data;
    m_size = size;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SurfaceMemory::Lock(uint8_t*& bits, ZRN_VideoFormatInfo& format) {
    bits = nullptr;
    m_semaphore.Wait(ZRN_INFINITE);
    if (!m_data) {
        ZRN_Status st = AllocateLocked();
        if (st != ZRN_STATUS_OK) {
            // A failed Lock holds nothing and leaves bits null, so the caller must not call Unlock
            // after it.
            m_semaphore.Release(1);
            return ZRN_FAIL(st);
        }
    }
    bits = m_data;
    format = m_format;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SurfaceMemory::Unlock(uint8_t*& bits) {
    bits = nullptr;
    m_semaphore.Release(1);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SurfaceMemory::CopyFrom(ZRN_Surface* source) {
    if (!source) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (source == this) return ZRN_STATUS_OK;
    // The source's lock before our own, as every copy between surfaces takes them.
    uint8_t* src = nullptr;
    ZRN_VideoFormatInfo srcFormat;
    ZRN_Status st = source->Lock(src, srcFormat);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_semaphore.Wait(ZRN_INFINITE);
    if (!m_data) st = AllocateLocked();
    if (st == ZRN_STATUS_OK) {
        // The bytes are copied as one run, without regard to pitch or rows, so the picture keeps
        // its shape only if both surfaces have the same layout. This surface's format does not
        // change.
        uint64_t bytes = srcFormat.GetBufferBytes();
        if (bytes > m_size) bytes = m_size;
        std::memcpy(m_data, src, static_cast<size_t>(bytes));
    }
    m_semaphore.Release(1);
    // The source is unlocked even when the allocation failed, since its Lock had succeeded.
    source->Unlock(src);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Takes the same semaphore as Lock but allocates nothing.
ZRN_Status ZRN_SurfaceMemory::Acquire() { return m_semaphore.Wait(ZRN_INFINITE); }

ZRN_Status ZRN_SurfaceMemory::Release() { return m_semaphore.Release(1); }

ZRN_Status ZRN_SurfaceMemory::ReleaseResources() {
    // Waits until a holder has unlocked, so its pointer is not freed under it. The next Lock
    // allocates a new zeroed block.
    m_semaphore.Wait(ZRN_INFINITE);
    m_storage.reset();
    m_data = nullptr;
    m_size = 0;
    m_semaphore.Release(1);
    return ZRN_STATUS_OK;
}

// 0 before the first allocation and after ReleaseResources.
uint64_t ZRN_SurfaceMemory::GetBufferSize() {
    m_semaphore.Wait(ZRN_INFINITE);
    const uint64_t size = m_size;
    m_semaphore.Release(1);
    return size;
}
