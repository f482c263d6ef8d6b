// Blocks of text: each line a straight line of its own (or, turned, every
// glyph at its place in the block turned about the start point), drawn or
// reported as quads and bounds. Laid out line by line as they are drawn,
// with nothing kept between lines but a few pointers and floats: a line is
// found and measured by one walk over it, then placed by another.
#include <cstdint>
#include <type_traits>

#include "block_lines.h"
#include "calls.h"
#include "emit.h"
#include "font_extras.h"
#include "game_emit.h"
#include "numbers.h"
#include "route.h"
#include "walk.h"

namespace sprite_font_detail::block {

namespace {

// Whether a walked glyph is the ellipsis's, not the text's.
inline bool IsEllipsis(const Setting& s, const unsigned char* at) noexcept {
    return at >= s.ellipsis && at < s.ellipsis + sizeof s.ellipsis;
}

inline std::uint32_t IndexOf(const unsigned char* text, const unsigned char* at) noexcept {
    return static_cast<std::uint32_t>(at - text);
}

// Lays out a block from its given start point as DrawSpriteFontBlock draws
// it (text and font resolved, size resolved).
template <typename Emitter>
void BlockLayout(const TextWalk& walk, std::int32_t x, std::int32_t y, float size, const TextBlock& block,
                 Emitter& out) noexcept {
    const SpriteFont& font = walk.font;
    const unsigned char* bytes = walk.origin;
    const Setting s = MakeSetting(walk, size, block);

    // Centring or right-aligning without a width needs the widest line, and
    // anchoring the whole extent, before the first line is drawn.
    const bool anchorX = !IsPlusZero(font.StyleAlignX);
    const bool anchorY = !IsPlusZero(font.StyleAlignY);
    const bool roomFromText = !s.wrapping && (s.align == TextAlignCenter || s.align == TextAlignRight);
    float room = s.wrap;
    TextBlockExtent extent{0, 0, 0};
    LineWidths widths;  // the measured lines, for the layout below
    if (anchorX || anchorY || roomFromText) {
        const Measured measured = MeasureLines(s, bytes, &widths);
        if (roomFromText) room = measured.widest;
        extent = ExtentOf(s, measured);
    }
    const bool measureLines = s.align != TextAlignLeft;

    const float angle = DegToRad(font.StyleRotation);  // the arc does not apply to blocks
    if (IsPlusZero(angle)) {
        out.SetTurn(0.0f);  // once per call, even for no glyph
        if (anchorX) x = RoundToInt32(ToFloat(x) - ToFloat(extent.width) * font.StyleAlignX);
        if (anchorY) y = RoundToInt32(ToFloat(y) - ToFloat(extent.height) * font.StyleAlignY);
        // Each line is a straight line of its own, at a whole-pixel start.
        Layout(s, bytes, measureLines, [&](std::int64_t index, const Line& line) {
            const Placement place = Place(s, room, line);
            const std::int32_t lineY =
                index == 0 ? y : RoundToInt32(ToFloat(y) + static_cast<float>(index) * s.lineAdvance);
            const UprightFrame frame = UprightFrameOf(font, AddSaturated(x, place.shift), lineY, size);
            if constexpr (WantsStops<Emitter>) {
                const float end = WalkLine(s, line, place, [&](const GlyphRef& glyph, const unsigned char* at, float penX) {
                    if (!IsEllipsis(s, at))
                        out.Stop(StopAt(glyph.textIndex, frame.x + penX, frame.y, 1.0f, 0.0f, 0.0f, s.lineHeight));
                    return true;
                });
                out.Stop(StopAt(IndexOf(bytes, line.end), frame.x + end, frame.y, 1.0f, 0.0f, 0.0f, s.lineHeight, true));
            } else {
                WalkLine(s, line, place, [&](const GlyphRef& glyph, const unsigned char*, float penX) {
                    out.Glyph(PlaceUpright(frame, glyph, penX));
                    return true;
                });
            }
        }, &widths);
        return;
    }

    // Turned: every glyph keeps its place in the block, which turns about (x, y)
    // with the anchoring's shift inside it; the rotation is set once, as it
    // never changes within a block.
    out.SetTurn(RadToDeg(angle));
    const float c = Cos(angle);
    const float sn = Sin(angle);
    const float anchorLeft = anchorX ? -(ToFloat(extent.width) * font.StyleAlignX) : 0.0f;
    const float anchorTop = anchorY ? -(ToFloat(extent.height) * font.StyleAlignY) : 0.0f;
    const float originX = ToFloat(x);
    const float originY = ToFloat(y);
    const TurnedFrame frame = TurnedFrameOf(font, size);
    Layout(s, bytes, measureLines, [&](std::int64_t index, const Line& line) {
        const Placement place = Place(s, room, line);
        const float left = ToFloat(place.shift) + anchorLeft;
        const float top = (index == 0 ? 0.0f : static_cast<float>(index) * s.lineAdvance) + anchorTop;
        const float end = WalkLine(s, line, place, [&](const GlyphRef& glyph, const unsigned char* at, float penX) {
            const float bx = left + penX;
            const float px = c * bx - sn * top;
            const float py = sn * bx + c * top;
            if constexpr (WantsStops<Emitter>) {
                if (!IsEllipsis(s, at)) {
                    StopPoint stop = StopAt(glyph.textIndex, originX + px, originY + py, c, sn, 0.0f, s.lineHeight);
                    ShiftByReference(frame, c, sn, &stop);
                    out.Stop(stop);
                }
            } else {
                out.Glyph(PlaceTurned(frame, glyph, originX + px, originY + py, c, sn));
            }
            return true;
        });
        if constexpr (WantsStops<Emitter>) {
            const float bx = left + end;
            StopPoint stop = StopAt(IndexOf(bytes, line.end), originX + (c * bx - sn * top),
                                    originY + (sn * bx + c * top), c, sn, 0.0f, s.lineHeight, true);
            ShiftByReference(frame, c, sn, &stop);
            out.Stop(stop);
        }
    }, &widths);
}

const SpriteFont* PrepareBlock(FontId id, const TextArg& text, float* size) noexcept {
    const SpriteFont* font = GetSpriteFont(id);
    if (font == nullptr || text.text == nullptr) return nullptr;
    if (UsesFontDefault(*size)) *size = font->StyleSize;
    return font;
}

}  // namespace

}  // namespace sprite_font_detail::block

