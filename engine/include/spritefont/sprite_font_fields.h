// sprite_font_fields.h - distance-field fonts: how they are drawn, and
// their outline and shadow.
//
// A font whose metrics chunk (read by the sized load) marks its atlas as a
// distance field (fieldKind 1 or 2 with a range of at least 1; any other
// kind, or range 0, is taken as plain coverage) keeps, per texel,
// 0.5 + d / range with d the signed distance to the glyph's edge in texels,
// positive inside:
//   single-channel (1): the field in alpha, red, green and blue white;
//   multi-channel (2): three fields in red, green and blue whose median is
//     the shape (corners stay sharp), the true field in alpha.
// At load the engine tells the platform (SpritePlatform::FieldSprite3D). A
// platform that draws fields turns them into coverage with an edge about one
// screen pixel wide at every size and turn; one that cannot (SDL's own
// renderer) draws the atlas as plain alpha, soft, and says so once. Tint and
// transparency apply as to every font. Drawing calls are the same for both.
#pragma once

#include <cstdint>

#include "sprite_font_fonts.h"

// Effects that a field makes cheap, as style of such a font. Distances are in
// atlas pixels at size 1.0 (they scale with the text and turn with it) and
// reach at most range / 2 from the edge, where the field ends: larger values
// are drawn as range / 2. Colours are 0xBBGGRR. Each glyph's outline and
// shadow are drawn with the glyph, so where glyphs stand closer than the
// outline is wide, a later glyph's outline or shadow lies over the earlier
// glyph's edge.
struct SpriteFontFieldEffects {
    float outlineWidth = 0.0f;          // outline outside the edge; 0 is none
    std::uint32_t outlineColor = 0x000000;
    float shadowOffsetX = 0.0f;         // shadow displacement, right...
    float shadowOffsetY = 0.0f;         // ...and down, before the text turns
    float shadowSoftness = 0.0f;        // width of the shadow's fall-off; 0 is a hard shadow
    std::uint32_t shadowColor = 0x000000;
    std::int32_t shadowOpacity = 0;     // 0..255 (clamped); 0 is no shadow
};

// Sets the font's effects from the next draw on (passed to the platform at
// once through SpritePlatform::FieldEffectsSprite3D). A font that is not a
// field font, or an unknown id, changes nothing. A negative or NaN width or
// softness counts as 0, a NaN offset as 0. Returns 0 always.
std::int32_t SetSpriteFontFieldEffects(FontId id, const SpriteFontFieldEffects& effects) noexcept;
// The font's effects (all zero until set); false for an unknown id or null out.
bool GetSpriteFontFieldEffects(FontId id, SpriteFontFieldEffects* out) noexcept;
