#include "gl_pages.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "gl_program.h"
#include "gpu_texture.h"

namespace gl_renderer {

namespace {

// The backend's program with a layer: the same products, sampled from the
// array's layer (exact: layers are whole numbers, the same on all corners).
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec4 a_colour;
layout(location = 2) in vec2 a_texCoord;
layout(location = 3) in float a_layer;
uniform mat4 u_projection;
out vec4 v_colour;
out vec2 v_texCoord;
flat out float v_layer;
void main() {
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    v_colour = a_colour * (1.0 / 255.0);
    v_texCoord = a_texCoord;
    v_layer = a_layer;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec4 v_colour;
in vec2 v_texCoord;
flat in float v_layer;
uniform sampler2DArray u_texture;
out vec4 o_colour;
void main() {
    o_colour = texture(u_texture, vec3(v_texCoord, v_layer)) * v_colour;
}
)";

// A call over several textures: the unit comes flat from the stream, so a
// whole triangle takes one branch, and textureLod reads level 0 with no
// derivatives (no texture has mipmaps; minifying and magnifying filters are
// always the same), as texture() does in the single-texture programs.
constexpr const char* kMixedVertexShader = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec4 a_colour;
layout(location = 2) in vec2 a_texCoord;
layout(location = 3) in vec2 a_slot;
uniform mat4 u_projection;
out vec4 v_colour;
out vec2 v_texCoord;
flat out vec2 v_slot;
void main() {
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    v_colour = a_colour * (1.0 / 255.0);
    v_texCoord = a_texCoord;
    v_slot = a_slot;
}
)";

// No sampler array indexed by a varying (GLSL ES 3.00 allows constant
// indices only): a chain of branches over the first units 2D units, then
// the array's when there is one. A software rasteriser runs every branch
// under a mask, so each call takes the shortest chain its units allow.
std::string MixedFragmentShader(std::size_t units, bool array) {
    std::string s = "#version 330 core\nin vec4 v_colour;\nin vec2 v_texCoord;\nflat in vec2 v_slot;\n";
    for (std::size_t k = 0; k < units; ++k) s += "uniform sampler2D u_texture" + std::to_string(k) + ";\n";
    if (array) s += "uniform sampler2DArray u_pages;\n";
    s += "out vec4 o_colour;\nvoid main() {\n    float unit = v_slot.y;\n    vec4 texel;\n";
    const std::size_t branches = units + (array ? 1 : 0);
    for (std::size_t k = 0; k < branches; ++k) {
        s += k == 0 ? "    " : "    else ";
        if (k + 1 < branches) s += "if (unit < " + std::to_string(k) + ".5) ";
        s += k < units ? "texel = textureLod(u_texture" + std::to_string(k) + ", v_texCoord, 0.0);\n"
                       : "texel = textureLod(u_pages, vec3(v_texCoord, v_slot.x), 0.0);\n";
    }
    return s + "    o_colour = texel * v_colour;\n}\n";
}


// One draw over the consecutive quads of commands [begin, end).
void Call(const GlFunctions& gl, const std::vector<BatchCommand>& commands, std::size_t begin,
          std::size_t end) noexcept {
    std::size_t count = 0;
    for (std::size_t i = begin; i < end; ++i) count += commands[i].count;
    DrawQuads(gl, commands[begin].first, count);
}

}  // namespace

void PointQuadAttributes(const GlFunctions& gl) noexcept {
    const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    for (GLuint i = 0; i < 3; ++i) gl.EnableVertexAttribArray(i);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), at(offsetof(QuadVertex, x)));
    gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(QuadVertex), at(offsetof(QuadVertex, r)));
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), at(offsetof(QuadVertex, u)));
}

