// Rasterising a bitmap font from a face file with FreeType's monochrome renderer, so that glyphs
// come out black and white only and the same on every machine. Each character is drawn into a
// work bitmap as large as the face's widest advance by its cell height: once at the origin to
// find its box, once one pixel right and down to copy the box with a one-pixel margin into the
// atlas, where black pixels next to white ones become the outline.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <new>
#include <string>
#include <vector>
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "overlay/Font.h"
#include "overlay/FontDescription.h"

ZRN_SOURCE_FILE();

namespace {

const char kFaceFolder[] = "/usr/share/fonts/truetype/liberation2/";

// The pinned faces by family, and the names that ask for each.
struct FaceFamily {
    const char* fileStem;
    const wchar_t* names[2];
};
const FaceFamily kFamilies[] = {
    {"LiberationSans", {L"liberation sans", L"arial"}},
    {"LiberationSerif", {L"liberation serif", L"times new roman"}},
    {"LiberationMono", {L"liberation mono", L"courier new"}},
};

std::wstring Lower(const std::wstring& text) {
    std::wstring out(text);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// The face file for a name and style; names of no family get the sans-serif one.
std::string FaceFile(const std::wstring& faceName, bool bold, bool italic) {
    const FaceFamily* family = &kFamilies[0];
    const std::wstring name = Lower(faceName);
    for (const FaceFamily& f : kFamilies) {
        if (name == f.names[0] || name == f.names[1]) family = &f;
    }
    const char* style = bold ? (italic ? "-BoldItalic.ttf" : "-Bold.ttf") : (italic ? "-Italic.ttf" : "-Regular.ttf");
    return std::string(kFaceFolder) + family->fileStem + style;
}

int32_t RoundPixels(FT_Pos value) {
    return static_cast<int32_t>((value + 32) >> 6);
}

// A FreeType library and face, released together.
struct FaceHandle {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FaceHandle() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// One rendered character: its monochrome bitmap, where that bitmap sits against the pen position
// (left, and top above the baseline), and its advance.
struct Rendered {
    std::vector<uint8_t> bits;  // one byte per pixel, 1 where the glyph is white
    int32_t width = 0;
    int32_t rows = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t advance = 0;
};

// The black-and-white work bitmap, 1 for white.
class WorkBitmap {
public:
    WorkBitmap(int32_t width, int32_t height) : m_width(width), m_height(height), m_pixels(size_t(width) * height) {}
    void Clear() { std::fill(m_pixels.begin(), m_pixels.end(), 0); }
    // The glyph drawn with its pen at (x, baseline), clipped to the rectangle (clip edges
    // exclusive at the right and bottom).
    void Draw(const Rendered& glyph, int32_t x, int32_t baseline, int32_t clipLeft, int32_t clipTop, int32_t clipRight,
              int32_t clipBottom) {
        for (int32_t r = 0; r < glyph.rows; ++r) {
            const int32_t py = baseline - glyph.top + r;
            if (py < clipTop || py >= clipBottom) continue;
            for (int32_t c = 0; c < glyph.width; ++c) {
                const int32_t px = x + glyph.left + c;
                if (px < clipLeft || px >= clipRight || !glyph.bits[size_t(r) * glyph.width + c]) continue;
                m_pixels[size_t(py) * m_width + px] = 1;
            }
        }
    }
    bool IsWhite(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < m_width && y < m_height && m_pixels[size_t(y) * m_width + x] != 0;
    }
    // Any of the nine pixels around (x, y) white; pixels outside the bitmap are not.
    bool TouchesWhite(int32_t x, int32_t y) const {
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                if (IsWhite(x + dx, y + dy)) return true;
            }
        }
        return false;
    }

private:
    int32_t m_width;
    int32_t m_height;
    std::vector<uint8_t> m_pixels;
};

ZRN_Status RenderCharacter(FT_Face face, int c, Rendered& out) {
    FT_Error error = FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_TARGET_MONO);
    if (error == 0) error = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (error != 0 || (bitmap.rows > 0 && (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.pitch < 0))) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Font - FreeType cannot render character %d (error %d)", c, static_cast<int>(error));
        return ZRN_STATUS_OPERATION_FAILED;
    }
    out.width = static_cast<int32_t>(bitmap.width);
    out.rows = static_cast<int32_t>(bitmap.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.advance = RoundPixels(face->glyph->advance.x);
    out.bits.assign(size_t(out.width) * out.rows, 0);
    for (int32_t r = 0; r < out.rows; ++r) {
        const uint8_t* row = bitmap.buffer + size_t(r) * bitmap.pitch;
        for (int32_t x = 0; x < out.width; ++x) out.bits[size_t(r) * out.width + x] = (row[x / 8] >> (7 - x % 8)) & 1;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status OpenFace(const ZRN_FontDescription& font, bool bold, FaceHandle& handle) {
    const std::string path = FaceFile(font.m_faceName, bold, font.m_italic);
    FT_Error error = FT_Init_FreeType(&handle.library);
    if (error != 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Font - FreeType cannot start (error %d)", static_cast<int>(error));
        return ZRN_STATUS_OPERATION_FAILED;
    }
    error = FT_New_Face(handle.library, path.c_str(), 0, &handle.face);
    if (error != 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Font - Cannot load the face '%S' (error %d)", ZRN_Utf8ToWide(path).c_str(),
                static_cast<int>(error));
        return ZRN_STATUS_FILE_OPEN_FAILED;
    }
    // A negative height is the character height (the em), a positive one the cell height.
    FT_Size_RequestRec request = {};
    request.type = font.m_height < 0 ? FT_SIZE_REQUEST_TYPE_NOMINAL : FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.height = static_cast<FT_Long>(font.m_height < 0 ? -int64_t(font.m_height) : font.m_height) * 64;
    // The height is in pixels of a 96-DPI screen already (16 points are -21): no resolution.
    request.horiResolution = 0;
    request.vertResolution = 0;
    error = FT_Request_Size(handle.face, &request);
    if (error != 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Font - FreeType refuses the height %d (error %d)", font.m_height, static_cast<int>(error));
        return ZRN_STATUS_INVALID_PARAMETER;
    }
    return ZRN_STATUS_OK;
}

}  // namespace

