// Drawing between images: fills, copies with an opacity, scaled copies through a small smoothing
// kernel, and the row flip. Everything goes pixel by pixel through GetPixel and SetPixel, so any
// pair of formats works; YUV destinations fed from 8-bit palettized sources convert straight from
// the palette.
#include <algorithm>
#include <cstring>
#include "core/BufferFixed.h"
#include "core/LogSite.h"
#include "overlay/Image.h"

ZRN_SOURCE_FILE();

namespace {

// The smoothing kernel of scaled copies: centre 60, edge neighbours 10, corners 0.
const int32_t kKernel[3][3] = {{0, 10, 0}, {10, 60, 10}, {0, 10, 0}};

// Keeps the later unsigned casts and the scaling within 0-255.
int32_t ClampOpacity(int32_t opacity) {
    return opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity);
}

// A position computed in 64 bits, held in the range SetPixel then clamps from.
int32_t Position(int64_t value) {
    // A plain cast of a sum past int32 could wrap to the opposite side; saturating keeps it beyond
    // the same edge, where SetPixel clamps it.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The kernel-weighted colour around (cx, cy) of the source, counting only the pixels inside the
// w x h area at the source's top left. Channels: red, green, blue, alpha.
void Smooth(const ZRN_Image& source, int64_t cx, int64_t cy, int64_t w, int64_t h, uint32_t channels[4]) {
    // The weights add up to at most 100, so a channel sum reaches 25500 at most and fits easily.
    uint32_t sum[4] = {0, 0, 0, 0};
    uint32_t weights = 0;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t weight = kKernel[dy + 1][dx + 1];
            const int64_t sx = cx + dx;
            const int64_t sy = cy + dy;
            // Neighbours outside the area are left out instead of being read, since GetPixel would
            // clamp them and count edge pixels again. The area can be smaller than the source, so
            // this also keeps pixels beyond it from bleeding in.
            if (weight == 0 || sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            const ZRN_Color c = source.GetPixel(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
            sum[0] += c.GetRed() * weight;
            sum[1] += c.GetGreen() * weight;
            sum[2] += c.GetBlue() * weight;
            sum[3] += c.GetAlpha() * weight;
            weights += static_cast<uint32_t>(weight);
        }
    }
    // Dividing by the weights actually used keeps borders from darkening: a corner pixel has 60 +
    // 10 + 10 = 80. When nothing was counted, as with an empty area, the divisor 1 avoids a
    // division by zero and the channels come out 0.
    if (weights == 0) weights = 1;
    for (int i = 0; i < 4; ++i) channels[i] = sum[i] / weights;
}

}  // namespace

void ZRN_Image::FillRect(const ZRN_Rect& rect, const ZRN_Color& color) {
    // The rectangle is cut to the image, with right and bottom exclusive. Without the cut,
    // SetPixel would clamp outside positions and paint the edge pixels, and the YUV path would
    // write outside its rows.
    const int32_t left = std::max(rect.m_left, 0);
    const int32_t top = std::max(rect.m_top, 0);
    const int32_t right = std::min(rect.m_right, m_width);
    const int32_t bottom = std::min(rect.m_bottom, m_height);
    if (!HasPixels() || left >= right || top >= bottom) return;
    if (!IsYuv()) {
        for (int32_t y = top; y < bottom; ++y) {
            for (int32_t x = left; x < right; ++x) SetPixel(x, y, color);
        }
        return;
    }
    uint8_t luma, u, v;
    // One conversion serves the whole area, and the planes are then filled directly instead of
    // converting again for each pixel.
    ColorToYuv(color, luma, u, v);
    const int64_t stride = m_stride[0];
    uint8_t* plane0 = GetPlane(0);
    uint8_t* plane1 = GetPlane(1);
    uint8_t* alpha = m_pixelFormat == ZRN_PF_YUV_420_SEMI ? GetPlane(2) : nullptr;
    for (int32_t y = top; y < bottom; ++y) {
        std::memset(plane0 + y * stride + left, luma, static_cast<size_t>(right - left));
        if (alpha) std::memset(alpha + y * stride + left, static_cast<int>(color.GetAlpha()), static_cast<size_t>(right - left));
    }
    // Covers each 2 x 2 block the rectangle touches: rows 1 to 3 give chroma rows 0 and 1, and
    // columns 3 to 5 give pairs at 2 and 4. Pixels outside the rectangle that share such a block
    // take on its chroma too.
    for (int32_t y = top / 2; y <= (bottom - 1) / 2; ++y) {
        for (int32_t x = left & ~1; x < right; x += 2) {
            plane1[y * stride + x] = u;
            plane1[y * stride + x + 1] = v;
        }
    }
}

