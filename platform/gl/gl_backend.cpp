#include "gl_backend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "field_program.h"
#include "gl_functions.h"
#include "gl_program.h"
#include "gl_state.h"

namespace {

// Positions in pixels, colours as bytes 0..255; the products are those of
// SDL's GL renderer (which sends colour bytes times 1/255 in float and a
// fixed-function matrix), so both round alike.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec4 a_colour;
layout(location = 2) in vec2 a_texCoord;
uniform mat4 u_projection;
out vec4 v_colour;
out vec2 v_texCoord;
void main() {
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    v_colour = a_colour * (1.0 / 255.0);
    v_texCoord = a_texCoord;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec4 v_colour;
in vec2 v_texCoord;
uniform sampler2D u_texture;
out vec4 o_colour;
void main() {
    o_colour = texture(u_texture, v_texCoord) * v_colour;
}
)";

class GlBackend;

class GlTexture final : public GpuTexture {
public:
    GlTexture(GlBackend& owner, GLuint texture, std::int32_t width, std::int32_t height)
        : GpuTexture(width, height), backend(owner), name(texture) {}
    ~GlTexture() override;
    GlBackend& backend;
    GLuint name;
    bool linear = false;
};

class GlBackend final : public RenderBackend, private VertexStore {
public:
    GlBackend(std::unique_ptr<GlHost> host, GlTarget target)
        : host_(std::move(host)), borrowed_(target == GlTarget::Bound) {}
    ~GlBackend() override {
        MakeCurrent();
        fieldProgram_.Release();
        if (program_) gl.DeleteProgram(program_);
        if (buffer_) gl.DeleteBuffers(1, &buffer_);
        if (vertexArray_) gl.DeleteVertexArrays(1, &vertexArray_);
        if (framebuffer_) gl.DeleteFramebuffers(1, &framebuffer_);
        if (backBuffer_) gl.DeleteTextures(1, &backBuffer_);
    }

    bool Prepare(std::int32_t width, std::int32_t height, PlatformStatus* status) noexcept;

    // A frame: the batch drawn into the back buffer, then shown or read.
    void Draw(const QuadBatch& batch) noexcept override;
    void Present() noexcept override;
    void Finish() noexcept override {
        MakeCurrent();
        gl.Finish();
    }
    bool ReadPixels(std::span<std::uint32_t> out) noexcept override;
    bool PresentWaitsForRetrace() const noexcept override { return host_->SwapWaitsForRetrace(); }

    // The batch writes its vertices straight into the mapped vertex buffer.
    VertexStore* Store() noexcept override { return this; }
    const char* Name() const noexcept override { return "gl"; }
    bool DrawsFields() const noexcept override { return fields_; }
    std::unique_ptr<GpuTexture> CreateTexture(DecodedImage& image, bool opaque) noexcept override;
    std::int32_t MaxTextureSide() const noexcept override { return maxTextureSide_; }
    PixelOrder TextureOrder() const noexcept override { return PixelOrder::Rgba; }
    std::int32_t Width() const noexcept override { return width_; }
    std::int32_t Height() const noexcept override { return height_; }
    float Scale() const noexcept override { return scale_; }
    bool Resize(std::int32_t width, std::int32_t height, float scale, PlatformStatus* status) noexcept override;

    // Several screens may be open, each with its own context.
    void MakeCurrent() noexcept { host_->MakeCurrent(); }

    void Forget(GLuint texture) noexcept {
        MakeCurrent();
        if (bound_ == texture) bound_ = 0;
        gl.DeleteTextures(1, &texture);
    }

    GlFunctions gl{};

private:
    QuadVertex* VertexRoom(std::size_t quads, std::size_t keep, std::size_t* capacity) noexcept override;
    bool GrowBuffer(std::size_t bytes) noexcept;
    bool MapRoom() noexcept;
    void Clear(std::uint32_t colour) noexcept;
    void ClearRect(const PixelRect& rect, std::uint32_t colour) noexcept;
    void ClearPixels(PixelRect box, std::uint32_t colour) noexcept;
    void Projection(float out[16]) const noexcept;
    bool SizeFits(std::int32_t width, std::int32_t height, float scale, PlatformStatus* status) const noexcept;
    bool MakeBackBuffer(PlatformStatus* status) noexcept;
    void DrawCommands(const QuadBatch& batch) noexcept;
    GlDrawState DrawState() const noexcept { return GlDrawState{program_, vertexArray_, buffer_}; }

