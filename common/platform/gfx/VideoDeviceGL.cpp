/*
 * Runs an OpenGL 3.3 core context on a Qt window, with a back buffer that is either the window
 * itself or an offscreen texture drawn onto it by Present. Create goes through CreateContext,
 * CreateResources and CreateBackBuffer; when Present finds the context lost, RecoverLostDevice
 * builds a new one the same way. Texture names are queued with the generation of their context and
 * deleted once a context is current. The lock m_lock guards the maps and that queue, and nested
 * calls take it again, so it has to be recursive.
 */
#include "platform/gfx/VideoDeviceGL.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "platform/gfx/DeviceFontGL.h"
#include "platform/gfx/GLPicture.h"
#include "platform/gfx/PictureConverter.h"
#include "platform/gfx/SurfaceGL.h"
#include "platform/gfx/TextureGL.h"

ZRN_SOURCE_FILE();

namespace {
// Shared by all devices and atomic, so it can be set on one thread while another presents. Present
// reads it at each swap of a picture drawn straight into the window.
std::atomic<bool> g_keepPresentedPictures{false};
// ChooseConversion reads this while a context's resources are made. Setting it does not by itself
// change a device that already has its context.
std::atomic<int32_t> g_conversion{ZRN_VideoDeviceGL::ZRN_CONVERSION_BY_RENDERER};
// The choice last logged: -1 none yet, else whether pictures were converted on the processor.
std::atomic<int32_t> g_conversionLogged{-1};
}  // namespace

void ZRN_VideoDeviceGL::SetKeepPresentedPictures(bool keep) { g_keepPresentedPictures = keep; }

void ZRN_VideoDeviceGL::SetConversion(ZRN_eConversion conversion) { g_conversion = conversion; }

// Looks for the names anywhere in the text and minds their case, because drivers add details:
// "llvmpipe (LLVM, 256 bits)" matches by its first word.
bool ZRN_VideoDeviceGL::IsSoftwareRenderer(const std::string& renderer) {
    // Mesa's software rasterizers name themselves so.
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (renderer.find(name) != std::string::npos) return true;
    return false;
}

// Needs the context current, since the renderer's name comes from the driver. An explicit choice
// wins; only ZRN_CONVERSION_BY_RENDERER looks at the name, so "llvmpipe" then leads to the
// processor and a hardware driver's name to the shaders.
void ZRN_VideoDeviceGL::ChooseConversion() {
    const GLubyte* name = m_gl->glGetString(GL_RENDERER);
    // glGetString can return null, from which a std::string must not be built.
    const std::string renderer = name ? reinterpret_cast<const char*>(name) : "";
    const int32_t asked = g_conversion;
    const bool onProcessor = asked == ZRN_CONVERSION_ON_PROCESSOR ||
                             (asked == ZRN_CONVERSION_BY_RENDERER && IsSoftwareRenderer(renderer));
    // A converter left from an earlier context is used again; it is dropped only when the choice
    // goes to the shaders.
    if (onProcessor && !m_converter) m_converter = std::make_unique<ZRN_PictureConverter>();
    if (!onProcessor) m_converter.reset();
    // Said once, and again only when a later device chooses otherwise.
    if (g_conversionLogged.exchange(onProcessor ? 1 : 0) != (onProcessor ? 1 : 0))
        ZRN_LOG(ZRN_LOG_INFO, L"OpenGL - Renderer '%s': video pictures become RGB %s", ZRN_Utf8ToWide(renderer).c_str(),
                onProcessor ? L"on the processor" : L"in shaders");
}

// One times the source plus zero times the destination: with these factors a drawn pixel simply
// replaces what was there.
ZRN_VideoDeviceGL::ZRN_VideoDeviceGL() : m_sourceBlend(GL_ONE), m_destBlend(GL_ZERO) {}

// Works in a fixed order: wrappers are cut loose first, GL objects go while the context still
// exists, and the maps are cleared only after their texture names have been taken. A wrapper
// destroyed later finds m_device null and does not call back into a device that is gone.
ZRN_VideoDeviceGL::~ZRN_VideoDeviceGL() {
    {
        ZRN_Lock lock(m_lock);
        // Wrappers still alive keep their pictures in memory but no longer reach this device.
        for (auto& entry : m_surfaces) {
            entry.first->m_device = nullptr;
            entry.first->m_inDevice = false;
        }
        for (auto& entry : m_textures) {
            entry.first->m_device = nullptr;
            entry.first->m_inDevice = false;
        }
        for (ZRN_DeviceFontGL* font : m_fonts) {
            font->m_device = nullptr;
            font->m_inDevice = false;
            // The face belongs to this device's FreeType library, which goes now.
            if (font->m_ftFace) FT_Done_Face(font->m_ftFace);
            font->m_ftFace = nullptr;
        }
    }
    if (m_context) {
        // Without a current context no GL call may be made. The names are then left alone and
        // deleting the context has to be enough.
        if (EnsureCurrent()) {
            std::vector<uint32_t> names;
            for (auto& entry : m_textures) entry.second->TakeNames(names);
            for (auto& entry : m_surfaces) entry.second->TakeNames(names);
            // A font texture counts only if this context made it. The same number from an earlier
            // generation could now name another object.
            for (ZRN_DeviceFontGL* font : m_fonts)
                if (font->m_texture && font->m_textureGeneration == m_generation) names.push_back(font->m_texture);
            FlushPendingDeletes();
            if (!names.empty()) m_gl->glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
            DestroyResources();
            m_context->doneCurrent();
        }
        delete m_context;
        m_context = nullptr;
    }
    m_textures.clear();
    m_surfaces.clear();
    m_fonts.clear();
    if (m_freetype) FT_Done_FreeType(m_freetype);
}

