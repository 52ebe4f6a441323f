// Pixel types and format records.
#include <gtest/gtest.h>
#include "support/LogCapture.h"
#include "video/PixelFormat.h"
#include "video/VideoComponentFormat.h"
#include "video/VideoFormatInfo.h"

namespace {

TEST(VideoFormatInfo, FreshFormatHasNoSampleTypeAndEqualsNoPicture) {
    ZRN_VideoFormatInfo fresh;
    // Uncompressed pictures have sample type 0, so a format that was never set needs a value
    // outside that range.
    EXPECT_EQ(fresh.m_sampleType, -1);
    EXPECT_FALSE(fresh.IsDescribed());
    ZRN_VideoFormatInfo empty, picture;
    empty.SetUncompressed(0, 0, 0);
    picture.SetUncompressed(320, 240, ZRN_PF_YUV420P);
    for (const ZRN_VideoFormatInfo* other : {&empty, &picture}) {
        EXPECT_FALSE(fresh.Equals(*other));
        EXPECT_FALSE(fresh.EqualsIgnoringPitch(*other));
        // Checked in both directions, since the answer must not depend on which side is the unset
        // one.
        EXPECT_FALSE(other->Equals(fresh));
    }
}

TEST(VideoFormatInfo, SettersFillEveryField) {
    struct Case {
        const char* name;
        ZRN_VideoFormatInfo format;
        int32_t expected[8];  // width height pitch rowLength rowCount pixelType sampleType bufferSize
    };
    ZRN_VideoFormatInfo a, b, c;
    a.SetCompressed(2, 4096);  // geometry from earlier values is cleared
    // A stale width that the second SetCompressed has to bring back to 0.
    a.m_width = 5;
    a.SetCompressed(2, 4096);
    // Row length comes before pitch here, while the expected values list pitch first. The row
    // length is in pixels and the pitch in bytes: 128 pixels of 4 bytes make 512.
    b.Set(100, 50, 128, 512, 50, ZRN_PF_ARGB_8888);
    c.SetCompressed(1, 100);
    // Turning a sample format into a picture must drop the sample type 1 and the buffer size 100.
    // The row length becomes the width, and the pitch stays 0.
    c.SetUncompressed(64, 48, ZRN_PF_NV12);
    const Case cases[] = {{"compressed", a, {0, 0, 0, 0, 0, 0, 2, 4096}},
                          {"locked", b, {100, 50, 512, 128, 50, 8, 0, 0}},
                          {"picture", c, {64, 48, 0, 64, 48, 11, 0, 0}}};
    for (const Case& k : cases) {
        const ZRN_VideoFormatInfo& f = k.format;
        // The order must match that of the expected values, as the fields are compared by index.
        const int32_t got[8] = {f.m_width, f.m_height, f.m_pitch, f.m_rowLength, f.m_rowCount,
                                f.m_pixelType, f.m_sampleType, f.m_sampleBufferSize};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], k.expected[i]) << k.name << " field " << i;
    }
}

TEST(VideoFormatInfo, ComparisonsByKind) {
    ZRN_VideoFormatInfo h1, h2, h3, mj;
    h1.SetCompressed(1, 65536);
    h2.SetCompressed(1, 65536);
    h2.m_width = 1920;  // geometry does not count for samples
    h3.SetCompressed(1, 131072);
    mj.SetCompressed(2, 65536);
    EXPECT_TRUE(h1.Equals(h2));
    // The buffer size counts for samples, even though the geometry does not.
    EXPECT_FALSE(h1.Equals(h3));
    EXPECT_FALSE(h1.EqualsIgnoringPitch(mj));

    ZRN_VideoFormatInfo p1, p2, p3;
    p1.Set(100, 50, 100, 400, 50, ZRN_PF_ARGB_8888);
    // The same picture as p1 with padded rows, 128 pixels instead of 100. Ignoring the pitch
    // therefore has to ignore the row length as well.
    p2.Set(100, 50, 128, 512, 50, ZRN_PF_ARGB_8888);
    // Same size and same bits per pixel as p1; only the channel order differs, and that is enough
    // to make them unequal.
    p3.Set(100, 50, 100, 400, 50, ZRN_PF_ABGR_8888);
    EXPECT_FALSE(p1.Equals(p2));
    EXPECT_TRUE(p1.EqualsIgnoringPitch(p2));
    EXPECT_FALSE(p1.EqualsIgnoringPitch(p3));
}

