// sprite_font_game.h - text for games: a style passed with each call,
// colour and effect tags, a typewriter reveal, per-glyph effects, carets,
// hit tests and selections, on straight, turned and arc-bent lines, blocks
// and paths alike.
//
// Markup (TextStyle::markup, UTF-8 text only; off by default, so brackets
// draw as they always did):
//   [color=#RRGGBB]...[/color]    tint, multiplied with the style's tint
//   [color=#RRGGBBAA]...[/color]  the same with a transparency factor AA/255
//   [alpha=N]...[/alpha]          transparency factor N/255 (N 0..999; past 255 is 255)
//   [wave]...[/wave]              moves each glyph across its baseline by 3 x size
//                                 pixels, sin(2 pi (time - 0.125 k)) with k the
//                                 characters before it (GlyphEffect::order): a
//                                 period of 1 s
//   [shake]...[/shake]            moves each glyph by up to 1.5 x size pixels each
//                                 way, a new offset 15 times a second, taken from the
//                                 glyph's text index and the time (no randomness)
//   [pulse]...[/pulse]            scales each glyph about its centre by
//                                 1 + 0.15 sin(2 pi time / 0.8 s)
//   [u]...[/u]                    underline (TextStyle::underline for a stretch of text)
//   [s]...[/s]                    strikethrough (TextStyle::strikethrough likewise)
//   [[                            one '[' (its character is both bytes)
//   [icon=name]                   the glyph a glyph source of the font or of one of
//                                 its fallbacks knows by name (an icon set,
//                                 sprite_font_icons.h): one glyph and one grapheme
//                                 standing for the tag's bytes, measured, stepped
//                                 over by carets and revealed whole; a fallback's
//                                 is drawn at its scale with its line's top on the
//                                 line's top. A name none knows draws nothing and
//                                 takes no room. Names are 1 to 64 bytes, no space,
//                                 control or bracket.
// Tags nest (the innermost colour and alpha count; 16 deep, deeper tags
// change nothing but still close); a closing tag with none open does
// nothing. Anything else in brackets - an unknown, malformed or unended
// tag, a colour without six or eight hex digits - is text and draws as
// such. Tags but icons take no room: measuring, wrapping, alignment, anchoring and
// caret stops step over them; every glyph's text index still counts bytes
// of the text as given. Effects are a function of the style's time alone,
// so a frame drawn twice at one time is drawn the same.
//
// Underline and strikethrough: every glyph under one (spaces and tabs too,
// so a bar runs on across words; a cluster's marks stand on their base's)
// draws one more quad, in the same draw call: a bar from its pen to pen +
// advance at the call's size, centred the font's underlinePosition or
// strikePosition below the baseline and its thickness tall, at least a
// pixel (SpriteFontMetrics), in the glyph's own frame, so it turns with
// lines, arcs, blocks and paths, takes the glyph's tint and transparency
// and moves with its effects. Its texels are one texel in the middle of the
// font's own '_' (else '-', else U+2588), so a font with none of them draws
// no bars. Bars are drawn only: measuring, caret stops, hit tests, glyph
// quads and bounds leave them out.
//
// Threads: the drawing thread (sprite_font.h); HitTestCaretStops,
// which reads only its stops, any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sprite_font_blocks.h"
#include "sprite_font_code_pages.h"
#include "sprite_font_fonts.h"
#include "sprite_font_paths.h"

// One glyph as an effect callback sees it, before it is drawn. The callback
// may change the last six fields; the quad it sees is the glyph as laid out
// (tags' effects not yet applied).
struct GlyphEffect {
    std::uint32_t textIndex;  // byte offset of its character in the text
    char32_t codePoint;
    std::uint32_t order;      // characters before it in the text (tags are none, "[[" is one)
    float x[4], y[4];         // corners: top-left, top-right, bottom-left, bottom-right
    float time;               // TextStyle::time
    float offsetX, offsetY;   // move in screen pixels; tags' moves already in
    float scale;              // about the quad's centre; 0 hides the glyph
    float degrees;            // turn about the quad's centre, clockwise, added to the glyph's own
    std::uint32_t color;      // 0xBBGGRR: the style's tint times the markup's
    union {
        float transparency;   // 0..255: the style's transparency times the markup's factor
        [[deprecated("use transparency")]] float alpha;
    };
};
// NaN or infinite results count as no change (offset 0, scale 1, turn 0,
// transparency as it was); a negative scale counts as 0; transparency is
// clamped to 0..255.
using GlyphEffectFunction = void (*)(GlyphEffect& glyph, void* user);

// The reveal count that shows every character.
inline constexpr std::int32_t RevealAll = 0x7FFFFFFF;

