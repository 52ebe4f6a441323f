/*
 * Copies a whole picture from a texture or a surface into a texture. Both overloads of CopyFrom go
 * through one template, which locks the destination, then the source, picks a block copy or a row
 * copy from the two locked formats, and unlocks in reverse order.
 */
#include "video/Texture.h"
#include <cstring>
#include "core/LogSite.h"
#include "video/PixelFormat.h"
#include "video/Surface.h"

ZRN_SOURCE_FILE();

namespace {

// The copy of Texture::CopyFrom over any lockable source.
template <typename Source>
ZRN_Status CopyWhole(ZRN_Texture* self, int32_t x, int32_t y, int32_t width, int32_t height, Source* source,
                     int32_t sourceX, int32_t sourceY) {
    if (x || y || width || height || sourceX || sourceY) return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    if (!source) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    uint8_t* dst = nullptr;
    ZRN_VideoFormatInfo dstFormat;
    ZRN_Status st = self->Lock(dst, dstFormat);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint8_t* src = nullptr;
    ZRN_VideoFormatInfo srcFormat;
    st = source->Lock(src, srcFormat);
    // The destination is already locked here, so it has to be unlocked before leaving.
    if (st != ZRN_STATUS_OK) {
        self->Unlock(dst);
        return ZRN_FAIL(st);
    }
    // Equal formats mean the same size and layout, so one block takes the row padding along too.
    if (dstFormat.Equals(srcFormat)) {
        std::memcpy(dst, src, static_cast<size_t>(dstFormat.GetBufferBytes()));
    } else if (dstFormat.m_sampleType == 0 && srcFormat.m_sampleType == 0 &&
               dstFormat.m_pixelType == srcFormat.m_pixelType && dstFormat.m_pixelType != ZRN_PF_PALETTIZED_RGB_4 &&
               dstFormat.m_pixelType != ZRN_PF_PALETTIZED_RGB_8) {
        // Pitches and heights may differ here, so each side passes its own. Palettized pictures
        // never come this way: they copy only between equal formats.
        ZRN_CopyPixelFormatPicture(dst, dstFormat.GetEffectivePitch(), dstFormat.m_height, src,
                                   srcFormat.GetEffectivePitch(), srcFormat.m_height, dstFormat.m_pixelType);
    } else {
        st = ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    }
    source->Unlock(src);
    self->Unlock(dst);
    return st;
}

}  // namespace

ZRN_Status ZRN_Texture::CopyFrom(int32_t x, int32_t y, int32_t width, int32_t height, ZRN_Texture* source,
                                 int32_t sourceX, int32_t sourceY) {
    return CopyWhole(this, x, y, width, height, source, sourceX, sourceY);
}

ZRN_Status ZRN_Texture::CopyFrom(int32_t x, int32_t y, int32_t width, int32_t height, ZRN_Surface* source,
                                 int32_t sourceX, int32_t sourceY) {
    return CopyWhole(this, x, y, width, height, source, sourceX, sourceY);
}
