#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>
#include "core/CriticalSection.h"
#include "video/VideoDevice.h"
#include "video/VideoFormatInfo.h"

class ZRN_DeviceFontMemory;

// A rendering device in system memory. Its back buffer is an array of ZRN_Color words that clears,
// fills and surface stretches paint; every drawing call is also recorded as a command, so that a
// test reads back what a scene drew. Surfaces and textures are memory surfaces and textures.
class ZRN_VideoDeviceMemory : public ZRN_VideoDevice {
public:
    enum ZRN_eCommand : int32_t {
        ZRN_CMD_BEGIN_SCENE,
        ZRN_CMD_END_SCENE,
        ZRN_CMD_PRESENT,
        ZRN_CMD_CLEAR,
        ZRN_CMD_COLOR_FILL,
        ZRN_CMD_PROJECTION,
        ZRN_CMD_ALPHA_BLEND,
        ZRN_CMD_TRIANGLE,
        ZRN_CMD_LINE,
        ZRN_CMD_TEXT,
        ZRN_CMD_TEXTURE,
        ZRN_CMD_STRETCH,
    };
    // One recorded call: the text and font of a text, the rectangle of a fill, text or stretch
    // (back-buffer pixels), the colour, the numbers of a projection, triangle or line
    // (x0 y0 x1 y1 x2 y2 ... ; a line's width last), the flags or the on/off value.
    struct Command {
        ZRN_eCommand kind;
        std::wstring text;
        ZRN_Rect rect;
        ZRN_Color color;
        std::vector<double> values;
        uint32_t flags = 0;
        const void* object = nullptr;
    };

    // A back buffer and a window (target) of the sizes given.
    ZRN_VideoDeviceMemory(int32_t backBufferWidth, int32_t backBufferHeight, int32_t targetWidth, int32_t targetHeight);
    ~ZRN_VideoDeviceMemory() override;

