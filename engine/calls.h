// The calls behind the byte and the UTF-8 forms of the public operations:
// one implementation each, told how to walk the text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "measure.h"
#include "sprite_font.h"
#include "walk.h"

namespace sprite_font_detail {

struct GameStyle;
struct StopSink;

// A call's text: bytes, or UTF-8 with the code page that a font without
// glyphs by code point reads it through (CodePageFontDefault: the font's own).
struct TextArg {
    // The byte pointer that WalkOf hands to the walk as unsigned bytes; each call shown in
    // draw.cpp returns early when it is null.
    const char* text;
    bool utf8 = false;
    // WalkOf replaces CodePageFontDefault with the code page from the font's extras; any other
    // value passes through unchanged.
    std::int32_t codePage = CodePageFontDefault;
    bool markup = false;  // UTF-8 only: tags are read, not drawn
};

// Builds the walk for one call. Markup is kept only for UTF-8 text, so a byte TextArg with markup
// set still has its tags drawn as characters.
inline TextWalk WalkOf(const SpriteFont& font, const TextArg& arg) noexcept {
    TextWalk walk{font, reinterpret_cast<const unsigned char*>(arg.text), arg.utf8};
    walk.codePage = arg.codePage == CodePageFontDefault ? CodePageOf(ExtrasOf(font)) : arg.codePage;
    walk.markup = arg.utf8 && arg.markup;
    return walk;
}

// The line calls take an unanchored start point, which they move by the font's anchor factors
// before the layout. A size or transparency equal to the font-default marker is replaced with the
// font's style value.
std::int32_t MeasureLine(FontId id, const TextArg& text, float size, Extent extent) noexcept;
std::int32_t DrawLine(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float transparency,
                      float size) noexcept;
std::int32_t DrawLineGame(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float size,
                          const GameStyle& style) noexcept;
void LineStops(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float size, StopSink& sink) noexcept;
// Fills at most capacity quads into out and returns the count that CollectQuads reports.
std::size_t LineQuads(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float size, GlyphQuad* out,
                      std::size_t capacity) noexcept;
TextBounds LineBounds(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float size) noexcept;

// The block calls lay text out within a TextBlock; they mirror the line calls' split into
// measuring, drawing, stops, quads and bounds.
TextBlockExtent MeasureBlock(FontId id, const TextArg& text, float size, const TextBlock& block) noexcept;
std::int32_t DrawBlock(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float transparency, float size,
                       const TextBlock& block) noexcept;
std::int32_t DrawBlockGame(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float size,
                           const TextBlock& block, const GameStyle& style) noexcept;
void BlockStops(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float size, const TextBlock& block,
                StopSink& sink) noexcept;
std::size_t BlockQuads(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float size,
                       const TextBlock& block, GlyphQuad* out, std::size_t capacity) noexcept;
TextBounds BlockBounds(FontId id, std::int32_t x, std::int32_t y, const TextArg& text, float size,
                       const TextBlock& block) noexcept;

// The path calls place text along a TextPath, starting at offset and aligned by align, and take no
// start point.
float PathTextLength(FontId id, const TextArg& text, float size) noexcept;
std::int32_t DrawPathGame(FontId id, const TextArg& text, const TextPath& path, float offset, TextAlign align,
                          float size, const GameStyle& style) noexcept;
void PathStops(FontId id, const TextArg& text, const TextPath& path, float offset, TextAlign align, float size,
               StopSink& sink) noexcept;
std::int32_t DrawPath(FontId id, const TextArg& text, const TextPath& path, float offset, TextAlign align,
                      float transparency, float size) noexcept;

}  // namespace sprite_font_detail
