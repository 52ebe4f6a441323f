#pragma once
#include <cstdint>
#include "core/BufferFixed.h"
#include "core/Color.h"
#include "core/CriticalSection.h"
#include "core/Rect.h"
#include "core/Status.h"

class ZRN_XmlReader;
class ZRN_XmlWriter;
struct TokenTableEntry;

// The in-memory raster of overlays: pictures of the image list, glyph atlases, bitmaps read from
// files and the locked memory of a texture. Eleven pixel formats, from one bit with a palette to
// planar YUV 4:2:0. The image owns its memory or works on memory a caller lends it (the palette
// may be lent apart). Memory layout: the palette (when the format has one and none is lent), then
// plane 0, plane 1 and plane 2, each ceil(height / vertical subsampling) rows of its stride.
//
// Pixel access works in ZRN_Color terms and never fails: coordinates are held inside the image,
// formats without access read 0 and ignore writes, colours missing from a palette are not written.
// Nothing here takes the lock; the users of an image guard it.
class ZRN_Image {
public:
    enum ZRN_ePixelFormat : int32_t {
        ZRN_PF_NONE = 0,
        ZRN_PF_MONOCHROME_1 = 1,      // 1 bit, leftmost pixel in the top bit; 2 palette entries
        ZRN_PF_INTENSITY_8 = 2,       // one byte of grey
        ZRN_PF_PALETTIZED_RGB_2 = 3,  // 2 bits, leftmost pixel in the low bits; 4 entries
        ZRN_PF_PALETTIZED_RGB_4 = 4,  // 4 bits, even x in the high nibble; 16 entries
        ZRN_PF_PALETTIZED_RGB_8 = 5,  // one index byte; 256 entries
        ZRN_PF_BGR_888 = 6,           // bytes B, G, R
        ZRN_PF_ABGR_8888 = 7,         // bytes A, B, G, R
        ZRN_PF_ARGB_8888 = 8,         // bytes B, G, R, A
        ZRN_PF_UYVY_422 = 9,          // stored only: no pixel access
        ZRN_PF_YUV_420_SEMI = 10,     // Y plane, interleaved U V plane (2 x 2), alpha plane
        ZRN_PF_NV12 = 11,             // Y plane, interleaved U V plane (2 x 2)
        ZRN_PF_COUNT = 12,
    };

    // The record of a scaled copy: destination area, source image and area, opacity 0-255.
    struct ZRN_ScaledBlit {
        int32_t dstX = 0;
        int32_t dstY = 0;
        int32_t dstW = 0;
        int32_t dstH = 0;
        const ZRN_Image* source = nullptr;
        int32_t srcX = 0;
        int32_t srcY = 0;
        int32_t srcW = 0;
        int32_t srcH = 0;
        int32_t opacity = 255;
    };

    ZRN_Image();
    virtual ~ZRN_Image();
    ZRN_Image(const ZRN_Image&) = delete;
    ZRN_Image& operator=(const ZRN_Image&) = delete;

    // Size, strides and format 0; owned memory released (a lent palette stays attached).
    virtual void Reset();
    // Becomes a copy of the other image (its first stride, palette and pixels) in memory of its own.
    virtual ZRN_Status CopyFrom(const ZRN_Image& other);
    // A new image of the same class holding a copy; null when that fails (logged).
    virtual ZRN_Image* Clone() const;
    // Makes an image of the size and format. Every plane's stride is the stride given, or the
    // plane's row bytes when it is 0; a stride given must hold every plane's row. With bits the
    // image works on that memory (not owned, at least GetTotalSize() bytes), otherwise on zeroed
    // memory of its own. paletteBits, when given, is a lent palette of the format's entries x 4
    // bytes. Negative sizes, unknown formats, short strides and images past 4 GiB give
    // ZRN_STATUS_INVALID_PARAMETER; a failed allocation its status.
    virtual ZRN_Status Create(int32_t width, int32_t height, int32_t format, int32_t stride = 0, void* bits = nullptr,
                              void* paletteBits = nullptr);
    // The rest of an "image" element (its start tag already read), up to its end tag.
    virtual ZRN_Status Read(ZRN_XmlReader& reader);
    // The whole "image" element: size, format, palette and one "scan" per row of plane 0.
    virtual ZRN_Status Write(ZRN_XmlWriter& writer) const;

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetStride(int32_t plane) const { return plane >= 0 && plane < 3 ? m_stride[plane] : 0; }
    int32_t GetPixelFormat() const { return m_pixelFormat; }
    // Start of a plane (null without memory or for a plane the format lacks).
    uint8_t* GetPlane(int32_t plane) const;
    // Palette entries of the format (0 without a palette).
    int32_t GetPaletteSize() const;
    uint32_t GetPaletteBytes() const;
    // The lent palette when attached, else the start of the memory; null without a palette.
    uint8_t* GetPaletteData() const;
    uint32_t GetTotalSize() const;
    ZRN_CriticalSection& GetLock() { return m_lock; }

