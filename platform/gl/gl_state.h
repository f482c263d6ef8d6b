// gl_state.h - the GL state our drawing changes in a context that is not
// ours, saved before we draw and put back after, so the application's own
// drawing finds its context as it left it.
//
// Covers what the backend sets or binds: program, vertex array, array
// buffer, pixel pack and unpack buffers, active texture unit and the 2D
// and 2D array textures and sampler of units 0 .. kGlSavedUnits - 1, read
// and draw framebuffers, viewport,
// scissor box and test, blend (enable, equations, functions), depth,
// stencil, cull, rasterizer discard, colour mask, clear colour, and the
// pixel store's alignment, row length and skips. Calls GLES 3.0 also has.
// The element array buffer belongs to the bound vertex array: the backend
// binds its index buffer only with its own vertex arrays bound, so the
// application's keep theirs.
#pragma once

#include "gl_functions.h"

// Texture units our drawing binds (a call mixing textures binds several).
inline constexpr int kGlSavedUnits = 9;

class GlSavedState {
public:
    void Save(const GlFunctions& gl) noexcept;
    void Restore(const GlFunctions& gl) const noexcept;

private:
    GLint program_ = 0, vertexArray_ = 0, arrayBuffer_ = 0, packBuffer_ = 0, unpackBuffer_ = 0;
    GLint activeTexture_ = 0, texture_[kGlSavedUnits] = {}, textureArray_[kGlSavedUnits] = {},
          sampler_[kGlSavedUnits] = {};
    GLint readFramebuffer_ = 0, drawFramebuffer_ = 0;
    GLint viewport_[4] = {}, scissorBox_[4] = {};
    GLint blendEquationRgb_ = 0, blendEquationAlpha_ = 0;
    GLint blendSrcRgb_ = 0, blendDstRgb_ = 0, blendSrcAlpha_ = 0, blendDstAlpha_ = 0;
    GLboolean blend_ = GL_FALSE, scissor_ = GL_FALSE, depth_ = GL_FALSE, stencil_ = GL_FALSE;
    GLboolean cull_ = GL_FALSE, discard_ = GL_FALSE;
    GLboolean colourMask_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLfloat clearColour_[4] = {};
    GLint pack_[4] = {}, unpack_[6] = {};
};

// The state the backend draws with: its program, vertex array and buffer,
// unit 0 active, its units with no sampler object, straight-alpha blending, no depth,
// stencil, cull or scissor test, every colour channel written, tightly
// packed pixel transfers from client memory.
struct GlDrawState {
    GLuint program;
    GLuint vertexArray;
    GLuint buffer;
};
void ApplyDrawState(const GlFunctions& gl, const GlDrawState& state) noexcept;

// While it lives, the backend's drawing state in place of the application's
// (when borrowed; otherwise nothing): saved and set on construction, put
// back on destruction, so every return path restores.
class GlStateGuard {
public:
    GlStateGuard(const GlFunctions& gl, bool borrowed, const GlDrawState& ours) noexcept;
    ~GlStateGuard() {
        if (borrowed_) saved_.Restore(gl_);
    }
    GlStateGuard(const GlStateGuard&) = delete;
    GlStateGuard& operator=(const GlStateGuard&) = delete;

private:
    const GlFunctions& gl_;
    bool borrowed_;
    GlSavedState saved_;
};
