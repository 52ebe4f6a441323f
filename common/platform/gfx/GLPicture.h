#pragma once
#include <cstdint>
#include <vector>
#include "platform/gfx/GLPrograms.h"
#include "video/VideoFormatInfo.h"

class QOpenGLFunctions_3_3_Core;
class ZRN_PictureConverter;

// The OpenGL side of a picture that lives in memory (a surface or a texture): one texture per
// plane, uploaded from the picture's rows and drawn by the program of its pixel type; or, when the
// upload is given a conversion, a 4:2:0 picture converted on the processor into one BGRA texture,
// drawn as an RGB picture. Used only on the thread that paints, with the device's context current.
class ZRN_GLPicture {
public:
    // Pixel types the layer uploads and draws (2, 6 to 9, 11 to 13), and those it can filter
    // linearly (all of them but UYVY, whose texels pack two pixels).
    static bool IsDrawable(int32_t pixelType);
    static bool IsFilterable(int32_t pixelType);
    static ZRN_GLPrograms::ZRN_eProgram GetProgram(int32_t pixelType);

    ZRN_GLPicture() = default;
    ZRN_GLPicture(const ZRN_GLPicture&) = delete;
    ZRN_GLPicture& operator=(const ZRN_GLPicture&) = delete;

    // A 4:2:0 picture converted on the processor, by this converter, to this size (see
    // ZRN_PictureConverter), bilinearly or to the nearest pixels.
    struct Conversion {
        ZRN_PictureConverter* converter;
        int32_t width;
        int32_t height;
        bool linear;
        // The converter holds this picture converted so already.
        bool ready = false;
    };

    // Uploads version `version` of a locked picture (its format carries the pitch) in the context of
    // the generation given, making the plane textures when missing, made in another context, or of
    // another geometry. With a conversion (for a type the converter takes), the picture goes up as
    // one BGRA texture of the conversion's size. False with glError set when OpenGL refused
    // (GL_INVALID_OPERATION when the conversion failed, logged).
    bool Upload(QOpenGLFunctions_3_3_Core* gl, const uint8_t* bits, const ZRN_VideoFormatInfo& format, uint64_t version,
                uint32_t generation, const Conversion* conversion, uint32_t& glError);
    // The same for a YUV 4:2:0 picture (format as the locked storage would have it) whose luma, U
    // and V planes lie elsewhere, each with its own line size.
    bool UploadPlanes(QOpenGLFunctions_3_3_Core* gl, const uint8_t* const planes[3], const int32_t lineSizes[3],
                      const ZRN_VideoFormatInfo& format, uint64_t version, uint32_t generation,
                      const Conversion* conversion, uint32_t& glError);
    // Binds the planes to texture units 0, 1 and 2.
    void Bind(QOpenGLFunctions_3_3_Core* gl) const;

    // Whether the textures hold this version of the picture in this context (converted as given,
    // or not converted).
    bool IsCurrent(uint64_t version, uint32_t generation, const Conversion* conversion) const;
    uint32_t GetGeneration() const { return m_generation; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetPixelType() const { return m_pixelType; }
    // The program that draws the uploaded textures.
    ZRN_GLPrograms::ZRN_eProgram GetProgram() const {
        return m_converted ? ZRN_GLPrograms::ZRN_PROGRAM_RGBA : GetProgram(m_pixelType);
    }
    // Whether the texture holds the picture converted to BGRA, and its size.
    bool IsConverted() const { return m_converted; }
    int32_t GetTextureWidth() const { return m_textureWidth; }
    int32_t GetTextureHeight() const { return m_textureHeight; }
    // The texture name of a plane (0: none).
    uint32_t GetTexture(int32_t plane) const { return plane >= 0 && plane < m_planeCount ? m_planes[plane] : 0; }

    // Hands the texture names over (for deletion where their context is current) and forgets them.
    void TakeNames(std::vector<uint32_t>& names);
    // Forgets the names of a context that no longer exists.
    void Forget();

private:
    // Uploads the planes from their starts with their pitches (bytes a row).
    bool UploadFrom(QOpenGLFunctions_3_3_Core* gl, const uint8_t* const starts[3], const int32_t pitches[3],
                    const ZRN_VideoFormatInfo& format, uint64_t version, uint32_t generation,
                    const Conversion* conversion, uint32_t& glError);

    uint32_t m_planes[3] = {};
    int32_t m_planeCount = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_pixelType = 0;
    bool m_uploaded = false;
    bool m_converted = false;
    bool m_linear = false;
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
    uint64_t m_version = 0;
    uint32_t m_generation = 0;
};