    std::unique_ptr<GlHost> host_;  // first in, last out: the context outlives our objects
    bool borrowed_;                 // drawing into the application's framebuffer, in its context
    GLuint program_ = 0;
    GLint projection_ = -1;
    FieldProgram fieldProgram_;  // distance-field runs
    bool fields_ = false;
    GLuint vertexArray_ = 0;
    GLuint buffer_ = 0;
    std::size_t bufferBytes_ = 0;
    QuadVertex* mapped_ = nullptr;  // the vertex buffer while a batch fills it
    GLuint framebuffer_ = 0;
    GLuint backBuffer_ = 0;
    GLuint bound_ = 0;  // the texture bound to unit 0
    std::int32_t maxTextureSide_ = 0;
    GLint maxViewport_[2] = {};
    std::int32_t maxBackBuffer_ = 0;
    std::int32_t width_ = kScreenWidth;
    std::int32_t height_ = kScreenHeight;
    float scale_ = 1.0f;
    bool projectionStale_ = false;  // the size changed since the programs last heard of it
};

GlTexture::~GlTexture() { backend.Forget(name); }

bool GlBackend::Prepare(std::int32_t width, std::int32_t height, PlatformStatus* status) noexcept {
    auto fail = [&](PlatformError error, const char* what, const std::string& detail) {
        status->error = error;
        try {
            status->detail = std::string(what) + (detail.empty() ? "" : ": " + detail);
        } catch (...) {
        }
        return false;
    };
    // The version first: a context too old may lack the very entry points
    // whose absence would otherwise be all it says.
    gl.GetString = reinterpret_cast<decltype(gl.GetString)>(host_->Lookup()("glGetString"));
    const char* version = gl.GetString ? reinterpret_cast<const char*>(gl.GetString(GL_VERSION)) : nullptr;
    if (version == nullptr) return fail(PlatformError::NoContext, "the GL context answers nothing", {});
    if (!GlVersionSuffices(version))
        return fail(PlatformError::OldContext, "OpenGL 3.3 core or OpenGL ES 3.0 is needed; the context has", version);
    if (!gl.Load(host_->Lookup()))
        return fail(PlatformError::NoRenderer, "the GL driver lacks functions of OpenGL 3.3", {});

    GLint side = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    maxTextureSide_ = std::min<std::int32_t>(side > 0 ? side : kMaxImageSide, kMaxImageSide);
    GLint renderbuffer = 0;
    gl.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    maxBackBuffer_ = renderbuffer > 0 ? std::min(side, renderbuffer) : side;
    gl.GetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport_);
    if (!SizeFits(width, height, 1.0f, status)) return false;
    width_ = width;
    height_ = height;

    // In the application's context everything below is made with its state
    // saved and put back after.
    const GlStateGuard guard(gl, borrowed_, DrawState());

    std::string log;
    program_ = BuildGlProgram(gl, kVertexShader, nullptr, kFragmentShader, &log);
    if (program_ == 0) return fail(PlatformError::NoRenderer, "the shaders do not build", log);
    gl.UseProgram(program_);
    gl.Uniform1i(gl.GetUniformLocation(program_, "u_texture"), 0);
    projection_ = gl.GetUniformLocation(program_, "u_projection");
    float projection[16];
    Projection(projection);
    gl.UniformMatrix4fv(projection_, 1, GL_FALSE, projection);
    // Without the field program the screen still works: fields draw as alpha.
    std::string fieldLog;
    fields_ = fieldProgram_.Build(gl, kVertexShader, projection, &fieldLog);
    gl.UseProgram(program_);

    gl.GenVertexArrays(1, &vertexArray_);
    gl.BindVertexArray(vertexArray_);
    gl.GenBuffers(1, &buffer_);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer_);
    if (!GrowBuffer(1024 * kVerticesPerQuad * sizeof(QuadVertex)))
        return fail(PlatformError::NoRenderer, "no memory for vertices", {});
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<const void*>(offsetof(QuadVertex, x)));
    gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<const void*>(offsetof(QuadVertex, r)));
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<const void*>(offsetof(QuadVertex, u)));
    if (borrowed_) return true;

    // Our own context keeps the drawing state for good.
    ApplyDrawState(gl, DrawState());
    return MakeBackBuffer(status);
}

// The back buffer: an RGBA8 texture, as SDL's render targets are.
bool GlBackend::MakeBackBuffer(PlatformStatus* status) noexcept {
    if (backBuffer_ == 0) gl.GenTextures(1, &backBuffer_);
    gl.BindTexture(GL_TEXTURE_2D, backBuffer_);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, bound_);
    if (framebuffer_ == 0) gl.GenFramebuffers(1, &framebuffer_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer_, 0);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        status->error = PlatformError::TargetTexture;
        status->detail = "the back buffer is not a complete framebuffer";
        return false;
    }
    gl.Viewport(0, 0, width_, height_);
    return true;
}