bool GlPages::Build(const GlFunctions& gl, const float projection[16], GLuint vertices, GLuint indices, bool fields,
                    std::string* log) noexcept {
    if (fields && !fieldProgram_.Build(gl, kVertexShader, projection, log, true)) return false;
    program_ = BuildGlProgram(gl, kVertexShader, nullptr, kFragmentShader, log);
    if (program_ == 0) {
        fieldProgram_.Release();
        return false;
    }
    gl_ = &gl;
    gl.UseProgram(program_);
    gl.Uniform1i(gl.GetUniformLocation(program_, "u_texture"), 0);
    projection_ = gl.GetUniformLocation(program_, "u_projection");
    gl.UniformMatrix4fv(projection_, 1, GL_FALSE, projection);

    GLint arrayBuffer = 0;
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    gl.GenVertexArrays(1, &vertexArray_);
    gl.BindVertexArray(vertexArray_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vertices);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    PointQuadAttributes(gl);
    gl.EnableVertexAttribArray(3);
    gl.GenBuffers(1, &layers_);
    gl.BindBuffer(GL_ARRAY_BUFFER, layers_);
    // Layer and unit; the pages' programs read the layer alone.
    gl.VertexAttribPointer(3, 2, GL_UNSIGNED_BYTE, GL_FALSE, 2, nullptr);
    gl.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    gl.GenFramebuffers(1, &reader_);

    // Without it (or without the units) every texture draws in calls of its own.
    GLint units = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    std::copy(projection, projection + 16, projectionNow_);
    if (units >= static_cast<GLint>(kMixedUnits)) MixedProgram(kMixedTextures, true);
    return true;
}

void GlPages::SetProjection(const float projection[16]) noexcept {
    if (gl_ == nullptr || program_ == 0) return;
    fieldProgram_.SetProjection(projection);
    gl_->UseProgram(program_);
    gl_->UniformMatrix4fv(projection_, 1, GL_FALSE, projection);
    std::copy(projection, projection + 16, projectionNow_);
    for (const Mixed& mixed : mixed_)
        if (mixed.program != 0) {
            gl_->UseProgram(mixed.program);
            gl_->UniformMatrix4fv(mixed.projection, 1, GL_FALSE, projection);
        }
}

void GlPages::Release() noexcept {
    fieldProgram_.Release();
    if (gl_ == nullptr) return;
    if (program_) gl_->DeleteProgram(program_);
    for (Mixed& mixed : mixed_) {
        if (mixed.program != 0) gl_->DeleteProgram(mixed.program);
        mixed = Mixed{};
    }
    if (vertexArray_) gl_->DeleteVertexArrays(1, &vertexArray_);
    if (layers_) gl_->DeleteBuffers(1, &layers_);
    if (reader_) gl_->DeleteFramebuffers(1, &reader_);
    program_ = vertexArray_ = layers_ = reader_ = 0;
}

std::shared_ptr<GlPageArray> GlPages::Group(const GLuint* textures, std::size_t count, std::int32_t width,
                                            std::int32_t height, bool checkErrors) noexcept {
    if (gl_ == nullptr || program_ == 0 || count == 0) return nullptr;
    // A copy this large would more likely fail than help: such pages draw
    // as runs of their own.
    constexpr std::uint64_t kMaxBytes = std::uint64_t{512} << 20;
    if (std::uint64_t{4} * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * count > kMaxBytes)
        return nullptr;
    const GlFunctions& gl = *gl_;
    // Flags raised before are not ours to report (a driver keeps a few).
    for (int i = 0; checkErrors && i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
    }
    GLuint name = 0;
    gl.GenTextures(1, &name);
    if (name == 0) return nullptr;
    std::shared_ptr<GlPageArray> array;
    try {
        array = std::make_shared<GlPageArray>(gl, name);
    } catch (const std::bad_alloc&) {
        gl.DeleteTextures(1, &name);
        return nullptr;
    }
    gl.BindTexture(GL_TEXTURE_2D_ARRAY, name);
    gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, width, height, static_cast<GLsizei>(count), 0, GL_RGBA,
                  GL_UNSIGNED_BYTE, nullptr);
    // Each page is copied texel for texel on the GPU: its decoded pixels
    // are gone by now.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, reader_);
    for (std::size_t i = 0; i < count; ++i) {
        gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[i], 0);
        if (gl.CheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return nullptr;
        gl.CopyTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(i), 0, 0, width, height);
    }
    gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    // Out of memory for the array leaves its layers empty: the pages then
    // draw from their own textures.
    if (checkErrors && gl.GetError() != GL_NO_ERROR) return nullptr;
    return array;
}

