// gpu_texture.h - a sprite's texture as a backend made it. The sprite table
// owns it; only the backend that made it looks inside.
#pragma once

#include <cstdint>

class GpuTexture {
public:
    GpuTexture(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}
    virtual ~GpuTexture() = default;
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;

    std::int32_t Width() const noexcept { return width_; }
    std::int32_t Height() const noexcept { return height_; }
    // Textures a backend keeps as layers of one texture (a font's pages):
    // quads of several of them in a row draw in one call. Null: on its own.
    const void* Group() const noexcept { return group_; }
    std::int32_t Layer() const noexcept { return layer_; }

protected:
    void JoinGroup(const void* group, std::int32_t layer) noexcept {
        group_ = group;
        layer_ = layer;
    }

private:
    const void* group_ = nullptr;
    std::int32_t layer_ = 0;
    std::int32_t width_;
    std::int32_t height_;
};
