// Text along a path: each glyph at the middle of its advance on the path,
// turned to the path's direction there.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "calls.h"
#include "emit.h"
#include "font_extras.h"
#include "game_emit.h"
#include "numbers.h"
#include "path_geometry.h"
#include "route.h"
#include "walk.h"

namespace sprite_font_detail::path {

namespace {

// The arc length of the text's advances and kerning, and how many glyphs it has.
struct TextRun {
    // Pixels along the path at the requested size, counting the kerning between glyphs as well as
    // their advances.
    double length;
    std::size_t glyphs;
};

// Adds each glyph's advance times size, and before every glyph but the first the pair kerning with
// the one before it, unless the font turns kerning off. For example, advances 8 and 6 with kerning
// -1 at size 2 give (8 - 1 + 6) * 2 = 26.
TextRun RunOf(const TextWalk& walk, float size) noexcept {
    TextRun run{0.0, 0};
    GlyphRef previous{};
    const bool kerns = !ExtrasOf(walk.font).kerningOff;
    ForEachGlyph(walk, walk.origin, nullptr, [&](const GlyphRef& glyph, const unsigned char*) {
        if (run.glyphs != 0 && kerns) run.length += static_cast<double>(PairKerning(walk, previous, glyph)) * size;
        run.length += static_cast<double>(glyph.slot->advance) * size;
        previous = glyph;
        ++run.glyphs;
        return true;
    });
    return run;
}

template <typename Emitter>
void PathLayout(const TextWalk& text, const TextPath& path, float offset, TextAlign align, float size,
                Emitter& out) noexcept {
    const SpriteFont& font = text.font;
    PathWalk walk(path);
    const double length = walk.PathLength();
    // A path of zero or NaN length, or a non-finite offset or size, draws nothing; the wrapping by
    // length below would otherwise divide by zero.
    if (!(length > 0.0) || !std::isfinite(offset) || !std::isfinite(size)) return;
    const TextRun run = RunOf(text, size);
    // Empty text draws nothing, and a non-finite run length would spread NaN through every pen
    // position.
    if (run.glyphs == 0 || !std::isfinite(run.length)) return;
    const bool closed = walk.Closed();

    double pen = offset;
    double gap = 0.0;
    switch (align) {
        case TextAlignCenter:
            // On a closed path the offset marks the text's centre, so the run starts half its
            // length earlier; on an open path the run sits in the middle of the path's leftover.
            // Path 100 and run 40 give pen += 30 when open and pen -= 20 when closed.
            pen += closed ? -0.5 * run.length : 0.5 * (length - run.length);
            break;
        case TextAlignRight:
            pen += closed ? -run.length : length - run.length;
            break;
        case TextAlignJustify:
            if (run.glyphs > 1 || closed) {
                // Spreads the leftover over the gaps: glyphs - 1 of them on an open path, and one
                // more on a closed path, from the last glyph round to the first. Path 100, run 40
                // and 4 glyphs give a gap of 20 when open and 15 when closed; a run longer than
                // the path gives a negative gap, which squeezes it.
                gap = (length - run.length) / static_cast<double>(closed ? run.glyphs : run.glyphs - 1);
            } else {
                pen += 0.5 * (length - run.length);  // one glyph: the middle of the path
            }
            break;
        default:
            break;
    }

    const FontExtras& extras = ExtrasOf(font);
    // The baseline's distance from the line's top in pixels, from the font's metrics when it has
    // them, else its line height.
    const double baseline =
        static_cast<double>(extras.hasMetrics ? extras.metrics.baseline : LineHeightOf(extras)) * size;
    // Pixels of slack at the ends of an open path, for sums that land a
    // hair past them.
    constexpr double kSlack = 1e-6;
    GlyphRef previous{};
    bool first = true;
    const bool kerns = !extras.kerningOff;
    [[maybe_unused]] const float lineHeight = ToFloat(LineHeightOf(extras)) * size;
    // A caret stop at arc length at, unless an open path does not reach it.
    [[maybe_unused]] const auto stop = [&](std::uint32_t index, double at, bool end) {
        // A closed path wraps at into [0, length); an open path drops a stop more than kSlack past
        // either end and clamps one within the slack.
        if constexpr (WantsStops<Emitter>) {
            if (closed) {
                // For example, at = 250 on length 100 gives 250 - 2 * 100 = 50, and at = -30 gives
                // -30 + 100 = 70.
                at -= std::floor(at / length) * length;
                if (!(at < length)) at = 0.0;
            } else if (at < -kSlack || at > length + kSlack) {
                return;
            } else {
                at = at < 0.0 ? 0.0 : (at > length ? length : at);
            }
            const Sample sample = walk.At(at);
            out.Stop(StopAt(index, static_cast<float>(sample.point.x), static_cast<float>(sample.point.y),
                            static_cast<float>(sample.direction.x), static_cast<float>(sample.direction.y),
                            static_cast<float>(baseline), lineHeight - static_cast<float>(baseline), end));
        }
    };
    ForEachGlyph(text, text.origin, nullptr, [&](const GlyphRef& glyph, const unsigned char*) {
        // Kerning and the justify gap go before every glyph but the first, so the first starts
        // exactly at pen.
        if (!first) pen += static_cast<double>(kerns ? PairKerning(text, previous, glyph) : 0) * size + gap;
        first = false;
        previous = glyph;
        const double advance = static_cast<double>(glyph.slot->advance) * size;
        const double begin = pen;
        pen += advance;
        if constexpr (WantsStops<Emitter>) {
            // A stop emitter draws no glyphs and takes only each glyph's stop at its start. On an
            // open path the stop is kept only where the whole advance lies on the path.
            if (closed || !(begin < -kSlack || begin + advance > length + kSlack)) stop(glyph.textIndex, begin, false);
            return true;
        }

        // The glyph is placed by the middle of its advance, so its turn follows the path's
        // direction under its centre.
        double middle = begin + 0.5 * advance;
        if (closed) {
            middle -= std::floor(middle / length) * length;
            if (!(middle < length)) middle = 0.0;  // a rounding that reached the full turn
        } else if (begin < -kSlack || begin + advance > length + kSlack) {
            return true;  // off the end of the path
        } else {
            middle = middle < 0.0 ? 0.0 : (middle > length ? length : middle);
        }
        const Sample sample = walk.At(middle);
        const Vec along = sample.direction;
        // Converts the direction's angle from atan2's radians to the degrees that PlaceOnPath
        // takes.
        const auto degrees = static_cast<float>(std::atan2(along.y, along.x) * (180.0 / kPi));
        out.Glyph(PlaceOnPath(glyph, size, sample.point.x, sample.point.y, along.x, along.y, advance, baseline,
                              degrees));
        return true;
    });
    if constexpr (WantsStops<Emitter>) {
        // The closing stop after the last glyph takes the text's byte length as its index and is
        // marked as the end.
        stop(static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(text.origin))), pen, true);
    }
}

}  // namespace

}  // namespace sprite_font_detail::path

