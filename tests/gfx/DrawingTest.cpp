/*
 * Draws through the video device and checks the pixels read back from it. One group compares whole
 * pictures with stored goldens; the others look at single pixels, the bounds of drawn text,
 * counters and status codes. A picture is begun by a shared helper that opens the scene and sets
 * viewport, projection and background; the test then draws, ends the scene and reads. The last
 * test draws the same lines under two colour conversions and wants equal pixels from both. Fonts,
 * textures and surfaces belong to the test that made them and are deleted while their device still
 * exists.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "gfx/GfxTestSupport.h"
#include "video/PixelFormat.h"
#include "video/Surface.h"
#include "video/Texture.h"
#include "video/VideoDeviceFont.h"

namespace {

using Device = ZRN_VideoDevice;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
const ZRN_Color kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255);

// One picture: the scene as the windows draw it (whole back buffer as viewport, projection in
// back-buffer pixels, a grey clear), then the case's own drawing.
struct Case {
    // Serves both as the key of the golden picture and as the name of the generated test, so it
    // must be unique and hold only letters, digits and underscores, as GoogleTest asks.
    const char* name;
    // Runs inside an open scene that is already cleared, and must leave it open, because the test
    // ends it.
    std::function<void(GfxDevice&)> draw;
};

// Leaves the scene open; the caller ends it. Viewport and projection are set each time, so a
// picture does not depend on what the one before it on the same device left behind.
void BeginPicture(GfxDevice& g, uint32_t background = 0xFF404040u) {
    const ZRN_Size back = g.device->GetBackBufferSize();
    g.device->BeginScene();
    g.device->SetViewport(0, 0, 0, 0, 0.0f, 1.0f);
    // One unit is one pixel of the back buffer, which lets the tests use the same numbers for
    // drawing and for reading pixels.
    g.device->SetOrthoProjection(0.0f, 0.0f, float(back.m_cx), float(back.m_cy));
    g.device->Clear(true, background, 1.0f);
}

// The caller owns the font and deletes it. A failed creation is reported here but does not stop
// the test, so callers that need the font check the pointer themselves.
ZRN_VideoDeviceFont* MakeFont(GfxDevice& g, int32_t height = -20) {
    ZRN_VideoDeviceFont* font = nullptr;
    EXPECT_EQ(g.device->CreateFont(L"Arial", height, font), ZRN_STATUS_OK);
    return font;
}

// A 4 x 4 ARGB picture of four colours in quarters, one pixel of white in the top-left corner.
ZRN_Texture* MakeQuarterTexture(GfxDevice& g) {
    ZRN_Texture* texture = nullptr;
    EXPECT_EQ(g.device->CreateTexture(4, 4, ZRN_PF_ARGB_8888, false, texture), ZRN_STATUS_OK);
    uint8_t* bits = nullptr;
    ZRN_VideoFormatInfo f;
    EXPECT_EQ(texture->Lock(bits, f), ZRN_STATUS_OK);
    const ZRN_Color quarters[4] = {kRed, kGreen, kBlue, ZRN_Color(255, 255, 0, 255)};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Rows and columns are halved to number the quarters: x = 3, y = 1 gives 0 * 2 + 1,
            // green, and x = 0, y = 2 gives 1 * 2 + 0, blue.
            ZRN_Color c = quarters[(y / 2) * 2 + x / 2];
            // The odd pixel marks the corner, so that a turned or mirrored texture shows in the
            // picture.
            if (x == 0 && y == 0) c = kWhite;
            // Rows are stepped by the pitch the lock reports, which need not be the 16 bytes that
            // four pixels take.
            uint8_t* p = bits + y * f.m_pitch + x * 4;
            // Alpha is the highest byte of the pixel word, so in little-endian memory the order is
            // blue, green, red, alpha.
            p[0] = uint8_t(c.GetBlue());
            p[1] = uint8_t(c.GetGreen());
            p[2] = uint8_t(c.GetRed());
            p[3] = uint8_t(c.GetAlpha());
        }
    // The bits are handed back before the texture is drawn with; the pointer is not to be used
    // after this.
    texture->Unlock(bits);
    return texture;
}

const Case kCases[] = {
    {"clear", [](GfxDevice& g) { g.device->Clear(true, 0xFF2060A0u, 1.0f); }},
    {"triangles",
     [](GfxDevice& g) {
         g.device->DrawTriangle({10, 10, kRed}, {150, 10, kGreen}, {10, 110, kBlue});
         g.device->DrawTriangle({150, 20, ZRN_Color(255, 255, 0, 255)}, {150, 110, ZRN_Color(0, 255, 255, 255)},
                                {20, 110, ZRN_Color(255, 0, 255, 255)});
     }},
    {"textured_quad",
     [](GfxDevice& g) {
         ZRN_Texture* texture = MakeQuarterTexture(g);
         // 4 x 4 texels on 64 x 64 pixels make each one 16 pixels wide, large enough to show the
         // difference between drawing without and with filtering side by side.
         g.device->SetTextureFiltering(false);
         g.device->DrawTexture(texture, 8, 8, 64, 64);
         g.device->SetTextureFiltering(true);
         g.device->DrawTexture(texture, 88, 8, 64, 64);
         // Deleted while the scene is still open, so the draw calls above must be done with the
         // texture when they return. The text cases ask the same for their fonts.
         delete texture;
     }},
    {"line_red_to_blue",
     [](GfxDevice& g) {
         g.device->DrawLine({20, 30, kRed}, {140, 30, kBlue}, 1.0);
         g.device->DrawLine({20, 40, kRed}, {140, 100, kBlue}, 1.0);
     }},
    {"line_wide", [](GfxDevice& g) { g.device->DrawLine({20, 20, kGreen}, {140, 100, kBlue}, 6.0); }},
    {"text_shadow",
     [](GfxDevice& g) {
         ZRN_VideoDeviceFont* font = MakeFont(g);
         ZRN_Rect r(8, 8, 152, 50);
         g.device->DrawText(L"Video 42", r, font, kWhite, 1.0, 1.0,
                            Device::ZRN_TEXT_LEFT | Device::ZRN_TEXT_TOP | Device::ZRN_TEXT_SHADOW);
         ZRN_Rect zoomed(8, 50, 152, 112);
         g.device->DrawText(L"Zoom", zoomed, font, ZRN_Color(255, 255, 0, 255), 1.5, 1.5,
                            Device::ZRN_TEXT_LEFT | Device::ZRN_TEXT_TOP | Device::ZRN_TEXT_SHADOW);
         delete font;
     }},
    {"text_right_bottom",
     [](GfxDevice& g) {
         ZRN_VideoDeviceFont* font = MakeFont(g);
         ZRN_Rect r(8, 8, 152, 112);
         g.device->DrawText(L"Right\nBottom", r, font, kWhite, 1.0, 1.0, Device::ZRN_TEXT_RIGHT | Device::ZRN_TEXT_BOTTOM);
         delete font;
     }},
    {"text_word_break",
     [](GfxDevice& g) {
         ZRN_VideoDeviceFont* font = MakeFont(g, -16);
         // Only 92 pixels wide, so the five words cannot stay on one line.
         ZRN_Rect r(8, 8, 100, 112);
         g.device->DrawText(L"one two three four five", r, font, kWhite, 1.0, 1.0, Device::ZRN_TEXT_WORD_BREAK);
         delete font;
     }},
    {"blend_zero",
     [](GfxDevice& g) {
         // White behind the triangle leaves the destination's share visible: where nothing of the
         // source is added, the half-transparent red turns white into grey instead of pink.
         g.device->Clear(true, 0xFFFFFFFFu, 1.0f);
         g.device->SetAlphaBlendEnable(true);
         g.device->SetSourceBlend(7);
         g.device->SetDestBlend(Device::ZRN_BLEND_INVERSE_SOURCE_ALPHA);
         const ZRN_Color halfRed(255, 0, 0, 128);
         g.device->DrawTriangle({10, 10, halfRed}, {150, 10, halfRed}, {80, 110, halfRed});
         g.device->SetAlphaBlendEnable(false);
     }},
    {"viewport_full",
     [](GfxDevice& g) {
         // A small viewport is set first, so that the zero one has something to undo. Inside the
         // 40 x 40 area the green line could not reach past column 60; over the whole back buffer
         // it crosses the full width at row 100.
         g.device->SetViewport(20, 20, 40, 40, 0.0f, 1.0f);
         g.device->Clear(true, 0xFFFF0000u, 1.0f);
         g.device->SetViewport(0, 0, 0, 0, 0.0f, 1.0f);
         g.device->DrawLine({0, 100, kGreen}, {160, 100, kGreen}, 3.0);
     }},
};

// GoogleTest finds this by argument-dependent lookup and shows the name for a failing case.
// Without it the raw bytes of the structure would be printed.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class GoldenGui : public ::testing::TestWithParam<Case> {};

}  // namespace

// Each case gets a device of its own, so blend states, filters or viewports left by one picture
// cannot reach the next.
TEST_P(GoldenGui, PictureMatchesItsGolden) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    BeginPicture(g);
    GetParam().draw(g);
    g.device->EndScene();
    EXPECT_TRUE(MatchesGolden(GetParam().name, g.Read(0, 0, kWidth, kHeight), kWidth, kHeight));
}

// The last argument names each test after its case instead of its index, as in
// Pictures/GoldenGui.PictureMatchesItsGolden/clear.
INSTANTIATE_TEST_SUITE_P(Pictures, GoldenGui, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(DeviceDrawingGui, LineTakesTheColourOfItsFirstVertexAndAWidthAboveOne) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    BeginPicture(g);
    g.device->DrawLine({20, 30, kRed}, {140, 30, kBlue}, 1.0);
    g.device->DrawLine({20, 60, kGreen}, {140, 60, kGreen}, 7.0);
    g.device->EndScene();
    // Both ends and the middle are exactly red with a tolerance of 0, so nothing of the second
    // vertex's blue is mixed in along the way. The rows above and below show that the line is one
    // pixel high.
    for (int x : {21, 80, 139}) EXPECT_TRUE(Near(g.Pixel(x, 30), kRed, 0)) << x << ColorText(g.Pixel(x, 30));
    EXPECT_FALSE(Near(g.Pixel(80, 29), kRed, 60));
    EXPECT_FALSE(Near(g.Pixel(80, 31), kRed, 60));
    // Seven rows, centred on the line.
    for (int y = 57; y <= 63; ++y) EXPECT_TRUE(Near(g.Pixel(80, y), kGreen, 0)) << y;
    EXPECT_FALSE(Near(g.Pixel(80, 56), kGreen, 60));
    EXPECT_FALSE(Near(g.Pixel(80, 64), kGreen, 60));
}

TEST(DeviceDrawingGui, ZeroViewportCoversTheBackBufferAndBlendingWithZeroAddsNoSource) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    const ZRN_Size back = g.device->GetBackBufferSize();
    // A different viewport comes first; otherwise the values read below could be those the device
    // started with.
    ASSERT_EQ(g.device->SetViewport(10, 20, 30, 40, 0.0f, 1.0f), ZRN_STATUS_OK);
    ASSERT_EQ(g.device->SetViewport(0, 0, 0, 0, 0.0f, 1.0f), ZRN_STATUS_OK);
    ZRN_VideoViewport v;
    ASSERT_EQ(g.device->GetViewport(v), ZRN_STATUS_OK);
    EXPECT_EQ(v.m_x, 0u);
    EXPECT_EQ(v.m_y, 0u);
    EXPECT_EQ(v.m_width, uint32_t(back.m_cx));
    EXPECT_EQ(v.m_height, uint32_t(back.m_cy));

    BeginPicture(g, 0xFFFFFFFFu);
    g.device->Clear(true, 0xFFFFFFFFu, 1.0f);
    g.device->SetAlphaBlendEnable(true);
    g.device->SetSourceBlend(7);
    g.device->SetDestBlend(Device::ZRN_BLEND_INVERSE_SOURCE_ALPHA);
    // With alpha 128 the white background keeps 255 x (1 - 128 / 255) = 127 in each channel. Any
    // red added by the source would lift the first channel above the other two.
    const ZRN_Color halfRed(255, 0, 0, 128);
    g.device->DrawTriangle({0, 0, halfRed}, {100, 0, halfRed}, {0, 100, halfRed});
    g.device->EndScene();
    // White times (1 - alpha), and nothing of the red.
    EXPECT_TRUE(Near(g.Pixel(10, 10), ZRN_Color(127, 127, 127, 255), 1)) << ColorText(g.Pixel(10, 10));
    // The last corner of the back buffer is still drawn into.
    g.device->BeginScene();
    g.device->Clear(true, 0xFF00FF00u, 1.0f);
    EXPECT_TRUE(Near(g.Pixel(back.m_cx - 1, back.m_cy - 1), kGreen, 0));
}

TEST(DeviceDrawingGui, StatesNeedADeviceAndEqualTextureFiltersAreSentOnce) {
    // Without a context every state setter refuses.
    ZRN_VideoDeviceGL none;
    const std::vector<std::function<ZRN_Status(ZRN_VideoDevice&)>> setters = {
        [](ZRN_VideoDevice& d) { return d.SetAlphaBlendEnable(true); },
        [](ZRN_VideoDevice& d) { return d.SetSourceBlend(0); },
        [](ZRN_VideoDevice& d) { return d.SetDestBlend(1); },
        [](ZRN_VideoDevice& d) { return d.SetTextureFactor(ZRN_Color()); },
        [](ZRN_VideoDevice& d) { return d.SetTextureAlphaModulate(true); },
        [](ZRN_VideoDevice& d) { return d.SetTextureFiltering(true); },
    };
    for (const auto& set : setters) EXPECT_EQ(set(none), ZRN_STATUS_INVALID_CALL);

    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    // The counter runs on from the creation of the device, so only the difference is compared.
    const uint32_t before = g.device->GetSamplerUpdateCount();
    // Five calls but three changes: the first true, the first false and the last true. The two
    // repeats succeed without sending anything.
    for (bool on : {true, true, false, false, true}) EXPECT_EQ(g.device->SetTextureFiltering(on), ZRN_STATUS_OK);
    EXPECT_EQ(g.device->GetSamplerUpdateCount(), before + 3);
}

namespace {

// The inked pixels of a picture: bounds of every pixel that differs from the background.
struct Ink {
    // Starts inside out, so the first inked pixel sets all four bounds. If right is still -1 there
    // was no ink, which the tests rule out before they use the other bounds.
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};

Ink FindInk(const std::vector<uint32_t>& pixels, int width, uint32_t background) {
    Ink ink;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == background) continue;
        // Pixels lie row by row: in a picture 160 wide, index 330 is x = 10, y = 2.
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, x);
        ink.bottom = std::max(ink.bottom, y);
    }
    return ink;
}

}  // namespace

TEST(DeviceTextGui, FlagsPlaceTheTextAndMeasuringDrawsNothing) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    ZRN_VideoDeviceFont* font = MakeFont(g);
    ASSERT_NE(font, nullptr);
    const uint32_t background = 0xFF404040u;
    // The background as a pixel word in the device's colour type, for comparing with what Read
    // returns.
    const uint32_t backgroundWord = ZRN_Color(0x40, 0x40, 0x40, 0xFF).GetValue();
    const ZRN_Rect area(10, 10, 150, 110);
    auto draw = [&](uint32_t flags) {
        BeginPicture(g, background);
        // Drawn with a copy, because DrawText may change the rectangle it is given, as measuring
        // does below, and area has to serve for each call.
        ZRN_Rect r = area;
        EXPECT_EQ(g.device->DrawText(L"Text", r, font, kWhite, 1.0, 1.0, flags), ZRN_STATUS_OK);
        g.device->EndScene();
        return g.Read(0, 0, kWidth, kHeight);
    };
    const std::vector<uint32_t> leftTop = draw(Device::ZRN_TEXT_LEFT | Device::ZRN_TEXT_TOP);
    const Ink plain = FindInk(leftTop, kWidth, backgroundWord);
    ASSERT_GE(plain.right, 0);
    // The margins leave room for the space a font keeps beside and above its letters; the ink need
    // not begin on the edge itself.
    EXPECT_LT(plain.left, area.m_left + 4);
    EXPECT_LT(plain.top, area.m_top + 8);

    // Left wins over right; right alone and bottom move the text to those edges.
    EXPECT_EQ(draw(Device::ZRN_TEXT_LEFT | Device::ZRN_TEXT_RIGHT), leftTop);
    const Ink right = FindInk(draw(Device::ZRN_TEXT_RIGHT), kWidth, backgroundWord);
    EXPECT_GT(right.right, area.m_right - 4);
    EXPECT_LT(right.right, area.m_right);
    // The same width of ink shows that the text was moved and neither cut nor scaled.
    EXPECT_EQ(right.right - right.left, plain.right - plain.left);
    const Ink bottom = FindInk(draw(Device::ZRN_TEXT_BOTTOM), kWidth, backgroundWord);
    EXPECT_GT(bottom.bottom, area.m_bottom - 8);
    EXPECT_LT(bottom.bottom, area.m_bottom);

    // Measuring gives the extent at the rectangle's corner and leaves the picture as it was.
    BeginPicture(g, background);
    const std::vector<uint32_t> before = g.Read(0, 0, kWidth, kHeight);
    ZRN_Rect measured = area;
    // The shadow flag is passed too, to show that measuring leaves out the shadow as well as the
    // text.
    EXPECT_EQ(g.device->DrawText(L"Text", measured, font, kWhite, 1.0, 1.0,
                                 Device::ZRN_TEXT_LEFT | Device::ZRN_TEXT_TOP | Device::ZRN_TEXT_MEASURE |
                                     Device::ZRN_TEXT_SHADOW),
              ZRN_STATUS_OK);
    EXPECT_EQ(g.Read(0, 0, kWidth, kHeight), before);
    EXPECT_EQ(measured.m_left, area.m_left);
    EXPECT_EQ(measured.m_top, area.m_top);
    // The extent reaches at least to the last inked pixel, and by less than 6 pixels beyond it,
    // which allows for the space after the last letter.
    EXPECT_GE(measured.m_right, plain.right);
    EXPECT_LT(measured.m_right, plain.right + 6);
    EXPECT_GE(measured.m_bottom, plain.bottom);
    delete font;
}

// The sixth is cut to a whole number: 255 / 6 gives 42, and 5 / 6 gives 0. Two shadow copies over
// each other leave 255 x (213 / 255)^2, about 178, of the white.
TEST(DeviceTextGui, ShadowIsASixthOfTheTextAlpha) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    ZRN_VideoDeviceFont* font = MakeFont(g, -30);
    ASSERT_NE(font, nullptr);
    // A full block in white on white: only the shadow shows. Its lowest row lies under the two
    // copies moved two pixels down (by one and by two pixels right): white x (1 - 42 / 255)^2.
    auto draw = [&](uint32_t alpha, uint32_t flags) {
        BeginPicture(g, 0xFFFFFFFFu);
        ZRN_Rect r(20, 20, 150, 110);
        g.device->DrawText(L"\x2588", r, font, ZRN_Color(255, 255, 255, alpha), 1.0, 1.0, flags);
        g.device->EndScene();
        return g.Read(0, 0, kWidth, kHeight);
    };
    const uint32_t leftTop = Device::ZRN_TEXT_LEFT | Device::ZRN_TEXT_TOP;
    const std::vector<uint32_t> strong = draw(255, leftTop | Device::ZRN_TEXT_SHADOW);
    const Ink ink = FindInk(strong, kWidth, 0xFFFFFFFFu);
    // Without a shadow the picture would be all white and the bounds empty, and the index below
    // would be worked out from -1.
    ASSERT_GE(ink.right, 0);
    // The middle column of the lowest row is covered by both copies; near the left and right ends
    // of that row only one of them may lie.
    const ZRN_Color lowest(strong[size_t(ink.bottom) * kWidth + size_t(ink.left + ink.right) / 2]);
    EXPECT_TRUE(Near(lowest, ZRN_Color(178, 178, 178, 255), 1)) << ColorText(lowest);
    // Alpha 5 gives a shadow of alpha 0: the same picture as without shadow.
    EXPECT_EQ(draw(5, leftTop | Device::ZRN_TEXT_SHADOW), draw(5, leftTop));
    delete font;
}

TEST(DeviceTextGui, FontsBelongToTheirDevice) {
    GfxDevice one, two;
    ASSERT_NE(one.device, nullptr);
    ASSERT_NE(two.device, nullptr);
    ZRN_VideoDeviceFont* font = MakeFont(one);
    ZRN_Rect r(0, 0, 100, 100);
    EXPECT_EQ(two.device->DrawText(L"x", r, font, kWhite, 1.0, 1.0, 0), ZRN_STATUS_INVALID_PARAMETER);
    // The refusal must leave the font alive, since the next line draws with it on its own device.
    EXPECT_EQ(two.device->DestroyFont(font), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(one.device->DrawText(L"x", r, font, kWhite, 1.0, 1.0, 0), ZRN_STATUS_OK);
    // Deleting the font takes it off its device.
    delete font;
    EXPECT_EQ(one.device->DrawText(L"x", r, font, kWhite, 1.0, 1.0, 0), ZRN_STATUS_INVALID_PARAMETER);
}

// Lines of a pixel's width along a row or down a column are blended into the back buffer on the
// processor where pictures become RGB there; the same lines drawn by the renderer (where pictures
// become RGB in shaders) leave the same pixels, over a picture of every channel value, at the back
// buffer's edges and beyond them, offscreen and in the window. Lines of another kind are drawn by
// the renderer in both.
TEST(DeviceDrawingGui, LinesDrawnOnTheProcessorLeaveThePixelsTheRendererLeaves) {
    const int32_t w = 300, h = 200;
    // A picture of pseudo-random opaque pixels, the same for every device.
    std::vector<uint32_t> noise(size_t(w) * size_t(h));
    // A fixed seed makes the noise the same in each run, so a differing pixel can be found again.
    uint32_t seed = 12345;
    for (uint32_t& pixel : noise) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits are taken because the low bits of such a generator repeat after a
        // short period. Alpha is forced to 255 to keep the picture opaque.
        pixel = (seed >> 8) | 0xFF000000u;
    }
    struct Line {
        float x0, y0, x1, y1;
        ZRN_Color color;
        double width;
        // Whether the line should be counted by the processor path: one pixel wide, whole
        // coordinates, along a row or column, from the smaller to the larger one. Lines of alpha 0
        // or wholly outside the picture count too.
        bool onProcessor;
    };
    const ZRN_Color cross(ZRN_Color::ZRN_COLOR_LIGHT_GREEN, 96);
    const Line lines[] = {
        // The centre cross of a video window.
        {0, 100, 300, 100, cross, 1.0, true},
        {150, 0, 150, 200, cross, 1.0, true},
        // Other colours and alphas, the last row and column, ends beyond the edges.
        {20, 30, 280, 30, ZRN_Color(255, 0, 0, 255), 1.0, true},
        {40, 10, 40, 190, ZRN_Color(0, 0, 255, 128), 1.0, true},
        {5, 50, 6, 50, ZRN_Color(255, 255, 255, 1), 1.0, true},
        {70, 5, 70, 60, ZRN_Color(0, 0, 0, 0), 1.0, true},
        {10, 199, 100, 199, ZRN_Color(30, 200, 90, 200), 1.0, true},
        {299, 5, 299, 50, ZRN_Color(30, 200, 90, 200), 1.0, true},
        {-20, 60, 400, 60, ZRN_Color(250, 250, 10, 64), 1.0, true},
        {60, -10, 60, 250, ZRN_Color(250, 250, 10, 64), 1.0, true},
        {-30, 120, -10, 120, cross, 1.0, true},
        // Drawn by the renderer: backwards, slanted, wider, between pixels.
        {280, 140, 20, 140, cross, 1.0, false},
        {20, 150, 280, 190, cross, 1.0, false},
        {20, 160, 280, 160, cross, 3.0, false},
        {20.5f, 170, 280, 170, cross, 1.0, false},
    };
    struct Layout {
        const char* name;
        bool intoWindow;
    };
    for (const Layout layout : {Layout{"offscreen", false}, Layout{"into the window", true}}) {
        // Index 0 is drawn with conversion in shaders and serves as the reference, index 1 with
        // conversion on the processor; the order of the list below decides this.
        std::vector<uint32_t> pictures[2];
        int index = 0;
        for (const ZRN_VideoDeviceGL::ZRN_eConversion conversion :
             {ZRN_VideoDeviceGL::ZRN_CONVERSION_IN_SHADERS, ZRN_VideoDeviceGL::ZRN_CONVERSION_ON_PROCESSOR}) {
            SCOPED_TRACE(std::string(layout.name) + ", conversion " + std::to_string(int(conversion)));
            // Stands before the device, so the device is both created and destroyed while this
            // conversion is in force.
            const ConversionScope scope(conversion);
            GfxDevice g(w, h);
            ASSERT_NE(g.device, nullptr);
            if (layout.intoWindow) {
                ASSERT_EQ(g.device->Resize(w, h), ZRN_STATUS_OK);
            }
            ZRN_Surface* surface = nullptr;
            ASSERT_EQ(g.device->CreateBitmapSurface(reinterpret_cast<const uint8_t*>(noise.data()), w, h, w * 4, 0, 0,
                                                    surface),
                      ZRN_STATUS_OK);
            // Twice: the second scene draws with the looks the first one found.
            for (int scene = 0; scene < 2; ++scene) {
                BeginPicture(g);
                EXPECT_EQ(g.device->IsDrawingIntoWindow(), layout.intoWindow);
                // Covers the whole picture with the noise again, so the second scene does not
                // blend its translucent lines over those of the first.
                ASSERT_EQ(g.device->StretchSurface(surface, 0, 0, w, h, 0, 0, 0, 0), ZRN_STATUS_OK);
                // Taken in each scene because the counter runs on. The difference should be 11 for
                // the processor, the number of lines marked so, and 0 for shaders.
                const uint32_t before = g.device->GetProcessorLineCount();
                for (const Line& line : lines) {
                    EXPECT_EQ(g.device->DrawLine({line.x0, line.y0, line.color}, {line.x1, line.y1, line.color},
                                                 line.width),
                              ZRN_STATUS_OK);
                }
                g.device->EndScene();
                const uint32_t expected =
                    conversion == ZRN_VideoDeviceGL::ZRN_CONVERSION_ON_PROCESSOR
                        ? uint32_t(std::count_if(std::begin(lines), std::end(lines),
                                                 [](const Line& line) { return line.onProcessor; }))
                        : 0u;
                EXPECT_EQ(g.device->GetProcessorLineCount() - before, expected);
            }
            // Read after both scenes, so the pictures compared are those of the second one.
            pictures[index++] = g.Read(0, 0, w, h);
            delete surface;
        }
        SCOPED_TRACE(layout.name);
        // Has to hold before the loop, which uses one index for both pictures.
        ASSERT_EQ(pictures[0].size(), pictures[1].size());
        int differing = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i) {
            if (pictures[0][i] == pictures[1][i]) continue;
            // Every differing pixel is counted, but only the first five are printed, which keeps a
            // failure over many pixels readable.
            if (++differing <= 5)
                ADD_FAILURE() << "pixel " << i % size_t(w) << ", " << i / size_t(w) << ": "
                              << ColorText(ZRN_Color(pictures[1][i])) << " against "
                              << ColorText(ZRN_Color(pictures[0][i]));
        }
        EXPECT_EQ(differing, 0);
        // The lines did draw: the opaque one covers the picture.
        EXPECT_TRUE(Near(ZRN_Color(pictures[1][size_t(30) * size_t(w) + 100]), kRed, 0));
    }
}
