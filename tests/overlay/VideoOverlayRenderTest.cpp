/*
 * Draws overlay texts into memory images and checks the pixels and the natural sizes. The fixture
 * holds a text with a shared font; a test sets content and colours, then Draw updates the text for
 * a given time, rasterizes it and clears its dirty flag. Times come from NoonAnd, which sets the
 * wall clock, so the fixture resets the clock after each test. The size tests use a tiny font read
 * from XML instead, so their numbers do not depend on an installed font.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#include "OverlayTestSupport.h"
#include "core/Clock.h"
#include "core/Timestamp.h"
#include "overlay/Font.h"
#include "overlay/FontDescription.h"
#include "overlay/VideoOverlayObjectText.h"
#include "support/PngFile.h"

using namespace overlay_test;

namespace {

using Text = ZRN_VideoOverlayObjectText;

// Liberation Sans at 16 points on a 96-DPI screen, made once for the whole program.
ZRN_Font* SansFont() {
    // Built on the first call and then shared; it is never freed. 16 points at 96 DPI are 16 * 96
    // / 72 = 21.3 pixels, hence 21, and the minus sign follows the GDI convention for character
    // height without internal leading.
    static ZRN_Font* font = [] {
        ZRN_Font* f = new ZRN_Font();
        EXPECT_EQ(f->CreateFromGdiFont(ZRN_FontDescription(L"Liberation Sans", -21)), ZRN_STATUS_OK);
        return f;
    }();
    return font;
}

// A font of one glyph, "A", 8 pixels wide and 4 high.
const char kWideA[] =
    "<font><name>Test</name><pointsize>-3</pointsize><bold>false</bold><italic>false</italic>"
    "<lineheight>4</lineheight><chr v=\"65\" ox=\"0\" oy=\"0\" bw=\"2\" bh=\"2\" w=\"8\" h=\"4\"/>"
    "<bitmap><image><width>2</width><height>2</height><pixelformat>Palettized_RGB_2</pixelformat>"
    "<palette>FFFFFFFF000000FF808080FF00000000</palette><scan>04</scan><scan>02</scan></image></bitmap></font>";

// The wall clock at 12:00:s UTC on 1 June 2026, seen through the clock seam.
ZRN_Timestamp NoonAnd(int32_t second) {
    // The clock stays at this second after the return, until TearDown or the next call. NoonAnd(1)
    // therefore gives the same time whenever it is evaluated.
    ZRN_Clock::SetWallClock(1780315200 + second);
    ZRN_Timestamp time;
    time.SetUtcNow();
    return time;
}

class VideoOverlayRender : public testing::Test {
protected:
    void SetUp() override {
        // The text is given the address of the list, so the list has to stay alive and in place as
        // long as the text uses it.
        m_fonts.push_back(SansFont());
        m_text.SetFontList(&m_fonts);
        m_text.SetNativeResolution(720, 480);
    }
    void TearDown() override { ZRN_Clock::Reset(); }

    // The text updated at the time and drawn into the target, as the scene does it.
    void Draw(ZRN_Image& target, const ZRN_Timestamp& time, bool force) {
        // Update comes first because it puts the time into the text that is then drawn. Clearing
        // dirty at the end lets a later IsDirty report only what changed since this draw. A failed
        // ASSERT leaves only this helper, not the test.
        m_text.Update(nullptr, ZRN_TickTimer(), time);
        ASSERT_EQ(ZRN_STATUS_OK, m_text.RasterizeLocked(target, nullptr, nullptr, force));
        m_text.OnRendered();
        m_text.SetDirty(false);
    }
    void MakeTarget(ZRN_Image& target) {
        ZRN_Size size;
        // Both callers run Update before this, so the size is asked once the time is in the text.
        m_text.GetNaturalSize(size, nullptr);
        ASSERT_EQ(ZRN_STATUS_OK, target.Create(size.m_cx, size.m_cy, ZRN_Image::ZRN_PF_ARGB_8888));
    }
    // Columns where the two images differ.
    static std::set<int32_t> ChangedColumns(const ZRN_Image& a, const ZRN_Image& b) {
        // Walks the size of the first image, so both need the same dimensions. The set is sorted:
        // its first and last elements are the leftmost and rightmost changed columns.
        std::set<int32_t> columns;
        for (int32_t y = 0; y < a.GetHeight(); ++y)
            for (int32_t x = 0; x < a.GetWidth(); ++x)
                if (a.GetPixel(x, y) != b.GetPixel(x, y)) columns.insert(x);
        return columns;
    }
    static int32_t Width(const char* text) {
        ZRN_Size size;
        SansFont()->MeasureText(size, text, nullptr, nullptr);
        return size.m_cx;
    }

    // Declared before the text and so destroyed after it, since the text points to this list.
    Text::FontList m_fonts;
    Text m_text;
};

}  // namespace

TEST_F(VideoOverlayRender, TextMatchesItsGoldenPicture) {
    m_text.SetText(L"Gate %TIME%");
    m_text.SetForeColor(ZRN_Color(0xFF00FFFFu));
    m_text.SetBackColor(ZRN_Color(0xFF400000u));
    m_text.SetBorderColor(ZRN_Color(0xFF0000C0u));
    m_text.Update(nullptr, ZRN_TickTimer(), NoonAnd(1));
    ZRN_Image target;
    MakeTarget(target);
    Draw(target, NoonAnd(1), true);
    EXPECT_EQ("Gate 12:00:01", m_text.GetDrawnText());
    // The comparison is made on encoded PNG bytes, so a change in the encoder's output fails the
    // test as well as a change in the pixels.
    const std::string png = png_file::Encode(Rgba(target), uint32_t(target.GetWidth()), uint32_t(target.GetHeight()));
    const std::string golden = std::string(ZRN_SOURCE_DIR) + "/tests/overlay/golden/text-gate-time.png";
    // The temporary stream is closed at the end of this statement, so the read below already sees
    // the new file.
    if (std::getenv("ZRN_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << png;
    const std::vector<uint8_t> expected = ReadFileBytes(golden);
    EXPECT_TRUE(std::string(expected.begin(), expected.end()) == png)
        << "the text differs from " << golden << " (ZRN_UPDATE_GOLDEN=1 rewrites it)";
}

// From 12:00:01 to 12:00:02 only the last digit differs, so changes may appear only from the width
// of "12:00:0" up to the width of the whole time.
TEST_F(VideoOverlayRender, OnlyTheChangedCellIsRedrawn) {
    m_text.SetText(L"%TIME%");
    m_text.Update(nullptr, ZRN_TickTimer(), NoonAnd(1));
    ZRN_Image target;
    MakeTarget(target);
    Draw(target, NoonAnd(1), true);
    ZRN_Image first;
    ASSERT_EQ(ZRN_STATUS_OK, first.CopyFrom(target));
    // A painted marker left of the last cell survives an incremental pass.
    target.SetPixel(0, 0, ZRN_Color(0xFF123456u));
    // The marker goes into both images: it is no difference while it survives, and column 0 shows
    // up as changed if the cell beneath it is redrawn.
    first.SetPixel(0, 0, ZRN_Color(0xFF123456u));
    m_text.Update(nullptr, ZRN_TickTimer(), NoonAnd(2));
    EXPECT_TRUE(m_text.IsDirty());
    // Draw updates a second time for the same second; the change found by the update above must
    // still be pending and get drawn.
    Draw(target, NoonAnd(2), false);
    const std::set<int32_t> changed = ChangedColumns(first, target);
    ASSERT_FALSE(changed.empty());
    EXPECT_GE(*changed.begin(), Width("12:00:0"));
    EXPECT_LT(*changed.rbegin(), Width("12:00:02"));

    // A colour change in between clears the texture and redraws every cell.
    ZRN_Image second;
    ASSERT_EQ(ZRN_STATUS_OK, second.CopyFrom(target));
    m_text.SetForeColor(ZRN_Color(0xFF00FF00u));
    Draw(target, NoonAnd(3), false);
    const std::set<int32_t> recoloured = ChangedColumns(second, target);
    ASSERT_FALSE(recoloured.empty());
    EXPECT_EQ(1u, recoloured.count(0));  // the marker is gone
    // The two bounds differ only if some changed column lies from 1 up to the width of "1", that
    // is, inside the first cell beyond the marker.
    EXPECT_NE(recoloured.lower_bound(1), recoloured.lower_bound(Width("1")));  // the first cell is drawn again
}

TEST_F(VideoOverlayRender, AlphaMultiplierScalesTheCellsNotTheBackground) {
    const ZRN_Color fore(0xFFFFFFFFu), back(0xFF0000FFu), border(0xFF000000u);
    m_text.SetText(L"Hi");
    m_text.SetForeColor(fore);
    m_text.SetBackColor(back);
    m_text.SetBorderColor(border);
    m_text.SetAlphaMultiplier(128);
    ZRN_Image target;
    // Ten columns wider than the text, so the bottom right corner lies outside the cells and shows
    // the plain background.
    ASSERT_EQ(ZRN_STATUS_OK, target.Create(Width("Hi") + 10, 30, ZRN_Image::ZRN_PF_ARGB_8888));
    Draw(target, ZRN_Timestamp(), true);
    // Scaled foreground, cell background and border, plus the unscaled back colour around the
    // cells. White at 128 / 255 gives 80 hex in all four channels. A blended edge colour would
    // fail.
    const std::set<uint32_t> allowed{fore.Scale(128, 255).GetValue(), back.Scale(128, 255).GetValue(),
                                     border.Scale(128, 255).GetValue(), back.GetValue()};
    EXPECT_EQ(0x80808080u, fore.Scale(128, 255).GetValue());
    std::set<uint32_t> seen;
    for (int32_t y = 0; y < target.GetHeight(); ++y)
        for (int32_t x = 0; x < target.GetWidth(); ++x) seen.insert(target.GetPixel(x, y).GetValue());
    for (uint32_t colour : seen) EXPECT_EQ(1u, allowed.count(colour)) << std::hex << colour;
    // Without this a target holding nothing but background would pass the loop above.
    EXPECT_EQ(1u, seen.count(0x80808080u));
    EXPECT_EQ(back.GetValue(), target.GetPixel(target.GetWidth() - 1, target.GetHeight() - 1).GetValue());
}

// In the two rows measured with the font, the width is 8 more than the text: 8 becomes 16 and 0
// becomes 8. Without a usable font the size is 32 x 32. An image keeps its own size, scaled by
// display over native resolution: 1440 / 720 = 2 turns 30 x 12 into 60 x 24.
TEST(VideoOverlayRenderSize, NaturalSizes) {
    ZRN_Font wide;
    ASSERT_EQ(ReadDocument(wide, kWideA), ZRN_STATUS_OK);
    Text::FontList fonts{&wide};
    ZRN_Image* logo = new ZRN_Image();
    ASSERT_EQ(ZRN_STATUS_OK, logo->Create(30, 12, ZRN_Image::ZRN_PF_ARGB_8888));
    Text::ImageList images{{L"logo", logo}};
    struct Case {
        const wchar_t* text;
        const Text::FontList* fonts;
        int32_t fontIndex;
        const ZRN_Size* display;
        ZRN_Size expected;
    };
    const ZRN_Size doubled(1440, 960);
    const Case cases[] = {
        {L"A", &fonts, 0, nullptr, ZRN_Size(16, 4)},      // measured 8
        {L"\x01", &fonts, 0, nullptr, ZRN_Size(8, 4)},    // measured 0, height 4
        {L"AAA", nullptr, 0, nullptr, ZRN_Size(32, 32)},  // no font list
        {L"AAA", &fonts, 1, nullptr, ZRN_Size(32, 32)},   // index past the list
        {L"%IMAGE#logo%", &fonts, 0, nullptr, ZRN_Size(30, 12)},
        {L"%IMAGE#logo%", &fonts, 0, &doubled, ZRN_Size(60, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)) << " index " << c.fontIndex);
        Text text;
        text.SetNativeResolution(720, 480);
        if (c.fonts) text.SetFontList(c.fonts);
        text.SetImageList(&images);
        text.SetFontIndex(c.fontIndex);
        text.SetText(c.text);
        ZRN_Size size;
        text.GetNaturalSize(size, c.display);
        EXPECT_EQ(c.expected, size);
    }
    // Without font or image the texture is the back colour.
    Text bare;
    bare.SetBackColor(ZRN_Color(0xFF112233u));
    bare.SetText(L"Nothing to draw with");
    ZRN_Image target;
    ASSERT_EQ(ZRN_STATUS_OK, target.Create(32, 32, ZRN_Image::ZRN_PF_ARGB_8888));
    ASSERT_EQ(ZRN_STATUS_OK, bare.RasterizeLocked(target, nullptr, nullptr, true));
    // ASSERT stops at the first wrong pixel instead of reporting up to 1024 of them.
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) ASSERT_EQ(0xFF112233u, target.GetPixel(x, y).GetValue());
    // A text showing an image draws it.
    logo->Fill(ZRN_Color(0xFF00FF00u));
    Text picture;
    picture.SetImageList(&images);
    picture.SetText(L"%IMAGE#logo%");
    ZRN_Image drawn;
    ASSERT_EQ(ZRN_STATUS_OK, drawn.Create(30, 12, ZRN_Image::ZRN_PF_ARGB_8888));
    ASSERT_EQ(ZRN_STATUS_OK, picture.RasterizeLocked(drawn, nullptr, nullptr, true));
    // The last pixel of a 30 x 12 image, so the picture has to reach the far corner.
    EXPECT_EQ(0xFF00FF00u, drawn.GetPixel(29, 11).GetValue());
    delete logo;
}
