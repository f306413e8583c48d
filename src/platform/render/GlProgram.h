#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string>

namespace ms::gfx {

// A linked GLSL program. Sources carry no #version line: it is prepended here, so a move to
// OpenGL ES 3.0 means changing one header string.
class GlProgram {
public:
    static std::unique_ptr<GlProgram> Build(const std::string& name, const std::string& vertexSource,
                                            const std::string& fragmentSource, std::string& error);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void Use() const { glUseProgram(program_); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }
    GLuint Handle() const { return program_; }

private:
    explicit GlProgram(GLuint program) : program_(program) {}
    GLuint program_;
};

}  // namespace ms::gfx
