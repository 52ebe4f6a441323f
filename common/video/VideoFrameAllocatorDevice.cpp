/*
 * Hands out frames whose buffers come from a rendering device. Allocate first tries one idle frame
 * under the pool's lock, then leaves the lock to delete an unsuitable one or to create a new
 * surface or texture. A new frame joins the frames in use only when it has its buffer. Each frame
 * is handed out with one reference.
 */
#include "video/VideoFrameAllocatorDevice.h"
#include <new>
#include "core/LogSite.h"
#include "video/Surface.h"
#include "video/Texture.h"
#include "video/VideoDevice.h"
#include "video/VideoFrame.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_VideoFrameAllocatorDevice::TestTextureFormat(const ZRN_VideoFormatInfo& format) {
    if (!m_device) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    return m_device->TestTextureFormat(format.m_pixelType);
}

ZRN_Status ZRN_VideoFrameAllocatorDevice::TestSurfaceFormat(const ZRN_VideoFormatInfo& format) {
    if (!m_device) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    return m_device->TestSurfaceStretchFormat(format.m_pixelType);
}

ZRN_Status ZRN_VideoFrameAllocatorDevice::Allocate(uint32_t timeoutMs, const ZRN_VideoFormatInfo& format, bool clear,
                                                   ZRN_VideoFrame*& frame) {
    frame = nullptr;
    if (!m_device) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const ZRN_Color black(ZRN_Color::ZRN_COLOR_BLACK);
    ZRN_VideoFrame* reused = nullptr;
    ZRN_VideoFrame* stale = nullptr;
    bool surfaceMode;
    {
        ZRN_Lock lock(m_lock);
        ZRN_VideoFrame* idle = TakeIdleLocked(timeoutMs);
        if (idle) {
            if (idle->IsValid() && idle->MatchesFormat(format, true)) {
                AddInUseLocked(idle);
                reused = idle;
                if (clear) {
                    if (idle->GetSurface()) m_device->ColorFill(idle->GetSurface(), black, nullptr);
                    else if (idle->GetTexture()) m_device->ColorFill(idle->GetTexture(), black, nullptr);
                }
            } else {
                // TakeIdleLocked has already removed this frame from the idle list, so no list
                // holds it and it can be deleted after the lock is left.
                stale = idle;
            }
        }
        // Copied under the lock, so the buffer is created for one fixed mode without holding the
        // lock.
        surfaceMode = m_surfaceMode;
    }
    delete stale;
    if (reused) {
        // Return set the count back to one when it kept this frame, so the caller owns that
        // reference.
        frame = reused;
        return ZRN_STATUS_OK;
    }
    ZRN_VideoFrame* made = new (std::nothrow) ZRN_VideoFrame(this);
    if (!made) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_Status st;
    if (surfaceMode) {
        ZRN_Surface* surface = nullptr;
        st = m_device->CreateOffscreenSurface(format.m_width, format.m_height, format.m_pixelType, clear, surface);
        if (st == ZRN_STATUS_OK) made->SetSurface(surface);
    } else {
        ZRN_Texture* texture = nullptr;
        st = m_device->CreateTexture(format.m_width, format.m_height, format.m_pixelType, clear, texture);
        if (st == ZRN_STATUS_OK) made->SetTexture(texture);
    }
    if (st != ZRN_STATUS_OK) {
        // Deleted directly: Release would pass it to Return, which could keep a frame without a
        // buffer as idle.
        delete made;
        return ZRN_FAIL(st);
    }
    {
        ZRN_Lock lock(m_lock);
        AddInUseLocked(made);
    }
    frame = made;
    return ZRN_STATUS_OK;
}
