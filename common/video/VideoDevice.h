#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "core/Color.h"
#include "core/Rect.h"
#include "core/Size.h"
#include "core/Status.h"
#include "video/VideoDeviceVertex.h"
#include "video/VideoViewport.h"

class ZRN_Surface;
class ZRN_Texture;
class ZRN_VideoDeviceFont;

// The drawing interface of a video window. Scenes, their elements and overlays draw through it,
// and the device frame allocator makes its frame surfaces and textures on it. One picture is drawn
// as BeginScene, Clear, the scene's drawing, EndScene, Present.
//
// Colours are ZRN_Color words (red in the low byte); Clear alone takes the device's own colour
// word (alpha, red, green, blue from the top byte down). Pixel types are those of PixelFormat.h.
class ZRN_VideoDevice {
public:
    // Flags of DrawText. Without right or bottom the text sits at the left and top of the
    // rectangle; the device never centres.
    enum ZRN_eTextFlags : uint32_t {
        ZRN_TEXT_LEFT = 0x001,
        ZRN_TEXT_TOP = 0x002,
        ZRN_TEXT_RIGHT = 0x004,
        ZRN_TEXT_BOTTOM = 0x008,
        ZRN_TEXT_SINGLE_LINE = 0x010,
        ZRN_TEXT_NO_CLIP = 0x020,
        ZRN_TEXT_MEASURE = 0x040,
        ZRN_TEXT_SHADOW = 0x080,
        ZRN_TEXT_WORD_BREAK = 0x100,
    };
    // Blend modes of SetSourceBlend and SetDestBlend; any other value blends with zero.
    enum ZRN_eBlend : int32_t {
        ZRN_BLEND_SOURCE_ALPHA = 0,
        ZRN_BLEND_INVERSE_SOURCE_ALPHA = 1,
    };

    virtual ~ZRN_VideoDevice() = default;

