// sprite_font_text.h - one shape for every call, and text laid out once.
//
// A call is described once (TextCall: font, text and its encoding, layout,
// optional style, start point) and handed to one operation per verb:
// measure, draw, quads, bounds, caret stops, hit test, selection. Lines,
// blocks and paths take every verb; the older names
// (sprite_font_deprecated.h) are one-line forms over these.
//
// A kept text (CreateSpriteText) decodes its characters, finds each glyph
// (font of the fallback chain, page, rectangle), and keeps pen positions
// with kerning and tabs, line breaks and caret stops. What a frame changes
// (position, rotation, arc, anchors, transparency, tint, reveal, time,
// effects) is applied when it is drawn, from what it keeps; what changes
// the layout (its text, the font or its fallbacks, the block, the size,
// kerning, markup, the code page) lays it out again, once, on the next use.
//
// Memory of a kept text (64-bit): 40 bytes per kept glyph (a character
// with a glyph, room for one per character being taken before the layout),
// 64 bytes per distinct glyph it shows (a glyph of one font for one code
// point), 36 more per distinct glyph taken from a fallback font that sits on
// another baseline or has another line height, 20 more per glyph of a text
// in the bidirectional order (its glyphs as laid out, before the order, for
// measuring), 32 bytes per line, its text and its path's points; what the
// layout did not fill is given back after it. Measured in all (heap bytes
// held after the layout, text included, 10,000 characters of a face font
// as a wrapped block, glibc): Latin 42 bytes a character, Arabic shaped by
// HarfBuzz 63 (bidirectional), CJK of 2,000 distinct ideographs 57; the
// tests hold them at most 48, 72 and 64. Laying out, drawing and every
// other verb (the next caret too) take time linear in the text, however
// long its lines, paragraphs or grapheme clusters (a letter with thousands
// of combining marks), but for a line in the bidirectional order, whose
// glyphs are sorted into it (n log n in the line). Drawing, quads, bounds,
// stops and hit tests allocate nothing. A text whose font was unloaded
// draws nothing.
//
// Threads: calls without a kept text, and ReleaseSpriteFontScratch, on the
// drawing thread (sprite_font.h). Kept texts are made, changed, laid out and
// asked on any thread, any number at once, while the drawing thread draws,
// loads and unloads: CreateSpriteText, SetSpriteTextString,
// SetSpriteTextLayout, SetSpriteTextFont, DestroySpriteText,
// GetSpriteTextLayoutCount, and MeasureSpriteText, GetSpriteTextCaretStops,
// HitTestSpriteText, GetSpriteTextSelection and GetSpriteTextNextCaret of a
// call whose kept is set; one kept text is used by one thread at a time.
// DrawSpriteText, GetSpriteTextQuads and GetSpriteTextBounds place glyphs
// on pages: the drawing thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sprite_font_blocks.h"
#include "sprite_font_code_pages.h"
#include "sprite_font_fonts.h"
#include "sprite_font_game.h"
#include "sprite_font_paths.h"
#include "sprite_font_quads.h"

enum TextLayoutKind : std::uint8_t { TextLayoutLine, TextLayoutBlock, TextLayoutPath };

// What a layout depends on besides the text and its style.
struct SpriteTextLayout {
    TextLayoutKind kind = TextLayoutLine;
    TextBlock block{};  // kind block (its tabWidth serves every kind)
    TextPath path{};    // kind path (a kept text copies its points)
    float pathOffset = 0.0f;
    TextAlign pathAlign = TextAlignLeft;
    // The paragraphs' direction; Auto: the style's (TextStyle::direction),
    // and where that is Auto too, each paragraph's first strong character.
    TextDirection direction = TextDirectionAuto;
};

enum TextEncoding : std::uint8_t {
    TextEncodingUtf8,   // UTF-8 code points (markup and tabs as TextStyle says)
    TextEncodingBytes,  // every byte a glyph slot, as the byte forms draw
};

using SpriteTextHandle = std::uint32_t;  // a kept text (below); 0 names no text

