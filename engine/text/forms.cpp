// Every older public name of measuring, drawing and querying text, each a
// one-line form over the one call shape (sprite_font_text.h).
#include <cstddef>
#include <cstdint>

#include "sprite_font.h"
#include "verbs.h"

namespace {

constexpr TextEncoding kBytes = TextEncodingBytes;
constexpr TextEncoding kUtf8 = TextEncodingUtf8;

SpriteTextLayout LineLayout() noexcept { return SpriteTextLayout{}; }

SpriteTextLayout BlockLayout(const TextBlock& block) noexcept {
    SpriteTextLayout layout;
    layout.kind = TextLayoutBlock;
    layout.block = block;
    return layout;
}

SpriteTextLayout PathLayout(const TextPath& path, float offset, TextAlign align) noexcept {
    SpriteTextLayout layout;
    layout.kind = TextLayoutPath;
    layout.path = path;
    layout.pathOffset = offset;
    layout.pathAlign = align;
    return layout;
}

// A call without a style: the font's stored styles, size and transparency as given.
TextCall Plain(FontId id, const char* text, TextEncoding encoding, const SpriteTextLayout& layout, float size,
               float transparency = -1.0f, std::int32_t x = 0, std::int32_t y = 0,
               std::int32_t codePage = CodePageFontDefault) noexcept {
    TextCall call;
    call.font = id;
    call.text = text;
    call.encoding = encoding;
    call.layout = layout;
    call.size = size;
    call.transparency = transparency;
    call.codePage = codePage;
    call.x = x;
    call.y = y;
    return call;
}

TextCall Styled(FontId id, const char* utf8, const SpriteTextLayout& layout, const TextStyle& style,
                std::int32_t x = 0, std::int32_t y = 0) noexcept {
    TextCall call = Plain(id, utf8, kUtf8, layout, -1.0f, -1.0f, x, y);
    call.style = &style;
    return call;
}

// The older forms' plain byte line, measured without resolving a whole
// call where the font kerns nothing: short lines are what games measure most.
bool MeasurePlain(FontId id, const char* text, float size, sprite_font_detail::LineMeasure* out) noexcept {
    using namespace sprite_font_detail;
    const SpriteFont* font = GetSpriteFont(id);
    if (font == nullptr || text == nullptr) return false;
    const FontExtras& extras = ExtrasOf(*font);
    if (!extras.kerningOff && HasKerning(*font)) return false;
    ClearFailure();
    *out = MeasureBytes(*font, reinterpret_cast<const unsigned char*>(text), UsesFontDefault(size) ? font->StyleSize : size,
                        font->StyleRotation, font->StyleArc);
    return true;
}

}  // namespace

// One line.
std::int32_t SpriteFontTextWidth(FontId id, const char* text, float size) noexcept {
    if (sprite_font_detail::LineMeasure m; MeasurePlain(id, text, size, &m)) return m.width;
    return MeasureTextCall(Plain(id, text, kBytes, LineLayout(), size)).width;
}
std::int32_t SpriteFontTextHeight(FontId id, const char* text, float size) noexcept {
    if (sprite_font_detail::LineMeasure m; MeasurePlain(id, text, size, &m)) return m.height;
    return MeasureTextCall(Plain(id, text, kBytes, LineLayout(), size)).height;
}
std::int32_t DrawSpriteFontText(FontId id, std::int32_t x, std::int32_t y, const char* text, float transparency,
                                float size) noexcept {
    return DrawTextCall(Plain(id, text, kBytes, LineLayout(), size, transparency, x, y));
}
std::int32_t SpriteFontTextWidthUtf8(FontId id, const char* utf8, float size, std::int32_t codePage) noexcept {
    return MeasureTextCall(Plain(id, utf8, kUtf8, LineLayout(), size, -1.0f, 0, 0, codePage)).width;
}
std::int32_t SpriteFontTextHeightUtf8(FontId id, const char* utf8, float size, std::int32_t codePage) noexcept {
    return MeasureTextCall(Plain(id, utf8, kUtf8, LineLayout(), size, -1.0f, 0, 0, codePage)).height;
}
std::int32_t DrawSpriteFontTextUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float transparency,
                                    float size, std::int32_t codePage) noexcept {
    return DrawTextCall(Plain(id, utf8, kUtf8, LineLayout(), size, transparency, x, y, codePage));
}

