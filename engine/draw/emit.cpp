// The short way's hand-over: rooms from the platform.
#include "emit.h"

#include <cstring>

namespace sprite_font_detail {

namespace {
// Quads asked for at a time: a 40-glyph line takes one room, a page of text
// a few.
constexpr std::size_t kRoomQuads = 256;

const sprite3d_geometry::Turn kUpright{};
}  // namespace

QuadWriter::QuadWriter(SpritePlatform& platform, const SpriteFont& font, std::int32_t alpha) noexcept
    : platform_(platform), extras_(ExtrasOf(font)), alpha_(alpha), sprite_(font.sprite3D),
      turn_(&kUpright) {
    // Without the texture's size the load made no texture coordinates; the
    // per-glyph calls then do what they always did.
    if (extras_.textureWidth > 0 && extras_.textureHeight > 0) {
        const Sprite3DQuadRoom room = platform_.ReserveSprite3DQuads(font.sprite3D, kRoomQuads, alpha);
        // A room of a form the engine does not write is none: the per-glyph
        // calls draw instead. It is handed back empty all the same.
        if (room.vertices != nullptr && !Take(room)) platform_.CommitSprite3DQuads(font.sprite3D, 0);
    }
    std::memcpy(&colour_, room_.color, sizeof colour_);
}

bool QuadWriter::Take(const Sprite3DQuadRoom& room) noexcept {
    room_ = room;
    if (room_.vertices != nullptr && (room_.verticesPerQuad == Sprite3DQuadVertices ||
                                      room_.verticesPerQuad == Sprite3DIndexedQuadVertices))
        return true;
    room_ = Sprite3DQuadRoom{};
    return false;
}

bool QuadWriter::Refill() noexcept {
    platform_.CommitSprite3DQuads(sprite_, written_);
    written_ = 0;
    // The colour stays the font's own, whichever sprite the room belongs to.
    if (Take(platform_.ReserveSprite3DQuads(sprite_, kRoomQuads, alpha_)) && room_.quads != 0) return true;
    room_ = Sprite3DQuadRoom{};  // out of memory: this glyph is dropped, the next asks again
    return false;
}

bool QuadWriter::Switch(SpriteHandle sprite) noexcept {
    platform_.CommitSprite3DQuads(sprite_, written_);
    written_ = 0;
    sprite_ = sprite;
    if (Take(platform_.ReserveSprite3DQuads(sprite_, kRoomQuads, alpha_)) && room_.quads != 0) return true;
    room_ = Sprite3DQuadRoom{};
    return false;
}

bool QuadWriter::Resolve(const PlacedGlyph& g, GlyphUv* uv, const PageRef** page) noexcept {
    const GlyphRef& ref = *g.ref;
    GlyphSource* source = ExtrasOf(*ref.font).source;
    if (source == nullptr) return false;
    GlyphSource::Placement placed = source->Place(ref.uv, false, uv, page);
    if (placed == GlyphSource::Placement::Never) return false;
    if (placed == GlyphSource::Placement::Needed) {
        // The glyph will be rasterised and uploaded, maybe over another's
        // room: the quads written so far are handed over first, and the
        // room is asked for again.
        platform_.CommitSprite3DQuads(sprite_, written_);
        written_ = 0;
        room_ = Sprite3DQuadRoom{};
        placed = source->Place(ref.uv, true, uv, page);
        if (placed != GlyphSource::Placement::Shown) {
            Reopen();
            return false;
        }
    }
    // A cut glyph shows part of its rectangle.
    if (g.cut) {
        const bool colour = uv->colour;
        *uv = UvOf(uv->srcX, uv->srcY, g.srcWidth, ref.slot->srcHeight, (*page)->textureWidth, (*page)->textureHeight);
        uv->colour = colour;
    }
    if (room_.vertices == nullptr) {
        sprite_ = (*page)->sprite3D;
        if (!Reopen()) return false;
    }
    return uv->inside;
}

bool QuadWriter::Reopen() noexcept {
    if (Take(platform_.ReserveSprite3DQuads(sprite_, kRoomQuads, alpha_)) && room_.quads != 0) return true;
    room_ = Sprite3DQuadRoom{};
    return false;
}

void QuadWriter::Finish() noexcept {
    platform_.CommitSprite3DQuads(sprite_, written_);
    written_ = 0;
}

void PerGlyphCalls::Glyph(const PlacedGlyph& g) noexcept {
    const GlyphRef& ref = *g.ref;
    if (ref.page == nullptr) return;
    const GlyphSlot& slot = *ref.slot;
    SpriteHandle sprite = ref.page->sprite3D;
    std::int32_t srcX = slot.srcX, srcY = slot.srcY;
    bool colour = ref.uv->colour;
    if (GlyphSource* source = ExtrasOf(*ref.font).source; source != nullptr && !ref.uv->inside) {
        // A run-time glyph: its place on a page is asked for now (a bar's texel is known).
        GlyphUv uv;
        const PageRef* page = nullptr;
        if (source->Place(ref.uv, true, &uv, &page) != GlyphSource::Placement::Shown) return;
        sprite = page->sprite3D;
        srcX = uv.srcX, srcY = uv.srcY;
        colour = uv.colour;
    }
    SetSprite3DSourceRect(sprite, srcX, srcY, g.srcWidth, slot.srcHeight);
    platform_.ZoomSprite3D(sprite, g.width, g.height);
    if (g.turned) platform_.RotateSprite3D(sprite, g.degrees, 0);
    if (sprite == sprite_ && !coloured_ && !colour) {
        platform_.DisplaySprite3D(sprite, g.x, g.y, alpha_);
        return;
    }
    if (sprite != sprite_ && !g.turned) platform_.RotateSprite3D(sprite, base_, 0);
    const std::uint32_t own = ExtrasOf(*ref.font).color;
    // A colour glyph (an emoji) is shown in its own colours, never tinted.
    const std::uint32_t wanted = colour ? 0xFFFFFFu : coloured_ ? colour_ : ExtrasOf(font_).color;
    if (own != wanted) platform_.ColorSprite3D(sprite, wanted);
    platform_.DisplaySprite3D(sprite, g.x, g.y, alpha_);
    if (own != wanted) platform_.ColorSprite3D(sprite, own);
}

void EmitGlyph(AnyEmitter& out, const PlacedGlyph& g) noexcept { out.Glyph(g); }

}  // namespace sprite_font_detail
