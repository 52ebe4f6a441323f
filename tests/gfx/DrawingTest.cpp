#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "gfx/GfxTestSupport.h"
#include "video/PixelFormat.h"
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
    const char* name;
    std::function<void(GfxDevice&)> draw;
};

void BeginPicture(GfxDevice& g, uint32_t background = 0xFF404040u) {
    const ZRN_Size back = g.device->GetBackBufferSize();
    g.device->BeginScene();
    g.device->SetViewport(0, 0, 0, 0, 0.0f, 1.0f);
    g.device->SetOrthoProjection(0.0f, 0.0f, float(back.m_cx), float(back.m_cy));
    g.device->Clear(true, background, 1.0f);
}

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
            ZRN_Color c = quarters[(y / 2) * 2 + x / 2];
            if (x == 0 && y == 0) c = kWhite;
            uint8_t* p = bits + y * f.m_pitch + x * 4;
            p[0] = uint8_t(c.GetBlue());
            p[1] = uint8_t(c.GetGreen());
            p[2] = uint8_t(c.GetRed());
            p[3] = uint8_t(c.GetAlpha());
        }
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
         g.device->SetTextureFiltering(false);
         g.device->DrawTexture(texture, 8, 8, 64, 64);
         g.device->SetTextureFiltering(true);
         g.device->DrawTexture(texture, 88, 8, 64, 64);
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
         ZRN_Rect r(8, 8, 100, 112);
         g.device->DrawText(L"one two three four five", r, font, kWhite, 1.0, 1.0, Device::ZRN_TEXT_WORD_BREAK);
         delete font;
     }},
    {"blend_zero",
     [](GfxDevice& g) {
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
         g.device->SetViewport(20, 20, 40, 40, 0.0f, 1.0f);
         g.device->Clear(true, 0xFFFF0000u, 1.0f);
         g.device->SetViewport(0, 0, 0, 0, 0.0f, 1.0f);
         g.device->DrawLine({0, 100, kGreen}, {160, 100, kGreen}, 3.0);
     }},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class GoldenGui : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(GoldenGui, PictureMatchesItsGolden) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    BeginPicture(g);
    GetParam().draw(g);
    g.device->EndScene();
    EXPECT_TRUE(MatchesGolden(GetParam().name, g.Read(0, 0, kWidth, kHeight), kWidth, kHeight));
}

INSTANTIATE_TEST_SUITE_P(Pictures, GoldenGui, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(DeviceDrawingGui, LineTakesTheColourOfItsFirstVertexAndAWidthAboveOne) {
    GfxDevice g;
    ASSERT_NE(g.device, nullptr);
    BeginPicture(g);
    g.device->DrawLine({20, 30, kRed}, {140, 30, kBlue}, 1.0);
    g.device->DrawLine({20, 60, kGreen}, {140, 60, kGreen}, 7.0);
    g.device->EndScene();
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
    const uint32_t before = g.device->GetSamplerUpdateCount();
    for (bool on : {true, true, false, false, true}) EXPECT_EQ(g.device->SetTextureFiltering(on), ZRN_STATUS_OK);
    EXPECT_EQ(g.device->GetSamplerUpdateCount(), before + 3);
}

namespace {

// The inked pixels of a picture: bounds of every pixel that differs from the background.
struct Ink {
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};

Ink FindInk(const std::vector<uint32_t>& pixels, int width, uint32_t background) {
    Ink ink;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == background) continue;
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
    const uint32_t backgroundWord = ZRN_Color(0x40, 0x40, 0x40, 0xFF).GetValue();
    const ZRN_Rect area(10, 10, 150, 110);
    auto draw = [&](uint32_t flags) {
        BeginPicture(g, background);
        ZRN_Rect r = area;
        EXPECT_EQ(g.device->DrawText(L"Text", r, font, kWhite, 1.0, 1.0, flags), ZRN_STATUS_OK);
        g.device->EndScene();
        return g.Read(0, 0, kWidth, kHeight);
    };
    const std::vector<uint32_t> leftTop = draw(Device::ZRN_TEXT_LEFT | Device::ZRN_TEXT_TOP);
    const Ink plain = FindInk(leftTop, kWidth, backgroundWord);
    ASSERT_GE(plain.right, 0);
    EXPECT_LT(plain.left, area.m_left + 4);
    EXPECT_LT(plain.top, area.m_top + 8);

    // Left wins over right; right alone and bottom move the text to those edges.
    EXPECT_EQ(draw(Device::ZRN_TEXT_LEFT | Device::ZRN_TEXT_RIGHT), leftTop);
    const Ink right = FindInk(draw(Device::ZRN_TEXT_RIGHT), kWidth, backgroundWord);
    EXPECT_GT(right.right, area.m_right - 4);
    EXPECT_LT(right.right, area.m_right);
    EXPECT_EQ(right.right - right.left, plain.right - plain.left);
    const Ink bottom = FindInk(draw(Device::ZRN_TEXT_BOTTOM), kWidth, backgroundWord);
    EXPECT_GT(bottom.bottom, area.m_bottom - 8);
    EXPECT_LT(bottom.bottom, area.m_bottom);

    // Measuring gives the extent at the rectangle's corner and leaves the picture as it was.
    BeginPicture(g, background);
    const std::vector<uint32_t> before = g.Read(0, 0, kWidth, kHeight);
    ZRN_Rect measured = area;
    EXPECT_EQ(g.device->DrawText(L"Text", measured, font, kWhite, 1.0, 1.0,
                                 Device::ZRN_TEXT_LEFT | Device::ZRN_TEXT_TOP | Device::ZRN_TEXT_MEASURE |
                                     Device::ZRN_TEXT_SHADOW),
              ZRN_STATUS_OK);
    EXPECT_EQ(g.Read(0, 0, kWidth, kHeight), before);
    EXPECT_EQ(measured.m_left, area.m_left);
    EXPECT_EQ(measured.m_top, area.m_top);
    EXPECT_GE(measured.m_right, plain.right);
    EXPECT_LT(measured.m_right, plain.right + 6);
    EXPECT_GE(measured.m_bottom, plain.bottom);
    delete font;
}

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
    ASSERT_GE(ink.right, 0);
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
    EXPECT_EQ(two.device->DestroyFont(font), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(one.device->DrawText(L"x", r, font, kWhite, 1.0, 1.0, 0), ZRN_STATUS_OK);
    // Deleting the font takes it off its device.
    delete font;
    EXPECT_EQ(one.device->DrawText(L"x", r, font, kWhite, 1.0, 1.0, 0), ZRN_STATUS_INVALID_PARAMETER);
}
