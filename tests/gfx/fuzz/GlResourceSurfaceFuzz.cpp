// Resource surfaces over arbitrary image-file bytes. The first two bytes pick the surface's width
// and height (0: the picture's own, rounded up to a power of two), the next four the colour key;
// the rest is the file. Surfaces need no OpenGL context, so the device is never created.
#include <cstring>
#include "core/Color.h"
#include "platform/gfx/VideoDeviceGL.h"
#include "support/FuzzTarget.h"
#include "video/Surface.h"

ZRN_FUZZ_TARGET(GlResourceSurfaceFuzz) {
    if (size < 7 || size > (1u << 20)) return 0;
    const int32_t width = data[0] % 65, height = data[1] % 65;
    uint32_t key = 0;
    std::memcpy(&key, data + 2, sizeof(key));
    ZRN_VideoDeviceGL device;
    ZRN_Surface* surface = nullptr;
    if (device.CreateResourceSurface(data + 6, size - 6, width, height, ZRN_Color(key), surface) == ZRN_STATUS_OK) {
        uint8_t* bits = nullptr;
        ZRN_VideoFormatInfo format;
        if (surface->Lock(bits, format) == ZRN_STATUS_OK) {
            volatile uint8_t last = bits[int64_t(format.m_pitch) * format.m_rowCount - 1];
            (void)last;
            surface->Unlock(bits);
        }
        delete surface;
    }
    return 0;
}