using namespace sprite_font_detail;

float TextPathLength(const TextPath& path) noexcept {
    path::PathWalk walk(path);
    return static_cast<float>(walk.PathLength());
}

namespace sprite_font_detail {

float PathTextLength(FontId id, const TextArg& text, float size) noexcept {
    const SpriteFont* font = GetSpriteFont(id);
    // No font or no text measures as zero.
    if (font == nullptr || text.text == nullptr) return 0.0f;
    // The default-size marker gives way to the font's style size.
    if (UsesFontDefault(size)) size = font->StyleSize;
    return static_cast<float>(path::RunOf(WalkOf(*font, text), size).length);
}

std::int32_t DrawPath(FontId id, const TextArg& text, const TextPath& path, float offset, TextAlign align,
                      float transparency, float size) noexcept {
    const SpriteFont* font = GetSpriteFont(id);
    if (font == nullptr || text.text == nullptr) return 0;
    SpritePlatform* platform = GetSpritePlatform();
    // Without a platform or the font's sprite nothing is drawn; the shown paths return 0 either
    // way.
    if (platform == nullptr || font->sprite3D == 0) return 0;
    // Transparency defaults to the font's style value, and is rounded to an integer for DrawWith.
    if (UsesFontDefault(transparency)) transparency = ToFloat(font->StyleTransparency);
    if (UsesFontDefault(size)) size = font->StyleSize;
    const TextWalk walk = WalkOf(*font, text);
    DrawWith(*platform, *font, RoundToInt32(transparency),
             [&](auto& out) { path::PathLayout(walk, path, offset, align, size, out); });
    return 0;
}

std::int32_t DrawPathGame(FontId id, const TextArg& text, const TextPath& path, float offset, TextAlign align,
                          float size, const GameStyle& style) noexcept {
    const SpriteFont* font = GetSpriteFont(id);
    if (font == nullptr || text.text == nullptr) return 0;
    SpritePlatform* platform = GetSpritePlatform();
    if (platform == nullptr || font->sprite3D == 0) return 0;
    if (UsesFontDefault(size)) size = font->StyleSize;
    TextWalk walk = WalkOf(*font, text);
    walk.memo = style.memo;
    DrawWith(*platform, *font, style.alpha, [&](auto& out) {
        // Wraps whichever emitter DrawWith passes, so the style acts on each glyph before it
        // reaches that emitter.
        GameEmitter<std::remove_reference_t<decltype(out)>> game(out, style);
        path::PathLayout(walk, path, offset, align, size, game);
    });
    return 0;
}

void PathStops(FontId id, const TextArg& text, const TextPath& path, float offset, TextAlign align, float size,
               StopSink& sink) noexcept {
    const SpriteFont* font = GetSpriteFont(id);
    if (font == nullptr || text.text == nullptr) return;
    if (UsesFontDefault(size)) size = font->StyleSize;
    // Only stops go to the sink, so no platform or sprite is needed here.
    path::PathLayout(WalkOf(*font, text), path, offset, align, size, sink);
}

}  // namespace sprite_font_detail

float SpriteFontTextPathLength(FontId id, const char* text, float size) noexcept {
    return PathTextLength(id, TextArg{text}, size);
}

std::int32_t DrawSpriteFontTextOnPath(FontId id, const char* text, const TextPath& path, float offset,
                                      TextAlign align, float transparency, float size) noexcept {
    return DrawPath(id, TextArg{text}, path, offset, align, transparency, size);
}
