/*
 * Describes the pixel types in one constant table and does the arithmetic on their memory layout:
 * names, pitch, picture size, copying and filling. The functions share no changing state, but they
 * must agree on one layout: a first plane of pitch times rows bytes, with the chroma of 4:2:0
 * types directly behind it and odd sizes rounded up. A change to the plane order or rounding in
 * one of them has to be made in the size, copy and fill functions alike.
 */
#include "video/PixelFormat.h"
#include <cstring>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

// The bits describe a pixel in the first plane, because the pitch is derived from them. The 4:2:0
// types therefore carry 8, and their chroma is added by the picture size.
struct PixelFormatRow {
    int32_t bits;
    const wchar_t* name;
    const wchar_t* logName;
};

// Indexed by the enum value, so the order must follow ZRN_ePixelFormat. Row 0 is a placeholder
// that IsKnown keeps from being read.
const PixelFormatRow kRows[ZRN_PF_COUNT] = {
    {1, L"", L""},
    {1, L"Monochrome_1", L"Monochrome_1"},
    {8, L"Intensity_8", L"Intensity_8"},
    {2, L"Palettized_RGB_2", L"Palettized_RGB_2"},
    {4, L"Palettized_RGB_4", L"Palettized_RGB_4"},
    {8, L"Palettized_RGB_8", L"Palettized_RGB_8"},
    {24, L"BGR_888", L"BGR 888"},
    {32, L"ABGR_8888", L"ABGR 8888"},
    {32, L"ARGB_8888", L"ARGB 8888"},
    {16, L"UYVY_422", L"UYVY_422"},
    {8, L"ZRN_PF_YUV_420_SEMI", L"ZRN_PF_YUV_420_SEMI"},
    {8, L"NV12", L"NV12"},
    {8, L"YUV420P", L"YUV420P"},
    {16, L"RGB_565", L"RGB 565"},
};

bool IsKnown(int32_t pixelType) { return pixelType >= 1 && pixelType < ZRN_PF_COUNT; }

}  // namespace

int32_t ZRN_GetPixelFormatBits(int32_t pixelType) {
    if (!IsKnown(pixelType)) {
        ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        // Not 0, because callers divide by the result, as the ZRN_SurfaceMemory constructor does.
        return 1;
    }
    return kRows[pixelType].bits;
}

const wchar_t* ZRN_GetPixelFormatName(int32_t pixelType) {
    return IsKnown(pixelType) ? kRows[pixelType].name : L"";
}

const wchar_t* ZRN_GetPixelFormatLogName(int32_t pixelType) {
    return IsKnown(pixelType) ? kRows[pixelType].logName : L"";
}

uint64_t ZRN_GetPixelFormatPictureBytes(int32_t pixelType, int32_t pitch, int32_t height) {
    if (!IsKnown(pixelType) || pitch <= 0 || height <= 0) return 0;
    const uint64_t p = static_cast<uint64_t>(pitch);
    const uint64_t h = static_cast<uint64_t>(height);
    // An odd last row still needs a chroma row, so 5 rows have 3. A YUV420P picture with pitch 32
    // and 5 rows takes 160 + 2 * 16 * 3 = 256 bytes.
    const uint64_t halfRows = (h + 1) / 2;
    switch (pixelType) {
    case ZRN_PF_YUV420P:
        // Luma, then the two chroma planes (V before U) at half pitch and half height.
        return p * h + 2 * ((p + 1) / 2) * halfRows;
    case ZRN_PF_NV12:
    case ZRN_PF_YUV_420_SEMI:
        // Luma, then one plane of interleaved chroma pairs at the same pitch and half height.
        return p * h + p * halfRows;
    default:
        return p * h;
    }
}

int32_t ZRN_GetPixelFormatDefaultPitch(int32_t pixelType, int32_t width) {
    if (!IsKnown(pixelType) || width <= 0) return 0;
    const int64_t bits = kRows[pixelType].bits;
    // Bits round up to whole bytes: 5 pixels of 4 bits are 20 bits and take 3 bytes.
    int64_t bytes = (static_cast<int64_t>(width) * bits + 7) / 8;
    // Planar 4:2:0 keeps its half-pitch chroma rows aligned too; 24-bit rows stay whole pixels.
    const int64_t alignment = pixelType == ZRN_PF_YUV420P ? 32 : pixelType == ZRN_PF_BGR_888 ? 48 : 16;
    // A width of 100 gives 112 for NV12, 128 for YUV420P (chroma rows of 64) and 336 for BGR_888,
    // which is 112 whole pixels; 48 is a multiple of both 16 and 3.
    bytes = (bytes + alignment - 1) / alignment * alignment;
    if (bytes > 0x7FFFFFFF) return 0;
    return static_cast<int32_t>(bytes);
}

namespace {

// Copies the shorter of the two pitches per row; when the destination's is longer, the rest of its
// row keeps its old content.
void CopyPlane(uint8_t* dst, int64_t dstPitch, const uint8_t* src, int64_t srcPitch, int64_t rows) {
    const int64_t bytes = dstPitch < srcPitch ? dstPitch : srcPitch;
    for (int64_t r = 0; r < rows; ++r) std::memcpy(dst + r * dstPitch, src + r * srcPitch, static_cast<size_t>(bytes));
}

}  // namespace

