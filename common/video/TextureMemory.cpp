/*
 * Keeps a texture's picture in one zeroed, aligned heap block. The constructor completes the
 * format, Create allocates from it, and Lock then hands out the same pointer each time; until
 * Create succeeds, Lock fails.
 */
#include "video/TextureMemory.h"
#include <cstring>
#include <new>
#include "core/LogSite.h"
#include "video/PixelFormat.h"

ZRN_SOURCE_FILE();

ZRN_TextureMemory::ZRN_TextureMemory(const ZRN_VideoFormatInfo& format) : m_format(format) {
    if (m_format.m_sampleType == 0 && m_format.m_pitch <= 0) {
        const int32_t pitch = m_format.GetEffectivePitch();
        const int32_t bits = ZRN_GetPixelFormatBits(m_format.m_pixelType);
        // The row length in pixels follows from the pitch: 7680 bytes at 32 bits per pixel give
        // 1920. The 64-bit product keeps a large pitch from overflowing.
        m_format.Set(m_format.m_width, m_format.m_height, pitch > 0 ? static_cast<int32_t>(int64_t(pitch) * 8 / bits) : 0,
                     pitch, m_format.m_height, m_format.m_pixelType);
    }
}

ZRN_Status ZRN_TextureMemory::Create() {
    const uint64_t size = m_format.GetBufferBytes();
    if (size == 0 || size > 0x7FFFFFFFu) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    constexpr uint64_t kAlignment = 64, kPadding = 64;
    std::unique_ptr<uint8_t[]> storage(new (std::nothrow) uint8_t[size + kAlignment + kPadding]);
    if (!storage) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    const uintptr_t raw = reinterpret_cast<uintptr_t>(storage.get());
    // Moves up to the next multiple of 64: an address with remainder 16 advances by 48, an aligned
    // one by 0. The shift is at most 63, so the picture and its padding still fit.
    m_data = storage.get() + ((kAlignment - raw % kAlignment) % kAlignment);
    std::memset(m_data, 0, size + kPadding);
    m_storage = std::move(storage);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TextureMemory::GetFormat(ZRN_VideoFormatInfo& format) {
    // Unlocked, a picture reports no pitch and its width as its row length.
    format = m_format;
    if (format.m_sampleType == 0) format.Set(format.m_width, format.m_height, format.m_width, 0, format.m_height, format.m_pixelType);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TextureMemory::Lock(uint8_t*& bits, ZRN_VideoFormatInfo& format) {
    bits = m_data;
    if (!m_data) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    format = m_format;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TextureMemory::Unlock(uint8_t*& bits) {
    bits = nullptr;
    return ZRN_STATUS_OK;
}
