/*
 * Runs the drawing calls of ZRN_Image and compares the pixels or plane bytes they leave with
 * worked values. The table test gives each case a fresh 10 x 10 destination, lets the case's
 * lambda draw on it and then probes chosen points, often including one just outside the drawn area
 * to show that nothing spilled over. Sources made by Gradient carry their own coordinates as
 * color, so a wrong offset shows up as a wrong value. The last test leaves ARGB and reads luma and
 * chroma bytes straight from the planes.
 */
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "OverlayTestSupport.h"
#include "overlay/Image.h"
#include "support/LogCapture.h"

using namespace overlay_test;

namespace {

// Packed colors run alpha, blue, green, red from the high byte down, so this is opaque with red
// 0x30, green 0x20 and blue 0x10.
constexpr uint32_t kGround = 0xFF102030u;  // what the destination holds before each case

// A source whose every pixel differs: red = x, green = y.
void Gradient(ZRN_Image& image, int32_t w, int32_t h) {
    // A failed ASSERT leaves only this helper; the calling lambda goes on with its draw.
    ASSERT_EQ(image.Create(w, h, ZRN_Image::ZRN_PF_ARGB_8888), ZRN_STATUS_OK);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) image.SetPixel(x, y, ZRN_Color(uint32_t(x), uint32_t(y), 7, 255));
}

struct Expect {
    int32_t x, y;
    uint32_t color;
};

struct DrawCase {
    const char* name;
    std::function<void(ZRN_Image& destination)> draw;
    std::vector<Expect> expect;
};

}  // namespace

