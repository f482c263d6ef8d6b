// The walk along a text: which glyph stands at which pen position. Every
// layout (lines, turned lines, blocks and their line breaking, paths) and
// measuring steps through text with ForEachGlyph, so they cannot disagree
// about which characters are glyphs; what a step is (a byte today) is
// decided here and nowhere else.
#pragma once

#include <cstdint>

#include "numbers.h"
#include "sprite_font.h"

namespace sprite_font_detail {

// Steps through the bytes [p, end), or up to the terminating 0 when end is
// null, and calls visit(glyph, at) for every byte whose slot has a glyph;
// a byte without one is skipped. visit returning false ends the walk, which
// then returns false.
template <typename Visit>
SPRITE_FONT_HOT bool ForEachGlyph(const SpriteFont& font, const unsigned char* p, const unsigned char* end,
                         Visit&& visit) noexcept {
    for (; p != end && *p != 0; ++p) {
        const GlyphSlot& glyph = font.glyphs[*p];
        if (glyph.present == 0) continue;
        if (!visit(glyph, p)) return false;
    }
    return true;
}

// What moves the pen besides the glyphs' own advances.
struct Spacing {
    float size = 1.0f;
    const std::int16_t* kerning = nullptr;  // 256 x 256 amounts by (first << 8 | second); null: none
    float spaceExtra = 0.0f;                // added after every space glyph (justification); 0: none
};

// Where a walk stands; a line walked in pieces carries it from one to the next.
struct WalkState {
    float penX = 0.0f;
    std::int32_t previous = -1;  // code of the last glyph passed, for kerning; -1 at a line's start
};

// The straight pen over ForEachGlyph: the kerning of the pair a glyph makes
// with the glyph before moves the pen by amount x size, visit(glyph, at,
// penX) sees the glyph at the pen (false ends the walk, which then returns
// false), and the pen advances by advance x size; a space then adds
// spaceExtra. The sums are rounded to float as written, and a pair of
// amount 0 adds nothing at all (not even 0 x size, which is NaN for an
// infinite size).
template <typename Visit>
SPRITE_FONT_HOT bool Walk(const SpriteFont& font, const Spacing& spacing, const unsigned char* p,
                          const unsigned char* end, WalkState& state, Visit&& visit) noexcept {
    // The pen lives in locals while the walk runs: nothing the visitor
    // writes can touch it.
    const float size = spacing.size;
    const std::int16_t* const kerning = spacing.kerning;
    const float extra = spacing.spaceExtra;
    float penX = state.penX;
    std::int32_t previous = state.previous;
    const bool finished = ForEachGlyph(font, p, end, [&](const GlyphSlot& glyph, const unsigned char* at) {
        const unsigned char code = *at;
        if (kerning != nullptr && previous >= 0) {
            const std::int16_t amount = kerning[previous << 8 | code];
            if (amount != 0) penX = penX + ToFloat(amount) * size;
        }
        if (!visit(glyph, at, penX)) return false;
        penX = penX + ToFloat(glyph.advance) * size;
        previous = code;
        if (code == ' ' && extra != 0.0f) penX = penX + extra;
        return true;
    });
    state.penX = penX;
    state.previous = previous;
    return finished;
}

}  // namespace sprite_font_detail
