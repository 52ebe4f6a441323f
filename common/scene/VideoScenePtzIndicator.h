#pragma once
#include "scene/VideoSceneElement.h"
#include "video/VideoDeviceVertex.h"

// The centre cross over the live video outside edit mode: one horizontal and one vertical line
// through the middle of the view, in light green at a low alpha.
class ZRN_VideoScenePtzIndicator : public ZRN_VideoSceneElement {
public:
    ZRN_VideoScenePtzIndicator();
    ZRN_Status Layout() override;
    // The view rectangle is the cross's rectangle too.
    ZRN_Status SetViewRect(const ZRN_Rect& rect) override;
    ZRN_Status Render(ZRN_VideoRenderContext& context) override;

    const ZRN_VideoDeviceVertex& GetVertex(int index) const { return m_vertices[index]; }

private:
    ZRN_VideoDeviceVertex m_vertices[4];
    double m_lineWidth = 1.0;
    ZRN_Color m_color;
};
