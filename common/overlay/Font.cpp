/*
 * Holds a bitmap font and draws, measures and copies it. Glyphs sit in a table of 256 slots
 * indexed by character byte, and their pixels lie packed in one palettized atlas image that
 * AssignPixels divides among them. The glyphs only point into that atlas, so the pointers must be
 * assigned again whenever it is replaced. DrawText handles unscaled text and passes scaled text to
 * DrawScaled; both colour the glyphs through a palette built for the request. MeasureText uses the
 * same rounding as the drawing code, so its width agrees with the cells drawn.
 */
#include "overlay/Font.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include "core/LogSite.h"
#include "core/Rect.h"
#include "core/StringConvert.h"
#include "overlay/FontDescription.h"

ZRN_SOURCE_FILE();

namespace {

// Half away from zero, held inside int32.
int32_t Round(double value) {
    // NaN is the one value unequal to itself. It is caught first, as converting it to an integer
    // is undefined; the limits below are tested before the cast for the same reason. Example: -2.5
    // gives -3.
    if (!(value == value)) return 0;
    const double r = std::round(value);
    if (r >= double(INT32_MAX)) return INT32_MAX;
    if (r <= double(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(r);
}

int32_t ToInt32(int64_t value) {
    // Positions are summed in 64 bits and pinned to the int32 range here, so a far-off position
    // cannot wrap round to the other side.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Scaling applies when both sizes are given, differ and the source is not empty.
bool ScaleFactors(const ZRN_Size* source, const ZRN_Size* target, double& sx, double& sy) {
    // On false the factors are left untouched, so callers set them to 1 beforehand. A source of
    // 1920 x 1080 and a target of 960 x 540 give 0.5 for both.
    if (!source || !target || *source == *target || source->m_cx <= 0 || source->m_cy <= 0) return false;
    sx = double(target->m_cx) / source->m_cx;
    sy = double(target->m_cy) / source->m_cy;
    return true;
}

// The palette of a glyph image: the three pixel kinds in their colours, the rest 0.
void GlyphPalette(const ZRN_Font::DrawRequest& request, uint8_t palette[1024]) {
    std::memset(palette, 0, 1024);
    const ZRN_Color colors[3] = {
        request.foreColor ? *request.foreColor : ZRN_Color(ZRN_Color::ZRN_COLOR_BRIGHT_WHITE),
        request.backColor ? *request.backColor : ZRN_Color(ZRN_Color::ZRN_COLOR_BLACK),
        request.borderColor ? *request.borderColor : ZRN_Color(ZRN_Color::ZRN_COLOR_BLACK),
    };
    for (int i = 0; i < 3; ++i) {
        // Entries are stored as blue, green, red, alpha. Pixel value 1, the background, therefore
        // takes its colour from bytes 4 to 7.
        palette[4 * i] = static_cast<uint8_t>(colors[i].GetBlue());
        palette[4 * i + 1] = static_cast<uint8_t>(colors[i].GetGreen());
        palette[4 * i + 2] = static_cast<uint8_t>(colors[i].GetRed());
        palette[4 * i + 3] = static_cast<uint8_t>(colors[i].GetAlpha());
    }
}

// True while the character at index i is already shown: nothing drawn yet in this call and the
// previous text has the same character there.
bool AlreadyShown(const ZRN_Font::DrawRequest& request, size_t i, size_t previousLength, bool drawn) {
    // With "12:30" shown and "12:40" to draw, "12:" is skipped and "4" is drawn. The last "0" is
    // drawn again although it is equal, because a changed character may have a different width and
    // shift what follows.
    return request.previousText && !drawn && i < previousLength && request.previousText[i] == request.text[i];
}

}  // namespace

// One slot for each value of an unsigned byte, so text can index the table without a range check.
ZRN_Font::ZRN_Font() : m_glyphs(256) {}

ZRN_Font::~ZRN_Font() = default;

ZRN_Font::ZRN_Font(const ZRN_Font& other) : m_glyphs(256) {
    *this = other;
}

// Failures cannot be returned from here. They are reported through ZRN_FAIL and leave a partial
// copy whose glyphs have null pixels, which the drawing code tolerates.
ZRN_Font& ZRN_Font::operator=(const ZRN_Font& other) {
    if (&other == this) return *this;
    m_name = other.m_name;
    m_pointSize = other.m_pointSize;
    m_bold = other.m_bold;
    m_italic = other.m_italic;
    m_lineHeight = other.m_lineHeight;
    ClearGlyphs();
    for (size_t c = 0; c < other.m_glyphs.size(); ++c) {
        if (!other.m_glyphs[c]) continue;
        m_glyphs[c].reset(new (std::nothrow) ZRN_Glyph(*other.m_glyphs[c]));
        if (!m_glyphs[c]) {
            ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            return *this;
        }
        // The copied pointer leads into the other font's atlas. It is cleared at once and set
        // again by AssignPixels after this font has its own atlas.
        m_glyphs[c]->pixels = nullptr;
    }
    if (m_atlas.CopyFrom(other.m_atlas) != ZRN_STATUS_OK) {
        ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        return *this;
    }
    AssignPixels();
    return *this;
}

void ZRN_Font::ClearGlyphs() {
    // Clearing first destroys the old glyphs; resize alone would keep them, as the size is already
    // 256.
    m_glyphs.clear();
    m_glyphs.resize(256);
}

int32_t ZRN_Font::GetGlyphCount() const {
    return static_cast<int32_t>(std::count_if(m_glyphs.begin(), m_glyphs.end(), [](const auto& g) { return g != nullptr; }));
}

ZRN_Status ZRN_Font::CreateAtlas(int32_t width, int32_t height) {
    ZRN_Status status = m_atlas.Create(width, height, ZRN_Image::ZRN_PF_PALETTIZED_RGB_8);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // These colours belong to the atlas as an image. Text is drawn with the palette from
    // GlyphPalette, so changing them does not change drawn text.
    m_atlas.SetPaletteEntry(ZRN_GLYPH_FOREGROUND, ZRN_Color(ZRN_Color::ZRN_COLOR_BRIGHT_WHITE));
    m_atlas.SetPaletteEntry(ZRN_GLYPH_BACKGROUND, ZRN_Color(ZRN_Color::ZRN_COLOR_BLACK));
    m_atlas.SetPaletteEntry(ZRN_GLYPH_OUTLINE, ZRN_Color(ZRN_Color::ZRN_COLOR_GREY));
    return ZRN_STATUS_OK;
}

// Glyphs lie one after another in character order, without row padding and regardless of the
// atlas's rows. Glyphs of 8 x 16 and 6 x 16 start at 0 and 128, and the next at 224. The total is
// checked before a pointer is set, so a failure leaves the pointers as they were.
ZRN_Status ZRN_Font::AssignPixels() {
    uint64_t needed = 0;
    for (int c = kFirstCharacter; c <= kLastCharacter; ++c) {
        if (m_glyphs[c]) needed += uint64_t(m_glyphs[c]->bitmapWidth) * uint64_t(m_glyphs[c]->bitmapHeight);
    }
    uint8_t* plane = m_atlas.GetPlane(0);
    // Without a plane the capacity is 0: a font whose glyphs have no pixels still passes and gets
    // null pointers.
    const uint64_t held = plane ? uint64_t(m_atlas.GetStride(0)) * uint64_t(m_atlas.GetHeight()) : 0;
    if (needed > held) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Font - Glyphs need %llu atlas pixels, the atlas holds %llu",
                static_cast<unsigned long long>(needed), static_cast<unsigned long long>(held));
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    uint64_t position = 0;
    for (int c = kFirstCharacter; c <= kLastCharacter; ++c) {
        ZRN_Glyph* glyph = m_glyphs[c].get();
        if (!glyph) continue;
        glyph->pixels = plane ? plane + position : nullptr;
        position += uint64_t(glyph->bitmapWidth) * uint64_t(glyph->bitmapHeight);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Font::CreateGdiFont(ZRN_FontDescription& font) const {
    font = ZRN_FontDescription();
    // A GDI face name holds 32 characters including its terminator, so longer names are cut to 31.
    font.m_faceName = m_name.substr(0, 31);
    font.m_height = m_pointSize;
    font.m_weight = m_bold ? 700 : 400;
    font.m_italic = m_italic;
    font.m_nonAntialiased = true;
    return ZRN_STATUS_OK;
}

// Null text gives an empty size, while empty text still has the line height. Characters without a
// glyph add nothing, just as they are skipped when drawn.
void ZRN_Font::MeasureText(ZRN_Size& out, const char* text, const ZRN_Size* sourceSize,
                           const ZRN_Size* targetSize) const {
    out = ZRN_Size();
    if (!text) return;
    double sx = 1, sy = 1;
    const bool scaled = ScaleFactors(sourceSize, targetSize, sx, sy);
    out.m_cy = scaled ? Round(m_lineHeight * sy) : m_lineHeight;
    int64_t width = 0;
    for (const char* p = text; *p; ++p) {
        // The cast matters where char is signed: byte 0xE9 would otherwise become a negative
        // index.
        const ZRN_Glyph* glyph = m_glyphs[static_cast<uint8_t>(*p)].get();
        // Each width is rounded by itself, as DrawScaled does with its cells. Three glyphs of
        // width 7 at 0.5 give 4 + 4 + 4 = 12, where rounding the sum of 10.5 would give 11.
        if (glyph) width += scaled ? Round(glyph->characterWidth * sx) : glyph->characterWidth;
    }
    out.m_cx = ToInt32(width);
}

void ZRN_Font::MeasureText(ZRN_Size& out, const wchar_t* text, const ZRN_Size* sourceSize,
                           const ZRN_Size* targetSize) const {
    if (!text) {
        out = ZRN_Size();
        return;
    }
    std::string ascii;
    WideToAscii(text, ascii, ZRN_CONVERT_REPLACE_FAIL);
    MeasureText(out, ascii.c_str(), sourceSize, targetSize);
}

// On success request.x is moved to where the next character would start, so a caller can continue
// the line from there. Null text succeeds and changes nothing.
ZRN_Status ZRN_Font::DrawText(ZRN_Image& target, DrawRequest& request) const {
    if (!request.text) return ZRN_STATUS_OK;
    double sx = 1, sy = 1;
    if (ScaleFactors(request.sourceSize, request.targetSize, sx, sy)) return DrawScaled(target, request, sx, sy);
    uint8_t palette[1024];
    GlyphPalette(request, palette);
    const ZRN_Color back = request.backColor ? *request.backColor : ZRN_Color(ZRN_Color::ZRN_COLOR_BLACK);
    const size_t previousLength = request.previousText ? std::strlen(request.previousText) : 0;
    ZRN_Image glyphImage;
    int64_t x = request.x;
    const int64_t y = request.y;
    bool drawn = false;
    for (size_t i = 0; request.text[i]; ++i) {
        const ZRN_Glyph* glyph = m_glyphs[static_cast<uint8_t>(request.text[i])].get();
        if (!glyph) continue;
        // Text ends at the first glyph whose bitmap would cross the right edge, and x stays at
        // that character's start. At x = 95 in a target 100 wide, a bitmap 8 wide with offset 0
        // would reach 103.
        if (x + glyph->bitmapOffsetX + glyph->bitmapWidth > target.GetWidth()) break;
        if (AlreadyShown(request, i, previousLength, drawn)) {
            x += glyph->characterWidth;
            continue;
        }
        drawn = true;
        // The whole character cell is filled first, which wipes the character shown there before;
        // the glyph's bitmap may cover just part of the cell.
        target.FillRect(ZRN_Rect(ToInt32(x), ToInt32(y), ToInt32(x + glyph->characterWidth),
                                 ToInt32(y + glyph->characterHeight)),
                        back);
        if (glyph->pixels && glyph->bitmapWidth > 0 && glyph->bitmapHeight > 0) {
            // The request's palette is paired with the glyph's packed pixels here, so colours can
            // vary per call while the font stays const.
            ZRN_Status status = glyphImage.Create(glyph->bitmapWidth, glyph->bitmapHeight,
                                                  ZRN_Image::ZRN_PF_PALETTIZED_RGB_8, 0, glyph->pixels, palette);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            target.Blit(ToInt32(x + glyph->bitmapOffsetX), ToInt32(y + glyph->bitmapOffsetY), glyphImage, 255);
        }
        x += glyph->characterWidth;
    }
    request.x = ToInt32(x);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Font::DrawScaled(ZRN_Image& target, DrawRequest& request, double sx, double sy) const {
    uint8_t palette[1024];
    GlyphPalette(request, palette);
    const ZRN_Color back = request.backColor ? *request.backColor : ZRN_Color(ZRN_Color::ZRN_COLOR_BLACK);
    const size_t previousLength = request.previousText ? std::strlen(request.previousText) : 0;
    ZRN_Image glyphImage;
    double x = request.x;
    const double y = request.y;
    bool drawn = false;
    for (size_t i = 0; request.text[i]; ++i) {
        const ZRN_Glyph* glyph = m_glyphs[static_cast<uint8_t>(request.text[i])].get();
        if (!glyph) continue;
        const int32_t cellWidth = Round(glyph->characterWidth * sx);
        const int32_t cellHeight = Round(glyph->characterHeight * sy);
        const double boxWidth = glyph->bitmapWidth * sx;
        const double boxHeight = glyph->bitmapHeight * sy;
        double offsetX = glyph->bitmapOffsetX * sx;
        const double offsetY = glyph->bitmapOffsetY * sy;
        // A scaled box may not reach past its own cell.
        if (offsetX > 0 && offsetX + boxWidth > cellWidth) offsetX = cellWidth - boxWidth;
        if (x + offsetX + boxWidth > target.GetWidth()) break;
        if (AlreadyShown(request, i, previousLength, drawn)) {
            x += cellWidth;
            continue;
        }
        drawn = true;
        const int32_t left = Round(x);
        const int32_t top = Round(y);
        target.FillRect(ZRN_Rect(left, top, ToInt32(int64_t(left) + cellWidth), ToInt32(int64_t(top) + cellHeight)), back);
        if (glyph->pixels && glyph->bitmapWidth > 0 && glyph->bitmapHeight > 0) {
            ZRN_Status status = glyphImage.Create(glyph->bitmapWidth, glyph->bitmapHeight,
                                                  ZRN_Image::ZRN_PF_PALETTIZED_RGB_8, 0, glyph->pixels, palette);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            ZRN_Image::ZRN_ScaledBlit blit;
            blit.dstW = Round(boxWidth);
            blit.dstH = Round(boxHeight);
            // The right and bottom edges are rounded and the size is subtracted from them. With x
            // = 10, offset 0.5 and box width 2.5, the right edge is 13 and the width 3, so drawing
            // starts at 10; rounding the left edge would start at 11 and run on to 14.
            blit.dstX = ToInt32(int64_t(Round(x + offsetX + boxWidth)) - blit.dstW);
            blit.dstY = ToInt32(int64_t(Round(y + offsetY + boxHeight)) - blit.dstH);
            blit.source = &glyphImage;
            blit.srcW = glyph->bitmapWidth;
            blit.srcH = glyph->bitmapHeight;
            blit.opacity = 255;
            target.BlitScaled(blit);
        }
        x += cellWidth;
    }
    // x began as an integer and grew by whole cells, so Round serves here only to hold it inside
    // int32.
    request.x = Round(x);
    request.y = Round(y);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Font::GetDescription(std::wstring& out) const {
    // Gives text such as "Name; 16 px; bold". The number is the line height in pixels, not the
    // point size.
    out = m_name + L"; " + std::to_wstring(m_lineHeight) + L" px";
    if (m_bold) out += L"; bold";
    if (m_italic) out += L"; italic";
    return ZRN_STATUS_OK;
}
