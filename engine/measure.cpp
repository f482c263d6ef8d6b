// Text measurement: the extent of one line under the font's rotation and arc.
#include "measure.h"

#include <cmath>

#include "calls.h"
#include "numbers.h"
#include "walk.h"

namespace sprite_font_detail {

std::int32_t MeasureText(const TextWalk& walk, float size, Extent extent) noexcept {
    const SpriteFont& font = walk.font;
    if (UsesFontDefault(size)) size = font.StyleSize;
    const bool width = extent == Extent::Width;
    // Kerning counts as drawing kerns a single line: along the direction.
    const bool kerns = !ExtrasOf(font).kerningOff && HasKerning(font);
    GlyphRef previous{};
    bool started = false;
    const auto kerning = [&](const GlyphRef& glyph) noexcept {
        std::int32_t amount = 0;
        if (kerns) {
            if (started) amount = PairKerning(walk, previous, glyph);
            previous = glyph;
            started = true;
        }
        return amount;
    };

    // Degrees throughout; measurement turns by arc x advance x size per glyph,
    // with no division by lineHeight (drawing divides: see draw.cpp).
    float angle = font.StyleRotation;
    const float arc = font.StyleArc;

    // The first character's line height seeds the extent across the writing,
    // whether or not it has a glyph (an empty text reads slot 0, which is all 0).
    float across = 0.0f;
    if (!walk.codePoints) {
        across = ToFloat(font.glyphs[walk.origin[0]].lineHeight) * size;
    } else {
        std::int32_t first = 0;
        ForEachGlyph(walk, walk.origin, nullptr, [&](const GlyphRef& glyph, const unsigned char* at) {
            // Tags before the first character take no room: it is the first glyph.
            if (at == walk.origin || walk.markup) first = glyph.slot->lineHeight;
            return false;
        });
        across = ToFloat(first) * size;
    }
    float radians = DegToRad(angle);
    float total = width ? across * Sin(radians) : across * Cos(radians);

    if (IsPlusZero(arc) && std::isfinite(size)) {
        // Without an arc the direction never turns (adding 0 x advance x size
        // can only change the sign of a zero angle, which no rounded result
        // shows): one factor serves every glyph.
        const float factor = width ? Cos(radians) : Sin(radians);
        ForEachGlyph(walk, walk.origin, nullptr, [&](const GlyphRef& glyph, const unsigned char*) {
            const std::int32_t amount = kerning(glyph);
            if (amount != 0) total = total + (ToFloat(amount) * size) * factor;
            total = total + (ToFloat(glyph.slot->advance) * size) * factor;
            return true;
        });
        return RoundToInt32(total);
    }
    ForEachGlyph(walk, walk.origin, nullptr, [&](const GlyphRef& ref, const unsigned char*) {
        const std::int32_t amount = kerning(ref);
        if (amount != 0) total = total + (ToFloat(amount) * size) * (width ? Cos(radians) : Sin(radians));
        const float advance = ToFloat(ref.slot->advance);
        angle = angle + (arc * advance) * size;
        radians = DegToRad(angle);
        const float along = advance * size;
        total = total + along * (width ? Cos(radians) : Sin(radians));
        return true;
    });
    return RoundToInt32(total);
}

std::int32_t MeasureLine(FontId id, const TextArg& text, float size, Extent extent) noexcept {
    const SpriteFont* font = GetSpriteFont(id);
    if (font == nullptr || text.text == nullptr) return 0;
    return MeasureText(WalkOf(*font, text), size, extent);
}

}  // namespace sprite_font_detail

std::int32_t SpriteFontTextWidth(FontId id, const char* text, float size) noexcept {
    return sprite_font_detail::MeasureLine(id, sprite_font_detail::TextArg{text}, size,
                                           sprite_font_detail::Extent::Width);
}

std::int32_t SpriteFontTextHeight(FontId id, const char* text, float size) noexcept {
    return sprite_font_detail::MeasureLine(id, sprite_font_detail::TextArg{text}, size,
                                           sprite_font_detail::Extent::Height);
}
