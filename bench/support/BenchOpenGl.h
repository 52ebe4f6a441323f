#pragma once
// What the OpenGL benchmarks share: the OpenGL device of our layer on a window of the display,
// and the bare OpenGL program (shaders and one quad) that their reference paths draw with on the
// same context. Header only: the protocol benchmarks that link zrn_bench_support need no Qt.
#include <QOpenGLFunctions_3_3_Core>
#include <QWindow>
#include <memory>
#include "platform/gfx/VideoDeviceGL.h"
#include "platform/gfx/VideoDisplayGL.h"

class ZRN_BenchOpenGl {
public:
    // The fragment shader that turns the planes bound as y, u and v into RGB (BT.601, video range).
    static constexpr const char* kYuvFragmentShader =
        "#version 330 core\nin vec2 uv; uniform sampler2D y; uniform sampler2D u; uniform sampler2D v;\n"
        "out vec4 o; void main(){ float c = 1.164383 * (texture(y, uv).r - 0.0627451);\n"
        "float d = texture(u, uv).r - 0.5; float e = texture(v, uv).r - 0.5;\n"
        "o = vec4(clamp(vec3(c + 1.596027 * e, c - 0.391762 * d - 0.812968 * e, c + 2.017232 * d), 0.0, 1.0), 1.0); }\n";

    // Creates the window of the given size and the device on it, resized to width x height; null
    // when the display has no OpenGL device. The application must exist (on the xcb platform).
    static std::unique_ptr<ZRN_VideoDeviceGL> CreateDevice(QWindow& window, ZRN_VideoDisplayGL& display,
                                                           int32_t windowWidth, int32_t windowHeight,
                                                           int32_t width, int32_t height) {
        window.setSurfaceType(QSurface::OpenGLSurface);
        window.setFormat(ZRN_VideoDeviceGL::GetSurfaceFormat());
        window.resize(windowWidth, windowHeight);
        window.create();
        ZRN_VideoDevice* made = nullptr;
        if (display.Open() != ZRN_STATUS_OK || display.CreateDevice(&window, made) != ZRN_STATUS_OK) return nullptr;
        std::unique_ptr<ZRN_VideoDeviceGL> device(static_cast<ZRN_VideoDeviceGL*>(made));
        device->Resize(width, height);
        return device;
    }

    // Compiles and links the two shaders into program (left in use) and makes the vertex array of
    // one quad over the viewport (two triangles, attribute 0). False on an OpenGL error.
    static bool CreateProgramAndQuad(QOpenGLFunctions_3_3_Core* gl, const char* vertex, const char* fragment,
                                     GLuint& program, GLuint& vertexArray, GLuint& vertexBuffer) {
        program = gl->glCreateProgram();
        for (int i = 0; i < 2; ++i) {
            const GLuint shader = gl->glCreateShader(i ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
            const char* source = i ? fragment : vertex;
            gl->glShaderSource(shader, 1, &source, nullptr);
            gl->glCompileShader(shader);
            gl->glAttachShader(program, shader);
            gl->glDeleteShader(shader);
        }
        gl->glLinkProgram(program);
        gl->glUseProgram(program);
        const float quad[12] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        gl->glGenVertexArrays(1, &vertexArray);
        gl->glBindVertexArray(vertexArray);
        gl->glGenBuffers(1, &vertexBuffer);
        gl->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        gl->glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        gl->glEnableVertexAttribArray(0);
        gl->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        return gl->glGetError() == GL_NO_ERROR;
    }

    // The three planes of a 4:2:0 frame of width x height as single-channel textures, unfiltered,
    // as the device stretches a frame while surface filtering is off.
    static void CreateYuvPlanes(QOpenGLFunctions_3_3_Core* gl, GLuint planes[3], int width, int height) {
        gl->glGenTextures(3, planes);
        for (int i = 0; i < 3; ++i) {
            gl->glBindTexture(GL_TEXTURE_2D, planes[i]);
            const int w = i ? width / 2 : width, h = i ? height / 2 : height;
            gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
    }

    // The samplers of kYuvFragmentShader on texture units 0, 1 and 2 (program in use).
    static void UseYuvSamplers(QOpenGLFunctions_3_3_Core* gl, GLuint program) {
        gl->glUniform1i(gl->glGetUniformLocation(program, "y"), 0);
        gl->glUniform1i(gl->glGetUniformLocation(program, "u"), 1);
        gl->glUniform1i(gl->glGetUniformLocation(program, "v"), 2);
    }

    // An RGBA texture of width x height as the colour of a new framebuffer, left bound.
    static void CreateRenderTarget(QOpenGLFunctions_3_3_Core* gl, int width, int height, GLuint& target,
                                   GLuint& framebuffer) {
        gl->glGenTextures(1, &target);
        gl->glBindTexture(GL_TEXTURE_2D, target);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl->glGenFramebuffers(1, &framebuffer);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    }
};
