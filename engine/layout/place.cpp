// The placer, made once: every emitter is an AnyEmitter.
#include "place.h"

namespace sprite_font_detail {

template class Placer<AnyEmitter>;

PlacedGlyph PlaceTurned(const TurnedFrame& f, const GlyphRef& ref, float pointX, float pointY, float c,
                        float s) noexcept {
    const GlyphSlot& g = *ref.slot;
    const float size = GlyphSize(ref, f.size);
    PlacedGlyph p{&ref, false, false, 0.0f, 0, 0, RoundToInt32(ToFloat(g.srcWidth) * size),
                  RoundToInt32(ToFloat(g.srcHeight) * size), g.srcWidth};
    float offsetX = ToFloat(g.offsetX);
    float offsetY = ToFloat(g.offsetY);
    float step = size;
    if (Rescaled(ref)) [[unlikely]] {
        // Rounded in the font's pixels, as the font's own glyph of that size would be.
        offsetX = offsetX * ref.scale;
        offsetY = offsetY * ref.scale;
        step = f.size;
    }
    const float turnedX = ToFloat(RoundToInt32(c * offsetX - s * offsetY));
    const float turnedY = ToFloat(RoundToInt32(s * offsetX + c * offsetY));
    float x = pointX + turnedX * step;
    float y = pointY + turnedY * step;
    if (p.width != f.refWidth || p.height != f.refHeight) {
        // Where a box turned about its own centre must move to sit as the
        // reference box would.
        const float dx = (ToFloat(p.width) - ToFloat(f.refWidth)) * 0.5f;
        const float dy = (ToFloat(p.height) - ToFloat(f.refHeight)) * 0.5f;
        x = x + ((c * dx - s * dy) - dx);
        y = y + ((s * dx + c * dy) - dy);
    }
    p.x = RoundToInt32(x);
    p.y = RoundToInt32(y);
    return p;
}

PlacedGlyph PlaceInColumn(const TurnedFrame& f, const GlyphRef& ref, float pointX, float pointY, float c, float s,
                          float degrees, float lineHeight) noexcept {
    const GlyphSlot& g = *ref.slot;
    const float size = GlyphSize(ref, f.size);
    PlacedGlyph p{&ref, true, false, degrees, 0, 0, RoundToInt32(ToFloat(g.srcWidth) * size),
                  RoundToInt32(ToFloat(g.srcHeight) * size), g.srcWidth};
    // The box's middle: in the line's frame (along it, and across it down
    // from its top edge), or for an upright glyph from its cell's middle in
    // its own frame, the line's turned back a quarter: its x runs along the
    // line's across reversed, its y along the line.
    const float u = (ToFloat(g.offsetX) + ToFloat(g.srcWidth) * 0.5f) * size;
    const float v = (ToFloat(g.offsetY) + ToFloat(g.srcHeight) * 0.5f) * size;
    float along = u, across = v;
    if (ref.moved == kUprightInColumn) {
        along = ToFloat(g.advance) * size * 0.5f + v;
        across = lineHeight * 0.5f - u;
        p.degrees = degrees - 90.0f;
    }
    const float cx = pointX + (along * c - across * s);
    const float cy = pointY + (along * s + across * c);
    p.x = RoundToInt32(cx - ToFloat(p.width) * 0.5f);
    p.y = RoundToInt32(cy - ToFloat(p.height) * 0.5f);
    return p;
}

template class GameEmitter<AnyEmitter>;

GameAny::GameAny(AnyEmitter& inner, const GameStyle& style, std::int32_t alpha) noexcept : game_(inner, style, alpha) {}

}  // namespace sprite_font_detail
