/*
 * Holds the state that scene elements share and gives the virtual methods plain defaults, so that
 * a derived element overrides just what it needs. The setters store their values and start neither
 * a layout nor a redraw. No method here takes a lock; an element used from several threads has to
 * add its own. DrawFrame is the one method that draws.
 */
#include "scene/VideoSceneElement.h"
#include "scene/VideoRenderContext.h"
#include "video/VideoDevice.h"

bool ZRN_VideoSceneElement::NeedsRender() { return m_dirty && !m_updateLocked; }

void ZRN_VideoSceneElement::SetVisible(bool visible) { m_visible = visible; }

bool ZRN_VideoSceneElement::IsVisible() { return m_visible; }

void ZRN_VideoSceneElement::SetEditMode(bool editMode) { m_editMode = editMode; }

void ZRN_VideoSceneElement::SetRect(const ZRN_Rect& rect) {
    // GetRect hands out a reference to m_rect, which may come back here as the argument; copying
    // it onto itself is skipped.
    if (&rect != &m_rect) m_rect = rect;
}

ZRN_Status ZRN_VideoSceneElement::Layout() { return ZRN_STATUS_OK; }

ZRN_Status ZRN_VideoSceneElement::SetNativeResolution(int32_t, int32_t) { return ZRN_STATUS_OK; }

ZRN_Status ZRN_VideoSceneElement::SetDisplayFormat(const ZRN_Size& displaySize, const ZRN_VideoFormatInfo& format,
                                                   ZRN_VideoFrameAllocator* allocator) {
    m_displaySize = displaySize;
    m_format = format;
    // The element keeps the pointer but does not own the allocator, and does not delete it.
    m_allocator = allocator;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneElement::SetViewRect(const ZRN_Rect& rect) {
    if (&rect != &m_viewRect) m_viewRect = rect;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneElement::Render(ZRN_VideoRenderContext&) { return ZRN_STATUS_OK; }

ZRN_Status ZRN_VideoSceneElement::DrawFrame(ZRN_VideoRenderContext& context) {
    ZRN_VideoDevice* device = context.m_device;
    if (!device) return ZRN_STATUS_OK;
    // On a display of 1920 x 1080, v is 55 * 1080 / 1920 + 0.5, cut to 31. Without a display width
    // v is 55 too.
    const int32_t h = 55;
    // The vertical bands keep the horizontal ones' width on screen: scaled by the display's aspect.
    const int32_t v = m_displaySize.m_cx != 0
                          ? static_cast<int32_t>(55.0 * m_displaySize.m_cy / m_displaySize.m_cx + 0.5)
                          : h;
    const ZRN_Color color(0xFFu, 0u, 0u, static_cast<uint32_t>(context.m_opacity));
    const float l = float(m_rect.m_left), t = float(m_rect.m_top), r = float(m_rect.m_right), b = float(m_rect.m_bottom);
    // Both rings list their corners from top left by way of top right, so equal indexes face each
    // other.
    const ZRN_VideoDeviceVertex outer[4] = {{l - h, t - v, color}, {r + h, t - v, color}, {r + h, b + v, color},
                                            {l - h, b + v, color}};
    const ZRN_VideoDeviceVertex inner[4] = {{l, t, color}, {r, t, color}, {r, b, color}, {l, b, color}};
    const bool blend = context.m_opacity != 255;
    if (blend) device->SetAlphaBlendEnable(true);
    for (int band = 0; band < 4; ++band) {
        // The last band wraps round to corner 0 and closes the frame.
        const int next = (band + 1) % 4;
        // One quad (outer, next outer, next inner, inner) as two triangles.
        device->DrawTriangle(outer[band], outer[next], inner[next]);
        device->DrawTriangle(outer[band], inner[next], inner[band]);
    }
    if (blend) device->SetAlphaBlendEnable(false);
    return ZRN_STATUS_OK;
}
