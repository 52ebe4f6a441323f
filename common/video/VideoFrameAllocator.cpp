/*
 * Keeps frames in two lists under one lock, those handed out and those idle, with a semaphore that
 * counts the idle ones. Derived pools take an idle frame or make one and add it to the frames in
 * use; the last Release of a frame leads to Return, which moves it back or deletes it. After
 * Retire, the pool deletes itself once no frame is in use.
 */
#include "video/VideoFrameAllocator.h"
#include <algorithm>
#include "core/LogSite.h"
#include "video/VideoFrame.h"

ZRN_SOURCE_FILE();

ZRN_VideoFrameAllocator::ZRN_VideoFrameAllocator() = default;

ZRN_VideoFrameAllocator::~ZRN_VideoFrameAllocator() {
    ZRN_Lock lock(m_lock);
    while (!m_idle.empty()) {
        ZRN_VideoFrame* frame = m_idle.front();
        m_idle.pop_front();
        // Each idle frame was added with one Release of the semaphore, so one count is taken for
        // each frame removed.
        m_idleCount.Wait(5000);
        delete frame;
    }
    m_inUse.clear();
}

ZRN_Status ZRN_VideoFrameAllocator::TestFormat(const ZRN_VideoFormatInfo& format) {
    return GetSurfaceMode() ? TestSurfaceFormat(format) : TestTextureFormat(format);
}

ZRN_VideoFrame* ZRN_VideoFrameAllocator::TakeIdleLocked(uint32_t timeoutMs) {
    if (m_idleCount.Wait(timeoutMs) != ZRN_STATUS_OK) return nullptr;
    if (m_idle.empty()) return nullptr;
    ZRN_VideoFrame* frame = m_idle.back();
    m_idle.pop_back();
    return frame;
}

void ZRN_VideoFrameAllocator::AddInUseLocked(ZRN_VideoFrame* frame) { m_inUse.push_back(frame); }

void ZRN_VideoFrameAllocator::Retire(ZRN_VideoFrameAllocator* allocator) {
    if (!allocator) return;
    int token = 0;
    allocator->m_lock.Lock(token);
    allocator->m_retired = true;
    const bool unused = allocator->m_inUse.empty();
    allocator->m_lock.Unlock(token);
    // The decision is made under the lock, but the deletion comes after it, because the lock is a
    // member and the destructor takes it again.
    if (unused) delete allocator;
}

ZRN_Status ZRN_VideoFrameAllocator::Return(ZRN_VideoFrame*& frame) {
    ZRN_VideoFrame* taken = frame;
    frame = nullptr;
    if (!taken) return ZRN_STATUS_OK;
    int token = 0;
    m_lock.Lock(token);
    auto it = std::find(m_inUse.begin(), m_inUse.end(), taken);
    if (it != m_inUse.end()) m_inUse.erase(it);
    const bool idle = std::find(m_idle.begin(), m_idle.end(), taken) != m_idle.end();
    if (m_retired) {
        // The owner gave this pool up: the frame goes, and the pool with the last one. Nothing of
        // the pool is touched after the lock is left.
        const bool last = m_inUse.empty();
        m_lock.Unlock(token);
        if (!idle) delete taken;
        if (last) delete this;
        return ZRN_STATUS_OK;
    }
    // The returned frame has already left the in-use list. With a maximum of 10, 9 other frames
    // let it stay and 10 make it go.
    if (m_inUse.size() + m_idle.size() < m_maxFrames) {
        taken->ResetRefCount();
        // A frame that is already idle is not queued twice, which would hand it to two users.
        if (!idle) {
            m_idle.push_back(taken);
            m_idleCount.Release(1);
        }
        taken = nullptr;
    } else if (idle) {
        taken = nullptr;
    }
    m_lock.Unlock(token);
    // Null when the pool kept the frame, and then this does nothing.
    delete taken;
    return ZRN_STATUS_OK;
}

void ZRN_VideoFrameAllocator::SetSurfaceMode(bool surfaceMode) {
    ZRN_Lock lock(m_lock);
    m_surfaceMode = surfaceMode;
}

bool ZRN_VideoFrameAllocator::GetSurfaceMode() {
    ZRN_Lock lock(m_lock);
    return m_surfaceMode;
}

ZRN_Status ZRN_VideoFrameAllocator::SetMaxFrames(uint32_t maxFrames) {
    if (maxFrames == 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    // A lower maximum does not trim the idle list now; Return applies it to the frames that come
    // back later.
    m_maxFrames = maxFrames;
    return ZRN_STATUS_OK;
}

size_t ZRN_VideoFrameAllocator::GetInUseCount() {
    ZRN_Lock lock(m_lock);
    return m_inUse.size();
}

size_t ZRN_VideoFrameAllocator::GetIdleCount() {
    ZRN_Lock lock(m_lock);
    return m_idle.size();
}
