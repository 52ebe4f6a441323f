/*
 * Exercises the OpenGL video device on real windows: which pixel types it takes, how pictures
 * become RGB, how clears, pictures and lines stack, and what resizing, presenting and a lost
 * context leave behind. A test typically makes a GfxDevice, fills surfaces or textures through
 * Lock or ColorFill, draws between BeginScene and EndScene, and compares the pixels read back with
 * a reference. The reference is a known colour, the memory device's reading of the same bits,
 * ffmpeg's conversion, or the same scene drawn another way. Surfaces and textures belong to the
 * test, which deletes them while the device that made them still lives. The conversion choice and
 * the keeping of presented pictures are settings shared by all devices, so a test that changes one
 * puts it back.
 */
#include <gtest/gtest.h>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>
#include "core/LogSite.h"
#include "gfx/GfxTestSupport.h"
#include "support/CommandOutput.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "video/PixelFormat.h"
#include "video/Surface.h"
#include "video/SurfaceMemory.h"
#include "video/SurfacePlanes.h"
#include "video/Texture.h"
#include "video/TextureMemory.h"
#include "video/VideoDeviceMemory.h"

namespace {

using Device = ZRN_VideoDevice;

// Sets the projection to back-buffer pixels, as the pictures of these tests are drawn.
void BeginPixels(GfxDevice& g) {
    // The scene is left open for the caller, who draws and then calls EndScene. The clear to
    // opaque black gives the tests a known ground: a pixel that no drawing touched reads 0 in red,
    // green and blue.
    const ZRN_Size back = g.device->GetBackBufferSize();
    g.device->BeginScene();
    g.device->SetViewport(0, 0, 0, 0, 0.0f, 1.0f);
    g.device->SetOrthoProjection(0.0f, 0.0f, float(back.m_cx), float(back.m_cy));
    g.device->Clear(true, 0xFF000000u, 1.0f);
}

// Binary mode keeps the bytes of raw frames as they are. A file that cannot be opened gives an
// empty string and no error, so a caller has to check the size before it indexes into the result.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One row gives both the expected answers and the way the type is then drawn. The two flags are
// separate because UYVY is drawn but not filtered.
struct PixelTypeRow {
    int32_t type;
    bool drawn;     // surfaces stretch it and textures take it
    bool filtered;  // linear filtering
};

// What the device answers for every pixel type.
const PixelTypeRow kPixelTypes[] = {
    {ZRN_PF_NONE, false, false},         {ZRN_PF_MONOCHROME_1, false, false}, {ZRN_PF_INTENSITY_8, true, true},
    {ZRN_PF_PALETTIZED_RGB_2, false, false}, {ZRN_PF_PALETTIZED_RGB_4, false, false},
    {ZRN_PF_PALETTIZED_RGB_8, false, false}, {ZRN_PF_BGR_888, true, true},  {ZRN_PF_ABGR_8888, true, true},
    {ZRN_PF_ARGB_8888, true, true},      {ZRN_PF_UYVY_422, true, false},     {ZRN_PF_YUV_420_SEMI, false, false},
    {ZRN_PF_NV12, true, true},           {ZRN_PF_YUV420P, true, true},       {ZRN_PF_RGB_565, true, true},
};

}  // namespace

// Asks the device about a type, makes a surface and a texture of it, and draws both, so that the
// answers to the queries are held against what creation and drawing really do.
TEST(DeviceFormatsGui, EveryAcceptedPixelTypeIsDrawnAndEveryOtherRefused) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    const ZRN_Color fill(200, 120, 40, 255);
    for (const PixelTypeRow& row : kPixelTypes) {
        SCOPED_TRACE(row.type);
        // One expected status serves the stretch query, the texture query and both creations: a
        // type that the queries refuse must be refused with the same status when a surface or
        // texture of it is asked for.
        const ZRN_Status drawn = row.drawn ? ZRN_STATUS_OK : ZRN_STATUS_VIDEO_INVALID_FORMAT;
        EXPECT_EQ(g.device->TestSurfaceStretchFormat(row.type), drawn);
        EXPECT_EQ(g.device->TestTextureFormat(row.type), drawn);
        EXPECT_EQ(g.device->TestTextureFilter(row.type), row.filtered ? ZRN_STATUS_OK : ZRN_STATUS_VIDEO_INVALID_FORMAT);
        // This query accepts the types that cannot be drawn too, so its answer alone does not tell
        // whether a surface of the type can be created.
        EXPECT_EQ(g.device->TestSurfaceFormat(row.type), ZRN_STATUS_OK);
        ZRN_Surface* surface = nullptr;
        ZRN_Texture* texture = nullptr;
        EXPECT_EQ(g.device->CreateOffscreenSurface(64, 32, row.type, false, surface), drawn);
        EXPECT_EQ(g.device->CreateTexture(64, 32, row.type, false, texture), drawn);
        // For a refused type the statuses are the whole test; there is nothing to draw.
        if (!row.drawn) continue;
        ASSERT_NE(surface, nullptr);
        ASSERT_NE(texture, nullptr);
        // The colour as the type holds it, read back the way the memory device reads pictures.
        ASSERT_EQ(g.device->ColorFill(surface, fill, nullptr), ZRN_STATUS_OK);
        uint8_t* bits = nullptr;
        ZRN_VideoFormatInfo f;
        ASSERT_EQ(surface->Lock(bits, f), ZRN_STATUS_OK);
        // The fill colour itself cannot be the reference, because a type may hold it only roughly.
        // RGB_565 keeps five bits of red, so 200 becomes 200 >> 3 = 25, which stands for about 206
        // when widened again, and an intensity type keeps no hue at all.
        const ZRN_Color expected = ZRN_VideoDeviceMemory::ReadPixel(bits, f, 5, 5);
        surface->Unlock(bits);
        ASSERT_EQ(texture->Lock(bits, f), ZRN_STATUS_OK);
        // The texture's memory is written directly because ColorFill on a texture gives opaque
        // black whatever colour is passed. Both wrappers then hold the same colour in the same
        // type.
        ZRN_FillPixelFormatPicture(bits, f.m_pitch, f.m_rowCount, f.m_width, f.m_height, row.type, fill.GetValue());
        texture->Unlock(bits);

        BeginPixels(g);
        g.device->SetSurfaceFiltering(row.filtered);
        g.device->SetTextureFiltering(row.filtered);
        // Four zeros for the source rectangle take the whole surface. The 64 x 32 picture is drawn
        // at twice its size, the surface at x = 0 and the texture at x = 200, so the two
        // rectangles do not touch.
        EXPECT_EQ(g.device->StretchSurface(surface, 0, 0, 128, 64, 0, 0, 0, 0), ZRN_STATUS_OK);
        EXPECT_EQ(g.device->DrawTexture(texture, 200, 0, 128, 64), ZRN_STATUS_OK);
        g.device->EndScene();
        // The points are the centres of the two rectangles: 128 / 2 = 64 for the surface and 200 +
        // 64 = 264 for the texture, both at 64 / 2 = 32 down. Edges, where filtering could mix in
        // other pixels, are kept out of the comparison.
        EXPECT_TRUE(Near(g.Pixel(64, 32), expected, 3)) << ColorText(g.Pixel(64, 32)) << " " << ColorText(expected);
        EXPECT_TRUE(Near(g.Pixel(264, 32), expected, 3)) << ColorText(g.Pixel(264, 32)) << " " << ColorText(expected);
        delete surface;
        delete texture;
    }
}

namespace {

// Pairs ffmpeg's name of a pixel layout with the device's type for the same layout. The name is
// also used as the file extension, which keeps the frames of the three formats apart in one
// folder.
struct VideoRow {
    const char* ffmpegFormat;
    int32_t type;
};

// Copies a raw ffmpeg frame of 320 x 240 into a locked surface of the type, plane by plane.
void LoadRawFrame(const std::string& raw, uint8_t* bits, const ZRN_VideoFormatInfo& f) {
    // The raw frame has no padding while the surface's pitch may be wider than its rows, so the
    // two sides need offsets of their own. The caller must pass a complete frame of even width and
    // height: the chroma sizes are w / 2 and h / 2, and nothing here checks the length of the
    // string.
    const int32_t w = f.m_width, h = f.m_height, p = f.m_pitch;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(raw.data());
    // Copies row by row, since one block copy would shear the picture as soon as the pitch differs
    // from the row's length. The bytes between the end of a row and the pitch are left untouched.
    auto copyPlane = [](uint8_t* out, int32_t outPitch, const uint8_t* from, int32_t rowBytes, int32_t rows) {
        for (int32_t r = 0; r < rows; ++r) std::memcpy(out + int64_t(r) * outPitch, from + int64_t(r) * rowBytes, size_t(rowBytes));
    };
    switch (f.m_pixelType) {
    case ZRN_PF_YUV420P: {
        // ffmpeg writes Y, U, V; the surface keeps V before U at half pitch.
        const int32_t half = (p + 1) / 2;
        // With a pitch of 320 and 240 rows, V starts at 320 * 240 = 76800 and U at 76800 + 160 *
        // 120 = 96000. In ffmpeg's data U is at 76800 and V at 96000, so copying the chroma as one
        // block would swap the two.
        uint8_t* vPlane = bits + int64_t(p) * h;
        uint8_t* uPlane = vPlane + int64_t(half) * ((h + 1) / 2);
        copyPlane(bits, p, in, w, h);
        copyPlane(uPlane, half, in + w * h, w / 2, h / 2);
        copyPlane(vPlane, half, in + w * h + (w / 2) * (h / 2), w / 2, h / 2);
        break;
    }
    // NV12 has one chroma plane with U and V bytes in turn: w / 2 pairs make w bytes a row, at the
    // same pitch as the luma, and there are h / 2 rows.
    case ZRN_PF_NV12:
        copyPlane(bits, p, in, w, h);
        copyPlane(bits + int64_t(p) * h, p, in + w * h, w, h / 2);
        break;
    // UYVY is a single plane of two bytes a pixel, so a row of 320 pixels has 640 bytes.
    case ZRN_PF_UYVY_422:
        copyPlane(bits, p, in, w * 2, h);
        break;
    default:
        break;
    }
}

}  // namespace

