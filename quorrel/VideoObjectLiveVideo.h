#pragma once
#include "core/CriticalSection.h"
#include "scene/VideoSceneElement.h"
#include "video/VideoDeviceVertex.h"
#include "video/VideoFormatInfo.h"

class ZRN_VideoFrame;

// The live picture of a single-channel scene: one frame of the scene's own allocator into which
// every presented frame is copied, drawn as a textured quad over the display area or stretched
// from its surface. The lock guards the frame, the texture format and the vertices, because the
// output's thread copies frames in while the UI thread draws.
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
    // Copies a presented frame into the own frame (nothing without one).
    ZRN_Status CopyFrame(ZRN_VideoFrame* frame);
    bool NeedsRefresh() const { return m_refresh; }
    bool HasFrame();
    // Frames copied in since the element was made, and how many of them were drawn (a frame
    // replaced before the next draw is never drawn).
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
    uint64_t m_copiedFrames = 0;
    uint64_t m_drawnFrames = 0;
    uint64_t m_lastDrawnCopy = 0;
};