// Blocks.
TextBlockExtent SpriteFontMeasureBlock(FontId id, const char* text, float size, const TextBlock& block) noexcept {
    const TextExtent e = MeasureTextCall(Plain(id, text, kBytes, BlockLayout(block), size));
    return TextBlockExtent{e.width, e.height, e.lines};
}
std::int32_t DrawSpriteFontBlock(FontId id, std::int32_t x, std::int32_t y, const char* text, float transparency,
                                 float size, const TextBlock& block) noexcept {
    return DrawTextCall(Plain(id, text, kBytes, BlockLayout(block), size, transparency, x, y));
}
TextBlockExtent SpriteFontMeasureBlockUtf8(FontId id, const char* utf8, float size, const TextBlock& block,
                                           std::int32_t codePage) noexcept {
    const TextExtent e = MeasureTextCall(Plain(id, utf8, kUtf8, BlockLayout(block), size, -1.0f, 0, 0, codePage));
    return TextBlockExtent{e.width, e.height, e.lines};
}
std::int32_t DrawSpriteFontBlockUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float transparency,
                                     float size, const TextBlock& block, std::int32_t codePage) noexcept {
    return DrawTextCall(Plain(id, utf8, kUtf8, BlockLayout(block), size, transparency, x, y, codePage));
}

// Quads and bounds.
std::size_t SpriteFontTextQuads(FontId id, std::int32_t x, std::int32_t y, const char* text, float size,
                                GlyphQuad* out, std::size_t capacity) noexcept {
    return TextCallQuads(Plain(id, text, kBytes, LineLayout(), size, -1.0f, x, y), out, capacity);
}
TextBounds SpriteFontTextBounds(FontId id, std::int32_t x, std::int32_t y, const char* text, float size) noexcept {
    return TextCallBounds(Plain(id, text, kBytes, LineLayout(), size, -1.0f, x, y));
}
std::size_t SpriteFontBlockQuads(FontId id, std::int32_t x, std::int32_t y, const char* text, float size,
                                 const TextBlock& block, GlyphQuad* out, std::size_t capacity) noexcept {
    return TextCallQuads(Plain(id, text, kBytes, BlockLayout(block), size, -1.0f, x, y), out, capacity);
}
TextBounds SpriteFontBlockBounds(FontId id, std::int32_t x, std::int32_t y, const char* text, float size,
                                 const TextBlock& block) noexcept {
    return TextCallBounds(Plain(id, text, kBytes, BlockLayout(block), size, -1.0f, x, y));
}
std::size_t SpriteFontTextQuadsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                    GlyphQuad* out, std::size_t capacity) noexcept {
    return TextCallQuads(Plain(id, utf8, kUtf8, LineLayout(), size, -1.0f, x, y), out, capacity);
}
TextBounds SpriteFontTextBoundsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size) noexcept {
    return TextCallBounds(Plain(id, utf8, kUtf8, LineLayout(), size, -1.0f, x, y));
}
std::size_t SpriteFontBlockQuadsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                     const TextBlock& block, GlyphQuad* out, std::size_t capacity) noexcept {
    return TextCallQuads(Plain(id, utf8, kUtf8, BlockLayout(block), size, -1.0f, x, y), out, capacity);
}
TextBounds SpriteFontBlockBoundsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                     const TextBlock& block) noexcept {
    return TextCallBounds(Plain(id, utf8, kUtf8, BlockLayout(block), size, -1.0f, x, y));
}

// Paths.
float TextPathLength(const TextPath& path) noexcept {
    sprite_font_detail::path::PathWalk walk(path);
    return static_cast<float>(walk.PathLength());
}
float SpriteFontTextPathLength(FontId id, const char* text, float size) noexcept {
    return MeasureTextCall(Plain(id, text, kBytes, LineLayout(), size)).length;
}
std::int32_t DrawSpriteFontTextOnPath(FontId id, const char* text, const TextPath& path, float offset,
                                      TextAlign align, float transparency, float size) noexcept {
    return DrawTextCall(Plain(id, text, kBytes, PathLayout(path, offset, align), size, transparency));
}
std::int32_t DrawSpriteFontTextOnPathUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                          TextAlign align, float transparency, float size,
                                          std::int32_t codePage) noexcept {
    return DrawTextCall(Plain(id, utf8, kUtf8, PathLayout(path, offset, align), size, transparency, 0, 0, codePage));
}

// Game text: styled drawing.
std::int32_t DrawSpriteFontTextStyledUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                          const TextStyle& style) noexcept {
    return DrawTextCall(Styled(id, utf8, LineLayout(), style, x, y));
}
std::int32_t DrawSpriteFontBlockStyledUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                           const TextBlock& block, const TextStyle& style) noexcept {
    return DrawTextCall(Styled(id, utf8, BlockLayout(block), style, x, y));
}
std::int32_t DrawSpriteFontPathStyledUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                          TextAlign align, const TextStyle& style) noexcept {
    return DrawTextCall(Styled(id, utf8, PathLayout(path, offset, align), style));
}

