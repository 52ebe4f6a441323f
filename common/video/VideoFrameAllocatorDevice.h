#pragma once
#include "video/VideoFrameAllocator.h"

class ZRN_VideoDevice;

// A pool of frames on a rendering device: offscreen surfaces in surface mode, textures otherwise.
class ZRN_VideoFrameAllocatorDevice : public ZRN_VideoFrameAllocator {
public:
    explicit ZRN_VideoFrameAllocatorDevice(ZRN_VideoDevice* device) : m_device(device) {}
    ~ZRN_VideoFrameAllocatorDevice() override = default;

    // The device's texture test, and its test of stretching a surface of the type.
    ZRN_Status TestTextureFormat(const ZRN_VideoFormatInfo& format) override;
    ZRN_Status TestSurfaceFormat(const ZRN_VideoFormatInfo& format) override;
    // Reuses a valid idle frame of exactly the format; clear makes the picture opaque black.
    ZRN_Status Allocate(uint32_t timeoutMs, const ZRN_VideoFormatInfo& format, bool clear,
                        ZRN_VideoFrame*& frame) override;

    ZRN_VideoDevice* GetDevice() const { return m_device; }

private:
    ZRN_VideoDevice* m_device;
};
