// A SpritePlatform that only records: every call becomes a value in a log,
// handles come from a counter, and creation can be made to fail.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

#include <spritefont/sprite_font.h>

namespace test_support {

enum class Op { CreateSprite, CreateSprite3D, TexCoords, Zoom, Rotate, Display, Color, Field, FieldEffects, Quad,
                DeleteSprite, DeleteSprite3D, Update };

struct Call {
    Op op{};
    SpriteHandle handle = 0;           // request for creations, else the 3D sprite
    std::array<std::int32_t, 3> i{};   // CreateSprite: flags, Create3D: sprite, Zoom: w h, Rotate: mode, Display: x y t, Color: rgb,
                                       // Field: kind, FieldEffects: outline colour, shadow colour, shadow opacity,
                                       // Quad: tint rgb, alpha; Update: x, y, width (height in size;
                                       // data is the caller's, valid during the call only)
    std::array<float, 8> f{};          // Rotate: degrees, TexCoords: u v of four corners, Field: range,
                                       // FieldEffects: outline width, shadow x, y, softness,
                                       // Quad: x of the four corners, then their y
    std::array<float, 4> uv{};         // Quad: left, top, right, bottom
    std::size_t size = 0;              // CreateSprite: bytes offered
    const void* data = nullptr;        // CreateSprite: the image's first byte
    bool operator==(const Call& other) const;
};

// Expected-call builders for traces.
Call TexRect(SpriteHandle sprite, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
             std::int32_t textureWidth = 1024, std::int32_t textureHeight = 1024);
Call Zoom(SpriteHandle sprite, std::int32_t w, std::int32_t h);
Call Rotate(SpriteHandle sprite, float degrees);
Call Display(SpriteHandle sprite, std::int32_t x, std::int32_t y, std::int32_t transparency);
Call Color(SpriteHandle sprite, std::uint32_t rgb);
Call Field(SpriteHandle sprite, std::int32_t kind, float range);
Call FieldEffects(SpriteHandle sprite, const SpriteFontFieldEffects& effects);

void PrintTo(const Call& call, std::ostream* os);  // floats as %a so one ulp shows

// What a 3D sprite holds between calls, as the per-glyph calls leave it.
struct SpriteState {
    std::array<float, 8> uv{0, 0, 1, 0, 0, 1, 1, 1};
    std::int32_t width = 0, height = 0;
    float degrees = 0.0f;
    bool operator==(const SpriteState& other) const;
};

// Plays a log of per-glyph calls on one 3D sprite (created texture-sized,
// white) and gives the quads its displays show, as Quad calls in the form
// the short way records them, and the state the sprite is left in. Quad
// calls in the log are passed through; a display that shows nothing (an
// empty or mirrored zoom, texture coordinates outside 0..1) gives none.
std::vector<Call> PlayToQuads(const std::vector<Call>& log, std::int32_t textureWidth, std::int32_t textureHeight,
                              SpriteState* end = nullptr);

class RecordingPlatform : public SpritePlatform {
public:
    std::vector<Call> log;
    bool failSprite = false;
    bool failSprite3D = false;
    bool rejectNonPng = false;  // CreateSprite fails for data not starting with the PNG signature
    std::int32_t textureWidth = 1024;
    std::int32_t textureHeight = 1024;

    // Drops the creation calls so traces show only drawing.
    std::vector<Call> DrawCalls() const;

    SpriteHandle CreateSprite(std::int32_t request, const void* data, std::size_t size, std::int32_t flags) override;
    SpriteHandle CreateSprite3D(std::int32_t request, SpriteHandle sprite) override;
    bool Sprite3DTextureSize(SpriteHandle sprite3D, std::int32_t* width, std::int32_t* height) override;
    void SetSprite3DTexCoords(SpriteHandle sprite3D, const float uv[8]) override;
    void ZoomSprite3D(SpriteHandle sprite3D, std::int32_t width, std::int32_t height) override;
    void RotateSprite3D(SpriteHandle sprite3D, float degrees, std::int32_t mode) override;
    void DisplaySprite3D(SpriteHandle sprite3D, std::int32_t x, std::int32_t y, std::int32_t transparency) override;
    void ColorSprite3D(SpriteHandle sprite3D, std::uint32_t rgb) override;
    void FieldSprite3D(SpriteHandle sprite3D, std::int32_t kind, float range) override;
    void FieldEffectsSprite3D(SpriteHandle sprite3D, const SpriteFontFieldEffects& effects) override;
    void DeleteSprite3D(SpriteHandle sprite3D) override;
    void DeleteSprite(SpriteHandle sprite) override;
    // Rectangle updates are logged as Update calls and written into the
    // sprite's texels (texels[sprite3D], made transparent white on first
    // use, textureWidth x textureHeight RGBA), so tests can read what a
    // quad shows. updatesAccepted false refuses them, as an old platform.
    bool updatesAccepted = true;
    std::map<SpriteHandle, std::vector<std::uint8_t>> texels;
    bool UpdateSprite3DTexture(SpriteHandle sprite3D, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, const void* rgba, std::int32_t rowTexels) override;
    // The short way, when takesQuads is set: every committed quad becomes a
    // Quad call. Rooms ask for quadVertices vertices a quad (six, or four
    // drawn through shared indices; any other count is passed on as it is,
    // for the engine to refuse). malformedQuads counts quads whose vertices
    // do not make one quad of one colour: six that are not its two
    // triangles, four whose corners do not share rows and columns of the
    // texture.
    bool takesQuads = false;
    std::uint8_t quadVertices = Sprite3DQuadVertices;
    std::size_t malformedQuads = 0;
    Sprite3DQuadRoom ReserveSprite3DQuads(SpriteHandle sprite3D, std::size_t quads, std::int32_t transparency) override;
    void CommitSprite3DQuads(SpriteHandle sprite3D, std::size_t quads) override;

private:
    SpriteHandle next_ = 100;
    std::vector<SpriteHandle> sprites3D_;
    std::vector<std::pair<SpriteHandle, std::uint32_t>> tints_;
    std::vector<Sprite3DVertex> room_;
    SpriteHandle roomSprite_ = 0;
    std::uint8_t roomForm_ = Sprite3DQuadVertices;  // the last room's vertices a quad
};

// Installs a platform for the scope of a test and restores the previous one.
class ScopedPlatform {
public:
    explicit ScopedPlatform(SpritePlatform* platform) : previous_(GetSpritePlatform()) { SetSpritePlatform(platform); }
    ~ScopedPlatform() { SetSpritePlatform(previous_); }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    SpritePlatform* previous_;
};

}  // namespace test_support
