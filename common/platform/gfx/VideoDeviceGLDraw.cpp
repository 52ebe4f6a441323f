/*
 * Draws into the back buffer of the OpenGL device: clears, filled rectangles, lines, triangles and
 * textures, together with the state they use. Most setters here only store a value, which the next
 * draw reads; the viewport and the texture filter also go to OpenGL at once when the context can
 * be made current. A textured draw finds its matrix, binds the target through ApplyViewport,
 * uploads and binds the picture in PrepareTexture and ends in DrawVertices. A postponed clear of
 * the whole back buffer has to run before anything else reaches the framebuffer, so the paths that
 * draw call ClearPending first. Without a current context the drawing calls do nothing and still
 * report success.
 */
#include <QOpenGLFunctions_3_3_Core>
#include <algorithm>
#include <cmath>
#include "core/LogSite.h"
#include "platform/gfx/GLPicture.h"
#include "platform/gfx/TextureGL.h"
#include "platform/gfx/VideoDeviceGL.h"

ZRN_SOURCE_FILE();

namespace {

// Modes other than the two alpha ones become GL_ZERO, so that side of the blend contributes
// nothing.
uint32_t BlendFactor(int32_t mode) {
    switch (mode) {
    case ZRN_VideoDevice::ZRN_BLEND_SOURCE_ALPHA: return GL_SRC_ALPHA;
    case ZRN_VideoDevice::ZRN_BLEND_INVERSE_SOURCE_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    default: return GL_ZERO;
    }
}

}  // namespace

// Pixel rows count from the top. The offscreen back buffer keeps its rows from the top as well:
// there clip-space y is turned over, so that row 0 of the framebuffer is the picture's top row.
// The window's framebuffer keeps OpenGL's own order, from the bottom.
void ZRN_VideoDeviceGL::PixelMatrix(float x, float y, float width, float height, float* m) const {
    OrientedPixelMatrix(x, y, width, height, m_intoWindow, m);
}

// Fills a column-major matrix that maps the rectangle at (x, y) to clip space from -1 to 1. With x
// = 0 and width = 200, pixel 50 becomes 2 * 50 / 200 - 1 = -0.5. The top edge (y itself) becomes
// -1 offscreen, which is framebuffer row 0, and +1 in the window, whose last row is the top one.
// Width and height are divisors and must not be zero.
void ZRN_VideoDeviceGL::OrientedPixelMatrix(float x, float y, float width, float height, bool rowsFromBottom,
                                            float* m) {
    const float down = rowsFromBottom ? -1.0f : 1.0f;
    std::fill(m, m + 16, 0.0f);
    m[0] = 2.0f / width;
    // The sign has to turn both the scale here and the offset in m[13]; turning only one would
    // shift the picture out of the target instead of mirroring it.
    m[5] = down * 2.0f / height;
    m[10] = -1.0f / 256.0f;
    m[12] = -2.0f * x / width - 1.0f;
    m[13] = down * (-2.0f * y / height - 1.0f);
    m[15] = 1.0f;
}

// The result depends on m_intoWindow, so a matrix must be made after ChooseTarget has settled the
// target and not be kept across scenes.
void ZRN_VideoDeviceGL::SceneMatrix(float* m) const {
    if (m_projectionSet) {
        PixelMatrix(m_projection[0], m_projection[1], m_projection[2], m_projection[3], m);
        return;
    }
    // No projection: positions are clip coordinates with y up.
    std::fill(m, m + 16, 0.0f);
    m[0] = 1.0f;
    // The offscreen buffer holds its top row first, so y is turned over there; the window already
    // has y up.
    m[5] = m_intoWindow ? 1.0f : -1.0f;
    m[10] = 1.0f;
    m[15] = 1.0f;
}

