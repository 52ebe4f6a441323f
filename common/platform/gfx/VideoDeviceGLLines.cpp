#include <QOpenGLFunctions_3_3_Core>
#include <algorithm>
#include <cmath>
#include "platform/gfx/VideoDeviceGL.h"

namespace {

// The probe's framebuffer: four rows of a ramp through every channel value, then rows of one
// colour far from the line's, on which the ends of two short lines show.
constexpr int32_t kProbeWidth = 256;
constexpr int32_t kProbeHeight = 16;
constexpr int32_t kRampRows = 4;
constexpr int32_t kRampLine = 1;
// The short lines: along row 6 from column 8 to 12, and down column 20 from row 8 to 12.
constexpr int32_t kAlongRow = 6, kAlongFrom = 8, kAlongTo = 12;
constexpr int32_t kDownColumn = 20, kDownFrom = 8, kDownTo = 12;
// Looks kept for a context: a scene draws its lines in a few colours.
constexpr size_t kLooksKept = 16;
// Coordinates of lines drawn here: whole numbers of pixels well inside what a float holds exactly.
constexpr float kFarthest = 1 << 20;

uint8_t Channel(uint32_t word, int32_t channel) { return uint8_t(word >> (8 * channel)); }

uint32_t Word(const uint8_t channels[4]) {
    return uint32_t(channels[0]) | uint32_t(channels[1]) << 8 | uint32_t(channels[2]) << 16 |
           uint32_t(channels[3]) << 24;
}

bool IsWhole(float v) { return std::fabs(v) <= kFarthest && v == std::floor(v); }

}  // namespace

const ZRN_VideoDeviceGL::LineLook* ZRN_VideoDeviceGL::FindLineLook(uint32_t color) {
    for (const LineLook& look : m_lineLooks)
        if (look.color == color && look.rowsFromBottom == m_intoWindow) return look.usable ? &look : nullptr;
    if (m_lineLooks.size() >= kLooksKept) m_lineLooks.erase(m_lineLooks.begin());
    LineLook& look = m_lineLooks.emplace_back();
    look.color = color;
    look.rowsFromBottom = m_intoWindow;
    ProbeLineLook(look);
    return look.usable ? &look : nullptr;
}

