/*
 * Draws text for the GL video device. A string is split into lines using the font's glyph
 * advances, the glyphs become textured quads cut from the font's atlas, and the quads are drawn in
 * one or more coloured passes. Fonts are registered in m_fonts when created, and drawing refuses a
 * font that is not in that list. The public font and text calls hold m_lock, since they share the
 * font list, the atlas state and the GL context.
 */
#include <QOpenGLFunctions_3_3_Core>
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>
#include "core/LogSite.h"
#include "platform/gfx/DeviceFontGL.h"
#include "platform/gfx/VideoDeviceGL.h"

ZRN_SOURCE_FILE();

namespace {

constexpr double kPi = 3.14159265358979323846;

// The width is the sum of the characters' advances and has to be updated together with them,
// because right alignment and measuring rely on it.
struct TextLine {
    std::u32string characters;
    int32_t width = 0;
};

// GetGlyph also brings a glyph met for the first time into the atlas, so measuring a text prepares
// its glyphs for drawing. DrawText relies on this when it compares atlas epochs around the layout.
int32_t MeasureWidth(ZRN_DeviceFontGL* font, const std::u32string& characters) {
    int32_t width = 0;
    for (char32_t c : characters) width += font->GetGlyph(c).advance;
    return width;
}

// Splits the text into the lines that are drawn: at line feeds unless single-line, and between
// words where a line would pass the rectangle's width when word break is asked for (a word wider
// than the rectangle keeps a line of its own).
std::vector<TextLine> LayoutLines(ZRN_DeviceFontGL* font, const std::wstring& text, int32_t rectWidth, uint32_t flags) {
    std::vector<TextLine> lines;
    if (text.empty()) return lines;
    // Starting with one paragraph keeps back() valid. Two line feeds in a row leave an empty
    // paragraph between them, which still becomes a line and takes up height.
    std::vector<std::u32string> paragraphs(1);
    for (wchar_t w : text) {
        const char32_t c = static_cast<char32_t>(w);
        if (c == U'\r') continue;
        if (c == U'\n') {
            // In single-line mode the line feed is dropped without a space in its place, so "a\nb"
            // is laid out as "ab".
            if (!(flags & ZRN_VideoDevice::ZRN_TEXT_SINGLE_LINE)) paragraphs.emplace_back();
            continue;
        }
        paragraphs.back().push_back(c);
    }
    const bool wrap = (flags & ZRN_VideoDevice::ZRN_TEXT_WORD_BREAK) && !(flags & ZRN_VideoDevice::ZRN_TEXT_SINGLE_LINE);
    for (const std::u32string& paragraph : paragraphs) {
        if (!wrap) {
            lines.push_back({paragraph, MeasureWidth(font, paragraph)});
            continue;
        }
        TextLine line;
        size_t i = 0;
        while (i < paragraph.size()) {
            // The spaces before the next word, then the word.
            size_t wordStart = i;
            while (wordStart < paragraph.size() && paragraph[wordStart] == U' ') ++wordStart;
            size_t wordEnd = wordStart;
            while (wordEnd < paragraph.size() && paragraph[wordEnd] != U' ') ++wordEnd;
            const std::u32string spaces = paragraph.substr(i, wordStart - i);
            const std::u32string word = paragraph.substr(wordStart, wordEnd - wordStart);
            const int32_t addition = MeasureWidth(font, spaces) + MeasureWidth(font, word);
            // With a width of 100, a line of 60 followed by a space of 5 and a word of 50 would
            // reach 115, so the word opens a new line of width 50 and the space is dropped.
            // Trailing spaces have an empty word and stay on the line, even past the width.
            if (!line.characters.empty() && !word.empty() && line.width + addition > rectWidth) {
                lines.push_back(line);
                line = TextLine{word, MeasureWidth(font, word)};
            } else {
                line.characters += spaces + word;
                line.width += addition;
            }
            i = wordEnd;
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// Compares addresses only and does not read through the pointer. It takes no lock itself; DrawText
// calls it with m_lock held.
bool ZRN_VideoDeviceGL::HasFont(ZRN_VideoDeviceFont* font) const {
    return font && std::find(m_fonts.begin(), m_fonts.end(), font) != m_fonts.end();
}

ZRN_Status ZRN_VideoDeviceGL::CreateFont(const std::wstring& face, int32_t height, ZRN_VideoDeviceFont*& font) {
    font = nullptr;
    ZRN_Lock lock(m_lock);
    if (!m_freetype) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    ZRN_DeviceFontGL* made = new (std::nothrow) ZRN_DeviceFontGL(this, face, height);
    if (!made) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    if (made->Load(m_freetype) != ZRN_STATUS_OK) {
        delete made;
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    m_fonts.push_back(made);
    // Set only once the font is in m_fonts, so that OnFontDeleted finds it there.
    made->m_inDevice = true;
    font = made;
    return ZRN_STATUS_OK;
}

// Takes the font out of the device but does not delete the object. The texture is queued for
// deletion, as the context is not made current here.
ZRN_Status ZRN_VideoDeviceGL::DestroyFont(ZRN_VideoDeviceFont* font) {
    ZRN_Lock lock(m_lock);
    auto it = std::find(m_fonts.begin(), m_fonts.end(), font);
    if (!font || it == m_fonts.end()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_DeviceFontGL* own = *it;
    m_fonts.erase(it);
    QueueDeleteFontTexture(own);
    own->m_inDevice = false;
    return ZRN_STATUS_OK;
}

// DestroyFont takes m_lock again on the same thread, so the lock has to be re-entrant. A font
// already destroyed has m_inDevice cleared and is passed over.
void ZRN_VideoDeviceGL::OnFontDeleted(ZRN_DeviceFontGL* font) {
    ZRN_Lock lock(m_lock);
    if (font->m_inDevice) DestroyFont(font);
}

// Needs a current context and leaves the font's texture bound on the active unit. The atlas is
// sent whole when the texture is new, otherwise only when it is dirty.
bool ZRN_VideoDeviceGL::UploadAtlas(ZRN_DeviceFontGL* font) {
    const int32_t size = ZRN_DeviceFontGL::ATLAS_SIZE;
    // The atlas has one byte per pixel in tightly packed rows, so unpack settings left by another
    // upload must not apply.
    m_gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    m_gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (!font->m_texture || font->m_textureGeneration != m_generation) {
        // A texture of an earlier context went with it.
        font->m_texture = 0;
        m_gl->glGenTextures(1, &font->m_texture);
        font->m_textureGeneration = m_generation;
        m_gl->glBindTexture(GL_TEXTURE_2D, font->m_texture);
        m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, font->GetAtlas());
        // Only level 0 is filled; with the default maximum level, a mipmapping filter would treat
        // the texture as incomplete.
        m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    } else {
        m_gl->glBindTexture(GL_TEXTURE_2D, font->m_texture);
        if (font->IsAtlasDirty())
            m_gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_RED, GL_UNSIGNED_BYTE, font->GetAtlas());
    }
    font->SetAtlasClean();
    return CheckGLError(L"ZRN_VideoDeviceGL::DrawText", __LINE__);
}

ZRN_Status ZRN_VideoDeviceGL::DrawText(const std::wstring& text, ZRN_Rect& rect, ZRN_VideoDeviceFont* font,
                                       const ZRN_Color& color, double scaleX, double scaleY, uint32_t flags) {
    ZRN_Lock lock(m_lock);
    if (!HasFont(font)) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_DeviceFontGL* own = static_cast<ZRN_DeviceFontGL*>(font);
    // Glyphs met for the first time may fill the atlas, which then starts again: lay out again so
    // that every glyph of this text is in the atlas as it is now.
    std::vector<TextLine> lines;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const uint32_t epoch = own->GetAtlasEpoch();
        lines = LayoutLines(own, text, rect.Width(), flags);
        if (own->GetAtlasEpoch() == epoch) break;
    }
    // Left wins if both left and right are given, and is also the default; top wins over bottom in
    // the same way.
    const bool right = (flags & ZRN_TEXT_RIGHT) && !(flags & ZRN_TEXT_LEFT);
    const bool bottom = (flags & ZRN_TEXT_BOTTOM) && !(flags & ZRN_TEXT_TOP);
    const int32_t lineHeight = own->GetLineHeight();
    const int32_t totalHeight = lineHeight * static_cast<int32_t>(lines.size());
    int32_t widest = 0;
    for (const TextLine& line : lines) widest = std::max(widest, line.width);
    // Three lines of height 20 in a rectangle ending at 200 start at 140. Text taller than the
    // rectangle starts above its top.
    const int32_t top = bottom ? rect.m_bottom - totalHeight : rect.m_top;
    // Measuring returns before EnsureCurrent, so it needs no current context. The extent is
    // unscaled.
    if (flags & ZRN_TEXT_MEASURE) {
        // The extent of the text where it would be drawn; nothing is drawn.
        const int32_t left = right ? rect.m_right - widest : rect.m_left;
        rect = ZRN_Rect(left, top, left + widest, top + totalHeight);
        return ZRN_STATUS_OK;
    }
    if (lines.empty() || !EnsureCurrent()) return ZRN_STATUS_OK;

    // Glyph quads in text space at the pen positions; the text is scaled about the rectangle's
    // top-left corner.
    struct Quad {
        float x, y, w, h, u0, v0, u1, v1;
    };
    std::vector<Quad> quads;
    const float atlas = float(ZRN_DeviceFontGL::ATLAS_SIZE);
    for (size_t i = 0; i < lines.size(); ++i) {
        int32_t pen = right ? rect.m_right - lines[i].width : rect.m_left;
        // Glyph tops count upwards from the baseline. With top 10, line height 20 and ascent 15,
        // the second line's baseline is 45, and a glyph with top 12 starts at 33.
        const int32_t baseline = top + static_cast<int32_t>(i) * lineHeight + own->GetAscent();
        for (char32_t c : lines[i].characters) {
            const ZRN_DeviceFontGL::Glyph glyph = own->GetGlyph(c);
            if (glyph.inAtlas)
                quads.push_back({float(pen + glyph.left), float(baseline - glyph.top), float(glyph.width),
                                 float(glyph.height), glyph.atlasX / atlas, glyph.atlasY / atlas,
                                 (glyph.atlasX + glyph.width) / atlas, (glyph.atlasY + glyph.height) / atlas});
            pen += glyph.advance;
        }
    }
    // The upload comes after the last GetGlyph call, so the texture holds the atlas that the
    // quads' coordinates refer to.
    if (quads.empty() || !UploadAtlas(own)) return ZRN_STATUS_OK;

    float matrix[16];
    PixelMatrix(float(m_viewport.m_x), float(m_viewport.m_y), float(m_viewport.m_width), float(m_viewport.m_height),
                matrix);
    ApplyViewport();
    m_gl->glActiveTexture(GL_TEXTURE0);
    m_gl->glBindTexture(GL_TEXTURE_2D, own->m_texture);
    m_gl->glBindSampler(0, m_samplerLinear);
    const float originX = float(rect.m_left), originY = float(rect.m_top);
    const float sx = float(scaleX), sy = float(scaleY);
    std::vector<Vertex> vertices(quads.size() * 6);
    // The offset is added before scaling, so a shadow grows with its text: with origin 100, x 110,
    // dx 2 and scale 2, the left edge is 124. Each pass overwrites the same vertices, six per quad
    // for two triangles.
    auto pass = [&](int32_t dx, int32_t dy, uint32_t colorValue) {
        for (size_t q = 0; q < quads.size(); ++q) {
            const Quad& g = quads[q];
            const float x0 = originX + (g.x + float(dx) - originX) * sx;
            const float y0 = originY + (g.y + float(dy) - originY) * sy;
            const float x1 = x0 + g.w * sx, y1 = y0 + g.h * sy;
            Vertex* v = &vertices[q * 6];
            v[0] = {x0, y0, 0, colorValue, g.u0, g.v0};
            v[1] = {x1, y0, 0, colorValue, g.u1, g.v0};
            v[2] = {x1, y1, 0, colorValue, g.u1, g.v1};
            v[3] = {x0, y0, 0, colorValue, g.u0, g.v0};
            v[4] = {x1, y1, 0, colorValue, g.u1, g.v1};
            v[5] = {x0, y1, 0, colorValue, g.u0, g.v1};
        }
        const bool clip = !(flags & ZRN_TEXT_NO_CLIP);
        if (clip) {
            // The (offset) rectangle, scaled like the text, within the viewport.
            const double left = originX + (rect.m_left + dx - originX) * scaleX;
            const double topEdge = originY + (rect.m_top + dy - originY) * scaleY;
            const double rightEdge = originX + (rect.m_right + dx - originX) * scaleX;
            const double bottomEdge = originY + (rect.m_bottom + dy - originY) * scaleY;
            // A negative scale swaps the edges, hence the min and max. Rounding goes outwards, so
            // 10.4 to 50.2 becomes 10 to 51, limited to the back buffer.
            const int32_t l = std::max<int32_t>(static_cast<int32_t>(std::floor(std::min(left, rightEdge))), 0);
            const int32_t t = std::max<int32_t>(static_cast<int32_t>(std::floor(std::min(topEdge, bottomEdge))), 0);
            const int32_t r = std::min<int32_t>(static_cast<int32_t>(std::ceil(std::max(left, rightEdge))),
                                                m_backBuffer.m_cx);
            const int32_t b = std::min<int32_t>(static_cast<int32_t>(std::ceil(std::max(topEdge, bottomEdge))),
                                                m_backBuffer.m_cy);
            // Leaves before the scissor test is enabled, so no state needs undoing.
            if (r <= l || b <= t) return;
            m_gl->glEnable(GL_SCISSOR_TEST);
            m_gl->glScissor(l, TargetRow(t, b - t), r - l, b - t);
        }
        DrawVertices(ZRN_GLPrograms::ZRN_PROGRAM_GLYPH, vertices.data(), static_cast<int32_t>(vertices.size()), matrix,
                     1.0f, 0, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (clip) m_gl->glDisable(GL_SCISSOR_TEST);
    };
    if (flags & ZRN_TEXT_SHADOW) {
        // Twelve copies in black towards the lower right, at a sixth of the text's alpha.
        const uint32_t shadow = ZRN_Color(0, 0, 0, (color.GetAlpha() / 3) / 2).GetValue();
        for (int32_t distance = 0; distance <= 3; ++distance) {
            for (int32_t angle = 300; angle <= 330; angle += 15) {
                const double radians = angle * kPi / 180.0;
                // The minus sign makes y point down. Truncation puts distances 0 and 1 at no
                // offset, while distance 3 gives (1,2), (2,2) and (2,1).
                pass(static_cast<int32_t>(std::cos(radians) * distance),
                     static_cast<int32_t>(-std::sin(radians) * distance), shadow);
            }
        }
    }
    // Drawn last so that the text covers its shadow.
    pass(0, 0, color.GetValue());
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    return ZRN_STATUS_OK;
}