// Binds the target as well as setting the viewport, which is why the draws call it before
// DrawVertices, which does not bind one when no clear is pending. The viewport's y counts from the
// top: in a window 600 pixels high, a viewport at y = 10 with height 100 starts at OpenGL row 600
// - 10 - 100 = 490, offscreen at row 10.
void ZRN_VideoDeviceGL::ApplyViewport() {
    BindTarget();
    m_gl->glViewport(static_cast<GLint>(m_viewport.m_x),
                     TargetRow(static_cast<int32_t>(m_viewport.m_y), static_cast<int32_t>(m_viewport.m_height)),
                     static_cast<GLsizei>(m_viewport.m_width), static_cast<GLsizei>(m_viewport.m_height));
}

// The last step of the draws. The vertices are separate triangles, so count is a multiple of
// three. The caller must have bound the target, the viewport and any picture's textures.
void ZRN_VideoDeviceGL::DrawVertices(ZRN_GLPrograms::ZRN_eProgram program, const Vertex* vertices, int32_t count,
                                     const float* matrix, float alphaScale, int32_t pictureWidth, bool blend,
                                     uint32_t sourceFactor, uint32_t destFactor) {
    // Has to come before the draw: a clear run later would wipe out what is drawn here.
    ClearPending();
    if (blend) {
        m_gl->glEnable(GL_BLEND);
        m_gl->glBlendFunc(sourceFactor, destFactor);
    } else {
        m_gl->glDisable(GL_BLEND);
    }
    m_programs.Use(m_gl, program, matrix, alphaScale, pictureWidth);
    // The back buffer no longer holds just the picture presented last, and reads of it must see
    // this drawing.
    m_presented = false;
    m_gl->glBindVertexArray(m_vertexArray);
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // Gives the buffer a new store for each draw, so vertices of an earlier draw that OpenGL has
    // not finished with are not overwritten.
    m_gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(Vertex)) * count, vertices, GL_STREAM_DRAW);
    m_gl->glDrawArrays(GL_TRIANGLES, 0, count);
}

// Makes the texture's picture current in this context and binds it with the shared sampler. False
// when the texture is not in the device's map or its upload fails; nothing is bound then, and the
// caller chooses what to draw instead.
bool ZRN_VideoDeviceGL::PrepareTexture(ZRN_TextureGL* texture, ZRN_GLPicture*& picture) {
    ZRN_Lock lock(m_lock);
    // The pointer is looked up before it is followed, so a texture no longer in the map is refused
    // without being touched.
    auto found = m_textures.find(texture);
    if (found == m_textures.end()) return false;
    picture = found->second.get();
    bool ok = true;
    // Taken after the device lock, as everywhere in the device, and held over the upload so that
    // no other holder of the semaphore changes the pixels or their version meanwhile.
    texture->m_semaphore.Wait(ZRN_INFINITE);
    // A texture's picture is converted at its own size: the scene draws it with coordinates of its own.
    ZRN_GLPicture::Conversion conversion;
    const bool convert = GetConversion(texture->m_pixelType, texture->m_width, texture->m_height, false, conversion);
    // An unchanged texture is not uploaded again; a new version of its pixels, a new context
    // generation or another conversion makes the upload necessary.
    if (!picture->IsCurrent(texture->m_version, m_generation, convert ? &conversion : nullptr)) {
        uint32_t glError = 0;
        if (!picture->Upload(m_gl, texture->m_data, texture->GetLockedFormat(), texture->m_version, m_generation,
                             convert ? &conversion : nullptr, glError)) {
            LogGLError(L"ZRN_VideoDeviceGL::DrawTexture", __LINE__, glError);
            ok = false;
        }
    }
    texture->m_semaphore.Release(1);
    if (!ok) return false;
    picture->Bind(m_gl);
    // A planar picture such as YUV420P has three planes, so three units get the sampler. A bound
    // sampler object overrides the filters of the textures themselves, which lets
    // SetTextureFiltering act on all of them at once.
    for (GLuint unit = 0; unit < 3; ++unit) m_gl->glBindSampler(unit, m_samplerTexture);
    return true;
}

