/*
 * Builds the device's shader programs from the GLSL text held here and switches between them for
 * drawing. Create compiles one vertex shader, links it in turn with a fragment shader joined from
 * a common head, the YUV conversion where needed and a body, and keeps the program name and
 * uniform locations in m_programs. Use picks an entry by its enum value and sets its uniforms, so
 * Create has to succeed first. Destroy and Forget both empty the table, but only Destroy calls
 * OpenGL.
 */
#include "platform/gfx/GLPrograms.h"
#include <QOpenGLFunctions_3_3_Core>

namespace {

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_matrix;
// Every drawing is flat (w stays 1): values are interpolated in screen space, which spares the
// software renderer a division per pixel and gives the same values.
noperspective out vec4 v_color;
noperspective out vec2 v_uv;
void main() {
    gl_Position = u_matrix * vec4(a_position, 1.0);
    v_color = a_color;
    v_uv = a_uv;
}
)";

// BT.601 studio range to RGB, every value normalised to 0..1.
const char* const kYuv = R"(
vec3 YuvToRgb(float y, float u, float v) {
    float c = 1.164383 * (y - 16.0 / 255.0);
    float d = u - 128.0 / 255.0;
    float e = v - 128.0 / 255.0;
    return clamp(vec3(c + 1.596027 * e, c - 0.391762 * d - 0.812968 * e, c + 2.017232 * d), 0.0, 1.0);
}
)";

// GLSL wants #version ahead of all other code, so this head goes first and neither kYuv nor the
// bodies carry a version line. A uniform declared here but not used by a body may get location -1
// in that program.
const char* const kFragmentHead = R"(#version 330 core
noperspective in vec4 v_color;
noperspective in vec2 v_uv;
uniform sampler2D u_plane0;
uniform sampler2D u_plane1;
uniform sampler2D u_plane2;
uniform float u_alphaScale;
uniform int u_pictureWidth;
out vec4 o_color;
)";

// Indexed by ZRN_eProgram, so the order must follow the enum. In the UYVY body, a picture 6 pixels
// wide sampled at u = 0.6 gives x = floor(3.6) = 3, hence texel 1, and as x is odd the luma is Y1
// from the alpha channel.
const char* const kFragmentBodies[ZRN_GLPrograms::ZRN_PROGRAM_COUNT] = {
    // Plain vertex colour.
    R"(void main() { o_color = v_color; })",
    // A texture modulated by the vertex colour; the alpha is the texture's.
    R"(void main() {
    vec4 t = texture(u_plane0, v_uv);
    o_color = vec4(t.rgb * v_color.rgb, t.a * u_alphaScale);
})",
    // Glyph coverage in the red channel scales the vertex colour's alpha.
    R"(void main() { o_color = vec4(v_color.rgb, v_color.a * texture(u_plane0, v_uv).r); })",
    // NV12: luma plane, then one plane of interleaved U and V.
    R"(void main() {
    vec2 c = texture(u_plane1, v_uv).rg;
    o_color = vec4(YuvToRgb(texture(u_plane0, v_uv).r, c.r, c.g) * v_color.rgb, u_alphaScale);
})",
    // Planar 4:2:0: luma, U and V planes.
    R"(void main() {
    float y = texture(u_plane0, v_uv).r;
    float u = texture(u_plane1, v_uv).r;
    float v = texture(u_plane2, v_uv).r;
    o_color = vec4(YuvToRgb(y, u, v) * v_color.rgb, u_alphaScale);
})",
    // UYVY: one texel holds U, Y0, V, Y1 of two pixels; read by pixel, never filtered.
    R"(void main() {
    int rows = textureSize(u_plane0, 0).y;
    int x = clamp(int(floor(v_uv.x * float(u_pictureWidth))), 0, u_pictureWidth - 1);
    int y = clamp(int(floor(v_uv.y * float(rows))), 0, rows - 1);
    vec4 t = texelFetch(u_plane0, ivec2(x / 2, y), 0);
    float luma = (x % 2 == 0) ? t.g : t.a;
    o_color = vec4(YuvToRgb(luma, t.r, t.b) * v_color.rgb, u_alphaScale);
})",
};