bool GlBackend::SizeFits(std::int32_t width, std::int32_t height, float scale, PlatformStatus* status) const noexcept {
    // The viewport limits every target; a back buffer of our own is also a
    // texture and a framebuffer attachment.
    const std::int32_t maxWidth = borrowed_ ? maxViewport_[0] : std::min(maxViewport_[0], maxBackBuffer_);
    const std::int32_t maxHeight = borrowed_ ? maxViewport_[1] : std::min(maxViewport_[1], maxBackBuffer_);
    const char* why = nullptr;
    if (width <= 0 || height <= 0) why = "the width and height must be at least 1";
    else if (width > maxWidth || height > maxHeight) why = "larger than the driver's limit";
    else if (!(scale >= 0.25f && scale <= 16.0f)) why = "the scale must lie between 0.25 and 16";
    if (why == nullptr) return true;
    status->error = PlatformError::BadSize;
    try {
        status->detail = std::string(why) + " (asked " + std::to_string(width) + " x " + std::to_string(height) +
                         ", the driver allows " + std::to_string(maxWidth) + " x " + std::to_string(maxHeight) + ")";
    } catch (...) {
    }
    return false;
}

bool GlBackend::Resize(std::int32_t width, std::int32_t height, float scale, PlatformStatus* status) noexcept {
    if (!SizeFits(width, height, scale, status)) return false;
    if (width == width_ && height == height_ && scale == scale_) return true;
    const bool grown = width != width_ || height != height_;
    width_ = width;
    height_ = height;
    scale_ = scale;
    projectionStale_ = true;
    if (borrowed_ || !grown) return true;
    MakeCurrent();
    return MakeBackBuffer(status);
}

// glOrtho over the drawing units as Mesa builds it in float. In our own back
// buffer row 0 is the screen's top row, as in SDL's render targets; an
// application's framebuffer keeps its bottom row first, so there the
// projection turns over instead.
void GlBackend::Projection(float out[16]) const noexcept {
    const float units[2] = {static_cast<float>(width_) / scale_, static_cast<float>(height_) / scale_};
    const float flip = borrowed_ ? -1.0f : 1.0f;
    const float m[16] = {2.0f / units[0], 0, 0, 0,
                         0, flip * 2.0f / units[1], 0, 0,
                         0, 0, -2.0f, 0,
                         -1.0f, -flip, -1.0f, 1.0f};
    std::memcpy(out, m, sizeof m);
}

bool GlBackend::GrowBuffer(std::size_t bytes) noexcept {
    if (bytes <= bufferBytes_) return true;
    std::size_t size = std::max<std::size_t>(bufferBytes_, 1);
    while (size < bytes) size *= 2;
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_STREAM_DRAW);
    bufferBytes_ = size;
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

std::unique_ptr<GpuTexture> GlBackend::CreateTexture(DecodedImage& image, bool opaque) noexcept {
    MakeCurrent();
    // The upload reads client memory through unit 0: in the application's
    // context its unpack buffer, pixel store and binding wait aside.
    const GlStateGuard guard(gl, borrowed_, DrawState());
    if (borrowed_) bound_ = 0;
    GLuint name = 0;
    gl.GenTextures(1, &name);
    if (name == 0) return nullptr;
    std::unique_ptr<GlTexture> texture;
    try {
        texture = std::make_unique<GlTexture>(*this, name, image.width, image.height);
    } catch (const std::bad_alloc&) {
        gl.DeleteTextures(1, &name);
        return nullptr;
    }
    gl.BindTexture(GL_TEXTURE_2D, bound_ = name);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // An opaque sprite reads alpha 1 wherever its image had alpha: no pass
    // over the pixels.
#ifdef __EMSCRIPTEN__
    // WebGL2 has no texture swizzle: the image's alpha becomes 255 instead.
    if (opaque && image.hasAlpha)
        for (std::uint32_t& pixel : image.pixels) pixel |= 0xFF000000u;
#else
    if (opaque && image.hasAlpha) gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
#endif
    // The decoder's rows, in the driver's own byte order, go in once.
    const GLenum format = image.order == PixelOrder::Rgba ? GL_RGBA : GL_BGRA;
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, format, GL_UNSIGNED_BYTE,
                  image.pixels.data());
    return texture;
}