    ZRN_Status BeginScene() override;
    ZRN_Status EndScene() override;
    ZRN_Status Present(void* window) override;
    ZRN_Status GetViewport(ZRN_VideoViewport& viewport) override;
    ZRN_Status SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float minZ, float maxZ) override;
    ZRN_Status Resize(int32_t cx, int32_t cy) override;
    ZRN_Size GetBackBufferSize() override;
    ZRN_Size GetTargetSize() override;
    ZRN_Status Clear(bool target, uint32_t deviceColor, float z) override;
    ZRN_Status ColorFill(ZRN_Texture* texture, const ZRN_Color& color, const ZRN_Rect* rect) override;
    ZRN_Status ColorFill(ZRN_Surface* surface, const ZRN_Color& color, const ZRN_Rect* rect) override;
    ZRN_Status ColorFill(const ZRN_Color& color, const ZRN_Rect* rect) override;
    ZRN_Status SetOrthoProjection(float x, float y, float width, float height) override;
    ZRN_Status SetAlphaBlendEnable(bool on) override;
    ZRN_Status SetSourceBlend(int32_t mode) override;
    ZRN_Status SetDestBlend(int32_t mode) override;
    ZRN_Status SetTextureFactor(const ZRN_Color& color) override;
    ZRN_Status SetTextureAlphaModulate(bool on) override;
    ZRN_Status SetTextureFiltering(bool on) override;
    ZRN_Status SetSurfaceFiltering(bool on) override;
    ZRN_Status DrawTriangle(const ZRN_VideoDeviceVertex& a, const ZRN_VideoDeviceVertex& b,
                            const ZRN_VideoDeviceVertex& c) override;
    ZRN_Status DrawLine(const ZRN_VideoDeviceVertex& from, const ZRN_VideoDeviceVertex& to, double width) override;
    ZRN_Status CreateFont(const std::wstring& face, int32_t height, ZRN_VideoDeviceFont*& font) override;
    ZRN_Status DestroyFont(ZRN_VideoDeviceFont* font) override;
    ZRN_Status DrawText(const std::wstring& text, ZRN_Rect& rect, ZRN_VideoDeviceFont* font, const ZRN_Color& color,
                        double scaleX, double scaleY, uint32_t flags) override;
    ZRN_Status TestTextureFilter(int32_t pixelType) override;
    ZRN_Status TestSurfaceFormat(int32_t pixelType) override;
    ZRN_Status TestTextureFormat(int32_t pixelType) override;
    ZRN_Status TestSurfaceStretchFormat(int32_t pixelType) override;
    ZRN_Status DrawTexture(ZRN_Texture* texture, float x, float y, float width, float height) override;
    ZRN_Status SetTexture(ZRN_Texture* texture, uint32_t stage) override;
    ZRN_Status CopyTexture(ZRN_Texture* destination, int32_t x, int32_t y, int32_t width, int32_t height,
                           ZRN_Texture* source, int32_t sourceX, int32_t sourceY) override;
    ZRN_Status CreateTexture(int32_t width, int32_t height, int32_t pixelType, bool clear, ZRN_Texture*& texture) override;
    ZRN_Status ReleaseTexture(ZRN_Texture* texture) override;
    ZRN_Status StretchSurface(ZRN_Surface* source, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                              int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight) override;
    ZRN_Status CopySurface(ZRN_Surface* destination, ZRN_Surface* source) override;
    ZRN_Status CreateOffscreenSurface(int32_t width, int32_t height, int32_t pixelType, bool clear,
                                      ZRN_Surface*& surface) override;
    ZRN_Status ReleaseSurface(ZRN_Surface* surface) override;
    ZRN_Status CreateBitmapSurface(const uint8_t* bits, int32_t bitmapWidth, int32_t bitmapHeight, int32_t bitmapPitch,
                                   int32_t width, int32_t height, ZRN_Surface*& surface) override;
    ZRN_Status CreateResourceSurface(const uint8_t* data, size_t size, int32_t width, int32_t height,
                                     const ZRN_Color& colorKey, ZRN_Surface*& surface) override;

    // The pixel types each kind of format test accepts, as bit masks (bit n: pixel type n). By
    // default stretching takes every type a picture can be converted from here, textures the
    // packed RGB types.
    enum ZRN_eFormatTest : int32_t { ZRN_TEST_SURFACE_STRETCH, ZRN_TEST_TEXTURE, ZRN_TEST_TEXTURE_FILTER };
    void SetAcceptedPixelTypes(ZRN_eFormatTest test, uint32_t mask);

    // Read-back for tests.
    std::vector<Command> GetCommands();
    void ClearCommands();
    ZRN_Color GetPixel(int32_t x, int32_t y);
    size_t GetFontCount();
    int32_t GetPresentCount();

    // Called by a font of this device when it goes.
    void ForgetFont(ZRN_DeviceFontMemory* font);

    // The ZRN_Color of one pixel of a locked picture (pixel types 2, 6-9, 11-13); 0 for others.
    static ZRN_Color ReadPixel(const uint8_t* bits, const ZRN_VideoFormatInfo& format, int32_t x, int32_t y);

private:
    void Record(Command command);
    void FillBackBuffer(uint32_t colorValue, const ZRN_Rect* rect);
    bool HasFont(ZRN_VideoDeviceFont* font);
    ZRN_Status MakeArgbSurface(int32_t width, int32_t height, ZRN_Surface*& surface, uint8_t*& bits,
                               ZRN_VideoFormatInfo& format);

    ZRN_CriticalSection m_lock;
    ZRN_Size m_backBuffer;
    ZRN_Size m_target;
    std::vector<uint32_t> m_pixels;
    ZRN_VideoViewport m_viewport;
    std::vector<Command> m_commands;
    std::deque<ZRN_DeviceFontMemory*> m_fonts;
    uint32_t m_accepted[3];
    uint32_t m_textureFilter = 0;
    uint32_t m_surfaceFilter = 0;
    int32_t m_presents = 0;
};
