/*
 * Fills an image from an uncompressed BMP file and carries it through XML as a "bitmap" element.
 * The BMP path reads strictly forward: file header, info header, palette, pixels, with the sizes
 * proved consistent before the image is created. LoadBmpFile only opens the file and leaves the
 * work to ReadBmp. The XML path adds the outer element and leaves the inner "image" to the base
 * class, so Write and Read have to agree on who handles which tag.
 */
#include "overlay/Bitmap.h"
#include <cstring>
#include <new>
#include "core/Buffer.h"
#include "core/BufferDiskFile.h"
#include "core/LogSite.h"
#include "xml/TokenImageBitmap.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the bitmap token table.
enum : int32_t {
    ID_BITMAP = 0,
    ID_IMAGE = 1,
};

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
// 14 + 40 = 54 bytes, the least a file must have before its headers are read.
constexpr uint32_t kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;

uint16_t Le16(const uint8_t* p) {
    // Built byte by byte, so neither the host's byte order nor the alignment of p matters: bytes
    // 42 4D give 0x4D42.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p) {
    // The bytes are widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Exactly length bytes; a buffer that delivers fewer ends the file early.
ZRN_Status ReadExactly(ZRN_Buffer& buffer, void* data, uint32_t length) {
    // Read takes the wanted count and gives back the delivered one in the same variable, so the
    // request is kept in length for the comparison.
    uint32_t count = length;
    ZRN_Status status = buffer.Read(data, count);
    if (status != ZRN_STATUS_OK) return status;
    return count == length ? ZRN_STATUS_OK : ZRN_STATUS_FILE_END_OF_FILE;
}

// Depths without a case, 16 bits among them, give ZRN_PF_NONE, which ReadBmp turns into a refusal.
int32_t FormatOfBits(uint32_t bits) {
    switch (bits) {
    case 1: return ZRN_Image::ZRN_PF_MONOCHROME_1;
    case 4: return ZRN_Image::ZRN_PF_PALETTIZED_RGB_4;
    case 8: return ZRN_Image::ZRN_PF_PALETTIZED_RGB_8;
    case 24: return ZRN_Image::ZRN_PF_BGR_888;
    case 32: return ZRN_Image::ZRN_PF_ARGB_8888;
    default: return ZRN_Image::ZRN_PF_NONE;
    }
}
}  // namespace

ZRN_Bitmap::~ZRN_Bitmap() = default;