void GlBackend::Clear(std::uint32_t colour) noexcept {
    constexpr float inv255 = 1.0f / 255.0f;
    gl.ClearColor(static_cast<float>(colour & 0xFF) * inv255, static_cast<float>((colour >> 8) & 0xFF) * inv255,
                  static_cast<float>((colour >> 16) & 0xFF) * inv255, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
}

void GlBackend::Draw(const QuadBatch& batch) noexcept {
    MakeCurrent();
    if (!borrowed_) {
        DrawCommands(batch);
        return;
    }
    const GlStateGuard guard(gl, true, DrawState());
    bound_ = 0;  // unit 0 holds the application's texture until we bind ours
    // Into whatever framebuffer the application has bound for drawing.
    gl.Viewport(0, 0, width_, height_);
    DrawCommands(batch);
}

void GlBackend::DrawCommands(const QuadBatch& batch) noexcept {
    if (projectionStale_) {
        float projection[16];
        Projection(projection);
        fieldProgram_.SetProjection(projection);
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
    for (const BatchCommand& command : batch.Commands()) {
        switch (command.step) {
        case BatchStep::Quads: {
            auto& texture = static_cast<GlTexture&>(*command.texture);
            if (texture.name != bound_) gl.BindTexture(GL_TEXTURE_2D, bound_ = texture.name);
            if (texture.linear != command.linear) {
                const GLint filter = command.linear ? GL_LINEAR : GL_NEAREST;
                gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                texture.linear = command.linear;
            }
            if (command.field != 0) fieldProgram_.Use(batch.Field(command), texture.Width(), texture.Height());
            gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(command.first * kVerticesPerQuad),
                          static_cast<GLsizei>(command.count * kVerticesPerQuad));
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
            for (std::size_t i = 0; i < command.count; ++i) {
                const PixelPoint& point = batch.Points()[command.first + i];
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

bool GlBackend::ReadPixels(std::span<std::uint32_t> out) noexcept {
    MakeCurrent();
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    if (out.size() < count) return false;
    if (!borrowed_) {
#ifdef __EMSCRIPTEN__
        // WebGL2 reads RGBA bytes only: red and blue trade places afterwards.
        gl.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        for (std::uint32_t& pixel : out.first(count))
            pixel = (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
#else
        gl.ReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
#endif
        return true;
    }
    // The application's draw framebuffer, read as GLES reads too (RGBA
    // bytes), rows turned to run from the top.
    {
        const GlStateGuard guard(gl, true, DrawState());
        GLint drawn = 0;
        gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawn));
        gl.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    }
    const std::size_t w = static_cast<std::size_t>(width_);
    const auto argb = [](std::uint32_t rgba) {
        std::uint8_t b[4];
        std::memcpy(b, &rgba, 4);
        return static_cast<std::uint32_t>(b[3]) << 24 | static_cast<std::uint32_t>(b[0]) << 16 |
               static_cast<std::uint32_t>(b[1]) << 8 | b[2];
    };
    for (std::size_t top = 0, bottom = static_cast<std::size_t>(height_) - 1; top <= bottom; ++top, --bottom) {
        std::uint32_t* a = out.data() + top * w;
        std::uint32_t* b = out.data() + bottom * w;
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint32_t upper = argb(a[x]);
            a[x] = argb(b[x]);
            b[x] = upper;
        }
        if (bottom == 0) break;
    }
    return true;
}

void GlBackend::Present() noexcept {
    if (borrowed_) return;  // the application presents its own framebuffer
    MakeCurrent();
    // The window's rows run bottom first: the copy turns the frame over.
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.BlitFramebuffer(0, 0, width_, height_, 0, height_, width_, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    host_->Swap();
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

}  // namespace

bool GlVersionSuffices(const char* version) noexcept {
    if (version == nullptr) return false;
    constexpr char kEs[] = "OpenGL ES ";
    const bool es = std::strncmp(version, kEs, sizeof kEs - 1) == 0;
    const char* p = es ? version + sizeof kEs - 1 : version;
    int major = 0, minor = 0;
    if (*p < '0' || *p > '9') return false;
    // Digits past the fourth cannot change the answer and must not overflow.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (major < 1000) major = major * 10 + (*p - '0');
    if (*p++ != '.' || *p < '0' || *p > '9') return false;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (minor < 1000) minor = minor * 10 + (*p - '0');
    return es ? major >= 3 : (major > 3 || (major == 3 && minor >= 3));
}

std::unique_ptr<RenderBackend> CreateGlBackendOn(std::unique_ptr<GlHost> host, GlTarget target, std::int32_t width,
                                                 std::int32_t height, PlatformStatus* status) {
    if (!host) return nullptr;
    std::unique_ptr<GlBackend> backend;
    try {
        backend = std::make_unique<GlBackend>(std::move(host), target);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!backend->Prepare(width, height, status)) return nullptr;
    return backend;
}
