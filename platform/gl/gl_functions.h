// gl_functions.h - the OpenGL 3.3 core entry points the GL backend and its
// field program call, loaded once per context through a lookup the context's
// maker gives (SDL's for our own contexts, the window system's for an
// application's); no link to a GL library of our own. SDL's header is used
// for the GL types only.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

// Each entry: the function's type and its name without the gl prefix.
#define SPRITEFONT_GL_FUNCTIONS(X)                                                                              \
    X(decltype(&::glGetString), GetString) X(decltype(&::glGetIntegerv), GetIntegerv)                           \
    X(decltype(&::glEnable), Enable) X(decltype(&::glDisable), Disable) X(decltype(&::glViewport), Viewport)    \
    X(decltype(&::glScissor), Scissor) X(decltype(&::glClearColor), ClearColor) X(decltype(&::glClear), Clear) \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate) X(PFNGLBLENDEQUATIONPROC, BlendEquation)                  \
    X(decltype(&::glPixelStorei), PixelStorei) X(decltype(&::glGenTextures), GenTextures)                      \
    X(decltype(&::glDeleteTextures), DeleteTextures) X(decltype(&::glBindTexture), BindTexture)                \
    X(decltype(&::glTexParameteri), TexParameteri) X(decltype(&::glTexImage2D), TexImage2D)                    \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers) X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)            \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer) X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)        \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus) X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)    \
    X(decltype(&::glReadPixels), ReadPixels) X(decltype(&::glFinish), Finish)                                  \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays) X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)            \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray) X(PFNGLGENBUFFERSPROC, GenBuffers)                            \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers) X(PFNGLBINDBUFFERPROC, BindBuffer)                                \
    X(PFNGLBUFFERDATAPROC, BufferData) X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange)                              \
    X(PFNGLUNMAPBUFFERPROC, UnmapBuffer) X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)          \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer) X(decltype(&::glDrawArrays), DrawArrays)              \
    X(decltype(&::glDrawElements), DrawElements)                                                            \
    X(PFNGLCREATESHADERPROC, CreateShader) X(PFNGLSHADERSOURCEPROC, ShaderSource)                              \
    X(PFNGLCOMPILESHADERPROC, CompileShader) X(PFNGLGETSHADERIVPROC, GetShaderiv)                              \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog) X(PFNGLDELETESHADERPROC, DeleteShader)                      \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram) X(PFNGLATTACHSHADERPROC, AttachShader)                            \
    X(PFNGLLINKPROGRAMPROC, LinkProgram) X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog) X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                  \
    X(PFNGLUSEPROGRAMPROC, UseProgram) X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                      \
    X(PFNGLUNIFORM1IPROC, Uniform1i) X(PFNGLUNIFORM1FPROC, Uniform1f) X(PFNGLUNIFORM2FPROC, Uniform2f)         \
    X(PFNGLUNIFORM3FPROC, Uniform3f) X(PFNGLUNIFORM4FPROC, Uniform4f)                                          \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv) X(decltype(&::glIsEnabled), IsEnabled)                     \
    X(decltype(&::glGetFloatv), GetFloatv) X(decltype(&::glColorMask), ColorMask)                               \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture) X(PFNGLBINDSAMPLERPROC, BindSampler)                              \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate) X(PFNGLTEXIMAGE3DPROC, TexImage3D)                \
    X(PFNGLCOPYTEXSUBIMAGE3DPROC, CopyTexSubImage3D) X(PFNGLBUFFERSUBDATAPROC, BufferSubData)           \
    X(decltype(&::glTexSubImage2D), TexSubImage2D) X(PFNGLTEXSUBIMAGE3DPROC, TexSubImage3D)                    \
    X(decltype(&::glGetError), GetError)

struct GlFunctions {
#define SPRITEFONT_GL_MEMBER(type, name) type name = nullptr;
    SPRITEFONT_GL_FUNCTIONS(SPRITEFONT_GL_MEMBER)
#undef SPRITEFONT_GL_MEMBER

    // From the context current now, through lookup ("glGetString" -> its
    // address); false when any entry point is missing.
    using Lookup = void* (*)(const char* name);
    bool Load(Lookup lookup) noexcept;
};