// The reference is made from the very file that is loaded into the surface, not from the test
// pattern before it was converted. Whatever the chroma subsampling lost is therefore missing on
// both sides, and only the device's conversion is compared.
TEST(DeviceVideoGui, YuvFramesShowTheColourBarsOfFfmpegsOwnConversion) {
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const int32_t w = 320, h = 240;
    const VideoRow formats[] = {{"yuv420p", ZRN_PF_YUV420P}, {"nv12", ZRN_PF_NV12}, {"uyvy422", ZRN_PF_UYVY_422}};
    std::string raws[3], rgbs[3];
    for (int i = 0; i < 3; ++i) {
        const VideoRow& row = formats[i];
        const std::string yuvPath = folder.Path() + "/frame." + row.ffmpegFormat;
        const std::string rgbPath = folder.Path() + "/frame." + row.ffmpegFormat + ".rgb";
        CommandOutput make, convert;
        ASSERT_TRUE(make.Run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=1",
                              "-frames:v", "1", "-pix_fmt", row.ffmpegFormat, "-f", "rawvideo", yuvPath},
                             60));
        ASSERT_EQ(make.exitCode, 0) << make.text;
        // Raw video has no header, so the pixel format and the size must be given before the
        // input; without them ffmpeg could not split the file into planes.
        ASSERT_TRUE(convert.Run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", row.ffmpegFormat,
                                 "-s", "320x240", "-i", yuvPath, "-pix_fmt", "rgb24", "-f", "rawvideo", rgbPath},
                                60));
        ASSERT_EQ(convert.exitCode, 0) << convert.text;
        raws[i] = ReadFile(yuvPath);
        rgbs[i] = ReadFile(rgbPath);
        // 320 * 240 * 3 = 230400 bytes. The reference lookup below indexes into this data without
        // a check of its own, so a short file has to stop the test here.
        ASSERT_EQ(rgbs[i].size(), size_t(w) * h * 3);
    }
    // Stretched as a viewport shows a frame: into an offscreen back buffer larger than the window,
    // and straight into a window of the back buffer's size, an odd number of pixels wide.
    struct Layout {
        const char* name;
        bool intoWindow;
        int32_t dx, dy, dw, dh;
    };
    // The window is made 8 pixels larger than the picture's right and bottom edges, for example 16
    // + 401 + 8 = 425 wide, so the picture has ground around it on all four sides.
    const Layout layouts[] = {{"offscreen", false, 16, 8, 400, 300}, {"into the window", true, 16, 8, 401, 299}};
    for (const ZRN_VideoDeviceGL::ZRN_eConversion conversion :
         {ZRN_VideoDeviceGL::ZRN_CONVERSION_IN_SHADERS, ZRN_VideoDeviceGL::ZRN_CONVERSION_ON_PROCESSOR}) {
        // The choice has to be set before the device is made, since a device takes its conversion
        // when it is created. The device lives inside the inner loop and so is gone before the
        // scope sets the choice back.
        const ConversionScope scope(conversion);
        for (const Layout& layout : layouts) {
            const int32_t dx = layout.dx, dy = layout.dy, dw = layout.dw, dh = layout.dh;
            GfxDevice g(dx + dw + 8, dy + dh + 8);
            ASSERT_NE(g.device, nullptr);
            EXPECT_EQ(g.device->IsConvertingOnProcessor(), conversion == ZRN_VideoDeviceGL::ZRN_CONVERSION_ON_PROCESSOR);
            if (layout.intoWindow) {
                // A new device's back buffer covers the desktop and is drawn offscreen. Giving it
                // exactly the window's size is what makes the device draw straight into the
                // window.
                ASSERT_EQ(g.device->Resize(dx + dw + 8, dy + dh + 8), ZRN_STATUS_OK);
            }
            for (int i = 0; i < 3; ++i) {
                const VideoRow& row = formats[i];
                SCOPED_TRACE(std::string(row.ffmpegFormat) + ", " + layout.name + ", conversion " +
                             std::to_string(int(conversion)));
                const std::string& rgb = rgbs[i];
                ZRN_Surface* surface = nullptr;
                ASSERT_EQ(g.device->CreateOffscreenSurface(w, h, row.type, false, surface), ZRN_STATUS_OK);
                uint8_t* bits = nullptr;
                ZRN_VideoFormatInfo f;
                ASSERT_EQ(surface->Lock(bits, f), ZRN_STATUS_OK);
                LoadRawFrame(raws[i], bits, f);
                surface->Unlock(bits);

                // The capture lives for one format only, so the count further down holds the lines
                // of this drawing alone.
                LogCapture log;
                BeginPixels(g);
                EXPECT_EQ(g.device->IsDrawingIntoWindow(), layout.intoWindow);
                g.device->SetSurfaceFiltering(true);
                EXPECT_EQ(g.device->StretchSurface(surface, dx, dy, dw, dh, 0, 0, 0, 0), ZRN_STATUS_OK);
                g.device->EndScene();
                // UYVY packs two pixels in a texel and is never filtered: filtering goes off for good.
                const bool unfiltered = row.type == ZRN_PF_UYVY_422;
                // Once UYVY has turned filtering off, later pictures on the device would be
                // affected. That does no harm here, because UYVY comes last in the list and the
                // next layout makes a new device.
                EXPECT_EQ(g.device->IsSurfaceFilteringOn(), !unfiltered);
                EXPECT_EQ(log.Count(L"Disabling surface filtering"), unfiltered ? 1u : 0u);
                // The region read starts at the back buffer's origin, not at the picture's, so its
                // rows are dx + dw pixels long and the indices below use that width.
                const std::vector<uint32_t> picture = g.Read(0, 0, dx + dw, dy + dh);
                ASSERT_EQ(picture.size(), size_t(dx + dw) * size_t(dy + dh));

                // Every flat patch of ffmpeg's picture: the same colour in the stretched frame.
                auto reference = [&](int32_t x, int32_t y) {
                    const uint8_t* p = reinterpret_cast<const uint8_t*>(rgb.data()) + (size_t(y) * w + size_t(x)) * 3;
                    return ZRN_Color(p[0], p[1], p[2], 255);
                };
                // Counts the patches and shades that were really compared. Without it a reference
                // with no flat patch would skip the comparison everywhere and the test would pass.
                int checked = 0;
                std::set<uint32_t> colours;
                // Starting 6 pixels in and stopping 6 before the edge keeps the search of 5 pixels
                // each way inside the frame: the largest sx is 312, and 312 + 5 = 317 is below
                // 320.
                for (int32_t sy = 6; sy < h - 6; sy += 6) {
                    for (int32_t sx = 6; sx < w - 6; sx += 6) {
                        // Only points whose 11 x 11 neighbourhood is within 1 of the centre are
                        // used. Near an edge the shared chroma samples and the linear filter mix
                        // neighbouring colours, and the result would depend on the scaling method
                        // and not on the conversion.
                        const ZRN_Color centre = reference(sx, sy);
                        bool flat = true;
                        for (int32_t oy = -5; oy <= 5 && flat; ++oy)
                            for (int32_t ox = -5; ox <= 5 && flat; ++ox) flat = Near(reference(sx + ox, sy + oy), centre, 1);
                        if (!flat) continue;
                        // Maps the centre of a source pixel, sx + 1/2, into the stretched
                        // rectangle in whole numbers. For sx = 6 and dw = 400 this is 13 * 400 /
                        // 640 = 8, so px = 16 + 8 = 24. Using the left edge of the pixel would
                        // move the point towards the neighbouring patch.
                        const int32_t px = dx + (2 * sx + 1) * dw / (2 * w), py = dy + (2 * sy + 1) * dh / (2 * h);
                        const ZRN_Color shown(picture[size_t(py) * size_t(dx + dw) + size_t(px)]);
                        EXPECT_TRUE(Near(shown, centre, 4)) << sx << ", " << sy << ": " << ColorText(shown)
                                                            << " against " << ColorText(centre);
                        ++checked;
                        // Keeps the upper four bits of each channel, so that shades differing by a
                        // little rounding count as one colour.
                        colours.insert(centre.GetValue() & 0xF0F0F0u);
                    }
                }
                // The grid has 52 * 38 = 1976 points, of which more than 200 must be flat, in at
                // least 8 distinct colours. A picture of one colour would not show that hues are
                // converted properly.
                EXPECT_GT(checked, 200);
                EXPECT_GE(colours.size(), 8u);
                // Nothing is drawn outside the picture's rectangle.
                for (const auto& [x, y] : {std::pair{dx - 1, dy + dh / 2}, std::pair{dx + dw / 2, dy - 1}})
                    EXPECT_EQ(ZRN_Color(picture[size_t(y) * size_t(dx + dw) + size_t(x)]).GetValue() & 0xFFFFFFu, 0u)
                        << x << ", " << y;
                delete surface;
            }
        }
    }
}