ZRN_Status ZRN_Font::CreateFromGdiFont(const ZRN_FontDescription& font) {
    ClearGlyphs();
    if (font.m_height == 0 || font.m_height == INT32_MIN) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Font - Invalid font height %d", font.m_height);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    m_pointSize = font.m_height;
    m_bold = font.m_weight == 700;
    m_italic = font.m_italic;
    FaceHandle handle;
    ZRN_Status status = OpenFace(font, m_bold, handle);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    FT_Face face = handle.face;
    m_name = face->family_name ? ZRN_Utf8ToWide(face->family_name) : std::wstring();

    // The face's metrics at this size: widest advance and the cell height (ascent + descent,
    // rounded the way the face's own hinting expects).
    const FT_Size_Metrics& metrics = face->size->metrics;
    const int32_t ascent = RoundPixels(FT_MulFix(face->ascender, metrics.y_scale));
    const int32_t descent = RoundPixels(FT_MulFix(-face->descender, metrics.y_scale));
    const int32_t maxWidth = RoundPixels(FT_MulFix(face->max_advance_width, metrics.x_scale));
    const int32_t maxHeight = ascent + descent;
    if (maxWidth < 1 || maxHeight < 1 || maxWidth > ZRN_Image::kMaxFileDimension || maxHeight > ZRN_Image::kMaxFileDimension) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Font - Cells of %d x %d cannot be rasterised", maxWidth, maxHeight);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    WorkBitmap work(maxWidth + 2, maxHeight + 2);
    std::vector<Rendered> rendered(kLastCharacter + 1);
    m_lineHeight = INT32_MIN;

    // First pass: the box of every character's white pixels within the cell.
    uint64_t totalArea = 0;
    for (int c = kFirstCharacter; c <= kLastCharacter; ++c) {
        status = RenderCharacter(face, c, rendered[c]);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        work.Clear();
        work.Draw(rendered[c], 0, ascent, 0, 0, maxWidth + 2, maxHeight + 2);
        m_glyphs[c].reset(new (std::nothrow) ZRN_Glyph());
        if (!m_glyphs[c]) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        ZRN_Glyph& glyph = *m_glyphs[c];
        glyph.value = static_cast<uint8_t>(c);
        int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
        for (int32_t y = 0; y < maxHeight; ++y) {
            for (int32_t x = 0; x < maxWidth; ++x) {
                if (!work.IsWhite(x, y)) continue;
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
        if (maxX >= 0) {
            glyph.bitmapOffsetX = minX;
            glyph.bitmapOffsetY = minY;
            glyph.bitmapWidth = maxX - minX + 3;
            glyph.bitmapHeight = maxY - minY + 3;
        }
        glyph.characterWidth = std::max(rendered[c].advance, glyph.bitmapOffsetX + glyph.bitmapWidth);
        glyph.characterHeight = std::max(maxHeight, glyph.bitmapOffsetY + glyph.bitmapHeight);
        totalArea += uint64_t(glyph.bitmapWidth) * uint64_t(glyph.bitmapHeight);
        m_lineHeight = std::max(m_lineHeight, glyph.characterHeight);
    }

    // The atlas: as wide as the square root of the total area (at least 1), tall enough for all.
    uint64_t atlasWidth = 0;
    while ((atlasWidth + 1) * (atlasWidth + 1) <= totalArea) ++atlasWidth;
    if (atlasWidth == 0) atlasWidth = 1;
    const uint64_t atlasHeight = (totalArea + atlasWidth) / atlasWidth;
    if (atlasWidth > uint64_t(ZRN_Image::kMaxFileDimension) || atlasHeight > uint64_t(ZRN_Image::kMaxFileDimension)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Font - An atlas of %llu x %llu is too large", static_cast<unsigned long long>(atlasWidth),
                static_cast<unsigned long long>(atlasHeight));
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    status = CreateAtlas(static_cast<int32_t>(atlasWidth), static_cast<int32_t>(atlasHeight));
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = AssignPixels();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);

    // Second pass: each box with its margin, drawn one pixel right and down, into the atlas.
    for (int c = kFirstCharacter; c <= kLastCharacter; ++c) {
        ZRN_Glyph& glyph = *m_glyphs[c];
        work.Clear();
        work.Draw(rendered[c], 1, 1 + ascent, 1, 1, maxWidth + 1, maxHeight + 1);
        uint8_t* out = glyph.pixels;
        for (int32_t v = 0; v < glyph.bitmapHeight; ++v) {
            for (int32_t u = 0; u < glyph.bitmapWidth; ++u) {
                const int32_t x = glyph.bitmapOffsetX + u;
                const int32_t y = glyph.bitmapOffsetY + v;
                if (work.IsWhite(x, y)) {
                    *out++ = ZRN_GLYPH_FOREGROUND;
                } else {
                    *out++ = work.TouchesWhite(x, y) ? ZRN_GLYPH_OUTLINE : ZRN_GLYPH_BACKGROUND;
                }
            }
        }
    }
    return ZRN_STATUS_OK;
}
