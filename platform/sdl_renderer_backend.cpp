// SDL_Renderer backend: runs go to SDL_RenderGeometry, the 2D pass to
// SDL's rectangles and points.
#include "sdl_renderer_backend.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const noexcept { SDL_DestroyRenderer(renderer); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* texture) const noexcept { SDL_DestroyTexture(texture); }
};
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

static_assert(sizeof(SDL_Vertex) == sizeof(QuadVertex) && offsetof(SDL_Vertex, color) == offsetof(QuadVertex, r) &&
              offsetof(SDL_Vertex, tex_coord) == offsetof(QuadVertex, u));

// glReadPixels, glPixelStorei and the GL constants they need, without GL
// headers.
using GlReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
using GlPixelStorei = void (*)(unsigned, int);
constexpr unsigned kGlBgra = 0x80E1;
constexpr unsigned kGlUint8888Rev = 0x8367;
constexpr unsigned kGlPackRowLength = 0x0D02;

class SdlTexture final : public GpuTexture {
public:
    SdlTexture(TexturePtr made, std::int32_t width, std::int32_t height)
        : GpuTexture(width, height), texture(std::move(made)) {}
    TexturePtr texture;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    bool fieldDone = false;  // its field was turned into coverage (or hidden)
};

class SdlRendererBackend final : public RenderBackend {
public:
    ~SdlRendererBackend() override {
        backBuffer_.reset();
        cacheReset_.reset();
        if (external_) (void)renderer_.release();  // the application's to destroy
    }

    bool Prepare(SDL_Renderer* renderer, bool external, PlatformStatus* status);

    const char* Name() const noexcept override { return name_; }
    std::int32_t MaxTextureSide() const noexcept override { return maxTextureSide_; }
    PixelOrder TextureOrder() const noexcept override { return PixelOrder::Bgra; }
    std::unique_ptr<GpuTexture> CreateTexture(DecodedImage& image, bool opaque) noexcept override;
    void FieldWithoutProgram(GpuTexture& texture, const FieldState& field) noexcept override;
    bool UpdateTexture(GpuTexture& texture, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                       const std::uint8_t* rgba, std::int32_t rowTexels) noexcept override;

    // On the application's renderer, the size of whatever it draws into
    // now (its window or its target texture): the screen follows it, and a
    // Resize only confirms it. Our own window draws into its 800 x 600 back
    // buffer.
    std::int32_t Width() const noexcept override { return OutputSize().first; }
    std::int32_t Height() const noexcept override { return OutputSize().second; }
    bool Resize(std::int32_t width, std::int32_t height, float scale, PlatformStatus* status) noexcept override;

    void Draw(const QuadBatch& batch) noexcept override;
    bool ReadPixels(std::span<std::uint32_t> out) noexcept override;
    void Present() noexcept override;
    void Finish() noexcept override;
    bool PresentWaitsForRetrace() const noexcept override { return retrace_; }

    RendererPtr renderer_;
    bool vsync_ = false;

private:
    void SetColour(std::uint32_t colour) noexcept {
        SDL_SetRenderDrawColor(renderer_.get(), static_cast<Uint8>(colour & 0xFF),
                               static_cast<Uint8>((colour >> 8) & 0xFF),
                               static_cast<Uint8>((colour >> 16) & 0xFF), 255);
    }
    std::pair<std::int32_t, std::int32_t> OutputSize() const noexcept;
    void ApplyScaleMode(SdlTexture& texture, SDL_ScaleMode mode) noexcept;
    TexturePtr MakeTexture(const std::uint32_t* pixels, std::int32_t width, std::int32_t height) noexcept;
    bool ReadTexture(SdlTexture& texture, std::vector<std::uint32_t>& out) noexcept;

    bool external_ = false;
    std::vector<int> indices_;  // FillQuadIndices, for the largest frame drawn so far
    TexturePtr backBuffer_;
    TexturePtr cacheReset_;
    const char* name_ = "";
    void (*glFinish_)() = nullptr;  // the GL renderers' current context
    GlReadPixels glReadPixels_ = nullptr;
    GlPixelStorei glPixelStorei_ = nullptr;
    std::int32_t maxTextureSide_ = kMaxImageSide;
    bool retrace_ = false;
    // The last output size SDL told, kept for a moment it cannot tell.
    mutable std::pair<std::int32_t, std::int32_t> lastOutput_{kScreenWidth, kScreenHeight};
};

std::pair<std::int32_t, std::int32_t> SdlRendererBackend::OutputSize() const noexcept {
    if (!external_) return {kScreenWidth, kScreenHeight};
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_.get(), &width, &height) == 0 && width > 0 && height > 0)
        lastOutput_ = {width, height};
    return lastOutput_;
}

