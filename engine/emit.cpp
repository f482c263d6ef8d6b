// The short way's hand-over: rooms from the platform, and the sprite's state
// afterwards.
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
    : platform_(platform), font_(font), extras_(ExtrasOf(font)), alpha_(alpha), sprite_(font.sprite3D),
      turn_(&kUpright) {
    // Without the texture's size the load made no texture coordinates; the
    // per-glyph calls then do what they always did.
    if (extras_.textureWidth > 0 && extras_.textureHeight > 0)
        room_ = platform_.ReserveSprite3DQuads(font.sprite3D, kRoomQuads, alpha);
    if (room_.vertices == nullptr) room_ = Sprite3DQuadRoom{};
    std::memcpy(&colour_, room_.color, sizeof colour_);
}

bool QuadWriter::Refill() noexcept {
    platform_.CommitSprite3DQuads(sprite_, written_);
    written_ = 0;
    // The colour stays the font's own, whichever sprite the room belongs to.
    room_ = platform_.ReserveSprite3DQuads(sprite_, kRoomQuads, alpha_);
    if (room_.vertices != nullptr && room_.quads != 0) return true;
    room_ = Sprite3DQuadRoom{};  // out of memory: this glyph is dropped, the next asks again
    return false;
}

bool QuadWriter::Switch(SpriteHandle sprite) noexcept {
    platform_.CommitSprite3DQuads(sprite_, written_);
    written_ = 0;
    sprite_ = sprite;
    room_ = platform_.ReserveSprite3DQuads(sprite_, kRoomQuads, alpha_);
    if (room_.vertices != nullptr && room_.quads != 0) return true;
    room_ = Sprite3DQuadRoom{};
    return false;
}

void QuadWriter::Finish() noexcept {
    platform_.CommitSprite3DQuads(sprite_, written_);
    written_ = 0;
    LeaveSpriteAsPerGlyphCallsWould();
}

// The one rule for the sprite's state after a call drawn the short way: its
// rotation is the call's last turn, its texture rectangle and zoom the last
// placed glyph's, exactly what the per-glyph calls would have left.
void QuadWriter::LeaveSpriteAsPerGlyphCallsWould() noexcept {
    SpriteHandle sprite = font_.sprite3D;
    if (turns_.Known()) platform_.RotateSprite3D(sprite, turns_.Degrees(), 0);
    if (!placed_ || last_.page == nullptr) return;
    // The last glyph's page (another page, or a fallback font's) is what a
    // per-glyph display would have left its rectangle and zoom on.
    if (last_.page->sprite3D != sprite) {
        sprite = last_.page->sprite3D;
        if (turns_.Known()) platform_.RotateSprite3D(sprite, turns_.Degrees(), 0);
    }
    float uv[8];
    SourceRectUv(last_.srcX, last_.srcY, last_.srcWidth, last_.srcHeight, last_.page->textureWidth,
                 last_.page->textureHeight, uv);
    platform_.SetSprite3DTexCoords(sprite, uv);
    platform_.ZoomSprite3D(sprite, last_.width, last_.height);
}

}  // namespace sprite_font_detail
