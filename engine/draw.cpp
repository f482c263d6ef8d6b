// One line of text: the straight and the turned layout, drawn through the
// font's one 3D sprite or reported as quads and bounds.
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "calls.h"
#include "emit.h"
#include "font_extras.h"
#include "game_emit.h"
#include "measure.h"
#include "numbers.h"
#include "route.h"
#include "walk.h"

namespace sprite_font_detail {

namespace {

// The start point of one line, already moved by the anchor factors, with the size already
// resolved.
struct LineStart {
    std::int32_t x, y;  // start point after anchoring
    float size;
};

// Single lines kern where the font has pairs, unless it was told not to.
bool LineKerns(const SpriteFont& font) noexcept { return !ExtrasOf(font).kerningOff && HasKerning(font); }

// Has three paths. Stop emitters get a stop per glyph plus an end stop. A StyleMaxLength that is
// +0 places every glyph uncut. Any other max length cuts placement through PlaceUprightCut.
template <typename Emitter>
void StraightLine(const TextWalk& walk, const LineStart& start, Emitter& out) noexcept {
    const SpriteFont& font = walk.font;
    out.SetTurn(0.0f);  // once per call, even for no glyph
    const UprightFrame frame = UprightFrameOf(font, start.x, start.y, start.size);
    const float maxLength = font.StyleMaxLength;
    // Kerning is decided once per line, from the font's extras and its pair table.
    const Spacing spacing{start.size, LineKerns(font)};
    WalkState state;
    if constexpr (WantsStops<Emitter>) {
        // Each stop carries the line height scaled by size and the upright direction (1, 0).
        const float lineHeight = ToFloat(LineHeightOf(ExtrasOf(font))) * start.size;
        const auto stop = [&](std::uint32_t index, float penX, bool end) {
            out.Stop(StopAt(index, frame.x + penX, frame.y, 1.0f, 0.0f, 0.0f, lineHeight, end));
        };
        Walk(walk, spacing, walk.origin, nullptr, state, [&](const GlyphRef& glyph, const unsigned char*, float penX) {
            PlacedGlyph placed;
            // Under a max length, a glyph that PlaceUprightCut rejects gets no stop, and the
            // callback returns false to Walk.
            if (!IsPlusZero(maxLength) && !PlaceUprightCut(frame, glyph, penX, maxLength, &placed)) return false;
            stop(glyph.textIndex, penX, false);
            return true;
        });
        // The end stop sits at the byte length of the whole text and at the pen position that Walk
        // left in state.
        stop(static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(walk.origin))), state.penX, true);
        return;
    }
    if (IsPlusZero(maxLength)) {
        Walk(walk, spacing, walk.origin, nullptr, state, [&](const GlyphRef& glyph, const unsigned char*, float penX) {
            out.Glyph(PlaceUpright(frame, glyph, penX));
            return true;
        });
        return;
    }
    Walk(walk, spacing, walk.origin, nullptr, state, [&](const GlyphRef& glyph, const unsigned char*, float penX) {
        PlacedGlyph placed;
        if (!PlaceUprightCut(frame, glyph, penX, maxLength, &placed)) return false;
        out.Glyph(placed);
        return true;
    });
}