// CreateContext asks for this format, but a driver may grant less, so the version is checked again
// there. Reset notification lets Qt report a context lost to a graphics reset, which Present
// relies on. Depth and stencil are not requested, and a swap interval of 1 ties swaps to the
// display's refresh.
QSurfaceFormat ZRN_VideoDeviceGL::GetSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setOption(QSurfaceFormat::ResetNotification);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setSwapInterval(1);
    return format;
}

std::wstring ZRN_VideoDeviceGL::GetGLErrorName(uint32_t code) {
    switch (code) {
    case GL_NO_ERROR: return L"GL_NO_ERROR";
    case GL_INVALID_ENUM: return L"GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return L"GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return L"GL_INVALID_OPERATION";
    case 0x0503: return L"GL_STACK_OVERFLOW";
    case 0x0504: return L"GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return L"GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return L"GL_INVALID_FRAMEBUFFER_OPERATION";
    case 0x0507: return L"GL_CONTEXT_LOST";
    default: {
        wchar_t text[32];
        // The longest result is 11 characters of prefix and 8 hex digits, which fits in 32 with
        // its end mark. Code 0x0508 becomes GL_ERROR_0x0508.
        std::swprintf(text, 32, L"GL_ERROR_0x%04X", code);
        return text;
    }
    }
}

void ZRN_VideoDeviceGL::LogGLError(const wchar_t* function, int line, uint32_t code) {
    ZRN_LOG(ZRN_LOG_ERROR, L"%s(%d): OpenGL Error 0x%04X (%s)", function, line, code, GetGLErrorName(code).c_str());
}

// Returns true when no error was queued. An error may stem from any GL call since the last check,
// not just the latest one, so the function and line logged tell where it was noticed.
bool ZRN_VideoDeviceGL::CheckGLError(const wchar_t* function, int line) {
    const GLenum first = m_gl->glGetError();
    if (first == GL_NO_ERROR) return true;
    // Clear whatever else is queued, so that the next check reports its own call.
    for (int i = 0; i < 16 && m_gl->glGetError() != GL_NO_ERROR; ++i) {
    }
    LogGLError(function, line, first);
    return false;
}

// The gate before GL work: on false the caller must make no GL call. A context that is already
// current is accepted whatever window it is current on, which is why Present returns to m_window
// after showing a picture in another one.
bool ZRN_VideoDeviceGL::EnsureCurrent() {
    if (!m_context || !m_gl || m_lost) return false;
    if (QOpenGLContext::currentContext() == m_context) return true;
    // A context is current only on its own thread.
    if (m_context->thread() != QThread::currentThread()) return false;
    return m_context->makeCurrent(m_window);
}

bool ZRN_VideoDeviceGL::MakeCurrent() { return EnsureCurrent(); }

