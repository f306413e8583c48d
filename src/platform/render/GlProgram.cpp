/*
 * Turns two GLSL source strings into a linked GL program. Build() sends each stage through
 * Compile(), links the results and hands the program to a GlProgram, which deletes it when
 * destroyed. A failure at any step frees the GL objects made so far, fills the error text and
 * yields null. A current GL context is needed throughout, including at destruction.
 */
#include "platform/render/GlProgram.h"

#include <vector>

namespace ms::gfx {

namespace {

constexpr const char* kPrelude =
    "#version 330 core\n"
    "precision highp float;\n"
    "precision highp sampler2DShadow;\n";

// Returns 0 on failure, with the driver's message in `log`. The prelude goes in as the first of
// two strings because GLSL wants #version ahead of all other code.
GLuint Compile(GLenum type, const std::string& source, std::string& log) {
    const GLuint shader = glCreateShader(type);
    const char* parts[2] = {kPrelude, source.c_str()};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so a driver that reports no log still gives a valid empty
        // string.
        std::vector<char> text(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
        log = text.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::unique_ptr<GlProgram> GlProgram::Build(const std::string& name, const std::string& vertexSource,
                                            const std::string& fragmentSource, std::string& error) {
    std::string log;
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, log);
    if (!vs) {
        error = "shader '" + name + "': vertex stage does not compile: " + log;
        return nullptr;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fs) {
        glDeleteShader(vs);
        error = "shader '" + name + "': fragment stage does not compile: " + log;
        return nullptr;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> text(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
        glDeleteProgram(program);
        error = "shader '" + name + "' does not link: " + std::string(text.data());
        return nullptr;
    }
    return std::unique_ptr<GlProgram>(new GlProgram(program));
}

GlProgram::~GlProgram() { glDeleteProgram(program_); }

}  // namespace ms::gfx