bool SdlRendererBackend::Resize(std::int32_t width, std::int32_t height, float scale, PlatformStatus* status) noexcept {
    const auto [outputWidth, outputHeight] = OutputSize();
    if (width == outputWidth && height == outputHeight && scale == 1.0f) return true;
    status->error = PlatformError::BadSize;
    try {
        status->detail = external_ ? "the renderer draws at its output size, now " + std::to_string(outputWidth) +
                                         " x " + std::to_string(outputHeight) +
                                         " at scale 1: size its window or target and the screen follows"
                                   : std::string("this renderer draws at 800 x 600 only");
    } catch (...) {
    }
    return false;
}

bool SdlRendererBackend::Prepare(SDL_Renderer* renderer, bool external, PlatformStatus* status) {
    auto fail = [&](PlatformError error) {
        status->error = error;
        status->detail = SDL_GetError();
        return false;
    };
    renderer_.reset(renderer);
    external_ = external;
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    name_ = info.name;
    const bool gl = std::strncmp(name_, "opengl", 6) == 0;
    if (gl) glFinish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    // Desktop GL reads BGRA directly; GLES may not, so it keeps SDL's path.
    // An application's target may be the window, stored bottom row first.
    if (!external && std::strcmp(name_, "opengl") == 0) {
        glReadPixels_ = reinterpret_cast<GlReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
        glPixelStorei_ = reinterpret_cast<GlPixelStorei>(SDL_GL_GetProcAddress("glPixelStorei"));
        if (!glPixelStorei_) glReadPixels_ = nullptr;
    }
    maxTextureSide_ = std::min(info.max_texture_width > 0 ? info.max_texture_width : kMaxImageSide,
                               info.max_texture_height > 0 ? info.max_texture_height : kMaxImageSide);

    cacheReset_.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1));
    if (!cacheReset_) return fail(PlatformError::TargetTexture);
    if (!external) {
        backBuffer_.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                            kScreenWidth, kScreenHeight));
        if (!backBuffer_ || SDL_SetRenderTarget(renderer, backBuffer_.get()) != 0)
            return fail(PlatformError::TargetTexture);
        // The back buffer is copied, not blended, into the window.
        SDL_SetTextureBlendMode(backBuffer_.get(), SDL_BLENDMODE_NONE);
    }
    // Clears and lines replace pixels.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    // A GL swap interval of 0 means presents will not wait for the retrace
    // (Xvfb reads 0); SDL would then sleep whole milliseconds (62.5
    // frames/s), so that is switched off and the window paces exactly.
    retrace_ = vsync_ && gl && SDL_GL_GetSwapInterval() != 0;  // -1 is adaptive
    if (vsync_ && !retrace_) SDL_RenderSetVSync(renderer, 0);
    return true;
}

TexturePtr SdlRendererBackend::MakeTexture(const std::uint32_t* pixels, std::int32_t width,
                                           std::int32_t height) noexcept {
    TexturePtr texture(
        SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height));
    if (!texture || SDL_UpdateTexture(texture.get(), nullptr, pixels, width * 4) != 0) return nullptr;
    // Source alpha over inverse source alpha; the batch picks the filter.
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
    return texture;
}

