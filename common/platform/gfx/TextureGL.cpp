/*
 * Keeps a texture's picture in ordinary memory, 64-byte aligned and zeroed at first, and lends it
 * out between Lock and Unlock. Lock fails until Allocate has succeeded, and then holds the
 * semaphore until Unlock gives it back. The destructor tells the device, unless the device went
 * first and cleared m_device.
 */
#include "platform/gfx/TextureGL.h"
#include <cstring>
#include <new>
#include "core/LogSite.h"
#include "platform/gfx/VideoDeviceGL.h"
#include "video/PixelFormat.h"

ZRN_SOURCE_FILE();

namespace {
constexpr uint64_t kAlignment = 64;
constexpr uint64_t kPadding = 64;
}  // namespace

ZRN_TextureGL::ZRN_TextureGL(ZRN_VideoDeviceGL* device, int32_t width, int32_t height, int32_t pixelType)
    : m_device(device), m_width(width), m_height(height), m_pixelType(pixelType) {}

ZRN_TextureGL::~ZRN_TextureGL() {
    if (m_device) m_device->OnTextureDeleted(this);
}

ZRN_Status ZRN_TextureGL::Allocate() {
    m_pitch = ZRN_GetPixelFormatDefaultPitch(m_pixelType, m_width);
    const uint64_t size = ZRN_GetPixelFormatPictureBytes(m_pixelType, m_pitch, m_height);
    if (size == 0 || size > 0x7FFFFFFFu) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    std::unique_ptr<uint8_t[]> storage(new (std::nothrow) uint8_t[size + kAlignment + kPadding]);
    if (!storage) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    const uintptr_t raw = reinterpret_cast<uintptr_t>(storage.get());
    // Skips to the next multiple of 64: an address with remainder 16 moves on by 48, one with
    // remainder 0 stays. At most 63 of the kAlignment bytes go, so kPadding bytes still follow the
    // picture.
    uint8_t* data = storage.get() + ((kAlignment - raw % kAlignment) % kAlignment);
    std::memset(data, 0, size + kPadding);
    m_storage = std::move(storage);
    m_data = data;
    return ZRN_STATUS_OK;
}

ZRN_VideoFormatInfo ZRN_TextureGL::GetLockedFormat() const {
    ZRN_VideoFormatInfo format;
    format.Set(m_width, m_height, static_cast<int32_t>(int64_t(m_pitch) * 8 / ZRN_GetPixelFormatBits(m_pixelType)),
               m_pitch, m_height, m_pixelType);
    return format;
}

ZRN_Status ZRN_TextureGL::GetFormat(ZRN_VideoFormatInfo& format) {
    format.Set(m_width, m_height, m_width, 0, m_height, m_pixelType);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TextureGL::Lock(uint8_t*& bits, ZRN_VideoFormatInfo& format) {
    bits = nullptr;
    if (!m_data) return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    m_semaphore.Wait(ZRN_INFINITE);
    bits = m_data;
    format = GetLockedFormat();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TextureGL::Unlock(uint8_t*& bits) {
    bits = nullptr;
    // Counted before the release, while the pixels are still held.
    ++m_version;
    m_semaphore.Release(1);
    return ZRN_STATUS_OK;
}
