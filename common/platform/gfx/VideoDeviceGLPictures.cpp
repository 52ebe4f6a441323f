#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QOpenGLFunctions_3_3_Core>
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include "core/LogSite.h"
#include "platform/gfx/GLPicture.h"
#include "platform/gfx/PictureConverter.h"
#include "platform/gfx/SurfaceGL.h"
#include "platform/gfx/TextureGL.h"
#include "platform/gfx/VideoDeviceGL.h"
#include "video/PixelFormat.h"

ZRN_SOURCE_FILE();

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Fills a rectangle of a picture in memory (null: all of it); planar pictures are filled whole and
// UYVY by whole pixel pairs.
void FillPicture(uint8_t* bits, const ZRN_VideoFormatInfo& f, uint32_t colorValue, const ZRN_Rect* rect) {
    int32_t x = 0, y = 0, w = f.m_width, h = f.m_height;
    const bool planar = f.m_pixelType == ZRN_PF_YUV420P || f.m_pixelType == ZRN_PF_NV12;
    if (rect && !planar) {
        x = std::clamp(rect->m_left, 0, f.m_width);
        y = std::clamp(rect->m_top, 0, f.m_height);
        w = std::clamp(rect->m_right, x, f.m_width) - x;
        h = std::clamp(rect->m_bottom, y, f.m_height) - y;
        if (f.m_pixelType == ZRN_PF_UYVY_422 && (x & 1)) {
            --x;
            ++w;
        }
    }
    if (w <= 0 || h <= 0) return;
    const int64_t offset = int64_t(y) * f.m_pitch + int64_t(x) * ZRN_GetPixelFormatBits(f.m_pixelType) / 8;
    ZRN_FillPixelFormatPicture(bits + offset, f.m_pitch, f.m_rowCount - y, w, h, f.m_pixelType, colorValue);
}

int32_t NextPowerOfTwo(int32_t value) {
    int32_t p = 1;
    while (p < value && p < (1 << 30)) p <<= 1;
    return p;
}

}  // namespace

