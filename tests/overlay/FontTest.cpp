/*
 * Checks the font from rasterising to drawing. Fonts come from two sources: SansFont rasterises a
 * real face once and shares it, while FontFixture builds a tiny XML font whose pixels can be
 * worked out by hand. The tests follow a font through its glyph boxes and atlas, its description,
 * its XML form and copies, and then through measuring and drawing text. Drawing takes a request
 * whose x moves along as cells are finished, so the final x is checked together with the pixels.
 * Expected positions come from the glyphs' own widths, not from fixed numbers.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "OverlayTestSupport.h"
#include "overlay/Font.h"
#include "overlay/FontDescription.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

using namespace overlay_test;

namespace {

// Liberation Sans at 16 points on a 96-DPI screen, made once for the whole program.
const ZRN_Font& SansFont() {
    // Built on the first call and shared read-only by the tests. EXPECT is used inside because the
    // lambda returns a value, which the ASSERT macros do not allow. 16 points at 96 DPI are 16 *
    // 96 / 72 = 21.3 pixels, hence 21; the minus sign asks for the size of the letters, not of the
    // cell.
    static const ZRN_Font font = [] {
        ZRN_Font f;
        EXPECT_EQ(f.CreateFromGdiFont(ZRN_FontDescription(L"Arial", -21)), ZRN_STATUS_OK);
        return f;
    }();
    return font;
}

// Left edges of the character cells of a text drawn from x = 0, and the end of the last cell.
std::vector<int32_t> CellEdges(const ZRN_Font& font, const char* text) {
    // One entry more than there are characters: cell n spans edges[n] to edges[n + 1]. The glyph
    // pointer is not checked, so the text must consist of characters the font has.
    std::vector<int32_t> edges{0};
    for (const char* p = text; *p; ++p) edges.push_back(edges.back() + font.GetGlyph(uint8_t(*p))->characterWidth);
    return edges;
}

// Three different opaque colours, so a drawn pixel can be told from the others and from the zero
// of an untouched one.
const ZRN_Color kFore(0xFF00FFFFu), kBack(0xFF400000u), kBorder(0xFF0000C0u);

// The colours are passed by address, which works because they live as long as the program.
// Position and scaling keep their defaults; a null previous text means that no cell counts as
// already drawn.
ZRN_Font::DrawRequest Request(const char* text, const char* previous = nullptr) {
    ZRN_Font::DrawRequest r;
    r.text = text;
    r.previousText = previous;
    r.foreColor = &kFore;
    r.backColor = &kBack;
    r.borderColor = &kBorder;
    return r;
}

// A font with a 2 x 2 atlas of two bits a pixel, the leftmost pixel in the lowest bits. Scan 04 is
// binary 00000100 and gives kinds 0 and 1; scan 02 gives 2 and 0. GLYPHS is a placeholder that
// FontFixture replaces.
const std::string kFontFixture =
    "<font><name>Test</name><pointsize>-3</pointsize><bold>false</bold><italic>true</italic><lineheight>4</lineheight>"
    "GLYPHS"
    "<bitmap><image><width>2</width><height>2</height><pixelformat>Palettized_RGB_2</pixelformat>"
    "<palette>FFFFFFFF000000FF808080FF00000000</palette><scan>04</scan><scan>02</scan></image></bitmap></font>";

std::string FontFixture(const std::string& glyphs) {
    std::string text = kFontFixture;
    // The 6 is the length of the placeholder; the replacement works on the local copy, so the
    // fixture can be used again.
    return text.replace(text.find("GLYPHS"), 6, glyphs);
}

}  // namespace

TEST(Font, RasterisedGlyphsHaveBoxesMarginsAndOutlines) {
    const ZRN_Font& font = SansFont();
    EXPECT_EQ(font.GetName(), L"Liberation Sans");
    EXPECT_EQ(font.GetPointSize(), -21);
    // The characters 32 to 126, both included, make 95.
    EXPECT_EQ(font.GetGlyphCount(), 95);
    const ZRN_Bitmap& atlas = font.GetAtlas();
    uint64_t area = 0;
    int32_t lineHeight = 0;
    for (int c = 32; c <= 126; ++c) {
        SCOPED_TRACE(c);
        const ZRN_Font::ZRN_Glyph* g = font.GetGlyph(uint8_t(c));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->value, c);
        // The ink box must lie inside the cell, otherwise a glyph would draw over its neighbour.
        EXPECT_GE(g->characterWidth, g->bitmapOffsetX + g->bitmapWidth);
        EXPECT_GE(g->characterHeight, g->bitmapOffsetY + g->bitmapHeight);
        // Widened before multiplying; the sum gives the atlas size expected below.
        area += uint64_t(g->bitmapWidth) * g->bitmapHeight;
        lineHeight = std::max(lineHeight, g->characterHeight);
        // The space has no box, so the pixel checks do not apply; its height has already counted
        // towards the line.
        if (c == ' ') continue;
        // The smallest box is one glyph pixel with a margin of one pixel on each side.
        ASSERT_GE(g->bitmapWidth, 3);
        ASSERT_GE(g->bitmapHeight, 3);
        // Gives the kind at a place in the box, or -1 outside it, so places beyond the edge count
        // as neither glyph nor background.
        const auto at = [g](int32_t u, int32_t v) -> int {
            if (u < 0 || v < 0 || u >= g->bitmapWidth || v >= g->bitmapHeight) return -1;
            return g->pixels[v * g->bitmapWidth + u];
        };
        int glyphPixels = 0;
        for (int32_t v = 0; v < g->bitmapHeight; ++v) {
            for (int32_t u = 0; u < g->bitmapWidth; ++u) {
                const int kind = at(u, v);
                ASSERT_LE(kind, 2);
                bool touchesGlyph = false, touchesBackground = false;
                // Looks at the 3 x 3 block, corners included. The pixel itself is part of it,
                // which does no harm, since an outline pixel is neither of the two kinds looked
                // for.
                for (int dv = -1; dv <= 1; ++dv)
                    for (int du = -1; du <= 1; ++du) {
                        touchesGlyph |= at(u + du, v + dv) == ZRN_Font::ZRN_GLYPH_FOREGROUND;
                        touchesBackground |= at(u + du, v + dv) == ZRN_Font::ZRN_GLYPH_BACKGROUND;
                    }
                if (kind == ZRN_Font::ZRN_GLYPH_OUTLINE) {
                    // No stray outline: each such pixel has a glyph pixel beside it or at a
                    // corner.
                    EXPECT_TRUE(touchesGlyph) << u << "," << v;
                }
                if (kind == ZRN_Font::ZRN_GLYPH_FOREGROUND) {
                    ++glyphPixels;
                    // The outline is closed: a glyph pixel meets no background, not even
                    // diagonally.
                    EXPECT_FALSE(touchesBackground) << u << "," << v;
                    // The one-pixel margin holds no glyph pixel.
                    EXPECT_TRUE(u > 0 && v > 0 && u < g->bitmapWidth - 1 && v < g->bitmapHeight - 1) << u << "," << v;
                }
            }
        }
        EXPECT_GT(glyphPixels, 0);
    }
    // The space is blank: no box, only its advance.
    const ZRN_Font::ZRN_Glyph* space = font.GetGlyph(' ');
    EXPECT_EQ(space->bitmapOffsetX, 0);
    EXPECT_EQ(space->bitmapOffsetY, 0);
    EXPECT_EQ(space->bitmapWidth, 0);
    EXPECT_EQ(space->bitmapHeight, 0);
    EXPECT_EQ(space->characterWidth, 6);  // 569 of 2048 units at 21 pixels, hinted
    EXPECT_EQ(font.GetLineHeight(), lineHeight);
    // The atlas is the square root of the boxes' area wide and just tall enough.
    int32_t w = 0;
    while (uint64_t(w + 1) * (w + 1) <= area) ++w;
    // With an area of 5000, w is 70, as 71 * 71 = 5041 is too much, and the height is 5070 / 70 =
    // 72. The 70 * 72 = 5040 places hold all boxes. The area is not zero here, because the loop
    // demanded boxes of at least 3 x 3.
    EXPECT_EQ(atlas.GetWidth(), w);
    EXPECT_EQ(atlas.GetHeight(), int32_t((area + w) / w));
    EXPECT_EQ(atlas.GetPixelFormat(), ZRN_Image::ZRN_PF_PALETTIZED_RGB_8);
    EXPECT_EQ(atlas.GetPaletteEntry(0).GetValue(), 0xFFFFFFFFu);
    EXPECT_EQ(atlas.GetPaletteEntry(1).GetValue(), 0xFF000000u);
    EXPECT_EQ(atlas.GetPaletteEntry(2).GetValue(), 0xFF808080u);
    EXPECT_EQ(atlas.GetPaletteEntry(3).GetValue(), 0u);

    // The rasteriser's output is pinned by a golden picture of the atlas.
    const std::string png = png_file::Encode(Rgba(atlas), uint32_t(atlas.GetWidth()), uint32_t(atlas.GetHeight()));
    const std::string golden = std::string(ZRN_SOURCE_DIR) + "/tests/overlay/golden/atlas-liberation-sans-21.png";
    // The temporary stream is closed at the end of this statement, so the read below sees the
    // complete file. With the variable set, the picture is compared with itself and the check
    // cannot fail over a difference in drawing.
    if (std::getenv("ZRN_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << png;
    const std::vector<uint8_t> expected = ReadFileBytes(golden);
    // Compared as a plain truth value, so a mismatch does not print two binary files.
    EXPECT_TRUE(std::string(expected.begin(), expected.end()) == png)
        << "the atlas differs from " << golden << " (ZRN_UPDATE_GOLDEN=1 rewrites it)";
}

// Asks for faces by names that are not all installed ones and expects the substitute's name
// everywhere afterwards. An unknown name ends at Liberation Sans.
TEST(Font, FacesStylesAndDescriptions) {
    LogCapture log;
    struct Case {
        ZRN_FontDescription asked;
        const wchar_t* name;
        const char* description;  // after the line height
    } cases[] = {
        {ZRN_FontDescription(L"Arial", -21, 700), L"Liberation Sans", " px; bold"},
        {ZRN_FontDescription(L"arial", 24, 400, true), L"Liberation Sans", " px; italic"},
        {ZRN_FontDescription(L"Courier New", -13, 700, true), L"Liberation Mono", " px; bold; italic"},
        {ZRN_FontDescription(L"Liberation Serif", -13), L"Liberation Serif", " px"},
        {ZRN_FontDescription(L"Some Face", -13), L"Liberation Sans", " px"},
    };
    for (const Case& c : cases) {
        ZRN_Font font;
        ASSERT_EQ(font.CreateFromGdiFont(c.asked), ZRN_STATUS_OK);
        EXPECT_EQ(font.GetName(), c.name);
        std::wstring description;
        EXPECT_EQ(font.GetDescription(description), ZRN_STATUS_OK);
        // Put together as name, line height and style, for instance "Liberation Sans; N px; bold"
        // with N the line height. The narrow part is plain ASCII, so widening it character by
        // character is enough.
        EXPECT_EQ(description, std::wstring(c.name) + L"; " + std::to_wstring(font.GetLineHeight()) +
                                   std::wstring(c.description, c.description + std::strlen(c.description)));
        ZRN_FontDescription made;
        EXPECT_EQ(font.CreateGdiFont(made), ZRN_STATUS_OK);
        // The description made from the font carries the name of the face found, but height,
        // weight and slant as they were asked for.
        EXPECT_EQ(made, ZRN_FontDescription(c.name, c.asked.m_height, c.asked.m_weight, c.asked.m_italic));
    }
    // A positive height is the cell: the line is that tall.
    ZRN_Font cell;
    ASSERT_EQ(cell.CreateFromGdiFont(ZRN_FontDescription(L"Arial", 24)), ZRN_STATUS_OK);
    EXPECT_EQ(cell.GetGlyph('A')->characterHeight, 24);
    ZRN_Font none;
    // Height 0 names neither a letter size nor a cell size and is refused.
    EXPECT_EQ(none.CreateFromGdiFont(ZRN_FontDescription(L"Arial", 0)), ZRN_STATUS_INVALID_PARAMETER);
}

TEST(Font, XmlWritesReadsAndWritesAgainTheSame) {
    const ZRN_Font& font = SansFont();
    ZRN_Status status;
    const std::string text = WriteDocument(font, &status);
    ASSERT_EQ(status, ZRN_STATUS_OK);
    EXPECT_EQ(XmlLintProblems(text), "");
    EXPECT_NE(text.find("<chr v=\"65\" ox=\""), std::string::npos);
    // The atlas has 8 bits a pixel in memory, but its four palette entries fit in two bits, which
    // is how it is written.
    EXPECT_NE(text.find("<pixelformat>Palettized_RGB_2</pixelformat>"), std::string::npos);
    ZRN_Font back;
    ASSERT_EQ(ReadDocument(back, text), ZRN_STATUS_OK);
    // Equal text after a second writing covers all that the document stores, names and glyph boxes
    // as well as pixels.
    EXPECT_EQ(WriteDocument(back), text);
    EXPECT_EQ(Bgra(back.GetAtlas()), Bgra(font.GetAtlas()));
    ZRN_Font copy(back);
    EXPECT_EQ(WriteDocument(copy), text);
    // Assigns over a font that already has glyphs and an atlas, which a copy constructor does not
    // have to cope with.
    copy = SansFont();
    EXPECT_EQ(WriteDocument(copy), text);
}

TEST(Font, MalformedFontsAreRefused) {
    // Its 2 x 2 box uses up all four pixels of the fixture's atlas, so one more box of 1 x 1 makes
    // the set too large.
    const std::string a = "<chr v=\"65\" ox=\"0\" oy=\"0\" bw=\"2\" bh=\"2\" w=\"3\" h=\"4\"/>";
    struct Case {
        const char* name;
        std::string glyphs;
        ZRN_Status expected;
        int32_t glyphCount;
    } cases[] = {
        {"well formed", a, ZRN_STATUS_OK, 1},
        {"full form and unknown children",
         "<character><value>66</value><bitmapwidth>2</bitmapwidth><bitmapheight>2</bitmapheight><extra>1</extra>"
         "</character><unknown><deeper/></unknown>",
         ZRN_STATUS_OK, 1},
        {"chr without oy", "<chr v=\"65\" ox=\"0\" bw=\"2\" bh=\"2\" w=\"3\" h=\"4\"/>", ZRN_STATUS_FILE_INVALID_FORMAT, 0},
        {"v 200", "<chr v=\"200\" ox=\"0\" oy=\"0\" bw=\"0\" bh=\"0\" w=\"3\" h=\"4\"/>", ZRN_STATUS_FILE_INVALID_FORMAT, 0},
        {"v -1", "<chr v=\"-1\" ox=\"0\" oy=\"0\" bw=\"0\" bh=\"0\" w=\"3\" h=\"4\"/>", ZRN_STATUS_FILE_INVALID_FORMAT, 0},
        {"v 31", "<chr v=\"31\" ox=\"0\" oy=\"0\" bw=\"0\" bh=\"0\" w=\"3\" h=\"4\"/>", ZRN_STATUS_FILE_INVALID_FORMAT, 0},
        {"negative width", "<chr v=\"65\" ox=\"0\" oy=\"0\" bw=\"2\" bh=\"2\" w=\"-3\" h=\"4\"/>",
         ZRN_STATUS_FILE_INVALID_FORMAT, 0},
        {"boxes larger than the atlas", a + "<chr v=\"66\" ox=\"0\" oy=\"0\" bw=\"1\" bh=\"1\" w=\"3\" h=\"4\"/>",
         ZRN_STATUS_FILE_INVALID_FORMAT, 0},
        // What was read before the fault stays, without pixels.
        {"chr with content", "<chr v=\"65\" ox=\"0\" oy=\"0\" bw=\"2\" bh=\"2\" w=\"3\" h=\"4\"><x/></chr>",
         ZRN_STATUS_FILE_INVALID_FORMAT, 1},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZRN_Font font;
        EXPECT_EQ(ReadDocument(font, FontFixture(c.glyphs)), c.expected);
        // A refused font may keep glyphs: the count is checked for failures too.
        EXPECT_EQ(font.GetGlyphCount(), c.glyphCount);
        // Whatever was kept draws inside its target.
        ZRN_Image target;
        ASSERT_EQ(target.Create(8, 8, ZRN_Image::ZRN_PF_ARGB_8888), ZRN_STATUS_OK);
        // Most of these fonts lack one of the two letters, or both; drawing must still succeed
        // with a missing glyph or without pixels.
        ZRN_Font::DrawRequest r = Request("AB");
        EXPECT_EQ(font.DrawText(target, r), ZRN_STATUS_OK);
    }
    // The fixture's glyph maps the three kinds onto the colours.
    ZRN_Font font;
    ASSERT_EQ(ReadDocument(font, FontFixture(a)), ZRN_STATUS_OK);
    EXPECT_EQ(font.GetName(), L"Test");
    EXPECT_TRUE(font.IsItalic());
    ZRN_Image target;
    ASSERT_EQ(target.Create(4, 4, ZRN_Image::ZRN_PF_ARGB_8888), ZRN_STATUS_OK);
    ZRN_Font::DrawRequest r = Request("A");
    ASSERT_EQ(font.DrawText(target, r), ZRN_STATUS_OK);
    // The request is updated in place: x started at 0 and moved on by the cell width 3, not by the
    // box width 2.
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(target.GetPixel(0, 0), kFore);    // scan 04: kinds 0 and 1
    EXPECT_EQ(target.GetPixel(1, 0), kBack);
    EXPECT_EQ(target.GetPixel(0, 1), kBorder);  // scan 02: kinds 2 and 0
    EXPECT_EQ(target.GetPixel(1, 1), kFore);
    EXPECT_EQ(target.GetPixel(2, 3), kBack);    // the rest of the cell
    // Column 3 lies just past the cell and stays as the image was created.
    EXPECT_EQ(target.GetPixel(3, 0).GetValue(), 0u);
}

TEST(Font, MeasureAndDrawTextWithAndWithoutScaling) {
    const ZRN_Font& font = SansFont();
    const std::vector<int32_t> edges = CellEdges(font, "12:00:01");
    ZRN_Size size;
    font.MeasureText(size, "12:00:01", nullptr, nullptr);
    EXPECT_EQ(size, ZRN_Size(edges.back(), font.GetLineHeight()));
    const ZRN_Size native(100, 100), doubled(200, 200);
    font.MeasureText(size, "12:00:01", &native, &doubled);
    int32_t scaled = 0;
    // The width is scaled glyph by glyph and then added up, the same way the drawing advances.
    for (const char* p = "12:00:01"; *p; ++p) scaled += 2 * font.GetGlyph(uint8_t(*p))->characterWidth;
    EXPECT_EQ(size, ZRN_Size(scaled, 2 * font.GetLineHeight()));
    // A character the font does not have is measured as a question mark.
    font.MeasureText(size, L"\u00E9", nullptr, nullptr);
    EXPECT_EQ(size.m_cx, font.GetGlyph('?')->characterWidth);
    // The cast picks the narrow overload, as a bare null would fit the wide one too. No text
    // measures 0 x 0, without even a line height.
    font.MeasureText(size, static_cast<const char*>(nullptr), nullptr, nullptr);
    EXPECT_EQ(size, ZRN_Size(0, 0));

    // Unscaled: each cell filled, the glyph's three kinds in the three colours.
    ZRN_Image target;
    // Ten spare columns on the right show whether drawing goes past the last cell.
    ASSERT_EQ(target.Create(edges.back() + 10, font.GetLineHeight(), ZRN_Image::ZRN_PF_ARGB_8888), ZRN_STATUS_OK);
    ZRN_Font::DrawRequest r = Request("12:00:01");
    ASSERT_EQ(font.DrawText(target, r), ZRN_STATUS_OK);
    EXPECT_EQ(r.x, edges.back());
    // Inside the cells every pixel is one of the three colours.
    int counts[3] = {0, 0, 0};
    for (size_t cell = 0; cell + 1 < edges.size(); ++cell) {
        // A cell is only as tall as its own character, which may be less than the line, so rows
        // below it are not looked at.
        const int32_t height = font.GetGlyph(uint8_t("12:00:01"[cell]))->characterHeight;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = edges[cell]; x < edges[cell + 1]; ++x) {
                const ZRN_Color c = target.GetPixel(x, y);
                ASSERT_TRUE(c == kFore || c == kBack || c == kBorder) << x << "," << y;
                counts[0] += c == kFore;
                counts[1] += c == kBack;
                counts[2] += c == kBorder;
            }
    }
    // Loose lower bounds: they show that strokes and their outline are really there without fixing
    // the exact shapes.
    EXPECT_GT(counts[0], 50);
    EXPECT_GT(counts[2], counts[0] / 2);
    EXPECT_EQ(target.GetPixel(edges.back() + 1, 0).GetValue(), 0u);

    // Scaled twice: the cells and the position advance twice as far.
    ZRN_Image big;
    ASSERT_EQ(big.Create(scaled + 4, 2 * font.GetLineHeight(), ZRN_Image::ZRN_PF_ARGB_8888), ZRN_STATUS_OK);
    ZRN_Font::DrawRequest s = Request("12:00:01");
    // The ratio of the two sizes gives the factor, 200 / 100 = 2 both ways. The request keeps
    // pointers, so both sizes must live until the drawing is done.
    s.sourceSize = &native;
    s.targetSize = &doubled;
    ASSERT_EQ(font.DrawText(big, s), ZRN_STATUS_OK);
    EXPECT_EQ(s.x, scaled);
    // The smoothing kernel blends the three colours at the strokes' edges: count what is not back.
    int inked = 0;
    for (int32_t y = 0; y < big.GetHeight(); ++y)
        for (int32_t x = 0; x < scaled; ++x) inked += big.GetPixel(x, y) != kBack;
    // Twice the size both ways is about four times the pixels; asking for more than three leaves
    // room for what the smoothing changes at the edges.
    EXPECT_GT(inked, 3 * (counts[0] + counts[2]));
    EXPECT_EQ(big.GetPixel(scaled + 1, 0).GetValue(), 0u);
    EXPECT_EQ(big.GetPixel(scaled - 1, 0), kBack);
}

// Given the text drawn before, DrawText leaves the common beginning alone and redraws from the
// first differing character to the end. Equal characters after that point are redrawn too:
// "13:00:01" starts at cell 1 although its last six characters are unchanged. Index 8 means that
// nothing is redrawn.
TEST(Font, OnlyCellsAfterTheUnchangedRunAreRedrawn) {
    const ZRN_Font& font = SansFont();
    const std::vector<int32_t> edges = CellEdges(font, "12:00:01");
    const ZRN_Color marker(0xFFFF00FFu);
    struct Case {
        const char* text;
        size_t firstRedrawn;  // cell index
    } cases[] = {{"12:00:02", 7}, {"13:00:01", 1}, {"12:00:01", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZRN_Image target;
        ASSERT_EQ(target.Create(edges.back() + 4, font.GetLineHeight(), ZRN_Image::ZRN_PF_ARGB_8888), ZRN_STATUS_OK);
        ZRN_Font::DrawRequest first = Request("12:00:01");
        ASSERT_EQ(font.DrawText(target, first), ZRN_STATUS_OK);
        ZRN_Image before;
        ASSERT_EQ(before.CopyFrom(target), ZRN_STATUS_OK);
        // The pixel difference lies in the redrawn cells only.
        ZRN_Font::DrawRequest second = Request(c.text, "12:00:01");
        ASSERT_EQ(font.DrawText(target, second), ZRN_STATUS_OK);
        // Skipped cells still move x, so the end position does not depend on how much was redrawn.
        EXPECT_EQ(second.x, edges.back());
        bool changed = false;
        for (int32_t y = 0; y < target.GetHeight(); ++y)
            for (int32_t x = 0; x < target.GetWidth(); ++x) {
                const bool differs = target.GetPixel(x, y) != before.GetPixel(x, y);
                if (x < edges[c.firstRedrawn]) {
                    ASSERT_FALSE(differs) << x << "," << y;
                }
                changed |= differs;
            }
        // For a changed text something must differ, or the loop above would also pass when nothing
        // was drawn.
        EXPECT_EQ(changed, c.firstRedrawn < 8);
        // Over a marked target: the skipped cells keep the mark, every redrawn cell loses it.
        target.Fill(marker);
        ZRN_Font::DrawRequest third = Request(c.text, "12:00:01");
        ASSERT_EQ(font.DrawText(target, third), ZRN_STATUS_OK);
        for (size_t cell = 0; cell + 1 < edges.size(); ++cell) {
            for (int32_t x = edges[cell]; x < edges[cell + 1]; ++x) {
                // The top row is enough, because a drawn cell is filled over its whole width. The
                // two sides are truth values: marked exactly when the cell lies before the first
                // redrawn one.
                ASSERT_EQ(target.GetPixel(x, 0) == marker, cell < c.firstRedrawn) << cell << " at " << x;
            }
        }
        EXPECT_EQ(target.GetPixel(edges.back(), 0), marker);
    }
}

TEST(Font, AGlyphPastTheRightEdgeStopsTheDrawing) {
    const ZRN_Font& font = SansFont();
    const std::vector<int32_t> edges = CellEdges(font, "WWW");
    const ZRN_Font::ZRN_Glyph* w = font.GetGlyph('W');
    ZRN_Image target;
    // One column too narrow for the box of the third W, which begins at edges[2].
    ASSERT_EQ(target.Create(edges[2] + w->bitmapOffsetX + w->bitmapWidth - 1, font.GetLineHeight(),
                            ZRN_Image::ZRN_PF_ARGB_8888),
              ZRN_STATUS_OK);
    // The full stop is far narrower than a W. If drawing skipped the W instead of stopping, the
    // full stop would leave pixels behind and move x.
    ZRN_Font::DrawRequest r = Request("WWW.");
    ASSERT_EQ(font.DrawText(target, r), ZRN_STATUS_OK);
    EXPECT_EQ(r.x, edges[2]);
    // The W that does not fit is left out whole, not cut off at the edge.
    for (int32_t y = 0; y < target.GetHeight(); ++y)
        for (int32_t x = edges[2]; x < target.GetWidth(); ++x) ASSERT_EQ(target.GetPixel(x, y).GetValue(), 0u);
}
