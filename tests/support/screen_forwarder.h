// screen_forwarder.h - a SpritePlatform in front of a screen that hands it
// the per-glyph calls and nothing more (no quads, no texture updates): the
// engine then draws glyph by glyph. Tests derive from it to see or change
// what reaches the screen.
#pragma once

#include <spritefont/sprite_font.h>

#include "platform.h"

namespace test_support {

class ScreenForwarder : public SpritePlatform {
public:
    explicit ScreenForwarder(Screen& screen) : screen_(screen) {}

    SpriteHandle CreateSprite(std::int32_t request, const void* data, std::size_t size, std::int32_t flags) override {
        return screen_.CreateSprite(request, data, size, flags);
    }
    SpriteHandle CreateSprite3D(std::int32_t request, SpriteHandle sprite) override {
        return screen_.CreateSprite3D(request, sprite);
    }
    bool Sprite3DTextureSize(SpriteHandle sprite3D, std::int32_t* width, std::int32_t* height) override {
        return screen_.Sprite3DTextureSize(sprite3D, width, height);
    }
    void SetSprite3DTexCoords(SpriteHandle sprite3D, const float uv[8]) override {
        screen_.SetSprite3DTexCoords(sprite3D, uv);
    }
    void ZoomSprite3D(SpriteHandle sprite3D, std::int32_t width, std::int32_t height) override {
        screen_.ZoomSprite3D(sprite3D, width, height);
    }
    void RotateSprite3D(SpriteHandle sprite3D, float degrees, std::int32_t mode) override {
        screen_.RotateSprite3D(sprite3D, degrees, mode);
    }
    void DisplaySprite3D(SpriteHandle sprite3D, std::int32_t x, std::int32_t y, std::int32_t transparency) override {
        screen_.DisplaySprite3D(sprite3D, x, y, transparency);
    }
    void ColorSprite3D(SpriteHandle sprite3D, std::uint32_t rgb) override { screen_.ColorSprite3D(sprite3D, rgb); }

protected:
    Screen& screen_;
};

}  // namespace test_support
