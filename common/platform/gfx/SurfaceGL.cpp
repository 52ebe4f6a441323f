/*
 * Keeps a picture's pixels in an aligned memory block and hands them to one thread at a time. Lock
 * takes the semaphore and Unlock gives it back, raising m_version so that a changed picture can be
 * told from one already uploaded. AttachPlanes points the surface at planes owned elsewhere, and
 * Lock copies them into the block first through TakeBackPixelsLocked. A null m_data marks a
 * surface without storage, and a set m_keeper means the current picture is the attached one.
 */
#include "platform/gfx/SurfaceGL.h"
#include <cstring>
#include <new>
#include "core/LogSite.h"
#include "platform/gfx/PictureConverter.h"
#include "platform/gfx/VideoDeviceGL.h"
#include "video/PixelFormat.h"

ZRN_SOURCE_FILE();

namespace {
constexpr uint64_t kAlignment = 64;
// Zeroed bytes after the picture, so that readers working in wide steps never leave the block.
constexpr uint64_t kPadding = 64;
}  // namespace

ZRN_SurfaceGL::ZRN_SurfaceGL(ZRN_VideoDeviceGL* device, int32_t width, int32_t height, int32_t pixelType)
    : m_device(device), m_width(width), m_height(height), m_pixelType(pixelType) {}

ZRN_SurfaceGL::~ZRN_SurfaceGL() {
    if (m_device) m_device->OnSurfaceDeleted(this);
}

ZRN_Status ZRN_SurfaceGL::Allocate() {
    m_pitch = ZRN_GetPixelFormatDefaultPitch(m_pixelType, m_width);
    const uint64_t size = ZRN_GetPixelFormatPictureBytes(m_pixelType, m_pitch, m_height);
    // Refuses a size of 0 and anything above 2^31 - 1 bytes.
    if (size == 0 || size > 0x7FFFFFFFu) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    std::unique_ptr<uint8_t[]> storage(new (std::nothrow) uint8_t[size + kAlignment + kPadding]);
    if (!storage) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    const uintptr_t raw = reinterpret_cast<uintptr_t>(storage.get());
    // The block is kAlignment bytes longer than needed, so the start can move up to a 64-byte
    // boundary.
    uint8_t* data = storage.get() + ((kAlignment - raw % kAlignment) % kAlignment);
    std::memset(data, 0, size + kPadding);
    m_storage = std::move(storage);
    m_data = data;
    return ZRN_STATUS_OK;
}

ZRN_VideoFormatInfo ZRN_SurfaceGL::GetLockedFormat() const {
    ZRN_VideoFormatInfo format;
    // Row length in pixels from the pitch: at 32 bits a pixel, 2560 bytes make 640 pixels. The
    // product is taken in 64 bits so that it cannot overflow.
    format.Set(m_width, m_height, static_cast<int32_t>(int64_t(m_pitch) * 8 / ZRN_GetPixelFormatBits(m_pixelType)),
               m_pitch, m_height, m_pixelType);
    return format;
}

// Waits for the semaphore, which is not recursive: a thread between Lock and Unlock must not call
// this, IsValid, AttachPlanes or ReleaseResources.
ZRN_Status ZRN_SurfaceGL::GetFormat(ZRN_VideoFormatInfo& format) {
    m_semaphore.Wait(ZRN_INFINITE);
    const bool valid = m_data != nullptr;
    m_semaphore.Release(1);
    if (!valid) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    format.Set(m_width, m_height, m_width, 0, m_height, m_pixelType);
    return ZRN_STATUS_OK;
}

