/*
 * Saves and restores the part of an application's GL context that the backend's drawing changes,
 * and sets the backend's own drawing state. When borrowed, GlStateGuard's constructor calls Save
 * and then ApplyDrawState, and its destructor calls Restore. Save reads each value through glGet.
 * Restore writes them back, binding each unit's textures and sampler with that unit active and
 * putting the application's active unit back afterwards. ApplyDrawState sets fixed values: unit 0
 * active, no sampler objects, blending on, the other tests off, and tight client-memory pixel
 * transfers.
 */
#include "gl_state.h"

#include <initializer_list>

namespace {

// Pixel store names in the order the saved arrays keep them.
constexpr GLenum kPack[4] = {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_PIXELS, GL_PACK_SKIP_ROWS};
// Index i here pairs with unpack_[i], as kPack pairs with pack_. The last two entries affect only
// 3D and array uploads, which is why unpack has two more.
constexpr GLenum kUnpack[6] = {GL_UNPACK_ALIGNMENT,   GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS,
                               GL_UNPACK_SKIP_ROWS,   GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES};

// Any nonzero GLboolean counts as on.
void Toggle(const GlFunctions& gl, GLenum cap, GLboolean on) noexcept {
    if (on) gl.Enable(cap);
    else gl.Disable(cap);
}

GLint Get(const GlFunctions& gl, GLenum name) noexcept {
    GLint value = 0;
    gl.GetIntegerv(name, &value);
    return value;
}

}  // namespace

void GlSavedState::Save(const GlFunctions& gl) noexcept {
    program_ = Get(gl, GL_CURRENT_PROGRAM);
    vertexArray_ = Get(gl, GL_VERTEX_ARRAY_BINDING);
    arrayBuffer_ = Get(gl, GL_ARRAY_BUFFER_BINDING);
    packBuffer_ = Get(gl, GL_PIXEL_PACK_BUFFER_BINDING);
    unpackBuffer_ = Get(gl, GL_PIXEL_UNPACK_BUFFER_BINDING);
    // This is read before the loop below changes the active unit. The loop leaves the last saved
    // unit active until ApplyDrawState or Restore sets it.
    activeTexture_ = Get(gl, GL_ACTIVE_TEXTURE);
    // Each unit's bindings are read with it active; Restore puts the
    // application's active unit back last.
    for (int unit = 0; unit < kGlSavedUnits; ++unit) {
        gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        texture_[unit] = Get(gl, GL_TEXTURE_BINDING_2D);
        textureArray_[unit] = Get(gl, GL_TEXTURE_BINDING_2D_ARRAY);
        // The sampler binding is per unit, so it is read while that unit is active, like the two
        // texture bindings.
        sampler_[unit] = Get(gl, GL_SAMPLER_BINDING);
    }
    readFramebuffer_ = Get(gl, GL_READ_FRAMEBUFFER_BINDING);
    drawFramebuffer_ = Get(gl, GL_DRAW_FRAMEBUFFER_BINDING);
    gl.GetIntegerv(GL_VIEWPORT, viewport_);
    gl.GetIntegerv(GL_SCISSOR_BOX, scissorBox_);
    blendEquationRgb_ = Get(gl, GL_BLEND_EQUATION_RGB);
    blendEquationAlpha_ = Get(gl, GL_BLEND_EQUATION_ALPHA);
    blendSrcRgb_ = Get(gl, GL_BLEND_SRC_RGB);
    blendDstRgb_ = Get(gl, GL_BLEND_DST_RGB);
    blendSrcAlpha_ = Get(gl, GL_BLEND_SRC_ALPHA);
    blendDstAlpha_ = Get(gl, GL_BLEND_DST_ALPHA);
    blend_ = gl.IsEnabled(GL_BLEND);
    scissor_ = gl.IsEnabled(GL_SCISSOR_TEST);
    depth_ = gl.IsEnabled(GL_DEPTH_TEST);
    stencil_ = gl.IsEnabled(GL_STENCIL_TEST);
    cull_ = gl.IsEnabled(GL_CULL_FACE);
    discard_ = gl.IsEnabled(GL_RASTERIZER_DISCARD);
    // The ones stand for a fully written mask if the query writes nothing. Each nonzero entry
    // becomes GL_TRUE for ColorMask.
    GLint mask[4] = {1, 1, 1, 1};
    gl.GetIntegerv(GL_COLOR_WRITEMASK, mask);
    for (int i = 0; i < 4; ++i) colourMask_[i] = mask[i] ? GL_TRUE : GL_FALSE;
    gl.GetFloatv(GL_COLOR_CLEAR_VALUE, clearColour_);
    for (int i = 0; i < 4; ++i) pack_[i] = Get(gl, kPack[i]);
    for (int i = 0; i < 6; ++i) unpack_[i] = Get(gl, kUnpack[i]);
}

