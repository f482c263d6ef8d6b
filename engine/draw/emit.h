// What becomes of placed glyphs:
//   - QuadWriter writes each glyph's quad (six vertices or four, as the
//     room asks: WriteQuad) straight into room the platform hands out (the
//     short way); the straight line's own loop (straight.cpp) writes into
//     the same room;
//   - every emitter is an AnyEmitter, so the placer is made once for all of
//     them: PerGlyphCalls makes the per-glyph platform calls, for platforms that
//     take no quads; the corner emitters report where glyphs land; stop
//     emitters take caret stops instead of glyphs.
// Every emitter takes Glyph(placed) per glyph and SetTurn(degrees), the
// rotation of the glyphs that carry no turn of their own: once per call from
// straight lines and blocks; turned lines and paths turn every glyph.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "font_extras.h"
#include "game_emit.h"
#include "route.h"
#include "sprite3d_geometry.h"
#include "sprite_font.h"
#include "walk.h"

namespace sprite_font_detail {

struct Resolved;
struct StraightLoop;

// The last turn asked for and its cosine and sine, taken again only when the
// angle changes (a rotated line mostly repeats it).
class TurnCache {
public:
    SPRITE_FONT_HOT const sprite3d_geometry::Turn& Of(float degrees) noexcept {
        if (!known_ || std::bit_cast<std::uint32_t>(degrees) != std::bit_cast<std::uint32_t>(degrees_)) {
            known_ = true;
            degrees_ = degrees;
            turn_ = sprite3d_geometry::TurnOf(degrees);
        }
        return turn_;
    }
    bool Known() const noexcept { return known_; }
    float Degrees() const noexcept { return degrees_; }

private:
    bool known_ = false;
    float degrees_ = 0.0f;
    sprite3d_geometry::Turn turn_;
};

// Every emitter, behind one virtual interface: the placer is made once for
// all of them.
class AnyEmitter {
public:
    virtual void SetTurn(float degrees) noexcept = 0;
    virtual void SetColour(std::uint32_t, std::uint8_t) noexcept {}
    virtual void Glyph(const PlacedGlyph& g) noexcept = 0;
    virtual void Stop(const StopPoint&) noexcept {}
    bool stops = false;  // takes caret stops, not glyphs

protected:
    ~AnyEmitter() = default;
};

// Underline and strikethrough of game text: each bar is one more quad
// stretched over a single texel of the font's own page (BarGlyph), its
// texture coordinates all on that texel's centre, so it draws solid in the
// glyphs' own draw call. A bar runs from the glyph's pen to pen + advance,
// centred the font's decoration below the baseline, in the glyph's own
// frame: worked out from where the glyph's box landed, it turns, moves and
// scales with the glyph.
class BarMaker {
public:
    // Takes the font's texel where wanted (emit.cpp); a font with none draws no bars.
    BarMaker(const SpriteFont* font, float size, bool wanted) noexcept;
    // The bars of a glyph (laid at penX, tabJump its tab's move) placed as g,
    // then moved, scaled and turned as e says (null: as placed).
    void Emit(AnyEmitter& out, bool under, bool strike, const GlyphRef& glyph, float penX, float tabJump,
              const PlacedGlyph& g, const GlyphEffect* e) noexcept;

private:
    void SetTexel(const GlyphUv& texels, const PageRef& page) noexcept;

