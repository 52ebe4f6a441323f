/*
 * Passes locking, copying and format checks on to the buffer a frame owns, a texture or a surface,
 * and counts the references that decide when the frame leaves its user. SetTexture and SetSurface
 * each delete the other kind, so a frame holds at most one buffer. Writers call Lock, fill the
 * memory and finish with UnlockData, or let CopyData do the whole sequence.
 */
#include "video/VideoFrame.h"
#include <cstring>
#include "core/LogSite.h"
#include "video/Surface.h"
#include "video/Texture.h"
#include "video/VideoFrameAllocator.h"

ZRN_SOURCE_FILE();

ZRN_VideoFrame::~ZRN_VideoFrame() {
    delete m_texture;
    delete m_surface;
}

ZRN_Status ZRN_VideoFrame::Lock(uint8_t*& data, ZRN_VideoFormatInfo& format) {
    data = nullptr;
    ZRN_Status st = ZRN_STATUS_OK;
    if (m_texture) st = m_texture->Lock(data, format);
    else if (m_surface) st = m_surface->Lock(data, format);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoFrame::Unlock(uint8_t*& data) {
    ZRN_Status st = ZRN_STATUS_OK;
    if (m_texture) st = m_texture->Unlock(data);
    else if (m_surface) st = m_surface->Unlock(data);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoFrame::UnlockData(uint8_t*& data, uint32_t dataSize, uint64_t timestamp) {
    ZRN_Status st = Unlock(data);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_dataSize = dataSize;
    m_timestamp = timestamp;
    m_streamTime = 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoFrame::CopyData(const void* source, uint32_t size, uint64_t timestamp) {
    // Cleared before the lock, so a copy that fails leaves an empty frame and not the old size and
    // times on new or partial data.
    m_dataSize = 0;
    m_timestamp = 0;
    m_streamTime = 0;
    uint8_t* data = nullptr;
    ZRN_VideoFormatInfo format;
    ZRN_Status st = Lock(data, format);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The product is taken in 64 bits: a height of 1080 and a pitch of 7680 give room for 8294400
    // bytes.
    const int64_t capacity = format.m_sampleType != 0 ? int64_t(format.m_sampleBufferSize)
                                                      : int64_t(format.m_height) * int64_t(format.m_pitch);
    if (!data || capacity < 0 || capacity < int64_t(size) || (size && !source)) {
        st = ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    } else {
        if (size) std::memcpy(data, source, size);
        m_dataSize = size;
        m_timestamp = timestamp;
    }
    // Runs for a refused sample too, so the buffer does not stay locked.
    if (data) Unlock(data);
    return st;
}

void ZRN_VideoFrame::Release() {
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (m_allocator) {
        ZRN_VideoFrame* self = this;
        // Return may delete this frame, so no member may be used after the call.
        m_allocator->Return(self);
    } else {
        delete this;
    }
}

bool ZRN_VideoFrame::IsValid() {
    if (m_texture) return m_texture->IsValid();
    if (m_surface) return m_surface->IsValid();
    return false;
}

void ZRN_VideoFrame::SetTimes(uint64_t frameNumber, uint64_t timestamp) {
    m_frameNumber = frameNumber;
    m_timestamp = timestamp;
    m_streamTime = 0;
    m_dataSize = 0;
}

ZRN_Status ZRN_VideoFrame::CopyFrom(ZRN_VideoFrame* other) {
    if (!other) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // The times are taken over before the picture and stay changed if the picture copy fails.
    m_timestamp = other->m_timestamp;
    m_streamTime = other->m_streamTime;
    ZRN_Status st = ZRN_STATUS_OK;
    if (m_texture) {
        if (other->m_texture) st = m_texture->CopyFrom(0, 0, 0, 0, other->m_texture, 0, 0);
        else if (other->m_surface) st = m_texture->CopyFrom(0, 0, 0, 0, other->m_surface, 0, 0);
        else st = ZRN_STATUS_INVALID_PARAMETER;
    } else if (m_surface) {
        // A surface takes its picture from another surface only, while a texture accepts either
        // kind.
        st = other->m_surface ? m_surface->CopyFrom(other->m_surface) : ZRN_STATUS_INVALID_PARAMETER;
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

void ZRN_VideoFrame::SetTexture(ZRN_Texture* texture) {
    delete m_surface;
    m_surface = nullptr;
    // Setting the texture the frame already holds must not delete it.
    if (m_texture != texture) delete m_texture;
    m_texture = texture;
}

void ZRN_VideoFrame::SetSurface(ZRN_Surface* surface) {
    delete m_texture;
    m_texture = nullptr;
    if (m_surface != surface) delete m_surface;
    m_surface = surface;
}

bool ZRN_VideoFrame::MatchesFormat(const ZRN_VideoFormatInfo& format, bool exact) {
    ZRN_VideoFormatInfo own;
    // This starting value makes a frame without a buffer answer false.
    ZRN_Status st = ZRN_STATUS_OPERATION_FAILED;
    if (m_texture) st = m_texture->GetFormat(own);
    else if (m_surface) st = m_surface->GetFormat(own);
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        return false;
    }
    return exact ? own.Equals(format) : own.EqualsIgnoringPitch(format);
}
