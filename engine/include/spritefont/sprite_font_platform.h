// sprite_font_platform.h - the seam between the engine and a screen: the
// SpritePlatform interface a backend implements, and installing one.
//
// Users install a platform (SetSpritePlatform) and need nothing else here;
// implementers find every call the engine makes below.
//
// What drawing hands the platform. Each draw call first asks for room for
// quads (ReserveSprite3DQuads). A platform that gives it gets every glyph
// written straight into that room as its quad's vertices, six or four as
// the room asks (Sprite3DQuadRoom::verticesPerQuad), a quad that would show
// nothing (an empty or mirrored box, a texture rectangle outside the
// texture, a space: U+0020) left out, handed back with CommitSprite3DQuads; the
// texture coordinates come from a table the load made (the texture's size is
// asked once, then). A run of quads ends with one commit and nothing else:
// the sprite holds afterwards the rotation, texture rectangle and zoom it
// held before the call (quads never touch them). A platform that
// gives no room gets, per glyph, its texture rectangle
// (SetSprite3DSourceRect: the texture's size, then SetSprite3DTexCoords),
// ZoomSprite3D, RotateSprite3D when the glyph carries a turn of its own
// (rotated lines, paths), and DisplaySprite3D; a straight line or a block
// sets its one rotation first.
//
// Threads: SetSpritePlatform and GetSpritePlatform on the drawing thread,
// and the engine calls the platform on that thread only (sprite_font.h).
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

// One corner of a quad as drawing writes it into the platform's memory:
// screen position, colour bytes (the tint's red, green, blue and the
// transparency as alpha), texture coordinate.
struct Sprite3DVertex {
    float x, y;
    std::uint8_t r, g, b, a;
    float u, v;
};
static_assert(sizeof(Sprite3DVertex) == 20);

// A quad is six vertices, two triangles: top-left, top-right, bottom-left;
// top-right, bottom-right, bottom-left (corners before the turn). Ready to
// draw as they lie, with no indices.
inline constexpr std::size_t Sprite3DQuadVertices = 6;
// Or four, its corners once each: top-left, top-right, bottom-left,
// bottom-right. Every quad is drawn with the same six indices, quad q's
// 4q + {0, 1, 2, 1, 3, 2} (the six-vertex form's two triangles), so one
// index buffer made once serves every frame, and a vertex is written and
// read once per corner instead of once per triangle.
inline constexpr std::size_t Sprite3DIndexedQuadVertices = 4;

// Room the platform hands out for quads of one 3D sprite.
struct Sprite3DQuadRoom {
    Sprite3DVertex* vertices = nullptr;  // quads x verticesPerQuad vertices; null: the platform takes no quads
    std::size_t quads = 0;               // at least 1 when vertices is not null
    std::uint8_t color[4] = {};          // r, g, b, a every vertex of these quads carries
    // The form the quads are written in: Sprite3DQuadVertices (six, the
    // default, for a platform that sets nothing) or
    // Sprite3DIndexedQuadVertices (four). A room of any other count is
    // treated as no room.
    std::uint8_t verticesPerQuad = Sprite3DQuadVertices;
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
    // The short way for drawn text, as ImGui's PrimReserve: room for up to
    // quads quads at the end of the 3D sprite's current run (its texture,
    // sampling and field state), in the form the room names (six vertices a
    // quad, or four drawn through the shared indices), which the engine
    // fills and hands back with CommitSprite3DQuads before any other call. Quads written there show
    // exactly as displays with the same corners and texture coordinates
    // would (tint and transparency as the vertex colour the room names,
    // blended); they never touch the sprite's texture rectangle, zoom or
    // rotation, and the platform need check nothing in them. The default
    // gives no room (vertices null): the engine then makes the per-glyph
    // calls above.
    virtual Sprite3DQuadRoom ReserveSprite3DQuads(SpriteHandle sprite3D, std::size_t quads,
                                                  std::int32_t transparency) {
        (void)sprite3D;
        (void)quads;
        (void)transparency;
        return {};
    }
    // The first quads quads of the last room are drawn; the rest of it is
    // given back. 0 draws nothing.
    virtual void CommitSprite3DQuads(SpriteHandle sprite3D, std::size_t quads) {
        (void)sprite3D;
        (void)quads;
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
    // The 3D sprites are the pages of one font, in page order, every texture
    // of one size: the platform may keep them as layers of one texture, so
    // that quads of several pages in a row draw as one. Called once, at
    // load, for a font with more than one page. The default does nothing
    // (each page then draws as its own run).
    virtual void GroupSprite3DPages(const SpriteHandle* sprites3D, std::size_t count) {
        (void)sprites3D;
        (void)count;
    }
    // The sprite or 3D sprite is no longer wanted (its font was unloaded):
    // the platform may free it and its texture once nothing drawn still
    // needs it. Its handle names nothing afterwards. The defaults keep it.
    virtual void DeleteSprite3D(SpriteHandle sprite3D) { (void)sprite3D; }
    virtual void DeleteSprite(SpriteHandle sprite) { (void)sprite; }
    // Replaces a rectangle of the 3D sprite's texture (a font's page whose
    // glyphs are made at run time): width x height texels at (x, y), rows
    // of 8-bit red, green, blue and alpha from the top, row after row
    // rowTexels texels apart. Quads committed and displays made before the
    // call still show the texels as they were (a platform that batches
    // draws them first); later ones show the new texels. False for an
    // unknown handle or a rectangle not inside the texture, which changes
    // nothing. The default changes nothing: such a platform draws no
    // glyphs made at run time (they still measure).
    virtual bool UpdateSprite3DTexture(SpriteHandle sprite3D, std::int32_t x, std::int32_t y, std::int32_t width,
                                       std::int32_t height, const void* rgba, std::int32_t rowTexels) {
        (void)sprite3D;
        (void)x;
        (void)y;
        (void)width;
        (void)height;
        (void)rgba;
        (void)rowTexels;
        return false;
    }
    // As UpdateSprite3DTexture, for a rectangle that nothing committed or
    // displayed so far reads (room of a page no glyph has been drawn from
    // since the page was made): a batching platform may keep what it holds
    // undrawn, so a frame of new glyphs stays one draw. The default is
    // UpdateSprite3DTexture.
    virtual bool UpdateUnreadSprite3DTexture(SpriteHandle sprite3D, std::int32_t x, std::int32_t y,
                                             std::int32_t width, std::int32_t height, const void* rgba,
                                             std::int32_t rowTexels) {
        return UpdateSprite3DTexture(sprite3D, x, y, width, height, rgba, rowTexels);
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

// A frame was shown. Platforms that present frames call it once per frame;
// fonts whose glyphs are made at run time count their glyphs' last use in
// frames, and reuse the room of glyphs not drawn lately. Without it such a
// font still draws right, only it keeps glyphs longer.
void SpriteFontFrameDone() noexcept;

