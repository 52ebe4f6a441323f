#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "core/CriticalSection.h"
#include "platform/gfx/GLPicture.h"
#include "platform/gfx/GLPrograms.h"
#include "video/VideoDevice.h"

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QSurfaceFormat;
class QThread;
class QWindow;
class ZRN_DeviceFontGL;
class ZRN_PictureConverter;
class ZRN_SurfaceGL;
class ZRN_TextureGL;
class ZRN_VideoDisplayGL;
typedef struct FT_LibraryRec_* FT_Library;

// The rendering device of a video window over OpenGL 3.3 core.
//
// The native window of a device is a QWindow whose surface type is OpenGL (a video window's
// surface, see ZRN_VideoHostWindow); its context is made current on that window. The back buffer
// has the window's size (the virtual desktop's until the window gives its own through Resize).
// While the device's window has that size in pixels, which is the usual case, the back buffer is
// the window's own framebuffer: each picture is drawn once, straight into the window, and Present
// swaps it in. While the sizes differ (a resize that has not reached the device yet, another
// window presented to), the back buffer is an offscreen framebuffer that Present stretches into
// the window it is given. Each new window size makes a new back buffer of exactly that size, so
// that pictures are drawn once at the size they are shown; the surfaces and textures stay. One
// device serves a docked window and a full-screen one: the window that shows it gives its size.
//
// Surfaces and textures are pictures in memory (ZRN_SurfaceGL, ZRN_TextureGL): the pipeline's
// threads create, lock, fill and release them without any OpenGL call, and the painting thread
// uploads a picture when it stretches or draws it. YUV420P, NV12 and UYVY become RGB in shaders;
// on a renderer that draws in software (what the driver reports when the context is made), the
// 4:2:0 pictures become RGB on the processor instead (ZRN_PictureConverter): a whole picture is
// converted once at the size it is shown at and copied into the back buffer, so that no shader
// runs over its pixels.
//
// Threads: the context lives on the thread that paints (the thread that created the device, or the
// one it was moved to); drawing, Present, Resize and the context's lifetime belong to that thread.
// The device lock guards the maps of surfaces and textures, the font list, the surface filter and
// every reset; a surface's semaphore is always taken after the device lock, never before it.
//
// A lost context (a reset reported by the driver, or one that has to be made again) is found by
// Present: surfaces lose their storage, a new context and back buffer are made, textures upload
// their pictures again and the window is asked to repaint.
class ZRN_VideoDeviceGL : public ZRN_VideoDevice {
public:
    ZRN_VideoDeviceGL();
    // Detaches the surfaces, textures and fonts still alive (their owners delete them later) and
    // destroys the context. Runs on the painting thread.
    ~ZRN_VideoDeviceGL() override;
    ZRN_VideoDeviceGL(const ZRN_VideoDeviceGL&) = delete;
    ZRN_VideoDeviceGL& operator=(const ZRN_VideoDeviceGL&) = delete;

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
    // A side larger than the driver's largest texture is refused (ZRN_STATUS_INVALID_PARAMETER, logged).
    ZRN_Status CreateTexture(int32_t width, int32_t height, int32_t pixelType, bool clear, ZRN_Texture*& texture) override;
    ZRN_Status ReleaseTexture(ZRN_Texture* texture) override;
    ZRN_Status PreloadSurface(ZRN_Surface* surface) override;
    // While pictures are converted on the processor: converts a 4:2:0 decoder's picture shown in
    // place to the size given, with a converter of the surface's own; the painting thread then
    // uploads those rows when it draws that version of the picture at that size.
    ZRN_Status PrepareSurface(ZRN_Surface* surface, int32_t width, int32_t height) override;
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

    // Makes the context for the window (a QWindow of OpenGL surface type) with a back buffer of the
    // virtual desktop's size. ZRN_STATUS_OPERATION_FAILED, logged, when OpenGL 3.3 is not there or
    // cannot draw on the window; ZRN_STATUS_INVALID_CALL when made already.
    ZRN_Status Create(void* window, ZRN_VideoDisplayGL* display);
    // Destroys the context and everything made in it; surfaces, textures and fonts stay with their
    // owners. 0 also without a context (logged).
    ZRN_Status ReleaseContext();
    // Hands the context to another painting thread (called on the thread that has it now).
    ZRN_Status MoveToThread(QThread* thread);
    // Makes the context current on the device's window (painting thread); false when it cannot.
    bool MakeCurrent();
    QOpenGLContext* GetContext() { return m_context; }