// A scene as a video window paints it: what was there before, the clear, the picture over part or
// all of the back buffer, and a translucent line over the picture. Each shows as drawn, in order,
// whether pictures become RGB in shaders or on the processor (where the clear waits for the
// picture and sets only the pixels around it).
TEST(DeviceVideoGui, ClearPictureAndOverlayShowInTheOrderDrawn) {
    // White, blue, a reddish picture and a half-transparent green line are easily told apart, so a
    // wrong pixel tells which step was lost or came in the wrong order.
    const int32_t ww = 200, wh = 120;
    const ZRN_Color before(255, 255, 255, 255), cleared(0, 0, 255, 255), shown(200, 40, 40, 255);
    const ZRN_Color overlay(0, 255, 0, 128);
    struct Layout {
        const char* name;
        bool intoWindow;
        bool whole;
    };
    const Layout layouts[] = {{"offscreen, part", false, false},
                              {"into the window, part", true, false},
                              {"into the window, whole", true, true}};
    for (const ZRN_VideoDeviceGL::ZRN_eConversion conversion :
         {ZRN_VideoDeviceGL::ZRN_CONVERSION_IN_SHADERS, ZRN_VideoDeviceGL::ZRN_CONVERSION_ON_PROCESSOR}) {
        const ConversionScope scope(conversion);
        for (const Layout& layout : layouts) {
            SCOPED_TRACE(std::string(layout.name) + ", conversion " + std::to_string(int(conversion)));
            GfxDevice g(ww, wh);
            ASSERT_NE(g.device, nullptr);
            if (layout.intoWindow) {
                ASSERT_EQ(g.device->Resize(ww, wh), ZRN_STATUS_OK);
            }
            // The size depends on the layout: the desktop's when drawing offscreen, 200 x 120
            // after the resize. The picture that covers everything must therefore take it from the
            // device.
            const ZRN_Size back = g.device->GetBackBufferSize();
            // Bands of the clear on all four sides of a part.
            const ZRN_Rect r = layout.whole ? ZRN_Rect(0, 0, back.m_cx, back.m_cy) : ZRN_Rect(30, 20, 150, 90);
            ZRN_Surface* surface = nullptr;
            ASSERT_EQ(g.device->CreateOffscreenSurface(64, 48, ZRN_PF_YUV420P, false, surface), ZRN_STATUS_OK);
            ASSERT_EQ(g.device->ColorFill(surface, shown, nullptr), ZRN_STATUS_OK);

            // A clear with nothing drawn after it still shows when read.
            g.device->BeginScene();
            g.device->SetViewport(0, 0, 0, 0, 0.0f, 1.0f);
            ASSERT_EQ(g.device->ColorFill(before, nullptr), ZRN_STATUS_OK);
            g.device->Clear(true, 0xFF0000FFu, 1.0f);
            // Nothing is drawn after the clear, so the read itself has to bring out a clear that
            // is still waiting for a picture. Alpha is masked away because only the visible colour
            // matters.
            EXPECT_EQ(g.Pixel(r.m_left + 5, r.m_top + 5).GetValue() & 0xFFFFFFu, cleared.GetValue() & 0xFFFFFFu);
            // Covers the blue of the first half with white, so that a clear lost in the second
            // half cannot pass because of what the first one left.
            ASSERT_EQ(g.device->ColorFill(before, nullptr), ZRN_STATUS_OK);

            BeginPixels(g);
            // This clear follows the black one in BeginPixels directly, so the later of two clears
            // has to win. The value is ARGB, with blue in the lowest byte.
            g.device->Clear(true, 0xFF0000FFu, 1.0f);
            ASSERT_EQ(g.device->StretchSurface(surface, r.m_left, r.m_top, r.Width(), r.Height(), 0, 0, 0, 0),
                      ZRN_STATUS_OK);
            const float lineY = float(r.m_top + r.Height() / 2);
            ASSERT_EQ(g.device->DrawLine({float(r.m_left), lineY, overlay}, {float(r.m_right), lineY, overlay}, 4.0),
                      ZRN_STATUS_OK);
            g.device->EndScene();

            // Taken 5 pixels in from the corner, clear of the line. The wide tolerance of 8 allows
            // for the colour's way into 4:2:0 and back.
            const ZRN_Color picture = g.Pixel(r.m_left + 5, r.m_top + 5);
            EXPECT_TRUE(Near(picture, shown, 8)) << ColorText(picture);
            // The line blended over the picture.
            const auto blend = [&](int32_t over, int32_t under) { return (over * 128 + under * 127) / 255; };
            // Blends over the picture colour read back, not over the colour asked for, so the
            // conversion's rounding does not count a second time. With green at 40 the result is
            // (255 * 128 + 40 * 127) / 255 = 147, and red 200 becomes 200 * 127 / 255 = 99.
            const ZRN_Color mixed(uint8_t(blend(0, picture.GetRed())), uint8_t(blend(255, picture.GetGreen())),
                                  uint8_t(blend(0, picture.GetBlue())), 255);
            const ZRN_Color onLine = g.Pixel(r.m_left + r.Width() / 2, int32_t(lineY));
            EXPECT_TRUE(Near(onLine, mixed, 3)) << ColorText(onLine) << " against " << ColorText(mixed);
            // The clear's colour on every side of a part; nothing left of what was there before.
            if (!layout.whole) {
                // The right and bottom of a rectangle are exclusive, so x = 150 and y = 90 are
                // already the first pixels outside, while the left and top sides need one
                // subtracted. The last point lies inside the larger offscreen back buffer too.
                for (const auto& [x, y] : {std::pair{r.m_left - 1, r.m_top + 5}, std::pair{r.m_right, r.m_top + 5},
                                           std::pair{r.m_left + 5, r.m_top - 1}, std::pair{r.m_left + 5, r.m_bottom},
                                           std::pair{0, 0}, std::pair{ww - 1, wh - 1}})
                    EXPECT_EQ(g.Pixel(x, y).GetValue() & 0xFFFFFFu, cleared.GetValue() & 0xFFFFFFu) << x << ", " << y;
            }
            delete surface;
        }
    }
}

