/*
 * Converts a 4:2:0 picture to BGRA through libswscale into a buffer the object owns and reuses.
 * Convert first calls Prepare, which keeps the existing context and buffer while type, sizes and
 * filter stay the same and otherwise builds both anew, then scales the whole picture in one call.
 * The rows stay readable through GetRows until the next Convert overwrites or frees them.
 */
#include "platform/gfx/PictureConverter.h"
#include <new>
#include "core/LogSite.h"
#include "video/PixelFormat.h"
extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

ZRN_SOURCE_FILE();

namespace {
// Rows start on cache lines; the converter's SIMD steps may write a few pixels past a row's end
// (into the next row's start, or into the padding after the last).
constexpr int32_t kAlignment = 64;
constexpr int64_t kPadding = 256;
// Larger than any texture a driver takes.
constexpr int32_t kLargest = 16384;

// The one list of supported types: IsConvertible and Prepare both take AV_PIX_FMT_NONE as a
// refusal.
AVPixelFormat ToAvPixelFormat(int32_t pixelType) {
    switch (pixelType) {
    case ZRN_PF_YUV420P: return AV_PIX_FMT_YUV420P;
    case ZRN_PF_NV12: return AV_PIX_FMT_NV12;
    default: return AV_PIX_FMT_NONE;
    }
}
}  // namespace

ZRN_PictureConverter::~ZRN_PictureConverter() { sws_freeContext(m_context); }

bool ZRN_PictureConverter::IsConvertible(int32_t pixelType) { return ToAvPixelFormat(pixelType) != AV_PIX_FMT_NONE; }

// Setting up a context is costly, so it is done only when a parameter differs from the last
// successful call.
bool ZRN_PictureConverter::Prepare(int32_t pixelType, int32_t width, int32_t height, int32_t outWidth,
                                   int32_t outHeight, bool linear) {
    if (m_context && pixelType == m_pixelType && width == m_width && height == m_height && outWidth == m_outWidth &&
        outHeight == m_outHeight && linear == m_linear)
        return true;
    // The old state goes before the new parameters are checked, so after a failure m_context is
    // null and the next call tries again instead of matching stale values. sws_freeContext accepts
    // null.
    sws_freeContext(m_context);
    m_context = nullptr;
    m_storage.reset();
    m_rows = nullptr;
    m_pixelType = m_width = m_height = m_outWidth = m_outHeight = m_pitch = 0;
    const AVPixelFormat source = ToAvPixelFormat(pixelType);
    if (source == AV_PIX_FMT_NONE || width <= 0 || height <= 0 || width > kLargest || height > kLargest ||
        outWidth <= 0 || outHeight <= 0 || outWidth > kLargest || outHeight > kLargest) {
        ZRN_LOG(ZRN_LOG_ERROR, L"OpenGL - A picture of type %d and %d x %d pixels cannot be converted to RGB at %d x %d",
                pixelType, width, height, outWidth, outHeight);
        return false;
    }
    // Rounds the row up to a multiple of 64 bytes: 100 pixels take 400 bytes, and (400 + 63) / 64
    // * 64 gives 448. With widths up to kLargest this fits 32 bits.
    const int32_t pitch = (outWidth * 4 + kAlignment - 1) / kAlignment * kAlignment;
    std::unique_ptr<uint8_t[]> storage(new (std::nothrow) uint8_t[int64_t(pitch) * outHeight + kAlignment + kPadding]);
    if (!storage) {
        ZRN_LOG(ZRN_LOG_ERROR, L"OpenGL - No memory for converting a picture to RGB at %d x %d pixels", outWidth,
                outHeight);
        return false;
    }
    // At the same size the converter takes its unscaled path whatever the filter. Studio range
    // in; RGB is always full range.
    SwsContext* context = sws_alloc_context();
    if (context) {
        // Options have to be set before sws_init_context, which builds the scaler from them.
        av_opt_set_int(context, "srcw", width, 0);
        av_opt_set_int(context, "srch", height, 0);
        av_opt_set_int(context, "src_format", source, 0);
        av_opt_set_int(context, "dstw", outWidth, 0);
        av_opt_set_int(context, "dsth", outHeight, 0);
        av_opt_set_int(context, "dst_format", AV_PIX_FMT_BGRA, 0);
        av_opt_set_int(context, "sws_flags", linear ? SWS_FAST_BILINEAR : SWS_POINT, 0);
        av_opt_set_int(context, "src_range", 0, 0);
        if (sws_init_context(context, nullptr, nullptr) < 0) {
            sws_freeContext(context);
            context = nullptr;
        }
    }
    if (!context) {
        ZRN_LOG(ZRN_LOG_ERROR, L"OpenGL - The converter from type %d to RGB could not be set up for %d x %d pixels",
                pixelType, outWidth, outHeight);
        return false;
    }
    // Moves the start up to the next 64-byte boundary: with raw % 64 = 16 the offset is 48. The
    // outer modulo turns 64 into 0 for an address already aligned. The extra kAlignment bytes in
    // the block make room for this shift.
    const uintptr_t raw = reinterpret_cast<uintptr_t>(storage.get());
    m_rows = storage.get() + (kAlignment - raw % kAlignment) % kAlignment;
    // Members are filled only once everything has succeeded. Moving the unique_ptr leaves the
    // block where it is, so m_rows stays valid.
    m_storage = std::move(storage);
    m_context = context;
    m_pixelType = pixelType;
    m_width = width;
    m_height = height;
    m_outWidth = outWidth;
    m_outHeight = outHeight;
    m_linear = linear;
    m_pitch = pitch;
    return true;
}

bool ZRN_PictureConverter::Convert(int32_t pixelType, int32_t width, int32_t height, const uint8_t* const planes[3],
                                   const int32_t pitches[3], int32_t outWidth, int32_t outHeight, bool linear) {
    if (!Prepare(pixelType, width, height, outWidth, outHeight, linear)) return false;
    // NV12 has its chroma in one plane, so planes[2] is not looked at for it.
    const int planeCount = pixelType == ZRN_PF_NV12 ? 2 : 3;
    const uint8_t* source[4] = {};
    int sourcePitches[4] = {};
    for (int i = 0; i < planeCount; ++i) {
        if (!planes[i] || pitches[i] <= 0) {
            ZRN_LOG(ZRN_LOG_ERROR, L"OpenGL - Plane %d of a picture to convert to RGB is missing", i);
            return false;
        }
        source[i] = planes[i];
        sourcePitches[i] = pitches[i];
    }
    uint8_t* const destination[4] = {m_rows, nullptr, nullptr, nullptr};
    const int destinationPitches[4] = {m_pitch, 0, 0, 0};
    // sws_scale returns the number of rows written, so anything but the full output height counts
    // as failure. m_rows stays set even then, so callers must go by the result and not by GetRows.
    if (sws_scale(m_context, source, sourcePitches, 0, height, destination, destinationPitches) != outHeight) {
        ZRN_LOG(ZRN_LOG_ERROR, L"OpenGL - A picture of %d x %d pixels could not be converted to RGB", width, height);
        return false;
    }
    return true;
}