ZRN_Status ZRN_VideoDeviceGL::BeginScene() {
    // A scene without a context still counts as begun; Present is where a lost context is found
    // and made again.
    if (!EnsureCurrent()) return ZRN_STATUS_OK;
    FlushPendingDeletes();
    // A clear left from a scene never presented goes where it was asked for.
    ClearPending();
    // Into the window, or offscreen while the window's size differs.
    std::wstring reason;
    // A failure here is logged and does not fail the scene.
    if (!ChooseTarget(reason))
        ZRN_LOG(ZRN_LOG_ERROR, L"OpenGL - Failed to make the back buffer: %s", reason.c_str());
    // Follows ChooseTarget because both the framebuffer to bind and the direction of its rows may
    // just have changed.
    ApplyViewport();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceGL::EndScene() { return ZRN_STATUS_OK; }

ZRN_Status ZRN_VideoDeviceGL::GetViewport(ZRN_VideoViewport& viewport) {
    ZRN_Lock lock(m_lock);
    viewport = m_viewport;
    return ZRN_STATUS_OK;
}

// Four zeros mean the whole back buffer: with one of 1280 x 720, (0, 0, 0, 0) is stored as (0, 0,
// 1280, 720). The values are kept even when no context is current, and BeginScene applies them
// later. The depth range is stored with them, but ApplyViewport sends only the rectangle.
ZRN_Status ZRN_VideoDeviceGL::SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float minZ,
                                          float maxZ) {
    {
        ZRN_Lock lock(m_lock);
        if (x == 0 && y == 0 && width == 0 && height == 0) {
            width = static_cast<uint32_t>(m_backBuffer.m_cx);
            height = static_cast<uint32_t>(m_backBuffer.m_cy);
        }
        m_viewport.m_x = x;
        m_viewport.m_y = y;
        m_viewport.m_width = width;
        m_viewport.m_height = height;
        m_viewport.m_minZ = minZ;
        m_viewport.m_maxZ = maxZ;
    }
    if (EnsureCurrent()) {
        ApplyViewport();
        CheckGLError(L"ZRN_VideoDeviceGL::SetViewport", __LINE__);
    }
    return ZRN_STATUS_OK;
}

namespace {
// A device colour has alpha in the top byte, then red, green and blue, unlike a ZRN_Color word,
// whose first byte is red. 0x80FF0000 gives red 1.0, green and blue 0 and alpha 128 / 255, about
// 0.5.
void SetClearColor(QOpenGLFunctions_3_3_Core* gl, uint32_t deviceColor) {
    gl->glClearColor(float((deviceColor >> 16) & 0xFF) / 255.0f, float((deviceColor >> 8) & 0xFF) / 255.0f,
                     float(deviceColor & 0xFF) / 255.0f, float(deviceColor >> 24) / 255.0f);
}
}  // namespace

// Clears colour only; the depth value is ignored, and without the target flag nothing happens.
ZRN_Status ZRN_VideoDeviceGL::Clear(bool target, uint32_t deviceColor, float) {
    if (!target || !EnsureCurrent()) return ZRN_STATUS_OK;
    m_presented = false;
    // Only a clear of the whole back buffer can wait, since ClearPending keeps a colour and no
    // rectangle. A second one before any drawing simply replaces the colour.
    if (m_converter && m_viewport.m_x == 0 && m_viewport.m_y == 0 &&
        int64_t(m_viewport.m_width) == m_backBuffer.m_cx && int64_t(m_viewport.m_height) == m_backBuffer.m_cy) {
        m_clearPending = true;
        m_clearColor = deviceColor;
        return ZRN_STATUS_OK;
    }
    // An earlier clear of the whole buffer must land first, or it would later erase this smaller
    // one.
    ClearPending();
    ApplyViewport();
    // Only the viewport is cleared.
    m_gl->glEnable(GL_SCISSOR_TEST);
    // glClear ignores the viewport and obeys only the scissor rectangle, so the viewport is
    // repeated here.
    m_gl->glScissor(static_cast<GLint>(m_viewport.m_x),
                    TargetRow(static_cast<int32_t>(m_viewport.m_y), static_cast<int32_t>(m_viewport.m_height)),
                    static_cast<GLsizei>(m_viewport.m_width), static_cast<GLsizei>(m_viewport.m_height));
    SetClearColor(m_gl, deviceColor);
    m_gl->glClear(GL_COLOR_BUFFER_BIT);
    // The scissor test would cut off later draws too, so it never stays on.
    m_gl->glDisable(GL_SCISSOR_TEST);
    return ZRN_STATUS_OK;
}