// On failure the shader is deleted and set to 0, so the caller has nothing to clean up; on success
// the caller owns the name.
bool Compile(QOpenGLFunctions_3_3_Core* gl, GLenum type, const std::string& source, GLuint& shader,
             std::string& error) {
    shader = gl->glCreateShader(type);
    const char* text = source.c_str();
    gl->glShaderSource(shader, 1, &text, nullptr);
    gl->glCompileShader(shader);
    GLint ok = GL_FALSE;
    gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    char log[1024] = {};
    gl->glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
    error = log;
    gl->glDeleteShader(shader);
    shader = 0;
    return false;
}

}  // namespace

bool ZRN_GLPrograms::Create(QOpenGLFunctions_3_3_Core* gl, std::string& error) {
    GLuint vertex = 0;
    if (!Compile(gl, GL_VERTEX_SHADER, kVertexShader, vertex, error)) return false;
    bool ok = true;
    for (int32_t i = 0; i < ZRN_PROGRAM_COUNT && ok; ++i) {
        std::string source = kFragmentHead;
        // Relies on the enum keeping the YUV programs together at its end: a program added after
        // NV12 gets the conversion function too.
        if (i >= ZRN_PROGRAM_NV12) source += kYuv;
        source += kFragmentBodies[i];
        GLuint fragment = 0;
        if (!Compile(gl, GL_FRAGMENT_SHADER, source, fragment, error)) {
            ok = false;
            break;
        }
        const GLuint program = gl->glCreateProgram();
        gl->glAttachShader(program, vertex);
        gl->glAttachShader(program, fragment);
        // Attribute bindings take effect at the next link, so they come before glLinkProgram. The
        // layout qualifiers in kVertexShader take precedence over them, so a changed location must
        // be changed in both places.
        gl->glBindAttribLocation(program, ZRN_ATTRIBUTE_POSITION, "a_position");
        gl->glBindAttribLocation(program, ZRN_ATTRIBUTE_COLOR, "a_color");
        gl->glBindAttribLocation(program, ZRN_ATTRIBUTE_UV, "a_uv");
        gl->glLinkProgram(program);
        // A deleted shader lives on while it is attached to a program, so the name can be given up
        // right after linking. The vertex shader is kept until the loop ends because every program
        // links it.
        gl->glDeleteShader(fragment);
        GLint linked = GL_FALSE;
        gl->glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            char log[1024] = {};
            gl->glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
            error = log;
            gl->glDeleteProgram(program);
            ok = false;
            break;
        }
        Program& p = m_programs[i];
        p.name = program;
        p.matrix = gl->glGetUniformLocation(program, "u_matrix");
        p.alphaScale = gl->glGetUniformLocation(program, "u_alphaScale");
        p.pictureWidth = gl->glGetUniformLocation(program, "u_pictureWidth");
        // glUniform1i writes to the current program, hence the switch before the samplers are tied
        // to units 0 to 2. The values stay with the program, so Use need not set them again.
        gl->glUseProgram(program);
        const char* const planes[3] = {"u_plane0", "u_plane1", "u_plane2"};
        for (GLint unit = 0; unit < 3; ++unit) {
            const GLint location = gl->glGetUniformLocation(program, planes[unit]);
            if (location >= 0) gl->glUniform1i(location, unit);
        }
    }
    gl->glDeleteShader(vertex);
    gl->glUseProgram(0);
    // Removes the programs finished before the failing one; entries not reached still have name 0
    // and are skipped.
    if (!ok) Destroy(gl);
    return ok;
}

void ZRN_GLPrograms::Destroy(QOpenGLFunctions_3_3_Core* gl) {
    for (Program& p : m_programs) {
        if (p.name) gl->glDeleteProgram(p.name);
        p = Program();
    }
}

// Makes no OpenGL call, since in a new context the same numbers could name other objects.
void ZRN_GLPrograms::Forget() {
    for (Program& p : m_programs) p = Program();
}

void ZRN_GLPrograms::Use(QOpenGLFunctions_3_3_Core* gl, ZRN_eProgram program, const float* matrix, float alphaScale,
                         int32_t pictureWidth) {
    const Program& p = m_programs[program];
    gl->glUseProgram(p.name);
    // Location -1 means the program does not use that uniform. GL_FALSE sends the matrix
    // untransposed, in column-major order.
    if (p.matrix >= 0) gl->glUniformMatrix4fv(p.matrix, 1, GL_FALSE, matrix);
    if (p.alphaScale >= 0) gl->glUniform1f(p.alphaScale, alphaScale);
    if (p.pictureWidth >= 0) gl->glUniform1i(p.pictureWidth, pictureWidth);
}
