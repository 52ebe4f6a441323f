#pragma once
#include <cstdint>
#include <memory>
#include "core/Status.h"

// A surface that shows a YUV 4:2:0 picture held elsewhere (a decoder's frame) without copying it
// first. The surface keeps the picture's owner alive until another picture replaces it, its
// pixels are locked (they are copied in then, so that the locker sees the picture), its storage
// is lost or it goes.
class ZRN_SurfacePlanes {
public:
    virtual ~ZRN_SurfacePlanes() = default;
    // Takes the picture whose luma, U and V planes start at planes, each row lineSizes bytes after
    // the one before; keeper holds them. ZRN_STATUS_INVALID_CALL for a surface of another pixel
    // type or size, ZRN_STATUS_OPERATION_FAILED when the surface lost its storage.
    virtual ZRN_Status AttachPlanes(int32_t width, int32_t height, const uint8_t* const planes[3],
                                    const int32_t lineSizes[3], std::shared_ptr<const void> keeper) = 0;
};