    // Entry i as a colour; 0xFF000000 without a palette or for an index out of range.
    ZRN_Color GetPaletteEntry(int32_t index) const;
    void SetPaletteEntry(int32_t index, const ZRN_Color& color);
    // The first entry equal in all four channels, else -1.
    int32_t FindPaletteIndex(const ZRN_Color& color) const;

    ZRN_Color GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, const ZRN_Color& color);

    // Drawing between images, pixel by pixel; every write stays inside this image.
    void FillRect(const ZRN_Rect& rect, const ZRN_Color& color);
    void Fill(const ZRN_Color& color);
    // Copies the source's top-left min(widths) x min(heights) pixels to (x, y), each channel
    // scaled by opacity / 255; positions past the edges are held on the last column or row.
    ZRN_Status Blit(int32_t x, int32_t y, const ZRN_Image& source, int32_t opacity);
    // Copies with scaling through a 3 x 3 smoothing kernel.
    ZRN_Status BlitScaled(const ZRN_ScaledBlit& blit);
    // Swaps the rows of plane 0 top to bottom; ZRN_STATUS_INVALID_CALL for an empty image.
    ZRN_Status FlipVertical();

    // Bytes of a row of a plane for a width, rounded up to a multiple of the alignment when one is
    // given; 0 for planes the format lacks. Computed in 64 bits; 0 when it exceeds int32.
    static int32_t ComputeStride(int32_t width, int32_t format, int32_t plane, int32_t alignment = 0);
    static int32_t GetPlaneCount(int32_t format);
    static int32_t GetFormatPaletteSize(int32_t format);
    // 8, 16, 64 or 1024 for the palettized formats, else 0.
    static uint32_t GetFormatPaletteBytes(int32_t format);
    // The names of the formats as written in XML ("Monochrome_1" ...); unknown names read as 0.
    static const TokenTableEntry* GetFormatNameTable();
    // The largest width and height an image read from a file may have.
    static constexpr int32_t kMaxFileDimension = 32766;

protected:
    // The pixel pair of Y, U and V for a colour (studio-range BT.601).
    static void ColorToYuv(const ZRN_Color& color, uint8_t& y, uint8_t& u, uint8_t& v);
    bool HasPixels() const { return m_hasPixels; }
    // Create, with the choice to leave memory it reuses uncleared (for callers that overwrite it).
    ZRN_Status CreateImage(int32_t width, int32_t height, int32_t format, int32_t stride, void* bits, void* paletteBits,
                           bool clear);
    bool IsYuv() const { return m_pixelFormat == ZRN_PF_YUV_420_SEMI || m_pixelFormat == ZRN_PF_NV12; }
    // Writes Y (and alpha) at one pixel and the U, V pair of its 2 x 2 block, unclamped.
    void PutYuv(int32_t x, int32_t y, const ZRN_Color& color);
    // Scaled copy of a palettized source into a YUV image, straight from the palette.
    void BlitScaledYuv(const ZRN_ScaledBlit& blit);

private:
    bool HasPaletteInData() const;
    uint64_t PlaneBytes(int32_t plane) const;
    // The plane starts and the pixel flag after the size, format or memory changed.
    void UpdateLayout();

    ZRN_CriticalSection m_lock;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride[3] = {0, 0, 0};
    int32_t m_pixelFormat = ZRN_PF_NONE;
    ZRN_BufferFixed m_data;
    ZRN_BufferFixed m_palette;
    // Derived from the fields above by UpdateLayout, for the pixel paths.
    uint64_t m_planeOffset[3] = {0, 0, 0};
    int32_t m_planeCount = 0;
    bool m_hasPixels = false;
};