void GlSavedState::Restore(const GlFunctions& gl) const noexcept {
    gl.UseProgram(static_cast<GLuint>(program_));
    gl.BindVertexArray(static_cast<GLuint>(vertexArray_));
    gl.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer_));
    gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));
    for (int unit = 0; unit < kGlSavedUnits; ++unit) {
        gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_[unit]));
        gl.BindTexture(GL_TEXTURE_2D_ARRAY, static_cast<GLuint>(textureArray_[unit]));
        // BindSampler takes the unit's index (0, 1, …), not GL_TEXTURE0 plus the index, and does
        // not depend on the active unit.
        gl.BindSampler(static_cast<GLuint>(unit), static_cast<GLuint>(sampler_[unit]));
    }
    // This must come after the loop, which leaves its own last unit active.
    gl.ActiveTexture(static_cast<GLenum>(activeTexture_));
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer_));
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
    gl.Viewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    gl.Scissor(scissorBox_[0], scissorBox_[1], scissorBox_[2], scissorBox_[3]);
    gl.BlendEquationSeparate(static_cast<GLenum>(blendEquationRgb_), static_cast<GLenum>(blendEquationAlpha_));
    gl.BlendFuncSeparate(static_cast<GLenum>(blendSrcRgb_), static_cast<GLenum>(blendDstRgb_),
                         static_cast<GLenum>(blendSrcAlpha_), static_cast<GLenum>(blendDstAlpha_));
    Toggle(gl, GL_BLEND, blend_);
    Toggle(gl, GL_SCISSOR_TEST, scissor_);
    Toggle(gl, GL_DEPTH_TEST, depth_);
    Toggle(gl, GL_STENCIL_TEST, stencil_);
    Toggle(gl, GL_CULL_FACE, cull_);
    Toggle(gl, GL_RASTERIZER_DISCARD, discard_);
    gl.ColorMask(colourMask_[0], colourMask_[1], colourMask_[2], colourMask_[3]);
    gl.ClearColor(clearColour_[0], clearColour_[1], clearColour_[2], clearColour_[3]);
    for (int i = 0; i < 4; ++i) gl.PixelStorei(kPack[i], pack_[i]);
    for (int i = 0; i < 6; ++i) gl.PixelStorei(kUnpack[i], unpack_[i]);
}

GlStateGuard::GlStateGuard(const GlFunctions& gl, bool borrowed, const GlDrawState& ours) noexcept
    : gl_(gl), borrowed_(borrowed) {
    // In a context of the backend's own there is nothing to protect, so nothing is saved or set.
    if (!borrowed_) return;
    saved_.Save(gl_);
    // Save must run first so that it captures the application's values, not the backend's.
    ApplyDrawState(gl_, ours);
}

void ApplyDrawState(const GlFunctions& gl, const GlDrawState& state) noexcept {
    gl.UseProgram(state.program);
    gl.BindVertexArray(state.vertexArray);
    gl.BindBuffer(GL_ARRAY_BUFFER, state.buffer);
    // With no pack or unpack buffer bound, the pointers given to ReadPixels and texture uploads
    // are client memory addresses, not offsets into a buffer.
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    // A bound sampler object would override the filter the backend sets on each texture, so every
    // saved unit is cleared.
    for (int unit = 0; unit < kGlSavedUnits; ++unit) gl.BindSampler(static_cast<GLuint>(unit), 0);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_STENCIL_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_RASTERIZER_DISCARD);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.BlendEquation(GL_FUNC_ADD);
    // Colour is blended with straight alpha, while alpha builds up as src + dst × (1 − src). For
    // example, 0.5 drawn over 0.5 gives 0.75.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_BLEND);
    // RGBA8 rows are always a multiple of 4 bytes, so alignment 4 adds no padding between rows.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    for (GLenum name : {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_PIXELS, GL_PACK_SKIP_ROWS, GL_UNPACK_ROW_LENGTH,
                        GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS, GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES})
        gl.PixelStorei(name, 0);
}
