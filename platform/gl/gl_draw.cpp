// The frame's vertices and commands on the GL backend.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "gl_renderer.h"

namespace gl_renderer {

bool GlBackend::GrowBuffer(std::size_t bytes) noexcept {
    if (bytes <= bufferBytes_) return true;
    std::size_t size = std::max<std::size_t>(bufferBytes_, 1);
    while (size < bytes) size *= 2;
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_STREAM_DRAW);
    bufferBytes_ = size;
    return true;
}

bool GlBackend::GrowIndices(std::size_t quads) noexcept {
    if (quads <= indexQuads_) return true;
    // As many as the vertex buffer holds: a frame as large as any before
    // finds them made.
    quads = std::max(quads, bufferBytes_ / (kVerticesPerQuad * sizeof(QuadVertex)));
    std::vector<GLuint> indices;
    try {
        indices.resize(quads * kIndicesPerQuad);
    } catch (const std::bad_alloc&) {
        return false;
    }
    FillQuadIndices(indices.data(), quads);
    // The element array binding is the vertex array's own.
    gl.BindVertexArray(vertexArray_);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                  GL_STATIC_DRAW);
    indexQuads_ = quads;
    return true;
}

// Invalidating lets the driver hand out memory it is not reading, without
// the fresh pages that orphaning would cost; the batch then writes there and
// the draw needs no copy.
QuadVertex* GlBackend::VertexRoom(std::size_t quads, std::size_t keep, std::size_t* capacity) noexcept {
    MakeCurrent();
    // In the application's context the mapping needs our buffer bound only
    // for as long as it takes.
    GLint applications = 0;
    if (borrowed_) {
        gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &applications);
        gl.BindBuffer(GL_ARRAY_BUFFER, buffer_);
    }
    struct Rebind {
        const GlFunctions& gl;
        bool on;
        GLint buffer;
        ~Rebind() {
            if (on) gl.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer));
        }
    } rebind{gl, borrowed_, applications};
    constexpr std::size_t kQuadBytes = kVerticesPerQuad * sizeof(QuadVertex);
    const std::size_t bytes = quads * kQuadBytes;
    if (mapped_ != nullptr && bytes > bufferBytes_) {
        // A frame larger than any before: what it holds so far moves into
        // the grown buffer.
        std::vector<QuadVertex> kept;
        try {
            kept.resize(keep * kVerticesPerQuad);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
#ifdef __EMSCRIPTEN__
        // WebGL2 maps no buffer for reading; the mapping is our own memory there.
        if (keep != 0) std::memcpy(kept.data(), mapped_, keep * kQuadBytes);
        gl.UnmapBuffer(GL_ARRAY_BUFFER);
        mapped_ = nullptr;
#else
        gl.UnmapBuffer(GL_ARRAY_BUFFER);
        mapped_ = nullptr;
        if (keep != 0) {
            const void* old = gl.MapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(keep * kQuadBytes),
                                                GL_MAP_READ_BIT);
            if (old == nullptr) return nullptr;
            std::memcpy(kept.data(), old, keep * kQuadBytes);
            gl.UnmapBuffer(GL_ARRAY_BUFFER);
        }
#endif
        GrowBuffer(bytes);
        if (!MapRoom()) return nullptr;
        if (keep != 0) std::memcpy(mapped_, kept.data(), keep * kQuadBytes);
    } else if (mapped_ == nullptr) {
        GrowBuffer(bytes);
        if (!MapRoom()) return nullptr;
    }
    *capacity = bufferBytes_ / kQuadBytes;
    return mapped_;
}

bool GlBackend::MapRoom() noexcept {
    void* room = gl.MapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bufferBytes_),
                                   GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    mapped_ = static_cast<QuadVertex*>(room);
    return mapped_ != nullptr;
}