    GlyphRef ref_{};  // page null: no bars
    GlyphSlot slot_{};
    GlyphUv uv_{};
    const GlyphUv* key_ = nullptr;  // a glyph source's glyph: asked where it is for every bar
    GlyphSource* source_ = nullptr;
    float size_;
    float baseline_ = 0.0f;
    Decoration decoration_{};
};

// Writes quad number index of a room whose quads take perQuad vertices:
// four (Sprite3DIndexedQuadVertices) are the corners top-left, top-right,
// bottom-left, bottom-right, drawn through the shared indices; anything
// else gets the six of two triangles, top-left, top-right, bottom-left;
// top-right, bottom-right, bottom-left (the caller keeps other counts out).
// x, y: the corners in the first order; colour: the four colour bytes as
// they lie in memory. Every store is written out: this is the whole cost of
// a glyph's vertices.
SPRITE_FONT_HOT void WriteQuad(Sprite3DVertex* room, std::size_t index, std::uint8_t perQuad, const float x[4],
                               const float y[4], std::uint32_t colour, const GlyphUv& uv) noexcept {
    const float left = uv.left, top = uv.top, right = uv.right, bottom = uv.bottom;
    if (perQuad == Sprite3DIndexedQuadVertices) {
        Sprite3DVertex* v = room + index * Sprite3DIndexedQuadVertices;
        v[0].x = x[0], v[0].y = y[0], std::memcpy(&v[0].r, &colour, 4), v[0].u = left, v[0].v = top;
        v[1].x = x[1], v[1].y = y[1], std::memcpy(&v[1].r, &colour, 4), v[1].u = right, v[1].v = top;
        v[2].x = x[2], v[2].y = y[2], std::memcpy(&v[2].r, &colour, 4), v[2].u = left, v[2].v = bottom;
        v[3].x = x[3], v[3].y = y[3], std::memcpy(&v[3].r, &colour, 4), v[3].u = right, v[3].v = bottom;
        return;
    }
    Sprite3DVertex* v = room + index * Sprite3DQuadVertices;
    v[0].x = x[0], v[0].y = y[0], std::memcpy(&v[0].r, &colour, 4), v[0].u = left, v[0].v = top;
    v[1].x = x[1], v[1].y = y[1], std::memcpy(&v[1].r, &colour, 4), v[1].u = right, v[1].v = top;
    v[2].x = x[2], v[2].y = y[2], std::memcpy(&v[2].r, &colour, 4), v[2].u = left, v[2].v = bottom;
    v[3].x = x[1], v[3].y = y[1], std::memcpy(&v[3].r, &colour, 4), v[3].u = right, v[3].v = top;
    v[4].x = x[3], v[4].y = y[3], std::memcpy(&v[4].r, &colour, 4), v[4].u = right, v[4].v = bottom;
    v[5].x = x[2], v[5].y = y[2], std::memcpy(&v[5].r, &colour, 4), v[5].u = left, v[5].v = bottom;
}

// The short way. The texture coordinates come from the font's table, made at
// load; only a cut glyph's are worked out here. Glyphs that show nothing (an
// empty or mirrored box, a rectangle outside the texture) are left out.
class QuadWriter final : public AnyEmitter {
public:
    QuadWriter(SpritePlatform& platform, const SpriteFont& font, std::int32_t alpha) noexcept;
    // The platform took the first room: the call goes this way.
    bool Ready() const noexcept { return room_.vertices != nullptr; }

    void SetTurn(float degrees) noexcept override { turn_ = &turns_.Of(degrees); }
    // The colour bytes of the glyphs that follow (tint 0xBBGGRR, alpha
    // 0..255), for calls that colour glyphs one by one.
    void SetColour(std::uint32_t rgb, std::uint8_t alpha) noexcept override {
        colour_ = 0;
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                                       static_cast<std::uint8_t>(rgb >> 16), alpha};
        std::memcpy(&colour_, bytes, sizeof colour_);
    }
    SPRITE_FONT_HOT void Glyph(const PlacedGlyph& g) noexcept override {
        if (g.turned) turn_ = &turns_.Of(g.degrees);
        const GlyphRef& ref = *g.ref;
        const GlyphSlot& slot = *ref.slot;
        // A space shows nothing: its quad is left out (its advance moved the pen).
        if (!sprite3d_geometry::IsVisible(g.width, g.height) || ref.page == nullptr || ref.codePoint == U' ') return;
        const GlyphUv* uv = ref.uv;
        GlyphUv own;
        static_assert(offsetof(GlyphSlot, srcHeight) - offsetof(GlyphSlot, srcX) == 12 &&
                      offsetof(GlyphUv, srcHeight) - offsetof(GlyphUv, srcX) == 12);
        if (g.cut || std::memcmp(&uv->srcX, &slot.srcX, 16) != 0) {
            own = UvOf(slot.srcX, slot.srcY, g.srcWidth, slot.srcHeight, ref.page->textureWidth,
                       ref.page->textureHeight);
            own.colour = uv->colour;
            uv = &own;
        }
        const PageRef* page = ref.page;
        if (!uv->inside) {
            // A run-time glyph gets its texels now; any other shows nothing.
            if (!Resolve(g, &own, &page)) return;
            uv = &own;
        }
        // Another page or a fallback font: its own room, in the font's colour.
        if (page->sprite3D != sprite_ && !Switch(page->sprite3D)) return;
        if (written_ == room_.quads && !Refill()) return;
        Write(g, *uv);
        ++written_;
    }
    // Hands the quads over: one commit per run of a sprite.
    void Finish() noexcept;

private:
    // The straight line's own loop writes into the same room (straight.cpp).
    friend struct StraightLoop;
    friend void DrawStraight(const Resolved& r, std::int32_t x, std::int32_t y, QuadWriter& writer) noexcept;

