/*
 * Opens a FreeType face, sizes it by Windows line metrics and rasterises characters on demand into
 * a single coverage picture. Load has to succeed first, since it creates the face and the picture
 * that GetGlyph draws from and into. GetGlyph answers from m_glyphs or renders, asks Place for
 * room and copies the pixels; when there is no room, ResetAtlas empties picture and map together.
 * The dirty flag and the epoch tell the user of the font to upload again and to discard old
 * positions.
 */
#include "platform/gfx/DeviceFontGL.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <cmath>
#include <cstring>
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "platform/gfx/FontFiles.h"
#include "platform/gfx/VideoDeviceGL.h"

ZRN_SOURCE_FILE();

namespace {
// Em size of a font asked for with height 0.
constexpr int32_t kDefaultPixels = 16;
}  // namespace

ZRN_DeviceFontGL::ZRN_DeviceFontGL(ZRN_VideoDeviceGL* device, const std::wstring& face, int32_t height)
    : m_device(device), m_face(face.substr(0, 31)), m_height(height) {}

ZRN_DeviceFontGL::~ZRN_DeviceFontGL() {
    // The device is told first, while the font is still whole; the face is freed after that. The
    // FreeType library must still be alive here, because closing it destroys its faces too.
    if (m_device) m_device->OnFontDeleted(this);
    if (m_ftFace) FT_Done_Face(m_ftFace);
}

ZRN_Status ZRN_DeviceFontGL::Load(FT_Library library) {
    std::string path;
    int index = 0;
    if (!ZRN_FontFiles::Find(m_face, path, index)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"No font file found for the face \"%s\"", m_face.c_str());
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    FT_Error error = FT_New_Face(library, path.c_str(), index, &m_ftFace);
    if (error) {
        // Keeps the destructor from freeing a face that was never opened.
        m_ftFace = nullptr;
        ZRN_LOG(ZRN_LOG_ERROR, L"FreeType cannot open the font file %s (error %d)", ZRN_Utf8ToWide(path).c_str(),
                int(error));
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // Windows line metrics: the cell is the OS/2 table's Windows ascent plus descent.
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_ftFace, FT_SFNT_OS2));
    // The fallback also keeps the divisions below away from zero.
    const double units = m_ftFace->units_per_EM > 0 ? m_ftFace->units_per_EM : 2048;
    const double winAscent = os2 ? os2->usWinAscent : 0, winDescent = os2 ? os2->usWinDescent : 0;
    int32_t pixels = kDefaultPixels;
    if (m_height < 0) {
        pixels = -m_height;
    } else if (m_height > 0) {
        // A cell height is scaled down to an em size. With 2048 units, ascent 1854 and descent
        // 434, height 20 gives 20 * 2048 / 2288 = 17.9, so 18 pixels; the metrics below then come
        // to 16 and 4, which add up to 20 again.
        pixels = winAscent + winDescent > 0
                     ? static_cast<int32_t>(std::lround(m_height * units / (winAscent + winDescent)))
                     : m_height;
    }
    // A small cell height can round to 0 when the font's cell is much taller than its em.
    if (pixels < 1) pixels = 1;
    error = FT_Set_Pixel_Sizes(m_ftFace, 0, static_cast<FT_UInt>(pixels));
    if (error) {
        ZRN_LOG(ZRN_LOG_ERROR, L"FreeType cannot size the font \"%s\" to %d pixels (error %d)", m_face.c_str(), pixels,
                int(error));
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    if (winAscent + winDescent > 0) {
        m_ascent = static_cast<int32_t>(std::lround(winAscent * pixels / units));
        m_descent = static_cast<int32_t>(std::lround(winDescent * pixels / units));
    } else {
        // FreeType gives these in 1/64 pixel, and adding 63 rounds up: 1000 becomes 1063 >> 6 =
        // 16. The descender is negative below the baseline, hence the sign change.
        m_ascent = static_cast<int32_t>((m_ftFace->size->metrics.ascender + 63) >> 6);
        m_descent = static_cast<int32_t>((-m_ftFace->size->metrics.descender + 63) >> 6);
    }
    m_atlas.assign(size_t(ATLAS_SIZE) * ATLAS_SIZE, 0);
    ResetAtlas();
    return ZRN_STATUS_OK;
}

void ZRN_DeviceFontGL::ResetAtlas() {
    // The entries hold positions in the picture, so they must go with it. References that GetGlyph
    // returned earlier are invalid from here on, though merely adding glyphs leaves them valid.
    m_glyphs.clear();
    std::fill(m_atlas.begin(), m_atlas.end(), uint8_t(0));
    m_shelfX = m_shelfY = m_shelfHeight = 0;
    m_atlasDirty = true;
    ++m_atlasEpoch;
}

bool ZRN_DeviceFontGL::Place(int32_t width, int32_t height, int32_t& x, int32_t& y) {
    // Shelves from the top, one pixel of space around every glyph so that filtering never reaches a
    // neighbour.
    const int32_t w = width + 1, h = height + 1;
    if (w > ATLAS_SIZE || h > ATLAS_SIZE) return false;
    // A new shelf starts below the tallest glyph of the current one: at m_shelfX 1000 a glyph 30
    // wide needs 31, which passes 1024. If the new shelf does not fit either, the fields have
    // already moved; GetGlyph answers a failure with ResetAtlas.
    if (m_shelfX + w > ATLAS_SIZE) {
        m_shelfY += m_shelfHeight;
        m_shelfX = 0;
        m_shelfHeight = 0;
    }
    if (m_shelfY + h > ATLAS_SIZE) return false;
    x = m_shelfX;
    y = m_shelfY;
    m_shelfX += w;
    if (h > m_shelfHeight) m_shelfHeight = h;
    return true;
}

const ZRN_DeviceFontGL::Glyph& ZRN_DeviceFontGL::GetGlyph(char32_t character) {
    auto found = m_glyphs.find(character);
    if (found != m_glyphs.end()) return found->second;
    Glyph glyph;
    // A character that cannot be loaded is kept as an empty glyph, so it is not tried again until
    // the next reset.
    if (m_ftFace && FT_Load_Char(m_ftFace, character, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) == 0) {
        const FT_GlyphSlot slot = m_ftFace->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // The advance is in 1/64 pixel and is rounded to the nearest: 600 gives 632 >> 6 = 9.
        glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int32_t>(bitmap.width);
        glyph.height = static_cast<int32_t>(bitmap.rows);
        // A space has no pixels and takes no room, but keeps its advance.
        if (glyph.width > 0 && glyph.height > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            int32_t x = 0, y = 0;
            if (!Place(glyph.width, glyph.height, x, y)) {
                // Full: start again with an empty atlas (the caller sees the epoch change).
                ResetAtlas();
                // Fails again only for a glyph too large for an empty atlas; -1 then leaves
                // inAtlas false.
                if (!Place(glyph.width, glyph.height, x, y)) x = y = -1;
            }
            if (x >= 0) {
                // Copied row by row because FreeType's pitch can differ from the glyph width.
                for (int32_t row = 0; row < glyph.height; ++row)
                    std::memcpy(&m_atlas[size_t(y + row) * ATLAS_SIZE + size_t(x)],
                                bitmap.buffer + int64_t(row) * bitmap.pitch, size_t(glyph.width));
                glyph.atlasX = x;
                glyph.atlasY = y;
                glyph.inAtlas = true;
                m_atlasDirty = true;
            }
        }
    }
    // Added last, because a reset during placement clears the map and would take an earlier entry
    // with it.
    return m_glyphs.emplace(character, glyph).first->second;
}
