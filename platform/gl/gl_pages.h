// gl_pages.h - a font's pages as layers of one GL_TEXTURE_2D_ARRAY (GL 3.3
// core, GLES 3.0 and WebGL2 alike), so that a text mixing glyphs of several
// pages costs one draw call.
//
// The vertex stays the engine's 20 bytes: the layer reaches the shader from
// a second stream, two bytes a vertex (layer, unit), written at draw time
// from the batch's joined commands (each names its layer's texture); field
// runs take the field program's layered twin. The pages keep their own 2D
// textures too: a run of one page draws from those, as before; the array is
// a copy made once, at load.
//
// A call mixing textures (a text in several fonts) draws with a third
// program: up to kMixedTextures 2D textures on units 0 .. kMixedTextures - 1
// and one array on unit kMixedTextures, each vertex's unit from the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "field_program.h"
#include "gl_functions.h"
#include "quad_batch.h"

namespace gl_renderer {

// Attributes 0, 1 and 2 (position, colour bytes, texture coordinate) of the
// bound vertex array read the bound array buffer as QuadVertex.
void PointQuadAttributes(const GlFunctions& gl) noexcept;

// Draws quads first .. first + count - 1 of the bound vertex array's
// buffers: four vertices a quad, through the backend's index buffer of
// 32-bit indices (FillQuadIndices; WebGL2 has no base-vertex draws, and an
// index buffer that never changes is validated once).
inline void DrawQuads(const GlFunctions& gl, std::size_t first, std::size_t count) noexcept {
    gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * kIndicesPerQuad), GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>(first * kIndicesPerQuad * sizeof(GLuint)));
}

// The layers' texture; deleted with the last page that names it.
// 2D textures a mixed call samples, besides one array.
inline constexpr std::size_t kMixedTextures = 8;
// Units a mixed call binds: the 2D textures', then the array's.
inline constexpr std::size_t kMixedUnits = kMixedTextures + 1;

class GlPageArray {
public:
    GlPageArray(const GlFunctions& gl, GLuint texture) : gl_(gl), name(texture) {}
    ~GlPageArray() { gl_.DeleteTextures(1, &name); }
    GlPageArray(const GlPageArray&) = delete;
    GlPageArray& operator=(const GlPageArray&) = delete;

private:
    const GlFunctions& gl_;

public:
    GLuint name;
    bool linear = false;
};

class GlPages {
public:
    // The program and its vertex array (position, colour and texture
    // coordinate from vertices, the layer from a buffer of its own, indices
    // from the backend's index buffer), on the context current now; with
    // fields, the field program over layers too (a backend that draws
    // fields groups no pages without it). Leaves its vertex array bound.
    bool Build(const GlFunctions& gl, const float projection[16], GLuint vertices, GLuint indices, bool fields,
               std::string* log) noexcept;
    void SetProjection(const float projection[16]) noexcept;
    void Release() noexcept;
    bool Ready() const noexcept { return program_ != 0; }
    // Whether calls mixing textures can be drawn (DrawMixed).
    bool Mixes() const noexcept { return mixed_[MixedIndex(kMixedTextures, true)].program != 0; }

    // A new array holding the 2D textures (RGBA8, width x height each) as
    // layers 0 .. count - 1; null when it cannot be made (checked: errors
    // pending before are the caller's to clear, so checked only when
    // checkErrors, in a context of our own). Binds unit 0's array texture
    // and the read framebuffer: the caller puts them back.
    std::shared_ptr<GlPageArray> Group(const GLuint* textures, std::size_t count, std::int32_t width,
                                       std::int32_t height, bool checkErrors) noexcept;

    // Draws commands [begin, end) of the batch, a run and the joined
    // commands after it, in one call with the array (with the field
    // program for a field run); leaves program and vertex array for the
    // caller to set back.
    void Draw(const QuadBatch& batch, std::size_t begin, std::size_t end, GlPageArray& array) noexcept;
    // Draws plain commands [begin, end) in one call, each from its unit
    // (BatchCommand::unit, below units): the caller has bound the 2D
    // textures to their units, with the run's filter, and left unit 0
    // active; array is the
    // call's kGroupUnit layers' (null when none). Leaves program, vertex
    // array and active unit 0 for the caller to set back.
    void DrawMixed(const QuadBatch& batch, std::size_t begin, std::size_t end, std::size_t units,
                   GlPageArray* array) noexcept;

private:
    // The stream of commands [begin, end) in place; false when out of memory.
    bool WriteStream(const QuadBatch& batch, std::size_t begin, std::size_t end) noexcept;
    static void Filter(const GlFunctions& gl, GlPageArray& array, bool linear) noexcept;
    // The program sampling the first units 2D units (and the array's), made
    // on first use; 0 when it does not build.
    GLuint MixedProgram(std::size_t units, bool array) noexcept;
    static constexpr std::size_t MixedIndex(std::size_t units, bool array) noexcept {
        return units * 2 + (array ? 1 : 0);
    }

    const GlFunctions* gl_ = nullptr;
    GLuint program_ = 0;
    GLint projection_ = -1;
    FieldProgram fieldProgram_;
    GLuint vertexArray_ = 0;
    struct Mixed {
        GLuint program = 0;
        GLint projection = -1;
        bool failed = false;
    };
    Mixed mixed_[(kMixedTextures + 1) * 2];
    float projectionNow_[16] = {};
    GLuint layers_ = 0;  // the layer and unit stream
    std::size_t layerBytes_ = 0;
    std::vector<std::uint8_t> stream_;
    GLuint reader_ = 0;  // framebuffer the copies read pages through
};

}  // namespace gl_renderer