    SPRITE_FONT_HOT void Write(const PlacedGlyph& g, const GlyphUv& uv) const noexcept {
        float x[4];
        float y[4];
        sprite3d_geometry::Corners(g.x, g.y, g.width, g.height, *turn_, x, y);
        // A colour glyph keeps the alpha byte only: its red, green and blue are white.
        std::uint32_t colour = colour_;
        if (uv.colour) {
            const std::uint8_t white[3] = {255, 255, 255};
            std::memcpy(&colour, white, sizeof white);
        }
        WriteQuad(room_.vertices, written_, room_.verticesPerQuad, x, y, colour, uv);
    }
    // Takes the room the platform gave: false (and no room) when it gave
    // none or one of a form the engine does not write.
    bool Take(const Sprite3DQuadRoom& room) noexcept;
    bool Refill() noexcept;
    bool Switch(SpriteHandle sprite) noexcept;
    bool Resolve(const PlacedGlyph& g, GlyphUv* uv, const PageRef** page) noexcept;
    bool Reopen() noexcept;

    SpritePlatform& platform_;
    const FontExtras& extras_;
    std::int32_t alpha_;
    SpriteHandle sprite_;  // whose room is open
    Sprite3DQuadRoom room_;
    std::uint32_t colour_ = 0;  // the room's colour bytes, as they lie in memory
    std::size_t written_ = 0;
    TurnCache turns_;
    const sprite3d_geometry::Turn* turn_;
};

// A glyph handed to whichever emitter, as a call (emit.cpp): for the
// rare glyph, where inlining a writer's whole way would only add code.
void EmitGlyph(AnyEmitter& out, const PlacedGlyph& g) noexcept;

// Texture rectangle, zoom, the turn when turned, display: per glyph. A
// glyph of another page or a fallback font goes through that page's sprite,
// turned and tinted as the font's own.
class PerGlyphCalls final : public AnyEmitter {
public:
    PerGlyphCalls(SpritePlatform& platform, const SpriteFont& font, std::int32_t alpha) noexcept
        : platform_(platform), font_(font), sprite_(font.sprite3D), alpha_(alpha) {}
    void SetTurn(float degrees) noexcept override {
        base_ = degrees;
        platform_.RotateSprite3D(sprite_, degrees, 0);
    }
    // A tint and transparency for the glyphs that follow, in place of the
    // font's: the sprite is tinted for each such display and given its own
    // tint back after it.
    void SetColour(std::uint32_t rgb, std::uint8_t alpha) noexcept override {
        coloured_ = true;
        colour_ = rgb;
        alpha_ = alpha;
    }
    void Glyph(const PlacedGlyph& g) noexcept override;  // emit.cpp

private:
    SpritePlatform& platform_;
    const SpriteFont& font_;
    SpriteHandle sprite_;
    std::int32_t alpha_;
    float base_ = 0.0f;
    bool coloured_ = false;
    std::uint32_t colour_ = 0xFFFFFF;
};

// The corners of every visible glyph, through the geometry the platform
// draws with; onQuad(placed, x[4], y[4]).
template <typename OnQuad>
class CornerEmitter final : public AnyEmitter {
public:
    explicit CornerEmitter(OnQuad onQuad) noexcept : onQuad_(onQuad) {}
    void SetTurn(float degrees) noexcept override { base_ = degrees; }
    void Glyph(const PlacedGlyph& g) noexcept override {
        // A glyph whose page is missing or did not decode shows nothing.
        if (!sprite3d_geometry::IsVisible(g.width, g.height) || g.ref->page == nullptr) return;
        float x[4];
        float y[4];
        sprite3d_geometry::Corners(g.x, g.y, g.width, g.height, turns_.Of(g.turned ? g.degrees : base_), x, y);
        onQuad_(g, x, y);
    }

private:
    OnQuad onQuad_;
    TurnCache turns_;
    float base_ = 0.0f;
};

// The byte slot a glyph was drawn from, or 0 for a glyph by code point.
inline unsigned char SlotCodeOf(const GlyphRef& ref) noexcept {
    const GlyphUv* table = ExtrasOf(*ref.font).uv;
    const auto at = reinterpret_cast<std::uintptr_t>(ref.uv) - reinterpret_cast<std::uintptr_t>(table);
    return at < sizeof(GlyphUv) * 256 ? static_cast<unsigned char>(at / sizeof(GlyphUv)) : 0;
}

}  // namespace sprite_font_detail
