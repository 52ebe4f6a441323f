// The "image" element: width, height, pixel format, the palette and one "scan" per row of plane 0,
// bytes as upper-case hexadecimal pairs.
#include <cstdint>
#include <cstring>
#include <vector>
#include "core/LogSite.h"
#include "overlay/Image.h"
#include "xml/TokenImage.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

// Converts an image to and from its XML form. Writing streams the header values, the palette and
// the rows straight from the image's memory. Reading works in two stages: the children are
// gathered into local variables and checked as they arrive, and the image's own memory is
// requested only after the closing tag, when size, format, palette and row count have been found
// to agree. The first scan is the turning point, since it fixes the row length and from then on
// size and format may no longer change.
ZRN_SOURCE_FILE();

namespace {
// Rows of the image token table.
enum : int32_t {
    ID_IMAGE = 0,
    ID_WIDTH = 1,
    ID_HEIGHT = 2,
    ID_PIXELFORMAT = 3,
    ID_COLORKEY = 4,
    ID_PALETTE = 5,
    ID_SCAN = 6,
};

// The lower bound depends on the caller: 1 for an image with rows, 0 for the width of an image
// without scans.
bool IsFileDimension(int32_t value, int32_t smallest) {
    return value >= smallest && value <= ZRN_Image::kMaxFileDimension;
}

// Only plane 0 travels in XML, so formats with more planes cannot be carried.
bool IsFileFormat(int32_t format) {
    // Both ends are exclusive, so this relies on the numeric order of the format enum: a new
    // single-plane format has to be numbered below ZRN_PF_YUV_420_SEMI to be accepted.
    return format > ZRN_Image::ZRN_PF_NONE && format < ZRN_Image::ZRN_PF_YUV_420_SEMI;
}
}  // namespace

