// A program linked with FFmpeg on demand, as the controller is: no FFmpeg library is mapped until
// the first decode, which then decodes as FFmpeg does; a missing library fails the decode cleanly.
// Each suite needs a process of its own (CTest runs one per suite).
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "video/PixelFormat.h"
#include "video/VideoDecompressorFFMPEG.h"
#include "video/VideoFormatInfo.h"
#include "video/VideoFrame.h"
#include "video/VideoFrameAllocatorMemory.h"
#include "video/ondemand/FfmpegOnDemand.h"
extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Checks the on-demand loading of FFmpeg through the decompressor, once with the libraries present
// and once with the codec library's file name replaced by one that does not exist. The first suite
// has the ffmpeg tool make a JPEG and its own decode of it, decodes the same JPEG in this process,
// and compares the pixels. Which libraries are mapped is state of the whole process, so the checks
// on it depend on order: nothing may call FFmpeg before the first of them.
constexpr int32_t kWidth = 64, kHeight = 48;
constexpr int32_t kMotionJpeg = 2;

// One picture of a test pattern as a JPEG file, and the ffmpeg tool's own decode of it as I420.
struct Picture {
    std::string jpeg;
    std::string reference;

    // The tool runs in processes of its own, so making the picture maps no FFmpeg library into the
    // test's process.
    bool Make(const std::string& folder) {
        const std::string file = folder + "/picture.jpg", yuv = folder + "/picture.yuv";
        const std::string make = "timeout 60 ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=64x48 -frames:v 1 "
                                 "-pix_fmt yuv420p -c:v mjpeg -q:v 3 '" + file + "' </dev/null >/dev/null 2>&1";
        const std::string decode = "timeout 60 ffmpeg -nostdin -v error -y -i '" + file +
                                   "' -f rawvideo -pix_fmt yuv420p '" + yuv + "' </dev/null >/dev/null 2>&1";
        // The order matters: the second command reads the JPEG that the first one writes.
        if (std::system(make.c_str()) != 0 || std::system(decode.c_str()) != 0) return false;
        jpeg = TempFolder::ReadAll(ZRN_Utf8ToWide(file));
        reference = TempFolder::ReadAll(ZRN_Utf8ToWide(yuv));
        // I420 takes 3/2 bytes a pixel: 64 x 48 gives 3072 for Y and 768 each for U and V, 4608 in
        // all. Another size means the decode was not one whole picture.
        return !jpeg.empty() && reference.size() == size_t(kWidth) * kHeight * 3 / 2;
    }
    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(jpeg.data()); }
    uint32_t Size() const { return static_cast<uint32_t>(jpeg.size()); }
};

// Peak signal-to-noise ratio in dB over n bytes, which both buffers must hold. Every byte off by 1
// gives about 48.1, every byte off by 3 about 38.6.
double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += (double(a[i]) - double(b[i])) * (double(a[i]) - double(b[i]));
    // Equal buffers would divide by zero, so they get a value above any threshold.
    return sum == 0 ? 1e9 : 10.0 * std::log10(255.0 * 255.0 * double(n) / sum);
}

bool AnyLoaded() {
    for (int i = 0; i < ZRN_FfmpegOnDemand::ZRN_LIBRARY_COUNT; ++i)
        if (ZRN_FfmpegOnDemand::IsLoaded(static_cast<ZRN_FfmpegOnDemand::ZRN_Library>(i))) return true;
    return false;
}