// Where pictures become RGB on the processor, the clear's bands around a picture are copied rows
// of the clear's colour: every pixel around pictures of several places and sizes, after clears of
// several colours, is the pixel the renderer's own clear leaves where pictures become RGB in
// shaders, offscreen and in the window.
TEST(DeviceVideoGui, BandsAroundAPictureAreThePixelsOfTheClear) {
    // The window is made of this size and the read covers the same area, so one index formula fits
    // the pictures of both conversions.
    const int32_t ww = 240, wh = 160;
    struct Scene {
        uint32_t clear;
        ZRN_Rect picture;
    };
    // Bands on all sides, above and below only, to the left and right only, a larger one again.
    const Scene scenes[] = {{0xFF0000FFu, ZRN_Rect(30, 20, 150, 90)},
                            {0x80FF8040u, ZRN_Rect(0, 35, ww, 125)},
                            {0x00123456u, ZRN_Rect(50, 0, 190, wh)},
                            {0xFFFFFFFFu, ZRN_Rect(10, 5, 200, 150)}};
    for (const bool intoWindow : {false, true}) {
        // The first index follows the order of the conversion loop: 0 is drawn with shaders and
        // serves as the reference, 1 on the processor. Reordering that loop would exchange the two
        // sides.
        std::vector<uint32_t> pictures[2][std::size(scenes)];
        int index = 0;
        for (const ZRN_VideoDeviceGL::ZRN_eConversion conversion :
             {ZRN_VideoDeviceGL::ZRN_CONVERSION_IN_SHADERS, ZRN_VideoDeviceGL::ZRN_CONVERSION_ON_PROCESSOR}) {
            SCOPED_TRACE(std::string(intoWindow ? "into the window" : "offscreen") + ", conversion " +
                         std::to_string(int(conversion)));
            const ConversionScope scope(conversion);
            GfxDevice g(ww, wh);
            ASSERT_NE(g.device, nullptr);
            if (intoWindow) {
                ASSERT_EQ(g.device->Resize(ww, wh), ZRN_STATUS_OK);
            }
            ZRN_Surface* surface = nullptr;
            ASSERT_EQ(g.device->CreateOffscreenSurface(64, 48, ZRN_PF_YUV420P, false, surface), ZRN_STATUS_OK);
            ASSERT_EQ(g.device->ColorFill(surface, ZRN_Color(200, 40, 40, 255), nullptr), ZRN_STATUS_OK);
            // The scenes run one after another on the same device. Bands remembered from an
            // earlier colour or an earlier rectangle would therefore show up as a difference in
            // the next scene.
            for (size_t i = 0; i < std::size(scenes); ++i) {
                const ZRN_Rect& r = scenes[i].picture;
                // BeginPixels is not used here, because its black clear would come before the
                // clear that is being tested.
                g.device->BeginScene();
                g.device->SetViewport(0, 0, 0, 0, 0.0f, 1.0f);
                g.device->Clear(true, scenes[i].clear, 1.0f);
                ASSERT_EQ(g.device->StretchSurface(surface, r.m_left, r.m_top, r.Width(), r.Height(), 0, 0, 0, 0),
                          ZRN_STATUS_OK);
                g.device->EndScene();
                EXPECT_EQ(g.device->IsDrawingIntoWindow(), intoWindow);
                pictures[index][i] = g.Read(0, 0, ww, wh);
            }
            delete surface;
            ++index;
        }
        for (size_t i = 0; i < std::size(scenes); ++i) {
            const ZRN_Rect& r = scenes[i].picture;
            ASSERT_EQ(pictures[0][i].size(), pictures[1][i].size());
            int differing = 0, around = 0;
            for (int32_t y = 0; y < wh; ++y) {
                for (int32_t x = 0; x < ww; ++x) {
                    // Pixels of the picture itself are left out: the two conversions may round
                    // differently there, and this comparison asks for equal words.
                    if (x >= r.m_left && x < r.m_right && y >= r.m_top && y < r.m_bottom) continue;
                    ++around;
                    const size_t at = size_t(y) * size_t(ww) + size_t(x);
                    // Compares the whole word, alpha included. The clears with alpha 0x80 and 0x00
                    // therefore also check that both ways leave the same alpha in the back buffer.
                    if (pictures[0][i][at] == pictures[1][i][at]) continue;
                    // Reports the first five differences only; a wrong band could otherwise fill
                    // the output with thousands of lines. The total is still checked below.
                    if (++differing <= 5)
                        ADD_FAILURE() << "scene " << i << ", " << x << ", " << y << ": "
                                      << ColorText(ZRN_Color(pictures[1][i][at])) << " against "
                                      << ColorText(ZRN_Color(pictures[0][i][at]));
                }
            }
            EXPECT_EQ(differing, 0) << "scene " << i;
            EXPECT_GT(around, 0) << "scene " << i;
            // The clear's colour, read as red, green and blue.
            const uint32_t c = scenes[i].clear;
            // The clear value has red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
            // 0x80FF8040 gives 255, 128, 64. Equality of the two pictures alone would not notice a
            // colour that is wrong in both.
            const ZRN_Color cleared((c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu, 255);
            // Picks a pixel sure to lie in a band. With space on the left it is the first pixel of
            // the picture's top row, 20 * 240 = 4800 in the first scene. The second scene has no
            // left band, so the last pixel of row 0 is taken, which lies in the band above.
            const size_t corner = r.m_left > 0 ? size_t(r.m_top) * size_t(ww) : size_t(ww) - 1;
            EXPECT_TRUE(Near(ZRN_Color(pictures[1][i][corner]), cleared, 0))
                << "scene " << i << ": " << ColorText(ZRN_Color(pictures[1][i][corner]));
        }
    }
}

// Checks the choice by renderer name on fixed strings first, then on the renderer in use, and last
// how often the choice is logged.
TEST(DeviceVideoGui, ConversionFollowsTheRendererAndIsLoggedOnce) {
    struct Row {
        const char* renderer;
        bool software;
    };
    // One of the hardware names contains "LLVM" just as llvmpipe's does, so that word alone must
    // not decide the answer.
    const Row rows[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                        {"softpipe", true},
                        {"Software Rasterizer", true},
                        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
                        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
                        {"", false}};
    for (const Row& row : rows) EXPECT_EQ(ZRN_VideoDeviceGL::IsSoftwareRenderer(row.renderer), row.software) << row.renderer;

    // This display's renderer draws in software: the programs' choice converts on the processor,
    // said once however many devices are made, and said again when a device chooses otherwise.
    {
        // Made before the log is captured, this device fixes the last choice said, whatever ran
        // earlier in the program. The shaders' device that follows is then a change for certain,
        // and its line is logged.
        const ConversionScope scope(ZRN_VideoDeviceGL::ZRN_CONVERSION_ON_PROCESSOR);
        GfxDevice g;
        ASSERT_NE(g.device, nullptr);
        EXPECT_TRUE(g.device->IsConvertingOnProcessor());
    }
    LogCapture log;
    {
        const ConversionScope scope(ZRN_VideoDeviceGL::ZRN_CONVERSION_IN_SHADERS);
        GfxDevice g;
        ASSERT_NE(g.device, nullptr);
        EXPECT_FALSE(g.device->IsConvertingOnProcessor());
    }
    // Two devices with the choice left to the renderer: the first differs from the shaders' device
    // before it and is logged, the second repeats the choice and adds no line.
    for (int i = 0; i < 2; ++i) {
        GfxDevice g;
        ASSERT_NE(g.device, nullptr);
        const GLubyte* renderer = nullptr;
        // glGetString answers only while a context is current on this thread, so the device's own
        // is made current first.
        ASSERT_TRUE(g.device->MakeCurrent());
        renderer = g.device->GetContext()->functions()->glGetString(GL_RENDERER);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(g.device->IsConvertingOnProcessor(),
                  ZRN_VideoDeviceGL::IsSoftwareRenderer(reinterpret_cast<const char*>(renderer)));
    }
    // One line for the change to shaders and one for the change back, although three devices were
    // made since the capture began.
    EXPECT_EQ(log.Count(L"video pictures become RGB in shaders"), 1u);
    EXPECT_EQ(log.Count(L"video pictures become RGB on the processor"), 1u);
}

TEST(DeviceLifetimeGui, BackBufferTakesEveryWindowSizeAndKeepsTheSurfaces) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    const ZRN_Size desktop = g.device->GetBackBufferSize();
    // Until the window gives its size, the back buffer covers the desktop.
    ASSERT_GE(desktop.m_cx, 800);
    ASSERT_GE(desktop.m_cy, 600);
    struct Row {
        int32_t cx, cy;
        ZRN_Status status;
        ZRN_Size backBuffer;  // 0 x 0: unchanged
    };
    // The rows run in order on one device, and an empty size expects what the row before left.
    // After 640 x 480 the request for 0 x 0, the negative one and the one that is too large all
    // leave a back buffer of 640 x 480.
    const Row rows[] = {
        {800, 600, ZRN_STATUS_OK, {800, 600}},
        {800, 600, ZRN_STATUS_OK, {}},
        {desktop.m_cx, desktop.m_cy, ZRN_STATUS_OK, desktop},
        {4000, 600, ZRN_STATUS_OK, {4000, 600}},
        {800, 1200, ZRN_STATUS_OK, {800, 1200}},
        {640, 480, ZRN_STATUS_OK, {640, 480}},
        {0, 0, ZRN_STATUS_OK, {}},
        {-1, 10, ZRN_STATUS_INVALID_PARAMETER, {}},
        {100000, 10, ZRN_STATUS_OPERATION_FAILED, {}},
        {321, 123, ZRN_STATUS_OK, {321, 123}},
    };
    // Made before the first resize and kept through the rows, so that losing surfaces together
    // with the old back buffer would be noticed.
    ZRN_Surface* probe = nullptr;
    ASSERT_EQ(g.device->CreateOffscreenSurface(16, 16, ZRN_PF_ARGB_8888, true, probe), ZRN_STATUS_OK);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.cx) + " x " + std::to_string(row.cy));
        const ZRN_Size before = g.device->GetBackBufferSize(), targetBefore = g.device->GetTargetSize();
        LogCapture log;
        EXPECT_EQ(g.device->Resize(row.cx, row.cy), row.status);
        const ZRN_Size expected = row.backBuffer.m_cx ? row.backBuffer : before;
        EXPECT_EQ(g.device->GetBackBufferSize(), expected);
        // The size asked for is remembered even when no back buffer of that size can be made:
        // after 100000 x 10 the target is 100000 x 10 while the back buffer stays 640 x 480. Only
        // an invalid parameter leaves the target alone.
        EXPECT_EQ(g.device->GetTargetSize(),
                  row.status != ZRN_STATUS_INVALID_PARAMETER ? ZRN_Size(row.cx, row.cy) : targetBefore);
        // Only the back buffer is new: the surfaces keep their storage.
        EXPECT_TRUE(probe->IsValid());
        // The whole back buffer is drawn into.
        g.device->BeginScene();
        g.device->SetViewport(0, 0, 0, 0, 0.0f, 1.0f);
        g.device->Clear(true, 0xFF00FF00u, 1.0f);
        // The last pixel is the one a viewport or back buffer left at a smaller size would miss.
        EXPECT_TRUE(Near(g.Pixel(expected.m_cx - 1, expected.m_cy - 1), ZRN_Color(0, 255, 0, 255), 0));
        std::vector<uint32_t> outside;
        // The first column past the right edge must be refused, which shows that the back buffer
        // is not wider than it says.
        EXPECT_NE(g.device->ReadBackBuffer(expected.m_cx, 0, 1, 1, outside), ZRN_STATUS_OK);
        g.device->EndScene();
    }
    delete probe;
}

