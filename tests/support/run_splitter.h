// run_splitter.h - a SpritePlatform in front of a screen that ends the
// screen's 3D-sprite batch whenever drawing moves to another 3D sprite, so
// each run of one texture is a draw call of its own whatever the backend
// can join: the reference a text drawn in fewer calls must match. Install
// it (ScopedPlatform) only around drawing, between the screen's
// BeginSprite3D and EndSprite3D; fonts are loaded on the screen itself.
#pragma once

#include "screen_forwarder.h"

namespace test_support {

class RunSplitter final : public ScreenForwarder {
public:
    explicit RunSplitter(Screen& screen) : ScreenForwarder(screen) {}

    void DisplaySprite3D(SpriteHandle sprite3D, std::int32_t x, std::int32_t y, std::int32_t transparency) override {
        Split(sprite3D);
        ScreenForwarder::DisplaySprite3D(sprite3D, x, y, transparency);
    }
    Sprite3DQuadRoom ReserveSprite3DQuads(SpriteHandle sprite3D, std::size_t quads,
                                          std::int32_t transparency) override {
        Split(sprite3D);
        return screen_.ReserveSprite3DQuads(sprite3D, quads, transparency);
    }
    void CommitSprite3DQuads(SpriteHandle sprite3D, std::size_t quads) override {
        screen_.CommitSprite3DQuads(sprite3D, quads);
    }
    void FieldSprite3D(SpriteHandle sprite3D, std::int32_t kind, float range) override {
        screen_.FieldSprite3D(sprite3D, kind, range);
    }
    void GroupSprite3DPages(const SpriteHandle* sprites3D, std::size_t count) override {
        screen_.GroupSprite3DPages(sprites3D, count);
    }
    void DeleteSprite3D(SpriteHandle sprite3D) override { screen_.DeleteSprite3D(sprite3D); }
    void DeleteSprite(SpriteHandle sprite) override { screen_.DeleteSprite(sprite); }
    bool UpdateSprite3DTexture(SpriteHandle sprite3D, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, const void* rgba, std::int32_t rowTexels) override {
        return screen_.UpdateSprite3DTexture(sprite3D, x, y, width, height, rgba, rowTexels);
    }
    bool UpdateUnreadSprite3DTexture(SpriteHandle sprite3D, std::int32_t x, std::int32_t y, std::int32_t width,
                                     std::int32_t height, const void* rgba, std::int32_t rowTexels) override {
        return screen_.UpdateUnreadSprite3DTexture(sprite3D, x, y, width, height, rgba, rowTexels);
    }
    void FieldEffectsSprite3D(SpriteHandle sprite3D, const SpriteFontFieldEffects& effects) override {
        screen_.FieldEffectsSprite3D(sprite3D, effects);
    }

private:
    void Split(SpriteHandle sprite3D) {
        if (sprite3D != last_ && last_ != 0) {
            screen_.EndSprite3D();
            screen_.BeginSprite3D();
        }
        last_ = sprite3D;
    }

    SpriteHandle last_ = 0;
};

}  // namespace test_support
