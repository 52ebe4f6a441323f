/*
 * Checks the BMP reader with files built in memory, each header field known, and then against
 * files made by other programs. MakeBmp lays out a well-formed file, a test may damage single
 * fields of it, and ReadBytes feeds the result to a bitmap. Refusals are judged by status and by
 * the one log line they leave, successes by plane bytes, palette entries and pixels. The bitmap's
 * XML form is written and read back as well. The last test needs ffmpeg and Python, since it
 * compares whole decoded pictures.
 */
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "OverlayTestSupport.h"
#include "core/BufferRamFixed.h"
#include "core/LogSite.h"
#include "overlay/Bitmap.h"
#include "support/CommandOutput.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

using namespace overlay_test;

namespace {

// Stores the low byte first, the order BMP fields use. The string must already reach at + 1,
// because indexing does not grow it.
void Put16(std::string& b, size_t at, uint32_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void Put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A BMP file built from the public layout: rows padded to four bytes, every palette entry
// (colours used, or all of the depth) B, G, R and a fourth byte; pixel byte n of the pixel area
// holds n * 13 + 1.
std::string MakeBmp(int32_t width, int32_t height, uint32_t bits, uint32_t colorsUsed = 0, uint8_t fourth = 0,
                    const char* reserved = "\0\0\0\0") {
    // Without a count, a depth up to 8 gets its full table: 8 bits give 256 entries, 4 bits give
    // 16, and 24 bits give none.
    const uint32_t entries = colorsUsed ? colorsUsed : (bits <= 8 ? 1u << bits : 0u);
    // Rounds the row up to whole 32-bit words. For 5 pixels of 8 bits, (40 + 31) / 32 * 4 = 8
    // bytes; for 5 of 24 bits, 16 bytes.
    const uint32_t stride = (uint32_t(width) * bits + 31) / 32 * 4;
    // A negative height marks rows stored top-down; the number of rows is its absolute value.
    const uint32_t area = stride * uint32_t(height < 0 ? -height : height);
    std::string b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    // Copies exactly four bytes, so a shorter literal must bring its terminator along: "ZOV" is
    // three letters and the zero.
    std::memcpy(&b[6], reserved, 4);
    // The pixels start after 54 header bytes and the table, so at 54 + 256 * 4 = 1078 for a full
    // 8-bit palette.
    Put32(b, 10, 54 + entries * 4);
    Put32(b, 14, 40);
    Put32(b, 18, uint32_t(width));
    Put32(b, 22, uint32_t(height));
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    Put32(b, 34, area);
    Put32(b, 46, colorsUsed);
    // The channels wrap at a byte: entry 255 has blue 255, green 765 - 512 = 253 and red 0.
    for (uint32_t i = 0; i < entries; ++i) b += {char(i), char(i * 3), char(255 - i), char(fourth)};
    for (uint32_t n = 0; n < area; ++n) b.push_back(char(n * 13 + 1));
    // Comes last because the file size field covers the palette and pixels appended above.
    Put32(b, 2, uint32_t(b.size()));
    return b;
}

// Reads the bytes from a buffer of exactly their size.
ZRN_Status ReadBytes(ZRN_Bitmap& bitmap, const std::string& bytes) {
    ZRN_BufferRamFixed buffer(uint32_t(bytes.size()));
    uint32_t length = uint32_t(bytes.size());
    if (length > 0) buffer.Write(bytes.data(), length);
    // The reader has to start at the first byte, not where the write ended.
    buffer.RewindRead();
    return bitmap.ReadBmp(buffer);
}

}  // namespace

// Each case spoils one thing in a copy of a good file. Where one change would trip an earlier
// check, the damage also adjusts the other fields, so that the wanted line is the one logged.
TEST(Bitmap, DamagedFilesAreRefusedWithTheirOwnLine) {
    const std::string base8 = MakeBmp(5, 3, 8);
    const std::string base24 = MakeBmp(5, 3, 24);
    struct Case {
        const char* name;
        const std::string* base;
        std::function<void(std::string&)> damage;
        ZRN_Status expected;
        const wchar_t* line;
    } cases[] = {
        {"53 bytes", &base8, [](std::string& b) { b.resize(53); }, ZRN_STATUS_FILE_INVALID_FORMAT,
         L"Bitmap file does not contain headers"},
        {"wrong magic", &base8, [](std::string& b) { b[0] = 'X'; }, ZRN_STATUS_FILE_INVALID_FORMAT,
         L"Bitmap file header does not specify correct file type"},
        {"file size", &base8, [](std::string& b) { Put32(b, 2, uint32_t(b.size() + 1)); }, ZRN_STATUS_FILE_INVALID_FORMAT,
         L"Bitmap file header does not specify correct file size"},
        {"pixel offset past the end", &base8, [](std::string& b) { Put32(b, 10, uint32_t(b.size() + 1)); },
         ZRN_STATUS_FILE_INVALID_FORMAT, L"Bitmap file header does not specify correct file bitmap offset"},
        {"header size", &base8, [](std::string& b) { Put32(b, 14, 12); }, ZRN_STATUS_FILE_INVALID_FORMAT,
         L"Bitmap header does not specify correct bitmap information size"},
        {"compression", &base8, [](std::string& b) { Put32(b, 30, 1); }, ZRN_STATUS_FILE_INVALID_FORMAT,
         L"Bitmap header specifies unsupported compression: 1"},
        {"16 bits", &base8, [](std::string& b) { Put16(b, 28, 16); }, ZRN_STATUS_FILE_INVALID_FORMAT,
         L"Bitmap header specifies unsupported bits per pixel: 16"},
        {"width 0", &base8, [](std::string& b) { Put32(b, 18, 0); }, ZRN_STATUS_FILE_INVALID_FORMAT,
         L"Bitmap header specifies empty image (0 x 3)"},
        {"negative width", &base8, [](std::string& b) { Put32(b, 18, uint32_t(-5)); }, ZRN_STATUS_FILE_INVALID_FORMAT,
         L"Bitmap header specifies empty image (-5 x 3)"},
        {"width 32767", &base8, [](std::string& b) { Put32(b, 18, 32767); }, ZRN_STATUS_FILE_INVALID_FORMAT,
         L"Bitmap header specifies very large image (32767 x 3)"},
        {"height 0", &base8, [](std::string& b) { Put32(b, 22, 0); }, ZRN_STATUS_FILE_INVALID_FORMAT,
         L"Bitmap header specifies empty image (5 x 0)"},
        {"height INT_MIN", &base8, [](std::string& b) { Put32(b, 22, 0x80000000u); }, ZRN_STATUS_FILE_INVALID_FORMAT,
         L"Bitmap header specifies very large image (5 x -2147483648)"},
        {"1000 colours on 8 bits", &base8, [](std::string& b) { Put32(b, 46, 1000); }, ZRN_STATUS_FILE_INVALID_FORMAT,
         L"Bitmap header specifies 1000 colors used for 8 bits per pixel"},
        {"1 colour on 24 bits", &base24, [](std::string& b) { Put32(b, 46, 1); }, ZRN_STATUS_FILE_INVALID_FORMAT,
         L"Bitmap header specifies 1 colors used for 24 bits per pixel"},
        {"image size", &base8, [](std::string& b) { Put32(b, 34, 4); }, ZRN_STATUS_FILE_INVALID_FORMAT,
         L"Bitmap header specifies invalid image size: 4 (24 expected)"},
        {"short pixel area",
         &base8,
         [](std::string& b) {
             // Takes away four pixel bytes and corrects the file size to match. The image size
             // becomes 0, so the shortage is found by counting: 1098 - 1078 = 20 bytes are left
             // where 3 rows of 8 need 24.
             b.resize(b.size() - 4);
             Put32(b, 2, uint32_t(b.size()));
             Put32(b, 34, 0);
         },
         ZRN_STATUS_FILE_INVALID_FORMAT, L"Bitmap buffer not allocated properly: 24 (20 expected)"},
        {"palette larger than the file",
         &base24,
         [](std::string& b) {
             // Turns a 102-byte file without a palette into one claiming 256 entries. After
             // headers and table 102 - 54 - 1024 = -976 bytes remain, so the count must be signed
             // to be reported like this.
             Put16(b, 28, 8);
             Put32(b, 34, 0);
         },
         ZRN_STATUS_FILE_INVALID_FORMAT, L"Bitmap buffer not allocated properly: 24 (-976 expected)"},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = *c.base;
        c.damage(bytes);
        // Lines of the previous case must not count towards this one, as several cases may log
        // similar text.
        log.Clear();
        ZRN_Bitmap bitmap;
        EXPECT_EQ(ReadBytes(bitmap, bytes), c.expected);
        // Exactly one: the line must appear, and must not be repeated on the way out.
        EXPECT_EQ(log.Count(c.line), 1u);
        EXPECT_EQ(bitmap.GetWidth(), 0);  // refused before anything was made
    }
}

TEST(Bitmap, LayoutsReadAsStored) {
    LogCapture log;
    {
        // Bottom-up rows: the first stored row becomes the bottom one.
        ZRN_Bitmap b;
        ASSERT_EQ(ReadBytes(b, MakeBmp(5, 3, 8)), ZRN_STATUS_OK);
        ASSERT_EQ(b.GetStride(0), 8);
        EXPECT_EQ(b.GetPlane(0)[2 * 8], 1);  // stored byte 0
        // The top row is the last stored one, rows 0 to 2 of 8 bytes each, so it begins with
        // stored byte 16, which is 209.
        EXPECT_EQ(b.GetPlane(0)[0], uint8_t(16 * 13 + 1));
        EXPECT_EQ(b.GetPaletteEntry(255).GetValue(), ZRN_Color(0, 253, 255, 255).GetValue());  // 1024-byte table
    }
    {
        ZRN_Bitmap b;
        ASSERT_EQ(ReadBytes(b, MakeBmp(5, -3, 8)), ZRN_STATUS_OK);
        EXPECT_EQ(b.GetPlane(0)[0], 1);  // top-down: not flipped
    }
    {
        // 16 colours used: 64 bytes of table; the other entries stay black.
        ZRN_Bitmap b;
        ASSERT_EQ(ReadBytes(b, MakeBmp(5, 3, 8, 16)), ZRN_STATUS_OK);
        EXPECT_EQ(b.GetPaletteEntry(15).GetValue(), ZRN_Color(240, 45, 15, 255).GetValue());
        EXPECT_EQ(b.GetPaletteEntry(16).GetRgb(), 0u);
        // Pixels found right behind a 64-byte table: a reader that assumed 1024 bytes would start
        // in the wrong place.
        EXPECT_EQ(b.GetPlane(0)[2 * 8], 1);
    }
    {
        // 24 bits, 3 pixels wide: rows of 12 bytes.
        ZRN_Bitmap b;
        ASSERT_EQ(ReadBytes(b, MakeBmp(3, 2, 24)), ZRN_STATUS_OK);
        EXPECT_EQ(b.GetStride(0), 12);
        EXPECT_EQ(b.GetPixelFormat(), ZRN_Image::ZRN_PF_BGR_888);
        // The bottom-left pixel is stored bytes 0, 1 and 2, holding 1, 14 and 27 as blue, green
        // and red; the colour takes red first.
        EXPECT_EQ(b.GetPixel(0, 1).GetValue(), ZRN_Color(27, 14, 1, 255).GetValue());
    }
    {
        // Palette alpha: opaque for ordinary files, kept for files the system marked.
        ZRN_Bitmap ordinary, marked;
        ASSERT_EQ(ReadBytes(ordinary, MakeBmp(4, 4, 4, 0, 0)), ZRN_STATUS_OK);
        // The two files differ only in the reserved header bytes, so these alone decide whether
        // alpha 0 is kept.
        ASSERT_EQ(ReadBytes(marked, MakeBmp(4, 4, 4, 0, 0, "ZOV")), ZRN_STATUS_OK);
        EXPECT_EQ(ordinary.GetPaletteEntry(3).GetAlpha(), 255u);
        EXPECT_EQ(marked.GetPaletteEntry(3).GetAlpha(), 0u);
        ZRN_Bitmap translucent;
        ASSERT_EQ(ReadBytes(translucent, MakeBmp(4, 4, 1, 0, 0x40)), ZRN_STATUS_OK);
        EXPECT_EQ(translucent.GetPaletteEntry(1).GetAlpha(), 0x40u);  // only alpha 0 is made opaque
    }
    // The capture has been open since the start of the test, so this covers all the files read
    // above.
    EXPECT_EQ(log.Texts(ZRN_LOG_ERROR).size(), 0u);

    // The "bitmap" element around its image.
    ZRN_Bitmap b;
    ASSERT_EQ(ReadBytes(b, MakeBmp(3, 2, 24)), ZRN_STATUS_OK);
    const std::string text = WriteDocument(b);
    EXPECT_EQ(XmlLintProblems(text), "");
    ZRN_Bitmap back;
    ASSERT_EQ(ReadDocument(back, text), ZRN_STATUS_OK);
    EXPECT_EQ(Bgra(back), Bgra(b));
    std::unique_ptr<ZRN_Image> clone(back.Clone());
    // The clone is held by its base type; the cast proves that the derived type was kept.
    ASSERT_NE(dynamic_cast<ZRN_Bitmap*>(clone.get()), nullptr);
    EXPECT_EQ(Bgra(*clone), Bgra(b));
    // Neither a nested bitmap element nor a bare scan line may stand where the image belongs.
    EXPECT_EQ(ReadDocument(back, "<bitmap><bitmap/></bitmap>"), ZRN_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(ReadDocument(back, "<bitmap><scan/></bitmap>"), ZRN_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(back.LoadBmpFile(L"/nonexistent/picture.bmp"), ZRN_STATUS_FILE_OPEN_FAILED);
}

// Files written by ffmpeg and by an independent script read to the same pixels as ffmpeg's own
// decode of them.
TEST(BitmapToolPeer, FilesReadAsTheToolDecodesThem) {
    // Holds the generated pictures and their raw decodes, so it has to outlive the loop below.
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    struct File {
        std::string name;
        std::vector<std::string> make;
    };
    std::vector<File> files;
    for (const char* format : {"monob", "pal8", "bgr24", "bgra"}) {
        const std::string path = folder.Path() + "/" + format + ".bmp";
        // One frame, 37 pixels wide, so most depths need padded rows: 37 * 3 = 111 bytes become
        // 112 at 24 bits.
        files.push_back({path, {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=37x23:rate=1",
                                "-frames:v", "1", "-pix_fmt", format, path}});
    }
    const std::string script = std::string(ZRN_SOURCE_DIR) + "/tests/overlay/bmp_writer.py";
    for (const char* kind : {"4bit", "topdown8", "topdown24"}) {
        const std::string path = folder.Path() + "/" + kind + ".bmp";
        files.push_back({path, {"/usr/bin/python3", script, kind, "19", "7", path}});
    }
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        CommandOutput make;
        // A tool that fails to run, or ends with an error, stops the whole test here; the
        // remaining files are then not tried.
        ASSERT_TRUE(make.Run(f.make, 60)) << make.text;
        ASSERT_EQ(make.exitCode, 0) << make.text;
        CommandOutput decode;
        const std::string raw = f.name + ".raw";
        // Raw BGRA has no header and no row padding, so the file can be compared byte for byte
        // with the bitmap's own pixels.
        ASSERT_TRUE(decode.Run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", f.name, "-f", "rawvideo", "-pix_fmt",
                                "bgra", raw},
                               60));
        ASSERT_EQ(decode.exitCode, 0) << decode.text;
        ZRN_Bitmap bitmap;
        ASSERT_EQ(bitmap.LoadBmpFile(ZRN_Utf8ToWide(f.name).c_str()), ZRN_STATUS_OK);
        const std::vector<uint8_t> expected = ReadFileBytes(raw);
        // Keeps a missing or empty decode from passing as a match with an empty picture.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(Bgra(bitmap), expected);
    }
}