namespace sprite_font_detail {

using namespace block;

TextBlockExtent MeasureBlock(FontId id, const TextArg& text, float size, const TextBlock& block) noexcept {
    const SpriteFont* font = PrepareBlock(id, text, &size);
    if (font == nullptr) return {0, 0, 0};
    const TextWalk walk = WalkOf(*font, text);
    const Setting s = MakeSetting(walk, size, block);
    return ExtentOf(s, MeasureLines(s, walk.origin));
}

std::int32_t DrawBlock(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float transparency, float size,
                       const TextBlock& block) noexcept {
    const SpriteFont* font = PrepareBlock(id, text, &size);
    if (font == nullptr) return 0;
    SpritePlatform* platform = GetSpritePlatform();
    if (platform == nullptr || font->sprite3D == 0) return 0;  // nothing to show it through
    if (UsesFontDefault(transparency)) transparency = ToFloat(font->StyleTransparency);
    const TextWalk walk = WalkOf(*font, text);
    DrawWith(*platform, *font, RoundToInt32(transparency),
             [&](auto& out) { BlockLayout(walk, x, y, size, block, out); });
    return 0;
}

std::int32_t DrawBlockGame(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float size,
                           const TextBlock& block, const GameStyle& style) noexcept {
    const SpriteFont* font = PrepareBlock(id, text, &size);
    if (font == nullptr) return 0;
    SpritePlatform* platform = GetSpritePlatform();
    if (platform == nullptr || font->sprite3D == 0) return 0;
    TextWalk walk = WalkOf(*font, text);
    walk.memo = style.memo;
    DrawWith(*platform, *font, style.alpha, [&](auto& out) {
        GameEmitter<std::remove_reference_t<decltype(out)>> game(out, style);
        BlockLayout(walk, x, y, size, block, game);
    });
    return 0;
}

void BlockStops(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float size, const TextBlock& block,
                StopSink& sink) noexcept {
    const SpriteFont* font = PrepareBlock(id, text, &size);
    if (font == nullptr) return;
    BlockLayout(WalkOf(*font, text), x, y, size, block, sink);
}

std::size_t BlockQuads(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float size,
                       const TextBlock& block, GlyphQuad* out, std::size_t capacity) noexcept {
    const SpriteFont* font = PrepareBlock(id, text, &size);
    if (font == nullptr) return 0;
    const TextWalk walk = WalkOf(*font, text);
    return CollectQuads(*font, out, capacity, [&](auto& emitter) { BlockLayout(walk, x, y, size, block, emitter); });
}

TextBounds BlockBounds(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float size,
                       const TextBlock& block) noexcept {
    const SpriteFont* font = PrepareBlock(id, text, &size);
    if (font == nullptr) return TextBounds{0.0f, 0.0f, 0.0f, 0.0f};
    const TextWalk walk = WalkOf(*font, text);
    return CollectBounds([&](auto& emitter) { BlockLayout(walk, x, y, size, block, emitter); });
}

}  // namespace sprite_font_detail

using namespace sprite_font_detail;

TextBlockExtent SpriteFontMeasureBlock(FontId id, const char* text, float size, const TextBlock& block) noexcept {
    return MeasureBlock(id, TextArg{text}, size, block);
}

std::int32_t DrawSpriteFontBlock(FontId id, std::int32_t x, std::int32_t y, const char* text, float transparency,
                                 float size, const TextBlock& block) noexcept {
    return DrawBlock(id, x, y, TextArg{text}, transparency, size, block);
}

std::size_t SpriteFontBlockQuads(FontId id, std::int32_t x, std::int32_t y, const char* text, float size,
                                 const TextBlock& block, GlyphQuad* out, std::size_t capacity) noexcept {
    return BlockQuads(id, x, y, TextArg{text}, size, block, out, capacity);
}

TextBounds SpriteFontBlockBounds(FontId id, std::int32_t x, std::int32_t y, const char* text, float size,
                                 const TextBlock& block) noexcept {
    return BlockBounds(id, x, y, TextArg{text}, size, block);
}

std::size_t SpriteFontBlockQuadsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                     const TextBlock& block, GlyphQuad* out, std::size_t capacity) noexcept {
    return BlockQuads(id, x, y, TextArg{utf8, true}, size, block, out, capacity);
}

TextBounds SpriteFontBlockBoundsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                     const TextBlock& block) noexcept {
    return BlockBounds(id, x, y, TextArg{utf8, true}, size, block);
}
