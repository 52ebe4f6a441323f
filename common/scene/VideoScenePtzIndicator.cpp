/*
 * Turns a rectangle into the end points of two crossing lines, kept in target coordinates, and
 * scales them to back-buffer pixels at each drawing.
 */
#include "scene/VideoScenePtzIndicator.h"
#include <cmath>
#include "scene/VideoRenderContext.h"
#include "video/VideoDevice.h"

ZRN_VideoScenePtzIndicator::ZRN_VideoScenePtzIndicator() : m_color(ZRN_Color::ZRN_COLOR_LIGHT_GREEN, 96) {
    for (auto& vertex : m_vertices) vertex.m_color = m_color;
}

ZRN_Status ZRN_VideoScenePtzIndicator::Layout() {
    const float l = float(m_rect.m_left), t = float(m_rect.m_top), r = float(m_rect.m_right), b = float(m_rect.m_bottom);
    // Whole-number halves: top 10 and bottom 21 give 11 / 2 + 10 = 15.
    const float midY = float((m_rect.m_bottom - m_rect.m_top) / 2 + m_rect.m_top);
    const float midX = float((m_rect.m_right - m_rect.m_left) / 2 + m_rect.m_left);
    m_vertices[0].m_x = l;
    m_vertices[0].m_y = midY;
    m_vertices[1].m_x = r;
    m_vertices[1].m_y = midY;
    m_vertices[2].m_x = midX;
    m_vertices[2].m_y = t;
    m_vertices[3].m_x = midX;
    m_vertices[3].m_y = b;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoScenePtzIndicator::SetViewRect(const ZRN_Rect& rect) {
    ZRN_VideoSceneElement::SetViewRect(rect);
    SetRect(rect);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoScenePtzIndicator::Render(ZRN_VideoRenderContext& context) {
    ZRN_VideoDevice* device = context.m_device;
    if (!device) return ZRN_STATUS_OK;
    const ZRN_Size back = device->GetBackBufferSize(), target = device->GetTargetSize();
    // A target size of 0 would divide by zero, so that axis stays unscaled.
    const double kx = target.m_cx ? double(back.m_cx) / target.m_cx : 1.0;
    const double ky = target.m_cy ? double(back.m_cy) / target.m_cy : 1.0;
    ZRN_VideoDeviceVertex v[4];
    for (int i = 0; i < 4; ++i) {
        // Scaling a copy keeps the factor from compounding over repeated drawings.
        v[i] = m_vertices[i];
        v[i].m_x = float(v[i].m_x * kx);
        v[i].m_y = float(v[i].m_y * ky);
    }
    // Thickness runs across a line, so the horizontal one takes the vertical scale; at ky 1.25 and
    // line width 1.0 it is 2 wide.
    device->DrawLine(v[0], v[1], std::ceil(ky) * m_lineWidth);
    device->DrawLine(v[2], v[3], std::ceil(kx) * m_lineWidth);
    return ZRN_STATUS_OK;
}