// Sets m_created last, so Present does nothing until everything is in place. A failed call can be
// repeated: m_window is cleared when the context fails, and a FreeType library already opened is
// used again. The same holds for a call after ReleaseContext.
ZRN_Status ZRN_VideoDeviceGL::Create(void* window, ZRN_VideoDisplayGL* display) {
    if (m_created) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    QWindow* target = static_cast<QWindow*>(window);
    if (!target) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_window = target;
    // Until the window gives its size (Resize), the back buffer covers the virtual desktop.
    QScreen* screen = target->screen() ? target->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // Qt gives logical sizes while the back buffer counts device pixels: a desktop of 1920 x
        // 1080 at ratio 1.5 gives 2880 x 1620.
        const QSize desktop = screen->virtualSize() * screen->devicePixelRatio();
        m_backBuffer = ZRN_Size(desktop.width(), desktop.height());
    }
    // Reached when there is no screen or it reports no area; CreateBackBuffer refuses a size of
    // zero.
    if (m_backBuffer.m_cx <= 0 || m_backBuffer.m_cy <= 0) m_backBuffer = ZRN_Size(1920, 1080);
    m_target = m_backBuffer;
    m_viewport = ZRN_VideoViewport();
    m_viewport.m_width = static_cast<uint32_t>(m_backBuffer.m_cx);
    m_viewport.m_height = static_cast<uint32_t>(m_backBuffer.m_cy);
    if (!m_freetype && FT_Init_FreeType(&m_freetype) != 0) {
        m_freetype = nullptr;
        ZRN_LOG(ZRN_LOG_ERROR, L"FreeType could not be initialised.");
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    std::wstring reason;
    if (!CreateContext(reason)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Failed to create an OpenGL 3.3 core context (%s)", reason.c_str());
        ZRN_LOG(ZRN_LOG_ERROR,
                L"OpenGL 3.3 is not available on this PC.  Please use another PC with an OpenGL 3.3 compatible "
                L"graphics driver.");
        m_window = nullptr;
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    m_display = display;
    m_created = true;
    return ZRN_STATUS_OK;
}

// Makes the context and everything in it, or leaves m_context and m_gl null with the cause in
// reason. The caller must have disposed of an earlier context, because m_context is overwritten
// here.
bool ZRN_VideoDeviceGL::CreateContext(std::wstring& reason) {
    QOpenGLContext* context = new QOpenGLContext();
    context->setFormat(GetSurfaceFormat());
    if (!context->create()) {
        delete context;
        reason = L"no context could be made";
        return false;
    }
    // create() can succeed with a lower version than the one asked for. Version 4.1 passes on its
    // major number, 3.3 passes on both, and 3.2 and 2.1 are refused.
    const QSurfaceFormat made = context->format();
    if (made.majorVersion() < 3 || (made.majorVersion() == 3 && made.minorVersion() < 3)) {
        wchar_t text[80];
        std::swprintf(text, 80, L"the driver offers OpenGL %d.%d", made.majorVersion(), made.minorVersion());
        reason = text;
        delete context;
        return false;
    }
    // A QWindow has no native handle until it is created, and the context can only be made current
    // on a window that has one.
    if (!m_window->handle()) m_window->create();
    if (!context->makeCurrent(m_window)) {
        delete context;
        reason = L"the context cannot draw on the window";
        return false;
    }
    QOpenGLFunctions_3_3_Core* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context);
    if (!gl || !gl->initializeOpenGLFunctions()) {
        context->doneCurrent();
        delete context;
        reason = L"the OpenGL 3.3 core functions are missing";
        return false;
    }
    // Stored before CreateResources, which works through these members; the failure path below has
    // to clear them again.
    m_context = context;
    m_gl = gl;
    // From here on, names of earlier contexts can be told apart. If name 5 was queued under
    // generation 1, FlushPendingDeletes drops it under generation 2, where 5 may be a different,
    // living object.
    ++m_generation;
    if (!CreateResources(reason)) {
        DestroyResources();
        context->doneCurrent();
        delete context;
        m_context = nullptr;
        m_gl = nullptr;
        return false;
    }
    return true;
}

