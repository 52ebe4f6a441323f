#pragma once
#include "core/CriticalSection.h"
#include "scene/VideoSceneElement.h"
#include "video/VideoDeviceVertex.h"
#include "video/VideoFormatInfo.h"

class ZRN_VideoFrame;

// The live picture of a single-channel scene, drawn as a textured quad over the display area or
// stretched from its surface. A presented frame whose picture is a surface is held as it is (a
// reference, no copy) until the next one replaces it; a presented texture is copied into a frame
// of the scene's own allocator, whose texture has the sizes the quad's coordinates are made for.
// The lock guards the frame, the texture format and the vertices, because the output's thread
// takes frames in while the UI thread draws.
class ZRN_VideoObjectLiveVideo : public ZRN_VideoSceneElement {
public:
    ZRN_VideoObjectLiveVideo();
    ~ZRN_VideoObjectLiveVideo() override;

    void SetRect(const ZRN_Rect& rect) override;
    ZRN_Status SetDisplayFormat(const ZRN_Size& displaySize, const ZRN_VideoFormatInfo& format,
                                ZRN_VideoFrameAllocator* allocator) override;
    ZRN_Status Render(ZRN_VideoRenderContext& context) override;

    // Obtains a new frame of the texture format from the allocator (no allocator: dark grey).
    ZRN_Status RefreshFrame();
    // Drops the frame; the next presented frame obtains a new one first.
    void ReleaseFrame();
    // Takes a presented frame in: held when its picture is a surface, else copied into the own
    // frame (nothing without one).
    ZRN_Status TakeFrame(ZRN_VideoFrame* frame);
    bool NeedsRefresh() const { return m_refresh; }
    bool HasFrame();
    // The frame drawn now (null: none); for tests.
    ZRN_VideoFrame* GetFrame();
    // Frames taken in since the element was made, how many of them were copied, and how many
    // were drawn (a frame replaced before the next draw is never drawn).
    uint64_t GetTakenFrameCount();
    uint64_t GetCopiedFrameCount();
    uint64_t GetDrawnFrameCount();
    const ZRN_VideoFormatInfo& GetTextureFormat() const { return m_textureFormat; }
    const ZRN_VideoDeviceVertex& GetVertex(int index) const { return m_vertices[index]; }

private:
    void SetQuadLocked();
    void ReleaseFrameLocked();
    void CountDrawnLocked();

    ZRN_VideoFrame* m_frame = nullptr;
    ZRN_VideoFormatInfo m_textureFormat;
    ZRN_CriticalSection m_lock;
    ZRN_VideoDeviceVertex m_vertices[4];
    bool m_refresh = false;
    uint64_t m_takenFrames = 0;
    uint64_t m_copiedFrames = 0;
    uint64_t m_drawnFrames = 0;
    uint64_t m_lastDrawnTaken = 0;
};
