#pragma once
#include <cstdint>
#include <memory>
#include "core/Semaphore.h"
#include "video/Texture.h"

class ZRN_VideoDeviceGL;

// A texture of the OpenGL device: a picture in memory that the device uploads when it draws it.
// The memory copy outlives a lost context, so a texture keeps its picture when the device is reset.
// Its owner locks it from one thread at a time; the pixels are also guarded by a semaphore of
// count 1, because the painting thread reads them when it uploads.
class ZRN_TextureGL : public ZRN_Texture {
public:
    ~ZRN_TextureGL() override;
    ZRN_TextureGL(const ZRN_TextureGL&) = delete;
    ZRN_TextureGL& operator=(const ZRN_TextureGL&) = delete;

    ZRN_Status GetFormat(ZRN_VideoFormatInfo& format) override;
    ZRN_Status Lock(uint8_t*& bits, ZRN_VideoFormatInfo& format) override;
    ZRN_Status Unlock(uint8_t*& bits) override;
    bool IsValid() override { return m_data != nullptr; }

private:
    friend class ZRN_VideoDeviceGL;

    // Made only by the device; Allocate then gives the picture its storage.
    ZRN_TextureGL(ZRN_VideoDeviceGL* device, int32_t width, int32_t height, int32_t pixelType);
    ZRN_Status Allocate();
    ZRN_VideoFormatInfo GetLockedFormat() const;

    ZRN_VideoDeviceGL* m_device;  // null once the device is gone
    int32_t m_width;
    int32_t m_height;
    int32_t m_pixelType;
    int32_t m_pitch = 0;
    std::unique_ptr<uint8_t[]> m_storage;
    uint8_t* m_data = nullptr;
    // Counts the changes of the pixels, so that the device uploads a picture only when it changed.
    uint64_t m_version = 0;
    bool m_inDevice = false;  // in the device's texture map (device lock)
    ZRN_Semaphore m_semaphore{1, 1};
};
