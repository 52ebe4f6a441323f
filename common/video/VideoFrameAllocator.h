#pragma once
#include <cstdint>
#include <deque>
#include "core/CriticalSection.h"
#include "core/Semaphore.h"
#include "core/Status.h"
#include "video/VideoFormatInfo.h"

class ZRN_VideoFrame;

// A pool of frames. Frames are made on demand (a pool never refuses a frame for want of idle
// ones), return to the pool when their last reference goes, and are reused last-in first-out; at
// most the maximum number of frames stays with the pool.
class ZRN_VideoFrameAllocator {
public:
    ZRN_VideoFrameAllocator();
    // Deletes the idle frames. Frames still in use must have come back first: the owner stops the
    // components that hold them before it deletes their allocator.
    virtual ~ZRN_VideoFrameAllocator();
    ZRN_VideoFrameAllocator(const ZRN_VideoFrameAllocator&) = delete;
    ZRN_VideoFrameAllocator& operator=(const ZRN_VideoFrameAllocator&) = delete;

    // TestSurfaceFormat in surface mode, TestTextureFormat otherwise.
    virtual ZRN_Status TestFormat(const ZRN_VideoFormatInfo& format);
    virtual ZRN_Status TestTextureFormat(const ZRN_VideoFormatInfo& format) = 0;
    virtual ZRN_Status TestSurfaceFormat(const ZRN_VideoFormatInfo& format) = 0;
    virtual ZRN_Status Allocate(uint32_t timeoutMs, const ZRN_VideoFormatInfo& format, bool clear,
                                ZRN_VideoFrame*& frame) = 0;
    // Takes the frame back (the caller's pointer becomes null): kept idle while the pool holds
    // fewer than its maximum, deleted otherwise.
    virtual ZRN_Status Return(ZRN_VideoFrame*& frame);

    // Gives up an allocator that frames may still reference: it is deleted at once when no frame
    // is in use, else when the last frame in use comes back (frames coming back are deleted, not
    // kept). Owners give up allocators this way instead of deleting them.
    static void Retire(ZRN_VideoFrameAllocator* allocator);

    void SetSurfaceMode(bool surfaceMode);
    bool GetSurfaceMode();
    // 0 is refused (ZRN_STATUS_INVALID_PARAMETER) and keeps the old value.
    ZRN_Status SetMaxFrames(uint32_t maxFrames);
    size_t GetInUseCount();
    size_t GetIdleCount();

protected:
    // Under the lock: waits on the idle count for at most the time-out and takes the most
    // recently returned idle frame (null when none).
    ZRN_VideoFrame* TakeIdleLocked(uint32_t timeoutMs);
    // Under the lock: adds a frame to those in use.
    void AddInUseLocked(ZRN_VideoFrame* frame);

    ZRN_CriticalSection m_lock;
    bool m_surfaceMode = false;
    ZRN_Semaphore m_idleCount{0, 0x7FFFFFFF};
    std::deque<ZRN_VideoFrame*> m_idle;
    std::deque<ZRN_VideoFrame*> m_inUse;
    uint32_t m_maxFrames = 10;
    bool m_retired = false;
};