void ZRN_VideoDeviceGL::ProbeLineLook(LineLook& look) {
    look.usable = false;
    // What lies under the lines, in rows from the top: the ramp, then the colour far from the line's.
    std::vector<uint32_t> before(size_t(kProbeWidth) * kProbeHeight);
    uint8_t far[4];
    for (int32_t c = 0; c < 3; ++c) far[c] = Channel(look.color, c) < 128 ? 255 : 0;
    far[3] = 255;
    for (int32_t y = 0; y < kProbeHeight; ++y)
        for (int32_t x = 0; x < kProbeWidth; ++x) {
            const uint8_t ramp[4] = {uint8_t(x), uint8_t(x), uint8_t(x), uint8_t(x)};
            before[size_t(y) * kProbeWidth + size_t(x)] = Word(y < kRampRows ? ramp : far);
        }
    // OpenGL's rows run from the bottom of a framebuffer that keeps its rows so.
    auto glRow = [&](int32_t y) { return look.rowsFromBottom ? kProbeHeight - 1 - y : y; };
    std::vector<uint32_t> pixels(before.size());
    for (int32_t y = 0; y < kProbeHeight; ++y)
        std::copy_n(&before[size_t(y) * kProbeWidth], kProbeWidth, &pixels[size_t(glRow(y)) * kProbeWidth]);

    uint32_t texture = 0, framebuffer = 0;
    m_gl->glGenTextures(1, &texture);
    m_gl->glBindTexture(GL_TEXTURE_2D, texture);
    // The offscreen back buffer's format.
    m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kProbeWidth, kProbeHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    m_gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    m_gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kProbeWidth, kProbeHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                          pixels.data());
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    m_gl->glGenFramebuffers(1, &framebuffer);
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    m_gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    bool ok = m_gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        m_gl->glViewport(0, 0, kProbeWidth, kProbeHeight);
        m_gl->glDisable(GL_SCISSOR_TEST);
        float matrix[16];
        OrientedPixelMatrix(0.0f, 0.0f, float(kProbeWidth), float(kProbeHeight), look.rowsFromBottom, matrix);
        const ZRN_Color color(look.color);
        auto vertex = [&](int32_t x, int32_t y) { return ZRN_VideoDeviceVertex{float(x), float(y), color}; };
        const ZRN_VideoDeviceVertex lines[3][2] = {
            {vertex(-1, kRampLine), vertex(kProbeWidth + 1, kRampLine)},
            {vertex(kAlongFrom, kAlongRow), vertex(kAlongTo, kAlongRow)},
            {vertex(kDownColumn, kDownFrom), vertex(kDownColumn, kDownTo)}};
        for (const auto& line : lines) {
            Vertex quad[6];
            if (LineQuad(line[0], line[1], 1.0, quad))
                DrawVertices(ZRN_GLPrograms::ZRN_PROGRAM_COLOR, quad, 6, matrix, 1.0f, 0, true, GL_SRC_ALPHA,
                             GL_ONE_MINUS_SRC_ALPHA);
        }
        m_gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        m_gl->glReadPixels(0, 0, kProbeWidth, kProbeHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_gl->glDeleteFramebuffers(1, &framebuffer);
    m_gl->glDeleteTextures(1, &texture);
    BindTarget();
    ApplyViewport();
    if (!CheckGLError(L"ZRN_VideoDeviceGL::ProbeLineLook", __LINE__) || !ok) return;
    auto after = [&](int32_t x, int32_t y) { return pixels[size_t(glRow(y)) * kProbeWidth + size_t(x)]; };

    // The ramp's line gives each channel's value over each value; the rows around it stay.
    for (int32_t x = 0; x < kProbeWidth; ++x)
        for (int32_t c = 0; c < 4; ++c) look.blend[c][x] = Channel(after(x, kRampLine), c);
    for (int32_t y = 0; y < kRampRows; ++y)
        for (int32_t x = 0; x < kProbeWidth && y != kRampLine; ++x)
            if (after(x, y) != before[size_t(y) * kProbeWidth + size_t(x)]) return;
    // The short lines' pixels, each the far colour or that colour with the line over it.
    uint8_t drawnChannels[4];
    bool identity = true;
    for (int32_t c = 0; c < 4; ++c) {
        drawnChannels[c] = look.blend[c][far[c]];
        for (int32_t v = 0; v < 256; ++v) identity = identity && look.blend[c][v] == v;
    }
    const uint32_t farWord = Word(far), drawnWord = Word(drawnChannels);
    if (farWord == drawnWord) {
        // A line that changes no pixel: which pixels it covers does not matter.
        look.usable = identity;
        return;
    }
    auto drawn = [&](int32_t x, int32_t y) { return after(x, y) == drawnWord; };
    look.firstColumn = drawn(kAlongFrom, kAlongRow);
    look.lastColumn = drawn(kAlongTo, kAlongRow);
    look.firstRow = drawn(kDownColumn, kDownFrom);
    look.lastRow = drawn(kDownColumn, kDownTo);
    // Nothing but those pixels and the ones between the ends.
    for (int32_t y = kRampRows; y < kProbeHeight; ++y) {
        for (int32_t x = 0; x < kProbeWidth; ++x) {
            const bool along = y == kAlongRow && x >= kAlongFrom + (look.firstColumn ? 0 : 1) &&
                               x < kAlongTo + (look.lastColumn ? 1 : 0);
            const bool down = x == kDownColumn && y >= kDownFrom + (look.firstRow ? 0 : 1) &&
                              y < kDownTo + (look.lastRow ? 1 : 0);
            if (after(x, y) != (along || down ? drawnWord : farWord)) return;
        }
    }
    look.usable = true;
}