void ZRN_Image::Fill(const ZRN_Color& color) {
    // An empty image gives an empty rectangle, which FillRect ignores.
    FillRect(ZRN_Rect(0, 0, m_width, m_height), color);
}

ZRN_Status ZRN_Image::Blit(int32_t x, int32_t y, const ZRN_Image& source, int32_t opacity) {
    opacity = ClampOpacity(opacity);
    // Drawing onto an empty image counts as success and does nothing.
    if (!HasPixels()) return ZRN_STATUS_OK;
    if (IsYuv() && source.GetPixelFormat() == ZRN_PF_PALETTIZED_RGB_8) {
        if (!source.HasPixels()) return ZRN_STATUS_OK;
        // Straight from the palette; pixels outside this image are not written.
        for (int32_t i = 0; i < source.GetHeight(); ++i) {
            // Added in 64 bits, so a large position can't overflow before it is compared with the
            // height.
            const int64_t dy = int64_t(y) + i;
            // PutYuv writes unclamped, so this test and the one on the column are what keep the
            // writes inside the image. The whole source is walked, so a negative position shows
            // its right or lower part.
            if (dy < 0 || dy >= m_height) continue;
            const uint8_t* indexes = source.GetPlane(0) + int64_t(i) * source.GetStride(0);
            for (int32_t j = 0; j < source.GetWidth(); ++j) {
                const int64_t dx = int64_t(x) + j;
                if (dx < 0 || dx >= m_width) continue;
                PutYuv(static_cast<int32_t>(dx), static_cast<int32_t>(dy), source.GetPaletteEntry(indexes[j]));
            }
        }
        return ZRN_STATUS_OK;
    }
    // The copied size doesn't take x and y into account. In an image 10 wide, 8 columns placed at
    // x = 5 send source columns 4 to 7 all to column 9, where the last one remains.
    const int32_t w = std::min(m_width, source.GetWidth());
    const int32_t h = std::min(m_height, source.GetHeight());
    for (int32_t i = 0; i < h; ++i) {
        for (int32_t j = 0; j < w; ++j) {
            ZRN_Color color = source.GetPixel(j, i);
            // Full opacity skips the scaling, which would not change the colour.
            if (opacity != 255) color = color.Scale(static_cast<uint32_t>(opacity), 255);
            SetPixel(Position(int64_t(x) + j), Position(int64_t(y) + i), color);
        }
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Image::BlitScaled(const ZRN_ScaledBlit& blit) {
    if (!blit.source) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const ZRN_Image& source = *blit.source;
    const int32_t opacity = ClampOpacity(blit.opacity);
    // An unscaled copy between origins goes to Blit, which takes pixels as they are; the kernel
    // would blur them.
    if (blit.dstX == 0 && blit.dstY == 0 && blit.srcX == 0 && blit.srcY == 0 && blit.srcW == blit.dstW &&
        blit.srcH == blit.dstH) {
        return Blit(0, 0, source, opacity);
    }
    // The helper relies on the null test above and on this image being YUV.
    if (IsYuv() && source.GetPixelFormat() == ZRN_PF_PALETTIZED_RGB_8) {
        BlitScaledYuv(blit);
        return ZRN_STATUS_OK;
    }
    // Limits the area to pixels the source has. An empty area isn't an error: Smooth then returns
    // 0 in all channels.
    const int64_t sw = std::min(blit.srcW, source.GetWidth());
    const int64_t sh = std::min(blit.srcH, source.GetHeight());
    const int64_t dw = std::min(blit.dstW, m_width);
    const int64_t dh = std::min(blit.dstH, m_height);
    // Also protects the divisions by dw and dh in the loop.
    if (!HasPixels() || dw <= 0 || dh <= 0) return ZRN_STATUS_OK;
    for (int64_t i = 0; i < dh; ++i) {
        for (int64_t j = 0; j < dw; ++j) {
            uint32_t c[4];
            // Maps each destination position to the source by integer division: with sw = 4 and dw
            // = 8, columns 0 to 7 read 0, 0, 1, 1, 2, 2, 3, 3. The 64-bit operands keep the
            // product from overflowing.
            Smooth(source, j * sw / dw, i * sh / dh, sw, sh, c);
            ZRN_Color color(c[0], c[1], c[2], c[3]);
            if (opacity != 255) color = color.Scale(static_cast<uint32_t>(opacity), 255);
            SetPixel(Position(blit.dstX + j), Position(blit.dstY + i), color);
        }
    }
    return ZRN_STATUS_OK;
}

// Reached from BlitScaled, which has checked the source pointer and both formats; none of that is
// tested again here.
void ZRN_Image::BlitScaledYuv(const ZRN_ScaledBlit& blit) {
    const ZRN_Image& source = *blit.source;
    const uint32_t opacity = static_cast<uint32_t>(ClampOpacity(blit.opacity));
    const int64_t sw = std::min(blit.srcW, source.GetWidth());
    const int64_t sh = std::min(blit.srcH, source.GetHeight());
    const int64_t dw = std::min(blit.dstW, m_width);
    const int64_t dh = std::min(blit.dstH, m_height);
    if (!HasPixels() || dw <= 0 || dh <= 0) return;
    for (int64_t i = 0; i < dh; ++i) {
        for (int64_t j = 0; j < dw; ++j) {
            uint32_t c[4];
            Smooth(source, j * sw / dw, i * sh / dh, sw, sh, c);
            const ZRN_Color color((c[0] * opacity) >> 8, (c[1] * opacity) >> 8, (c[2] * opacity) >> 8,
                                  (c[3] * opacity) >> 8);
            // PutYuv doesn't clamp, so positions are held on the image's edge here, as SetPixel
            // does in the general path. HasPixels makes both upper limits at least 0.
            const int32_t x = static_cast<int32_t>(std::clamp<int64_t>(blit.dstX + j, 0, m_width - 1));
            const int32_t y = static_cast<int32_t>(std::clamp<int64_t>(blit.dstY + i, 0, m_height - 1));
            PutYuv(x, y, color);
        }
    }
}

ZRN_Status ZRN_Image::FlipVertical() {
    // A missing plane, an empty row or no rows means there is nothing to swap, and this is
    // reported as a wrong call.
    if (m_stride[0] == 0 || m_height == 0 || !GetPlane(0)) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    const size_t stride = static_cast<size_t>(m_stride[0]);
    ZRN_BufferFixed work;
    // Allocated before any row moves, so a failed allocation leaves the picture unchanged.
    ZRN_Status status = work.Resize(static_cast<uint32_t>(stride));
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    uint8_t* plane = GetPlane(0);
    // The two ends move towards each other until they meet: with 5 rows, 0 swaps with 4 and 1 with
    // 3, while row 2 stays. Whole strides are exchanged, so row padding moves along with the
    // pixels.
    for (int64_t top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = plane + top * int64_t(stride);
        uint8_t* b = plane + bottom * int64_t(stride);
        std::memcpy(work.GetData(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, work.GetData(), stride);
    }
    return ZRN_STATUS_OK;
}