bool GlPages::WriteStream(const QuadBatch& batch, std::size_t begin, std::size_t end) noexcept {
    const GlFunctions& gl = *gl_;
    const std::vector<BatchCommand>& commands = batch.Commands();
    const std::size_t first = commands[begin].first;
    std::size_t count = 0;
    for (std::size_t i = begin; i < end; ++i) count += commands[i].count;
    const std::size_t bytes = count * kVerticesPerQuad * 2;
    try {
        if (stream_.size() < bytes) stream_.resize(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::uint8_t* at = stream_.data();
    for (std::size_t i = begin; i < end; ++i) {
        const BatchCommand& command = commands[i];
        // A texture of no group is layer 0.
        const auto slot = static_cast<std::uint8_t>(command.texture->Layer());
        const auto unit = static_cast<std::uint8_t>(command.unit == kGroupUnit ? kMixedTextures : command.unit);
        for (std::size_t n = command.count * kVerticesPerQuad; n != 0; --n) {
            *at++ = slot;
            *at++ = unit;
        }
    }
    GLint arrayBuffer = 0;
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, layers_);
    // The stream lies where the run's vertices do, so one draw reads both.
    const std::size_t need = batch.Quads() * kVerticesPerQuad * 2;
    if (need > layerBytes_) {
        layerBytes_ = std::max(need, layerBytes_ * 2);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(layerBytes_), nullptr, GL_STREAM_DRAW);
    }
    gl.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * kVerticesPerQuad * 2),
                     static_cast<GLsizeiptr>(bytes), stream_.data());
    gl.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    return true;
}

void GlPages::Filter(const GlFunctions& gl, GlPageArray& array, bool linear) noexcept {
    if (array.linear == linear) return;
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, filter);
    array.linear = linear;
}

void GlPages::Draw(const QuadBatch& batch, std::size_t begin, std::size_t end, GlPageArray& array) noexcept {
    const GlFunctions& gl = *gl_;
    if (!WriteStream(batch, begin, end)) return;
    const std::vector<BatchCommand>& commands = batch.Commands();
    const BatchCommand& run = commands[begin];
    gl.BindTexture(GL_TEXTURE_2D_ARRAY, array.name);
    Filter(gl, array, run.linear);
    if (run.field != 0) fieldProgram_.Use(batch.Field(run), run.texture->Width(), run.texture->Height());
    else gl.UseProgram(program_);
    gl.BindVertexArray(vertexArray_);
    Call(gl, commands, begin, end);
}

GLuint GlPages::MixedProgram(std::size_t units, bool array) noexcept {
    if (units > kMixedTextures || (units == 0 && !array)) return 0;
    Mixed& mixed = mixed_[MixedIndex(units, array)];
    if (mixed.program != 0 || mixed.failed) return mixed.program;
    // Built the first time a call needs it: most mixes never come.
    const GlFunctions& gl = *gl_;
    std::string log;
    try {
        mixed.program = BuildGlProgram(gl, kMixedVertexShader, nullptr, MixedFragmentShader(units, array).c_str(), &log);
    } catch (const std::bad_alloc&) {
        mixed.program = 0;
    }
    mixed.failed = mixed.program == 0;
    if (mixed.failed) return 0;
    gl.UseProgram(mixed.program);
    for (std::size_t unit = 0; unit < units; ++unit) {
        const char name[] = {'u', '_', 't', 'e', 'x', 't', 'u', 'r', 'e', static_cast<char>('0' + unit), '\0'};
        gl.Uniform1i(gl.GetUniformLocation(mixed.program, name), static_cast<GLint>(unit));
    }
    if (array) gl.Uniform1i(gl.GetUniformLocation(mixed.program, "u_pages"), static_cast<GLint>(kMixedTextures));
    mixed.projection = gl.GetUniformLocation(mixed.program, "u_projection");
    gl.UniformMatrix4fv(mixed.projection, 1, GL_FALSE, projectionNow_);
    return mixed.program;
}

void GlPages::DrawMixed(const QuadBatch& batch, std::size_t begin, std::size_t end, std::size_t units,
                        GlPageArray* array) noexcept {
    const GlFunctions& gl = *gl_;
    if (!WriteStream(batch, begin, end)) return;
    const std::vector<BatchCommand>& commands = batch.Commands();
    if (array != nullptr) {
        gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(kMixedTextures));
        gl.BindTexture(GL_TEXTURE_2D_ARRAY, array->name);
        Filter(gl, *array, commands[begin].linear);
        gl.ActiveTexture(GL_TEXTURE0);
    }
    GLuint program = MixedProgram(units, array != nullptr);
    // A shorter chain that does not build leaves the whole one.
    if (program == 0) program = mixed_[MixedIndex(kMixedTextures, true)].program;
    gl.UseProgram(program);
    gl.BindVertexArray(vertexArray_);
    Call(gl, commands, begin, end);
}

}  // namespace gl_renderer