// The whole style of one call. The font's stored styles (SetSpriteFontStyle,
// SetSpriteFontColor, SetSpriteFontKerning) play no part, but for size and
// transparency at -1.0; no call writes them. Size and transparency mean
// what they mean in the calls without a style.
struct TextStyle {
    float size = 1.0f;           // -1.0 or NaN: the font's StyleSize
    float rotation = 0.0f;       // degrees (lines, blocks)
    float arc = 0.0f;            // degrees per line height travelled (lines)
    float alignX = 0.0f;         // anchor factors against the measured extent (lines, blocks)
    float alignY = 0.0f;
    float maxLength = 0.0f;      // pixels; cuts a straight line; 0: no limit
    std::uint32_t tint = 0xFFFFFF;     // 0xBBGGRR
    float transparency = 255.0f; // 0..255 (clamped); -1.0 or NaN: the font's StyleTransparency
    bool kerning = true;         // blocks also need TextBlock::kerning
    bool markup = false;         // read tags (see above)
    // The characters that draw: the first reveal characters of the text
    // (every UTF-8 character counts, spaces and line feeds included; tags
    // do not, "[[" is one; a block's ellipsis draws with the character
    // before it). The layout is that of the whole text. RevealAll, or any
    // count past the text, shows all; 0 or a negative count shows none.
    std::int32_t reveal = RevealAll;
    GlyphEffectFunction effect = nullptr;  // called per glyph that draws; null: none
    void* user = nullptr;                  // handed to effect
    float time = 0.0f;                     // seconds, for effects and effect tags; NaN or infinite is 0
    std::int32_t codePage = CodePageFontDefault;  // for fonts without glyphs by code point
    // The paragraphs' direction, unless the layout (SpriteTextLayout) names one.
    TextDirection direction = TextDirectionAuto;
    // Bars under or through every glyph (see "Underline and strikethrough" above).
    bool underline = false;
    bool strikethrough = false;
};

// A call with a style (TextCall::style) draws with it alone, as a call
// without one draws with the font's stored styles. A null text, an unknown
// id, no platform or no 3D sprite draw nothing.

// A caret position: the segment where a caret before the character at
// textIndex stands, from the bottom of its line (x0, y0) to the top
// (x1, y1), turned with the text. The top is the line's top (a path's: its
// baseline's distance above the path); the bottom one line height below it.
struct CaretStop {
    std::uint32_t textIndex;
    float x0, y0, x1, y1;
};

// GetSpriteTextCaretStops (sprite_font_text.h) fills out (at most capacity)
// with the caret stops of the text as DrawSpriteText lays it out, in text order, and
// returns how many there are (capacity 0: the count). One stop per
// grapheme cluster (a letter with its marks, an Indic conjunct, an emoji
// sequence: Unicode's extended grapheme clusters) that has a glyph (spaces
// and glyphs of fallback fonts and the missing-character glyph included;
// characters skipped by drawing have none), then one after the last
// character of each line, whose index is the byte after it (the text's
// length on its last line). A ligature (a shaper's glyph for several
// clusters, as "fi", or lam-alef from the font's presentation forms) has a
// stop per cluster it stands for, its advance shared evenly among them.
// In text of both directions a stop stands at the edge of the character
// before its index (where a caret stands after typing it: the right edge
// of a left-to-right character, the left edge of a right-to-left one; a
// line's first index at the edge of the character after it); where the
// character after the index shows elsewhere (at a change of direction), the
// index has a second stop, after the first, at that character's edge. So
// every edge of every cluster has a stop, and a click there finds the index
// of the character it is on. A line cut by a length limit or an open path's
// end has stops only where glyphs stand. A null text or an unknown id gives 0.

// HitTestSpriteText: the text index of the caret stop nearest the point (px, py), measured to
// each stop's segment: a click on a character's left half gives its index,
// on its right half the next one's (of two stops at one place, the one of
// the character clicked); beside a line, its start or end;
// between a block's lines, the nearer line. A block chooses the line first:
// the one whose band (from its stops' bottom to their top, across the
// writing, turned with the block) holds the point, else the nearest band;
// then the stop nearest along that line. A text without stops, or a NaN
// point, gives the first stop's index (0 without stops).

// With a style, the stops of the layout its draw makes (with markup on,
// tags take no room and have no stops; reveal, tint and effects do not
// move stops).

// The hit test over stops already had (from any of the calls above): the
// text index of the stop nearest the point, as HitTestSpriteText finds
// it; 0 for no stops. The stops tell no line ends, so over a block's stops
// it measures to each segment alone, without choosing the line first.
std::uint32_t HitTestCaretStops(const CaretStop* stops, std::size_t count, float px, float py) noexcept;

// A highlight's quad: corners top-left, top-right, bottom-left,
// bottom-right before the turn, from one caret stop to the next.
struct SelectionQuad {
    std::uint32_t textIndex;  // the character it covers
    float x[4], y[4];
};

// GetSpriteTextSelection: the quads that cover the characters whose index lies in [from, to) (the
// two may come in either order; indices past the end or inside a character
// simply bound the range), one per character with a stop, in text order,
// each from its caret stop to the next stop on its line. Returns the count;
// capacity 0 asks for it.
