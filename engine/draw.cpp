// One line of text: the straight and the turned layout, drawn through the
// font's one 3D sprite or reported as quads and bounds.
#include <bit>
#include <cstdint>

#include "emit.h"
#include "font_extras.h"
#include "measure.h"
#include "numbers.h"
#include "route.h"
#include "walk.h"

namespace sprite_font_detail {

namespace {

struct LineStart {
    std::int32_t x, y;  // start point after anchoring
    float size;
};

template <typename Emitter>
void StraightLine(const SpriteFont& font, const unsigned char* text, const LineStart& start, Emitter& out) noexcept {
    out.SetTurn(0.0f);  // once per call, even for no glyph
    const UprightFrame frame = UprightFrameOf(font, start.x, start.y, start.size);
    const float maxLength = font.StyleMaxLength;
    WalkState state;
    if (IsPlusZero(maxLength)) {
        Walk(font, Spacing{start.size}, text, nullptr, state,
             [&](const GlyphSlot& glyph, const unsigned char* at, float penX) {
                 out.Glyph(PlaceUpright(frame, glyph, *at, penX));
                 return true;
             });
        return;
    }
    Walk(font, Spacing{start.size}, text, nullptr, state, [&](const GlyphSlot& glyph, const unsigned char* at, float penX) {
        PlacedGlyph placed;
        if (!PlaceUprightCut(frame, glyph, *at, penX, maxLength, &placed)) return false;
        out.Glyph(placed);
        return true;
    });
}

template <typename Emitter>
void TurnedLine(const SpriteFont& font, const unsigned char* text, const LineStart& start, float angle, float arcRad,
                Emitter& out) noexcept {
    const float size = start.size;
    const TurnedFrame frame = TurnedFrameOf(font, size);
    float penX = 0.0f;
    float penY = 0.0f;
    // One cosine and sine pair serves the pen's move after a glyph and the
    // offset of the next, and is taken again only when the angle changes.
    float c = Cos(angle);
    float s = Sin(angle);
    ForEachGlyph(font, text, nullptr, [&](const GlyphSlot& glyph, const unsigned char* at) {
        PlacedGlyph placed =
            PlaceTurned(frame, glyph, *at, ToFloat(start.x) + penX, ToFloat(start.y) + penY, c, s);
        placed.turned = true;
        placed.degrees = RadToDeg(angle);
        out.Glyph(placed);

        // The drawn arc turns by arcRad per lineHeight travelled (measurement
        // turns per degree of arc and advance instead); a glyph without a
        // line height does not turn it.
        const float advance = ToFloat(glyph.advance);
        if (glyph.lineHeight != 0) {
            const float turned = angle + ((arcRad * advance) * size) / ToFloat(glyph.lineHeight);
            if (std::bit_cast<std::uint32_t>(turned) != std::bit_cast<std::uint32_t>(angle)) {
                angle = turned;
                c = Cos(angle);
                s = Sin(angle);
            }
        }
        const float along = advance * size;
        penX = penX + along * c;
        penY = penY + along * s;
        return true;
    });
}

// One line from an anchored start point at a resolved size, in the straight
// or the turned layout as the font's rotation and arc choose.
template <typename Emitter>
void LineLayout(const SpriteFont& font, std::int32_t x, std::int32_t y, const char* text, float size,
                Emitter& out) noexcept {
    const float angle = DegToRad(font.StyleRotation);
    const float arcRad = DegToRad(font.StyleArc);
    const LineStart start{x, y, size};
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (IsPlusZero(angle) && IsPlusZero(arcRad)) {
        StraightLine(font, bytes, start, out);
    } else {
        TurnedLine(font, bytes, start, angle, arcRad, out);
    }
}

// Moves the start point by the font's anchor factors against the measured
// extent of the text at this size.
void AnchorStart(const SpriteFont& font, const char* text, float size, std::int32_t* x, std::int32_t* y) noexcept {
    if (!IsPlusZero(font.StyleAlignX)) {
        const float width = ToFloat(MeasureText(font, text, size, Extent::Width));
        *x = RoundToInt32(ToFloat(*x) - width * font.StyleAlignX);
    }
    if (!IsPlusZero(font.StyleAlignY)) {
        const float height = ToFloat(MeasureText(font, text, size, Extent::Height));
        *y = RoundToInt32(ToFloat(*y) - height * font.StyleAlignY);
    }
}

// The font for a query, with size resolved and the start point anchored.
const SpriteFont* PrepareLine(FontId id, const char* text, float* size, std::int32_t* x, std::int32_t* y) noexcept {
    const SpriteFont* font = GetSpriteFont(id);
    if (font == nullptr || text == nullptr) return nullptr;
    if (UsesFontDefault(*size)) *size = font->StyleSize;
    AnchorStart(*font, text, *size, x, y);
    return font;
}

}  // namespace

}  // namespace sprite_font_detail

using namespace sprite_font_detail;

std::int32_t DrawSpriteFontText(FontId id, std::int32_t x, std::int32_t y, const char* text,
                                float transparency, float size) noexcept {
    const SpriteFont* font = GetSpriteFont(id);
    if (font == nullptr || text == nullptr) return 0;
    SpritePlatform* platform = GetSpritePlatform();
    if (platform == nullptr || font->sprite3D == 0) return 0;  // nothing to show it through
    if (UsesFontDefault(transparency)) transparency = ToFloat(font->StyleTransparency);
    if (UsesFontDefault(size)) size = font->StyleSize;
    AnchorStart(*font, text, size, &x, &y);
    DrawWith(*platform, *font, RoundToInt32(transparency), [&](auto& out) { LineLayout(*font, x, y, text, size, out); });
    return 0;
}

std::size_t SpriteFontTextQuads(FontId id, std::int32_t x, std::int32_t y, const char* text, float size,
                                GlyphQuad* out, std::size_t capacity) noexcept {
    const SpriteFont* font = PrepareLine(id, text, &size, &x, &y);
    if (font == nullptr) return 0;
    return CollectQuads(*font, out, capacity, [&](auto& emitter) { LineLayout(*font, x, y, text, size, emitter); });
}

TextBounds SpriteFontTextBounds(FontId id, std::int32_t x, std::int32_t y, const char* text, float size) noexcept {
    const SpriteFont* font = PrepareLine(id, text, &size, &x, &y);
    if (font == nullptr) return TextBounds{0.0f, 0.0f, 0.0f, 0.0f};
    return CollectBounds([&](auto& emitter) { LineLayout(*font, x, y, text, size, emitter); });
}

std::int32_t SetSprite3DSourceRect(SpriteHandle sprite3D, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height) noexcept {
    SpritePlatform* platform = GetSpritePlatform();
    std::int32_t textureWidth = 0;
    std::int32_t textureHeight = 0;
    if (platform == nullptr || !platform->Sprite3DTextureSize(sprite3D, &textureWidth, &textureHeight)) return 0;
    if (textureWidth <= 0 || textureHeight <= 0) return 0;  // no texture to measure texels against
    float uv[8];
    SourceRectUv(x, y, width, height, textureWidth, textureHeight, uv);
    platform->SetSprite3DTexCoords(sprite3D, uv);
    return 0;
}