std::unique_ptr<GpuTexture> SdlRendererBackend::CreateTexture(DecodedImage& image, bool opaque) noexcept {
    if (opaque && image.hasAlpha)
        for (std::uint32_t& pixel : image.pixels) pixel |= 0xFF000000u;
    TexturePtr texture = MakeTexture(image.pixels.data(), image.width, image.height);
    if (!texture) return nullptr;
    try {
        return std::make_unique<SdlTexture>(std::move(texture), image.width, image.height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool SdlRendererBackend::UpdateTexture(GpuTexture& gpuTexture, std::int32_t x, std::int32_t y, std::int32_t width,
                                       std::int32_t height, const std::uint8_t* rgba,
                                       std::int32_t rowTexels) noexcept {
    auto& texture = static_cast<SdlTexture&>(gpuTexture);
    // The textures are ARGB8888: the rectangle is turned into that order.
    std::vector<std::uint32_t> texels;
    try {
        texels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::int32_t row = 0; row < height; ++row) {
        const std::uint8_t* from = rgba + static_cast<std::size_t>(row) * static_cast<std::size_t>(rowTexels) * 4;
        std::uint32_t* to = texels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        for (std::int32_t col = 0; col < width; ++col, from += 4)
            to[col] = std::uint32_t{from[3]} << 24 | std::uint32_t{from[0]} << 16 | std::uint32_t{from[1]} << 8 | from[2];
    }
    // SDL draws the commands it queued before the texture changes.
    const SDL_Rect rect{x, y, width, height};
    return SDL_UpdateTexture(texture.texture.get(), &rect, texels.data(), width * 4) == 0;
}

// SDL's renderer runs no shader of ours, so a field atlas is turned into
// coverage once, here at load, and drawn as any alpha texture: its raw
// channels (an MSDF's red, green and blue) never reach the screen. The 3D
// sprites sharing the texture share the coverage; the first field wins.
void SdlRendererBackend::FieldWithoutProgram(GpuTexture& gpuTexture, const FieldState& field) noexcept {
    auto& texture = static_cast<SdlTexture&>(gpuTexture);
    if (texture.fieldDone) return;
    texture.fieldDone = true;
    NoteFieldFontsDrawnAsCoverage(name_);
    std::vector<std::uint32_t> texels;
    if (ReadTexture(texture, texels)) {
        FieldToCoverage(texels, field.kind, field.range);
        if (TexturePtr coverage = MakeTexture(texels.data(), texture.Width(), texture.Height())) {
            texture.texture = std::move(coverage);
            texture.scaleMode = SDL_ScaleModeNearest;
            return;
        }
    }
    // Without coverage the glyphs are left out rather than shown as raw
    // channels: a blend that keeps the destination as it is.
    std::fprintf(stderr, "spritefont: a distance-field atlas could not be read back on the %s renderer (%s); its "
                         "glyphs are not drawn\n", name_, SDL_GetError());
    const SDL_BlendMode keep = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                                          SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                                          SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    SDL_SetTextureBlendMode(texture.texture.get(), keep);
}

// A static texture's texels, through a scratch target it is copied into
// unblended. The renderer's target, viewport, clip and scale are put back
// as they were: SDL itself restores them only for the default target.
bool SdlRendererBackend::ReadTexture(SdlTexture& texture, std::vector<std::uint32_t>& out) noexcept {
    SDL_Renderer* r = renderer_.get();
    if (!SDL_RenderTargetSupported(r)) return false;
    const std::int32_t width = texture.Width(), height = texture.Height();
    try {
        out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    TexturePtr scratch(SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
    if (!scratch) return false;
    SDL_Texture* target = SDL_GetRenderTarget(r);
    SDL_Rect viewport, clip;
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(r, &scaleX, &scaleY);
    SDL_RenderGetViewport(r, &viewport);
    SDL_RenderGetClipRect(r, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(r) == SDL_TRUE;
    if (texture.scaleMode != SDL_ScaleModeNearest) ApplyScaleMode(texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture.texture.get(), SDL_BLENDMODE_NONE);
    const bool read = SDL_SetRenderTarget(r, scratch.get()) == 0 &&
                      SDL_RenderCopy(r, texture.texture.get(), nullptr, nullptr) == 0 &&
                      SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), width * 4) == 0;
    SDL_SetTextureBlendMode(texture.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(r, target);
    if (target != nullptr) {
        SDL_RenderSetScale(r, scaleX, scaleY);
        SDL_RenderSetViewport(r, &viewport);
        SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
    }
    return read;
}

void SdlRendererBackend::ApplyScaleMode(SdlTexture& texture, SDL_ScaleMode mode) noexcept {
    // SDL 2.26 sets the filter at once, not in its command queue, so the
    // queue must run first. Setting it also rebinds the texture behind the
    // GL renderer's cached binding; updating any texture clears that cache.
    SDL_RenderFlush(renderer_.get());
    SDL_SetTextureScaleMode(texture.texture.get(), mode);
    const Uint32 pixel = 0;
    SDL_UpdateTexture(cacheReset_.get(), nullptr, &pixel, 4);
    texture.scaleMode = mode;
}

// One SDL_RenderGeometry call per run: four vertices a quad and the
// shared indices, which SDL's renderers turn into the same triangles as
// six vertices a quad (its GL renderer copies a vertex per index).
void SdlRendererBackend::Draw(const QuadBatch& batch) noexcept {
    static_assert(sizeof(PixelPoint) == sizeof(SDL_Point));
    SDL_Renderer* r = renderer_.get();
    const auto* vertices = reinterpret_cast<const SDL_Vertex*>(batch.Vertices());
    // A run's indices are its own from 0: those of the frame's quads cover
    // any run. Made again only when a frame outgrows them.
    const std::size_t quads = batch.Quads();
    bool indexed = true;
    if (indices_.size() < quads * kIndicesPerQuad) {
        try {
            indices_.resize(quads * kIndicesPerQuad);
            FillQuadIndices(indices_.data(), quads);
        } catch (const std::bad_alloc&) {
            indices_.clear();
            indexed = false;  // the quads are left out, the rest drawn
        }
    }
    for (const BatchCommand& command : batch.Commands()) {
        switch (command.step) {
        case BatchStep::Quads: {
            if (!indexed) break;
            auto& texture = static_cast<SdlTexture&>(*command.texture);
            const SDL_ScaleMode wanted = command.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
            if (texture.scaleMode != wanted) ApplyScaleMode(texture, wanted);
            SDL_RenderGeometry(r, texture.texture.get(), vertices + command.first * kVerticesPerQuad,
                               static_cast<int>(command.count * kVerticesPerQuad), indices_.data(),
                               static_cast<int>(command.count * kIndicesPerQuad));
            break;
        }
        case BatchStep::Clear:
            SetColour(command.colour);
            SDL_RenderClear(r);
            break;
        case BatchStep::Fill: {
            SetColour(command.colour);
            const SDL_Rect rect{command.rect.x, command.rect.y, command.rect.width, command.rect.height};
            SDL_RenderFillRect(r, &rect);
            break;
        }
        case BatchStep::Points:
            SetColour(command.colour);
            SDL_RenderDrawPoints(r, reinterpret_cast<const SDL_Point*>(batch.Points() + command.first),
                                 static_cast<int>(command.count));
            break;
        }
    }
}

bool SdlRendererBackend::ReadPixels(std::span<std::uint32_t> out) noexcept {
    if (glReadPixels_) {
        // Straight from the back buffer's framebuffer: SDL's own readback
        // takes a frame-sized scratch buffer from the heap every time. A
        // target texture's rows are stored top first, blue-green-red-alpha.
        // SDL's own readback (a field atlas read at load) leaves its row
        // length behind; ours are the back buffer's.
        SDL_RenderFlush(renderer_.get());
        glPixelStorei_(kGlPackRowLength, 0);
        glReadPixels_(0, 0, kScreenWidth, kScreenHeight, kGlBgra, kGlUint8888Rev, out.data());
        return true;
    }
    SDL_Renderer* r = renderer_.get();
    const auto [width, height] = OutputSize();
    if (out.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return false;
    // SDL reads within the viewport, in pixels of the output: the whole
    // target needs the full viewport at scale 1, so the application's own
    // are set aside for the read and put back.
    SDL_Rect viewport;
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetViewport(r, &viewport);
    SDL_RenderGetScale(r, &scaleX, &scaleY);
    const bool whole = scaleX == 1.0f && scaleY == 1.0f && viewport.x == 0 && viewport.y == 0 &&
                       viewport.w == width && viewport.h == height;
    if (!whole) {
        SDL_RenderSetScale(r, 1.0f, 1.0f);
        SDL_RenderSetViewport(r, nullptr);
    }
    const bool read = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), width * 4) == 0;
    if (!whole) {
        SDL_RenderSetScale(r, scaleX, scaleY);
        SDL_RenderSetViewport(r, &viewport);
    }
    return read;
}

void SdlRendererBackend::Present() noexcept {
    SDL_Renderer* r = renderer_.get();
    if (!backBuffer_) {
        SDL_RenderPresent(r);
        return;
    }
    // The window gets a copy; the back buffer keeps the frame for a repaint.
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderCopy(r, backBuffer_.get(), nullptr, nullptr);
    SDL_RenderPresent(r);
    SDL_SetRenderTarget(r, backBuffer_.get());
}

void SdlRendererBackend::Finish() noexcept {
    SDL_RenderFlush(renderer_.get());
    if (glFinish_) glFinish_();
}

}  // namespace

std::unique_ptr<RenderBackend> CreateSdlRendererBackend(SDL_Window* window, bool vsync, PlatformStatus* status) {
    // Prefer the OpenGL renderer: it is what both the window and the
    // offscreen surface have on Mesa, so their pixels agree. Naming a driver
    // turns SDL's batching off unless the hint asks for it again.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    int glIndex = -1;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "opengl") == 0) glIndex = i;
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* renderer = glIndex >= 0 ? SDL_CreateRenderer(window, glIndex, flags) : nullptr;
    // Any other accelerated renderer will do; SDL's software renderer will
    // not: it maps textured geometry off by a texel and samples nearest only.
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) {
        status->error = PlatformError::NoRenderer;
        status->detail = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlRendererBackend> backend;
    try {
        backend = std::make_unique<SdlRendererBackend>();
    } catch (const std::bad_alloc&) {
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    backend->vsync_ = vsync;
    if (!backend->Prepare(renderer, false, status)) return nullptr;
    return backend;
}

std::unique_ptr<RenderBackend> CreateSdlRendererBackendOn(SDL_Renderer* renderer, PlatformStatus* status) {
    if (renderer == nullptr) {
        status->error = PlatformError::NoRenderer;
        status->detail = "no renderer given";
        return nullptr;
    }
    std::unique_ptr<SdlRendererBackend> backend;
    try {
        backend = std::make_unique<SdlRendererBackend>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!backend->Prepare(renderer, true, status)) return nullptr;
    return backend;
}
