// field_program.h - drawing distance-field glyphs on OpenGL 3.3 core: the
// field program's shaders and uniforms (the state it draws is field_state.h).
//
// The fragment shader turns a field texel into coverage with an edge one
// screen pixel wide at any size and turn: the field gives the distance to
// the edge in texels, and the texture coordinates' screen-space derivatives
// give texels per screen pixel (the square root of the Jacobian's
// determinant, exact for the zoomed and turned quads the engine draws).
// Single-channel fields are read from alpha, multi-channel ones as the
// median of red, green and blue; outline and shadow read alpha, the true
// distance in both kinds. Tint (the vertex colour's red, green and blue)
// colours the fill, the vertex alpha (transparency) the whole glyph; the
// output is straight alpha for source-alpha-over blending, like every
// other quad.
//
// Outline and shadow end where the field does (range / 2 from the edge):
// texels the field does not reach, and texels of the glyph's neighbours in
// the atlas, add nothing. A geometry stage hands each triangle's texture
// rectangle (any three corners of a quad span it) to the fragment stage so
// that the shadow reads its own glyph only.
//
// The program takes the vertex layout of the quad batch (position in
// pixels, colour bytes, texture coordinate) through a vertex shader the
// backend passes in, so it is a drop-in second program for a GL backend:
// draw a run of field quads between Use and the backend's own glUseProgram.
// Field textures must be sampled bilinearly whatever the 3D-sprite quality.
#pragma once

#include <cstdint>
#include <string>

#include "field_state.h"
#include "gl_functions.h"

// The field program, on the GL context current when Build runs; every other
// call needs the same context current and gl alive.
class FieldProgram {
public:
    FieldProgram() = default;
    FieldProgram(const FieldProgram&) = delete;
    FieldProgram& operator=(const FieldProgram&) = delete;

    // Compiles and links with the backend's vertex shader (which must bind
    // its attributes by location, write v_colour and v_texCoord, and take
    // the same u_projection). projection: column-major 4 x 4, as the
    // backend's own program has it.
    // layers: the texture is a 2D array, the vertex shader also writes a
    // flat float v_layer, the layer each quad reads (gl_pages.h).
    bool Build(const GlFunctions& gl, const char* vertexShader, const float projection[16], std::string* log,
               bool layers = false) noexcept;
    // A new projection (the screen's size changed); leaves the program current.
    void SetProjection(const float projection[16]) noexcept;
    // Makes the program current with the state of a run over a texture of
    // the given size.
    void Use(const FieldState& state, std::int32_t textureWidth, std::int32_t textureHeight) noexcept;
    // Deletes the program; call while its context is still current.
    void Release() noexcept;

private:
    const GlFunctions* gl_ = nullptr;
    GLuint program_ = 0;
    GLint projection_ = -1, kind_ = -1, range_ = -1, textureSize_ = -1, outline_ = -1, outlineColour_ = -1;
    GLint shadowOffset_ = -1, shadowSoftness_ = -1, shadowColour_ = -1;
};
