/*
 * Draws a text with the device's font, at a place and scale that follow the view. The setters and
 * Layout store values or raise dirty flags under the element's lock; Render, which is handed the
 * device, then brings the font and the layout rectangle up to date before it draws. Render keeps
 * that lock while it uses the font, so ReleaseFont cannot delete the font in the middle of a draw.
 */
#include "scene/VideoSceneDeviceOverlayText.h"
#include <cmath>
#include "core/LogSite.h"
#include "scene/VideoRenderContext.h"
#include "video/VideoDevice.h"
#include "video/VideoDeviceFont.h"

ZRN_SOURCE_FILE();

namespace {
// Halves round away from zero: 5 at a factor of 0.5 gives 3, and -5 gives -3.
int32_t ScaleRound(int32_t value, double factor) { return static_cast<int32_t>(std::round(value * factor)); }
}  // namespace

ZRN_VideoSceneDeviceOverlayText::~ZRN_VideoSceneDeviceOverlayText() { delete m_font; }

ZRN_Status ZRN_VideoSceneDeviceOverlayText::Layout() {
    ZRN_Lock lock(m_lock);
    m_layoutDirty = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneDeviceOverlayText::SetViewRect(const ZRN_Rect& rect) {
    {
        // This scope gives the lock back before Layout takes it for itself.
        ZRN_Lock lock(m_lock);
        ZRN_VideoSceneElement::SetViewRect(rect);
    }
    return Layout();
}

ZRN_Status ZRN_VideoSceneDeviceOverlayText::SetDisplayFormat(const ZRN_Size& displaySize,
                                                             const ZRN_VideoFormatInfo& format,
                                                             ZRN_VideoFrameAllocator* allocator) {
    ZRN_Lock lock(m_lock);
    ZRN_VideoSceneElement::SetDisplayFormat(displaySize, format, allocator);
    m_layoutDirty = true;
    return ZRN_STATUS_OK;
}

void ZRN_VideoSceneDeviceOverlayText::SetRect(const ZRN_Rect& rect) {
    ZRN_Lock lock(m_lock);
    ZRN_VideoSceneElement::SetRect(rect);
}

void ZRN_VideoSceneDeviceOverlayText::ReleaseFont() {
    ZRN_Lock lock(m_lock);
    delete m_font;
    // The null pointer alone makes the next Render create a font, whatever m_fontDirty says.
    m_font = nullptr;
}

ZRN_Status ZRN_VideoSceneDeviceOverlayText::Render(ZRN_VideoRenderContext& context) {
    ZRN_VideoDevice* device = context.m_device;
    if (!device) return ZRN_STATUS_OK;
    const ZRN_Size back = device->GetBackBufferSize(), target = device->GetTargetSize();
    const double kx = target.m_cx ? double(back.m_cx) / target.m_cx : 1.0;
    const double ky = target.m_cy ? double(back.m_cy) / target.m_cy : 1.0;
    ZRN_Lock lock(m_lock);
    if (!m_font || m_fontDirty) {
        delete m_font;
        m_font = nullptr;
        ZRN_Status st = device->CreateFont(L"Arial", -m_fontHeight, m_font);
        // m_fontDirty is not cleared on failure, so a changed font height is tried again at the
        // next render.
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        m_fontDirty = false;
    }
    const double viewWidth = m_viewRect.Width(), viewHeight = m_viewRect.Height();
    // With a view 1440 wide and a back buffer as wide as the target, sx is 1 * 1440 / 720 = 2.
    const double sx = kx * (viewWidth / 720.0);
    const double sy = ky * (viewHeight / 480.0);
    // A back buffer that took another size since the layout (the window was sized) lays it out again.
    if (m_layoutDirty || (m_layoutKx != 0.0 && (kx != m_layoutKx || ky != m_layoutKy))) {
        m_layoutKx = kx;
        m_layoutKy = ky;
        const double fx = m_displaySize.m_cx ? viewWidth / m_displaySize.m_cx : 0.0;
        const double fy = m_displaySize.m_cy ? viewHeight / m_displaySize.m_cy : 0.0;
        // Display units become window pixels, then back-buffer pixels. With a display 1920 wide, a
        // view 960 wide at left 100 and kx 0.5, a left of 200 goes to 100, then 200 with the
        // view's offset, then 100.
        ZRN_Rect r(ScaleRound(m_rect.m_left, fx), ScaleRound(m_rect.m_top, fy), ScaleRound(m_rect.m_right, fx),
                   ScaleRound(m_rect.m_bottom, fy));
        r.Offset(m_viewRect.m_left, m_viewRect.m_top);
        r.Set(ScaleRound(r.m_left, kx), ScaleRound(r.m_top, ky), ScaleRound(r.m_right, kx), ScaleRound(r.m_bottom, ky));
        m_layoutRect = r;
        // This measuring call runs only when the layout is renewed; the drawing call below runs at
        // every render.
        device->DrawText(m_text, m_layoutRect, m_font, m_color, sx, sy,
                         ZRN_VideoDevice::ZRN_TEXT_LEFT | ZRN_VideoDevice::ZRN_TEXT_TOP |
                             ZRN_VideoDevice::ZRN_TEXT_MEASURE | ZRN_VideoDevice::ZRN_TEXT_SHADOW);
        m_layoutDirty = false;
    }
    device->DrawText(m_text, m_layoutRect, m_font, m_color, sx, sy,
                     ZRN_VideoDevice::ZRN_TEXT_LEFT | ZRN_VideoDevice::ZRN_TEXT_TOP | ZRN_VideoDevice::ZRN_TEXT_SHADOW);
    return ZRN_STATUS_OK;
}