// Needs the new context current. On failure it returns with some objects already made, and the
// caller clears them with DestroyResources, which skips names that are still 0.
bool ZRN_VideoDeviceGL::CreateResources(std::wstring& reason) {
    ChooseConversion();
    std::string error;
    if (!m_programs.Create(m_gl, error)) {
        reason = L"shader programs: " + ZRN_Utf8ToWide(error);
        return false;
    }
    m_gl->glGenVertexArrays(1, &m_vertexArray);
    m_gl->glGenBuffers(1, &m_vertexBuffer);
    m_gl->glGenFramebuffers(1, &m_readFramebuffer);
    // The vertex array records the attribute layout together with the buffer bound at each
    // glVertexAttribPointer call, so both must be bound first. Later drawing only binds the vertex
    // array to get the layout back.
    m_gl->glBindVertexArray(m_vertexArray);
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    m_gl->glEnableVertexAttribArray(ZRN_GLPrograms::ZRN_ATTRIBUTE_POSITION);
    m_gl->glEnableVertexAttribArray(ZRN_GLPrograms::ZRN_ATTRIBUTE_COLOR);
    m_gl->glEnableVertexAttribArray(ZRN_GLPrograms::ZRN_ATTRIBUTE_UV);
    m_gl->glVertexAttribPointer(ZRN_GLPrograms::ZRN_ATTRIBUTE_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                reinterpret_cast<const void*>(offsetof(Vertex, x)));
    // Four bytes become four floats scaled to the range 0 to 1: byte 255 arrives in the shader as
    // 1.0 and byte 128 as about 0.502.
    m_gl->glVertexAttribPointer(ZRN_GLPrograms::ZRN_ATTRIBUTE_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                reinterpret_cast<const void*>(offsetof(Vertex, color)));
    m_gl->glVertexAttribPointer(ZRN_GLPrograms::ZRN_ATTRIBUTE_UV, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                reinterpret_cast<const void*>(offsetof(Vertex, u)));
    uint32_t samplers[3] = {};
    // A bound sampler overrides the filter and wrap settings of the texture itself, so one texture
    // can be drawn with either filter without being changed.
    m_gl->glGenSamplers(3, samplers);
    m_samplerTexture = samplers[0];
    m_samplerNearest = samplers[1];
    m_samplerLinear = samplers[2];
    for (uint32_t sampler : samplers) {
        // Clamping keeps linear filtering at an edge from mixing in pixels of the opposite edge.
        m_gl->glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_gl->glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // The texture sampler takes the filters last asked for, also in a context made after a reset.
    m_gl->glSamplerParameteri(m_samplerTexture, GL_TEXTURE_MAG_FILTER, m_textureFilter[0] ? GL_LINEAR : GL_NEAREST);
    m_gl->glSamplerParameteri(m_samplerTexture, GL_TEXTURE_MIN_FILTER, m_textureFilter[1] ? GL_LINEAR : GL_NEAREST);
    m_gl->glSamplerParameteri(m_samplerNearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_gl->glSamplerParameteri(m_samplerNearest, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    m_gl->glSamplerParameteri(m_samplerLinear, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    m_gl->glSamplerParameteri(m_samplerLinear, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    if (!CheckGLError(L"ZRN_VideoDeviceGL::CreateResources", __LINE__)) {
        reason = L"vertex arrays or samplers";
        return false;
    }
    return CreateBackBuffer(reason);
}

// Takes its size from m_backBuffer, which the caller sets first, and needs the context current.
// The size is checked before anything is deleted, so a size the driver cannot hold leaves the old
// objects as they were.
bool ZRN_VideoDeviceGL::CreateBackBuffer(std::wstring& reason) {
    GLint largest = 0;
    m_gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    m_largestTexture = largest;
    if (m_backBuffer.m_cx <= 0 || m_backBuffer.m_cy <= 0 || m_backBuffer.m_cx > largest ||
        m_backBuffer.m_cy > largest) {
        wchar_t text[120];
        std::swprintf(text, 120, L"a back buffer of %d x %d pixels is beyond the driver's largest of %d",
                      m_backBuffer.m_cx, m_backBuffer.m_cy, largest);
        reason = text;
        return false;
    }
    // Both offscreen pictures have the old size. They must go before ChooseTarget, which uses an
    // existing m_framebuffer again without looking at its size.
    DeleteOffscreen(m_framebuffer, m_framebufferTexture);
    DeleteOffscreen(m_keptFramebuffer, m_keptTexture);
    m_presented = m_kept = m_clearPending = false;
    if (!ChooseTarget(reason)) return false;
    BindTarget();
    // glClear obeys the scissor test, so a rectangle left from earlier drawing would leave part of
    // the buffer uncleared.
    m_gl->glDisable(GL_SCISSOR_TEST);
    m_gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    m_gl->glClear(GL_COLOR_BUFFER_BIT);
    // A new back buffer is seen whole.
    m_viewport.m_x = m_viewport.m_y = 0;
    m_viewport.m_width = static_cast<uint32_t>(m_backBuffer.m_cx);
    m_viewport.m_height = static_cast<uint32_t>(m_backBuffer.m_cy);
    return true;
}

// Draws straight into the window only if the back buffer has exactly its size in device pixels and
// pictures are not shown in another window. A window of 1280 x 720 at ratio 1.5 is 1920 x 1080
// pixels and matches a back buffer of that size; at ratio 1 it does not, and the offscreen buffer
// is used.
bool ZRN_VideoDeviceGL::ChooseTarget(std::wstring& reason) {
    const qreal ratio = m_window->devicePixelRatio();
    m_intoWindow = !m_presentedElsewhere && static_cast<int32_t>(m_window->width() * ratio) == m_backBuffer.m_cx &&
                   static_cast<int32_t>(m_window->height() * ratio) == m_backBuffer.m_cy;
    if (m_intoWindow) {
        DeleteOffscreen(m_framebuffer, m_framebufferTexture);
        return true;
    }
    return m_framebuffer || MakeOffscreen(m_framebuffer, m_framebufferTexture, reason);
}

// Makes a black texture of the back buffer's size with a framebuffer around it. Both names are
// overwritten, so they must be 0 on entry, and the new framebuffer stays bound: callers bind the
// target they want afterwards.
bool ZRN_VideoDeviceGL::MakeOffscreen(uint32_t& framebuffer, uint32_t& texture, std::wstring& reason) {
    m_gl->glGenTextures(1, &texture);
    m_gl->glBindTexture(GL_TEXTURE_2D, texture);
    m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_backBuffer.m_cx, m_backBuffer.m_cy, 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, nullptr);
    // The texture has level 0 only. Saying so keeps it complete even for a filter that would look
    // for smaller levels.
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    m_gl->glGenFramebuffers(1, &framebuffer);
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    m_gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const GLenum status = m_gl->glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (!CheckGLError(L"ZRN_VideoDeviceGL::MakeOffscreen", __LINE__) || status != GL_FRAMEBUFFER_COMPLETE) {
        wchar_t text[80];
        std::swprintf(text, 80, L"the back buffer is incomplete (0x%04X)", status);
        reason = text;
        DeleteOffscreen(framebuffer, texture);
        return false;
    }
    m_gl->glDisable(GL_SCISSOR_TEST);
    m_gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    m_gl->glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

// Sets both names to 0, which means "none" throughout this class, so a second call does nothing.
void ZRN_VideoDeviceGL::DeleteOffscreen(uint32_t& framebuffer, uint32_t& texture) {
    if (framebuffer) m_gl->glDeleteFramebuffers(1, &framebuffer);
    if (texture) m_gl->glDeleteTextures(1, &texture);
    framebuffer = texture = 0;
}

void ZRN_VideoDeviceGL::BindTarget() {
    // The window's framebuffer is asked of Qt at each bind, as its name need not be 0 on every
    // platform.
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_intoWindow ? m_context->defaultFramebufferObject() : m_framebuffer);
}

// Turns a row counted from the top into the lowest GL row of a rectangle. In a window 1080 high, y
// = 100 with height 50 gives 1080 - 100 - 50 = 930; offscreen rows are already kept from the top,
// so 100 stays 100.
int32_t ZRN_VideoDeviceGL::TargetRow(int32_t y, int32_t height) const {
    return m_intoWindow ? m_backBuffer.m_cy - y - height : y;
}

// Needs the context current. It ends in ForgetResources, so that no deleted name is kept and a
// repeated call finds only zeros.
void ZRN_VideoDeviceGL::DestroyResources() {
    if (!m_gl) return;
    m_programs.Destroy(m_gl);
    DeleteLineResources();
    DeleteOffscreen(m_framebuffer, m_framebufferTexture);
    DeleteOffscreen(m_keptFramebuffer, m_keptTexture);
    if (m_readFramebuffer) m_gl->glDeleteFramebuffers(1, &m_readFramebuffer);
    if (m_vertexBuffer) m_gl->glDeleteBuffers(1, &m_vertexBuffer);
    if (m_vertexArray) m_gl->glDeleteVertexArrays(1, &m_vertexArray);
    const uint32_t samplers[3] = {m_samplerTexture, m_samplerNearest, m_samplerLinear};
    for (uint32_t sampler : samplers)
        if (sampler) m_gl->glDeleteSamplers(1, &sampler);
    ForgetResources();
}

// Makes no GL call, so it can also run when the context is lost or already deleted. Without it,
// old names would be taken for objects of the next context.
void ZRN_VideoDeviceGL::ForgetResources() {
    m_programs.Forget();
    m_framebuffer = m_framebufferTexture = m_keptFramebuffer = m_keptTexture = m_vertexBuffer = m_vertexArray = 0;
    m_readFramebuffer = 0;
    for (CopiedRows& strip : m_lineStrips) strip = CopiedRows();
    m_clearBand = CopiedRows();
    m_lineLooks.clear();
    m_intoWindow = m_presented = m_kept = m_clearPending = false;
    m_samplerTexture = m_samplerNearest = m_samplerLinear = 0;
}

// Textures can be given up where the context is not current, so their names only go on the list
// here. The caller holds m_lock, and the generation is read first so that it belongs to the names
// then taken.
void ZRN_VideoDeviceGL::QueueDelete(ZRN_GLPicture& picture) {
    const uint32_t generation = picture.GetGeneration();
    std::vector<uint32_t> names;
    picture.TakeNames(names);
    for (uint32_t name : names) m_pendingDeletes.emplace_back(generation, name);
}

void ZRN_VideoDeviceGL::QueueDeleteFontTexture(ZRN_DeviceFontGL* font) {
    if (font->m_texture) m_pendingDeletes.emplace_back(font->m_textureGeneration, font->m_texture);
    font->m_texture = 0;
    font->m_textureGeneration = 0;
}

// Needs the context current. The names are copied out under the lock and the list is emptied, so
// each name is handed to GL at most once.
void ZRN_VideoDeviceGL::FlushPendingDeletes() {
    std::vector<uint32_t> names;
    {
        ZRN_Lock lock(m_lock);
        if (m_pendingDeletes.empty()) return;
        // Names of an earlier context went with it.
        for (const auto& pending : m_pendingDeletes)
            if (pending.first == m_generation) names.push_back(pending.second);
        m_pendingDeletes.clear();
    }
    if (!names.empty()) m_gl->glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
}

// Gives up the context but not the device: textures stay in their map with their pictures in
// memory, and Create may be called again. Surfaces are dropped through OnDeviceLost.
ZRN_Status ZRN_VideoDeviceGL::ReleaseContext() {
    if (!m_created) {
        ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        return ZRN_STATUS_OK;
    }
    {
        ZRN_Lock lock(m_lock);
        OnDeviceLost();
        // Queued while the context still exists, so that the flush below can delete the names in
        // it.
        for (auto& entry : m_textures) QueueDelete(*entry.second);
        for (ZRN_DeviceFontGL* font : m_fonts) QueueDeleteFontTexture(font);
    }
    if (m_context) {
        if (EnsureCurrent()) {
            FlushPendingDeletes();
            DestroyResources();
            m_context->doneCurrent();
        }
        delete m_context;
    }
    m_context = nullptr;
    m_gl = nullptr;
    m_created = false;
    m_lost = false;
    // Repeated for the case where the context could not be made current and DestroyResources did
    // not run.
    ForgetResources();
    ZRN_Lock lock(m_lock);
    // Names that could not be flushed went with the context.
    m_pendingDeletes.clear();
    return ZRN_STATUS_OK;
}

// Must be called on the thread that has the context now. Qt does not allow a context to be moved
// while it is current, so it is released first; afterwards EnsureCurrent succeeds only on the new
// thread.
ZRN_Status ZRN_VideoDeviceGL::MoveToThread(QThread* thread) {
    if (!m_context) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (m_context->thread() != QThread::currentThread()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (QOpenGLContext::currentContext() == m_context) m_context->doneCurrent();
    m_context->moveToThread(thread);
    return ZRN_STATUS_OK;
}

void ZRN_VideoDeviceGL::OnDeviceLost() {
    ZRN_Lock lock(m_lock);
    // Surfaces lose their storage; their owners make new ones. Textures keep their pictures.
    for (auto& entry : m_surfaces) {
        // The wrapper is marked as out of the device before its entry leaves the map. Its GL names
        // are queued rather than deleted, because the context may be lost or belong to another
        // thread.
        entry.first->m_inDevice = false;
        entry.first->ReleaseResources();
        QueueDelete(*entry.second);
    }
    m_surfaces.clear();
}

// Takes one of two ways: a lost or missing context is replaced with all its objects, while a
// working one only gets a new back buffer, and its surfaces and textures stay.
ZRN_Status ZRN_VideoDeviceGL::DoReset() {
    ZRN_Lock lock(m_lock);
    std::wstring reason;
    if (!m_context || m_lost || !m_context->isValid()) {
        // The context is gone: a new one, whose objects replace everything the old one held.
        if (m_context) {
            if (m_context->isValid() && !m_lost && EnsureCurrent()) DestroyResources();
            delete m_context;
        }
        m_context = nullptr;
        m_gl = nullptr;
        ForgetResources();
        // The queued names all belong to contexts that are gone, so there is nothing left to
        // delete.
        m_pendingDeletes.clear();
        // Stays set if CreateContext fails, so that the next Present comes back here through
        // RecoverLostDevice.
        m_lost = true;
        if (!CreateContext(reason)) {
            ZRN_LOG(ZRN_LOG_ERROR, L"OpenGL - Failed to reset device: %s", reason.c_str());
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
        m_lost = false;
        return ZRN_STATUS_OK;
    }
    if (!EnsureCurrent()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"OpenGL - Failed to reset device: %s", L"the context is not current on this thread");
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    FlushPendingDeletes();
    if (!CreateBackBuffer(reason)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"OpenGL - Failed to reset device: %s", reason.c_str());
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}

void ZRN_VideoDeviceGL::RecoverLostDevice() {
    ZRN_Lock lock(m_lock);
    // Set first, because it makes DoReset build a new context even if the old one still looks
    // valid.
    m_lost = true;
    OnDeviceLost();
    if (DoReset() != ZRN_STATUS_OK) return;  // still lost: the next Present tries again
    // The window shows nothing of the new back buffer yet: it paints again.
    if (m_window) QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest));
}

// Records the window's size in m_target even when it is zero, while m_backBuffer changes only to a
// size with an area. Going from 800 x 600 to 0 x 0 and back therefore makes no new back buffer.
ZRN_Status ZRN_VideoDeviceGL::Resize(int32_t cx, int32_t cy) {
    if (cx < 0 || cy < 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    m_target = ZRN_Size(cx, cy);
    // A window with no area keeps the back buffer it had; it draws nothing.
    if (cx == 0 || cy == 0 || (m_backBuffer.m_cx == cx && m_backBuffer.m_cy == cy)) return ZRN_STATUS_OK;
    const ZRN_Size previous = m_backBuffer;
    // Set ahead of the work because CreateBackBuffer reads it. With the context lost it simply
    // waits here for DoReset.
    m_backBuffer = ZRN_Size(cx, cy);
    if (m_lost || !m_context || !m_context->isValid()) return ZRN_STATUS_OK;  // made at the recovery
    // Only the back buffer is new: surfaces and textures live in the same context and stay.
    std::wstring reason;
    if (!EnsureCurrent() || !CreateBackBuffer(reason)) {
        if (reason.empty()) reason = L"the context is not current on this thread";
        ZRN_LOG(ZRN_LOG_ERROR, L"OpenGL - Failed to resize the back buffer: %s", reason.c_str());
        // The old back buffer stays, and is stretched into the window.
        m_backBuffer = previous;
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}

ZRN_Size ZRN_VideoDeviceGL::GetBackBufferSize() {
    ZRN_Lock lock(m_lock);
    return m_backBuffer;
}

ZRN_Size ZRN_VideoDeviceGL::GetTargetSize() {
    ZRN_Lock lock(m_lock);
    return m_target;
}

// Shows the back buffer in the given window, or in the device's own when window is null. A frame
// that cannot be shown now, on the wrong thread or in a window that is not exposed, is skipped and
// still returns OK; so does a lost context, after an attempt to recover it.
ZRN_Status ZRN_VideoDeviceGL::Present(void* window) {
    QWindow* target = window ? static_cast<QWindow*>(window) : m_window;
    if (!m_created || !target) return ZRN_STATUS_OK;
    bool lost = m_lost || !m_context || !m_context->isValid();
    if (!lost && m_context->thread() != QThread::currentThread()) return ZRN_STATUS_OK;
    if (!lost && !target->isExposed()) return ZRN_STATUS_OK;
    if (!lost && !m_context->makeCurrent(target)) {
        // A failed makeCurrent alone does not mean a loss. Only a context that is no longer valid
        // is rebuilt; otherwise just this frame is skipped.
        lost = !m_context->isValid();
        if (!lost) return ZRN_STATUS_OK;
    }
    if (lost) {
        RecoverLostDevice();
        return ZRN_STATUS_OK;
    }
    // Comes after makeCurrent, since this is where deletes queued elsewhere finally reach GL.
    FlushPendingDeletes();
    ClearPending();
    if (m_intoWindow && target == m_window) {
        // Copied before the swap, because the content of a window's back buffer is undefined
        // afterwards.
        m_kept = g_keepPresentedPictures && KeepPresentedPicture();
        m_context->swapBuffers(target);
        RepaintAfterFirstSwapAtSize();
        m_presented = true;
        return ZRN_STATUS_OK;
    }
    if (m_intoWindow) {
        // Drawn into the device's own window but shown in another: drawn again offscreen, for it.
        m_presentedElsewhere = true;
        QCoreApplication::postEvent(target, new QEvent(QEvent::UpdateRequest));
        return ZRN_STATUS_OK;
    }
    // Cleared again once pictures go to the device's own window, so that the next ChooseTarget may
    // draw straight into it.
    m_presentedElsewhere = target != m_window;
    // The whole back buffer into the window: pixel for pixel when it has the window's size, stretched
    // while a resize has not reached the device yet.
    const qreal ratio = target->devicePixelRatio();
    const GLsizei width = static_cast<GLsizei>(target->width() * ratio);
    const GLsizei height = static_cast<GLsizei>(target->height() * ratio);
    // At equal size each pixel maps to one pixel and nearest filtering copies it unchanged. A back
    // buffer of 1280 x 720 in a window of 1920 x 1080 is enlarged by 1.5 and needs linear
    // filtering.
    const bool exact = width == m_backBuffer.m_cx && height == m_backBuffer.m_cy;
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_context->defaultFramebufferObject());
    m_gl->glViewport(0, 0, width, height);
    // A scissor rectangle or blending left on by earlier drawing would cut the picture or mix it
    // with the window's old content.
    m_gl->glDisable(GL_SCISSOR_TEST);
    m_gl->glDisable(GL_BLEND);
    // The corners below are already in clip space, -1 to 1, so the matrix must leave them as they
    // are.
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Back-buffer rows are kept from the top: texture row 0 goes to the window's top edge.
    const Vertex quad[6] = {{-1, 1, 0, 0xFFFFFFFFu, 0, 0},  {1, 1, 0, 0xFFFFFFFFu, 1, 0},
                            {1, -1, 0, 0xFFFFFFFFu, 1, 1},  {-1, 1, 0, 0xFFFFFFFFu, 0, 0},
                            {1, -1, 0, 0xFFFFFFFFu, 1, 1},  {-1, -1, 0, 0xFFFFFFFFu, 0, 1}};
    m_gl->glActiveTexture(GL_TEXTURE0);
    m_gl->glBindTexture(GL_TEXTURE_2D, m_framebufferTexture);
    m_gl->glBindSampler(0, exact ? m_samplerNearest : m_samplerLinear);
    m_programs.Use(m_gl, ZRN_GLPrograms::ZRN_PROGRAM_RGBA, identity, 1.0f, 0);
    m_gl->glBindVertexArray(m_vertexArray);
    // The array buffer binding is not part of the vertex array, so glBufferData needs it bound
    // separately.
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    m_gl->glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STREAM_DRAW);
    m_gl->glDrawArrays(GL_TRIANGLES, 0, 6);
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    m_context->swapBuffers(target);
    // Drawing goes on in the device's own window, which outlives any other it presents to.
    if (target != m_window)
        m_context->makeCurrent(m_window);
    else
        RepaintAfterFirstSwapAtSize();
    // The window's framebuffer was bound for the copy; without this, later drawing would miss the
    // offscreen back buffer.
    BindTarget();
    return ZRN_STATUS_OK;
}

// Asks for one more paint after the first swap at a new window size. The size is remembered before
// the event is posted, so the swap of that extra paint returns early; otherwise each paint would
// ask for another without end.
void ZRN_VideoDeviceGL::RepaintAfterFirstSwapAtSize() {
    const qreal ratio = m_window->devicePixelRatio();
    const ZRN_Size size(static_cast<int32_t>(m_window->width() * ratio),
                        static_cast<int32_t>(m_window->height() * ratio));
    if (size == m_swappedSize) return;
    m_swappedSize = size;
    QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest));
}

// Makes the kept picture's framebuffer on first use and copies the window's back buffer into it.
// CreateBackBuffer deletes it, so it cannot have an outdated size here. On false, Present leaves
// m_kept unset and ReadBackBuffer refuses to read.
bool ZRN_VideoDeviceGL::KeepPresentedPicture() {
    std::wstring reason;
    if (!m_keptFramebuffer && !MakeOffscreen(m_keptFramebuffer, m_keptTexture, reason)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"OpenGL - Failed to keep the presented picture: %s", reason.c_str());
        return false;
    }
    const GLint w = m_backBuffer.m_cx, h = m_backBuffer.m_cy;
    m_gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_context->defaultFramebufferObject());
    m_gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_keptFramebuffer);
    m_gl->glDisable(GL_SCISSOR_TEST);
    // Both rectangles are equal, so pixels are copied one to one and rows stay in the window's
    // order, from the bottom. ReadBackBuffer counts on that when it turns them over.
    m_gl->glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    BindTarget();
    return CheckGLError(L"ZRN_VideoDeviceGL::KeepPresentedPicture", __LINE__);
}

