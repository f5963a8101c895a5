/*
 * Builds GL programs and refills GL buffers on the context current in the calling thread.
 * MakeProgram compiles both stages, links them and returns 0 if a step fails, after deleting the
 * objects it had made. Upload keeps no state of its own: the size of the buffer's store lives in
 * the caller's `capacity`.
 */
#include "engine/render/backend/GLUtil.h"

#include "engine/core/Log.h"

#include <epoxy/gl.h>

#include <vector>

namespace gl_util {

namespace {
unsigned Compile(const char* name, GLenum kind, const std::string& source) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed char, so that data() is a terminated string even when the driver has
        // no log.
        std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1));
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        Log::Error(std::string("render: shader ") + name + " does not compile: " + log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

unsigned MakeProgram(const char* name, const std::string& vertex, const std::string& fragment) {
    const unsigned vs = Compile(name, GL_VERTEX_SHADER, vertex);
    const unsigned fs = Compile(name, GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked here; GL frees it when the program goes, so the program
    // owns both from now on.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1));
        glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        Log::Error(std::string("render: program ") + name + " does not link: " + log.data());
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

int Uniform(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

void Upload(unsigned target, unsigned buffer, const void* data, size_t bytes, size_t& capacity) {
    glBindBuffer(target, buffer);
    if (bytes > capacity) {
        // Half as much again, so a slowly growing buffer is not reallocated at each step: 1000
        // bytes into an empty store make 1500, and a later 1400 fits without a new one.
        capacity = bytes + bytes / 2;
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

} // namespace gl_util