    // The format of the contexts and video windows: OpenGL 3.3 core, no depth, swaps wait for the
    // vertical retrace, resets reported where the driver offers that.
    static QSurfaceFormat GetSurfaceFormat();
    // The name of a glGetError code ("GL_INVALID_VALUE"); "GL_ERROR_0x" and four hexadecimal
    // digits for others.
    static std::wstring GetGLErrorName(uint32_t code);

    // Read-back and test seams.
    // Copies back-buffer pixels (rows from the top, each pixel a ZRN_Color word): what is drawn so
    // far, or after a Present the picture presented. A picture swapped into the window directly is
    // kept for this only while SetKeepPresentedPictures is on (a window's buffer after a swap is the
    // window system's); otherwise reads between a Present and the next drawing fail.
    ZRN_Status ReadBackBuffer(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<uint32_t>& pixels);
    // Every device of the program keeps a copy of each picture it swaps into its window, for
    // ReadBackBuffer (screen tests); off by default, since the copy is a second pass.
    static void SetKeepPresentedPictures(bool keep);
    // Where 4:2:0 pictures become RGB: chosen by the renderer (the programs' way), or, for tests
    // of both paths on one renderer, always in shaders or always on the processor. Taken when a
    // device makes its context.
    enum ZRN_eConversion : int32_t {
        ZRN_CONVERSION_BY_RENDERER,
        ZRN_CONVERSION_IN_SHADERS,
        ZRN_CONVERSION_ON_PROCESSOR,
    };
    static void SetConversion(ZRN_eConversion conversion);
    // Whether the renderer of this name (GL_RENDERER) draws in software.
    static bool IsSoftwareRenderer(const std::string& renderer);
    // Whether this device's context converts 4:2:0 pictures on the processor.
    bool IsConvertingOnProcessor() const { return m_converter != nullptr; }
    // Whether the back buffer is the window's own framebuffer now (else an offscreen one).
    bool IsDrawingIntoWindow() const { return m_intoWindow; }
    // Throws the context away as a driver reset would; the next Present finds it lost.
    void ForceContextLoss();
    bool IsSurfaceFilteringOn();
    // How many times the texture sampler's filters were sent to OpenGL.
    uint32_t GetSamplerUpdateCount() const { return m_samplerUpdates; }
    // How many lines were blended into the back buffer on the processor.
    uint32_t GetProcessorLineCount() const { return m_processorLines; }

    // Called by the destructors of this device's surfaces, textures and fonts.
    void OnSurfaceDeleted(ZRN_SurfaceGL* surface);
    void OnTextureDeleted(ZRN_TextureGL* texture);
    void OnFontDeleted(ZRN_DeviceFontGL* font);

private:
    // One vertex as the programs take it: position, colour (a ZRN_Color word, red in the first
    // byte), texture coordinates.
    struct Vertex {
        float x, y, z;
        uint32_t color;
        float u, v;
    };

    // Context and resources (VideoDeviceGL.cpp).
    bool CreateContext(std::wstring& reason);
    bool CreateResources(std::wstring& reason);
    // Chooses where pictures become RGB for the context made (logged the first time).
    void ChooseConversion();
    bool CreateBackBuffer(std::wstring& reason);
    // Draws into the window when it has the back buffer's size and was presented to last, else
    // into an offscreen framebuffer (made here when missing). False when that cannot be made.
    bool ChooseTarget(std::wstring& reason);
    bool MakeOffscreen(uint32_t& framebuffer, uint32_t& texture, std::wstring& reason);
    void DeleteOffscreen(uint32_t& framebuffer, uint32_t& texture);
    // Copies the window's picture into the kept copy, before it is swapped in.
    bool KeepPresentedPicture();
    // After a swap into the device's window: the first picture swapped at a new window size is
    // asked for once more (see m_swappedSize).
    void RepaintAfterFirstSwapAtSize();
    // Binds the framebuffer drawn into.
    void BindTarget();
    // Runs the clear of the whole back buffer that waits for the first drawing (see m_clearPending),
    // leaving out the rectangle given, which a picture covers.
    void ClearPending(const ZRN_Rect* covered = nullptr);
    // Sets a band of the back buffer to the pending clear's colour as a copy of rows of that colour,
    // where the renderer draws in software (a clear is a pass of its own there); false when it
    // cannot (VideoDeviceGLLines.cpp).
    bool CopyClearBand(const ZRN_Rect& band);
    // The OpenGL row of a band of rows counted from the top: the window's framebuffer keeps its
    // rows from the bottom, the offscreen one from the top.
    int32_t TargetRow(int32_t y, int32_t height) const;
    void DestroyResources();
    void ForgetResources();
    bool EnsureCurrent();
    bool CheckGLError(const wchar_t* function, int line);
    void LogGLError(const wchar_t* function, int line, uint32_t code);
    void FlushPendingDeletes();
    void QueueDelete(ZRN_GLPicture& picture);
    void QueueDeleteFontTexture(ZRN_DeviceFontGL* font);
    void OnDeviceLost();
    ZRN_Status DoReset();
    void RecoverLostDevice();

