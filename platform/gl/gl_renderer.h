// gl_renderer.h - the GL backend's own classes, shared by its sources:
// gl_backend.cpp (making the backend, its sizes and textures), gl_draw.cpp
// (the vertex buffer and the frame's commands) and gl_readback.cpp (reading
// and showing the frame). Nothing outside platform/gl includes it.
#pragma once

#include <memory>

#include "field_program.h"
#include "gl_backend.h"
#include "gl_pages.h"
#include "gl_state.h"

namespace gl_renderer {

static_assert(kMixedUnits <= kGlSavedUnits, "an application's context gets back every unit a mixed call binds");

class GlBackend;

class GlTexture final : public GpuTexture {
public:
    GlTexture(GlBackend& owner, GLuint texture, std::int32_t width, std::int32_t height)
        : GpuTexture(width, height), backend(owner), name(texture) {}
    ~GlTexture() override;
    // Layer layer of the array, from now on drawn with its other layers.
    void Join(std::shared_ptr<GlPageArray> array, std::int32_t layer) noexcept {
        pages = std::move(array);
        JoinGroup(pages.get(), layer);
    }
    GlBackend& backend;
    GLuint name;
    bool linear = false;
    bool swizzled = false;  // alpha read as 1 by a swizzle: a copy would not keep that
    std::shared_ptr<GlPageArray> pages;  // the array this texture is a layer of
};

class GlBackend final : public RenderBackend, private VertexStore {
public:
    GlBackend(std::unique_ptr<GlHost> host, GlTarget target)
        : host_(std::move(host)), borrowed_(target == GlTarget::Bound) {}
    ~GlBackend() override {
        MakeCurrent();
        fieldProgram_.Release();
        pages_.Release();
        if (program_) gl.DeleteProgram(program_);
        if (buffer_) gl.DeleteBuffers(1, &buffer_);
        if (indices_) gl.DeleteBuffers(1, &indices_);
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
    std::size_t TexturesPerCall() const noexcept override { return pages_.Mixes() ? kMixedTextures : 1; }
    std::unique_ptr<GpuTexture> CreateTexture(DecodedImage& image, bool opaque) noexcept override;
    void GroupTextures(GpuTexture* const* textures, std::size_t count) noexcept override;
    bool UpdateTexture(GpuTexture& texture, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                       const std::uint8_t* rgba, std::int32_t rowTexels) noexcept override;
    std::int32_t MaxTextureSide() const noexcept override { return maxTextureSide_; }
    PixelOrder TextureOrder() const noexcept override { return PixelOrder::Rgba; }
    std::int32_t Width() const noexcept override { return width_; }
    std::int32_t Height() const noexcept override { return height_; }
    float Scale() const noexcept override { return scale_; }
    bool Resize(std::int32_t width, std::int32_t height, float scale, PlatformStatus* status) noexcept override;

    // Several screens may be open, each with its own context.
    void MakeCurrent() noexcept { host_->MakeCurrent(); }
    // The context is lost: nothing to draw into or read from (said once).
    bool Gone() noexcept;

    void Forget(GLuint texture) noexcept {
        MakeCurrent();
        if (bound_ == texture) bound_ = 0;
        for (GLuint& name : unitsBound_)
            if (name == texture) name = 0;
        gl.DeleteTextures(1, &texture);
    }

    GlFunctions gl{};

private:
    QuadVertex* VertexRoom(std::size_t quads, std::size_t keep, std::size_t* capacity) noexcept override;
    bool GrowBuffer(std::size_t bytes) noexcept;
    // The index buffer holds the indices of at least quads quads (and of as
    // many as the vertex buffer holds), made anew only when it grows; false
    // when it cannot. Binds the backend's vertex array.
    bool GrowIndices(std::size_t quads) noexcept;
    bool MapRoom() noexcept;
    void Clear(std::uint32_t colour) noexcept;
    void ClearRect(const PixelRect& rect, std::uint32_t colour) noexcept;
    void ClearPixels(PixelRect box, std::uint32_t colour) noexcept;
    void Projection(float out[16]) const noexcept;
    bool SizeFits(std::int32_t width, std::int32_t height, float scale, PlatformStatus* status) const noexcept;
    bool MakeBackBuffer(PlatformStatus* status) noexcept;
    void DrawCommands(const QuadBatch& batch) noexcept;
    void DrawMixed(const QuadBatch& batch, std::size_t begin, std::size_t end) noexcept;
    GlDrawState DrawState() const noexcept { return GlDrawState{program_, vertexArray_, buffer_}; }

    std::unique_ptr<GlHost> host_;  // first in, last out: the context outlives our objects
    bool borrowed_;                 // drawing into the application's framebuffer, in its context
    GLuint program_ = 0;
    GLint projection_ = -1;
    FieldProgram fieldProgram_;  // distance-field runs
    GlPages pages_;              // runs over several layers of a font's pages
    bool fields_ = false;
    GLuint vertexArray_ = 0;
    GLuint buffer_ = 0;
    std::size_t bufferBytes_ = 0;
    GLuint indices_ = 0;          // FillQuadIndices, 32 bits each; both vertex arrays draw through it
    std::size_t indexQuads_ = 0;  // quads it holds the indices of
    QuadVertex* mapped_ = nullptr;  // the vertex buffer while a batch fills it
    GLuint framebuffer_ = 0;
    GLuint backBuffer_ = 0;
    GLuint bound_ = 0;  // the texture bound to unit 0
    GLuint unitsBound_[kMixedTextures] = {};  // to units 1 .. kMixedTextures - 1 (mixed calls); [0] unused
    std::int32_t maxTextureSide_ = 0;
    GLint maxViewport_[2] = {};
    std::int32_t maxBackBuffer_ = 0;
    std::int32_t width_ = kScreenWidth;
    std::int32_t height_ = kScreenHeight;
    float scale_ = 1.0f;
    bool projectionStale_ = false;  // the size changed since the programs last heard of it
    bool saidGone_ = false;
};

}  // namespace gl_renderer