    virtual ZRN_Status BeginScene() = 0;
    virtual ZRN_Status EndScene() = 0;
    // Shows the drawn picture in the window (native handle; null: the device's own window).
    virtual ZRN_Status Present(void* window) = 0;
    virtual ZRN_Status GetViewport(ZRN_VideoViewport& viewport) = 0;
    // All of x, y, width and height 0: the whole back buffer.
    virtual ZRN_Status SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float minZ, float maxZ) = 0;
    // The window's new client size. The OpenGL device takes it as its back buffer's size; the memory
    // device grows its back buffer when the window outgrows it. Scenes draw in the window's pixels,
    // scaled by back buffer over target where the two differ.
    virtual ZRN_Status Resize(int32_t cx, int32_t cy) = 0;
    virtual ZRN_Size GetBackBufferSize() = 0;
    virtual ZRN_Size GetTargetSize() = 0;
    virtual ZRN_Status Clear(bool target, uint32_t deviceColor, float z) = 0;
    // Fills a texture, a surface or the render target (null rectangle: all of it).
    virtual ZRN_Status ColorFill(ZRN_Texture* texture, const ZRN_Color& color, const ZRN_Rect* rect) = 0;
    virtual ZRN_Status ColorFill(ZRN_Surface* surface, const ZRN_Color& color, const ZRN_Rect* rect) = 0;
    virtual ZRN_Status ColorFill(const ZRN_Color& color, const ZRN_Rect* rect) = 0;
    // The caller's point (x, y) lands at the top-left corner of the viewport; y grows downwards.
    virtual ZRN_Status SetOrthoProjection(float x, float y, float width, float height) = 0;
    virtual ZRN_Status SetAlphaBlendEnable(bool on) = 0;
    virtual ZRN_Status SetSourceBlend(int32_t mode) = 0;
    virtual ZRN_Status SetDestBlend(int32_t mode) = 0;
    virtual ZRN_Status SetTextureFactor(const ZRN_Color& color) = 0;
    // On: a texture's alpha is multiplied by the texture factor's alpha.
    virtual ZRN_Status SetTextureAlphaModulate(bool on) = 0;
    virtual ZRN_Status SetTextureFiltering(bool on) = 0;
    virtual ZRN_Status SetSurfaceFiltering(bool on) = 0;
    virtual ZRN_Status DrawTriangle(const ZRN_VideoDeviceVertex& a, const ZRN_VideoDeviceVertex& b,
                                    const ZRN_VideoDeviceVertex& c) = 0;
    // A line in back-buffer pixels in the colour of from.
    virtual ZRN_Status DrawLine(const ZRN_VideoDeviceVertex& from, const ZRN_VideoDeviceVertex& to, double width) = 0;
    // A negative height asks for that character height. The caller owns the font.
    virtual ZRN_Status CreateFont(const std::wstring& face, int32_t height, ZRN_VideoDeviceFont*& font) = 0;
    virtual ZRN_Status DestroyFont(ZRN_VideoDeviceFont* font) = 0;
    // Text in back-buffer pixels, scaled about the rectangle's top-left corner; with
    // ZRN_TEXT_MEASURE the text's extent is written back into rect and nothing is drawn.
    virtual ZRN_Status DrawText(const std::wstring& text, ZRN_Rect& rect, ZRN_VideoDeviceFont* font,
                                const ZRN_Color& color, double scaleX, double scaleY, uint32_t flags) = 0;
    // Format tests: 0 when the device takes the pixel type that way, ZRN_STATUS_VIDEO_INVALID_FORMAT
    // when it does not.
    virtual ZRN_Status TestTextureFilter(int32_t pixelType) = 0;
    virtual ZRN_Status TestSurfaceFormat(int32_t pixelType) = 0;
    virtual ZRN_Status TestTextureFormat(int32_t pixelType) = 0;
    virtual ZRN_Status TestSurfaceStretchFormat(int32_t pixelType) = 0;
    virtual ZRN_Status DrawTexture(ZRN_Texture* texture, float x, float y, float width, float height) = 0;
    virtual ZRN_Status SetTexture(ZRN_Texture* texture, uint32_t stage) = 0;
    virtual ZRN_Status CopyTexture(ZRN_Texture* destination, int32_t x, int32_t y, int32_t width, int32_t height,
                                   ZRN_Texture* source, int32_t sourceX, int32_t sourceY) = 0;
    // The caller owns the texture or surface it receives and deletes it.
    virtual ZRN_Status CreateTexture(int32_t width, int32_t height, int32_t pixelType, bool clear,
                                     ZRN_Texture*& texture) = 0;
    virtual ZRN_Status ReleaseTexture(ZRN_Texture* texture) = 0;
    // Stretches a surface onto the render target (width and height 0: the whole target; source
    // width and height 0: the whole source).
    virtual ZRN_Status StretchSurface(ZRN_Surface* source, int32_t x, int32_t y, int32_t width, int32_t height,
                                      int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight) = 0;
    virtual ZRN_Status CopySurface(ZRN_Surface* destination, ZRN_Surface* source) = 0;
    // Brings the device's copy of a surface up to date ahead of stretching it, so that a caller
    // drawing several surfaces can hand over all their pixels before the first draw of a picture.
    // Devices that draw straight from memory have nothing to do.
    virtual ZRN_Status PreloadSurface(ZRN_Surface* surface) {
        (void)surface;
        return ZRN_STATUS_OK;
    }
    // Readies a surface's picture, on the calling thread (any thread), to be stretched whole to
    // width x height later, so that the painting thread only copies it: the thread that made the
    // picture does the work, and many such threads do it side by side. Devices that have nothing
    // to ready do nothing.
    virtual ZRN_Status PrepareSurface(ZRN_Surface* surface, int32_t width, int32_t height) {
        (void)surface;
        (void)width;
        (void)height;
        return ZRN_STATUS_OK;
    }
    virtual ZRN_Status CreateOffscreenSurface(int32_t width, int32_t height, int32_t pixelType, bool clear,
                                              ZRN_Surface*& surface) = 0;
    virtual ZRN_Status ReleaseSurface(ZRN_Surface* surface) = 0;
    // A surface in the display format from a picture in memory (rows of ARGB 8888 words at the
    // given pitch), stretched to width x height (both 0: the picture's size).
    virtual ZRN_Status CreateBitmapSurface(const uint8_t* bits, int32_t bitmapWidth, int32_t bitmapHeight,
                                           int32_t bitmapPitch, int32_t width, int32_t height, ZRN_Surface*& surface) = 0;
    // A surface from an image file held in memory (a program resource), stretched to width x height
    // (both 0: the image's size); pixels of the colour key become transparent.
    virtual ZRN_Status CreateResourceSurface(const uint8_t* data, size_t size, int32_t width, int32_t height,
                                             const ZRN_Color& colorKey, ZRN_Surface*& surface) = 0;
};