    // Drawing (VideoDeviceGLDraw.cpp).
    void PixelMatrix(float x, float y, float width, float height, float* matrix) const;
    // The same for a framebuffer that keeps its rows from the bottom (the window's) or the top.
    static void OrientedPixelMatrix(float x, float y, float width, float height, bool rowsFromBottom, float* matrix);
    // The quad DrawLine draws for a line; false when the line has no length or width.
    static bool LineQuad(const ZRN_VideoDeviceVertex& from, const ZRN_VideoDeviceVertex& to, double width,
                         Vertex quad[6]);
    void SceneMatrix(float* matrix) const;
    void ApplyViewport();
    void DrawVertices(ZRN_GLPrograms::ZRN_eProgram program, const Vertex* vertices, int32_t count, const float* matrix,
                      float alphaScale, int32_t pictureWidth, bool blend, uint32_t sourceFactor, uint32_t destFactor);
    bool PrepareTexture(ZRN_TextureGL* texture, ZRN_GLPicture*& picture);

    // Pictures (VideoDeviceGLPictures.cpp).
    ZRN_Status LookupTexture(ZRN_Texture* texture, ZRN_TextureGL*& found, ZRN_GLPicture*& picture);
    ZRN_Status LookupSurface(ZRN_Surface* surface, ZRN_SurfaceGL*& found, ZRN_GLPicture*& picture);
    ZRN_Status MakeSurface(int32_t width, int32_t height, int32_t pixelType, ZRN_SurfaceGL*& surface);
    // Uploads the surface's pixels when the textures do not hold their version (device lock held).
    bool UploadSurface(ZRN_SurfaceGL* surface, ZRN_GLPicture& picture, const ZRN_GLPicture::Conversion* conversion,
                       uint32_t& glError);
    // The conversion of a picture of this type to this size while pictures are converted on the
    // processor; false when the picture goes up as it is.
    bool GetConversion(int32_t pixelType, int32_t width, int32_t height, bool linear,
                       ZRN_GLPicture::Conversion& conversion) const;
    // The width a picture shown this wide is converted at.
    static int32_t ConvertedWidth(int32_t width);
    // Copies a texture's top left width x height pixels (rows from the top) to (x, y) of the back
    // buffer (VideoDeviceGLLines.cpp).
    void CopyRows(uint32_t texture, int32_t x, int32_t y, int32_t width, int32_t height);
    // Draws the picture's part between the texture coordinates (u0, v0) and (u1, v1) into the
    // back buffer's rectangle at (x, y), filtered or not (pictureWidth: the picture's own width, for
    // the shaders that read it pixel by pixel).
    void DrawPicture(const ZRN_GLPicture& picture, int32_t x, int32_t y, int32_t width, int32_t height, float u0,
                     float v0, float u1, float v1, bool linear, int32_t pictureWidth);
    // Copies a converted picture's top left width x height pixels to (x, y) of the back buffer.
    void CopyConverted(const ZRN_GLPicture& picture, int32_t x, int32_t y, int32_t width, int32_t height);
    bool DrawSurface(ZRN_SurfaceGL* surface, ZRN_GLPicture& picture, int32_t x, int32_t y, int32_t width,
                     int32_t height, int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                     bool linear, uint32_t& glError);

    // Lines on a renderer that draws in software (VideoDeviceGLLines.cpp). A line of one pixel's
    // width along a row or a column is blended into the back buffer's pixels on the processor, as
    // the renderer would draw it: a renderer that draws in software runs a pass of its own over the
    // window for each drawing, where a copied picture and these lines take none. What the renderer
    // does with a line of a colour is found once by drawing it offscreen (ProbeLineLook): the value
    // each channel takes over each value under it, and which pixels on the line's ends it covers.
    struct LineLook {
        uint32_t color = 0;
        bool rowsFromBottom = false;
        // The probe found the line as such a line is drawn here; else the renderer draws it.
        bool usable = false;
        uint8_t blend[4][256] = {};  // red, green, blue, alpha
        bool firstColumn = false, lastColumn = false, firstRow = false, lastRow = false;
    };
    // Draws the line on the processor; false, with nothing done, when it is not such a line.
    bool DrawLineOnProcessor(const ZRN_VideoDeviceVertex& from, const ZRN_VideoDeviceVertex& to, double width);
    const LineLook* FindLineLook(uint32_t color);
    void ProbeLineLook(LineLook& look);
    void DeleteLineResources();

