#pragma once
#include <atomic>
#include <cstdint>
#include "core/Status.h"
#include "video/VideoFormatInfo.h"

class ZRN_Surface;
class ZRN_Texture;
class ZRN_VideoFrameAllocator;

// A reference-counted frame: a compressed sample or a decoded picture in a surface or a texture.
// Frames come from an allocator and go back to it when their last reference is released.
class ZRN_VideoFrame {
public:
    // Picture types of decoded frames.
    enum ZRN_eFrameType : int32_t {
        ZRN_FRAME_TYPE_NONE = 0,
        ZRN_FRAME_TYPE_I = 1,
        ZRN_FRAME_TYPE_P = 2,
        ZRN_FRAME_TYPE_B = 3,
    };

    explicit ZRN_VideoFrame(ZRN_VideoFrameAllocator* allocator = nullptr) : m_allocator(allocator) {}
    virtual ~ZRN_VideoFrame();
    ZRN_VideoFrame(const ZRN_VideoFrame&) = delete;
    ZRN_VideoFrame& operator=(const ZRN_VideoFrame&) = delete;

    // Locks the texture, else the surface, and reports its address and format (with its pitch);
    // 0 and a null address without a buffer.
    virtual ZRN_Status Lock(uint8_t*& data, ZRN_VideoFormatInfo& format);
    virtual ZRN_Status Unlock(uint8_t*& data);
    // Unlocks and, on success, records the bytes written and the timestamp (the stream time
    // becomes unknown).
    virtual ZRN_Status UnlockData(uint8_t*& data, uint32_t dataSize, uint64_t timestamp);
    // Copies a sample into the buffer; ZRN_STATUS_INVALID_PARAMETER when it does not fit.
    virtual ZRN_Status CopyData(const void* source, uint32_t size, uint64_t timestamp);

    void AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one hands the frame back to its allocator (a frame without an
    // allocator is deleted).
    void Release();
    int32_t GetRefCount() const { return m_refCount.load(std::memory_order_acquire); }
    // Back to one reference; the allocator does this when it keeps a returned frame.
    void ResetRefCount() { m_refCount.store(1, std::memory_order_release); }

    // The texture, else the surface, reports itself usable.
    bool IsValid();
    // The frame number and the timestamp; the data size goes back to 0 and the stream time
    // becomes unknown.
    void SetTimes(uint64_t frameNumber, uint64_t timestamp);
    // The time of the frame on the stream's own clock in microseconds (from the sender's RTP
    // timestamps), 0 when unknown. Unlike the timestamp, which stays 0 until the sender's first
    // report ties the stream to the wall clock, it is there from the first frame: the
    // differences between frames pace them until then.
    void SetStreamTime(uint64_t microseconds) { m_streamTime = microseconds; }
    uint64_t GetStreamTime() const { return m_streamTime; }
    void SetFrameType(int32_t type) { m_frameType = type; }
    // The other frame's timestamp, stream time and picture.
    ZRN_Status CopyFrom(ZRN_VideoFrame* other);
    // Takes the buffer; the other kind and a previous buffer of the same kind are deleted.
    void SetTexture(ZRN_Texture* texture);
    void SetSurface(ZRN_Surface* surface);
    // The buffer's format against the given one, with or without the pitch; a failing query answers
    // false.
    bool MatchesFormat(const ZRN_VideoFormatInfo& format, bool exact);

    uint64_t GetFrameNumber() const { return m_frameNumber; }
    uint64_t GetTimestamp() const { return m_timestamp; }
    uint32_t GetDataSize() const { return m_dataSize; }
    int32_t GetFrameType() const { return m_frameType; }
    ZRN_Texture* GetTexture() const { return m_texture; }
    ZRN_Surface* GetSurface() const { return m_surface; }
    ZRN_VideoFrameAllocator* GetAllocator() const { return m_allocator; }

private:
    std::atomic<int32_t> m_refCount{1};
    uint64_t m_frameNumber = 0;
    uint64_t m_timestamp = 0;
    uint64_t m_streamTime = 0;
    uint32_t m_dataSize = 0;
    ZRN_Texture* m_texture = nullptr;
    ZRN_Surface* m_surface = nullptr;
    ZRN_VideoFrameAllocator* m_allocator;
    int32_t m_frameType = 0;
};
