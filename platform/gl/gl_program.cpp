/*
 * Builds a GL program from up to three shader stages. Compile turns each source into a shader
 * object and stops at the first stage that fails. BuildGlProgram attaches every shader that
 * compiled, links them, and deletes the shader objects whether or not the link succeeds. On
 * failure it returns 0, and Say puts the failing step and the driver's info log into *log. Under
 * Emscripten, each source gets a GLSL ES 3.00 preamble in place of its leading desktop version
 * line.
 */
#include "gl_program.h"

#include <cstring>

namespace {

// Any exception from building the string is swallowed, so the noexcept callers go on and *log
// keeps its earlier text. The ": " separator appears only when the driver gave text, so an empty
// info log leaves just the message.
void Say(std::string* log, const char* what, const char* text) noexcept {
    try {
        *log = std::string(what) + (text[0] != '\0' ? ": " : "") + text;
    } catch (...) {
    }
}

GLuint Compile(const GlFunctions& gl, GLenum kind, const char* source, const char* name, std::string* log) noexcept {
    const GLuint shader = gl.CreateShader(kind);
    if (shader == 0) {
        Say(log, name, "no shader object");
        return 0;
    }
#ifdef __EMSCRIPTEN__
    // WebGL2 speaks GLSL ES 3.00: the sources' desktop version line gives way
    // to its own, with the precision GLSL ES asks for.
    const char* version = "#version 330 core\n";
    // This is true only when the source starts with exactly "#version 330 core\n". That line is
    // then skipped so the preamble's #version comes first, as GLSL requires; any other source
    // follows the preamble whole.
    const bool desktop = std::strncmp(source, version, std::strlen(version)) == 0;
    const char* sources[2] = {"#version 300 es\nprecision highp float;\nprecision highp int;\n"
                              "precision highp sampler2D;\nprecision highp sampler2DArray;\n",
                              desktop ? source + std::strlen(version) : source};
    gl.ShaderSource(shader, 2, sources, nullptr);
#else
    gl.ShaderSource(shader, 1, &source, nullptr);
#endif
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    // The driver writes at most 1023 characters, so the zeroed last byte keeps text terminated,
    // and longer logs are cut.
    char text[1024] = {};
    gl.GetShaderInfoLog(shader, sizeof text - 1, nullptr, text);
    Say(log, name, text);
    gl.DeleteShader(shader);
    return 0;
}

}  // namespace

GLuint BuildGlProgram(const GlFunctions& gl, const char* vertex, const char* geometry, const char* fragment,
                      std::string* log) noexcept {
    struct Stage {
        GLenum kind;
        const char* source;
        const char* name;
        GLuint shader;
    } stages[3] = {{GL_VERTEX_SHADER, vertex, "the vertex shader does not compile", 0},
                   {GL_GEOMETRY_SHADER, geometry, "the geometry shader does not compile", 0},
                   {GL_FRAGMENT_SHADER, fragment, "the fragment shader does not compile", 0}};
    bool compiled = true;
    for (Stage& stage : stages) {
        // A null source is a stage that does not exist and leaves compiled alone. Once a stage
        // fails, the later stages are skipped, so *log names the first failure.
        if (stage.source == nullptr || !compiled) continue;
        stage.shader = Compile(gl, stage.kind, stage.source, stage.name, log);
        compiled = stage.shader != 0;
    }
    // CreateProgram is called only when every present stage compiled. If it returns 0, the shaders
    // are still deleted and 0 is returned without touching *log.
    GLuint program = compiled ? gl.CreateProgram() : 0;
    if (program != 0) {
        for (const Stage& stage : stages)
            if (stage.shader != 0) gl.AttachShader(program, stage.shader);
        gl.LinkProgram(program);
    }
    for (const Stage& stage : stages)
        if (stage.shader != 0) gl.DeleteShader(stage.shader);
    if (program == 0) return 0;
    GLint linked = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) return program;
    char text[1024] = {};
    gl.GetProgramInfoLog(program, sizeof text - 1, nullptr, text);
    Say(log, "the shaders do not link", text);
    gl.DeleteProgram(program);
    return 0;
}
