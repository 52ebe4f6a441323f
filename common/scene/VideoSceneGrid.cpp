/*
 * Draws evenly spaced grid lines over the view, or over a safe area inside it. Layout derives the
 * two safe rectangles from the rectangle and the percentages, and the border mode picks which
 * rectangle Render divides. Changes of the percentages or the display format run Layout
 * themselves; a new view rectangle reaches the safe rectangles with the next Layout.
 */
#include "scene/VideoSceneGrid.h"
#include <algorithm>
#include <cmath>
#include "scene/VideoRenderContext.h"
#include "video/VideoDevice.h"

const ZRN_Color ZRN_VideoSceneGrid::LINE_COLOR(0xFFFF8000u);

namespace {
int32_t Clamp(int32_t value, int32_t low, int32_t high) { return std::min(std::max(value, low), high); }

// A margin of the given percentage of a length: length / (100 / percent). A percentage of 0 (it
// may come from the settings file) gives no margin instead of a division by zero.
int32_t Margin(int32_t length, int32_t percent) {
    if (percent <= 0) return 0;
    // Both divisions are in whole numbers: 5 percent of 1920 is 1920 / 20 = 96, while 30 percent
    // becomes 1920 / 3 = 640. A percentage above 100 would make the divisor 0; the clamps in
    // SetActionSafe and SetTitleSafe keep it out.
    return length / (100 / percent);
}
}  // namespace

ZRN_Rect ZRN_VideoSceneGrid::SafeRect(const ZRN_Rect& rect, int32_t percentX, int32_t percentY) {
    const int32_t mx = Margin(rect.Width(), percentX), my = Margin(rect.Height(), percentY);
    return ZRN_Rect(rect.m_left + mx, rect.m_top + my, rect.m_right - mx, rect.m_bottom - my);
}

ZRN_Status ZRN_VideoSceneGrid::Layout() {
    m_actionSafe = SafeRect(m_rect, m_actionSafeX, m_actionSafeY);
    m_titleSafe = SafeRect(m_rect, m_titleSafeX, m_titleSafeY);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneGrid::SetDisplayFormat(const ZRN_Size& displaySize, const ZRN_VideoFormatInfo& format,
                                                ZRN_VideoFrameAllocator* allocator) {
    ZRN_VideoSceneElement::SetDisplayFormat(displaySize, format, allocator);
    return Layout();
}

ZRN_Status ZRN_VideoSceneGrid::SetViewRect(const ZRN_Rect& rect) {
    ZRN_VideoSceneElement::SetViewRect(rect);
    // Render and Layout work from m_rect, so the view has to be stored there as well.
    SetRect(rect);
    return ZRN_STATUS_OK;
}

void ZRN_VideoSceneGrid::SetLines(int32_t x, int32_t y) {
    m_linesX = Clamp(x, 1, MAX_LINES);
    m_linesY = Clamp(y, 1, MAX_LINES);
}

void ZRN_VideoSceneGrid::SetActionSafe(int32_t x, int32_t y) {
    m_actionSafeX = Clamp(x, 0, 100);
    m_actionSafeY = Clamp(y, 0, 100);
    Layout();
}

void ZRN_VideoSceneGrid::SetTitleSafe(int32_t x, int32_t y) {
    m_titleSafeX = Clamp(x, 0, 100);
    m_titleSafeY = Clamp(y, 0, 100);
    Layout();
}

// ZRN_BORDER_NONE, like a mode outside the enum, falls through to the whole rectangle.
const ZRN_Rect& ZRN_VideoSceneGrid::GetReferenceRect() const {
    if (m_borderMode == ZRN_BORDER_ACTION_SAFE) return m_actionSafe;
    if (m_borderMode == ZRN_BORDER_TITLE_SAFE) return m_titleSafe;
    return m_rect;
}

ZRN_Status ZRN_VideoSceneGrid::Render(ZRN_VideoRenderContext& context) {
    ZRN_VideoDevice* device = context.m_device;
    if (!device) return ZRN_STATUS_OK;
    const ZRN_Size back = device->GetBackBufferSize(), target = device->GetTargetSize();
    const double kx = target.m_cx ? double(back.m_cx) / target.m_cx : 1.0;
    const double ky = target.m_cy ? double(back.m_cy) / target.m_cy : 1.0;
    ZRN_Rect r = GetReferenceRect();
    // From window pixels to back-buffer pixels; r is a copy, so the stored rectangle stays as it
    // is.
    r.Scale(kx, ky);
    const bool inner = m_borderMode == ZRN_BORDER_NONE;

    // A single line has no spacing, and m_linesX - 1 would be a division by zero, so a count of 1
    // draws nothing this way.
    if (m_linesX >= 2) {
        const double sx = double(r.m_right - r.m_left) / (m_linesX - 1);
        // Five lines over a width of 1000 stand 250 apart, at 0, 250, 500, 750 and 1000. With
        // ZRN_BORDER_NONE only k = 1 to 3 are drawn, and a count of 2 leaves no line at all.
        const int32_t first = inner ? 1 : 0, last = inner ? m_linesX - 2 : m_linesX - 1;
        for (int32_t k = first; k <= last; ++k) {
            const float x = float(r.m_left + k * sx);
            // The extra pixel at the end carries the line across the outermost horizontal one.
            // Rounding the scale up keeps a width of at least 1 when the back buffer is smaller
            // than the window.
            device->DrawLine(ZRN_VideoDeviceVertex(x, float(r.m_top), LINE_COLOR),
                             ZRN_VideoDeviceVertex(x, float(r.m_bottom + 1), LINE_COLOR), std::ceil(kx));
        }
    }
    if (m_linesY >= 2) {
        const double sy = double(r.m_bottom - r.m_top) / (m_linesY - 1);
        const int32_t first = inner ? 1 : 0, last = inner ? m_linesY - 2 : m_linesY - 1;
        for (int32_t k = first; k <= last; ++k) {
            const float y = float(r.m_top + k * sy);
            device->DrawLine(ZRN_VideoDeviceVertex(float(r.m_left), y, LINE_COLOR),
                             ZRN_VideoDeviceVertex(float(r.m_right + 1), y, LINE_COLOR), std::ceil(ky));
        }
    }
    return ZRN_STATUS_OK;
}