// Compares a picture drawn from a decoder's own planes with a copy of it in an ordinary surface,
// and follows through a weak pointer how long the surface keeps those planes alive.
TEST(DeviceSurfacesGui, PlanesShownInPlaceDrawAsTheSameCopiedPictureAndComeInWhenLocked) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    // Odd sizes make the rounding matter: the chroma planes are 19 x 11, and halves rounded down
    // would lose the last column and row.
    constexpr int32_t w = 37, h = 21, hw = (w + 1) / 2, hh = (h + 1) / 2;
    // A decoder's picture: planes of their own, rows longer than the picture, a pattern in each.
    const int32_t lineSizes[3] = {64, 32, 48};
    // One block holds the three planes, 64 * 21 + 32 * 11 + 48 * 11 = 2224 bytes. The padding
    // keeps the value 0xEE, so reading past a row's end or using another plane's line size changes
    // the picture.
    auto planes = std::make_shared<std::vector<uint8_t>>(size_t(64 * h + 32 * hh + 48 * hh), 0xEE);
    uint8_t* py = planes->data();
    uint8_t* pu = py + 64 * h;
    uint8_t* pv = pu + 32 * hh;
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col) py[row * 64 + col] = uint8_t(16 + (row * 11 + col * 5) % 220);
    // U and V get different patterns, so exchanging the planes or their line sizes cannot go
    // unnoticed.
    for (int32_t row = 0; row < hh; ++row)
        for (int32_t col = 0; col < hw; ++col) {
            pu[row * 32 + col] = uint8_t(40 + (row * 13 + col * 7) % 180);
            pv[row * 48 + col] = uint8_t(60 + (row * 3 + col * 17) % 160);
        }
    const uint8_t* const starts[3] = {py, pu, pv};
    // What the picture holds, kept here: the planes themselves go with the surface's last hold.
    const std::vector<uint8_t> original = *planes;
    const uint8_t* y = original.data();
    const uint8_t* u = y + 64 * h;
    const uint8_t* v = u + 32 * hh;
    // The same picture copied into a surface the usual way (luma, V, U at the surface's pitch).
    ZRN_Surface* copied = nullptr;
    ASSERT_EQ(g.device->CreateOffscreenSurface(w, h, ZRN_PF_YUV420P, false, copied), ZRN_STATUS_OK);
    uint8_t* bits = nullptr;
    ZRN_VideoFormatInfo f;
    ASSERT_EQ(copied->Lock(bits, f), ZRN_STATUS_OK);
    const int32_t half = (f.m_pitch + 1) / 2;
    // Returns the number of rows that differ, over the three planes, and asserts nothing itself.
    // Only the picture's bytes are compared, since the padding of a surface's rows may hold
    // anything.
    auto expectSamePicture = [&](const uint8_t* storage, int32_t pitch) {
        const uint8_t* sv = storage + int64_t(pitch) * h;
        const uint8_t* su = sv + int64_t((pitch + 1) / 2) * hh;
        int differing = 0;
        for (int32_t row = 0; row < h; ++row)
            differing += std::memcmp(storage + row * pitch, y + row * 64, w) != 0;
        for (int32_t row = 0; row < hh; ++row) {
            differing += std::memcmp(su + row * ((pitch + 1) / 2), u + row * 32, hw) != 0;
            differing += std::memcmp(sv + row * ((pitch + 1) / 2), v + row * 48, hw) != 0;
        }
        return differing;
    };
    for (int32_t row = 0; row < h; ++row) std::memcpy(bits + row * f.m_pitch, y + row * 64, w);
    uint8_t* cv = bits + int64_t(f.m_pitch) * h;
    uint8_t* cu = cv + int64_t(half) * hh;
    for (int32_t row = 0; row < hh; ++row) {
        std::memcpy(cu + row * half, u + row * 32, hw);
        std::memcpy(cv + row * half, v + row * 48, hw);
    }
    // Checks the helper and the copying above against each other before the helper is used on the
    // other surface.
    ASSERT_EQ(expectSamePicture(bits, f.m_pitch), 0);
    copied->Unlock(bits);

    ZRN_Surface* shown = nullptr;
    ASSERT_EQ(g.device->CreateOffscreenSurface(w, h, ZRN_PF_YUV420P, true, shown), ZRN_STATUS_OK);
    // AttachPlanes belongs to the derived type, and the cast gives null if the device made another
    // kind of surface for this request.
    auto* inPlace = dynamic_cast<ZRN_SurfacePlanes*>(shown);
    ASSERT_NE(inPlace, nullptr);
    // Watches the planes without keeping them alive, so it expires exactly when the last holder
    // lets go.
    std::weak_ptr<std::vector<uint8_t>> held = planes;
    {
        LogCapture log;
        // Refused attachments: a picture one pixel wider than the surface, then a luma line of 36
        // bytes for 37 pixels, which would make rows overlap.
        EXPECT_EQ(inPlace->AttachPlanes(w + 1, h, starts, lineSizes, planes), ZRN_STATUS_INVALID_CALL);
        const int32_t tooShort[3] = {w - 1, 32, 48};
        EXPECT_EQ(inPlace->AttachPlanes(w, h, starts, tooShort, planes), ZRN_STATUS_INVALID_CALL);
    }
    ASSERT_EQ(inPlace->AttachPlanes(w, h, starts, lineSizes, planes), ZRN_STATUS_OK);
    // From here the surface is the only holder. The raw pointers into the planes are good only as
    // long as it holds them, which is why later comparisons use the copy.
    planes.reset();
    EXPECT_FALSE(held.expired());

    // Drawn side by side, scaled up so that every picture pixel covers several of the back buffer.
    BeginPixels(g);
    // Each picture is 37 * 3 = 111 wide and 63 high, and the second starts at x = 111, so the
    // region read is 222 x 63.
    ASSERT_EQ(g.device->StretchSurface(copied, 0, 0, w * 3, h * 3, 0, 0, 0, 0), ZRN_STATUS_OK);
    ASSERT_EQ(g.device->StretchSurface(shown, w * 3, 0, w * 3, h * 3, 0, 0, 0, 0), ZRN_STATUS_OK);
    g.device->EndScene();
    const std::vector<uint32_t> both = g.Read(0, 0, w * 6, h * 3);
    ASSERT_EQ(both.size(), size_t(w * 6 * h * 3));
    int differing = 0;
    // Compares each pixel with the one 111 columns to its right. The match must be exact, as both
    // are drawn with the same settings from the same samples.
    for (int32_t row = 0; row < h * 3; ++row)
        for (int32_t col = 0; col < w * 3; ++col)
            differing += both[size_t(row * w * 6 + col)] != both[size_t(row * w * 6 + w * 3 + col)];
    EXPECT_EQ(differing, 0);

    // Locked, the surface holds the picture in its own storage and lets the decoder's go.
    ASSERT_EQ(shown->Lock(bits, f), ZRN_STATUS_OK);
    // Expired already while the lock is held: the copy is complete when Lock returns, and the
    // planes are not kept until Unlock.
    EXPECT_TRUE(held.expired());
    EXPECT_EQ(expectSamePicture(bits, f.m_pitch), 0);
    shown->Unlock(bits);

    // A lost context lets an attached picture go too (a grey picture here).
    auto again = std::make_shared<int>(0);
    std::weak_ptr<int> heldAgain = again;
    // All three planes point at the same 64 * 21 = 1344 bytes. That is enough for the chroma,
    // which needs at most 48 * 11 = 528.
    std::vector<uint8_t> other(size_t(64 * h), 0x80);
    const uint8_t* const otherStarts[3] = {other.data(), other.data(), other.data()};
    ASSERT_EQ(inPlace->AttachPlanes(w, h, otherStarts, lineSizes, again), ZRN_STATUS_OK);
    again.reset();
    EXPECT_FALSE(heldAgain.expired());
    {
        LogCapture log;
        g.device->ForceContextLoss();
        EXPECT_EQ(g.device->Present(nullptr), ZRN_STATUS_OK);
    }
    EXPECT_TRUE(heldAgain.expired());
    delete shown;
    delete copied;
}

