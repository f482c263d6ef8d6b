// render_backend.h - what draws: textures, the batch's quads, clears, the
// 2D pass's rectangles and points, readback and showing the frame. Two
// implementations: our own OpenGL renderer (gl_backend.cpp) and SDL's
// renderer (sdl_renderer_backend.cpp), for applications that own one.
//
// Every frame is drawn into the screen's back buffer, of the size the
// screen was opened at (800 x 600 unless asked otherwise; on an
// application's renderer, the application's target); showing copies it
// into the window, so a repaint can show it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "field_state.h"
#include "gpu_texture.h"
#include "platform.h"
#include "png_codec.h"
#include "quad_batch.h"

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // "gl" for our own renderer; SDL's render driver name for SDL's.
    virtual const char* Name() const noexcept = 0;
    virtual std::int32_t MaxTextureSide() const noexcept = 0;
    // The byte order the backend's textures take without conversion.
    virtual PixelOrder TextureOrder() const noexcept = 0;
    // A texture of the decoded image; opaque drops its alpha (reads 255).
    // The image's pixels may be consumed. Null when it cannot be made.
    virtual std::unique_ptr<GpuTexture> CreateTexture(DecodedImage& image, bool opaque) noexcept = 0;
    // Memory the batch may keep its vertices in so that the draw copies
    // nothing (see VertexStore); null: the batch's own.
    virtual VertexStore* Store() noexcept { return nullptr; }
    // The textures (distinct, of one size, at most 256) are the pages of
    // one font: the backend may keep them as layers of one texture and mark
    // them a group (GpuTexture::Group), so that quads of several of them in
    // a row draw in one call. The default keeps each on its own.
    virtual void GroupTextures(GpuTexture* const* textures, std::size_t count) noexcept {
        (void)textures;
        (void)count;
    }
    // How many textures (besides one group's layers) quads of one draw
    // call may come from: plain runs of other textures of the same filter
    // then join the run before (QuadBatch::JoinTextures). The default draws
    // each texture in calls of its own.
    virtual std::size_t TexturesPerCall() const noexcept { return 1; }
    // Replaces width x height texels of the texture at (x, y) with 8-bit
    // red, green, blue, alpha rows rowTexels texels apart; the caller has
    // checked the rectangle and drawn what the old texels were needed for.
    // False when the backend cannot (the default).
    virtual bool UpdateTexture(GpuTexture& texture, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, const std::uint8_t* rgba, std::int32_t rowTexels) noexcept {
        (void)texture, (void)x, (void)y, (void)width, (void)height, (void)rgba, (void)rowTexels;
        return false;
    }
    // Whether runs with a field state are drawn with the field program;
    // otherwise their textures are drawn as plain alpha.
    virtual bool DrawsFields() const noexcept { return false; }
    // On a backend that does not draw fields, a 3D sprite over texture has
    // just been marked a field: the backend may make the texture something
    // it can draw. This one draws the field as alpha and says so once.
    virtual void FieldWithoutProgram(GpuTexture& texture, const FieldState& field) noexcept {
        (void)texture;
        (void)field;
        NoteFieldFontsDrawnPlain(Name());
    }

    // The frame's size in pixels, and pixels per unit of the coordinates
    // drawing uses (above 1 on high-DPI drawables).
    virtual std::int32_t Width() const noexcept { return kScreenWidth; }
    virtual std::int32_t Height() const noexcept { return kScreenHeight; }
    virtual float Scale() const noexcept { return 1.0f; }
    // Draws at a new size from the next frame on; a back buffer of the
    // backend's own is made anew (its pixels undefined). False with the
    // reason when the size cannot be had: the old size stays.
    virtual bool Resize(std::int32_t width, std::int32_t height, float scale, PlatformStatus* status) noexcept {
        if (width == kScreenWidth && height == kScreenHeight && scale == 1.0f) return true;
        status->error = PlatformError::BadSize;
        status->detail = "this renderer draws at 800 x 600 only";
        return false;
    }

    // Runs the batch's commands in order: clears and 2D fills replace
    // pixels (alpha 255), quads blend source alpha over inverse source alpha
    // in one draw call per run. Colours are 0xBBGGRR.
    virtual void Draw(const QuadBatch& batch) noexcept = 0;

    // The frame (Width() x Height()) as 0xAARRGGBB, rows from the top.
    virtual bool ReadPixels(std::span<std::uint32_t> out) noexcept = 0;
    // Copies the back buffer into the window and presents it.
    virtual void Present() noexcept = 0;
    // Waits until the frame is drawn, for screens that show nothing: without
    // it the driver queues frames it has not drawn and its memory grows.
    virtual void Finish() noexcept = 0;
    // Whether a present waits for the display's retrace.
    virtual bool PresentWaitsForRetrace() const noexcept = 0;
};
