// Where a glyph lands: its box on the screen (display point and zoom), its
// turn, the reference shift of turned text and the cut of a length limit.
// Every layout (straight and turned lines, blocks, paths) places its glyphs
// with these functions and nothing else, and every consumer (drawing, the
// quads and bounds queries) takes the result as it is.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "font_extras.h"
#include "numbers.h"
#include "sprite_font.h"
#include "walk.h"

namespace sprite_font_detail {

// One glyph as the font's 3D sprite is given it.
struct PlacedGlyph {
    const GlyphRef* ref;         // the glyph as the walk found it
    bool turned;                 // false: the rotation of the call's SetTurn holds
    bool cut;                    // srcWidth is the cut width, not the slot's
    float degrees;               // the glyph's own rotation when turned
    std::int32_t x, y;           // display point: top-left corner before the turn
    std::int32_t width, height;  // zoom, screen pixels
    std::int32_t srcWidth;       // texture rectangle's width in texels
};

// The texture coordinates of a texel rectangle on a texture of the given
// size (both positive): what SetSprite3DSourceRect gives the platform.
inline GlyphUv UvOf(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                    std::int32_t textureWidth, std::int32_t textureHeight) noexcept {
    return GlyphTexelsOf(x, y, width, height, textureWidth, textureHeight);
}
inline void SourceRectUv(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                         std::int32_t textureWidth, std::int32_t textureHeight, float uv[8]) noexcept {
    const GlyphUv t = UvOf(x, y, width, height, textureWidth, textureHeight);
    uv[0] = t.left, uv[1] = t.top, uv[2] = t.right, uv[3] = t.top;
    uv[4] = t.left, uv[5] = t.bottom, uv[6] = t.right, uv[7] = t.bottom;
}

inline std::int32_t Span(std::int32_t from, std::int32_t to) noexcept {
    const std::int64_t span = std::int64_t{to} - from;
    if (span > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (span < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(span);
}

// ---------------------------------------------------------------------------
// Upright glyphs: straight lines and unturned blocks.

struct UprightFrame {
    float x, y;   // the line's start point, a whole pixel
    float size;
    // Fonts with a metrics chunk round the box's four edges, so glyphs that
    // share a bottom (or a top) share it at every size; the others round its
    // position and its size apart, as they always have.
    bool steady;
    // Size 1 with y within 2^23: every product and sum across the line is an
    // exact integer, so the glyph's y and size need no rounding.
    bool unit;
    std::int32_t top;  // y, for the unit size
};

inline UprightFrame UprightFrameOf(const SpriteFont& font, std::int32_t x, std::int32_t y, float size) noexcept {
    const bool unit = size == 1.0f && y > -8388608 && y < 8388608;
    return UprightFrame{ToFloat(x), ToFloat(y), size, ExtrasOf(font).hasMetrics, unit, y};
}

SPRITE_FONT_HOT PlacedGlyph PlaceUpright(const UprightFrame& f, const GlyphRef& ref, float penX) noexcept {
    const GlyphSlot& g = *ref.slot;
    const float size = GlyphSize(ref, f.size);
    const float pen = f.x + penX;
    if (f.unit && !Rescaled(ref)) {
        // What the rules below give at size 1, without their roundings.
        PlacedGlyph p{&ref, false, false, 0.0f, RoundToInt32(pen + ToFloat(g.offsetX)), g.offsetY + f.top,
                      g.srcWidth, g.srcHeight, g.srcWidth};
        if (f.steady) p.width = Span(p.x, RoundToInt32(pen + ToFloat(g.offsetX + g.srcWidth)));
        return p;
    }
    PlacedGlyph p{&ref, false, false, 0.0f, RoundToInt32(pen + ToFloat(g.offsetX) * size),
                  RoundToInt32(ToFloat(g.offsetY) * size + f.y), 0, 0, g.srcWidth};
    if (f.steady) {
        p.width = Span(p.x, RoundToInt32(pen + ToFloat(g.offsetX + g.srcWidth) * size));
        p.height = Span(p.y, RoundToInt32(ToFloat(g.offsetY + g.srcHeight) * size + f.y));
    } else {
        p.width = RoundToInt32(ToFloat(g.srcWidth) * size);
        p.height = RoundToInt32(ToFloat(g.srcHeight) * size);
    }
    return p;
}

// The glyph at penX of a straight line that a length limit cuts at
// maxLength pixels from its start. False when the pen is past the limit:
// the text ends there. A glyph reaching over the limit is cut; the visible
// part keeps the glyph's scale, so it never shows texels from beyond the
// glyph's own atlas rectangle.
SPRITE_FONT_HOT bool PlaceUprightCut(const UprightFrame& f, const GlyphRef& ref, float penX,
                            float maxLength, PlacedGlyph* out) noexcept {
    const GlyphSlot& g = *ref.slot;
    const float size = GlyphSize(ref, f.size);
    const float offsetX = ToFloat(g.offsetX) * size;
    *out = PlaceUpright(f, ref, penX);
    if (!(maxLength < (penX + ToFloat(g.srcWidth) * size) + offsetX)) return true;
    if (maxLength < penX) return false;
    const std::int32_t cutWidth = RoundToInt32((maxLength - penX) - offsetX);
    out->srcWidth = size == 1.0f ? cutWidth : RoundToInt32(ToFloat(cutWidth) / size);
    out->width = cutWidth;
    out->cut = true;
    return true;
}

// ---------------------------------------------------------------------------
// Turned glyphs: rotated and arced lines, turned blocks.
//
// Each glyph's box turns rigidly about its pen point, as in the line turned
// as a whole, but shifted as the font's reference box (its largest glyph
// box) turned about its own centre would be: the quads of a font whose
// glyphs share one box land exactly where they always have, and a tight
// box (a comma, a hyphen) keeps its place among its neighbours.

struct TurnedFrame {
    float size;
    std::int32_t refWidth, refHeight;  // the reference box at this size
};

inline TurnedFrame TurnedFrameOf(const SpriteFont& font, float size) noexcept {
    const FontExtras& extras = ExtrasOf(font);
    return TurnedFrame{size, RoundToInt32(ToFloat(extras.referenceWidth) * size),
                       RoundToInt32(ToFloat(extras.referenceHeight) * size)};
}

// The glyph's offset turned by the baseline's angle (c, s its cosine and
// sine) in whole pixels of the font at size 1.0: it is rounded before it is
// scaled.
// Out of line (place.cpp): turned glyphs are many calls' worth of work each.
PlacedGlyph PlaceTurned(const TurnedFrame& f, const GlyphRef& ref, float pointX, float pointY, float c,
                        float s) noexcept;
// A glyph in a column, whose line is turned by degrees ((c, s) its cosine
// and sine) about the pen point: its box turned rigidly with the line, or,
// upright (GlyphRef::moved kUprightInColumn), centred on its cell (its
// advance from the pen down the line, the line's height across) and turned
// back a quarter. Out of line (place.cpp) with the turned placement.
PlacedGlyph PlaceInColumn(const TurnedFrame& f, const GlyphRef& ref, float pointX, float pointY, float c, float s,
                          float degrees, float lineHeight) noexcept;

// ---------------------------------------------------------------------------
// Glyphs on a path: exact placement in double, none of the line's rounding
// rules. The glyph's pen point is half an advance back along the path from
// point and a baseline up; the box hangs from there, turned rigidly to the
// path's direction (alongX, alongY), a unit vector. size is the walk's;
// advance is the glyph's own, at its size.
inline PlacedGlyph PlaceOnPath(const GlyphRef& ref, float size, double pointX, double pointY,
                               double alongX, double alongY, double advance, double baseline,
                               float degrees) noexcept {
    const GlyphSlot& g = *ref.slot;
    size = GlyphSize(ref, size);
    PlacedGlyph p{&ref, true, false, degrees, 0, 0, RoundToInt32(ToFloat(g.srcWidth) * size),
                  RoundToInt32(ToFloat(g.srcHeight) * size), g.srcWidth};
    const double halfW = 0.5 * p.width, halfH = 0.5 * p.height;
    const double localX = static_cast<double>(g.offsetX) * size + halfW - 0.5 * advance;
    const double localY = static_cast<double>(g.offsetY) * size + halfH - baseline;
    // The glyph's own y, turned with it, is (-alongY, alongX).
    const double centreX = pointX + localX * alongX + localY * -alongY;
    const double centreY = pointY + localX * alongY + localY * alongX;
    p.x = RoundToInt32(static_cast<float>(centreX - halfW));
    p.y = RoundToInt32(static_cast<float>(centreY - halfH));
    return p;
}

}  // namespace sprite_font_detail