// The libraries come from the ffmpeg tool's package: the suite runs an outside program.
TEST(FfmpegOnDemandPeer, NothingIsMappedUntilTheFirstDecodeWhichMatchesTheToolsOwn) {
    TempFolder folder;
    Picture picture;
    ASSERT_TRUE(picture.Make(folder.Path()));
    EXPECT_FALSE(AnyLoaded()) << "an FFmpeg library was mapped before the first FFmpeg call";

    ZRN_VideoDecompressorFFMPEG decompressor;
    ASSERT_EQ(decompressor.Open(ZRN_VideoDecompressorFFMPEG::GetCodecId(kMotionJpeg), nullptr, 0), ZRN_STATUS_OK);
    // Opening the codec maps the codec library alone; the file format library stays out.
    EXPECT_TRUE(ZRN_FfmpegOnDemand::IsLoaded(ZRN_FfmpegOnDemand::ZRN_AVCODEC));
    EXPECT_FALSE(ZRN_FfmpegOnDemand::IsLoaded(ZRN_FfmpegOnDemand::ZRN_AVFORMAT));

    ZRN_VideoFrameAllocatorMemory pool;
    pool.SetSurfaceMode(true);
    ZRN_VideoFormatInfo format;
    format.SetUncompressed(kWidth, kHeight, ZRN_PF_YUV420P);
    ZRN_VideoFrame* frame = nullptr;
    ASSERT_EQ(pool.Allocate(0, format, true, frame), ZRN_STATUS_OK);
    decompressor.BeginSample();
    ASSERT_EQ(decompressor.Decode(frame, picture.Data(), picture.Size(), 7), ZRN_STATUS_OK);
    uint8_t* bits = nullptr;
    ZRN_VideoFormatInfo locked;
    ASSERT_EQ(frame->Lock(bits, locked), ZRN_STATUS_OK);
    // The frame's planes are Y, V, U; the reference's Y, U, V, each without padding.
    std::vector<uint8_t> planes[3];
    const uint8_t* plane = bits;
    for (int32_t p = 0; p < 3; ++p) {
        const int32_t width = p ? kWidth / 2 : kWidth, height = p ? kHeight / 2 : kHeight;
        // Rows may be padded, so the step between them comes from the locked format and not from
        // the picture's width; the chroma planes have half of it.
        const int32_t stride = p ? locked.m_rowLength / 2 : locked.m_rowLength;
        const int32_t rows = p ? locked.m_rowCount / 2 : locked.m_rowCount;
        for (int32_t y = 0; y < height; ++y) planes[p].insert(planes[p].end(), plane + y * stride, plane + y * stride + width);
        // The next plane starts after all the rows of this one, padding included: a row length of
        // 80 with 48 rows would put V at byte 3840 and U 40 x 24 = 960 bytes later.
        plane += size_t(stride) * rows;
    }
    // Plane 2 goes before plane 1 to give the reference's order.
    std::vector<uint8_t> pixels = planes[0];
    pixels.insert(pixels.end(), planes[2].begin(), planes[2].end());
    pixels.insert(pixels.end(), planes[1].begin(), planes[1].end());
    frame->Unlock(bits);
    frame->Release();
    // Psnr reads this many bytes from both buffers, so a difference in size has to stop the test
    // here.
    ASSERT_EQ(pixels.size(), picture.reference.size());
    // 40 dB allows a mean squared error of about 6.5, so small rounding differences between the
    // two decodes pass.
    EXPECT_GT(Psnr(pixels.data(), reinterpret_cast<const uint8_t*>(picture.reference.data()), pixels.size()), 40.0);
    // A direct call to the library works too; the search also matches "LGPL".
    EXPECT_NE(std::string(avcodec_license()).find("GPL"), std::string::npos);
    EXPECT_EQ(decompressor.Close(), ZRN_STATUS_OK);
    // Closing opened no file library.
    EXPECT_FALSE(ZRN_FfmpegOnDemand::IsLoaded(ZRN_FfmpegOnDemand::ZRN_AVFORMAT));
}

TEST(FfmpegOnDemandMissingPeer, AMissingLibraryFailsTheOpenWithItsLogLine) {
    if (ZRN_FfmpegOnDemand::IsLoaded(ZRN_FfmpegOnDemand::ZRN_AVCODEC))
        GTEST_SKIP() << "the codec library is already loaded: this suite needs a process of its own";
    LogCapture log;
    // The name has to be replaced before Open, whose call is the first to need the library.
    ZRN_FfmpegOnDemand::SetFileName(ZRN_FfmpegOnDemand::ZRN_AVCODEC, "libzrn-no-such-codec.so.0");
    ZRN_VideoDecompressorFFMPEG decompressor;
    EXPECT_EQ(decompressor.Open(ZRN_VideoDecompressorFFMPEG::GetCodecId(kMotionJpeg), nullptr, 0),
              ZRN_STATUS_VIDEO_CODEC_OPEN_FAILED);
    EXPECT_FALSE(decompressor.IsOpen());
    // Without the library a direct call returns an empty text.
    EXPECT_STREQ(avcodec_license(), "");
    // Both Open and avcodec_license() needed the library, yet the failure is logged once.
    EXPECT_EQ(log.Count(L"Cannot load the FFmpeg library 'libzrn-no-such-codec.so.0'"), 1u);
    EXPECT_FALSE(ZRN_FfmpegOnDemand::IsLoaded(ZRN_FfmpegOnDemand::ZRN_AVCODEC));
}

}  // namespace
