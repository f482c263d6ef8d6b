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
    : platform_(platform), font_(font), extras_(ExtrasOf(font)), alpha_(alpha), turn_(&kUpright) {
    // Without the texture's size the load made no texture coordinates; the
    // per-glyph calls then do what they always did.
    if (extras_.textureWidth > 0 && extras_.textureHeight > 0)
        room_ = platform_.ReserveSprite3DQuads(font.sprite3D, kRoomQuads, alpha);
    if (room_.vertices == nullptr) room_ = Sprite3DQuadRoom{};
    std::memcpy(&colour_, room_.color, sizeof colour_);
}

bool QuadWriter::Refill() noexcept {
    platform_.CommitSprite3DQuads(font_.sprite3D, written_);
    written_ = 0;
    room_ = platform_.ReserveSprite3DQuads(font_.sprite3D, kRoomQuads, alpha_);
    std::memcpy(&colour_, room_.color, sizeof colour_);
    if (room_.vertices != nullptr && room_.quads != 0) return true;
    room_ = Sprite3DQuadRoom{};  // out of memory: this glyph is dropped, the next asks again
    return false;
}

void QuadWriter::Finish() noexcept {
    platform_.CommitSprite3DQuads(font_.sprite3D, written_);
    written_ = 0;
    LeaveSpriteAsPerGlyphCallsWould();
}

// The one rule for the sprite's state after a call drawn the short way: its
// rotation is the call's last turn, its texture rectangle and zoom the last
// placed glyph's, exactly what the per-glyph calls would have left.
void QuadWriter::LeaveSpriteAsPerGlyphCallsWould() noexcept {
    const SpriteHandle sprite = font_.sprite3D;
    if (turns_.Known()) platform_.RotateSprite3D(sprite, turns_.Degrees(), 0);
    if (!placed_) return;
    const GlyphSlot& slot = font_.glyphs[last_.code];
    float uv[8];
    SourceRectUv(slot.srcX, slot.srcY, last_.srcWidth, slot.srcHeight, extras_.textureWidth, extras_.textureHeight, uv);
    platform_.SetSprite3DTexCoords(sprite, uv);
    platform_.ZoomSprite3D(sprite, last_.width, last_.height);
}

}  // namespace sprite_font_detail
