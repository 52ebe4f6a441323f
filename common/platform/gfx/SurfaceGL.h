#pragma once
#include <cstdint>
#include <memory>
#include "core/Semaphore.h"
#include "video/Surface.h"
#include "video/SurfacePlanes.h"

class ZRN_PictureConverter;
class ZRN_VideoDeviceGL;

// A surface of the OpenGL device: a picture in memory that the device uploads and draws when it
// stretches the surface onto its back buffer. Its pixels are guarded by a semaphore of count 1, so
// one thread locks them at a time; nothing here calls OpenGL, so any thread may create, lock and
// release surfaces. A lost context takes the storage away (IsValid false, Lock and GetFormat
// fail) and the owner makes a new surface. A YUV 4:2:0 surface also shows a decoder's picture in
// place (AttachPlanes): the device uploads from its planes, and the picture comes into the
// surface's own storage only when someone locks, fills or copies the surface.
class ZRN_SurfaceGL : public ZRN_Surface, public ZRN_SurfacePlanes {
public:
    ~ZRN_SurfaceGL() override;
    ZRN_SurfaceGL(const ZRN_SurfaceGL&) = delete;
    ZRN_SurfaceGL& operator=(const ZRN_SurfaceGL&) = delete;

    ZRN_Status GetFormat(ZRN_VideoFormatInfo& format) override;
    ZRN_Status Lock(uint8_t*& bits, ZRN_VideoFormatInfo& format) override;
    ZRN_Status Unlock(uint8_t*& bits) override;
    // The device's CopySurface(this, source).
    ZRN_Status CopyFrom(ZRN_Surface* source) override;
    ZRN_Status Acquire() override;
    ZRN_Status Release() override;
    bool IsValid() override;
    ZRN_Status ReleaseResources() override;
    ZRN_Status AttachPlanes(int32_t width, int32_t height, const uint8_t* const planes[3], const int32_t lineSizes[3],
                            std::shared_ptr<const void> keeper) override;

private:
    friend class ZRN_VideoDeviceGL;

    // Made only by the device; Allocate then gives the picture its storage.
    ZRN_SurfaceGL(ZRN_VideoDeviceGL* device, int32_t width, int32_t height, int32_t pixelType);
    ZRN_Status Allocate();
    // The locked format of the storage (pitch and row length filled in).
    ZRN_VideoFormatInfo GetLockedFormat() const;
    // Copies an attached picture into the storage and lets it go (semaphore held).
    void TakeBackPixelsLocked();

    ZRN_VideoDeviceGL* m_device;  // null once the device is gone
    int32_t m_width;
    int32_t m_height;
    int32_t m_pixelType;
    int32_t m_pitch = 0;
    std::unique_ptr<uint8_t[]> m_storage;
    uint8_t* m_data = nullptr;
    // An attached picture: luma, U and V planes, their line sizes and what holds them (null: none).
    const uint8_t* m_planes[3] = {};
    int32_t m_lineSizes[3] = {};
    std::shared_ptr<const void> m_keeper;
    // Counts the changes of the pixels, so that the device uploads a picture only when it changed.
    uint64_t m_version = 0;
    // The attached picture converted ahead of the painting thread (ZRN_VideoDeviceGL::PrepareSurface):
    // the converter that holds its rows, and the version, size and filter they are of.
    struct Prepared {
        std::unique_ptr<ZRN_PictureConverter> converter;
        uint64_t version = 0;
        int32_t width = 0;
        int32_t height = 0;
        bool linear = false;
    };
    Prepared m_prepared;
    bool m_inDevice = false;  // in the device's surface map (device lock)
    ZRN_Semaphore m_semaphore{1, 1};
};