// The caller owns the result and must delete it. A copy that fails halfway is deleted here, so the
// caller gets either a complete bitmap or nullptr.
ZRN_Image* ZRN_Bitmap::Clone() const {
    ZRN_Bitmap* copy = new (std::nothrow) ZRN_Bitmap();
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

// The header checks work on local values, so a refused header leaves the present image alone. Once
// CreateImage has run, a failing read leaves a new image that is only partly filled.
ZRN_Status ZRN_Bitmap::ReadBmp(ZRN_Buffer& buffer) {
    uint32_t readable = 0;
    ZRN_Status status = buffer.GetReadableSize(readable);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (readable < kHeaderBytes) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Bitmap file does not contain headers");
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    uint8_t header[kHeaderBytes];
    status = ReadExactly(buffer, header, kFileHeaderBytes);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // The letters "BM" read as a little-endian number.
    if (Le16(header) != 0x4D42) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Bitmap file header does not specify correct file type");
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    // The stored size must equal the readable bytes exactly, so a BMP followed by other data in
    // the same buffer is refused.
    if (Le32(header + 2) != readable) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Bitmap file header does not specify correct file size");
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    // The offset is only checked for range. Pixels are read directly after the palette, and the
    // exact size check further down leaves no room for a gap between them.
    if (Le32(header + 10) > readable) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Bitmap file header does not specify correct file bitmap offset");
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    // Files the system writes itself carry palette alpha; others have zeros there.
    const bool marked = std::memcmp(header + 6, "ZOV\0", 4) == 0;

    status = ReadExactly(buffer, header + kFileHeaderBytes, kInfoHeaderBytes);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    const uint8_t* info = header + kFileHeaderBytes;
    const int32_t width = static_cast<int32_t>(Le32(info + 4));
    const int32_t storedHeight = static_cast<int32_t>(Le32(info + 8));
    const uint32_t bits = Le16(info + 14);
    const uint32_t compression = Le32(info + 16);
    const uint32_t imageSize = Le32(info + 20);
    const uint32_t colorsUsed = Le32(info + 32);
    if (Le32(info) != kInfoHeaderBytes) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Bitmap header does not specify correct bitmap information size");
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    if (compression != 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Bitmap header specifies unsupported compression: %d", static_cast<int32_t>(compression));
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    // A negative height means rows stored top-down; negated in 64 bits, where even the smallest
    // int32 turns positive.
    const bool bottomUp = storedHeight > 0;
    const int64_t height = bottomUp ? int64_t(storedHeight) : -int64_t(storedHeight);
    if (width < 1 || height < 1) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Bitmap header specifies empty image (%d x %d)", width, storedHeight);
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    if (width > kMaxFileDimension || height > kMaxFileDimension) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Bitmap header specifies very large image (%d x %d)", width, storedHeight);
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    const int32_t format = FormatOfBits(bits);
    if (format == ZRN_PF_NONE) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Bitmap header specifies unsupported bits per pixel: %d", static_cast<int32_t>(bits));
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    const uint32_t paletteEntries = static_cast<uint32_t>(GetFormatPaletteSize(format));
    // This many entries are later read straight into the image's palette, so a count above what
    // the format has must stop here.
    if (colorsUsed > paletteEntries) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Bitmap header specifies %u colors used for %u bits per pixel", colorsUsed, bits);
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }

    // Every size in 64 bits, checked against the bytes there are before anything is read.
    const int64_t stride = (int64_t(width) * bits + 31) / 32 * 4;
    const int64_t pixelArea = stride * height;
    // A count of 0 means the full palette of the format; otherwise just the used entries are
    // stored, 4 bytes each, so 16 colours take 64 bytes.
    const int64_t paletteBytes = colorsUsed != 0 ? int64_t(colorsUsed) * 4 : GetFormatPaletteBytes(format);
    const int64_t bytesLeft = int64_t(readable) - kHeaderBytes;
    // Uncompressed files may leave the image size at 0, so it is compared only when given.
    if (imageSize != 0 && paletteBytes + imageSize != bytesLeft) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Bitmap header specifies invalid image size: %u (%lld expected)", imageSize,
                static_cast<long long>(bytesLeft - paletteBytes));
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    // The pixels the header describes and the bytes the file holds for them differ: the file is
    // damaged (told as a file of the wrong format, not as a fault of the program).
    if (bytesLeft - paletteBytes != pixelArea) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Bitmap buffer not allocated properly: %lld (%lld expected)",
                static_cast<long long>(pixelArea), static_cast<long long>(bytesLeft - paletteBytes));
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }

    // Every pixel byte is read below, so memory of the right size is taken as it is; the palette
    // part is cleared, since a file may use fewer colours than the depth has.
    status = CreateImage(width, static_cast<int32_t>(height), format, static_cast<int32_t>(stride), nullptr, nullptr, false);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (GetPaletteData()) std::memset(GetPaletteData(), 0, GetPaletteBytes());
    if (paletteBytes > 0) {
        status = ReadExactly(buffer, GetPaletteData(), static_cast<uint32_t>(paletteBytes));
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    uint8_t* plane = GetPlane(0);
    if (bottomUp) {
        // The first stored row is the bottom one: each row goes straight to its place.
        for (int64_t row = height - 1; row >= 0; --row) {
            status = ReadExactly(buffer, plane + row * stride, static_cast<uint32_t>(stride));
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        }
    } else {
        status = ReadExactly(buffer, plane, static_cast<uint32_t>(pixelArea));
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    if (!marked) {
        // Applies to the palette only; alpha in 32-bit pixels stays as stored. Entries beyond
        // colorsUsed were cleared to 0 above, so they become opaque as well.
        for (int32_t i = 0; i < GetPaletteSize(); ++i) {
            ZRN_Color entry = GetPaletteEntry(i);
            if (entry.GetAlpha() == 0) {
                entry.SetAlpha(255);
                SetPaletteEntry(i, entry);
            }
        }
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Bitmap::LoadBmpFile(const wchar_t* path) {
    if (!path) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_BufferDiskFile file;
    ZRN_Status status = file.Open(path, ZRN_BufferDiskFile::ZRN_ACCESS_READ, ZRN_BufferDiskFile::ZRN_DISPOSITION_OPEN_EXISTING);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = ReadBmp(file);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

// The base class writes the inner "image" between the two tags. A failure stops at once and leaves
// the element open in the writer.
ZRN_Status ZRN_Bitmap::Write(ZRN_XmlWriter& writer) const {
    ZRN_TokenImageBitmap token;
    ZRN_Status status = token.SetIdentifier(ID_BITMAP).WriteStart(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = ZRN_Image::Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Bitmap::Read(ZRN_XmlReader& reader) {
    ZRN_TokenImageBitmap token;
    while (true) {
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        // This test must come before the next one, which would refuse the closing tag because its
        // identifier is not ID_IMAGE.
        if (kind == ZRN_XmlElement::ZRN_KIND_END && token.GetIdentifier() == ID_BITMAP) return ZRN_STATUS_OK;
        // ZRN_Image::Read has to consume the image's own end tag; one that turns up here is
        // treated as a format error.
        if (token.GetIdentifier() != ID_IMAGE || kind == ZRN_XmlElement::ZRN_KIND_END) {
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        // An empty element has no end tag to follow, so the base reader is not called and the
        // image is reset instead.
        if (kind == ZRN_XmlElement::ZRN_KIND_EMPTY) {
            Reset();
            continue;
        }
        status = ZRN_Image::Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
}