void ZRN_CopyPixelFormatPicture(uint8_t* destination, int32_t destinationPitch, int32_t destinationRows,
                                const uint8_t* source, int32_t sourcePitch, int32_t sourceRows, int32_t pixelType) {
    if (!destination || !source || destinationPitch <= 0 || sourcePitch <= 0) return;
    const int64_t rows = destinationRows < sourceRows ? destinationRows : sourceRows;
    if (rows <= 0) return;
    CopyPlane(destination, destinationPitch, source, sourcePitch, rows);
    // Chroma starts behind all rows of each buffer, not behind the rows copied. From 1088 rows to
    // 1080, the source offset counts 1088 rows and the destination offset 1080.
    const uint8_t* src = source + static_cast<int64_t>(sourcePitch) * sourceRows;
    uint8_t* dst = destination + static_cast<int64_t>(destinationPitch) * destinationRows;
    const int64_t halfRows = (rows + 1) / 2;
    if (pixelType == ZRN_PF_YUV420P) {
        const int64_t dstHalf = (destinationPitch + 1) / 2, srcHalf = (sourcePitch + 1) / 2;
        // The second chroma plane is found the same way, from each buffer's own half pitch and
        // half row count.
        const int64_t dstPlane = dstHalf * ((destinationRows + 1) / 2), srcPlane = srcHalf * ((sourceRows + 1) / 2);
        CopyPlane(dst, dstHalf, src, srcHalf, halfRows);
        CopyPlane(dst + dstPlane, dstHalf, src + srcPlane, srcHalf, halfRows);
    } else if (pixelType == ZRN_PF_NV12 || pixelType == ZRN_PF_YUV_420_SEMI) {
        CopyPlane(dst, destinationPitch, src, sourcePitch, halfRows);
    }
}

namespace {

uint8_t Clamp8(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

void ZRN_FillPixelFormatPicture(uint8_t* bits, int32_t pitch, int32_t rows, int32_t width, int32_t height,
                                int32_t pixelType, uint32_t colorValue) {
    if (!bits || pitch <= 0 || width <= 0 || height <= 0) return;
    // More rows than the first plane holds would run into the chroma behind it.
    if (height > rows) height = rows;
    const int r = colorValue & 0xFF, g = (colorValue >> 8) & 0xFF, b = (colorValue >> 16) & 0xFF, a = colorValue >> 24;
    // Coefficients are scaled by 256, and 128 rounds before the shift. White gives (220 * 255 +
    // 128) >> 8 = 219, plus 16 is 235; its chroma terms cancel out, which leaves 128.
    const uint8_t y = Clamp8(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    const uint8_t u = Clamp8(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    const uint8_t v = Clamp8(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    const int64_t p = pitch;
    // Repeats a group of bytes along each row and leaves the padding up to the pitch untouched. A
    // group may cover more than one pixel, so the last argument counts groups.
    auto fillRows = [&](uint8_t* base, int64_t rowPitch, int64_t count, const uint8_t* pixel, int bytes, int64_t pixels) {
        for (int64_t row = 0; row < count; ++row) {
            uint8_t* out = base + row * rowPitch;
            for (int64_t x = 0; x < pixels; ++x)
                for (int i = 0; i < bytes; ++i) *out++ = pixel[i];
        }
    };
    switch (pixelType) {
    case ZRN_PF_ARGB_8888: {
        // Bytes go in ascending address order: the type is named from the top byte of a
        // little-endian word, so blue comes first.
        const uint8_t px[4] = {uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
        fillRows(bits, p, height, px, 4, width);
        break;
    }
    case ZRN_PF_ABGR_8888: {
        const uint8_t px[4] = {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
        fillRows(bits, p, height, px, 4, width);
        break;
    }
    case ZRN_PF_BGR_888: {
        const uint8_t px[3] = {uint8_t(b), uint8_t(g), uint8_t(r)};
        fillRows(bits, p, height, px, 3, width);
        break;
    }
    case ZRN_PF_RGB_565: {
        // Keeps the top 5, 6 and 5 bits. Pure red becomes 0xF800, stored low byte first as 00 F8.
        const uint16_t w = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        const uint8_t px[2] = {uint8_t(w & 0xFF), uint8_t(w >> 8)};
        fillRows(bits, p, height, px, 2, width);
        break;
    }
    case ZRN_PF_INTENSITY_8: {
        fillRows(bits, p, height, &y, 1, width);
        break;
    }
    case ZRN_PF_UYVY_422: {
        const uint8_t px[4] = {u, y, v, y};
        // One group holds two pixels that share their chroma, so a width of 5 takes 3 groups.
        fillRows(bits, p, height, px, 4, (width + 1) / 2);
        break;
    }
    case ZRN_PF_YUV420P: {
        fillRows(bits, p, height, &y, 1, width);
        const int64_t half = (p + 1) / 2, halfRows = (rows + 1) / 2;
        // The planes are placed by rows, the buffer's row count, even when fewer are filled. With
        // pitch 32 and 8 rows, V starts at 256 and U at 256 + 16 * 4 = 320.
        uint8_t* vPlane = bits + p * rows;
        fillRows(vPlane, half, (height + 1) / 2, &v, 1, (width + 1) / 2);
        fillRows(vPlane + half * halfRows, half, (height + 1) / 2, &u, 1, (width + 1) / 2);
        break;
    }
    case ZRN_PF_NV12:
    case ZRN_PF_YUV_420_SEMI: {
        fillRows(bits, p, height, &y, 1, width);
        const uint8_t px[2] = {u, v};
        // The chroma plane keeps the full pitch, since each pair of bytes serves two columns.
        fillRows(bits + p * rows, p, (height + 1) / 2, px, 2, (width + 1) / 2);
        break;
    }
    // Monochrome and palettized pictures are left unchanged.
    default:
        break;
    }
}