void GlBackend::Clear(std::uint32_t colour) noexcept {
    constexpr float inv255 = 1.0f / 255.0f;
    gl.ClearColor(static_cast<float>(colour & 0xFF) * inv255, static_cast<float>((colour >> 8) & 0xFF) * inv255,
                  static_cast<float>((colour >> 16) & 0xFF) * inv255, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
}

void GlBackend::Draw(const QuadBatch& batch) noexcept {
    MakeCurrent();
    if (Gone()) return;
    if (!borrowed_) {
        DrawCommands(batch);
        return;
    }
    const GlStateGuard guard(gl, true, DrawState());
    // The units hold the application's textures until we bind ours.
    bound_ = 0;
    for (GLuint& name : unitsBound_) name = 0;
    // Into whatever framebuffer the application has bound for drawing.
    gl.Viewport(0, 0, width_, height_);
    DrawCommands(batch);
}

void GlBackend::DrawCommands(const QuadBatch& batch) noexcept {
    if (projectionStale_) {
        float projection[16];
        Projection(projection);
        fieldProgram_.SetProjection(projection);
        pages_.SetProjection(projection);
        gl.UseProgram(program_);
        gl.UniformMatrix4fv(projection_, 1, GL_FALSE, projection);
        if (!borrowed_) gl.Viewport(0, 0, width_, height_);
        projectionStale_ = false;
    }
    const std::size_t bytes = batch.Quads() * kVerticesPerQuad * sizeof(QuadVertex);
    if (mapped_ != nullptr) {
        // The batch wrote into the buffer itself.
        gl.UnmapBuffer(GL_ARRAY_BUFFER);
        mapped_ = nullptr;
    }
    if (bytes != 0 && !batch.InStore()) {
        // A batch in its own memory (the buffer could not be mapped when it began).
        GrowBuffer(bytes);
        void* mapped = gl.MapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes),
                                         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        if (mapped == nullptr) return;
        std::memcpy(mapped, batch.Vertices(), bytes);
        gl.UnmapBuffer(GL_ARRAY_BUFFER);
    }
    // Out of memory for the indices: the quads are left out, the rest drawn.
    const bool indexed = GrowIndices(batch.Quads());
    const std::vector<BatchCommand>& commands = batch.Commands();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const BatchCommand& command = commands[i];
        switch (command.step) {
        case BatchStep::Quads: {
            if (!indexed) break;
            auto& texture = static_cast<GlTexture&>(*command.texture);
            std::size_t end = i + 1;
            while (end < commands.size() && commands[end].joined) ++end;
            const bool mixed = std::any_of(commands.begin() + static_cast<std::ptrdiff_t>(i),
                                           commands.begin() + static_cast<std::ptrdiff_t>(end),
                                           [](const BatchCommand& c) { return c.unit != kGroupUnit; });
            if (end > i + 1 && mixed && command.field == 0) {
                // Quads over several textures (a text in several fonts): one call.
                DrawMixed(batch, i, end);
                gl.UseProgram(program_);
                gl.BindVertexArray(vertexArray_);
                i = end - 1;
                break;
            }
            if (end > i + 1 && texture.pages) {
                // Quads over several pages of one font: one call over their layers.
                pages_.Draw(batch, i, end, *texture.pages);
                gl.UseProgram(program_);
                gl.BindVertexArray(vertexArray_);
                i = end - 1;
                break;
            }
            if (texture.name != bound_) gl.BindTexture(GL_TEXTURE_2D, bound_ = texture.name);
            if (texture.linear != command.linear) {
                const GLint filter = command.linear ? GL_LINEAR : GL_NEAREST;
                gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                texture.linear = command.linear;
            }
            if (command.field != 0) fieldProgram_.Use(batch.Field(command), texture.Width(), texture.Height());
            DrawQuads(gl, command.first, command.count);
            if (command.field != 0) gl.UseProgram(program_);
            break;
        }
        case BatchStep::Clear:
            // An application's framebuffer may reach past our viewport: the
            // clear keeps to it.
            if (borrowed_) ClearPixels(PixelRect{0, 0, width_, height_}, command.colour);
            else Clear(command.colour);
            break;
        case BatchStep::Fill:
            ClearRect(command.rect, command.colour);
            break;
        case BatchStep::Points:
            for (std::size_t p = 0; p < command.count; ++p) {
                const PixelPoint& point = batch.Points()[command.first + p];
                ClearRect(PixelRect{point.x, point.y, 1, 1}, command.colour);
            }
            break;
        }
    }
    // The next frame's room, taken now, inside the flip: drawing itself then
    // never waits for the driver or allocates in it. The draw above has
    // taken its vertices already (or the driver keeps them, as invalidation
    // allows).
    if (bytes != 0) MapRoom();
}

// Each 2D texture of the call on its unit with the run's filter, then one
// call over them all (and the call's array, if any).
void GlBackend::DrawMixed(const QuadBatch& batch, std::size_t begin, std::size_t end) noexcept {
    const std::vector<BatchCommand>& commands = batch.Commands();
    const bool linear = commands[begin].linear;
    GlPageArray* array = nullptr;
    std::size_t active = 0, units = 0;
    bool set[kMixedTextures] = {};
    for (std::size_t i = begin; i < end; ++i) {
        const BatchCommand& command = commands[i];
        auto& texture = static_cast<GlTexture&>(*command.texture);
        if (command.unit == kGroupUnit) {
            array = texture.pages.get();
            continue;
        }
        if (command.unit >= kMixedTextures || set[command.unit]) continue;
        const std::size_t unit = command.unit;
        set[unit] = true;
        units = std::max(units, unit + 1);
        GLuint& bound = unit == 0 ? bound_ : unitsBound_[unit];
        const bool filter = texture.linear != linear;
        if (bound == texture.name && !filter) continue;
        if (active != unit) gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(active = unit));
        if (bound != texture.name) gl.BindTexture(GL_TEXTURE_2D, bound = texture.name);
        if (filter) {
            const GLint value = linear ? GL_LINEAR : GL_NEAREST;
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, value);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, value);
            texture.linear = linear;
        }
    }
    if (active != 0) gl.ActiveTexture(GL_TEXTURE0);
    pages_.DrawMixed(batch, begin, end, units, array);
}

// Opaque rectangles replace pixels: a clear limited by the scissor. The
// rectangle is in drawing units, rows from the top.
void GlBackend::ClearRect(const PixelRect& rect, std::uint32_t colour) noexcept {
    PixelRect box = rect;
    if (scale_ != 1.0f) {
        const auto at = [&](std::int32_t v) {
            return static_cast<std::int32_t>(std::lround(static_cast<float>(v) * scale_));
        };
        box = PixelRect{at(rect.x), at(rect.y), at(rect.x + rect.width) - at(rect.x),
                        at(rect.y + rect.height) - at(rect.y)};
    }
    ClearPixels(box, colour);
}

// A rectangle of pixels, rows from the top, takes colour.
void GlBackend::ClearPixels(PixelRect box, std::uint32_t colour) noexcept {
    if (borrowed_) box.y = height_ - box.y - box.height;
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(box.x, box.y, box.width, box.height);
    Clear(colour);
    gl.Disable(GL_SCISSOR_TEST);
}
}  // namespace gl_renderer