ZRN_Status ZRN_VideoDeviceGL::LookupTexture(ZRN_Texture* texture, ZRN_TextureGL*& found, ZRN_GLPicture*& picture) {
    found = nullptr;
    picture = nullptr;
    ZRN_TextureGL* candidate = dynamic_cast<ZRN_TextureGL*>(texture);
    ZRN_Lock lock(m_lock);
    auto it = candidate ? m_textures.find(candidate) : m_textures.end();
    if (it == m_textures.end()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    found = candidate;
    picture = it->second.get();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceGL::LookupSurface(ZRN_Surface* surface, ZRN_SurfaceGL*& found, ZRN_GLPicture*& picture) {
    found = nullptr;
    picture = nullptr;
    ZRN_SurfaceGL* candidate = dynamic_cast<ZRN_SurfaceGL*>(surface);
    ZRN_Lock lock(m_lock);
    auto it = candidate ? m_surfaces.find(candidate) : m_surfaces.end();
    if (it == m_surfaces.end()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    found = candidate;
    picture = it->second.get();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceGL::CreateTexture(int32_t width, int32_t height, int32_t pixelType, bool clear,
                                            ZRN_Texture*& texture) {
    texture = nullptr;
    if (width <= 0 || height <= 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (!ZRN_GLPicture::IsDrawable(pixelType)) return ZRN_FAIL(ZRN_STATUS_VIDEO_INVALID_FORMAT);
    // A picture the driver cannot hold is refused here, once, rather than failing at every drawing.
    const int32_t largest = m_largestTexture;
    if (largest > 0 && (width > largest || height > largest)) {
        ZRN_LOG(ZRN_LOG_ERROR,
                L"ZRN_VideoDeviceGL::CreateTexture: a %d x %d texture is larger than the driver's largest of %d x %d",
                width, height, largest, largest);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    ZRN_TextureGL* made = new (std::nothrow) ZRN_TextureGL(this, width, height, pixelType);
    std::unique_ptr<ZRN_GLPicture> picture(new (std::nothrow) ZRN_GLPicture());
    if (!made || !picture) {
        delete made;
        return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    ZRN_Status st = made->Allocate();
    if (st != ZRN_STATUS_OK) {
        delete made;
        return ZRN_FAIL(st);
    }
    if (clear) FillPicture(made->m_data, made->GetLockedFormat(), kOpaqueBlack, nullptr);
    ZRN_Lock lock(m_lock);
    m_textures.emplace(made, std::move(picture));
    made->m_inDevice = true;
    texture = made;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceGL::ReleaseTexture(ZRN_Texture* texture) {
    ZRN_TextureGL* candidate = dynamic_cast<ZRN_TextureGL*>(texture);
    ZRN_Lock lock(m_lock);
    auto it = candidate ? m_textures.find(candidate) : m_textures.end();
    if (it == m_textures.end()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    QueueDelete(*it->second);
    m_textures.erase(it);
    candidate->m_inDevice = false;
    if (m_stageTexture == candidate) m_stageTexture = nullptr;
    return ZRN_STATUS_OK;
}

void ZRN_VideoDeviceGL::OnTextureDeleted(ZRN_TextureGL* texture) {
    ZRN_Lock lock(m_lock);
    if (texture->m_inDevice) ReleaseTexture(texture);
}

ZRN_Status ZRN_VideoDeviceGL::ColorFill(ZRN_Texture* texture, const ZRN_Color&, const ZRN_Rect*) {
    ZRN_Lock lock(m_lock);
    ZRN_TextureGL* found = nullptr;
    ZRN_GLPicture* picture = nullptr;
    ZRN_Status st = LookupTexture(texture, found, picture);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A texture is always filled whole with opaque black, whatever colour is asked for.
    found->m_semaphore.Wait(ZRN_INFINITE);
    FillPicture(found->m_data, found->GetLockedFormat(), kOpaqueBlack, nullptr);
    ++found->m_version;
    found->m_semaphore.Release(1);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceGL::CopyTexture(ZRN_Texture* destination, int32_t x, int32_t y, int32_t width,
                                          int32_t height, ZRN_Texture* source, int32_t sourceX, int32_t sourceY) {
    ZRN_Lock lock(m_lock);
    ZRN_TextureGL *dst = nullptr, *src = nullptr;
    ZRN_GLPicture* picture = nullptr;
    ZRN_Status st = LookupTexture(destination, dst, picture);
    if (st == ZRN_STATUS_OK) st = LookupTexture(source, src, picture);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The source from (source x, source y) with its own width and height, stretched into the
    // destination rectangle; both must lie inside their pictures, which share one packed pixel type.
    const int32_t bytes = ZRN_GetPixelFormatBits(src->m_pixelType) / 8;
    if (dst == src || dst->m_pixelType != src->m_pixelType || bytes == 0 || src->m_pixelType == ZRN_PF_UYVY_422 ||
        src->m_pixelType == ZRN_PF_NV12 || src->m_pixelType == ZRN_PF_YUV420P || width <= 0 || height <= 0 ||
        x < 0 || y < 0 || x + width > dst->m_width || y + height > dst->m_height || sourceX != 0 || sourceY != 0) {
        LogGLError(L"ZRN_VideoDeviceGL::CopyTexture", __LINE__, GL_INVALID_OPERATION);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    dst->m_semaphore.Wait(ZRN_INFINITE);
    src->m_semaphore.Wait(ZRN_INFINITE);
    for (int32_t row = 0; row < height; ++row) {
        const int64_t sy = int64_t(row) * src->m_height / height;
        uint8_t* out = dst->m_data + int64_t(y + row) * dst->m_pitch + int64_t(x) * bytes;
        const uint8_t* in = src->m_data + sy * src->m_pitch;
        for (int32_t col = 0; col < width; ++col)
            std::memcpy(out + int64_t(col) * bytes, in + int64_t(col) * src->m_width / width * bytes, size_t(bytes));
    }
    ++dst->m_version;
    src->m_semaphore.Release(1);
    dst->m_semaphore.Release(1);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceGL::MakeSurface(int32_t width, int32_t height, int32_t pixelType, ZRN_SurfaceGL*& surface) {
    surface = nullptr;
    ZRN_SurfaceGL* made = new (std::nothrow) ZRN_SurfaceGL(this, width, height, pixelType);
    std::unique_ptr<ZRN_GLPicture> picture(new (std::nothrow) ZRN_GLPicture());
    if (!made || !picture) {
        delete made;
        return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    ZRN_Status st = made->Allocate();
    if (st != ZRN_STATUS_OK) {
        delete made;
        return ZRN_FAIL(st);
    }
    ZRN_Lock lock(m_lock);
    m_surfaces.emplace(made, std::move(picture));
    made->m_inDevice = true;
    surface = made;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceGL::CreateOffscreenSurface(int32_t width, int32_t height, int32_t pixelType, bool clear,
                                                     ZRN_Surface*& surface) {
    surface = nullptr;
    if (width <= 0 || height <= 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (!ZRN_GLPicture::IsDrawable(pixelType)) return ZRN_FAIL(ZRN_STATUS_VIDEO_INVALID_FORMAT);
    ZRN_Lock lock(m_lock);
    ZRN_SurfaceGL* made = nullptr;
    ZRN_Status st = MakeSurface(width, height, pixelType, made);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (clear) {
        made->m_semaphore.Wait(ZRN_INFINITE);
        FillPicture(made->m_data, made->GetLockedFormat(), kOpaqueBlack, nullptr);
        made->m_semaphore.Release(1);
    }
    surface = made;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceGL::ReleaseSurface(ZRN_Surface* surface) {
    ZRN_SurfaceGL* candidate = dynamic_cast<ZRN_SurfaceGL*>(surface);
    ZRN_Lock lock(m_lock);
    auto it = candidate ? m_surfaces.find(candidate) : m_surfaces.end();
    if (it == m_surfaces.end()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    QueueDelete(*it->second);
    m_surfaces.erase(it);
    candidate->m_inDevice = false;
    return ZRN_STATUS_OK;
}

void ZRN_VideoDeviceGL::OnSurfaceDeleted(ZRN_SurfaceGL* surface) {
    ZRN_Lock lock(m_lock);
    if (surface->m_inDevice) ReleaseSurface(surface);
}

ZRN_Status ZRN_VideoDeviceGL::ColorFill(ZRN_Surface* surface, const ZRN_Color& color, const ZRN_Rect* rect) {
    ZRN_Lock lock(m_lock);
    ZRN_SurfaceGL* found = nullptr;
    ZRN_GLPicture* picture = nullptr;
    ZRN_Status st = LookupSurface(surface, found, picture);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    found->m_semaphore.Wait(ZRN_INFINITE);
    if (found->m_data) {
        found->TakeBackPixelsLocked();
        FillPicture(found->m_data, found->GetLockedFormat(), color.GetValue(), rect);
        ++found->m_version;
    }
    found->m_semaphore.Release(1);
    return ZRN_STATUS_OK;
}

bool ZRN_VideoDeviceGL::GetConversion(int32_t pixelType, int32_t width, int32_t height, bool linear,
                                      ZRN_GLPicture::Conversion& conversion) const {
    if (!m_converter || !ZRN_PictureConverter::IsConvertible(pixelType)) return false;
    conversion = {m_converter.get(), width, height, linear};
    return true;
}

int32_t ZRN_VideoDeviceGL::ConvertedWidth(int32_t width) {
    // FFmpeg's converter has no SIMD path for an odd width (about seven times slower): such a
    // picture is converted one column wider, and that column is left out.
    return width + (width & 1);
}

void ZRN_VideoDeviceGL::DrawPicture(const ZRN_GLPicture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                                    float u0, float v0, float u1, float v1, bool linear, int32_t pictureWidth) {
    const float x0 = float(x), y0 = float(y), x1 = float(x + width), y1 = float(y + height);
    const uint32_t white = 0xFFFFFFFFu;
    const Vertex vertices[6] = {{x0, y0, 0, white, u0, v0}, {x1, y0, 0, white, u1, v0},
                                {x1, y1, 0, white, u1, v1}, {x0, y0, 0, white, u0, v0},
                                {x1, y1, 0, white, u1, v1}, {x0, y1, 0, white, u0, v1}};
    float matrix[16];
    PixelMatrix(0.0f, 0.0f, float(m_backBuffer.m_cx), float(m_backBuffer.m_cy), matrix);
    // A picture drawn ignores the viewport and the render states.
    BindTarget();
    m_gl->glViewport(0, 0, m_backBuffer.m_cx, m_backBuffer.m_cy);
    picture.Bind(m_gl);
    for (GLuint unit = 0; unit < 3; ++unit) m_gl->glBindSampler(unit, linear ? m_samplerLinear : m_samplerNearest);
    DrawVertices(picture.GetProgram(), vertices, 6, matrix, 1.0f, pictureWidth, false, GL_ONE, GL_ZERO);
}

void ZRN_VideoDeviceGL::CopyConverted(const ZRN_GLPicture& picture, int32_t x, int32_t y, int32_t width,
                                      int32_t height) {
    if (m_intoWindow) {
        // Into the window a software renderer copies the rows as they are, at about half the
        // processor time of a quad that samples the texture for every pixel.
        CopyRows(picture.GetTexture(0), x, y, width, height);
    } else {
        // Into the offscreen back buffer it is the other way round: its copy there costs about
        // twice a quad's time. The quad takes each pixel unfiltered from the texel at the same
        // place (the texture is the picture's size, or one column wider), so the pixels are the
        // same as the copy's.
        DrawPicture(picture, x, y, width, height, 0.0f, 0.0f, float(width) / float(picture.GetTextureWidth()),
                    float(height) / float(picture.GetTextureHeight()), false, picture.GetTextureWidth());
    }
    m_presented = false;
    // A clear still waiting sets only the pixels around the picture. After the copy, so that the
    // renderer does not run the clear first to copy over it.
    const ZRN_Rect covered(x, y, x + width, y + height);
    ClearPending(&covered);
    BindTarget();
}

bool ZRN_VideoDeviceGL::UploadSurface(ZRN_SurfaceGL* surface, ZRN_GLPicture& picture,
                                      const ZRN_GLPicture::Conversion* conversion, uint32_t& glError) {
    surface->m_semaphore.Wait(ZRN_INFINITE);
    bool ok = surface->m_data != nullptr;
    if (ok && !picture.IsCurrent(surface->m_version, m_generation, conversion)) {
        // Rows converted ahead for this version at this size go up as they are.
        const ZRN_SurfaceGL::Prepared& prepared = surface->m_prepared;
        ZRN_GLPicture::Conversion ready;
        if (conversion && surface->m_keeper && prepared.converter && prepared.version == surface->m_version &&
            prepared.width == conversion->width && prepared.height == conversion->height &&
            prepared.linear == conversion->linear) {
            ready = {prepared.converter.get(), prepared.width, prepared.height, prepared.linear, true};
            conversion = &ready;
        }
        // A decoder's picture shown in place goes up from its own planes.
        if (surface->m_keeper)
            ok = picture.UploadPlanes(m_gl, surface->m_planes, surface->m_lineSizes, surface->GetLockedFormat(),
                                      surface->m_version, m_generation, conversion, glError);
        else
            ok = picture.Upload(m_gl, surface->m_data, surface->GetLockedFormat(), surface->m_version, m_generation,
                                conversion, glError);
    }
    surface->m_semaphore.Release(1);
    return ok;
}

ZRN_Status ZRN_VideoDeviceGL::PreloadSurface(ZRN_Surface* source) {
    ZRN_Lock lock(m_lock);
    ZRN_SurfaceGL* surface = nullptr;
    ZRN_GLPicture* picture = nullptr;
    ZRN_Status st = LookupSurface(source, surface, picture);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (!EnsureCurrent()) return ZRN_STATUS_OK;
    // A picture that cannot be uploaded here fails again, and is reported, when it is stretched.
    // A picture converted on the processor is converted at the size it was last shown at, which
    // is the size it is usually shown at next; one not shown yet waits for its stretch.
    ZRN_GLPicture::Conversion conversion;
    const bool convert = GetConversion(surface->m_pixelType, picture->GetTextureWidth(), picture->GetTextureHeight(),
                                       m_surfaceFilter != 0, conversion);
    if (convert && !picture->IsConverted()) return ZRN_STATUS_OK;
    uint32_t glError = GL_NO_ERROR;
    UploadSurface(surface, *picture, convert ? &conversion : nullptr, glError);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceGL::PrepareSurface(ZRN_Surface* source, int32_t width, int32_t height) {
    ZRN_SurfaceGL* surface = nullptr;
    ZRN_GLPicture* picture = nullptr;
    bool linear;
    {
        ZRN_Lock lock(m_lock);
        // Only while pictures are converted on the processor.
        if (!m_converter) return ZRN_STATUS_OK;
        ZRN_Status st = LookupSurface(source, surface, picture);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        linear = m_surfaceFilter != 0;
    }
    if (width <= 0 || height <= 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (!ZRN_PictureConverter::IsConvertible(surface->m_pixelType)) return ZRN_STATUS_OK;
    // Converted as DrawSurface converts a whole picture shown at this size; without the device's
    // lock, so that the painting thread and other pictures go on meanwhile.
    width = ConvertedWidth(width);
    ZRN_Status st = ZRN_STATUS_OK;
    surface->m_semaphore.Wait(ZRN_INFINITE);
    ZRN_SurfaceGL::Prepared& prepared = surface->m_prepared;
    if (surface->m_data && surface->m_keeper &&
        !(prepared.converter && prepared.version == surface->m_version && prepared.width == width &&
          prepared.height == height && prepared.linear == linear)) {
        prepared.version = 0;
        if (!prepared.converter) prepared.converter.reset(new (std::nothrow) ZRN_PictureConverter());
        if (!prepared.converter) {
            st = ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        } else if (prepared.converter->Convert(surface->m_pixelType, surface->m_width, surface->m_height,
                                               surface->m_planes, surface->m_lineSizes, width, height, linear)) {
            prepared.version = surface->m_version;
            prepared.width = width;
            prepared.height = height;
            prepared.linear = linear;
        } else {
            st = ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
    }
    surface->m_semaphore.Release(1);
    return st;
}

bool ZRN_VideoDeviceGL::DrawSurface(ZRN_SurfaceGL* surface, ZRN_GLPicture& picture, int32_t x, int32_t y,
                                    int32_t width, int32_t height, int32_t sourceX, int32_t sourceY,
                                    int32_t sourceWidth, int32_t sourceHeight, bool linear, uint32_t& glError) {
    // Both rectangles lie inside their pictures, as a copy between surfaces needs.
    if (sourceX < 0 || sourceY < 0 || sourceWidth <= 0 || sourceHeight <= 0 ||
        int64_t(sourceX) + sourceWidth > surface->m_width || int64_t(sourceY) + sourceHeight > surface->m_height ||
        x < 0 || y < 0 || width <= 0 || height <= 0 || int64_t(x) + width > m_backBuffer.m_cx ||
        int64_t(y) + height > m_backBuffer.m_cy) {
        glError = GL_INVALID_VALUE;
        return false;
    }
    // A picture that the shaders read pixel by pixel cannot be filtered.
    if (linear && !ZRN_GLPicture::IsFilterable(surface->m_pixelType)) {
        glError = GL_INVALID_OPERATION;
        return false;
    }
    // On the processor, the whole picture is converted at the size it is shown at and copied into
    // the back buffer as it is; a part of it is converted at its own size and stretched.
    const bool whole = sourceX == 0 && sourceY == 0 && sourceWidth == surface->m_width &&
                       sourceHeight == surface->m_height;
    ZRN_GLPicture::Conversion conversion;
    const bool convert = GetConversion(surface->m_pixelType, whole ? ConvertedWidth(width) : surface->m_width,
                                       whole ? height : surface->m_height, linear, conversion);
    if (!UploadSurface(surface, picture, convert ? &conversion : nullptr, glError)) return false;
    if (convert && whole) {
        CopyConverted(picture, x, y, width, height);
    } else {
        const float w = float(surface->m_width), h = float(surface->m_height);
        DrawPicture(picture, x, y, width, height, float(sourceX) / w, float(sourceY) / h,
                    float(sourceX + sourceWidth) / w, float(sourceY + sourceHeight) / h, linear, surface->m_width);
    }
    ApplyViewport();
    glError = m_gl->glGetError();
    return glError == GL_NO_ERROR;
}

ZRN_Status ZRN_VideoDeviceGL::StretchSurface(ZRN_Surface* source, int32_t x, int32_t y, int32_t width, int32_t height,
                                             int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                                             int32_t sourceHeight) {
    ZRN_Lock lock(m_lock);
    ZRN_SurfaceGL* surface = nullptr;
    ZRN_GLPicture* picture = nullptr;
    ZRN_Status st = LookupSurface(source, surface, picture);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (!EnsureCurrent()) return ZRN_STATUS_OK;
    if (width == 0 && height == 0) {
        width = m_backBuffer.m_cx;
        height = m_backBuffer.m_cy;
    }
    if (sourceWidth == 0 && sourceHeight == 0) {
        sourceWidth = surface->m_width;
        sourceHeight = surface->m_height;
    }
    uint32_t glError = GL_NO_ERROR;
    if (DrawSurface(surface, *picture, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight,
                    m_surfaceFilter != 0, glError))
        return ZRN_STATUS_OK;
    if (glError == GL_INVALID_OPERATION && m_surfaceFilter != 0) {
        // The picture cannot be filtered: unfiltered from now on.
        ZRN_LOG(ZRN_LOG_DEV, L"OpenGL - Disabling surface filtering");
        m_surfaceFilter = 0;
        if (DrawSurface(surface, *picture, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, false,
                        glError))
            return ZRN_STATUS_OK;
        ZRN_LOG(ZRN_LOG_DEV, L"OpenGL - Enabling surface filtering");
        m_surfaceFilter = 2;
    }
    LogGLError(L"ZRN_VideoDeviceGL::StretchSurface", __LINE__, glError);
    // Rectangles or a filter the copy cannot take fail; anything else is only logged.
    if (glError == GL_INVALID_VALUE || glError == GL_INVALID_OPERATION) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceGL::CopySurface(ZRN_Surface* destination, ZRN_Surface* source) {
    if (!destination || !source) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // Copying a surface onto itself would wait for its own semaphore.
    if (destination == source) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    source->Acquire();
    destination->Acquire();
    ZRN_SurfaceGL *src = nullptr, *dst = nullptr;
    ZRN_GLPicture* picture = nullptr;
    ZRN_Status st = LookupSurface(source, src, picture);
    if (st == ZRN_STATUS_OK) st = LookupSurface(destination, dst, picture);
    if (st == ZRN_STATUS_OK) {
        // The source's whole picture to the same place of the destination, in the same pixel type.
        if (!src->m_data || !dst->m_data || src->m_pixelType != dst->m_pixelType || src->m_width > dst->m_width ||
            src->m_height > dst->m_height) {
            LogGLError(L"ZRN_VideoDeviceGL::CopySurface", __LINE__, GL_INVALID_OPERATION);
            st = ZRN_STATUS_OPERATION_FAILED;
        } else {
            src->TakeBackPixelsLocked();
            dst->TakeBackPixelsLocked();
            ZRN_CopyPixelFormatPicture(dst->m_data, dst->m_pitch, dst->m_height, src->m_data, src->m_pitch,
                                       src->m_height, src->m_pixelType);
            ++dst->m_version;
        }
    }
    destination->Release();
    source->Release();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceGL::CreateBitmapSurface(const uint8_t* bits, int32_t bitmapWidth, int32_t bitmapHeight,
                                                  int32_t bitmapPitch, int32_t width, int32_t height,
                                                  ZRN_Surface*& surface) {
    surface = nullptr;
    if (!bits || bitmapWidth <= 0 || bitmapHeight <= 0 || bitmapPitch < bitmapWidth * 4)
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (width == 0 && height == 0) {
        width = bitmapWidth;
        height = bitmapHeight;
    }
    if (width <= 0 || height <= 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    ZRN_SurfaceGL* made = nullptr;
    if (MakeSurface(width, height, ZRN_PF_ARGB_8888, made) != ZRN_STATUS_OK)
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    // ARGB words in memory are the surface's own bytes; the bitmap is stretched by nearest pixels.
    made->m_semaphore.Wait(ZRN_INFINITE);
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* in = bits + int64_t(row) * bitmapHeight / height * bitmapPitch;
        uint8_t* out = made->m_data + int64_t(row) * made->m_pitch;
        for (int32_t col = 0; col < width; ++col)
            std::memcpy(out + int64_t(col) * 4, in + int64_t(col) * bitmapWidth / width * 4, 4);
    }
    ++made->m_version;
    made->m_semaphore.Release(1);
    surface = made;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDeviceGL::CreateResourceSurface(const uint8_t* data, size_t size, int32_t width, int32_t height,
                                                    const ZRN_Color& colorKey, ZRN_Surface*& surface) {
    surface = nullptr;
    if (!data || size == 0 || size > size_t(INT_MAX)) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // Resource pictures are icons and marks: one larger than a screen's side is refused from its
    // header, before it is decoded.
    constexpr int32_t kLargestSide = 2048;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize stated = reader.size();
    if (stated.width() > kLargestSide || stated.height() > kLargestSide || width > kLargestSide ||
        height > kLargestSide) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_VideoDeviceGL::CreateResourceSurface: a %d x %d picture is larger than %d x %d",
                std::max(stated.width(), width), std::max(stated.height(), height), kLargestSide, kLargestSide);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() > kLargestSide || image.height() > kLargestSide) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_VideoDeviceGL::CreateResourceSurface: the image data cannot be read");
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Pixels of the key colour (alpha included; 0 keys nothing) become transparent black.
    const uint32_t v = colorKey.GetValue();
    const QRgb key = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    if (key != 0) {
        for (int row = 0; row < image.height(); ++row) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(row));
            for (int col = 0; col < image.width(); ++col)
                if (line[col] == key) line[col] = 0;
        }
    }
    // A size of 0 is the picture's own, rounded up to a power of two.
    if (width == 0) width = NextPowerOfTwo(image.width());
    if (height == 0) height = NextPowerOfTwo(image.height());
    if (width < 0 || height < 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (width != image.width() || height != image.height())
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
    // A picture too large for the image code comes back empty.
    if (image.isNull() || image.width() != width || image.height() != height) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_VideoDeviceGL::CreateResourceSurface: the picture cannot be made %d x %d", width,
                height);
        return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    ZRN_Lock lock(m_lock);
    ZRN_SurfaceGL* made = nullptr;
    ZRN_Status st = MakeSurface(width, height, ZRN_PF_ARGB_8888, made);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    made->m_semaphore.Wait(ZRN_INFINITE);
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(made->m_data + int64_t(row) * made->m_pitch, image.constScanLine(row), size_t(width) * 4);
    ++made->m_version;
    made->m_semaphore.Release(1);
    surface = made;
    return ZRN_STATUS_OK;
}