// Game text: caret stops.
std::size_t SpriteFontCaretStopsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                     CaretStop* out, std::size_t capacity) noexcept {
    return TextCallCaretStops(Plain(id, utf8, kUtf8, LineLayout(), size, -1.0f, x, y), out, capacity);
}
std::size_t SpriteFontBlockCaretStopsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                          const TextBlock& block, CaretStop* out, std::size_t capacity) noexcept {
    return TextCallCaretStops(Plain(id, utf8, kUtf8, BlockLayout(block), size, -1.0f, x, y), out, capacity);
}
std::size_t SpriteFontPathCaretStopsUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                         TextAlign align, float size, CaretStop* out, std::size_t capacity) noexcept {
    return TextCallCaretStops(Plain(id, utf8, kUtf8, PathLayout(path, offset, align), size), out, capacity);
}
std::size_t SpriteFontCaretStopsStyledUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                           const TextStyle& style, CaretStop* out, std::size_t capacity) noexcept {
    return TextCallCaretStops(Styled(id, utf8, LineLayout(), style, x, y), out, capacity);
}
std::size_t SpriteFontBlockCaretStopsStyledUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                                const TextBlock& block, const TextStyle& style, CaretStop* out,
                                                std::size_t capacity) noexcept {
    return TextCallCaretStops(Styled(id, utf8, BlockLayout(block), style, x, y), out, capacity);
}
std::size_t SpriteFontPathCaretStopsStyledUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                               TextAlign align, const TextStyle& style, CaretStop* out,
                                               std::size_t capacity) noexcept {
    return TextCallCaretStops(Styled(id, utf8, PathLayout(path, offset, align), style), out, capacity);
}

// Game text: hit tests and selections.
std::uint32_t SpriteFontHitTestUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size, float px,
                                    float py) noexcept {
    return TextCallHitTest(Plain(id, utf8, kUtf8, LineLayout(), size, -1.0f, x, y), px, py);
}
std::uint32_t SpriteFontBlockHitTestUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                         const TextBlock& block, float px, float py) noexcept {
    return TextCallHitTest(Plain(id, utf8, kUtf8, BlockLayout(block), size, -1.0f, x, y), px, py);
}
std::uint32_t SpriteFontPathHitTestUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                        TextAlign align, float size, float px, float py) noexcept {
    return TextCallHitTest(Plain(id, utf8, kUtf8, PathLayout(path, offset, align), size), px, py);
}
std::size_t SpriteFontSelectionQuadsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                         std::uint32_t from, std::uint32_t to, SelectionQuad* out,
                                         std::size_t capacity) noexcept {
    return TextCallSelection(Plain(id, utf8, kUtf8, LineLayout(), size, -1.0f, x, y), from, to, out, capacity);
}
std::size_t SpriteFontBlockSelectionQuadsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                              float size, const TextBlock& block, std::uint32_t from,
                                              std::uint32_t to, SelectionQuad* out, std::size_t capacity) noexcept {
    return TextCallSelection(Plain(id, utf8, kUtf8, BlockLayout(block), size, -1.0f, x, y), from, to, out, capacity);
}
std::size_t SpriteFontPathSelectionQuadsUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                             TextAlign align, float size, std::uint32_t from, std::uint32_t to,
                                             SelectionQuad* out, std::size_t capacity) noexcept {
    return TextCallSelection(Plain(id, utf8, kUtf8, PathLayout(path, offset, align), size), from, to, out, capacity);
}
std::uint32_t SpriteFontNearestCaretStop(const CaretStop* stops, std::size_t count, float px, float py) noexcept {
    using namespace sprite_font_detail;
    if (stops == nullptr || count == 0) return 0;
    struct Given {
        const CaretStop* stops;
        std::size_t count;
        static void Go(const void* self, AnyEmitter& out, std::int32_t, std::int32_t) noexcept {
            const auto& given = *static_cast<const Given*>(self);
            for (std::size_t i = 0; i < given.count; ++i) {
                const CaretStop& c = given.stops[i];
                out.Stop(StopPoint{c.textIndex, c.x0, c.y0, c.x1, c.y1, false});
            }
        }
    };
    const Given given{stops, count};
    return RunHit(Run{&Given::Go, &given, 0, 0}, false, px, py);
}

// The per-glyph way's one call of its own.
std::int32_t SetSprite3DSourceRect(SpriteHandle sprite3D, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height) noexcept {
    using namespace sprite_font_detail;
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