// Keeps the pen as a float offset from the start point and places each glyph at the current angle.
// After each glyph it turns the angle by the arc, then moves the pen along the new direction.
template <typename Emitter>
void TurnedLine(const TextWalk& walk, const LineStart& start, float angle, float arcRad, Emitter& out) noexcept {
    const SpriteFont& font = walk.font;
    const float size = start.size;
    const bool kerns = LineKerns(font);
    GlyphRef previous{};
    bool started = false;
    const TurnedFrame frame = TurnedFrameOf(font, size);
    float penX = 0.0f;
    float penY = 0.0f;
    // One cosine and sine pair serves the pen's move after a glyph and the
    // offset of the next, and is taken again only when the angle changes.
    float c = Cos(angle);
    float s = Sin(angle);
    [[maybe_unused]] const float lineHeight = ToFloat(LineHeightOf(ExtrasOf(font))) * size;
    ForEachGlyph(walk, walk.origin, nullptr, [&](const GlyphRef& ref, const unsigned char*) {
        const GlyphSlot& glyph = *ref.slot;
        // Only the first glyph skips kerning, because started is still false. A pair amount moves
        // the pen along the current direction, not along x. previous is tracked only when the line
        // kerns.
        if (kerns) {
            const std::int32_t amount = started ? PairKerning(walk, previous, ref) : 0;
            if (amount != 0) {
                const float along = ToFloat(amount) * size;
                penX = penX + along * c;
                penY = penY + along * s;
            }
            previous = ref;
            started = true;
        }
        if constexpr (WantsStops<Emitter>) {
            // Turned stops carry the current direction (c, s), then ShiftByReference moves them by
            // the frame's reference offset.
            StopPoint stop = StopAt(ref.textIndex, ToFloat(start.x) + penX, ToFloat(start.y) + penY, c, s, 0.0f, lineHeight);
            ShiftByReference(frame, c, s, &stop);
            out.Stop(stop);
        } else {
            PlacedGlyph placed = PlaceTurned(frame, ref, ToFloat(start.x) + penX, ToFloat(start.y) + penY, c, s);
            placed.turned = true;
            // Each glyph is drawn at the angle in effect before its own turn is applied below.
            placed.degrees = RadToDeg(angle);
            out.Glyph(placed);
        }

        // The drawn arc turns by arcRad per lineHeight travelled (measurement
        // turns per degree of arc and advance instead); a glyph without a
        // line height does not turn it.
        const float advance = ToFloat(glyph.advance);
        // With arcRad 0.01, advance 10, size 2 and lineHeight 20, the angle grows by 0.01 × 10 × 2
        // / 20 = 0.01 rad.
        if (glyph.lineHeight != 0) {
            const float turned = angle + ((arcRad * advance) * size) / ToFloat(glyph.lineHeight);
            // Bits are compared so that a turn too small to change the float keeps the cached
            // cosine and sine.
            if (std::bit_cast<std::uint32_t>(turned) != std::bit_cast<std::uint32_t>(angle)) {
                angle = turned;
                c = Cos(angle);
                s = Sin(angle);
            }
        }
        // The pen steps with the freshly turned c and s, so each advance already follows the arc.
        const float along = advance * size;
        penX = penX + along * c;
        penY = penY + along * s;
        return true;
    });
    if constexpr (WantsStops<Emitter>) {
        // The end stop uses the byte length of the text and the final pen position and direction.
        StopPoint stop = StopAt(static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(walk.origin))),
                                ToFloat(start.x) + penX, ToFloat(start.y) + penY, c, s, 0.0f, lineHeight, true);
        ShiftByReference(frame, c, s, &stop);
        out.Stop(stop);
    }
}

// One line from an anchored start point at a resolved size, in the straight
// or the turned layout as the font's rotation and arc choose.
template <typename Emitter>
void LineLayout(const TextWalk& walk, std::int32_t x, std::int32_t y, float size, Emitter& out) noexcept {
    // The font stores rotation and arc in degrees; the layouts work in radians.
    const float angle = DegToRad(walk.font.StyleRotation);
    const float arcRad = DegToRad(walk.font.StyleArc);
    const LineStart start{x, y, size};
    // The straight layout is used only when both are exactly +0; any other value, -0 included,
    // takes the turned layout.
    if (IsPlusZero(angle) && IsPlusZero(arcRad)) {
        StraightLine(walk, start, out);
    } else {
        TurnedLine(walk, start, angle, arcRad, out);
    }
}

// Moves the start point by the font's anchor factors against the measured
// extent of the text at this size.
void AnchorStart(const TextWalk& walk, float size, std::int32_t* x, std::int32_t* y) noexcept {
    // Each axis is measured only when its factor is not +0. With AlignX 0.5, a width of 100 and x
    // = 300, x becomes 250.
    const SpriteFont& font = walk.font;
    if (!IsPlusZero(font.StyleAlignX)) {
        const float width = ToFloat(MeasureText(walk, size, Extent::Width));
        *x = RoundToInt32(ToFloat(*x) - width * font.StyleAlignX);
    }
    if (!IsPlusZero(font.StyleAlignY)) {
        const float height = ToFloat(MeasureText(walk, size, Extent::Height));
        *y = RoundToInt32(ToFloat(*y) - height * font.StyleAlignY);
    }
}

// The font for a query, with size resolved and the start point anchored.
const SpriteFont* PrepareLine(FontId id, const TextArg& text, float* size, std::int32_t* x, std::int32_t* y) noexcept {
    // Repeats DrawLine's font, size and anchor steps but skips the platform and sprite checks, so
    // stops, quads and bounds work without a 3D sprite.
    const SpriteFont* font = GetSpriteFont(id);
    if (font == nullptr || text.text == nullptr) return nullptr;
    if (UsesFontDefault(*size)) *size = font->StyleSize;
    AnchorStart(WalkOf(*font, text), *size, x, y);
    return font;
}

}  // namespace

