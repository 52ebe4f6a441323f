#pragma once
#include <cstdint>
#include <string>
#include "video/VideoDeviceFont.h"

class ZRN_VideoDeviceMemory;

// A font of the memory device: its face and height, nothing rasterised.
class ZRN_DeviceFontMemory : public ZRN_VideoDeviceFont {
public:
    ZRN_DeviceFontMemory(ZRN_VideoDeviceMemory* device, const std::wstring& face, int32_t height)
        : m_device(device), m_face(face), m_height(height) {}
    // Leaves the device's font list.
    ~ZRN_DeviceFontMemory() override;

    const std::wstring& GetFace() const { return m_face; }
    int32_t GetHeight() const { return m_height; }

private:
    ZRN_VideoDeviceMemory* m_device;
    std::wstring m_face;
    int32_t m_height;
};