ZRN_Status ZRN_Image::Write(ZRN_XmlWriter& writer) const {
    ZRN_TokenImage token;
    token.SetIdentifier(ID_IMAGE).WriteStart(writer);
    token.SetValueInt32(ID_WIDTH, m_width).Write(writer);
    token.SetValueInt32(ID_HEIGHT, m_height).Write(writer);
    token.SetValueEnum(ID_PIXELFORMAT, m_pixelFormat, GetFormatNameTable()).Write(writer);
    // Formats without a palette write no palette element, which is what Read expects, as it
    // compares the palette length with the format's own.
    if (GetFormatPaletteBytes(m_pixelFormat) > 0 && GetPaletteData()) {
        token.SetValueHex(ID_PALETTE, GetPaletteData(), GetPaletteBytes()).Write(writer);
    }
    const uint8_t* plane = GetPlane(0);
    for (int32_t row = 0; plane && row < m_height; ++row) {
        // A scan carries the full stride, including any padding, because Read takes the stride
        // from the scan's length. The offset is computed in 64 bits: with a stride of 1920, row 2
        // starts at byte 3840. Without a plane no scan is written.
        token.SetValueHex(ID_SCAN, plane + int64_t(row) * m_stride[0], static_cast<uint32_t>(m_stride[0])).Write(writer);
    }
    ZRN_Status status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Image::Read(ZRN_XmlReader& reader) {
    // The old content goes first, so a failure before Create leaves a reset image and not a
    // mixture of old and new.
    Reset();
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = ZRN_PF_NONE;
    std::vector<uint8_t> palette;
    // The rows as they come: the image is made only once all of them are there, so the memory
    // taken grows with the document, never with the size it claims.
    int32_t stride = 0;  // fixed by the first scan, and with it the size and format
    int32_t rows = 0;
    std::vector<uint8_t> pixels;
    ZRN_TokenImage token;
    while (true) {
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            if (token.GetIdentifier() != ID_IMAGE) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            break;
        }
        switch (token.GetIdentifier()) {
        case ID_WIDTH:
        case ID_HEIGHT:
        case ID_PIXELFORMAT:
            // The rows already stored were checked against the earlier size and format, so a later
            // change would make those checks worthless.
            if (stride != 0) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Image - Size or pixel format given after the first scan");
                return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            }
            if (token.GetIdentifier() == ID_WIDTH) width = token.GetInt32();
            if (token.GetIdentifier() == ID_HEIGHT) height = token.GetInt32();
            if (token.GetIdentifier() == ID_PIXELFORMAT) format = token.GetEnum(GetFormatNameTable());
            break;
        case ID_PALETTE: {
            const uint32_t count = token.GetHexLength();
            // The pixel format may not have been read yet, so the length is only held to the four
            // accepted sizes here.
            if (count != 8 && count != 16 && count != 64 && count != 1024) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Image - Palette of %u bytes", count);
                return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            }
            palette.assign(count, 0);
            status = token.GetHexBytes(palette.data(), count);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            break;
        }
        case ID_SCAN: {
            // Size and format have to come before the first scan. Negative values pass this test
            // and are caught by IsFileDimension below.
            if (width == 0 || height == 0 || format == ZRN_PF_NONE) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            const uint32_t count = token.GetHexLength();
            if (stride == 0) {
                // The order matters: ComputeStride is reached only with a size and format already
                // found in range. Rows may be longer than the computed stride but not shorter. The
                // total is multiplied in 64 bits, since 5000000 bytes by 1000 rows would wrap to
                // 705032704 in 32 bits and pass the limit.
                if (!IsFileDimension(width, 1) || !IsFileDimension(height, 1) || !IsFileFormat(format) ||
                    count < static_cast<uint32_t>(ComputeStride(width, format, 0)) ||
                    uint64_t(count) * uint64_t(height) > INT32_MAX) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"Image - Image of %d x %d, format %d, with rows of %u bytes", width, height,
                            format, count);
                    return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
                }
                // Compared at the first scan, so a format that needs a palette must have it before
                // its rows.
                if (palette.size() != GetFormatPaletteBytes(format)) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"Image - Palette of %u bytes for format %d", static_cast<uint32_t>(palette.size()),
                            format);
                    return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
                }
                stride = static_cast<int32_t>(count);
            }
            // The first scan passes through here too. Testing the row count before the buffer
            // grows stops surplus scans from taking memory.
            if (count != static_cast<uint32_t>(stride) || rows >= height) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Image - Scan %d of %u bytes in rows of %d", rows, count, stride);
                return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            }
            pixels.resize(pixels.size() + count);
            // The address is taken after the resize, which may move the buffer. With rows of 100
            // bytes the third scan lands at 300 - 100 = 200.
            status = token.GetHexBytes(pixels.data() + pixels.size() - count, count);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            ++rows;
            break;
        }
        default:
            // colorkey, a nested image and any other child.
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        // Consumes the child's end tag, so that the next end tag the loop meets can only be that
        // of the image itself.
        status = token.ReadEndIfNotEmpty(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    // An element without any of these values is a valid empty image and stays as Reset left it.
    if (stride == 0 && width == 0 && height == 0 && format == ZRN_PF_NONE) return ZRN_STATUS_OK;
    if (stride != 0 && rows != height) {
        // Every row comes with the document.
        ZRN_LOG(ZRN_LOG_ERROR, L"Image - %d scans for %d rows", rows, height);
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    // Without scans the height must be 0, while the width may be anything from 0 up to the file
    // limit: 16 x 0 is accepted, 16 x 1 is not. The format may also be ZRN_PF_NONE.
    if (stride == 0 && (height != 0 || !IsFileDimension(width, 0) || format >= ZRN_PF_YUV_420_SEMI ||
                        (!palette.empty() && palette.size() != GetFormatPaletteBytes(format)))) {
        // An image without rows carries its width and palette only.
        ZRN_LOG(ZRN_LOG_ERROR, L"Image - Image of %d x %d, format %d, without scans", width, height, format);
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    // Creating the image with the document's stride gives plane 0 the same row layout as the
    // collected bytes, so a single copy moves all the rows.
    ZRN_Status status = Create(width, height, format, stride);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (!palette.empty()) std::memcpy(GetPaletteData(), palette.data(), palette.size());
    if (!pixels.empty()) std::memcpy(GetPlane(0), pixels.data(), pixels.size());
    return ZRN_STATUS_OK;
}
