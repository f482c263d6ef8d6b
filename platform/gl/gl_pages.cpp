#include "gl_pages.h"

#include <algorithm>
#include <cstring>
#include <new>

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

}  // namespace

void PointQuadAttributes(const GlFunctions& gl) noexcept {
    const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    for (GLuint i = 0; i < 3; ++i) gl.EnableVertexAttribArray(i);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), at(offsetof(QuadVertex, x)));
    gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(QuadVertex), at(offsetof(QuadVertex, r)));
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), at(offsetof(QuadVertex, u)));
}

bool GlPages::Build(const GlFunctions& gl, const float projection[16], GLuint vertices, bool fields,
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
    PointQuadAttributes(gl);
    gl.EnableVertexAttribArray(3);
    gl.GenBuffers(1, &layers_);
    gl.BindBuffer(GL_ARRAY_BUFFER, layers_);
    gl.VertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, GL_FALSE, 1, nullptr);
    gl.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    gl.GenFramebuffers(1, &reader_);
    return true;
}

void GlPages::SetProjection(const float projection[16]) noexcept {
    if (gl_ == nullptr || program_ == 0) return;
    fieldProgram_.SetProjection(projection);
    gl_->UseProgram(program_);
    gl_->UniformMatrix4fv(projection_, 1, GL_FALSE, projection);
}

void GlPages::Release() noexcept {
    fieldProgram_.Release();
    if (gl_ == nullptr) return;
    if (program_) gl_->DeleteProgram(program_);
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

void GlPages::Draw(const QuadBatch& batch, std::size_t begin, std::size_t end, GlPageArray& array) noexcept {
    const GlFunctions& gl = *gl_;
    const std::vector<BatchCommand>& commands = batch.Commands();
    const std::size_t first = commands[begin].first;
    std::size_t count = 0;
    for (std::size_t i = begin; i < end; ++i) count += commands[i].count;
    const std::size_t vertices = count * kVerticesPerQuad;
    try {
        if (stream_.size() < vertices) stream_.resize(vertices);
    } catch (const std::bad_alloc&) {
        return;
    }
    std::uint8_t* at = stream_.data();
    for (std::size_t i = begin; i < end; ++i) {
        const std::size_t n = commands[i].count * kVerticesPerQuad;
        std::memset(at, commands[i].texture->Layer(), n);
        at += n;
    }
    GLint arrayBuffer = 0;
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, layers_);
    // The stream lies where the run's vertices do, so one draw reads both.
    const std::size_t need = batch.Quads() * kVerticesPerQuad;
    if (need > layerBytes_) {
        layerBytes_ = std::max(need, layerBytes_ * 2);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(layerBytes_), nullptr, GL_STREAM_DRAW);
    }
    gl.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * kVerticesPerQuad),
                     static_cast<GLsizeiptr>(vertices), stream_.data());
    gl.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));

    gl.BindTexture(GL_TEXTURE_2D_ARRAY, array.name);
    const bool linear = commands[begin].linear;
    if (array.linear != linear) {
        const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
        gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, filter);
        gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, filter);
        array.linear = linear;
    }
    const BatchCommand& run = commands[begin];
    if (run.field != 0) fieldProgram_.Use(batch.Field(run), run.texture->Width(), run.texture->Height());
    else gl.UseProgram(program_);
    gl.BindVertexArray(vertexArray_);
    gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(first * kVerticesPerQuad), static_cast<GLsizei>(vertices));
}

}  // namespace gl_renderer
