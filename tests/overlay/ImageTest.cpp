/*
 * Checks ZRN_Image from its storage upward: where a written color ends up in memory for a given
 * format, which sizes Create accepts, and how an image passes through its XML form. Most tests
 * write by one route and look by another, such as SetPixel against raw plane bytes or hand-set
 * bytes against the XML text, so that a mistake made alike in both directions cannot cancel out.
 * WriteDocument and ReadDocument supply the XML reader and writer around the image's own Write and
 * Read. Refused documents are followed by pixel access too, because the image must stay usable
 * after a failed read.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <regex>
#include <string>
#include <vector>
#include "OverlayTestSupport.h"
#include "overlay/Image.h"
#include "support/LogCapture.h"

using namespace overlay_test;

namespace {

// The offset counts from the start of the plane: row times stride, plus the place within the row.
struct StoredByte {
    int32_t plane;
    size_t offset;
    uint8_t value;
};

struct PixelCase {
    const char* name;
    int32_t format;
    std::vector<uint32_t> palette;
    int32_t setX, setY;
    uint32_t color;
    std::vector<StoredByte> stored;  // bytes the write leaves in memory
    int32_t getX, getY;
    // Differs from the written color where the format cannot hold it: BGR_888 drops alpha 0x10 and
    // reads back 0xFF, and Intensity_8 keeps only 60 of (30, 60, 90), which reads back as the grey
    // 0x3C3C3C.
    uint32_t expected;  // what reading back gives
};

}  // namespace

TEST(Image, PixelAccessByFormat) {
    // For NV12 at (2, 2) the luma is at 2 x 10 + 2 = 22, and the U V pair of its 2 x 2 block, row
    // 1 and pair 1, at 1 x 10 + 2 = 12 and 13. Packed formats differ in direction: one bit per
    // pixel starts at the high end (x = 3 gives 0x80 >> 3 = 0x10), two bits start at the low end
    // (x = 5 is slot 1 of byte 1, so index 3 becomes 3 << 2 = 0x0C), and four bits put an odd x in
    // the low half.
    const PixelCase cases[] = {
        // Coordinates outside the image are held at its edges.
        {"clamped", ZRN_Image::ZRN_PF_ARGB_8888, {}, 0, 9, 0xFF112233u, {{0, 9 * 40, 0x11}, {0, 9 * 40 + 3, 0xFF}}, -5, 1000,
         0xFF112233u},
        {"monochrome match", ZRN_Image::ZRN_PF_MONOCHROME_1, {0xFFFFFFFFu, 0xFF000000u}, 3, 0, 0xFF000000u, {{0, 0, 0x10}}, 3, 0,
         0xFF000000u},
        {"monochrome no match", ZRN_Image::ZRN_PF_MONOCHROME_1, {0xFFFFFFFFu, 0xFF000000u}, 3, 0, 0xFF0000FFu, {{0, 0, 0x00}}, 3,
         0, 0xFFFFFFFFu},
        {"intensity", ZRN_Image::ZRN_PF_INTENSITY_8, {}, 1, 1, ZRN_Color(30, 60, 90, 255).GetValue(), {{0, 11, 60}}, 1, 1,
         0xFF3C3C3Cu},
        {"nv12 white", ZRN_Image::ZRN_PF_NV12, {}, 2, 2, 0xFFFFFFFFu, {{0, 22, 235}, {1, 12, 128}, {1, 13, 128}}, 2, 2,
         0xFFFFFFFFu},
        {"yuv alpha plane", ZRN_Image::ZRN_PF_YUV_420_SEMI, {}, 3, 1, 0x80FFFFFFu, {{0, 13, 235}, {2, 13, 0x80}}, 3, 1,
         0x80FFFFFFu},
        {"two bits low first", ZRN_Image::ZRN_PF_PALETTIZED_RGB_2, {0, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u}, 5, 0, 0xFFFF0000u,
         {{0, 1, 0x0C}}, 5, 0, 0xFFFF0000u},
        {"four bits odd low", ZRN_Image::ZRN_PF_PALETTIZED_RGB_4, {0, 0xFF0000FFu}, 3, 0, 0xFF0000FFu, {{0, 1, 0x01}}, 3, 0,
         0xFF0000FFu},
        {"abgr order", ZRN_Image::ZRN_PF_ABGR_8888, {}, 0, 0, 0x44332211u, {{0, 0, 0x44}, {0, 3, 0x11}}, 0, 0, 0x44332211u},
        {"bgr opaque", ZRN_Image::ZRN_PF_BGR_888, {}, 1, 0, 0x10332211u, {{0, 3, 0x33}, {0, 5, 0x11}}, 1, 0, 0xFF332211u},
        {"uyvy stored only", ZRN_Image::ZRN_PF_UYVY_422, {}, 1, 0, 0xFFFFFFFFu, {{0, 2, 0}}, 1, 0, 0u},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZRN_Image image;
        ASSERT_EQ(image.Create(10, 10, c.format), ZRN_STATUS_OK);
        // The palette has to be in place before SetPixel, which looks the color up in it. A color
        // without a match stores index 0: red is not in the black and white palette, so the bit
        // stays clear and reads back as entry 0, white.
        for (size_t i = 0; i < c.palette.size(); ++i) image.SetPaletteEntry(int32_t(i), c.palette[i]);
        image.SetPixel(c.setX, c.setY, c.color);
        for (const StoredByte& b : c.stored) EXPECT_EQ(image.GetPlane(b.plane)[b.offset], b.value) << b.offset;
        EXPECT_EQ(image.GetPixel(c.getX, c.getY).GetValue(), c.expected);
    }
    // Palette access out of range and images without memory never fail.
    ZRN_Image empty;
    EXPECT_EQ(empty.GetPixel(0, 0).GetValue(), 0u);
    empty.SetPixel(3, 3, 0xFFFFFFFFu);
    EXPECT_EQ(empty.GetPaletteEntry(0).GetValue(), 0xFF000000u);
    // The opaque black returned above is a stand-by value, not an entry, so searching for that
    // same color finds nothing.
    EXPECT_EQ(empty.FindPaletteIndex(0xFF000000u), -1);
}

TEST(Image, CreateRefusesWhatItCannotHoldAndWorksOnLentMemory) {
    LogCapture log;
    ZRN_Image image;
    EXPECT_EQ(image.Create(-1, 4, ZRN_Image::ZRN_PF_ARGB_8888), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(image.Create(4, 4, 12), ZRN_STATUS_INVALID_PARAMETER);
    // Four pixels of 4 bytes need a stride of 16.
    EXPECT_EQ(image.Create(4, 4, ZRN_Image::ZRN_PF_ARGB_8888, 15), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(image.Create(3, 2, ZRN_Image::ZRN_PF_NV12, 3), ZRN_STATUS_INVALID_PARAMETER);  // U V pairs need 4
    // 40000 x 40000 x 4 is 6.4 billion bytes, more than a 32-bit size can hold, so the product
    // must not be allowed to wrap to a small allocation.
    EXPECT_EQ(image.Create(40000, 40000, ZRN_Image::ZRN_PF_ARGB_8888), ZRN_STATUS_INVALID_PARAMETER);
    // Three columns need two U V pairs, the odd column taking a pair of its own, which makes 4
    // bytes.
    EXPECT_EQ(ZRN_Image::ComputeStride(3, ZRN_Image::ZRN_PF_NV12, 1), 4);
    // The last argument is the alignment: 9 x 3 = 27 bytes, rounded up to a multiple of 4.
    EXPECT_EQ(ZRN_Image::ComputeStride(9, ZRN_Image::ZRN_PF_BGR_888, 0, 4), 28);

    // Bits and palette lent by the caller are used in place.
    uint8_t pixels[6] = {0, 1, 2, 0, 1, 2};
    // Room for 256 entries of 4 bytes in the order B, G, R, A, so entry 1 starts at byte 4.
    uint8_t palette[1024] = {};
    palette[4 + 2] = 0xFF;  // entry 1: red
    palette[4 + 3] = 0xFF;
    ASSERT_EQ(image.Create(3, 2, ZRN_Image::ZRN_PF_PALETTIZED_RGB_8, 0, pixels, palette), ZRN_STATUS_OK);
    // Stride 0 asks for tight rows, 3 x 2 = 6 bytes. The lent palette is not part of the total.
    EXPECT_EQ(image.GetTotalSize(), 6u);
    EXPECT_EQ(image.GetPixel(1, 0).GetValue(), 0xFF0000FFu);
    image.SetPixel(2, 1, 0xFF0000FFu);
    // Row 1, column 2 is byte 1 x 3 + 2 = 5. It held index 2 and now holds 1, the entry that
    // matches red.
    EXPECT_EQ(pixels[5], 1);
    // Clone hands over a raw pointer that the caller must delete, hence the unique_ptr.
    std::unique_ptr<ZRN_Image> copy(image.Clone());
    ASSERT_NE(copy, nullptr);
    pixels[0] = 1;
    EXPECT_EQ(copy->GetPixel(0, 0).GetValue(), 0u);  // the copy owns its bytes and its palette
    EXPECT_EQ(copy->GetPixel(1, 0).GetValue(), 0xFF0000FFu);
}

TEST(Image, EverySinglePlaneFormatWritesAndReadsBackUnchanged) {
    // Counting through the formats relies on their enum values being consecutive between these
    // two.
    for (int32_t format = ZRN_Image::ZRN_PF_MONOCHROME_1; format <= ZRN_Image::ZRN_PF_UYVY_422; ++format) {
        SCOPED_TRACE(format);
        ZRN_Image image;
        ASSERT_EQ(image.Create(7, 3, format), ZRN_STATUS_OK);
        uint8_t* palette = image.GetPaletteData();
        // The pointer is null for formats without a palette, and the loop condition then skips the
        // fill.
        for (uint32_t i = 0; palette && i < image.GetPaletteBytes(); ++i) palette[i] = uint8_t(i * 7 + 3);
        uint8_t* plane = image.GetPlane(0);
        const uint32_t bytes = uint32_t(image.GetStride(0)) * 3;
        // All bytes of each row are filled, including bits that no pixel uses: seven pixels of one
        // bit leave one spare bit per row. These must survive the round trip too, since the
        // comparison below is bytewise.
        for (uint32_t i = 0; i < bytes; ++i) plane[i] = uint8_t(i * 37 + format);
        ZRN_Status status;
        const std::string text = WriteDocument(image, &status);
        ASSERT_EQ(status, ZRN_STATUS_OK);
        EXPECT_EQ(XmlLintProblems(text), "");

        ZRN_Image back;
        ASSERT_EQ(ReadDocument(back, text), ZRN_STATUS_OK);
        EXPECT_EQ(back.GetWidth(), 7);
        EXPECT_EQ(back.GetHeight(), 3);
        EXPECT_EQ(back.GetPixelFormat(), format);
        // Must stop the test on a mismatch, because the memcmp below reads this many bytes from
        // both images.
        ASSERT_EQ(back.GetTotalSize(), image.GetTotalSize());
        // With a palette the comparison starts there and runs on into the pixels, which relies on
        // an image that owns its memory keeping both in one block, palette first.
        EXPECT_EQ(std::memcmp(back.GetPaletteData() ? back.GetPaletteData() : back.GetPlane(0),
                              palette ? palette : plane, image.GetTotalSize()),
                  0);
        EXPECT_EQ(WriteDocument(back), text);
    }
}

TEST(Image, TwoBitImageWritesItsPaletteAndOneByteScans) {
    ZRN_Image image;
    ASSERT_EQ(image.Create(3, 2, ZRN_Image::ZRN_PF_PALETTIZED_RGB_2), ZRN_STATUS_OK);
    // Three pixels of two bits fit in one byte, so byte 1 is already the second row.
    image.GetPlane(0)[0] = 0x2D;
    image.GetPlane(0)[1] = 0xff;
    image.SetPaletteEntry(3, 0x80ABCDEFu);
    const std::string text = WriteDocument(image);
    std::smatch m;
    // The matches point into text, which therefore has to be a named string that outlives them.
    ASSERT_TRUE(std::regex_search(text, m, std::regex("<palette>([0-9A-F]*)</palette>")));
    // Four entries of 4 bytes give 32 digits, and entry 3 starts at digit 24.
    EXPECT_EQ(m[1].str().size(), 32u);
    EXPECT_EQ(m[1].str().substr(24), "ABCDEF80");  // B, G, R, A, upper case
    std::vector<std::string> scans;
    const std::regex scan("<scan>([0-9A-F]*)</scan>");
    for (std::sregex_iterator it(text.begin(), text.end(), scan), end; it != end; ++it)
        scans.push_back((*it)[1]);
    EXPECT_EQ(scans, (std::vector<std::string>{"2D", "FF"}));
    EXPECT_NE(text.find("<pixelformat>Palettized_RGB_2</pixelformat>"), std::string::npos);
}

TEST(Image, MalformedDocumentsAreRefused) {
    const std::string argb = "<width>3</width><height>2</height><pixelformat>ARGB_8888</pixelformat>";
    // One full row: 3 pixels x 4 bytes = 12 bytes, or 24 digits.
    const std::string row = "<scan>000000FF000000FF000000FF</scan>";
    const std::string twoBit = "<width>3</width><height>2</height><pixelformat>Palettized_RGB_2</pixelformat>";
    // Structural errors give ZRN_STATUS_FILE_INVALID_FORMAT; only a character that is not a
    // hexadecimal digit gives ZRN_STATUS_INVALID_CALL. A single digit left over at the end of a
    // scan is tolerated, but a further whole byte is not: 13 bytes against 12 is refused. The
    // two-bit palette must hold exactly its 4 entries, so 24 digits, 12 bytes, are too few.
    struct Case {
        const char* name;
        std::string body;
        ZRN_Status expected;
    } cases[] = {
        {"well formed", argb + row + row, ZRN_STATUS_OK},
        {"lower-case hex and odd digit", argb + "<scan>000000ff000000ff000000ffA</scan>" + row, ZRN_STATUS_OK},
        {"palette of 12 bytes", twoBit + "<palette>" + std::string(24, '0') + "</palette><scan>00</scan><scan>00</scan>",
         ZRN_STATUS_FILE_INVALID_FORMAT},
        {"no palette for a palettized format", twoBit + "<scan>00</scan><scan>00</scan>", ZRN_STATUS_FILE_INVALID_FORMAT},
        {"palette for a format without one", argb + "<palette>" + std::string(16, '0') + "</palette>" + row + row,
         ZRN_STATUS_FILE_INVALID_FORMAT},
        {"longer second scan", argb + row + "<scan>000000FF000000FF000000FF00</scan>", ZRN_STATUS_FILE_INVALID_FORMAT},
        {"scan before the pixel format", "<width>3</width><height>2</height>" + row, ZRN_STATUS_FILE_INVALID_FORMAT},
        {"row shorter than the width needs", argb + "<scan>0000000000000000</scan><scan>0000000000000000</scan>",
         ZRN_STATUS_FILE_INVALID_FORMAT},
        {"width 32767", "<width>32767</width><height>1</height><pixelformat>Intensity_8</pixelformat><scan>00</scan>",
         ZRN_STATUS_FILE_INVALID_FORMAT},
        {"negative height", "<width>1</width><height>-1</height><pixelformat>Intensity_8</pixelformat><scan>00</scan>",
         ZRN_STATUS_FILE_INVALID_FORMAT},
        {"format NV12", "<width>2</width><height>2</height><pixelformat>NV12</pixelformat><scan>0000</scan><scan>0000</scan>",
         ZRN_STATUS_FILE_INVALID_FORMAT},
        {"scan past the last row", argb + row + row + row, ZRN_STATUS_FILE_INVALID_FORMAT},
        {"rows without scans", argb + row, ZRN_STATUS_FILE_INVALID_FORMAT},
        {"width after the first scan", argb + row + "<width>300</width>" + row, ZRN_STATUS_FILE_INVALID_FORMAT},
        {"not a hexadecimal digit", argb + "<scan>000000FF000000FF0000X0FF</scan>" + row, ZRN_STATUS_INVALID_CALL},
        {"color key", argb + "<colorkey>0x00000000</colorkey>" + row + row, ZRN_STATUS_FILE_INVALID_FORMAT},
        {"unknown child", argb + "<depth>1</depth>" + row + row, ZRN_STATUS_FILE_INVALID_FORMAT},
        {"nested image", argb + "<image/>" + row + row, ZRN_STATUS_FILE_INVALID_FORMAT},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZRN_Image image;
        // The loops below take their bounds from the image after the read, so they fit whatever a
        // failed read left behind. They go one step past each edge, and a size of 0 still tries
        // coordinates -1 and 0.
        EXPECT_EQ(ReadDocument(image, "<image>" + c.body + "</image>"), c.expected);
        // Whatever was read, every pixel access stays inside the memory.
        for (int32_t y = -1; y <= image.GetHeight(); ++y)
            for (int32_t x = -1; x <= image.GetWidth(); ++x) image.SetPixel(x, y, image.GetPixel(x, y));
    }
    EXPECT_GT(log.Count(L"FILE_INVALID_FORMAT at ImageXml.cpp"), 0u);
    // An image without rows keeps its width, format and palette.
    ZRN_Image rowless;
    // Height 0 calls for no scan at all, while the palette is still required: 2 entries x 4 bytes
    // = 16 digits.
    ASSERT_EQ(ReadDocument(rowless, "<image><width>5</width><height>0</height><pixelformat>Monochrome_1</pixelformat>"
                                    "<palette>00000000FFFFFFFF</palette></image>"),
              ZRN_STATUS_OK);
    EXPECT_EQ(rowless.GetWidth(), 5);
    EXPECT_EQ(rowless.GetPaletteEntry(1).GetValue(), 0xFFFFFFFFu);
}