// The two kinds of wrapper part ways when the context is lost: a surface stays invalid and has to
// be made anew, while a texture keeps its wrapper and its picture.
TEST(DeviceLifetimeGui, LostContextTakesSurfacesAndKeepsTexturePictures) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    ZRN_Surface* frame = nullptr;
    ZRN_Texture* texture = nullptr;
    ASSERT_EQ(g.device->CreateOffscreenSurface(32, 32, ZRN_PF_YUV420P, true, frame), ZRN_STATUS_OK);
    ASSERT_EQ(g.device->CreateTexture(32, 32, ZRN_PF_ARGB_8888, false, texture), ZRN_STATUS_OK);
    uint8_t* bits = nullptr;
    ZRN_VideoFormatInfo f;
    ASSERT_EQ(texture->Lock(bits, f), ZRN_STATUS_OK);
    ZRN_FillPixelFormatPicture(bits, f.m_pitch, f.m_rowCount, 32, 32, ZRN_PF_ARGB_8888, ZRN_Color(10, 200, 90, 255).GetValue());
    texture->Unlock(bits);
    BeginPixels(g);
    EXPECT_EQ(g.device->DrawTexture(texture, 0, 0, 32, 32), ZRN_STATUS_OK);
    EXPECT_EQ(g.device->StretchSurface(frame, 40, 0, 32, 32, 0, 0, 0, 0), ZRN_STATUS_OK);
    g.device->EndScene();

    LogCapture log;
    // The loss is forced here; the Present that follows still answers OK and leaves a device that
    // can draw again.
    g.device->ForceContextLoss();
    EXPECT_EQ(g.device->Present(nullptr), ZRN_STATUS_OK);
    // Frames answer 105 until their owner replaces them.
    EXPECT_FALSE(frame->IsValid());
    EXPECT_EQ(frame->Lock(bits, f), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(frame->GetFormat(f), ZRN_STATUS_OPERATION_FAILED);
    // The device answers with another status than the frame's own methods do: it refuses the lost
    // surface as a parameter.
    EXPECT_EQ(g.device->StretchSurface(frame, 40, 0, 32, 32, 0, 0, 0, 0), ZRN_STATUS_INVALID_PARAMETER);
    // The invalid wrapper is still the test's to delete, and the device accepts a new surface of
    // the same kind straight away.
    delete frame;
    ASSERT_EQ(g.device->CreateOffscreenSurface(32, 32, ZRN_PF_YUV420P, true, frame), ZRN_STATUS_OK);
    // The texture keeps its picture and is drawn from it in the new context.
    EXPECT_TRUE(texture->IsValid());
    BeginPixels(g);
    EXPECT_EQ(g.device->DrawTexture(texture, 0, 0, 32, 32), ZRN_STATUS_OK);
    EXPECT_EQ(g.device->StretchSurface(frame, 40, 0, 32, 32, 0, 0, 0, 0), ZRN_STATUS_OK);
    g.device->EndScene();
    EXPECT_TRUE(Near(g.Pixel(16, 16), ZRN_Color(10, 200, 90, 255), 1)) << ColorText(g.Pixel(16, 16));
    // x = 40 + 16 is the middle of the new frame, which was never filled. Black takes neutral
    // chroma in 4:2:0; planes of plain zeros would come out green.
    EXPECT_TRUE(Near(g.Pixel(56, 16), ZRN_Color(0, 0, 0, 255), 1)) << ColorText(g.Pixel(56, 16));
    delete frame;
    delete texture;
}