// One call. Without a style the font's stored styles hold, with size and
// transparency below in place of StyleSize and StyleTransparency unless
// they are -1.0 (or NaN); with a style, the style alone. A call on a kept
// text names it (kept) in place of font, text, encoding and layout.
struct TextCall {
    FontId font = 0;
    const char* text = nullptr;
    TextEncoding encoding = TextEncodingUtf8;
    SpriteTextLayout layout{};
    const TextStyle* style = nullptr;
    float size = -1.0f;          // without a style
    float transparency = -1.0f;  // without a style, 0..255
    std::int32_t codePage = CodePageFontDefault;  // without a style (a style has its own)
    std::int32_t x = 0, y = 0;   // lines and blocks: the start point (paths ignore it)
    SpriteTextHandle kept = 0;   // a kept text (below); 0: the font and text above
};

// What measuring finds. Lines: the width and height of the line under its
// rotation and arc; blocks: the block's extent; paths: those of the text as
// one line. length is the pen's travel along the writing (advances and
// kerning, at the size): what a path needs of room.
struct TextExtent {
    std::int32_t width, height, lines;
    float length;
};

TextExtent MeasureSpriteText(const TextCall& call) noexcept;
std::int32_t DrawSpriteText(const TextCall& call) noexcept;  // returns 0
std::size_t GetSpriteTextQuads(const TextCall& call, GlyphQuad* out, std::size_t capacity) noexcept;
TextBounds GetSpriteTextBounds(const TextCall& call) noexcept;
std::size_t GetSpriteTextCaretStops(const TextCall& call, CaretStop* out, std::size_t capacity) noexcept;
std::uint32_t HitTestSpriteText(const TextCall& call, float px, float py) noexcept;
std::size_t GetSpriteTextSelection(const TextCall& call, std::uint32_t from, std::uint32_t to, SelectionQuad* out,
                                   std::size_t capacity) noexcept;

// Where a caret goes from a stop. Left and Right move as a text editor's
// arrow keys do: across a line as it shows, through runs of either
// direction, so that stepping one way from one end of a mixed line reaches
// each of its stops once. Past a line's end (its right in a left-to-right
// paragraph, its left in a right-to-left one) the caret goes on at the next
// line's start, and back before a line's start to the previous line's end;
// an index two lines share (a wrapped line's end and the next one's start)
// is one place. At a direction change, where one index has two stops
// (CaretStop), the place between the two runs takes the index of the run
// of the deeper level: the run embedded in the other. Backward and Forward
// move through the text's order: the nearest stop before or after.
enum TextCaretMove : std::uint8_t { TextCaretLeft, TextCaretRight, TextCaretBackward, TextCaretForward };

// The text index of the caret stop the move reaches from index, which
// should be a stop's (another counts as the stop before it, or the first);
// at the text's end (or start) the index itself. A text without stops
// gives index. Linear in the text, as the other verbs; allocates nothing
// as they do. Threads: as every call (sprite_font.h).
std::uint32_t GetSpriteTextNextCaret(const TextCall& call, std::uint32_t index, TextCaretMove move) noexcept;

// The calls of every layout, right to left and shaped too, allocate nothing
// once a text as long has been laid out (and that text shaped): they reuse
// working memory the engine keeps, at most 16 MB (a call that needed more
// gives it back when it ends), and the caches of shaped texts and lines
// (sprite_font_shaper.h). This frees all of it; the next calls grow it again.
void ReleaseSpriteFontScratch() noexcept;

// ---------------------------------------------------------------------------
// Kept texts. Handles are never 0 and never reused while the process runs;
// a destroyed or unknown handle does nothing and gives 0.

// A kept UTF-8 text; 0 when the font is unknown, the text null or memory short.
SpriteTextHandle CreateSpriteText(FontId font, const char* utf8, const SpriteTextLayout& layout) noexcept;
// New text, layout or font for a kept text: laid out again on its next use.
// Return 1, or 0 for an unknown handle or a null text.
std::int32_t SetSpriteTextString(SpriteTextHandle text, const char* utf8) noexcept;
std::int32_t SetSpriteTextLayout(SpriteTextHandle text, const SpriteTextLayout& layout) noexcept;
std::int32_t SetSpriteTextFont(SpriteTextHandle text, FontId font) noexcept;
void DestroySpriteText(SpriteTextHandle text) noexcept;

// A kept text takes every verb above: a TextCall whose kept names it, with
// the start point, style (or the font's stored styles, size, transparency
// and code page) in the call, gives exactly what the same call on its
// text and layout gives. An unknown handle gives what an unknown font does.
// How many times the kept text was laid out (for tests and benchmarks).
std::uint32_t GetSpriteTextLayoutCount(SpriteTextHandle text) noexcept;