TEST(PixelFormat, BitsNamesAndUnknownTypes) {
    // Indexed by pixel type; entry 0 is a filler, as the types start at 1.
    const int32_t bits[] = {0, 1, 8, 2, 4, 8, 24, 32, 32, 16, 8, 8, 8, 16};
    for (int32_t t = 1; t <= 13; ++t) EXPECT_EQ(ZRN_GetPixelFormatBits(t), bits[t]) << t;
    EXPECT_STREQ(ZRN_GetPixelFormatLogName(8), L"ARGB 8888");
    EXPECT_STREQ(ZRN_GetPixelFormatLogName(12), L"YUV420P");
    EXPECT_STREQ(ZRN_GetPixelFormatLogName(13), L"RGB 565");
    EXPECT_STREQ(ZRN_GetPixelFormatName(6), L"BGR_888");
    LogCapture log;
    // The values just outside the range at both ends, and a negative one. Each gives 1 bit, not 0,
    // and logs one error.
    for (int32_t t : {0, 14, -3}) EXPECT_EQ(ZRN_GetPixelFormatBits(t), 1) << t;
    EXPECT_EQ(log.Count(L"ZRN_STATUS_OPERATION_FAILED at"), 3u);
}

TEST(PixelFormat, PictureLayoutHoldsEveryPlane) {
    // 4:2:0 planar: luma, then V and U at half pitch and half height (odd heights round up).
    EXPECT_EQ(ZRN_GetPixelFormatPictureBytes(ZRN_PF_YUV420P, 64, 48), 64u * 48 + 2 * 32 * 24);
    // 49 rows of luma need 25 rows in each chroma plane: 3136 + 2 * 800 = 4736 bytes. Rounding
    // down would leave the last chroma row outside the buffer.
    EXPECT_EQ(ZRN_GetPixelFormatPictureBytes(ZRN_PF_YUV420P, 64, 49), 64u * 49 + 2 * 32 * 25);
    // NV12 keeps both chroma parts in one plane, at full pitch and half height.
    EXPECT_EQ(ZRN_GetPixelFormatPictureBytes(ZRN_PF_NV12, 64, 48), 64u * 48 + 64 * 24);
    // The second argument is the pitch in bytes, not the width: 400 * 10, without another factor
    // of 4.
    EXPECT_EQ(ZRN_GetPixelFormatPictureBytes(ZRN_PF_ARGB_8888, 400, 10), 4000u);
    EXPECT_EQ(ZRN_GetPixelFormatPictureBytes(ZRN_PF_ARGB_8888, 0, 10), 0u);
    // Default pitches: 16-byte rows, 32 for planar 4:2:0, whole pixels for 24 bits.
    EXPECT_EQ(ZRN_GetPixelFormatDefaultPitch(ZRN_PF_ARGB_8888, 101), 416);
    // 176 is already a multiple of 16 but not of 32. With 192 the half-pitch chroma rows are 96
    // bytes, again a multiple of 16.
    EXPECT_EQ(ZRN_GetPixelFormatDefaultPitch(ZRN_PF_YUV420P, 176), 192);
    // Ten pixels take 30 bytes. Rounding to 32 would not hold whole 3-byte pixels, so the pitch
    // goes on to 48, which both 16 and 3 divide.
    EXPECT_EQ(ZRN_GetPixelFormatDefaultPitch(ZRN_PF_BGR_888, 10), 48);
    EXPECT_EQ(ZRN_GetPixelFormatDefaultPitch(ZRN_PF_BGR_888, 10) % 3, 0);
}

TEST(VideoComponentFormat, CopyReplacesTheConfigurationBytes) {
    ZRN_VideoComponentFormat a, b;
    const uint8_t sps[] = {0, 0, 1, 0x67, 0x42};
    a.m_info.SetCompressed(1, 65536);
    a.m_bitRateKbps = 2000;
    a.AppendExtraData(sps, sizeof sps);
    const uint8_t other[] = {9, 9};
    // Gives the target bytes of its own, so that an assignment that appended would show as 7 bytes
    // instead of 5.
    b.AppendExtraData(other, sizeof other);
    b = a;
    ASSERT_EQ(b.GetExtraDataSize(), sizeof sps);
    EXPECT_EQ(std::vector<uint8_t>(b.GetExtraData(), b.GetExtraData() + 5), std::vector<uint8_t>(sps, sps + 5));
    // The copy owns separate storage; sharing it would tie the bytes of one format to the lifetime
    // of the other.
    EXPECT_NE(b.GetExtraData(), a.GetExtraData());
    EXPECT_EQ(b.m_bitRateKbps, 2000u);
    EXPECT_TRUE(b.m_info.Equals(a.m_info));
}

}  // namespace