bool ZRN_VideoDeviceGL::DrawLineOnProcessor(const ZRN_VideoDeviceVertex& from, const ZRN_VideoDeviceVertex& to,
                                            double width) {
    // A line of one pixel along a row or down a column, from whole coordinates to whole coordinates,
    // with the viewport over the whole back buffer.
    if (width != 1.0 || m_viewport.m_x != 0 || m_viewport.m_y != 0 ||
        int64_t(m_viewport.m_width) != m_backBuffer.m_cx || int64_t(m_viewport.m_height) != m_backBuffer.m_cy)
        return false;
    if (!IsWhole(from.m_x) || !IsWhole(from.m_y) || !IsWhole(to.m_x) || !IsWhole(to.m_y)) return false;
    const int32_t x0 = int32_t(from.m_x), y0 = int32_t(from.m_y), x1 = int32_t(to.m_x), y1 = int32_t(to.m_y);
    const bool along = y0 == y1 && x1 > x0, down = x0 == x1 && y1 > y0;
    if (!along && !down) return false;
    // A clear still waiting goes first, also before a probe.
    ClearPending();
    const LineLook* look = FindLineLook(from.m_color.GetValue());
    if (!look) return false;
    m_presented = false;
    ++m_processorLines;
    ZRN_Rect r = along ? ZRN_Rect(x0 + (look->firstColumn ? 0 : 1), y0, x1 + (look->lastColumn ? 1 : 0), y0 + 1)
                       : ZRN_Rect(x0, y0 + (look->firstRow ? 0 : 1), x0 + 1, y1 + (look->lastRow ? 1 : 0));
    r.m_left = std::max(r.m_left, 0);
    r.m_top = std::max(r.m_top, 0);
    r.m_right = std::min(r.m_right, m_backBuffer.m_cx);
    r.m_bottom = std::min(r.m_bottom, m_backBuffer.m_cy);
    const int32_t w = r.Width(), h = r.Height();
    if (w <= 0 || h <= 0) return true;

    // The pixels under the line, blended as the renderer blends them.
    m_linePixels.resize(size_t(w) * size_t(h));
    BindTarget();
    m_gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    m_gl->glReadPixels(r.m_left, TargetRow(r.m_top, h), w, h, GL_BGRA, GL_UNSIGNED_BYTE, m_linePixels.data());
    const uint8_t(&blend)[4][256] = look->blend;
    for (uint32_t& pixel : m_linePixels) {
        const uint8_t bgra[4] = {blend[2][Channel(pixel, 0)], blend[1][Channel(pixel, 1)], blend[0][Channel(pixel, 2)],
                                 blend[3][Channel(pixel, 3)]};
        pixel = Word(bgra);
    }
    // Back as a copy of the rows, from the top.
    if (m_intoWindow)
        for (int32_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(m_linePixels.begin() + ptrdiff_t(top) * w, m_linePixels.begin() + ptrdiff_t(top + 1) * w,
                             m_linePixels.begin() + ptrdiff_t(bottom) * w);
    CopiedRows& strip = m_lineStrips[along ? 0 : 1];
    if (!strip.texture || strip.width != w || strip.height != h) {
        if (!strip.texture) m_gl->glGenTextures(1, &strip.texture);
        m_gl->glBindTexture(GL_TEXTURE_2D, strip.texture);
        m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        strip.width = w;
        strip.height = h;
    }
    m_gl->glBindTexture(GL_TEXTURE_2D, strip.texture);
    m_gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    m_gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, m_linePixels.data());
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    CopyRows(strip.texture, r.m_left, r.m_top, w, h);
    CheckGLError(L"ZRN_VideoDeviceGL::DrawLine", __LINE__);
    return true;
}

bool ZRN_VideoDeviceGL::CopyClearBand(const ZRN_Rect& band) {
    const int32_t w = band.Width(), h = band.Height();
    CopiedRows& rows = m_clearBand;
    if (!rows.texture || rows.width < w || rows.height < h || m_clearBandColor != m_clearColor) {
        // The colour word's bytes in memory are blue, green, red and alpha; a clear stores each
        // channel of the colour as it is.
        const int32_t width = std::max(w, rows.width), height = std::max(h, rows.height);
        if (!rows.texture) m_gl->glGenTextures(1, &rows.texture);
        m_gl->glBindTexture(GL_TEXTURE_2D, rows.texture);
        if (width != rows.width || height != rows.height) {
            m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
        const std::vector<uint32_t> color(size_t(width) * size_t(height), m_clearColor);
        m_gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        m_gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        m_gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, color.data());
        m_gl->glBindTexture(GL_TEXTURE_2D, 0);
        rows.width = width;
        rows.height = height;
        m_clearBandColor = m_clearColor;
        if (!CheckGLError(L"ZRN_VideoDeviceGL::CopyClearBand", __LINE__)) {
            m_gl->glDeleteTextures(1, &rows.texture);
            rows = CopiedRows();
            BindTarget();
            return false;
        }
    }
    CopyRows(rows.texture, band.m_left, band.m_top, w, h);
    return true;
}

void ZRN_VideoDeviceGL::CopyRows(uint32_t texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    // A software renderer copies the rows as they are, without running a shader over the pixels,
    // while their order in memory stays: the texture's rows run from the top, as the offscreen back
    // buffer's do, while the window's run from the bottom.
    BindTarget();
    m_gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFramebuffer);
    m_gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    m_gl->glDisable(GL_SCISSOR_TEST);
    const int32_t top = m_intoWindow ? m_backBuffer.m_cy - y : y;
    const int32_t bottom = m_intoWindow ? top - height : top + height;
    m_gl->glBlitFramebuffer(0, 0, width, height, x, top, x + width, bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    BindTarget();
}

void ZRN_VideoDeviceGL::DeleteLineResources() {
    for (CopiedRows* strip : {&m_lineStrips[0], &m_lineStrips[1], &m_clearBand}) {
        if (strip->texture && m_gl) m_gl->glDeleteTextures(1, &strip->texture);
        *strip = CopiedRows();
    }
    m_lineLooks.clear();
}
