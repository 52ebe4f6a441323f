/*
 * A video device that works in plain memory: it keeps a back buffer of ZRN_Color words and a list
 * of the drawing commands it was given. Clears, target fills and surface stretches change the
 * pixels, while triangles, lines, textures and text are only recorded; GetPixel and GetCommands
 * read the results back. The sizes, viewport, fonts, format masks, pixels and commands are shared
 * between threads under m_lock. Surfaces and textures are reached through their own Lock and
 * Unlock, which have to be paired on each way out of a method.
 */
#include "video/VideoDeviceMemory.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include "core/LogSite.h"
#include "video/DeviceFontMemory.h"
#include "video/PixelFormat.h"
#include "video/SurfaceMemory.h"
#include "video/TextureMemory.h"

ZRN_SOURCE_FILE();

namespace {

// The type must lie between 0 and 31, as other shifts are undefined; the format tests check the
// range before they call this.
uint32_t Bit(int32_t pixelType) { return 1u << pixelType; }

// The pixel types StretchSurface takes. They match the cases of ReadPixel one for one, so a type
// added here needs a case there, or it is drawn in the default colour.
const uint32_t kStretchDefault = Bit(ZRN_PF_INTENSITY_8) | Bit(ZRN_PF_BGR_888) | Bit(ZRN_PF_ABGR_8888) |
                                 Bit(ZRN_PF_ARGB_8888) | Bit(ZRN_PF_UYVY_422) | Bit(ZRN_PF_NV12) | Bit(ZRN_PF_YUV420P) |
                                 Bit(ZRN_PF_RGB_565);
const uint32_t kTextureDefault = Bit(ZRN_PF_BGR_888) | Bit(ZRN_PF_ABGR_8888) | Bit(ZRN_PF_ARGB_8888) | Bit(ZRN_PF_RGB_565);

uint8_t Clamp8(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Fixed-point conversion scaled by 256, with 128 added for rounding, from video range luma (16
// black, 235 white). With u and v at 128, y 235 gives (298 * 219 + 128) >> 8 = 255 and y 16 gives
// 0. Strong colours overshoot the byte and are clamped. The result is an opaque word with red in
// the low byte.
uint32_t FromYuv(int y, int u, int v) {
    const int c = 298 * (y - 16), d = u - 128, e = v - 128;
    const uint32_t r = Clamp8((c + 409 * e + 128) >> 8);
    const uint32_t g = Clamp8((c - 100 * d - 208 * e + 128) >> 8);
    const uint32_t b = Clamp8((c + 516 * d + 128) >> 8);
    return r | (g << 8) | (b << 16) | 0xFF000000u;
}

// Reads byte by byte, so the address need not be aligned. The top byte is widened to unsigned
// first, because shifting 128 or more by 24 would not fit an int.
uint32_t ReadLE32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t ReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// The back buffer is at least 1 x 1 and starts opaque black, with the viewport over all of it.
// m_pixels is sized from m_backBuffer, which must therefore be declared before it. The masks in
// m_accepted are indexed by ZRN_eFormatTest and have to keep its order.
ZRN_VideoDeviceMemory::ZRN_VideoDeviceMemory(int32_t backBufferWidth, int32_t backBufferHeight, int32_t targetWidth,
                                             int32_t targetHeight)
    : m_backBuffer(std::max(backBufferWidth, 1), std::max(backBufferHeight, 1)),
      m_target(targetWidth, targetHeight),
      m_pixels(static_cast<size_t>(m_backBuffer.m_cx) * static_cast<size_t>(m_backBuffer.m_cy), 0xFF000000u),
      m_accepted{kStretchDefault, kTextureDefault, kTextureDefault} {
    m_viewport.m_width = static_cast<uint32_t>(m_backBuffer.m_cx);
    m_viewport.m_height = static_cast<uint32_t>(m_backBuffer.m_cy);
}

ZRN_VideoDeviceMemory::~ZRN_VideoDeviceMemory() {
    // Fonts still alive no longer reach this device.
    ZRN_Lock lock(m_lock);
    m_fonts.clear();
}

// Takes m_lock itself. Methods that already hold the lock append to m_commands directly, which
// also keeps a change of state and its entry together. A command carries its kind, text,
// rectangle, colour, numbers, a flag word and the object or window concerned.
void ZRN_VideoDeviceMemory::Record(Command command) {
    ZRN_Lock lock(m_lock);
    m_commands.push_back(std::move(command));
}

ZRN_Status ZRN_VideoDeviceMemory::BeginScene() {
    Record({ZRN_CMD_BEGIN_SCENE, {}, {}, {}, {}, 0, nullptr});
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceMemory::EndScene() {
    Record({ZRN_CMD_END_SCENE, {}, {}, {}, {}, 0, nullptr});
    return ZRN_STATUS_OK;
}

// Nothing is shown: the call is counted and the window handle noted, and the pixels stay as they
// are for GetPixel.
ZRN_Status ZRN_VideoDeviceMemory::Present(void* window) {
    ZRN_Lock lock(m_lock);
    ++m_presents;
    m_commands.push_back({ZRN_CMD_PRESENT, {}, {}, {}, {}, 0, window});
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceMemory::GetViewport(ZRN_VideoViewport& viewport) {
    ZRN_Lock lock(m_lock);
    viewport = m_viewport;
    return ZRN_STATUS_OK;
}

// Stored for GetViewport only; the fills and stretches here clip to the back buffer and not to the
// viewport.
ZRN_Status ZRN_VideoDeviceMemory::SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float minZ,
                                              float maxZ) {
    ZRN_Lock lock(m_lock);
    // The whole back buffer is meant only when all four are 0. The size is taken at this moment.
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
    return ZRN_STATUS_OK;
}

// The target follows the window, whereas the back buffer only grows, each side by itself: 800 x
// 600 resized to 1024 x 400 becomes 1024 x 600 with a target of 1024 x 400.
ZRN_Status ZRN_VideoDeviceMemory::Resize(int32_t cx, int32_t cy) {
    if (cx <= 0 || cy <= 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    m_target = ZRN_Size(cx, cy);
    if (cx > m_backBuffer.m_cx || cy > m_backBuffer.m_cy) {
        ZRN_Size grown(std::max(cx, m_backBuffer.m_cx), std::max(cy, m_backBuffer.m_cy));
        // A new width changes where each row starts, so the old pixels are not carried over and
        // the picture restarts in opaque black. The vector is allocated before the members change,
        // which keeps m_pixels and m_backBuffer matched if the allocation throws.
        std::vector<uint32_t> pixels(static_cast<size_t>(grown.m_cx) * static_cast<size_t>(grown.m_cy), 0xFF000000u);
        m_pixels.swap(pixels);
        m_backBuffer = grown;
    }
    return ZRN_STATUS_OK;
}

ZRN_Size ZRN_VideoDeviceMemory::GetBackBufferSize() {
    ZRN_Lock lock(m_lock);
    return m_backBuffer;
}

ZRN_Size ZRN_VideoDeviceMemory::GetTargetSize() {
    ZRN_Lock lock(m_lock);
    return m_target;
}

// Expects m_lock to be held and a word in ZRN_Color order. The rectangle is clipped to the back
// buffer; one that lies outside or is inverted leaves the loops nothing to do.
void ZRN_VideoDeviceMemory::FillBackBuffer(uint32_t colorValue, const ZRN_Rect* rect) {
    ZRN_Rect r(0, 0, m_backBuffer.m_cx, m_backBuffer.m_cy);
    if (rect) {
        r.m_left = std::max(rect->m_left, 0);
        r.m_top = std::max(rect->m_top, 0);
        r.m_right = std::min(rect->m_right, m_backBuffer.m_cx);
        r.m_bottom = std::min(rect->m_bottom, m_backBuffer.m_cy);
    }
    for (int32_t y = r.m_top; y < r.m_bottom; ++y)
        for (int32_t x = r.m_left; x < r.m_right; ++x) m_pixels[size_t(y) * size_t(m_backBuffer.m_cx) + size_t(x)] = colorValue;
}

// Swapping the outer colour bytes turns 0xFF102030 into 0xFF302010. With target false no pixel
// changes and the call is only recorded; z is recorded but has no other effect.
ZRN_Status ZRN_VideoDeviceMemory::Clear(bool target, uint32_t deviceColor, float z) {
    // The device's colour word has red and blue the other way round.
    const uint32_t value = (deviceColor & 0xFF00FF00u) | ((deviceColor >> 16) & 0xFFu) | ((deviceColor & 0xFFu) << 16);
    ZRN_Lock lock(m_lock);
    if (target) FillBackBuffer(value, nullptr);
    m_commands.push_back({ZRN_CMD_CLEAR, {}, {}, ZRN_Color(value), {double(z)}, target ? 1u : 0u, nullptr});
    return ZRN_STATUS_OK;
}

// Writes into the texture's own memory. Unlike the other two fills, it leaves no command behind.
ZRN_Status ZRN_VideoDeviceMemory::ColorFill(ZRN_Texture* texture, const ZRN_Color& color, const ZRN_Rect* rect) {
    if (!texture) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    uint8_t* bits = nullptr;
    ZRN_VideoFormatInfo format;
    ZRN_Status st = texture->Lock(bits, format);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    int32_t x = 0, y = 0, w = format.m_width, h = format.m_height;
    if (rect) {
        x = std::clamp(rect->m_left, 0, format.m_width);
        y = std::clamp(rect->m_top, 0, format.m_height);
        // The right edge is clamped to no less than x, so an inverted rectangle gives width 0 and
        // never a negative one: in a picture 100 wide, left 80 and right 60 give x 80 and w 0.
        w = std::clamp(rect->m_right, x, format.m_width) - x;
        h = std::clamp(rect->m_bottom, y, format.m_height) - y;
    }
    const int32_t bytesPerPixel = ZRN_GetPixelFormatBits(format.m_pixelType) / 8;
    // Planar types need their own test because their bits per pixel are an average over several
    // planes, and one byte offset cannot address a rectangle in all of them.
    const bool planar = format.m_pixelType == ZRN_PF_YUV420P || format.m_pixelType == ZRN_PF_NV12;
    uint8_t* start = bits;
    if (planar) {
        // Planar pictures are filled whole.
        x = y = 0;
        w = format.m_width;
        h = format.m_height;
    } else if (bytesPerPixel > 0) {
        start += int64_t(y) * format.m_pitch + int64_t(x) * bytesPerPixel;
    }
    ZRN_FillPixelFormatPicture(start, format.m_pitch, format.m_height - y, w, h, format.m_pixelType, color.GetValue());
    texture->Unlock(bits);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceMemory::ColorFill(ZRN_Surface* surface, const ZRN_Color& color, const ZRN_Rect* rect) {
    if (!surface) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    uint8_t* bits = nullptr;
    ZRN_VideoFormatInfo format;
    ZRN_Status st = surface->Lock(bits, format);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Only uncompressed pictures have pixels to fill. A surface with a compressed sample is left
    // as it is, though the call still succeeds and is recorded.
    if (format.m_sampleType == 0) {
        int32_t w = format.m_width, h = format.m_height;
        const int32_t bytesPerPixel = ZRN_GetPixelFormatBits(format.m_pixelType) / 8;
        uint8_t* start = bits;
        const bool planar = format.m_pixelType == ZRN_PF_YUV420P || format.m_pixelType == ZRN_PF_NV12;
        // A planar type, or one of less than a byte per pixel, ignores the rectangle and is filled
        // whole.
        if (rect && bytesPerPixel > 0 && !planar) {
            const int32_t x = std::clamp(rect->m_left, 0, format.m_width);
            const int32_t y = std::clamp(rect->m_top, 0, format.m_height);
            w = std::clamp(rect->m_right, x, format.m_width) - x;
            h = std::clamp(rect->m_bottom, y, format.m_height) - y;
            start += int64_t(y) * format.m_pitch + int64_t(x) * bytesPerPixel;
        }
        ZRN_FillPixelFormatPicture(start, format.m_pitch, format.m_height, w, h, format.m_pixelType, color.GetValue());
    }
    surface->Unlock(bits);
    // Recorded after the surface is unlocked, so m_lock is not taken while the surface is held.
    // The rectangle goes in as the caller gave it, before clipping.
    Record({ZRN_CMD_COLOR_FILL, {}, rect ? *rect : ZRN_Rect(), color, {}, 0, surface});
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceMemory::ColorFill(const ZRN_Color& color, const ZRN_Rect* rect) {
    ZRN_Lock lock(m_lock);
    FillBackBuffer(color.GetValue(), rect);
    // The entry holds the caller's unclipped rectangle, or the whole back buffer when none was
    // given.
    m_commands.push_back({ZRN_CMD_COLOR_FILL, {}, rect ? *rect : ZRN_Rect(0, 0, m_backBuffer.m_cx, m_backBuffer.m_cy),
                          color, {}, 0, nullptr});
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceMemory::SetOrthoProjection(float x, float y, float width, float height) {
    Record({ZRN_CMD_PROJECTION, {}, {}, {}, {x, y, width, height}, 0, nullptr});
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceMemory::SetAlphaBlendEnable(bool on) {
    Record({ZRN_CMD_ALPHA_BLEND, {}, {}, {}, {}, on ? 1u : 0u, nullptr});
    return ZRN_STATUS_OK;
}

// Blending and texture factors are accepted and dropped: StretchSurface overwrites pixels without
// mixing, and textures are not rasterised.
ZRN_Status ZRN_VideoDeviceMemory::SetSourceBlend(int32_t) { return ZRN_STATUS_OK; }
ZRN_Status ZRN_VideoDeviceMemory::SetDestBlend(int32_t) { return ZRN_STATUS_OK; }
ZRN_Status ZRN_VideoDeviceMemory::SetTextureFactor(const ZRN_Color&) { return ZRN_STATUS_OK; }
ZRN_Status ZRN_VideoDeviceMemory::SetTextureAlphaModulate(bool) { return ZRN_STATUS_OK; }

ZRN_Status ZRN_VideoDeviceMemory::SetTextureFiltering(bool on) {
    ZRN_Lock lock(m_lock);
    m_textureFilter = on ? 2u : 0u;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceMemory::SetSurfaceFiltering(bool on) {
    ZRN_Lock lock(m_lock);
    m_surfaceFilter = on ? 2u : 0u;
    return ZRN_STATUS_OK;
}

// Only the first vertex's colour is kept, followed by the three corners as x and y pairs in the
// order given. No pixel is drawn.
ZRN_Status ZRN_VideoDeviceMemory::DrawTriangle(const ZRN_VideoDeviceVertex& a, const ZRN_VideoDeviceVertex& b,
                                               const ZRN_VideoDeviceVertex& c) {
    Record({ZRN_CMD_TRIANGLE, {}, {}, a.m_color, {a.m_x, a.m_y, b.m_x, b.m_y, c.m_x, c.m_y}, 0, nullptr});
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceMemory::DrawLine(const ZRN_VideoDeviceVertex& from, const ZRN_VideoDeviceVertex& to,
                                           double width) {
    // The line's width comes last, after the two end points.
    Record({ZRN_CMD_LINE, {}, {}, from.m_color, {from.m_x, from.m_y, to.m_x, to.m_y, width}, 0, nullptr});
    return ZRN_STATUS_OK;
}

// The caller owns the font. The device only remembers its pointer, so that DrawText can tell its
// own fonts from others.
ZRN_Status ZRN_VideoDeviceMemory::CreateFont(const std::wstring& face, int32_t height, ZRN_VideoDeviceFont*& font) {
    font = nullptr;
    // The face as the device keeps it: at most 31 characters.
    ZRN_DeviceFontMemory* made = new (std::nothrow) ZRN_DeviceFontMemory(this, face.substr(0, 31), height);
    if (!made) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_Lock lock(m_lock);
    m_fonts.push_back(made);
    font = made;
    return ZRN_STATUS_OK;
}

// Takes the font off the list without deleting it, which remains its owner's task. From then on
// DrawText refuses the font, and a second call for it fails.
ZRN_Status ZRN_VideoDeviceMemory::DestroyFont(ZRN_VideoDeviceFont* font) {
    ZRN_Lock lock(m_lock);
    auto it = std::find(m_fonts.begin(), m_fonts.end(), font);
    if (it == m_fonts.end()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_fonts.erase(it);
    return ZRN_STATUS_OK;
}

// Unlike DestroyFont, a font that is not listed is no error here, since DestroyFont may already
// have taken it off.
void ZRN_VideoDeviceMemory::ForgetFont(ZRN_DeviceFontMemory* font) {
    ZRN_Lock lock(m_lock);
    auto it = std::find(m_fonts.begin(), m_fonts.end(), font);
    if (it != m_fonts.end()) m_fonts.erase(it);
}

// Expects m_lock to be held. Only pointers are compared, so a font that is gone or belongs to
// another device is refused without being touched.
bool ZRN_VideoDeviceMemory::HasFont(ZRN_VideoDeviceFont* font) {
    return font && std::find(m_fonts.begin(), m_fonts.end(), font) != m_fonts.end();
}

// Measures or records; no glyph reaches the back buffer. The font is looked up before the cast,
// which relies on the list holding ZRN_DeviceFontMemory objects alone.
ZRN_Status ZRN_VideoDeviceMemory::DrawText(const std::wstring& text, ZRN_Rect& rect, ZRN_VideoDeviceFont* font,
                                           const ZRN_Color& color, double scaleX, double scaleY, uint32_t flags) {
    ZRN_Lock lock(m_lock);
    if (!HasFont(font)) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const auto* memoryFont = static_cast<ZRN_DeviceFontMemory*>(font);
    if (flags & ZRN_TEXT_MEASURE) {
        // A fixed advance of half the character height; one line per line break.
        const int32_t height = std::abs(memoryFont->GetHeight());
        size_t longest = 0, current = 0, lines = 1;
        for (wchar_t c : text) {
            if (c == L'\n') {
                ++lines;
                current = 0;
            } else {
                longest = std::max(longest, ++current);
            }
        }
        // With height 15 the advance is 8, so "AB", a line break and "CDE" measure 3 * 8 = 24 wide
        // and 2 * 15 = 30 high. Empty text is 0 wide and one line high. The scale factors play no
        // part.
        rect.m_right = rect.m_left + static_cast<int32_t>(longest * static_cast<size_t>((height + 1) / 2));
        rect.m_bottom = rect.m_top + static_cast<int32_t>(lines * static_cast<size_t>(height));
        return ZRN_STATUS_OK;
    }
    if (flags & ZRN_TEXT_SHADOW) {
        // The shadow is black at about a sixth of the text's opacity, rounded down twice: alpha
        // 255 gives 85, then 42.
        const ZRN_Color shadow(0u, 0u, 0u, (color.GetAlpha() / 3) / 2);
        const double pi = std::acos(-1.0);
        // Twelve faint copies, four distances at three angles, are recorded ahead of the text so
        // that it lies on top. The angles point down and to the right. Offsets are cut to whole
        // pixels: at distance 1 they are all 0, and at distance 3 and 300 degrees the copy moves
        // by 1 and 2.
        for (int d = 0; d <= 3; ++d) {
            for (int angle : {300, 315, 330}) {
                ZRN_Rect r = rect;
                r.Offset(static_cast<int32_t>(std::cos(angle * pi / 180.0) * d),
                         static_cast<int32_t>(-std::sin(angle * pi / 180.0) * d));
                m_commands.push_back({ZRN_CMD_TEXT, text, r, shadow, {scaleX, scaleY}, flags, font});
            }
        }
    }
    m_commands.push_back({ZRN_CMD_TEXT, text, rect, color, {scaleX, scaleY}, flags, font});
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceMemory::TestTextureFilter(int32_t pixelType) {
    ZRN_Lock lock(m_lock);
    // The range test has to come first, as Bit must not shift by a number out of range.
    if (pixelType < 0 || pixelType >= ZRN_PF_COUNT || !(m_accepted[ZRN_TEST_TEXTURE_FILTER] & Bit(pixelType)))
        return ZRN_STATUS_VIDEO_INVALID_FORMAT;
    return ZRN_STATUS_OK;
}

// Takes any number, even one that is no pixel type; CreateOffscreenSurface makes its own range
// check.
ZRN_Status ZRN_VideoDeviceMemory::TestSurfaceFormat(int32_t) { return ZRN_STATUS_OK; }

ZRN_Status ZRN_VideoDeviceMemory::TestTextureFormat(int32_t pixelType) {
    ZRN_Lock lock(m_lock);
    if (pixelType < 0 || pixelType >= ZRN_PF_COUNT || !(m_accepted[ZRN_TEST_TEXTURE] & Bit(pixelType)))
        return ZRN_STATUS_VIDEO_INVALID_FORMAT;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceMemory::TestSurfaceStretchFormat(int32_t pixelType) {
    ZRN_Lock lock(m_lock);
    if (pixelType < 0 || pixelType >= ZRN_PF_COUNT || !(m_accepted[ZRN_TEST_SURFACE_STRETCH] & Bit(pixelType)))
        return ZRN_STATUS_VIDEO_INVALID_FORMAT;
    return ZRN_STATUS_OK;
}

// Replaces the whole mask for one test, so 0 refuses everything. It alters only the answers of the
// format tests: StretchSurface goes by kStretchDefault.
void ZRN_VideoDeviceMemory::SetAcceptedPixelTypes(ZRN_eFormatTest test, uint32_t mask) {
    ZRN_Lock lock(m_lock);
    m_accepted[test] = mask;
}

ZRN_Status ZRN_VideoDeviceMemory::DrawTexture(ZRN_Texture* texture, float x, float y, float width, float height) {
    if (!texture) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // The command keeps the bare pointer. It tells which texture was drawn, but must not be
    // followed once the owner has deleted the texture.
    Record({ZRN_CMD_TEXTURE, {}, {}, {}, {x, y, width, height}, 0, texture});
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceMemory::SetTexture(ZRN_Texture*, uint32_t) { return ZRN_STATUS_OK; }

// Copies bytes without converting or stretching. The destination is locked first and the source
// second, and a failure of the second lock has to release the first.
ZRN_Status ZRN_VideoDeviceMemory::CopyTexture(ZRN_Texture* destination, int32_t x, int32_t y, int32_t width,
                                              int32_t height, ZRN_Texture* source, int32_t sourceX, int32_t sourceY) {
    if (!destination || !source) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    uint8_t* dst = nullptr;
    uint8_t* src = nullptr;
    ZRN_VideoFormatInfo df, sf;
    ZRN_Status st = destination->Lock(dst, df);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = source->Lock(src, sf);
    if (st != ZRN_STATUS_OK) {
        destination->Unlock(dst);
        return ZRN_FAIL(st);
    }
    const int32_t bytesPerPixel = ZRN_GetPixelFormatBits(df.m_pixelType) / 8;
    // Raw rows can be copied only between equal types, and a single rectangle of bytes would miss
    // the chroma of a planar picture.
    if (df.m_pixelType != sf.m_pixelType || bytesPerPixel == 0 || df.m_pixelType == ZRN_PF_YUV420P ||
        df.m_pixelType == ZRN_PF_NV12) {
        st = ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    } else {
        // The source rectangle at the destination's size, both clipped to their pictures.
        const int32_t w = std::min({width, df.m_width - x, sf.m_width - sourceX});
        const int32_t h = std::min({height, df.m_height - y, sf.m_height - sourceY});
        if (x < 0 || y < 0 || sourceX < 0 || sourceY < 0) {
            st = ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        } else {
            for (int32_t row = 0; row < h && w > 0; ++row)
                std::memcpy(dst + int64_t(y + row) * df.m_pitch + int64_t(x) * bytesPerPixel,
                            src + int64_t(sourceY + row) * sf.m_pitch + int64_t(sourceX) * bytesPerPixel,
                            size_t(w) * size_t(bytesPerPixel));
        }
    }
    source->Unlock(src);
    destination->Unlock(dst);
    return st;
}

// The output pointer is null until the texture is complete, so a failure leaves the caller nothing
// to delete.
ZRN_Status ZRN_VideoDeviceMemory::CreateTexture(int32_t width, int32_t height, int32_t pixelType, bool clear,
                                                ZRN_Texture*& texture) {
    texture = nullptr;
    if (width <= 0 || height <= 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_VideoFormatInfo format;
    format.SetUncompressed(width, height, pixelType);
    ZRN_TextureMemory* made = new (std::nothrow) ZRN_TextureMemory(format);
    if (!made) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_Status st = made->Create();
    if (st != ZRN_STATUS_OK) {
        delete made;
        return ZRN_FAIL(st);
    }
    if (clear) ColorFill(made, ZRN_Color(ZRN_Color::ZRN_COLOR_BLACK), nullptr);
    texture = made;
    return ZRN_STATUS_OK;
}

// Frees nothing: the caller owns the texture and deletes it. ReleaseSurface works the same way.
ZRN_Status ZRN_VideoDeviceMemory::ReleaseTexture(ZRN_Texture* texture) {
    if (!texture) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    return ZRN_STATUS_OK;
}

// Reads one pixel of an uncompressed picture as a colour. The caller must keep x and y inside the
// picture, since nothing is checked here; StretchSurface does so by testing its source rectangle.
ZRN_Color ZRN_VideoDeviceMemory::ReadPixel(const uint8_t* bits, const ZRN_VideoFormatInfo& f, int32_t x, int32_t y) {
    const int64_t p = f.m_pitch;
    const uint8_t* row = bits + y * p;
    switch (f.m_pixelType) {
    case ZRN_PF_ARGB_8888: {
        // The type is named from the top byte of the word down, so in memory blue comes first and
        // alpha last.
        const uint8_t* px = row + x * 4;
        return ZRN_Color(px[2], px[1], px[0], px[3]);
    }
    case ZRN_PF_ABGR_8888: {
        const uint8_t* px = row + x * 4;
        return ZRN_Color(px[0], px[1], px[2], px[3]);
    }
    case ZRN_PF_BGR_888: {
        const uint8_t* px = row + x * 3;
        return ZRN_Color(px[2], px[1], px[0], 255);
    }
    case ZRN_PF_RGB_565: {
        const uint16_t w = ReadLE16(row + x * 2);
        const uint32_t r = (w >> 11) & 0x1F, g = (w >> 5) & 0x3F, b = w & 0x1F;
        // The top bits are repeated in the low ones so that the full range is reached: a 5-bit 31
        // becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
        return ZRN_Color((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), 255);
    }
    case ZRN_PF_INTENSITY_8:
        return ZRN_Color(row[x], row[x], row[x], 255);
    case ZRN_PF_UYVY_422: {
        // Four bytes (U, Y, V, Y) serve two pixels that share their chroma. For x 5 the group
        // starts at byte 8 and the luma is its byte 3.
        const uint8_t* pair = row + (x / 2) * 4;
        return ZRN_Color(FromYuv(pair[(x & 1) ? 3 : 1], pair[0], pair[2]));
    }
    case ZRN_PF_YUV420P: {
        // The V plane comes before the U plane, each at half the pitch and half the rows, rounded
        // up. At pitch 640 with 480 rows, V starts at 307200 and U 76800 bytes later at 384000.
        // One chroma sample covers 2 x 2 pixels.
        const int64_t half = (p + 1) / 2, halfRows = (f.m_rowCount + 1) / 2;
        const uint8_t* vPlane = bits + p * f.m_rowCount;
        const uint8_t* uPlane = vPlane + half * halfRows;
        const int64_t c = (y / 2) * half + x / 2;
        return ZRN_Color(FromYuv(row[x], uPlane[c], vPlane[c]));
    }
    case ZRN_PF_NV12: {
        // A single chroma plane at the full pitch follows the luma, with U and V side by side: x 5
        // reads its bytes 4 and 5.
        const uint8_t* uv = bits + p * f.m_rowCount + (y / 2) * p + (x / 2) * 2;
        return ZRN_Color(FromYuv(row[x], uv[0], uv[1]));
    }
    default:
        return ZRN_Color();
    }
}

// Draws straight into the back buffer by nearest pixel, without filtering or blending. The source
// is locked before m_lock is taken, and the two are released in the opposite order.
ZRN_Status ZRN_VideoDeviceMemory::StretchSurface(ZRN_Surface* source, int32_t x, int32_t y, int32_t width,
                                                 int32_t height, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                                                 int32_t sourceHeight) {
    if (!source) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    uint8_t* bits = nullptr;
    ZRN_VideoFormatInfo f;
    ZRN_Status st = source->Lock(bits, f);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (f.m_sampleType != 0 || !(kStretchDefault & Bit(f.m_pixelType))) {
        source->Unlock(bits);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    ZRN_Lock lock(m_lock);
    // Both sizes at 0 mean the target's size, which can be smaller than the back buffer. A single
    // 0 is refused below.
    if (width == 0 && height == 0) {
        width = m_target.m_cx;
        height = m_target.m_cy;
    }
    if (sourceWidth == 0 && sourceHeight == 0) {
        // What remains of the source to the right of and below the starting point.
        sourceWidth = f.m_width - sourceX;
        sourceHeight = f.m_height - sourceY;
    }
    // The source rectangle must lie wholly inside the picture, because ReadPixel does not check.
    // The destination may stick out and is clipped in the loops.
    if (sourceX < 0 || sourceY < 0 || sourceWidth <= 0 || sourceHeight <= 0 || sourceX + sourceWidth > f.m_width ||
        sourceY + sourceHeight > f.m_height || width <= 0 || height <= 0) {
        lock.Unlock();
        source->Unlock(bits);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // Nearest pixel of the source for every pixel of the destination that lies in the back buffer.
    for (int32_t dy = std::max(0, -y); dy < height && y + dy < m_backBuffer.m_cy; ++dy) {
        const int32_t sy = sourceY + static_cast<int32_t>(int64_t(dy) * sourceHeight / height);
        for (int32_t dx = std::max(0, -x); dx < width && x + dx < m_backBuffer.m_cx; ++dx) {
            // Multiplied in 64 bits, then rounded down: 4 source columns over a width of 8 put dx
            // 5 on column 2. As dx is below width, the result stays below sourceWidth.
            const int32_t sx = sourceX + static_cast<int32_t>(int64_t(dx) * sourceWidth / width);
            m_pixels[size_t(y + dy) * size_t(m_backBuffer.m_cx) + size_t(x + dx)] = ReadPixel(bits, f, sx, sy).GetValue();
        }
    }
    // The entry holds the destination before clipping and, as numbers, the source rectangle
    // actually used after the zeros were replaced.
    m_commands.push_back({ZRN_CMD_STRETCH, {}, ZRN_Rect(x, y, x + width, y + height), {},
                          {double(sourceX), double(sourceY), double(sourceWidth), double(sourceHeight)}, 0, source});
    lock.Unlock();
    source->Unlock(bits);
    return ZRN_STATUS_OK;
}

// Copies between surfaces of the same format; nothing is converted or stretched.
ZRN_Status ZRN_VideoDeviceMemory::CopySurface(ZRN_Surface* destination, ZRN_Surface* source) {
    if (!destination || !source) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_VideoFormatInfo df, sf;
    ZRN_Status st = destination->GetFormat(df);
    if (st == ZRN_STATUS_OK) st = source->GetFormat(sf);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The pitch may differ, since the copy is given both pitches and both row counts.
    if (!df.EqualsIgnoringPitch(sf)) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    uint8_t* src = nullptr;
    st = source->Lock(src, sf);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint8_t* dst = nullptr;
    st = destination->Lock(dst, df);
    if (st != ZRN_STATUS_OK) {
        source->Unlock(src);
        return ZRN_FAIL(st);
    }
    ZRN_CopyPixelFormatPicture(dst, df.m_pitch, df.m_rowCount, src, sf.m_pitch, sf.m_rowCount, df.m_pixelType);
    destination->Unlock(dst);
    source->Unlock(src);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceMemory::CreateOffscreenSurface(int32_t width, int32_t height, int32_t pixelType, bool clear,
                                                         ZRN_Surface*& surface) {
    surface = nullptr;
    // Type 0 is refused along with those out of range.
    if (width <= 0 || height <= 0 || pixelType <= 0 || pixelType >= ZRN_PF_COUNT)
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_VideoFormatInfo format;
    format.SetUncompressed(width, height, pixelType);
    ZRN_SurfaceMemory* made = new (std::nothrow) ZRN_SurfaceMemory(format);
    if (!made) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // Allocate at once, so that a picture too large for memory fails here rather than at its lock.
    uint8_t* bits = nullptr;
    ZRN_Status st = made->Lock(bits, format);
    if (st != ZRN_STATUS_OK) {
        delete made;
        return ZRN_FAIL(st);
    }
    made->Unlock(bits);
    // This goes through the surface fill, so a surface created with clear also leaves a fill
    // command in the list.
    if (clear) ColorFill(made, ZRN_Color(ZRN_Color::ZRN_COLOR_BLACK), nullptr);
    surface = made;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceMemory::ReleaseSurface(ZRN_Surface* surface) {
    if (!surface) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    return ZRN_STATUS_OK;
}

// On success the surface comes back still locked, with bits and format ready for writing, and the
// caller must unlock it. On failure surface is null.
ZRN_Status ZRN_VideoDeviceMemory::MakeArgbSurface(int32_t width, int32_t height, ZRN_Surface*& surface, uint8_t*& bits,
                                                  ZRN_VideoFormatInfo& format) {
    ZRN_Status st = CreateOffscreenSurface(width, height, ZRN_PF_ARGB_8888, false, surface);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = surface->Lock(bits, format);
    if (st != ZRN_STATUS_OK) {
        delete surface;
        surface = nullptr;
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceMemory::CreateBitmapSurface(const uint8_t* bits, int32_t bitmapWidth, int32_t bitmapHeight,
                                                      int32_t bitmapPitch, int32_t width, int32_t height,
                                                      ZRN_Surface*& surface) {
    surface = nullptr;
    // The pitch must hold at least a full row of 4-byte pixels; more is allowed, and the surplus
    // is skipped.
    if (!bits || bitmapWidth <= 0 || bitmapHeight <= 0 || bitmapPitch < bitmapWidth * 4)
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (width == 0 && height == 0) {
        width = bitmapWidth;
        height = bitmapHeight;
    }
    uint8_t* dst = nullptr;
    ZRN_VideoFormatInfo f;
    ZRN_Status st = MakeArgbSurface(width, height, surface, dst, f);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    for (int32_t y = 0; y < height; ++y) {
        // The division comes before the pitch, so the offset falls on the start of a row: 2 rows
        // stretched to 4 take row 1 for y 3. The columns work likewise, with 4 bytes in place of
        // the pitch.
        const uint8_t* srcRow = bits + int64_t(y) * bitmapHeight / height * bitmapPitch;
        for (int32_t x = 0; x < width; ++x)
            std::memcpy(dst + int64_t(y) * f.m_pitch + x * 4, srcRow + int64_t(x) * bitmapWidth / width * 4, 4);
    }
    surface->Unlock(dst);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceMemory::CreateResourceSurface(const uint8_t* data, size_t size, int32_t width,
                                                        int32_t height, const ZRN_Color& colorKey,
                                                        ZRN_Surface*& surface) {
    surface = nullptr;
    // A Windows bitmap file of 24 or 32 bits per pixel without compression.
    if (!data || size < 54 || data[0] != 'B' || data[1] != 'M') return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    const uint32_t offset = ReadLE32(data + 10);
    const uint32_t headerSize = ReadLE32(data + 14);
    const int32_t imageWidth = static_cast<int32_t>(ReadLE32(data + 18));
    const int32_t rawHeight = static_cast<int32_t>(ReadLE32(data + 22));
    const uint16_t bitCount = ReadLE16(data + 28);
    const uint32_t compression = ReadLE32(data + 30);
    // The limits keep the later arithmetic in range: a height as low as -16384 can be negated, and
    // stride times height stays at or below 2^30.
    if (headerSize < 40 || imageWidth <= 0 || imageWidth > 16384 || rawHeight == 0 || rawHeight < -16384 ||
        rawHeight > 16384 || (bitCount != 24 && bitCount != 32) || (compression != 0 && compression != 3))
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    const bool topDown = rawHeight < 0;
    const int32_t imageHeight = topDown ? -rawHeight : rawHeight;
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits make 72 bits, and (72 + 31) /
    // 32 * 4 = 12 bytes.
    const uint64_t stride = (uint64_t(imageWidth) * bitCount + 31) / 32 * 4;
    // The offset is compared first so that size - offset cannot wrap around. With this the source
    // rows read below stay inside the data.
    if (offset > size || uint64_t(size - offset) < stride * uint64_t(imageHeight))
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    if (width == 0 && height == 0) {
        width = imageWidth;
        height = imageHeight;
    }
    uint8_t* dst = nullptr;
    ZRN_VideoFormatInfo f;
    ZRN_Status st = MakeArgbSurface(width, height, surface, dst, f);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const uint32_t key = colorKey.GetValue();
    for (int32_t y = 0; y < height; ++y) {
        const int64_t sy = int64_t(y) * imageHeight / height;
        // A positive height in the header means that the bottom row is stored first: in an image
        // of 10 rows, sy 0 reads stored row 9.
        const uint8_t* srcRow = data + offset + (topDown ? sy : imageHeight - 1 - sy) * stride;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* px = srcRow + int64_t(x) * imageWidth / width * (bitCount / 8);
            // The fourth byte counts as alpha only at 32 bits with compression 3; otherwise the
            // pixel is opaque.
            const uint32_t alpha = bitCount == 32 && compression == 3 ? px[3] : 255;
            uint32_t value = ZRN_Color(px[2], px[1], px[0], alpha).GetValue();
            // The whole word is compared, alpha included, so an opaque key matches only opaque
            // pixels. A match becomes 0, which is fully transparent.
            if (value == key) value = 0;
            uint8_t* out = dst + int64_t(y) * f.m_pitch + x * 4;
            // The colour word has red in the low byte while the surface stores blue first:
            // 0xFF302010 is written as 30, 20, 10, FF.
            out[0] = uint8_t(value >> 16);
            out[1] = uint8_t(value >> 8);
            out[2] = uint8_t(value);
            out[3] = uint8_t(value >> 24);
        }
    }
    surface->Unlock(dst);
    return ZRN_STATUS_OK;
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on drawing.
std::vector<ZRN_VideoDeviceMemory::Command> ZRN_VideoDeviceMemory::GetCommands() {
    ZRN_Lock lock(m_lock);
    return m_commands;
}

// The count of presents is kept separately and is not reset.
void ZRN_VideoDeviceMemory::ClearCommands() {
    ZRN_Lock lock(m_lock);
    m_commands.clear();
}

// A point outside the back buffer gives a default colour instead of an error.
ZRN_Color ZRN_VideoDeviceMemory::GetPixel(int32_t x, int32_t y) {
    ZRN_Lock lock(m_lock);
    if (x < 0 || y < 0 || x >= m_backBuffer.m_cx || y >= m_backBuffer.m_cy) return ZRN_Color();
    return ZRN_Color(m_pixels[size_t(y) * size_t(m_backBuffer.m_cx) + size_t(x)]);
}

// Counts the fonts created here that neither DestroyFont nor ForgetFont has taken off the list.
size_t ZRN_VideoDeviceMemory::GetFontCount() {
    ZRN_Lock lock(m_lock);
    return m_fonts.size();
}

int32_t ZRN_VideoDeviceMemory::GetPresentCount() {
    ZRN_Lock lock(m_lock);
    return m_presents;
}
