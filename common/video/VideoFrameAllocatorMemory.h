#pragma once
#include "video/VideoFrameAllocator.h"

// A pool of frames on memory surfaces: compressed samples, and pictures that no device shows.
// It works in surface mode only.
class ZRN_VideoFrameAllocatorMemory : public ZRN_VideoFrameAllocator {
public:
    ZRN_VideoFrameAllocatorMemory() = default;
    ~ZRN_VideoFrameAllocatorMemory() override = default;

    ZRN_Status TestTextureFormat(const ZRN_VideoFormatInfo& format) override;
    ZRN_Status TestSurfaceFormat(const ZRN_VideoFormatInfo& format) override;
    // Reuses an idle frame of the same format (the pitch not compared); nothing is cleared.
    ZRN_Status Allocate(uint32_t timeoutMs, const ZRN_VideoFormatInfo& format, bool clear,
                        ZRN_VideoFrame*& frame) override;
};
