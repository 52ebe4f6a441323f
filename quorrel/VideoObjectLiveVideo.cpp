/*
 * Holds one current video frame and draws it as a quad of two triangles or, when its picture is a
 * surface, by stretching that surface. SetDisplayFormat settles the texture size, RefreshFrame
 * allocates a frame of that size, TakeFrame swaps in or copies what is presented, and Render draws
 * what is held. TakeFrame does nothing until RefreshFrame has supplied a frame. m_refresh is a
 * request for RefreshFrame, which callers read through NeedsRefresh. Methods ending in Locked
 * expect the caller to hold m_lock.
 */
#include "VideoObjectLiveVideo.h"
#include "core/LogSite.h"
#include "scene/VideoRenderContext.h"
#include "video/Surface.h"
#include "video/VideoDevice.h"
#include "video/VideoFrame.h"
#include "video/VideoFrameAllocator.h"

ZRN_SOURCE_FILE();

namespace {
// Rounds up to a power of two: 720 gives 1024, 512 stays 512, and zero or a negative value gives
// 1. The cap at 1 << 30 keeps the shift from overflowing.
int32_t PowerOfTwo(int32_t value) {
    int32_t p = 1;
    while (p < value && p < (1 << 30)) p <<= 1;
    return p;
}
const ZRN_Color kWhite(0xFFFFFFFFu);
const ZRN_Color kDarkGrey(0xFF202020u);
}  // namespace

ZRN_VideoObjectLiveVideo::ZRN_VideoObjectLiveVideo() {
    for (auto& vertex : m_vertices) vertex.m_color = kDarkGrey;
}

ZRN_VideoObjectLiveVideo::~ZRN_VideoObjectLiveVideo() {
    ZRN_Lock lock(m_lock);
    ReleaseFrameLocked();
}

void ZRN_VideoObjectLiveVideo::ReleaseFrameLocked() {
    if (m_frame) {
        m_frame->Release();
        m_frame = nullptr;
    }
}

// The picture fills only the top left part of a rounded-up texture, so u and v stop at its edge:
// 720 x 480 in 1024 x 512 gives u = 0.703 and v = 0.9375. Depends on the rectangle and both
// formats, so it must run again when one of them changes.
void ZRN_VideoObjectLiveVideo::SetQuadLocked() {
    const float w = float(m_rect.Width()), h = float(m_rect.Height());
    float u = 0.0f, v = 0.0f;
    if (m_textureFormat.m_width > 0) u = float(m_format.m_width) / float(m_textureFormat.m_width);
    if (m_textureFormat.m_height > 0) v = float(m_format.m_height) / float(m_textureFormat.m_height);
    const float xs[4] = {0.0f, w, w, 0.0f}, ys[4] = {0.0f, 0.0f, h, h};
    const float us[4] = {0.0f, u, u, 0.0f}, vs[4] = {0.0f, 0.0f, v, v};
    for (int i = 0; i < 4; ++i) {
        m_vertices[i].m_x = xs[i];
        m_vertices[i].m_y = ys[i];
        m_vertices[i].m_u = us[i];
        m_vertices[i].m_v = vs[i];
    }
}

void ZRN_VideoObjectLiveVideo::SetRect(const ZRN_Rect& rect) {
    ZRN_Lock lock(m_lock);
    ZRN_VideoSceneElement::SetRect(rect);
    SetQuadLocked();
}

ZRN_Status ZRN_VideoObjectLiveVideo::SetDisplayFormat(const ZRN_Size& displaySize, const ZRN_VideoFormatInfo& format,
                                                      ZRN_VideoFrameAllocator* allocator) {
    {
        ZRN_Lock lock(m_lock);
        ZRN_VideoSceneElement::SetDisplayFormat(displaySize, format, allocator);
        m_textureFormat = format;
        // Sizes are rounded up unless the allocator works in surface mode, where the format's own
        // sizes stay.
        if (!allocator || !allocator->GetSurfaceMode()) {
            m_textureFormat.m_width = PowerOfTwo(format.m_width);
            m_textureFormat.m_height = PowerOfTwo(format.m_height);
        }
        SetQuadLocked();
        if (allocator) {
            // With an allocator the new frame is only requested here, and the frame held so far
            // stays until RefreshFrame runs.
            m_refresh = true;
            return ZRN_STATUS_OK;
        }
    }
    // RefreshFrame takes the lock itself, so the block above gives it up first.
    return RefreshFrame();
}