// Drops the context as a real loss would, leaving m_created and m_window alone. The next Present
// sees m_lost and recovers; surfaces are released there, not here.
void ZRN_VideoDeviceGL::ForceContextLoss() {
    ZRN_Lock lock(m_lock);
    if (!m_context) return;
    if (EnsureCurrent()) m_context->doneCurrent();
    delete m_context;
    m_context = nullptr;
    m_gl = nullptr;
    ForgetResources();
    m_lost = true;
}

bool ZRN_VideoDeviceGL::IsSurfaceFilteringOn() {
    ZRN_Lock lock(m_lock);
    return m_surfaceFilter != 0;
}

// Reads a rectangle counted from the top left, and returns its rows from the top whichever target
// is in use. The rectangle must have an area and lie inside the back buffer: it is refused, not
// clipped.
ZRN_Status ZRN_VideoDeviceGL::ReadBackBuffer(int32_t x, int32_t y, int32_t width, int32_t height,
                                             std::vector<uint32_t>& pixels) {
    pixels.clear();
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > m_backBuffer.m_cx || y + height > m_backBuffer.m_cy)
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (!EnsureCurrent()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ClearPending();
    // The offscreen back buffer keeps its rows from the top; the window and the kept copy of what
    // was swapped into it keep them from the bottom.
    uint32_t source = m_framebuffer;
    if (m_intoWindow && m_presented && !m_kept) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_VideoDeviceGL::ReadBackBuffer: the picture presented was not kept");
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    // After a swap the window's own buffer can no longer be relied on, so the copy made by
    // KeepPresentedPicture is read instead. Before it, the window's buffer still holds the
    // drawing.
    if (m_intoWindow) source = m_presented ? m_keptFramebuffer : m_context->defaultFramebufferObject();
    pixels.resize(size_t(width) * size_t(height));
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, source);
    // Pixels take 4 bytes, so with this alignment rows follow each other without gaps, as the size
    // of the vector assumes.
    m_gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    m_gl->glReadPixels(x, TargetRow(y, height), width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    BindTarget();
    if (!CheckGLError(L"ZRN_VideoDeviceGL::ReadBackBuffer", __LINE__)) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    // Turns rows read from the bottom over in place. With a height of 5, rows 0 and 4 and then 1
    // and 3 change places, and row 2 stays.
    if (m_intoWindow)
        for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(pixels.begin() + ptrdiff_t(top) * width, pixels.begin() + ptrdiff_t(top + 1) * width,
                             pixels.begin() + ptrdiff_t(bottom) * width);
    return ZRN_STATUS_OK;
}
