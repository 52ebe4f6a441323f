/*
 * Hands out frames whose buffers are surfaces in ordinary memory, with no device involved. Surface
 * mode is off by default, so SetSurfaceMode(true) must come before Allocate can make a frame.
 * Allocate follows the same path as the device pool: try one idle frame under the lock, then
 * delete or create outside it.
 */
#include "video/VideoFrameAllocatorMemory.h"
#include <new>
#include "core/LogSite.h"
#include "video/SurfaceMemory.h"
#include "video/VideoFrame.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_VideoFrameAllocatorMemory::TestTextureFormat(const ZRN_VideoFormatInfo&) {
    ZRN_LOG(ZRN_LOG_DEV, L"AllocMem - Texture mode is not supported");
    return ZRN_FAIL(ZRN_STATUS_VIDEO_INVALID_FORMAT);
}

// Every format is accepted, as no device has to support it.
ZRN_Status ZRN_VideoFrameAllocatorMemory::TestSurfaceFormat(const ZRN_VideoFormatInfo&) { return ZRN_STATUS_OK; }

ZRN_Status ZRN_VideoFrameAllocatorMemory::Allocate(uint32_t timeoutMs, const ZRN_VideoFormatInfo& format, bool,
                                                   ZRN_VideoFrame*& frame) {
    frame = nullptr;
    ZRN_VideoFrame* reused = nullptr;
    ZRN_VideoFrame* stale = nullptr;
    bool surfaceMode;
    {
        ZRN_Lock lock(m_lock);
        ZRN_VideoFrame* idle = TakeIdleLocked(timeoutMs);
        if (idle) {
            // False leaves the pitch out of the comparison, so a frame whose rows have another
            // length is reused; callers must use the pitch that Lock reports.
            if (idle->IsValid() && idle->MatchesFormat(format, false)) {
                AddInUseLocked(idle);
                reused = idle;
            } else {
                stale = idle;
            }
        }
        surfaceMode = m_surfaceMode;
    }
    delete stale;
    if (reused) {
        frame = reused;
        return ZRN_STATUS_OK;
    }
    if (!surfaceMode) {
        ZRN_LOG(ZRN_LOG_ERROR, L"AllocMem - Texture mode is not supported");
        return ZRN_FAIL(ZRN_STATUS_VIDEO_INVALID_FORMAT);
    }
    ZRN_VideoFrame* made = new (std::nothrow) ZRN_VideoFrame(this);
    if (!made) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_SurfaceMemory* surface = new (std::nothrow) ZRN_SurfaceMemory(format);
    if (!surface) {
        // The frame is in neither list yet, so a plain delete is enough.
        delete made;
        return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    // From here the frame owns the surface and deletes it in its destructor.
    made->SetSurface(surface);
    {
        ZRN_Lock lock(m_lock);
        AddInUseLocked(made);
    }
    frame = made;
    return ZRN_STATUS_OK;
}