    // Text (VideoDeviceGLText.cpp).
    bool HasFont(ZRN_VideoDeviceFont* font) const;
    bool UploadAtlas(ZRN_DeviceFontGL* font);

    ZRN_VideoDisplayGL* m_display = nullptr;
    QWindow* m_window = nullptr;
    QOpenGLContext* m_context = nullptr;
    QOpenGLFunctions_3_3_Core* m_gl = nullptr;
    bool m_created = false;
    bool m_lost = false;
    // Counts the contexts made, so that a picture knows whether its textures belong to this one.
    uint32_t m_generation = 0;

    ZRN_Size m_backBuffer;
    // Drawing goes straight into the device's window.
    bool m_intoWindow = false;
    // The last Present went to another window than the device's: draw offscreen, to stretch.
    bool m_presentedElsewhere = false;
    // Nothing was drawn since the last Present; with m_kept, the copy holds that picture.
    bool m_presented = false;
    bool m_kept = false;
    // The window's size at the last swap into it. The driver may take a window's new size only at
    // the swap after the resize (Mesa's software rasterizer does): the first picture swapped at a
    // new size covers only the size before, and the rest of the window keeps whatever the screen
    // showed there, until a second picture is swapped in. A stopped video presents once.
    ZRN_Size m_swappedSize;
    // While pictures are converted on the processor, a clear of the whole back buffer waits for
    // what is drawn next: a converted picture copied into the back buffer leaves only the pixels
    // around it to clear, so that a renderer that draws in software does not fill the picture's
    // area too. Anything else drawn, read or presented runs it first.
    bool m_clearPending = false;
    uint32_t m_clearColor = 0;
    ZRN_Size m_target;
    ZRN_VideoViewport m_viewport;

    // OpenGL objects of the current context: the offscreen back buffer (none while drawing into
    // the window) and the copy of the picture presented last (only while pictures are kept).
    uint32_t m_framebuffer = 0;
    uint32_t m_framebufferTexture = 0;
    uint32_t m_keptFramebuffer = 0;
    uint32_t m_keptTexture = 0;
    uint32_t m_vertexArray = 0;
    // Reads a picture converted on the processor when it is copied into the back buffer.
    uint32_t m_readFramebuffer = 0;
    uint32_t m_vertexBuffer = 0;
    uint32_t m_samplerTexture = 0;
    uint32_t m_samplerNearest = 0;
    uint32_t m_samplerLinear = 0;
    // The driver's largest texture side (GL_MAX_TEXTURE_SIZE) in the current context; 0 before
    // the first. Read by CreateTexture on any thread.
    std::atomic<int32_t> m_largestTexture{0};
    ZRN_GLPrograms m_programs;
    // Lines drawn on the processor: the looks probed in this context, and a texture each for the
    // pixels of a row and of a column, which go into the back buffer as a copy.
    std::vector<LineLook> m_lineLooks;
    struct CopiedRows {
        uint32_t texture = 0;
        int32_t width = 0;
        int32_t height = 0;
    };
    CopiedRows m_lineStrips[2];
    // Rows of the pending clear's colour, copied into the bands around a converted picture.
    CopiedRows m_clearBand;
    uint32_t m_clearBandColor = 0;
    std::vector<uint32_t> m_linePixels;
    uint32_t m_processorLines = 0;
    // Set while 4:2:0 pictures become RGB on the processor (painting thread).
    std::unique_ptr<ZRN_PictureConverter> m_converter;

    std::map<ZRN_TextureGL*, std::unique_ptr<ZRN_GLPicture>> m_textures;
    std::map<ZRN_SurfaceGL*, std::unique_ptr<ZRN_GLPicture>> m_surfaces;
    std::deque<ZRN_DeviceFontGL*> m_fonts;
    // Texture names released away from the painting thread, with the context generation they
    // belong to; deleted when that context is current next.
    std::vector<std::pair<uint32_t, uint32_t>> m_pendingDeletes;
    FT_Library m_freetype = nullptr;

    // Render state.
    bool m_blend = false;
    uint32_t m_sourceBlend;
    uint32_t m_destBlend;
    ZRN_Color m_textureFactor{0xFFFFFFFFu};
    bool m_alphaModulate = false;
    uint32_t m_textureFilter[2] = {0, 0};  // magnification, minification: 0 none, 2 linear
    uint32_t m_surfaceFilter = 0;          // 0 none, 2 linear
    uint32_t m_samplerUpdates = 0;
    ZRN_TextureGL* m_stageTexture = nullptr;
    bool m_projectionSet = false;
    float m_projection[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height of SetOrthoProjection

    ZRN_CriticalSection m_lock;
};
