#pragma once
#include <cstdint>

class ZRN_VideoDevice;

// What every Render of a scene element gets: the device to draw with and an opacity 0..255 (the
// window passes 255; scenes lower it for overlays outside edit mode).
class ZRN_VideoRenderContext {
public:
    ZRN_VideoRenderContext() = default;
    ZRN_VideoRenderContext(ZRN_VideoDevice* device, int32_t opacity) : m_device(device), m_opacity(opacity) {}

    ZRN_VideoDevice* m_device = nullptr;
    int32_t m_opacity = 255;
};