TEST(ImageDraw, EdgeCases) {
    const uint32_t white = 0xFFFFFFFFu;
    // Rectangles are left, top, right, bottom, the last two exclusive: (-5, -5, 3, 3) clips to
    // columns and rows 0 to 2, so (2, 2) is filled and (3, 2) keeps the ground.
    const DrawCase cases[] = {
        {"fill clipped to the image",
         [](ZRN_Image& d) { d.FillRect(ZRN_Rect(-5, -5, 3, 3), 0xFF0000FFu); },
         {{0, 0, 0xFF0000FFu}, {2, 2, 0xFF0000FFu}, {3, 2, kGround}, {2, 3, kGround}, {9, 9, kGround}}},
        {"fill past the far edges",
         [](ZRN_Image& d) { d.FillRect(ZRN_Rect(8, 8, 50, 50), 0xFF00FF00u); },
         {{8, 8, 0xFF00FF00u}, {9, 9, 0xFF00FF00u}, {7, 9, kGround}}},
        {"opacity 128 scales every channel",
         [white](ZRN_Image& d) {
             ZRN_Image s;
             s.Create(1, 1, ZRN_Image::ZRN_PF_ARGB_8888);
             s.SetPixel(0, 0, white);
             // 255 x 128 / 255 = 128 = 0x80 in all four channels, alpha included. The scaled
             // source replaces the ground; a blend would let some of 0xFF102030 through.
             d.Blit(4, 4, s, 128);
         },
         {{4, 4, 0x80808080u}, {5, 4, kGround}}},
        {"larger source clamped onto the last row and column",
         [](ZRN_Image& d) {
             ZRN_Image s;
             Gradient(s, 20, 20);
             // Source columns 4 to 9 all land on column 9 and the last one written stays, hence
             // red 9 at (9, 9). Plain clipping would leave 4 there.
             d.Blit(5, 5, s, 255);
         },
         {{5, 5, ZRN_Color(0, 0, 7, 255).GetValue()},
          {8, 6, ZRN_Color(3, 1, 7, 255).GetValue()},
          {9, 9, ZRN_Color(9, 9, 7, 255).GetValue()},
          {4, 4, kGround},
          {0, 9, kGround}}},
        {"one pixel scaled onto four by four",
         [](ZRN_Image& d) {
             ZRN_Image s;
             s.Create(1, 1, ZRN_Image::ZRN_PF_ARGB_8888);
             s.SetPixel(0, 0, 0xFF336699u);
             // The offsets and the opacity are left at their defaults; the expected pixels rely on
             // these being 0 and full.
             ZRN_Image::ZRN_ScaledBlit b;
             b.dstW = b.dstH = 4;
             b.source = &s;
             b.srcW = b.srcH = 1;
             d.BlitScaled(b);
         },
         {{0, 0, 0xFF336699u}, {3, 3, 0xFF336699u}, {1, 2, 0xFF336699u}, {4, 4, kGround}}},
        {"equal sizes copy exactly",
         [](ZRN_Image& d) {
             ZRN_Image s;
             Gradient(s, 4, 4);
             ZRN_Image::ZRN_ScaledBlit b;
             b.dstW = b.dstH = b.srcW = b.srcH = 4;
             b.source = &s;
             d.BlitScaled(b);
         },
         {{1, 1, ZRN_Color(1, 1, 7, 255).GetValue()}, {3, 2, ZRN_Color(3, 2, 7, 255).GetValue()}}},
        {"equal sizes with an offset smooth",
         [](ZRN_Image& d) {
             ZRN_Image s;
             Gradient(s, 4, 4);
             ZRN_Image::ZRN_ScaledBlit b;
             b.dstW = b.dstH = b.srcW = b.srcH = 4;
             // The offset alone turns the exact copy into smoothing. An inner pixel cannot show
             // the difference on a gradient: at (1, 1) red is (1 x 60 + 0 x 10 + 2 x 10 + 1 x 10 +
             // 1 x 10) / 100 = 1. The corner (3, 3), which lacks two neighbours, can.
             b.srcX = 1;
             b.source = &s;
             d.BlitScaled(b);
         },
         // At (0, 0) the kernel sees the centre (60) and its right and lower neighbours (10 each):
         // red (0 x 60 + 1 x 10 + 0 x 10) / 80 = 0, green likewise 0. At (3, 3) the centre, its
         // left and upper neighbours: red (3 x 60 + 2 x 10 + 3 x 10) / 80 = 2.
         {{0, 0, ZRN_Color(0, 0, 7, 255).GetValue()}, {3, 3, ZRN_Color(2, 2, 7, 255).GetValue()},
          {1, 1, ZRN_Color(1, 1, 7, 255).GetValue()}}},
        {"scaled down with opacity",
         [white](ZRN_Image& d) {
             ZRN_Image s;
             s.Create(8, 8, ZRN_Image::ZRN_PF_ARGB_8888);
             s.Fill(white);
             ZRN_Image::ZRN_ScaledBlit b;
             b.dstX = 6;
             b.dstW = b.dstH = 2;
             b.source = &s;
             b.srcW = b.srcH = 8;
             // 255 x 51 / 255 = 51 = 0x33. Dividing by 256 instead would give 0x32, so this pins
             // the divisor for ARGB.
             b.opacity = 51;
             d.BlitScaled(b);
         },
         {{6, 0, 0x33333333u}, {7, 1, 0x33333333u}, {8, 0, kGround}}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZRN_Image destination;
        ASSERT_EQ(destination.Create(10, 10, ZRN_Image::ZRN_PF_ARGB_8888), ZRN_STATUS_OK);
        destination.Fill(kGround);
        c.draw(destination);
        for (const Expect& e : c.expect)
            EXPECT_EQ(destination.GetPixel(e.x, e.y).GetValue(), e.color) << e.x << "," << e.y;
    }
}

TEST(ImageDraw, FlipVerticalSwapsRowsOfPlaneZero) {
    LogCapture log;
    ZRN_Image one;
    Gradient(one, 3, 1);
    const std::vector<uint8_t> before = Bgra(one);
    ASSERT_EQ(one.FlipVertical(), ZRN_STATUS_OK);
    EXPECT_EQ(Bgra(one), before);

    ZRN_Image three;
    Gradient(three, 2, 3);
    ASSERT_EQ(three.FlipVertical(), ZRN_STATUS_OK);
    EXPECT_EQ(three.GetPixel(1, 0).GetValue(), ZRN_Color(1, 2, 7, 255).GetValue());
    EXPECT_EQ(three.GetPixel(1, 1).GetValue(), ZRN_Color(1, 1, 7, 255).GetValue());
    EXPECT_EQ(three.GetPixel(0, 2).GetValue(), ZRN_Color(0, 0, 7, 255).GetValue());

    // The log has been captured since the start of the test, so a count of 1 also shows that the
    // two successful flips logged nothing of this kind.
    ZRN_Image empty;
    EXPECT_EQ(empty.FlipVertical(), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_CALL at ImageDraw.cpp"), 1u);
}

TEST(ImageDraw, YuvDestinationsTakePalettizedSourcesFromThePalette) {
    ZRN_Image source;
    ASSERT_EQ(source.Create(3, 3, ZRN_Image::ZRN_PF_PALETTIZED_RGB_8), ZRN_STATUS_OK);
    source.SetPaletteEntry(1, 0x80FFFFFFu);  // white at half alpha
    // Fill takes a color, not an index, so entry 1 has to hold this color first.
    source.Fill(0x80FFFFFFu);
    for (int32_t format : {ZRN_Image::ZRN_PF_NV12, ZRN_Image::ZRN_PF_YUV_420_SEMI}) {
        SCOPED_TRACE(format);
        ZRN_Image yuv;
        ASSERT_EQ(yuv.Create(6, 4, format), ZRN_STATUS_OK);
        yuv.Fill(0xFF000000u);
        // Blit: pixels past the edge are dropped, not clamped.
        yuv.Blit(4, 2, source, 255);
        // Only 2 x 2 of the 3 x 3 source fits at (4, 2). White gives ((66 + 129 + 25) x 255 + 128)
        // >> 8 = 219, plus 16 = 235; its half alpha does not darken the luma. Black is 16.
        EXPECT_EQ(yuv.GetPlane(0)[2 * 6 + 4], 235);
        EXPECT_EQ(yuv.GetPlane(0)[3 * 6 + 5], 235);
        EXPECT_EQ(yuv.GetPlane(0)[3 * 6 + 3], 16);
        const uint32_t alpha = format == ZRN_Image::ZRN_PF_YUV_420_SEMI ? 0x80u : 0xFFu;
        EXPECT_EQ(yuv.GetPixel(5, 3).GetAlpha(), alpha);
        // The scaled path multiplies by opacity and shifts by 8: full opacity gives 255/256.
        ZRN_Image::ZRN_ScaledBlit b;
        b.dstW = b.dstH = 2;
        b.source = &source;
        b.srcW = b.srcH = 3;
        b.opacity = 255;
        yuv.BlitScaled(b);
        // 255 x 255 >> 8 = 254 per channel, which makes the luma 218 + 16 = 234, one below the
        // plain Blit.
        const uint8_t y = uint8_t(((66 * 254 + 129 * 254 + 25 * 254 + 128) >> 8) + 16);
        EXPECT_EQ(yuv.GetPlane(0)[0], y);
        EXPECT_EQ(yuv.GetPlane(1)[0], 128);
        // A fill reaches every 2 x 2 block the rectangle touches.
        yuv.FillRect(ZRN_Rect(1, 1, 2, 2), 0xFF0000FFu);
        // The rectangle holds only pixel (1, 1), yet the chroma pair belongs to its whole block.
        // The shift rounds down: -9562 >> 8 = -38, so U is 90.
        EXPECT_EQ(yuv.GetPlane(1)[0], uint8_t(((-38 * 255 + 128) >> 8) + 128));
        EXPECT_EQ(yuv.GetPlane(0)[1 * 6 + 1], uint8_t(((66 * 255 + 128) >> 8) + 16));
        // Luma is kept per pixel, so (0, 0) stays at 234 although it now shares the red chroma.
        EXPECT_EQ(yuv.GetPlane(0)[0], y);
    }
}
