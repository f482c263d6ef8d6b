// sprite_font_platform.h - the seam between the engine and a screen: the
// SpritePlatform interface a backend implements, and installing one.
//
// Users install a platform (SetSpritePlatform) and need nothing else here;
// implementers find every call the engine makes below.
//
// What drawing hands the platform: each draw call first asks whether the
// platform takes quads for the font's 3D sprite (DisplaySprite3DQuads with
// count 0). If it does (and the sprite's texture has a size), the glyphs
// arrive as quads in groups, a quad that would show nothing left out, and
// afterwards the sprite's texture rectangle, zoom and rotation are left as
// the per-glyph calls would have left them (the last glyph's). If it does
// not, each glyph becomes its texture rectangle (SetSprite3DSourceRect: the
// texture's size, then SetSprite3DTexCoords), ZoomSprite3D, RotateSprite3D
// when the glyph carries a turn of its own (rotated lines, paths), and
// DisplaySprite3D; a straight line or a block sets its one rotation first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sprite_font_fields.h"
#include "sprite_font_fonts.h"

// Handle request that lets the platform choose the handle.
inline constexpr std::int32_t AutoHandle = -1;

// Flags of SpritePlatform::CreateSprite.
inline constexpr std::int32_t SpriteFlag3D = 4;     // usable as a 3D sprite's texture
inline constexpr std::int32_t SpriteFlagAlpha = 8;  // keep per-pixel alpha (needs SpriteFlag3D)

// Size passed to SpritePlatform::CreateSprite when the image's end is not
// known: the decoder must find it from the image stream itself.
inline constexpr std::size_t UnknownSize = ~std::size_t{0};

// One glyph's quad as drawing works it out, for the platform's short way:
// corners in screen pixels in the order top-left, top-right, bottom-left,
// bottom-right of the quad before its turn, and their u, v.
struct Sprite3DQuad {
    float x[4];
    float y[4];
    float uv[8];
};

// The platform's sprite operations, as the engine uses them. One backend
// implements it (the SDL2 platform, the offscreen screen, the tests' recording
// fake); the engine never sees SDL or libpng. Every call must tolerate
// handles that name nothing by doing nothing (or returning 0 / false).
class SpritePlatform {
public:
    virtual ~SpritePlatform() = default;

    // Decodes the image at data (size bytes, or UnknownSize: the decoder
    // finds the end from the stream) into a texture of exactly its size.
    // Returns the sprite's handle, or 0 when nothing accepts the data.
    virtual SpriteHandle CreateSprite(std::int32_t request, const void* data, std::size_t size,
                                      std::int32_t flags) = 0;
    // A 3D sprite textured with the sprite: corners top-left, top-right,
    // bottom-left, bottom-right with u,v (0,0) (1,0) (0,1) (1,1); display size
    // = texture size; rotation 0. Returns 0 when the sprite has no SpriteFlag3D.
    virtual SpriteHandle CreateSprite3D(std::int32_t request, SpriteHandle sprite) = 0;

    // Width and height of the 3D sprite's texture; false for an unknown handle.
    virtual bool Sprite3DTextureSize(SpriteHandle sprite3D, std::int32_t* width,
                                     std::int32_t* height) = 0;
    // u, v of the four corners, in the order top-left, top-right, bottom-left,
    // bottom-right: {u0, v0, u1, v1, u2, v2, u3, v3}.
    virtual void SetSprite3DTexCoords(SpriteHandle sprite3D, const float uv[8]) = 0;
    // The quad becomes width x height screen pixels from the next display on.
    virtual void ZoomSprite3D(SpriteHandle sprite3D, std::int32_t width, std::int32_t height) = 0;
    // Mode 0 sets the rotation (degrees, clockwise, about the quad's centre).
    virtual void RotateSprite3D(SpriteHandle sprite3D, float degrees, std::int32_t mode) = 0;
    // Draws the quad with its top-left corner (before turning) on (x, y), its
    // texels' alpha times transparency / 255 (clamped), blended over the screen.
    virtual void DisplaySprite3D(SpriteHandle sprite3D, std::int32_t x, std::int32_t y,
                                 std::int32_t transparency) = 0;
    // Tint of every later display of the 3D sprite: each texel's red, green
    // and blue are multiplied by rgb's (red in the low byte) / 255. New 3D
    // sprites are white (0xFFFFFF), which leaves texels as they are. The
    // default does nothing, for platforms that cannot tint.
    virtual void ColorSprite3D(SpriteHandle sprite3D, std::uint32_t rgb) {
        (void)sprite3D;
        (void)rgb;
    }
    // The short way for drawn text: shows count quads through the 3D sprite
    // exactly as count displays with these corners and texture coordinates
    // would (its tint, transparency clamped, blended; a quad whose u, v leave
    // 0..1 shows nothing), without touching the sprite's texture rectangle,
    // zoom or rotation. count 0 only asks whether the platform takes quads
    // for the sprite. false: it does not (the default), and the engine then
    // makes the per-glyph calls above.
    virtual bool DisplaySprite3DQuads(SpriteHandle sprite3D, const Sprite3DQuad* quads, std::size_t count,
                                      std::int32_t transparency) {
        (void)sprite3D;
        (void)quads;
        (void)count;
        (void)transparency;
        return false;
    }
    // The 3D sprite's texture is a distance field (sprite_font_fields.h):
    // kind 1 single-channel in alpha, 2 multi-channel in red,
    // green and blue; range in texels. Called once, at load. The texels-to-
    // pixels scale of each display follows from the zoom and the texture
    // rectangle (or from screen-space derivatives). The default does nothing:
    // such a platform draws the field as plain alpha, soft but legible.
    virtual void FieldSprite3D(SpriteHandle sprite3D, std::int32_t kind, float range) {
        (void)sprite3D;
        (void)kind;
        (void)range;
    }
    // Outline and shadow of a field 3D sprite's later displays; see
    // SpriteFontFieldEffects. Only ever called for field sprites.
    virtual void FieldEffectsSprite3D(SpriteHandle sprite3D, const SpriteFontFieldEffects& effects) {
        (void)sprite3D;
        (void)effects;
    }
};

// Installs the platform that loads and drawing go through; nullptr (the
// default) means "no screen yet": loads still read the glyph records and
// leave both handles 0, and drawing draws nothing. Not owned.
void SetSpritePlatform(SpritePlatform* platform) noexcept;
SpritePlatform* GetSpritePlatform() noexcept;

