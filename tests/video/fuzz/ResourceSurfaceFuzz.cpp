// The BMP bytes of resource surfaces: a bitmap file of any content becomes a surface of its own
// size, or of a size asked for (the first two bytes), or is refused.
#include "core/Color.h"
#include "video/Surface.h"
#include "video/VideoDeviceMemory.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(ResourceSurfaceFuzz) {
    if (size < 2 || size > 1 << 20) return 0;
    static ZRN_VideoDeviceMemory* device = new ZRN_VideoDeviceMemory(64, 64, 64, 64);
    const int32_t width = data[0] % 65, height = data[1] % 65;
    for (bool own : {true, false}) {
        ZRN_Surface* surface = nullptr;
        if (device->CreateResourceSurface(data + 2, size - 2, own ? 0 : width, own ? 0 : height, ZRN_Color(255, 0, 255, 255),
                                          surface) == ZRN_STATUS_OK) {
            device->ReleaseSurface(surface);
            delete surface;  // the caller owns what the device made
        }
    }
    return 0;
}
