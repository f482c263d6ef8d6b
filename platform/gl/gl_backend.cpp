#include "gl_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "gl_program.h"
#include "gl_renderer.h"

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

}  // namespace

namespace gl_renderer {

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
    gl.GenBuffers(1, &indices_);
    if (!GrowBuffer(1024 * kVerticesPerQuad * sizeof(QuadVertex)) || !GrowIndices(1024))
        return fail(PlatformError::NoRenderer, "no memory for vertices", {});
    PointQuadAttributes(gl);
    // Without it each page draws as its own run.
    std::string pagesLog;
    pages_.Build(gl, projection, buffer_, indices_, fields_, &pagesLog);
    gl.UseProgram(program_);
    gl.BindVertexArray(vertexArray_);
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
std::unique_ptr<GpuTexture> GlBackend::CreateTexture(DecodedImage& image, bool opaque) noexcept {
    MakeCurrent();
    // A lost WebGL context still hands out texture objects, which hold nothing.
    if (Gone()) return nullptr;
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
    texture->swizzled = opaque && image.hasAlpha;
#endif
    // The decoder's rows, in the driver's own byte order, go in once.
    const GLenum format = image.order == PixelOrder::Rgba ? GL_RGBA : GL_BGRA;
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, format, GL_UNSIGNED_BYTE,
                  image.pixels.data());
    return texture;
}
bool GlBackend::UpdateTexture(GpuTexture& gpuTexture, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, const std::uint8_t* rgba, std::int32_t rowTexels) noexcept {
    MakeCurrent();
    if (Gone()) return false;
    auto& texture = static_cast<GlTexture&>(gpuTexture);
    // In the application's context its unpack buffer and pixel store wait
    // aside (the guard puts them back); in ours they are ours to set.
    const GlStateGuard guard(gl, borrowed_, DrawState());
    if (borrowed_) bound_ = 0;
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, rowTexels);
    gl.BindTexture(GL_TEXTURE_2D, bound_ = texture.name);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // A page kept as a layer of its font's array is drawn from there.
    if (texture.pages) {
        gl.BindTexture(GL_TEXTURE_2D_ARRAY, texture.pages->name);
        gl.TexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, x, y, texture.Layer(), width, height, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                         rgba);
        gl.BindTexture(GL_TEXTURE_2D_ARRAY, 0);
    }
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (borrowed_) bound_ = 0;
    return true;
}

bool GlBackend::Gone() noexcept {
    if (!host_->Lost()) return false;
    if (!saidGone_)
        std::fprintf(stderr, "spritefont: the GL context was lost (the browser took it back); nothing more is drawn "
                             "or read until the screen is opened anew\n");
    saidGone_ = true;
    return true;
}

void GlBackend::GroupTextures(GpuTexture* const* textures, std::size_t count) noexcept {
    constexpr std::size_t kMaxLayers = 256;
    if (!pages_.Ready() || count < 2 || count > kMaxLayers) return;
    GLuint names[kMaxLayers];
    for (std::size_t i = 0; i < count; ++i) {
        const auto& texture = static_cast<const GlTexture&>(*textures[i]);
        if (texture.swizzled || texture.pages) return;
        names[i] = texture.name;
    }
    MakeCurrent();
    if (Gone()) return;
    std::shared_ptr<GlPageArray> array;
    {
        const GlStateGuard guard(gl, borrowed_, DrawState());
        array = pages_.Group(names, count, textures[0]->Width(), textures[0]->Height(), !borrowed_);
        if (!borrowed_) gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    }
    if (!array) return;
    for (std::size_t i = 0; i < count; ++i)
        static_cast<GlTexture&>(*textures[i]).Join(array, static_cast<std::int32_t>(i));
}

}  // namespace gl_renderer

using gl_renderer::GlBackend;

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