// The device must recognise the wrappers it made itself, and answer the others with a status
// instead of drawing with storage it does not own.
TEST(DeviceSurfacesGui, WrappersOfNoDeviceOrAnotherAreRefused) {
    GfxDevice g, other;
    ASSERT_NE(g.device, nullptr);
    ASSERT_NE(other.device, nullptr);
    ZRN_VideoFormatInfo f;
    f.SetUncompressed(8, 8, ZRN_PF_ARGB_8888);
    ZRN_SurfaceMemory memorySurface(f);
    ZRN_TextureMemory memoryTexture(f);
    ASSERT_EQ(memoryTexture.Create(), ZRN_STATUS_OK);
    ZRN_Surface* foreignSurface = nullptr;
    ZRN_Texture* foreignTexture = nullptr;
    ASSERT_EQ(other.device->CreateOffscreenSurface(8, 8, ZRN_PF_ARGB_8888, true, foreignSurface), ZRN_STATUS_OK);
    ASSERT_EQ(other.device->CreateTexture(8, 8, ZRN_PF_ARGB_8888, true, foreignTexture), ZRN_STATUS_OK);
    // Three ways of not being this device's: a surface in plain memory, one made by another
    // device, and none at all. The status is the same for each, whichever call is made.
    for (ZRN_Surface* s : {static_cast<ZRN_Surface*>(&memorySurface), foreignSurface, static_cast<ZRN_Surface*>(nullptr)}) {
        EXPECT_EQ(g.device->ReleaseSurface(s), ZRN_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(g.device->StretchSurface(s, 0, 0, 0, 0, 0, 0, 0, 0), ZRN_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(g.device->PreloadSurface(s), ZRN_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(g.device->ColorFill(s, ZRN_Color(), nullptr), ZRN_STATUS_INVALID_PARAMETER);
    }
    for (ZRN_Texture* t : {static_cast<ZRN_Texture*>(&memoryTexture), foreignTexture, static_cast<ZRN_Texture*>(nullptr)}) {
        EXPECT_EQ(g.device->ReleaseTexture(t), ZRN_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(g.device->DrawTexture(t, 0, 0, 8, 8), ZRN_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(g.device->ColorFill(t, ZRN_Color(), nullptr), ZRN_STATUS_INVALID_PARAMETER);
    }
    // A wrapper released once is unknown afterwards; its deletion does not ask again.
    ZRN_Surface* own = nullptr;
    ASSERT_EQ(g.device->CreateOffscreenSurface(8, 8, ZRN_PF_ARGB_8888, true, own), ZRN_STATUS_OK);
    // Releasing gives up the storage but not the wrapper object, which still has to be deleted
    // below.
    EXPECT_EQ(g.device->ReleaseSurface(own), ZRN_STATUS_OK);
    EXPECT_EQ(g.device->ReleaseSurface(own), ZRN_STATUS_INVALID_PARAMETER);
    LogCapture log;
    delete own;
    // If the destructor released the surface a second time, the refusal would leave a line in the
    // log.
    EXPECT_EQ(log.Texts().size(), 0u);
    delete foreignSurface;
    delete foreignTexture;
}

// Preloading may only be a head start: the pixels that count are those the surface has when
// StretchSurface is called.
TEST(DeviceSurfacesGui, APreloadedSurfaceIsDrawnWithThePixelsItHasWhenStretched) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    ZRN_Surface* surface = nullptr;
    ASSERT_EQ(g.device->CreateOffscreenSurface(16, 16, ZRN_PF_ARGB_8888, true, surface), ZRN_STATUS_OK);
    const ZRN_Color red(255, 0, 0, 255), blue(0, 0, 255, 255);
    // Preloaded and drawn unchanged, then changed after its preload and before its draw.
    BeginPixels(g);
    ASSERT_EQ(g.device->ColorFill(surface, red, nullptr), ZRN_STATUS_OK);
    EXPECT_EQ(g.device->PreloadSurface(surface), ZRN_STATUS_OK);
    EXPECT_EQ(g.device->StretchSurface(surface, 0, 0, 16, 16, 0, 0, 0, 0), ZRN_STATUS_OK);
    // The second preload takes the red picture, and the fill then makes it out of date. If the
    // draw relied on the preload, x = 20 + 8 = 28 would read red instead of blue.
    EXPECT_EQ(g.device->PreloadSurface(surface), ZRN_STATUS_OK);
    ASSERT_EQ(g.device->ColorFill(surface, blue, nullptr), ZRN_STATUS_OK);
    EXPECT_EQ(g.device->StretchSurface(surface, 20, 0, 16, 16, 0, 0, 0, 0), ZRN_STATUS_OK);
    g.device->EndScene();
    EXPECT_TRUE(Near(g.Pixel(8, 8), red, 1)) << ColorText(g.Pixel(8, 8));
    EXPECT_TRUE(Near(g.Pixel(28, 8), blue, 1)) << ColorText(g.Pixel(28, 8));
    delete surface;
}

TEST(DeviceSurfacesGui, TexturesCopyRowByRowAndFillWithOpaqueBlack) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    ZRN_Texture* texture = nullptr;
    ASSERT_EQ(g.device->CreateTexture(100, 20, ZRN_PF_ARGB_8888, false, texture), ZRN_STATUS_OK);
    // A source of the same pictures with a wider pitch.
    ZRN_VideoFormatInfo wide;
    // A row has 100 * 4 = 400 bytes of picture in a pitch of 128 * 4 = 512, which leaves 112 bytes
    // of padding.
    wide.Set(100, 20, 128, 512, 20, ZRN_PF_ARGB_8888);
    ZRN_TextureMemory source(wide);
    ASSERT_EQ(source.Create(), ZRN_STATUS_OK);
    uint8_t* bits = nullptr;
    ZRN_VideoFormatInfo f;
    ASSERT_EQ(source.Lock(bits, f), ZRN_STATUS_OK);
    // Each row is shifted by 3 against the one above, and the padding is 0xEE, so a copy that runs
    // on with the wrong pitch puts recognisably wrong bytes into the next row.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 512; ++x) bits[y * 512 + x] = uint8_t(x < 400 ? (x + 3 * y) : 0xEE);
    source.Unlock(bits);
    EXPECT_EQ(texture->CopyFrom(0, 0, 0, 0, &source, 0, 0), ZRN_STATUS_OK);
    // A first argument other than zero asks for part of the picture, which is answered as not
    // implemented.
    EXPECT_EQ(texture->CopyFrom(1, 0, 0, 0, &source, 0, 0), ZRN_STATUS_NOT_IMPLEMENTED);
    ASSERT_EQ(texture->Lock(bits, f), ZRN_STATUS_OK);
    // The test needs the two pitches to differ; with equal ones a single block copy would pass as
    // well.
    ASSERT_LT(f.m_pitch, 512);
    EXPECT_EQ(f.m_rowLength, f.m_pitch / 4);
    bool same = true;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 400; ++x) same = same && bits[y * f.m_pitch + x] == uint8_t(x + 3 * y);
    texture->Unlock(bits);
    EXPECT_TRUE(same);

    // Whatever colour is asked for, a texture becomes opaque black.
    EXPECT_EQ(g.device->ColorFill(texture, ZRN_Color(255, 0, 0, 255), nullptr), ZRN_STATUS_OK);
    ASSERT_EQ(texture->Lock(bits, f), ZRN_STATUS_OK);
    EXPECT_EQ(ZRN_VideoDeviceMemory::ReadPixel(bits, f, 50, 10), ZRN_Color(0, 0, 0, 255));
    texture->Unlock(bits);
    delete texture;
}

// A texture the driver cannot hold is refused when it is made, with a line that tells the limit,
// instead of failing at every drawing; one of the largest side is made and drawn.
TEST(DeviceSurfacesGui, ATextureBeyondTheDriversLargestIsRefusedWhenMade) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    // The limit belongs to the driver and can be asked only with a context current; otherwise the
    // variable would stay 0 and the next check would stop the test.
    ASSERT_TRUE(g.device->MakeCurrent());
    GLint largest = 0;
    g.device->GetContext()->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    LogCapture log;
    struct Case {
        int32_t width, height;
        bool made;
    };
    // The limit itself must pass and one more must fail, in either direction. The other side stays
    // at 2 to keep the memory small: with a limit of 16384 the texture takes 16384 * 2 * 4 =
    // 131072 bytes.
    const Case cases[] = {{largest, 2, true}, {largest + 1, 2, false}, {2, largest + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        log.Clear();
        ZRN_Texture* texture = nullptr;
        const ZRN_Status st = g.device->CreateTexture(c.width, c.height, ZRN_PF_ARGB_8888, true, texture);
        if (!c.made) {
            EXPECT_EQ(st, ZRN_STATUS_INVALID_PARAMETER);
            EXPECT_EQ(texture, nullptr);
            EXPECT_EQ(log.Count(L"larger than the driver's largest of " + std::to_wstring(largest)), 1u);
            delete texture;
            continue;
        }
        ASSERT_EQ(st, ZRN_STATUS_OK);
        uint8_t* bits = nullptr;
        ZRN_VideoFormatInfo f;
        ASSERT_EQ(texture->Lock(bits, f), ZRN_STATUS_OK);
        for (int32_t y = 0; y < f.m_height; ++y)
            for (int32_t x = 0; x < f.m_width; ++x) {
                uint8_t* pixel = bits + int64_t(y) * f.m_pitch + int64_t(x) * 4;
                pixel[0] = 90, pixel[1] = 160, pixel[2] = 30, pixel[3] = 255;  // blue, green, red, alpha
            }
        texture->Unlock(bits);
        BeginPixels(g);
        // The full width is squeezed into 64 pixels. As the texture has one colour throughout, the
        // pixel read is exact whichever texels are sampled.
        EXPECT_EQ(g.device->DrawTexture(texture, 0, 0, 64, 2), ZRN_STATUS_OK);
        EXPECT_EQ(g.Pixel(10, 1), ZRN_Color(30, 160, 90, 255));
        EXPECT_TRUE(log.Texts(ZRN_LOG_ERROR).empty());
        delete texture;
    }
}

TEST(DeviceSurfacesGui, SurfacesCopyAndComeFromBitmapsAndImageFiles) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    // Copies between surfaces keep the pixel type and need room for the source.
    ZRN_Surface *a = nullptr, *b = nullptr, *small = nullptr, *other = nullptr;
    ASSERT_EQ(g.device->CreateOffscreenSurface(16, 16, ZRN_PF_NV12, false, a), ZRN_STATUS_OK);
    ASSERT_EQ(g.device->CreateOffscreenSurface(16, 16, ZRN_PF_NV12, true, b), ZRN_STATUS_OK);
    ASSERT_EQ(g.device->CreateOffscreenSurface(8, 8, ZRN_PF_NV12, false, small), ZRN_STATUS_OK);
    ASSERT_EQ(g.device->CreateOffscreenSurface(16, 16, ZRN_PF_ARGB_8888, false, other), ZRN_STATUS_OK);
    ASSERT_EQ(g.device->ColorFill(a, ZRN_Color(40, 160, 220, 255), nullptr), ZRN_STATUS_OK);
    EXPECT_EQ(b->CopyFrom(a), ZRN_STATUS_OK);
    // The failures are told apart: a target that is too small or of another type fails as an
    // operation, while copying a surface onto itself is an invalid parameter.
    EXPECT_EQ(g.device->CopySurface(small, a), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(g.device->CopySurface(other, a), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(g.device->CopySurface(a, a), ZRN_STATUS_INVALID_PARAMETER);
    uint8_t *pa = nullptr, *pb = nullptr;
    ZRN_VideoFormatInfo fa, fb;
    ASSERT_EQ(a->Lock(pa, fa), ZRN_STATUS_OK);
    ASSERT_EQ(b->Lock(pb, fb), ZRN_STATUS_OK);
    // Compared with the source as stored, not with the fill colour, because NV12 holds that colour
    // only after rounding.
    EXPECT_EQ(ZRN_VideoDeviceMemory::ReadPixel(pb, fb, 9, 9), ZRN_VideoDeviceMemory::ReadPixel(pa, fa, 9, 9));
    b->Unlock(pb);
    a->Unlock(pa);
    for (ZRN_Surface* s : {a, b, small, other}) delete s;

    // A bitmap of ARGB rows, at its own size and stretched.
    std::vector<uint32_t> bitmap(4 * 2);
    // Opaque pixels whose red grows by 30 from one to the next, so the last of the eight has 7 *
    // 30 = 210.
    for (size_t i = 0; i < bitmap.size(); ++i) bitmap[i] = 0xFF000000u | uint32_t(i * 30) << 16;
    ZRN_Surface* own = nullptr;
    ZRN_Surface* stretched = nullptr;
    // 16 is the bitmap's pitch, 4 pixels of 4 bytes. A size of 0 x 0 keeps the bitmap's own; the
    // second call stretches it to 200 x 100.
    ASSERT_EQ(g.device->CreateBitmapSurface(reinterpret_cast<const uint8_t*>(bitmap.data()), 4, 2, 16, 0, 0, own),
              ZRN_STATUS_OK);
    ASSERT_EQ(g.device->CreateBitmapSurface(reinterpret_cast<const uint8_t*>(bitmap.data()), 4, 2, 16, 200, 100,
                                            stretched),
              ZRN_STATUS_OK);
    ZRN_VideoFormatInfo format;
    ASSERT_EQ(own->GetFormat(format), ZRN_STATUS_OK);
    EXPECT_EQ(format.m_width, 4);
    EXPECT_EQ(format.m_pixelType, ZRN_PF_ARGB_8888);
    ASSERT_EQ(stretched->GetFormat(format), ZRN_STATUS_OK);
    EXPECT_EQ(format.m_width, 200);
    EXPECT_EQ(format.m_height, 100);
    ASSERT_EQ(stretched->Lock(pa, fa), ZRN_STATUS_OK);
    // The far corner must show the bitmap's last pixel, which proves that the stretch reaches the
    // end in both directions and keeps the rows in order.
    EXPECT_EQ(ZRN_VideoDeviceMemory::ReadPixel(pa, fa, 199, 99), ZRN_Color(210, 0, 0, 255));
    stretched->Unlock(pa);
    delete own;
    delete stretched;

    // An image file: its size rounded up to powers of two, the key colour made transparent.
    QImage image(5, 3, QImage::Format_ARGB32);
    // Black is the key colour, and the single red pixel sits in the bottom right corner, where it
    // shows whether the picture fills the enlarged surface.
    image.fill(QColor(0, 0, 0));
    image.setPixel(4, 2, qRgb(250, 10, 10));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    ZRN_Surface* picture = nullptr;
    const ZRN_Color blackKey(0, 0, 0, 255);
    ASSERT_EQ(g.device->CreateResourceSurface(reinterpret_cast<const uint8_t*>(png.constData()), size_t(png.size()), 0,
                                              0, blackKey, picture),
              ZRN_STATUS_OK);
    ASSERT_EQ(picture->Lock(pa, fa), ZRN_STATUS_OK);
    // 5 x 3 rounds up to 8 x 4. The picture is stretched to that size and not padded: the red of
    // pixel (4, 2) is looked for at (7, 3), with a loose bound because scaling may blend it with
    // its black neighbours.
    EXPECT_EQ(fa.m_width, 8);
    EXPECT_EQ(fa.m_height, 4);
    EXPECT_EQ(ZRN_VideoDeviceMemory::ReadPixel(pa, fa, 0, 0).GetAlpha(), 0u);
    EXPECT_GT(ZRN_VideoDeviceMemory::ReadPixel(pa, fa, 7, 3).GetRed(), 100u);
    picture->Unlock(pa);
    delete picture;
    const uint8_t junk[] = {1, 2, 3, 4, 5};
    // The variable still holds the pointer deleted above, so the null afterwards shows that a
    // failed call resets it.
    EXPECT_EQ(g.device->CreateResourceSurface(junk, sizeof(junk), 0, 0, blackKey, picture),
              ZRN_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(picture, nullptr);
    // A picture, or a surface asked for, larger than a screen's side is refused; the largest
    // side that is taken still makes its surface.
    struct Large {
        int width, height, asked;
        ZRN_Status status;
    };
    // 2048 is the largest side taken: 2049 fails by one pixel, 4096 fails as a height, and a small
    // picture fails when a width of 4096 is asked for. An asked size of 0 leaves the size to the
    // picture.
    for (const Large& c : {Large{2049, 4, 0, ZRN_STATUS_INVALID_PARAMETER}, Large{4, 4096, 0, ZRN_STATUS_INVALID_PARAMETER},
                           Large{4, 4, 4096, ZRN_STATUS_INVALID_PARAMETER}, Large{2048, 2, 0, ZRN_STATUS_OK}}) {
        QImage large(c.width, c.height, QImage::Format_RGB32);
        large.fill(QColor(10, 20, 30));
        QByteArray file;
        QBuffer out(&file);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(large.save(&out, "PNG"));
        EXPECT_EQ(g.device->CreateResourceSurface(reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size()),
                                                  c.asked, c.asked ? 4 : 0, blackKey, picture),
                  c.status)
            << c.width << " x " << c.height;
        EXPECT_EQ(picture != nullptr, c.status == ZRN_STATUS_OK);
        delete picture;
        // Cleared so that the next case starts from null and the check of the pointer speaks for
        // that case alone.
        picture = nullptr;
    }
}

TEST(DevicePresentScreenGui, WindowShowsWhatIsReadBackBeforeAndAfterThePresent) {
    // Drawn straight into the window when the back buffer has its size, else offscreen and
    // stretched into it; either way upright, and read back the same before and after the present.
    struct Row {
        const char* name;
        int32_t cx, cy;
        bool intoWindow;
    };
    for (const Row row : {Row{"window's size", 320, 240, true}, Row{"twice the window's size", 640, 480, false}}) {
        SCOPED_TRACE(row.name);
        GfxDevice g(320, 240);
        ASSERT_NE(g.device, nullptr);
        ASSERT_EQ(g.device->Resize(row.cx, row.cy), ZRN_STATUS_OK);
        // Quadrants by colour fills, and a stretched two-pixel picture in a band across the top.
        ZRN_Surface* pair = nullptr;
        ASSERT_EQ(g.device->CreateOffscreenSurface(2, 1, ZRN_PF_ARGB_8888, false, pair), ZRN_STATUS_OK);
        uint8_t* bits = nullptr;
        ZRN_VideoFormatInfo f;
        ASSERT_EQ(pair->Lock(bits, f), ZRN_STATUS_OK);
        // Bytes blue, green, red, alpha: yellow, then cyan.
        const uint8_t pixels[8] = {0, 255, 255, 255, 255, 255, 0, 255};
        // The surface has a single row, so its pitch plays no part and one copy fills it.
        std::memcpy(bits, pixels, sizeof(pixels));
        const ZRN_Color yellow(255, 255, 0, 255), cyan(0, 255, 255, 255);
        pair->Unlock(bits);
        const int32_t w = row.cx, h = row.cy;
        const ZRN_Color red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), white(255, 255, 255, 255);
        BeginPixels(g);
        EXPECT_EQ(g.device->IsDrawingIntoWindow(), row.intoWindow);
        const ZRN_Rect quadrants[4] = {{0, 0, w / 2, h / 2}, {w / 2, 0, w, h / 2}, {0, h / 2, w / 2, h}, {w / 2, h / 2, w, h}};
        const ZRN_Color colours[4] = {red, green, blue, white};
        for (int i = 0; i < 4; ++i) ASSERT_EQ(g.device->ColorFill(colours[i], &quadrants[i]), ZRN_STATUS_OK);
        // Drawn after the fills, the band covers the top eighth of the red and green quadrants, 30
        // rows of 240. A picture shown upside down would have it at the bottom.
        ASSERT_EQ(g.device->StretchSurface(pair, 0, 0, w, h / 8, 0, 0, 0, 0), ZRN_STATUS_OK);
        g.device->EndScene();
        const std::vector<uint32_t> drawn = g.Read(0, 0, w, h);
        ASSERT_EQ(g.device->Present(nullptr), ZRN_STATUS_OK);
        // Presenting must not disturb what is read back. This holds in the window too, where a
        // swap may leave the buffer undefined, because presented pictures are kept in these tests.
        EXPECT_EQ(g.Read(0, 0, w, h), drawn);
        struct Point {
            int32_t x, y;  // in back-buffer pixels
            ZRN_Color colour;
        };
        // The points in the band lie at a quarter and three quarters of the width, the centres of
        // the two stretched pixels, where filtering adds nothing of the neighbour.
        const Point points[] = {{w / 4, h / 16, yellow}, {3 * w / 4, h / 16, cyan},
                                {w / 4, h / 4, red},  {3 * w / 4, h / 4, green},
                                {w / 4, 3 * h / 4, blue}, {3 * w / 4, 3 * h / 4, white}};
        for (const Point& p : points)
            EXPECT_TRUE(Near(ZRN_Color(drawn[size_t(p.y) * size_t(w) + size_t(p.x)]), p.colour, 0)) << p.x << ", " << p.y;
        // The window's own pixels, as the X server has them.
        auto shown = [&](const Point& p) {
            // Scales a back-buffer point to the window of 320 x 240: at twice the size x = 160
            // becomes 160 * 320 / 640 = 80, and at the window's size it stays as it is.
            const QImage grab =
                g.window->screen()->grabWindow(g.window->winId(), p.x * 320 / w, p.y * 240 / h, 1, 1).toImage();
            const QColor c = grab.isNull() ? QColor() : grab.pixelColor(0, 0);
            return ZRN_Color(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()), 255);
        };
        // The X server shows a presented picture some time after Present returns, so the window is
        // looked at up to 250 times, with events handled in between. The check after the loop then
        // names the points that are still wrong.
        bool allShown = false;
        for (int i = 0; i < 250 && !allShown; ++i) {
            allShown = true;
            for (const Point& p : points) allShown = allShown && Near(shown(p), p.colour, 2);
            if (!allShown) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        for (const Point& p : points) EXPECT_TRUE(Near(shown(p), p.colour, 2)) << p.x << ", " << p.y << ColorText(shown(p));
        if (row.intoWindow) {
            // A picture swapped into the window is read back only while presented pictures are kept.
            ZRN_VideoDeviceGL::SetKeepPresentedPictures(false);
            ASSERT_EQ(g.device->Present(nullptr), ZRN_STATUS_OK);
            std::vector<uint32_t> none;
            {
                LogCapture log;
                EXPECT_EQ(g.device->ReadBackBuffer(0, 0, w, h, none), ZRN_STATUS_INVALID_CALL);
            }
            // The setting is shared by all devices and GfxApp switches it on only once, when the
            // application is made. Left off, it would make later tests fail when they read after a
            // present.
            ZRN_VideoDeviceGL::SetKeepPresentedPictures(true);
            // Drawing again reads what is drawn.
            BeginPixels(g);
            // Reads the black of the clear in BeginPixels, where the red quadrant was before:
            // reading works again as soon as a new picture is begun.
            EXPECT_TRUE(Near(g.Pixel(w / 4, h / 4), ZRN_Color(0, 0, 0, 255), 0));
        }
        delete pair;
    }
}
