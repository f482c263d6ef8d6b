// sprite_font_quads.h - where every glyph lands: glyph quads and true
// bounds of lines and blocks, without drawing.
//
// Turned text (rotation or arc not +0.0) places each glyph's box as the
// straight line turned as a whole about its start point would, then shifts
// it by what turning the font's reference box (its largest glyph box; for a
// font whose glyphs share one box, that box) about its own centre gives. A
// font whose glyphs share one box therefore draws exactly as it always has,
// and a font with tight boxes keeps its commas and apostrophes in place.
//
// Threads: the drawing thread (sprite_font.h): quads place glyphs on pages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sprite_font_blocks.h"
#include "sprite_font_fonts.h"

// One glyph as drawing shows it. Corners in the seam's order: top-left,
// top-right, bottom-left, bottom-right of the glyph before the turn, after
// zoom, turn and display, exactly as the platform puts them on the screen.
struct GlyphQuad {
    unsigned char code;  // the byte slot drawn from; 0 for a glyph by code point
    float x[4];
    float y[4];
    std::int32_t srcX, srcY, srcWidth, srcHeight;  // the page's rectangle, in texels (a cut glyph's is cut)
    char32_t codePoint;       // the character (byte forms: the byte)
    std::uint32_t textIndex;  // byte offset of the character in the text as given
    FontId font;              // the handle of the font that drew it (a fallback's for its glyphs)
    std::int32_t page;        // the atlas page its rectangle is on; 0 is the atlas
    std::uint32_t glyph;      // its index in the face the font was baked from; 0 where the font has none
};

// GetSpriteTextQuads (sprite_font_text.h) fills out (at most capacity quads)
// with the glyphs DrawSpriteText would show for the same call, in
// drawing order, and returns how many there are; capacity 0 (out may then be
// null) asks for the count. Glyphs whose quad shows nothing (an empty box, a
// glyph cut to nothing, a glyph whose atlas page is missing or did not
// decode) are left out. Computed from the glyph records alone:
// no platform or atlas is needed and nothing is drawn (but a face font's
// glyph not yet on a page is placed there first: sprite_font_face.h).
// A null text or an id naming no font gives 0.

// GetSpriteTextBounds: the smallest axis-aligned box holding every corner of those quads, in
// screen pixels. When no glyph shows, all four are 0 (and right <= left
// tells so: a shown quad always has right > left).
// Unlike MeasureSpriteText (and SpriteFontTextWidth/Height), which keep their own rules (the extent
// of the advances and the first line height under the measurement's turn,
// signed, whole pixels, and not a box of what an arc draws), this is the
// ink box of the drawn quads: offsets, box sizes, cuts, anchoring and the
// drawn arc all count.
struct TextBounds {
    float left, top, right, bottom;
};
// Blocks and paths alike: every glyph of every line in drawing order, and
// the box round them.