// Returns 0 on every path, whether it drew or not.
std::int32_t DrawLine(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float transparency,
                      float size) noexcept {
    const SpriteFont* font = GetSpriteFont(id);
    if (font == nullptr || text.text == nullptr) return 0;
    SpritePlatform* platform = GetSpritePlatform();
    if (platform == nullptr || font->sprite3D == 0) return 0;  // nothing to show it through
    // The font's style transparency replaces the default marker and is rounded to an integer for
    // DrawWith.
    if (UsesFontDefault(transparency)) transparency = ToFloat(font->StyleTransparency);
    if (UsesFontDefault(size)) size = font->StyleSize;
    const TextWalk walk = WalkOf(*font, text);
    AnchorStart(walk, size, &x, &y);
    DrawWith(*platform, *font, RoundToInt32(transparency), [&](auto& out) { LineLayout(walk, x, y, size, out); });
    return 0;
}

std::int32_t DrawLineGame(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float size,
                          const GameStyle& style) noexcept {
    const SpriteFont* font = GetSpriteFont(id);
    if (font == nullptr || text.text == nullptr) return 0;
    SpritePlatform* platform = GetSpritePlatform();
    if (platform == nullptr || font->sprite3D == 0) return 0;
    if (UsesFontDefault(size)) size = font->StyleSize;
    TextWalk walk = WalkOf(*font, text);
    // The style's memo is attached to the walk before anchoring, so measurement and drawing both
    // see it.
    walk.memo = style.memo;
    AnchorStart(walk, size, &x, &y);
    // The style's alpha replaces a transparency argument, and GameEmitter wraps whichever emitter
    // DrawWith supplies.
    DrawWith(*platform, *font, style.alpha, [&](auto& out) {
        GameEmitter<std::remove_reference_t<decltype(out)>> game(out, style);
        LineLayout(walk, x, y, size, game);
    });
    return 0;
}

void LineStops(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float size, StopSink& sink) noexcept {
    const SpriteFont* font = PrepareLine(id, text, &size, &x, &y);
    if (font == nullptr) return;
    // PrepareLine's walk served only for anchoring, so a fresh walk is built for the layout.
    LineLayout(WalkOf(*font, text), x, y, size, sink);
}

std::size_t LineQuads(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float size, GlyphQuad* out,
                      std::size_t capacity) noexcept {
    const SpriteFont* font = PrepareLine(id, text, &size, &x, &y);
    if (font == nullptr) return 0;
    const TextWalk walk = WalkOf(*font, text);
    return CollectQuads(*font, out, capacity, [&](auto& emitter) { LineLayout(walk, x, y, size, emitter); });
}

TextBounds LineBounds(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float size) noexcept {
    const SpriteFont* font = PrepareLine(id, text, &size, &x, &y);
    if (font == nullptr) return TextBounds{0.0f, 0.0f, 0.0f, 0.0f};
    const TextWalk walk = WalkOf(*font, text);
    return CollectBounds([&](auto& emitter) { LineLayout(walk, x, y, size, emitter); });
}

}  // namespace sprite_font_detail

using namespace sprite_font_detail;

std::int32_t DrawSpriteFontText(FontId id, std::int32_t x, std::int32_t y, const char* text,
                                float transparency, float size) noexcept {
    // A brace-initialised TextArg reads the text as bytes in the font's own code page, with markup
    // off.
    return DrawLine(id, x, y, TextArg{text}, transparency, size);
}

std::size_t SpriteFontTextQuads(FontId id, std::int32_t x, std::int32_t y, const char* text, float size,
                                GlyphQuad* out, std::size_t capacity) noexcept {
    return LineQuads(id, x, y, TextArg{text}, size, out, capacity);
}

TextBounds SpriteFontTextBounds(FontId id, std::int32_t x, std::int32_t y, const char* text, float size) noexcept {
    return LineBounds(id, x, y, TextArg{text}, size);
}

std::size_t SpriteFontTextQuadsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                    GlyphQuad* out, std::size_t capacity) noexcept {
    // UTF-8 here is walked directly rather than converted through a code page as in code_page.cpp,
    // and markup stays off.
    return LineQuads(id, x, y, TextArg{utf8, true}, size, out, capacity);
}

TextBounds SpriteFontTextBoundsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size) noexcept {
    return LineBounds(id, x, y, TextArg{utf8, true}, size);
}

std::int32_t SetSprite3DSourceRect(SpriteHandle sprite3D, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height) noexcept {
    SpritePlatform* platform = GetSpritePlatform();
    std::int32_t textureWidth = 0;
    std::int32_t textureHeight = 0;
    // The texture size is needed to turn the pixel rectangle into texture coordinates.
    if (platform == nullptr || !platform->Sprite3DTextureSize(sprite3D, &textureWidth, &textureHeight)) return 0;
    if (textureWidth <= 0 || textureHeight <= 0) return 0;  // no texture to measure texels against
    float uv[8];
    // Fills eight floats of texture coordinates from the pixel rectangle and the texture size.
    SourceRectUv(x, y, width, height, textureWidth, textureHeight, uv);
    platform->SetSprite3DTexCoords(sprite3D, uv);
    return 0;
}