// Does nothing unless a clear is waiting. A caller that passes a rectangle must fill all of it
// afterwards, because its old pixels stay.
void ZRN_VideoDeviceGL::ClearPending(const ZRN_Rect* covered) {
    if (!m_clearPending) return;
    m_clearPending = false;
    BindTarget();
    SetClearColor(m_gl, m_clearColor);
    if (!covered) {
        m_gl->glDisable(GL_SCISSOR_TEST);
        m_gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // The bands above and below the covered rectangle, and those to its left and right.
    const int32_t w = m_backBuffer.m_cx, h = m_backBuffer.m_cy;
    const ZRN_Rect& c = *covered;
    // The bands do not overlap: the upper and lower ones take the full width, the side ones only
    // the rows between. For a 1440 x 1080 picture at x = 240 in a 1920 x 1080 back buffer, the
    // first two are empty and the others are 240 x 1080 each.
    const ZRN_Rect bands[4] = {ZRN_Rect(0, 0, w, c.m_top), ZRN_Rect(0, c.m_bottom, w, h),
                               ZRN_Rect(0, c.m_top, c.m_left, c.m_bottom), ZRN_Rect(c.m_right, c.m_top, w, c.m_bottom)};
    // Where the renderer draws in software, bands no larger than the picture together are copied:
    // its clear is a pass of its own, while a copy of rows as large as the whole back buffer would
    // cost more than that pass.
    int64_t bandArea = 0;
    for (const ZRN_Rect& band : bands)
        if (band.Width() > 0 && band.Height() > 0) bandArea += int64_t(band.Width()) * band.Height();
    // In that example the bands hold 518400 pixels against the picture's 1555200, so they are
    // copied.
    const bool copy = m_converter && bandArea <= int64_t(c.Width()) * c.Height();
    for (const ZRN_Rect& band : bands) {
        // A band that CopyClearBand turns down falls through to the scissored clear, with the
        // colour set above.
        if (band.Width() <= 0 || band.Height() <= 0 || (copy && CopyClearBand(band))) continue;
        m_gl->glEnable(GL_SCISSOR_TEST);
        m_gl->glScissor(band.m_left, TargetRow(band.m_top, band.Height()), band.Width(), band.Height());
        m_gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    m_gl->glDisable(GL_SCISSOR_TEST);
}

// Sets the part of the rectangle inside the back buffer, or all of it for a null rectangle. A
// clear writes the colour and its alpha as they are, whatever blending is set.
ZRN_Status ZRN_VideoDeviceGL::ColorFill(const ZRN_Color& color, const ZRN_Rect* rect) {
    if (!EnsureCurrent()) return ZRN_STATUS_OK;
    ZRN_Rect r(0, 0, m_backBuffer.m_cx, m_backBuffer.m_cy);
    if (rect) {
        r.m_left = std::clamp(rect->m_left, 0, m_backBuffer.m_cx);
        r.m_top = std::clamp(rect->m_top, 0, m_backBuffer.m_cy);
        // Clamping from the left edge, itself already in range, keeps the bounds of std::clamp in
        // order and turns an inverted rectangle into an empty one: left 300 and right 100 become
        // 300 and 300, and nothing is filled.
        r.m_right = std::clamp(rect->m_right, r.m_left, m_backBuffer.m_cx);
        r.m_bottom = std::clamp(rect->m_bottom, r.m_top, m_backBuffer.m_cy);
    }
    if (r.IsEmpty()) return ZRN_STATUS_OK;
    ClearPending();
    BindTarget();
    m_gl->glEnable(GL_SCISSOR_TEST);
    m_gl->glScissor(r.m_left, TargetRow(r.m_top, r.Height()), r.Width(), r.Height());
    m_gl->glClearColor(float(color.GetRed()) / 255.0f, float(color.GetGreen()) / 255.0f,
                       float(color.GetBlue()) / 255.0f, float(color.GetAlpha()) / 255.0f);
    m_gl->glClear(GL_COLOR_BUFFER_BIT);
    m_gl->glDisable(GL_SCISSOR_TEST);
    m_presented = false;
    return ZRN_STATUS_OK;
}

// A zero side is refused because the matrix divides by it. Once set, the projection replaces clip
// coordinates for DrawTriangle and DrawTexture; DrawLine does not use it.
ZRN_Status ZRN_VideoDeviceGL::SetOrthoProjection(float x, float y, float width, float height) {
    if (width == 0.0f || height == 0.0f) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_projection[0] = x;
    m_projection[1] = y;
    m_projection[2] = width;
    m_projection[3] = height;
    m_projectionSet = true;
    return ZRN_STATUS_OK;
}

// Blending and its two factors are only stored here and apply to DrawTriangle and DrawTexture;
// DrawLine brings its own.
ZRN_Status ZRN_VideoDeviceGL::SetAlphaBlendEnable(bool on) {
    if (!m_created) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_blend = on;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceGL::SetSourceBlend(int32_t mode) {
    if (!m_created) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_sourceBlend = BlendFactor(mode);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceGL::SetDestBlend(int32_t mode) {
    if (!m_created) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_destBlend = BlendFactor(mode);
    return ZRN_STATUS_OK;
}

// The draws take only the alpha of this colour, and only while alpha modulation is on: an alpha of
// 128 scales by 128 / 255, about 0.5.
ZRN_Status ZRN_VideoDeviceGL::SetTextureFactor(const ZRN_Color& color) {
    if (!m_created) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_textureFactor = color;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceGL::SetTextureAlphaModulate(bool on) {
    if (!m_created) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_alphaModulate = on;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceGL::SetTextureFiltering(bool on) {
    if (!m_created) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    const uint32_t filter = on ? 2 : 0;
    // Equal filters are not sent again.
    if (m_textureFilter[0] == filter && m_textureFilter[1] == filter) return ZRN_STATUS_OK;
    m_textureFilter[0] = m_textureFilter[1] = filter;
    // One sampler serves every texture PrepareTexture binds, so changing it here reaches textures
    // uploaded long before.
    if (EnsureCurrent() && m_samplerTexture) {
        m_gl->glSamplerParameteri(m_samplerTexture, GL_TEXTURE_MAG_FILTER, on ? GL_LINEAR : GL_NEAREST);
        m_gl->glSamplerParameteri(m_samplerTexture, GL_TEXTURE_MIN_FILTER, on ? GL_LINEAR : GL_NEAREST);
        ++m_samplerUpdates;
    }
    return ZRN_STATUS_OK;
}

// Makes no OpenGL call, so it needs neither the context nor the painting thread, just the lock
// that guards the filter.
ZRN_Status ZRN_VideoDeviceGL::SetSurfaceFiltering(bool on) {
    ZRN_Lock lock(m_lock);
    m_surfaceFilter = on ? 2 : 0;
    return ZRN_STATUS_OK;
}

// Draws with the texture of stage 0 if there is one, which stays set for the next triangle.
ZRN_Status ZRN_VideoDeviceGL::DrawTriangle(const ZRN_VideoDeviceVertex& a, const ZRN_VideoDeviceVertex& b,
                                           const ZRN_VideoDeviceVertex& c) {
    if (!EnsureCurrent()) return ZRN_STATUS_OK;
    const Vertex vertices[3] = {{a.m_x, a.m_y, a.m_z, a.m_color.GetValue(), a.m_u, a.m_v},
                                {b.m_x, b.m_y, b.m_z, b.m_color.GetValue(), b.m_u, b.m_v},
                                {c.m_x, c.m_y, c.m_z, c.m_color.GetValue(), c.m_u, c.m_v}};
    float matrix[16];
    SceneMatrix(matrix);
    ApplyViewport();
    ZRN_GLPrograms::ZRN_eProgram program = ZRN_GLPrograms::ZRN_PROGRAM_COLOR;
    int32_t width = 0;
    ZRN_GLPicture* picture = nullptr;
    ZRN_TextureGL* stage;
    {
        ZRN_Lock lock(m_lock);
        stage = m_stageTexture;
    }
    // PrepareTexture looks the texture up again under the lock, since it may have been released
    // after the pointer was read. When it fails, the triangle is drawn in its vertex colours.
    if (stage && PrepareTexture(stage, picture)) {
        program = picture->GetProgram();
        width = picture->GetWidth();
    }
    const float alphaScale = m_alphaModulate ? float(m_textureFactor.GetAlpha()) / 255.0f : 1.0f;
    DrawVertices(program, vertices, 3, matrix, alphaScale, width, m_blend, m_sourceBlend, m_destBlend);
    return ZRN_STATUS_OK;
}

bool ZRN_VideoDeviceGL::LineQuad(const ZRN_VideoDeviceVertex& from, const ZRN_VideoDeviceVertex& to, double width,
                                 Vertex quad[6]) {
    // A quad of the width along the line, in back-buffer pixels whose centres lie on whole
    // coordinates; the colour is that of the first vertex.
    const double dx = double(to.m_x) - from.m_x, dy = double(to.m_y) - from.m_y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Also keeps the divisions by the length below from dividing by zero.
    if (length <= 0.0 || width <= 0.0) return false;
    const float nx = float(-dy / length * width / 2.0), ny = float(dx / length * width / 2.0);
    const float x0 = from.m_x + 0.5f, y0 = from.m_y + 0.5f, x1 = to.m_x + 0.5f, y1 = to.m_y + 0.5f;
    const uint32_t color = from.m_color.GetValue();
    const Vertex vertices[6] = {{x0 + nx, y0 + ny, 0, color, 0, 0}, {x1 + nx, y1 + ny, 0, color, 0, 0},
                                {x1 - nx, y1 - ny, 0, color, 0, 0}, {x0 + nx, y0 + ny, 0, color, 0, 0},
                                {x1 - nx, y1 - ny, 0, color, 0, 0}, {x0 - nx, y0 - ny, 0, color, 0, 0}};
    std::copy(vertices, vertices + 6, quad);
    return true;
}

// Blends by the line's own alpha whatever the blend state is. A line without length or width draws
// nothing and is no error.
ZRN_Status ZRN_VideoDeviceGL::DrawLine(const ZRN_VideoDeviceVertex& from, const ZRN_VideoDeviceVertex& to,
                                       double width) {
    if (!EnsureCurrent()) return ZRN_STATUS_OK;
    if (m_converter && DrawLineOnProcessor(from, to, width)) return ZRN_STATUS_OK;
    Vertex vertices[6];
    if (!LineQuad(from, to, width, vertices)) return ZRN_STATUS_OK;
    float matrix[16];
    // Maps the viewport's rectangle onto itself, so line coordinates are back-buffer pixels and
    // not positions in the scene's projection.
    PixelMatrix(float(m_viewport.m_x), float(m_viewport.m_y), float(m_viewport.m_width), float(m_viewport.m_height),
                matrix);
    ApplyViewport();
    DrawVertices(ZRN_GLPrograms::ZRN_PROGRAM_COLOR, vertices, 6, matrix, 1.0f, 0, true, GL_SRC_ALPHA,
                 GL_ONE_MINUS_SRC_ALPHA);
    return ZRN_STATUS_OK;
}

// The texture is checked before the context, so an unknown one is an error even while nothing can
// be drawn.
ZRN_Status ZRN_VideoDeviceGL::DrawTexture(ZRN_Texture* texture, float x, float y, float width, float height) {
    ZRN_TextureGL* found = nullptr;
    ZRN_GLPicture* picture = nullptr;
    ZRN_Status st = LookupTexture(texture, found, picture);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (!EnsureCurrent()) return ZRN_STATUS_OK;
    float matrix[16];
    SceneMatrix(matrix);
    ApplyViewport();
    if (PrepareTexture(found, picture)) {
        const uint32_t white = 0xFFFFFFFFu;
        const Vertex vertices[6] = {{x, y, 0, white, 0, 0},
                                    {x + width, y, 0, white, 1, 0},
                                    {x + width, y + height, 0, white, 1, 1},
                                    {x, y, 0, white, 0, 0},
                                    {x + width, y + height, 0, white, 1, 1},
                                    {x, y + height, 0, white, 0, 1}};
        const float alphaScale = m_alphaModulate ? float(m_textureFactor.GetAlpha()) / 255.0f : 1.0f;
        DrawVertices(picture->GetProgram(), vertices, 6, matrix, alphaScale,
                     picture->GetWidth(), m_blend, m_sourceBlend, m_destBlend);
    }
    ZRN_Lock lock(m_lock);
    // Drops the stage texture even if the upload failed; triangles drawn next have no texture
    // until SetTexture is called again.
    m_stageTexture = nullptr;
    return ZRN_STATUS_OK;
}

// A null texture empties the stage. For stages other than 0 the texture is still checked, but then
// ignored.
ZRN_Status ZRN_VideoDeviceGL::SetTexture(ZRN_Texture* texture, uint32_t stage) {
    ZRN_TextureGL* found = nullptr;
    if (texture) {
        ZRN_GLPicture* picture = nullptr;
        ZRN_Status st = LookupTexture(texture, found, picture);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    // Only the first stage takes part in drawing.
    ZRN_Lock lock(m_lock);
    if (stage == 0) m_stageTexture = found;
    return ZRN_STATUS_OK;
}

// Before the context is made this reports an internal error, where the other format tests report
// an invalid call.
ZRN_Status ZRN_VideoDeviceGL::TestTextureFilter(int32_t pixelType) {
    if (!m_created) return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    return ZRN_GLPicture::IsFilterable(pixelType) ? ZRN_STATUS_OK : ZRN_STATUS_VIDEO_INVALID_FORMAT;
}

// Accepts any pixel type, since a surface is only memory; whether it can be drawn is answered by
// TestSurfaceStretchFormat.
ZRN_Status ZRN_VideoDeviceGL::TestSurfaceFormat(int32_t) { return ZRN_STATUS_OK; }

ZRN_Status ZRN_VideoDeviceGL::TestTextureFormat(int32_t pixelType) {
    if (!m_created) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    return ZRN_GLPicture::IsDrawable(pixelType) ? ZRN_STATUS_OK : ZRN_STATUS_VIDEO_INVALID_FORMAT;
}

ZRN_Status ZRN_VideoDeviceGL::TestSurfaceStretchFormat(int32_t pixelType) {
    if (!m_created) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    return ZRN_GLPicture::IsDrawable(pixelType) ? ZRN_STATUS_OK : ZRN_STATUS_VIDEO_INVALID_FORMAT;
}