ZRN_Status ZRN_VideoObjectLiveVideo::RefreshFrame() {
    ZRN_Lock lock(m_lock);
    // The old frame goes before the new one is asked for. If the allocation fails, no frame is
    // held and m_refresh keeps its value, so a pending request stays pending.
    ReleaseFrameLocked();
    if (m_allocator) {
        ZRN_VideoFrame* frame = nullptr;
        const ZRN_Status st = m_allocator->Allocate(0, m_textureFormat, true, frame);
        if (st != ZRN_STATUS_OK || !frame) return ZRN_FAIL(st != ZRN_STATUS_OK ? st : ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        m_frame = frame;
        for (auto& vertex : m_vertices) vertex.m_color = kWhite;
    } else {
        for (auto& vertex : m_vertices) vertex.m_color = kDarkGrey;
    }
    m_refresh = false;
    return ZRN_STATUS_OK;
}

void ZRN_VideoObjectLiveVideo::ReleaseFrame() {
    ZRN_Lock lock(m_lock);
    ReleaseFrameLocked();
    m_refresh = true;
}

bool ZRN_VideoObjectLiveVideo::HasFrame() {
    ZRN_Lock lock(m_lock);
    return m_frame != nullptr;
}

ZRN_Status ZRN_VideoObjectLiveVideo::TakeFrame(ZRN_VideoFrame* frame) {
    ZRN_Lock lock(m_lock);
    if (!m_frame || !frame) return ZRN_STATUS_OK;
    if (frame->GetSurface() && !frame->GetTexture()) {
        // A surface is stretched whole, whatever its size: the frame serves as it is.
        if (frame != m_frame) {
            // The new reference is taken before the old one is dropped; a frame presented twice in
            // a row skips both.
            frame->AddRef();
            m_frame->Release();
            m_frame = frame;
        }
    } else {
        // A copy goes into a frame of the own allocator, never into a frame held from elsewhere.
        if (m_frame->GetAllocator() != m_allocator) {
            if (!m_allocator) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
            ZRN_VideoFrame* own = nullptr;
            const ZRN_Status st = m_allocator->Allocate(0, m_textureFormat, true, own);
            // On failure the frame held from elsewhere stays in place and is still drawn.
            if (st != ZRN_STATUS_OK || !own) return ZRN_FAIL(st != ZRN_STATUS_OK ? st : ZRN_STATUS_UNEXPECTED_NULL_POINTER);
            m_frame->Release();
            m_frame = own;
        }
        const ZRN_Status st = m_frame->CopyFrom(frame);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        ++m_copiedFrames;
    }
    ++m_takenFrames;
    return ZRN_STATUS_OK;
}

// No reference is added for the caller, so the pointer holds good only while the element keeps
// this frame.
ZRN_VideoFrame* ZRN_VideoObjectLiveVideo::GetFrame() {
    ZRN_Lock lock(m_lock);
    return m_frame;
}

uint64_t ZRN_VideoObjectLiveVideo::GetTakenFrameCount() {
    ZRN_Lock lock(m_lock);
    return m_takenFrames;
}

void ZRN_VideoObjectLiveVideo::CountDrawnLocked() {
    // Redrawing the same frame does not count again: three draws after one taken frame add 1, and
    // one draw after three taken frames also adds 1.
    if (m_lastDrawnTaken == m_takenFrames) return;
    m_lastDrawnTaken = m_takenFrames;
    ++m_drawnFrames;
}

uint64_t ZRN_VideoObjectLiveVideo::GetCopiedFrameCount() {
    ZRN_Lock lock(m_lock);
    return m_copiedFrames;
}

uint64_t ZRN_VideoObjectLiveVideo::GetDrawnFrameCount() {
    ZRN_Lock lock(m_lock);
    return m_drawnFrames;
}

ZRN_Status ZRN_VideoObjectLiveVideo::Render(ZRN_VideoRenderContext& context) {
    ZRN_VideoDevice* device = context.m_device;
    if (!device) return ZRN_STATUS_OK;
    ZRN_Lock lock(m_lock);
    if (!m_frame) {
        // With no texture set, the quad shows just its vertex colours.
        device->SetTexture(nullptr, 0);
        device->DrawTriangle(m_vertices[0], m_vertices[1], m_vertices[2]);
        device->DrawTriangle(m_vertices[0], m_vertices[2], m_vertices[3]);
        return ZRN_STATUS_OK;
    }
    if (ZRN_Texture* texture = m_frame->GetTexture()) {
        device->SetTexture(texture, 0);
        device->DrawTriangle(m_vertices[0], m_vertices[1], m_vertices[2]);
        device->DrawTriangle(m_vertices[0], m_vertices[2], m_vertices[3]);
        device->SetTexture(nullptr, 0);
        CountDrawnLocked();
        return ZRN_STATUS_OK;
    }
    if (ZRN_Surface* surface = m_frame->GetSurface()) {
        if (!surface->IsValid()) {
            // An invalid surface is not drawn or counted; a new frame is requested instead.
            m_refresh = true;
            return ZRN_STATUS_OK;
        }
        const ZRN_Size back = device->GetBackBufferSize(), target = device->GetTargetSize();
        ZRN_Rect r = m_viewRect;
        // The view rectangle is in target units and the stretch needs back buffer units: a back
        // buffer 1920 wide and a target 960 wide double the x values. A target size of zero scales
        // by 1.
        r.Scale(target.m_cx ? double(back.m_cx) / target.m_cx : 1.0, target.m_cy ? double(back.m_cy) / target.m_cy : 1.0);
        const ZRN_Status st =
            device->StretchSurface(surface, r.m_left, r.m_top, r.Width(), r.Height(), 0, 0, 0, 0);
        if (st != ZRN_STATUS_OK) {
            m_refresh = true;
            return ZRN_FAIL(st);
        }
        CountDrawnLocked();
    }
    return ZRN_STATUS_OK;
}
