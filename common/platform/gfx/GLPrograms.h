#pragma once
#include <cstdint>
#include <string>

class QOpenGLFunctions_3_3_Core;

// The shader programs of the rendering device, one per kind of picture: plain vertex colour, RGB
// textures (modulated by the vertex colour), glyph coverage, and the three YUV layouts that become
// RGB here (BT.601, studio range). Every program takes the same vertex layout (position, colour,
// texture coordinates) and one matrix; texture planes sit on units 0 to 2.
class ZRN_GLPrograms {
public:
    enum ZRN_eProgram : int32_t {
        ZRN_PROGRAM_COLOR,
        ZRN_PROGRAM_RGBA,
        ZRN_PROGRAM_GLYPH,
        ZRN_PROGRAM_NV12,
        ZRN_PROGRAM_YUV420P,
        ZRN_PROGRAM_UYVY,
        ZRN_PROGRAM_COUNT,
    };
    // Vertex attribute locations.
    enum : uint32_t { ZRN_ATTRIBUTE_POSITION = 0, ZRN_ATTRIBUTE_COLOR = 1, ZRN_ATTRIBUTE_UV = 2 };

    ZRN_GLPrograms() = default;
    ZRN_GLPrograms(const ZRN_GLPrograms&) = delete;
    ZRN_GLPrograms& operator=(const ZRN_GLPrograms&) = delete;

    // Compiles and links every program with the context current; false with the compiler's text in
    // error when one fails (what was made is deleted again).
    bool Create(QOpenGLFunctions_3_3_Core* gl, std::string& error);
    // Deletes the programs (context current).
    void Destroy(QOpenGLFunctions_3_3_Core* gl);
    // Drops the names of a context that no longer exists.
    void Forget();

    // Makes the program current with its matrix (column-major 4 x 4), the alpha scale of textured
    // pictures (the texture factor's alpha when alpha modulation is on, else 1) and, for UYVY, the
    // picture's width in pixels.
    void Use(QOpenGLFunctions_3_3_Core* gl, ZRN_eProgram program, const float* matrix, float alphaScale,
             int32_t pictureWidth);

private:
    struct Program {
        uint32_t name = 0;
        int32_t matrix = -1;
        int32_t alphaScale = -1;
        int32_t pictureWidth = -1;
    };
    Program m_programs[ZRN_PROGRAM_COUNT];
};
