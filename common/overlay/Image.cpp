/*
 * Stores a raster in one of several pixel formats and reads or writes it one pixel at a time as a
 * colour. A constant table indexed by format drives the size arithmetic: row bytes, plane rows and
 * palette bytes come from it. Creation checks the request, obtains or attaches memory, stores the
 * geometry and ends by rebuilding the cached plane offsets and the pixel flag. Pixel access relies
 * on that cache, so a change to size, stride, format, data or palette has to be followed by the
 * same rebuild. Copying goes through creation first, then moves the palette and the plane rows.
 */
#include "overlay/Image.h"
#include <cstring>
#include "core/LogSite.h"
#include "xml/Token.h"

ZRN_SOURCE_FILE();

namespace {

// Per format: bits per pixel of planes 0-2 (0 where the format has no such plane), horizontal
// and vertical subsampling of each plane, palette entries.
struct FormatRow {
    // Bits of one stored sample, after subsampling. An interleaved chroma plane counts a U, V pair
    // as one sample, hence 16.
    int32_t bits[3];
    // Subsampling factors are divisors, so planes a format lacks hold 1 and not 0.
    int32_t hsub[3];
    int32_t vsub[3];
    int32_t paletteEntries;
};

// Indexed directly by the format value, so the rows must stay in the order of the enum and a new
// format needs its row at the matching position.
const FormatRow kFormats[ZRN_Image::ZRN_PF_COUNT] = {
    {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, 0},     // none
    {{1, 0, 0}, {1, 1, 1}, {1, 1, 1}, 2},     // Monochrome_1
    {{8, 0, 0}, {1, 1, 1}, {1, 1, 1}, 0},     // Intensity_8
    {{2, 0, 0}, {1, 1, 1}, {1, 1, 1}, 4},     // Palettized_RGB_2
    {{4, 0, 0}, {1, 1, 1}, {1, 1, 1}, 16},    // Palettized_RGB_4
    {{8, 0, 0}, {1, 1, 1}, {1, 1, 1}, 256},   // Palettized_RGB_8
    {{24, 0, 0}, {1, 1, 1}, {1, 1, 1}, 0},    // BGR_888
    {{32, 0, 0}, {1, 1, 1}, {1, 1, 1}, 0},    // ABGR_8888
    {{32, 0, 0}, {1, 1, 1}, {1, 1, 1}, 0},    // ARGB_8888
    {{16, 0, 0}, {1, 1, 1}, {1, 1, 1}, 0},    // UYVY_422
    {{8, 16, 8}, {1, 2, 1}, {1, 2, 1}, 0},    // YUV 4:2:0 with alpha
    {{8, 16, 0}, {1, 2, 1}, {1, 2, 1}, 0},    // NV12
};

// The null name ends the table, so it has to stay last.
const TokenTableEntry kFormatNames[] = {
    {L"Monochrome_1", ZRN_Image::ZRN_PF_MONOCHROME_1, nullptr},
    {L"Intensity_8", ZRN_Image::ZRN_PF_INTENSITY_8, nullptr},
    {L"Palettized_RGB_2", ZRN_Image::ZRN_PF_PALETTIZED_RGB_2, nullptr},
    {L"Palettized_RGB_4", ZRN_Image::ZRN_PF_PALETTIZED_RGB_4, nullptr},
    {L"Palettized_RGB_8", ZRN_Image::ZRN_PF_PALETTIZED_RGB_8, nullptr},
    {L"BGR_888", ZRN_Image::ZRN_PF_BGR_888, nullptr},
    {L"ABGR_8888", ZRN_Image::ZRN_PF_ABGR_8888, nullptr},
    {L"ARGB_8888", ZRN_Image::ZRN_PF_ARGB_8888, nullptr},
    {L"UYVY_422", ZRN_Image::ZRN_PF_UYVY_422, nullptr},
    {L"ZRN_PF_YUV_420_SEMI", ZRN_Image::ZRN_PF_YUV_420_SEMI, nullptr},
    {L"NV12", ZRN_Image::ZRN_PF_NV12, nullptr},
    {nullptr, ZRN_Image::ZRN_PF_NONE, nullptr},
};

// Guards every index into kFormats that comes from a caller; negative values are refused as well.
bool IsKnownFormat(int32_t format) {
    return format >= 0 && format < ZRN_Image::ZRN_PF_COUNT;
}

// Rounds up so that an odd last row still has its chroma row: height 5 with subsampling 2 gives (5
// + 1) / 2 = 3. The format and plane are not checked here, so callers pass values already known to
// be valid.
int64_t Rows(int32_t height, int32_t format, int32_t plane) {
    const int64_t sub = kFormats[format].vsub[plane];
    return (int64_t(height) + sub - 1) / sub;
}

// Needs last >= 0. The pixel methods ensure it by testing m_hasPixels, which requires a positive
// width and height.
inline int32_t Clamp(int32_t value, int32_t last) {
    return value < 0 ? 0 : (value > last ? last : value);
}

// Needed after YUV decoding, where a plain cast would wrap an overbright 278 to 22 instead of
// holding it at 255.
inline uint8_t ClampByte(int32_t value) {
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// Four bytes in the order B, G, R, A, shared by palette entries and ARGB_8888 pixels. ToBgra is
// its inverse, so the two must change together.
ZRN_Color FromBgra(const uint8_t* p) {
    return ZRN_Color(p[2], p[1], p[0], p[3]);
}

void ToBgra(const ZRN_Color& color, uint8_t* p) {
    p[0] = static_cast<uint8_t>(color.GetBlue());
    p[1] = static_cast<uint8_t>(color.GetGreen());
    p[2] = static_cast<uint8_t>(color.GetRed());
    p[3] = static_cast<uint8_t>(color.GetAlpha());
}

}  // namespace

ZRN_Image::ZRN_Image() = default;

ZRN_Image::~ZRN_Image() = default;

// ---- Format table ----

int32_t ZRN_Image::ComputeStride(int32_t width, int32_t format, int32_t plane, int32_t alignment) {
    // Returns 0 for invalid input, for a plane the format lacks and for a result past int32, so
    // callers can't tell these apart from a width of 0 without looking at the width.
    if (!IsKnownFormat(format) || plane < 0 || plane > 2 || width < 0) return 0;
    const FormatRow& row = kFormats[format];
    if (row.bits[plane] == 0) return 0;
    // Samples are rounded up, then bits are rounded up to bytes. NV12 at width 5 has 3 chroma
    // samples of 16 bits, so plane 1 needs 6 bytes while plane 0 needs 5. Two-bit pixels at width
    // 5 take (10 + 7) / 8 = 2 bytes.
    const int64_t samples = (int64_t(width) + row.hsub[plane] - 1) / row.hsub[plane];
    int64_t bytes = (row.bits[plane] * samples + 7) / 8;
    // Rounds up to the next multiple: 15 bytes with alignment 4 become 18 / 4 * 4 = 16.
    if (alignment > 1) bytes = (bytes + alignment - 1) / alignment * alignment;
    return bytes > INT32_MAX ? 0 : static_cast<int32_t>(bytes);
}

int32_t ZRN_Image::GetPlaneCount(int32_t format) {
    if (!IsKnownFormat(format)) return 0;
    // Counts up to the first plane without bits, so the planes of a format must be filled in the
    // table without gaps.
    int32_t planes = 0;
    while (planes < 3 && kFormats[format].bits[planes] != 0) ++planes;
    return planes;
}

int32_t ZRN_Image::GetFormatPaletteSize(int32_t format) {
    return IsKnownFormat(format) ? kFormats[format].paletteEntries : 0;
}

uint32_t ZRN_Image::GetFormatPaletteBytes(int32_t format) {
    return static_cast<uint32_t>(GetFormatPaletteSize(format)) * 4u;
}

const TokenTableEntry* ZRN_Image::GetFormatNameTable() {
    return kFormatNames;
}

// ---- Storage ----

bool ZRN_Image::HasPaletteInData() const {
    // True when the palette takes up the front of m_data and therefore pushes plane 0 back. This
    // follows from the format alone when no palette is lent, even before there is memory.
    return GetFormatPaletteBytes(m_pixelFormat) > 0 && m_palette.GetData() == nullptr;
}

uint64_t ZRN_Image::PlaneBytes(int32_t plane) const {
    // A plane the format lacks counts as 0 bytes, which lets UpdateLayout run over all three
    // slots.
    if (plane < 0 || plane >= GetPlaneCount(m_pixelFormat)) return 0;
    return uint64_t(Rows(m_height, m_pixelFormat, plane)) * uint64_t(m_stride[plane]);
}

// Must run after the format, height, strides, data and palette are set, since it reads them all.
// An NV12 image of 6 x 4 with stride 6 gets plane 0 at 0 and plane 1 at 24, and ends at 36. An
// 8-bit palettized image with its palette in the data starts plane 0 at 1024.
void ZRN_Image::UpdateLayout() {
    m_planeCount = GetPlaneCount(m_pixelFormat);
    uint64_t offset = HasPaletteInData() ? GetFormatPaletteBytes(m_pixelFormat) : 0;
    for (int32_t p = 0; p < 3; ++p) {
        m_planeOffset[p] = offset;
        offset += PlaneBytes(p);
    }
    // This one flag stands for the checks that GetPixel and SetPixel would otherwise repeat for
    // each pixel.
    m_hasPixels = m_data.GetData() != nullptr && m_width > 0 && m_height > 0 && m_planeCount > 0;
}

// The layout is rebuilt last so that the cached offsets and the pixel flag don't describe the
// released memory.
void ZRN_Image::Reset() {
    m_width = 0;
    m_height = 0;
    m_stride[0] = m_stride[1] = m_stride[2] = 0;
    m_pixelFormat = ZRN_PF_NONE;
    m_data.Free();
    UpdateLayout();
}

ZRN_Status ZRN_Image::Create(int32_t width, int32_t height, int32_t format, int32_t stride, void* bits,
                             void* paletteBits) {
    // Asks for clearing, so reused memory doesn't show the previous picture.
    ZRN_Status status = CreateImage(width, height, format, stride, bits, paletteBits, true);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Image::CreateImage(int32_t width, int32_t height, int32_t format, int32_t stride, void* bits,
                                  void* paletteBits, bool clear) {
    // The parameter checks and the size computation come before any member is touched, so a
    // rejected request leaves the current image as it was.
    if (width < 0 || height < 0 || !IsKnownFormat(format) || stride < 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Image - Invalid image %d x %d, format %d, stride %d", width, height, format, stride);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    const int32_t planes = GetPlaneCount(format);
    int32_t strides[3] = {0, 0, 0};
    // Without a lent palette, the entries are part of the pixel memory, and of lent pixel memory
    // too, which then has to begin with them.
    uint64_t total = paletteBits ? 0 : GetFormatPaletteBytes(format);
    for (int32_t p = 0; p < planes; ++p) {
        const int32_t rowBytes = ComputeStride(width, format, p);
        // Row bytes of 0 at a positive width mean that the row overflowed int32. One given stride
        // serves all planes, so it must hold the widest: for NV12 at width 5, a stride of 5 is
        // refused because of the chroma row, and 6 is accepted.
        if ((rowBytes == 0 && width > 0) || (stride != 0 && stride < rowBytes)) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Image - Stride %d does not hold a row of %d pixels in plane %d", stride, width, p);
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        strides[p] = stride != 0 ? stride : rowBytes;
        total += uint64_t(Rows(height, format, p)) * uint64_t(strides[p]);
    }
    // Buffer sizes are 32-bit, so the sum is kept in 64 bits and tested before the narrowing cast
    // below.
    if (total > UINT32_MAX) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Image - Image of %d x %d in format %d is too large", width, height, format);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }

    // A palette left from the previous image would make HasPaletteInData answer false and move the
    // planes to the wrong offsets.
    m_palette.Free();
    // Palette memory passed for a format without a palette is ignored.
    if (paletteBits && GetFormatPaletteBytes(format) > 0) m_palette.Attach(paletteBits, GetFormatPaletteBytes(format));
    const uint32_t size = static_cast<uint32_t>(total);
    if (bits) {
        // Lent memory is neither cleared nor checked; its present contents become the picture.
        m_data.Attach(bits, size);
    } else if (m_data.IsOwner() && m_data.GetData() != nullptr && m_data.GetCapacity() == size) {
        if (clear) m_data.Fill(0);  // memory of the right size already: cleared in place
    } else {
        m_data.Free();
        ZRN_Status status = m_data.Resize(size);
        if (status != ZRN_STATUS_OK) {
            // The old memory is already gone here, so the old size and format must go too.
            Reset();
            return ZRN_FAIL(status);
        }
    }
    m_width = width;
    m_height = height;
    m_pixelFormat = format;
    for (int32_t p = 0; p < 3; ++p) m_stride[p] = strides[p];
    UpdateLayout();
    return ZRN_STATUS_OK;
}

// The copy gets a palette inside its own data even when the other image uses a lent one, because
// Create is called without palette memory. Copying an image onto itself must stop early, as Create
// would clear the pixels before they are read.
ZRN_Status ZRN_Image::CopyFrom(const ZRN_Image& other) {
    if (&other == this) return ZRN_STATUS_OK;
    // The other's first stride serves every plane when it holds each plane's row.
    int32_t stride = other.m_stride[0];
    for (int32_t p = 1; p < GetPlaneCount(other.m_pixelFormat); ++p) {
        // Create takes a single stride, so planes with differing strides, such as 5 and 6, fall
        // back to 0 and each plane gets its tight row size.
        if (other.m_stride[p] != stride) stride = 0;
    }
    ZRN_Status status = Create(other.m_width, other.m_height, other.m_pixelFormat, stride);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (GetPaletteBytes() > 0 && other.GetPaletteData() != nullptr) {
        std::memcpy(GetPaletteData(), other.GetPaletteData(), GetPaletteBytes());
    }
    // An image that has a size but no memory is copied as a cleared image of that size.
    if (other.m_data.GetData() == nullptr) return ZRN_STATUS_OK;
    for (int32_t p = 0; p < GetPlaneCount(m_pixelFormat); ++p) {
        const uint8_t* from = other.GetPlane(p);
        uint8_t* to = GetPlane(p);
        const int64_t rows = Rows(m_height, m_pixelFormat, p);
        // Rows may be padded differently on the two sides; the shorter stride keeps both the read
        // and the write inside their rows.
        const size_t bytes = static_cast<size_t>(m_stride[p] < other.m_stride[p] ? m_stride[p] : other.m_stride[p]);
        for (int64_t r = 0; r < rows && bytes > 0; ++r) {
            std::memcpy(to + r * m_stride[p], from + r * other.m_stride[p], bytes);
        }
    }
    return ZRN_STATUS_OK;
}

ZRN_Image* ZRN_Image::Clone() const {
    // The caller owns the result and must delete it. A failure in CopyFrom of whatever kind is
    // reported as a failed allocation.
    ZRN_Image* copy = new (std::nothrow) ZRN_Image();
    if (!copy) {
        ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        return nullptr;
    }
    if (copy->CopyFrom(*this) != ZRN_STATUS_OK) {
        delete copy;
        ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        return nullptr;
    }
    return copy;
}

uint8_t* ZRN_Image::GetPlane(int32_t plane) const {
    uint8_t* data = m_data.GetData();
    // Uses the cached plane count and offsets, so it is right only after UpdateLayout.
    if (!data || plane < 0 || plane >= m_planeCount) return nullptr;
    return data + m_planeOffset[plane];
}

int32_t ZRN_Image::GetPaletteSize() const {
    // Depends on the palette actually being there: a palettized format without memory gives 0,
    // unlike GetFormatPaletteSize.
    return GetPaletteData() ? GetFormatPaletteSize(m_pixelFormat) : 0;
}

uint32_t ZRN_Image::GetPaletteBytes() const {
    return static_cast<uint32_t>(GetPaletteSize()) * 4u;
}

uint8_t* ZRN_Image::GetPaletteData() const {
    if (GetFormatPaletteBytes(m_pixelFormat) == 0) return nullptr;
    // The palette sits at offset 0 of the data when none is lent, ahead of plane 0.
    return m_palette.GetData() ? m_palette.GetData() : m_data.GetData();
}

uint32_t ZRN_Image::GetTotalSize() const {
    // Computed from the geometry, not from the buffer, so it also gives the size that lent memory
    // must have. A total past 32 bits is held at the maximum.
    uint64_t total = HasPaletteInData() ? GetFormatPaletteBytes(m_pixelFormat) : 0;
    for (int32_t p = 0; p < GetPlaneCount(m_pixelFormat); ++p) total += PlaneBytes(p);
    return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

// ---- Palette ----

ZRN_Color ZRN_Image::GetPaletteEntry(int32_t index) const {
    const uint8_t* palette = GetPaletteData();
    if (!palette || index < 0 || index >= GetPaletteSize()) return ZRN_Color(0xFF000000u);
    return FromBgra(palette + 4 * index);
}

// Recolours all pixels that use this index without touching their stored values. With a lent
// palette the write lands in the lender's memory.
void ZRN_Image::SetPaletteEntry(int32_t index, const ZRN_Color& color) {
    uint8_t* palette = GetPaletteData();
    if (!palette || index < 0 || index >= GetPaletteSize()) return;
    ToBgra(color, palette + 4 * index);
}

// A linear search that SetPixel repeats for each palettized pixel. With duplicate entries the
// lowest index wins, and a colour that differs only in alpha is not found.
int32_t ZRN_Image::FindPaletteIndex(const ZRN_Color& color) const {
    const uint8_t* palette = GetPaletteData();
    if (!palette) return -1;
    const int32_t entries = GetPaletteSize();
    for (int32_t i = 0; i < entries; ++i) {
        if (FromBgra(palette + 4 * i) == color) return i;
    }
    return -1;
}

// ---- Pixels ----

void ZRN_Image::ColorToYuv(const ZRN_Color& color, uint8_t& y, uint8_t& u, uint8_t& v) {
    const int32_t r = static_cast<int32_t>(color.GetRed());
    const int32_t g = static_cast<int32_t>(color.GetGreen());
    const int32_t b = static_cast<int32_t>(color.GetBlue());
    // The coefficients are scaled by 256, and adding 128 rounds before the shift. White gives (220
    // * 255 + 128) >> 8 = 219, plus 16 = 235; black gives 16. With channels of 0-255, none of the
    // three results leaves the byte range.
    y = static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    u = static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    v = static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

void ZRN_Image::PutYuv(int32_t x, int32_t y, const ZRN_Color& color) {
    uint8_t luma, u, v;
    ColorToYuv(color, luma, u, v);
    const int64_t stride = m_stride[0];
    GetPlane(0)[y * stride + x] = luma;
    // Halving y and clearing the low bit of x finds the pair shared by a 2 x 2 block: pixel (5, 3)
    // uses row 1, bytes 4 and 5. The last pixel written in a block decides the chroma of all four.
    uint8_t* pair = GetPlane(1) + (y / 2) * stride + (x & ~1);
    pair[0] = u;
    pair[1] = v;
    if (m_pixelFormat == ZRN_PF_YUV_420_SEMI) GetPlane(2)[y * stride + x] = static_cast<uint8_t>(color.GetAlpha());
}

ZRN_Color ZRN_Image::GetPixel(int32_t x, int32_t y) const {
    if (!m_hasPixels) return ZRN_Color();
    x = Clamp(x, m_width - 1);
    y = Clamp(y, m_height - 1);
    // Clamping comes first, so this row and the column offsets below stay inside the plane.
    const uint8_t* row = m_data.GetData() + m_planeOffset[0] + int64_t(y) * m_stride[0];
    // A palettized image always has its palette, and its indexes never pass the last entry.
    const uint8_t* palette = m_palette.GetData() ? m_palette.GetData() : m_data.GetData();
    switch (m_pixelFormat) {
    case ZRN_PF_MONOCHROME_1:
        // Pixel 10 is in byte 1 at bit 7 - 2 = 5.
        return FromBgra(palette + 4 * ((row[x / 8] >> (7 - x % 8)) & 1));
    case ZRN_PF_INTENSITY_8:
        return ZRN_Color(row[x], row[x], row[x], 255);
    case ZRN_PF_PALETTIZED_RGB_2:
        // Here pixels fill a byte from the low end, opposite to the 1-bit and 4-bit formats: pixel
        // 5 is in byte 1, bits 2 and 3.
        return FromBgra(palette + 4 * ((row[x / 4] >> (2 * (x % 4))) & 3));
    case ZRN_PF_PALETTIZED_RGB_4:
        return FromBgra(palette + 4 * (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F));
    case ZRN_PF_PALETTIZED_RGB_8:
        return FromBgra(palette + 4 * row[x]);
    case ZRN_PF_BGR_888: {
        const uint8_t* p = row + 3 * int64_t(x);
        return ZRN_Color(p[2], p[1], p[0], 255);
    }
    case ZRN_PF_ABGR_8888: {
        const uint8_t* p = row + 4 * int64_t(x);
        return ZRN_Color(p[3], p[2], p[1], p[0]);
    }
    case ZRN_PF_ARGB_8888:
        return FromBgra(row + 4 * int64_t(x));
    case ZRN_PF_YUV_420_SEMI:
    case ZRN_PF_NV12: {
        const int64_t stride = m_stride[0];
        const uint8_t* pair = GetPlane(1) + (y / 2) * stride + (x & ~1);
        // Undoes the offsets of ColorToYuv. Luma 235 with neutral chroma gives c = 219 and (298 *
        // 219 + 128) >> 8 = 255. Stored values outside the studio range can pass 0 or 255, hence
        // the clamping.
        const int32_t c = row[x] - 16;
        const int32_t d = pair[0] - 128;
        const int32_t e = pair[1] - 128;
        const uint32_t alpha = m_pixelFormat == ZRN_PF_YUV_420_SEMI ? GetPlane(2)[y * stride + x] : 255u;
        return ZRN_Color(ClampByte((298 * c + 409 * e + 128) >> 8), ClampByte((298 * c - 100 * d - 208 * e + 128) >> 8),
                         ClampByte((298 * c + 516 * d + 128) >> 8), alpha);
    }
    default:
        return ZRN_Color();
    }
}

void ZRN_Image::SetPixel(int32_t x, int32_t y, const ZRN_Color& color) {
    if (!m_hasPixels) return;
    x = Clamp(x, m_width - 1);
    y = Clamp(y, m_height - 1);
    uint8_t* row = m_data.GetData() + m_planeOffset[0] + int64_t(y) * m_stride[0];
    switch (m_pixelFormat) {
    case ZRN_PF_MONOCHROME_1: {
        // Index -1 matches neither test below, so a colour that isn't in the palette leaves the
        // bit alone.
        const int32_t index = FindPaletteIndex(color);
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
        if (index == 0) row[x / 8] &= static_cast<uint8_t>(~bit);
        if (index == 1) row[x / 8] |= bit;
        break;
    }
    case ZRN_PF_INTENSITY_8:
        // A plain average of the channels, not a weighted luma: (200, 100, 0) becomes 100. Alpha
        // is dropped.
        row[x] = static_cast<uint8_t>((color.GetRed() + color.GetGreen() + color.GetBlue()) / 3);
        break;
    case ZRN_PF_PALETTIZED_RGB_2: {
        const int32_t index = FindPaletteIndex(color);
        if (index < 0) break;
        const int32_t shift = 2 * (x % 4);
        // The mask clears only this pixel's two bits: pixel 6 has shift 4 and mask 0x30, so its
        // three neighbours in the byte survive.
        row[x / 4] = static_cast<uint8_t>((row[x / 4] & ~(3 << shift)) | (index << shift));
        break;
    }
    case ZRN_PF_PALETTIZED_RGB_4: {
        const int32_t index = FindPaletteIndex(color);
        if (index < 0) break;
        uint8_t& byte = row[x / 2];
        // Each half of the byte belongs to a different pixel, so the other nibble is kept.
        byte = x % 2 == 0 ? static_cast<uint8_t>((byte & 0x0F) | (index << 4)) : static_cast<uint8_t>((byte & 0xF0) | index);
        break;
    }
    case ZRN_PF_PALETTIZED_RGB_8: {
        const int32_t index = FindPaletteIndex(color);
        if (index >= 0) row[x] = static_cast<uint8_t>(index);
        break;
    }
    case ZRN_PF_BGR_888: {
        uint8_t* p = row + 3 * int64_t(x);
        p[0] = static_cast<uint8_t>(color.GetBlue());
        p[1] = static_cast<uint8_t>(color.GetGreen());
        p[2] = static_cast<uint8_t>(color.GetRed());
        break;
    }
    case ZRN_PF_ABGR_8888: {
        uint8_t* p = row + 4 * int64_t(x);
        p[0] = static_cast<uint8_t>(color.GetAlpha());
        p[1] = static_cast<uint8_t>(color.GetBlue());
        p[2] = static_cast<uint8_t>(color.GetGreen());
        p[3] = static_cast<uint8_t>(color.GetRed());
        break;
    }
    case ZRN_PF_ARGB_8888:
        ToBgra(color, row + 4 * int64_t(x));
        break;
    case ZRN_PF_YUV_420_SEMI:
    case ZRN_PF_NV12:
        // PutYuv doesn't check its coordinates; the clamping above makes them valid.
        PutYuv(x, y, color);
        break;
    default:
        break;
    }
}