// Success leaves the semaphore held until Unlock. Failure has already released it, so Unlock must
// not follow.
ZRN_Status ZRN_SurfaceGL::Lock(uint8_t*& bits, ZRN_VideoFormatInfo& format) {
    bits = nullptr;
    m_semaphore.Wait(ZRN_INFINITE);
    if (!m_data) {
        m_semaphore.Release(1);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // The caller gets the surface's own block, so an attached picture has to be copied there
    // before the pointer is handed out.
    TakeBackPixelsLocked();
    bits = m_data;
    format = GetLockedFormat();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SurfaceGL::Unlock(uint8_t*& bits) {
    bits = nullptr;
    // Whoever locked may have written: the next stretch uploads again.
    ++m_version;
    m_semaphore.Release(1);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SurfaceGL::CopyFrom(ZRN_Surface* source) {
    if (!m_device) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    return m_device->CopySurface(this, source);
}

// Takes the semaphore alone: it neither checks for storage nor copies an attached picture, and
// Release leaves m_version as it is.
ZRN_Status ZRN_SurfaceGL::Acquire() { return m_semaphore.Wait(ZRN_INFINITE); }

ZRN_Status ZRN_SurfaceGL::Release() { return m_semaphore.Release(1); }

bool ZRN_SurfaceGL::IsValid() {
    m_semaphore.Wait(ZRN_INFINITE);
    const bool valid = m_data != nullptr;
    m_semaphore.Release(1);
    return valid;
}

ZRN_Status ZRN_SurfaceGL::ReleaseResources() {
    m_semaphore.Wait(ZRN_INFINITE);
    m_storage.reset();
    m_data = nullptr;
    m_keeper.reset();
    m_semaphore.Release(1);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SurfaceGL::AttachPlanes(int32_t width, int32_t height, const uint8_t* const planes[3],
                                       const int32_t lineSizes[3], std::shared_ptr<const void> keeper) {
    // Chroma rounds up for odd sizes: a width of 5 needs 3 samples a row.
    const int32_t halfWidth = (width + 1) / 2;
    if (m_pixelType != ZRN_PF_YUV420P || width != m_width || height != m_height || !keeper || !planes[0] ||
        !planes[1] || !planes[2] || lineSizes[0] < width || lineSizes[1] < halfWidth || lineSizes[2] < halfWidth)
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_semaphore.Wait(ZRN_INFINITE);
    if (!m_data) {
        m_semaphore.Release(1);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // Only addresses are stored; the pixels stay readable for as long as the keeper is held. An
    // attached picture replaced here is dropped without being copied.
    for (int i = 0; i < 3; ++i) {
        m_planes[i] = planes[i];
        m_lineSizes[i] = lineSizes[i];
    }
    // The picture it replaces goes back to its owner here (outside the device's lock).
    m_keeper.swap(keeper);
    ++m_version;
    m_semaphore.Release(1);
    return ZRN_STATUS_OK;
}

void ZRN_SurfaceGL::TakeBackPixelsLocked() {
    if (!m_keeper || !m_data) return;
    // The storage keeps luma, then V, then U, each chroma plane at half the pitch.
    const int32_t half = (m_pitch + 1) / 2, halfWidth = (m_width + 1) / 2, halfHeight = (m_height + 1) / 2;
    // For 1920 x 1080 with a pitch of 1920, V starts at byte 2073600 and U 960 * 540 = 518400
    // bytes later, at 2592000. The attached planes come as luma, U, V, so the chroma order is
    // swapped in the copy.
    uint8_t* v = m_data + int64_t(m_pitch) * m_height;
    uint8_t* u = v + int64_t(half) * halfHeight;
    for (int32_t row = 0; row < m_height; ++row)
        std::memcpy(m_data + int64_t(row) * m_pitch, m_planes[0] + int64_t(row) * m_lineSizes[0], size_t(m_width));
    for (int32_t row = 0; row < halfHeight; ++row) {
        std::memcpy(u + int64_t(row) * half, m_planes[1] + int64_t(row) * m_lineSizes[1], size_t(halfWidth));
        std::memcpy(v + int64_t(row) * half, m_planes[2] + int64_t(row) * m_lineSizes[2], size_t(halfWidth));
    }
    // Comes last because the planes may be freed with the keeper; from here on the storage holds
    // the current picture.
    m_keeper.reset();
}
