// sprite_font_blocks.h - blocks of text: several lines, wrapped, aligned,
// kerned, with a line limit and an ellipsis.
//
// The layout rules (lines, widths, wrapping, alignment, justification,
// kerning, the ellipsis, styles, the extent and bad input) are in
// docs/block-layout.md. In short: a line feed starts a line; lines stand
// lineAdvance = the font's line height x lineSpacing x size apart; spaces
// at a paragraph's end hang; StyleAlignX/Y anchor the whole block, a
// StyleRotation turns it about (x, y); StyleArc and StyleMaxLength do not
// apply. Each byte is walked a small fixed number of times; left-to-right
// text without a shaper allocates nothing, and right-to-left or shaped text
// only the working memory sprite_font.h describes (kept between calls).
//
// Threads: the drawing thread (sprite_font.h).
#pragma once

#include <cstdint>

#include "sprite_font_code_pages.h"
#include "sprite_font_fonts.h"

// Start and End are the sides a paragraph's writing begins and ends on:
// left and right for left-to-right paragraphs, right and left for
// right-to-left ones (UTF-8 text; byte text is always left to right).
enum TextAlign : std::int32_t {
    TextAlignLeft,
    TextAlignCenter,
    TextAlignRight,
    TextAlignJustify,
    TextAlignStart,
    TextAlignEnd,
};

// The direction of a paragraph's writing (UTF-8 text): Auto takes it from
// the paragraph's first strong character (a letter of a script written left
// to right, or of Hebrew, Arabic and the other right-to-left scripts;
// isolates are looked past), left to right without one. Characters are
// shown in Unicode's bidirectional order either way.
//
// Ttb sets lines and blocks in columns, top to bottom (paths take it as
// Ltr): a line is turned 90° clockwise as a whole, so Latin and the other
// scripts written sideways in columns lie on their side, while the
// characters Unicode stands upright in vertical text (Vertical_Orientation
// U and Tu: ideographs, kana, Hangul, most symbols) are turned back upright,
// centred across the column, each taking the font's em (its line height
// where it has none) down the column. Characters whose shape changes in
// vertical text (Tu and Tr: 、。「」ー and their like) take the font's
// presentation form for vertical text (U+FE10-U+FE19, U+FE30-U+FE48) where
// it has one. A block's lines are its columns, each at most wrapWidth
// long, set from right to left. (x, y) is the top left of the columns'
// extent, as of a line's or block's box (the anchors move it by that
// extent: alignX 1 puts its right edge at x); the measured width is the
// columns' width and the height their length; caret stops cross the column
// and hit tests find them along it; the paragraphs read left to right.
enum TextDirection : std::uint8_t { TextDirectionAuto, TextDirectionLtr, TextDirectionRtl, TextDirectionTtb };

struct TextBlock {
    std::int32_t wrapWidth = 0;  // pixels; lines longer than this break; 0 (or less) never wraps
    TextAlign align = TextAlignStart;  // a value outside TextAlign is left
    float lineSpacing = 1.0f;    // factor of the font's line height between baselines; NaN or infinite is 1.0
    std::int32_t maxLines = 0;   // 0 (or less): no limit; else later lines give way to an ellipsis
    bool kerning = true;         // add the font's kerning pairs between glyphs
    // UTF-8 text: a tab (where the font has no glyph for it) moves the pen to
    // the next multiple of this many of the font's spaces from the line's
    // start; 0 or less: tabs take no room. Lines and paths use it too.
    std::int32_t tabWidth = 4;
};

// width: the widest line, at least wrapWidth when wrapping and not left
// aligned, never negative; height: (lines - 1) x lineAdvance + line height x
// size; lines: the number drawn. Whole pixels, rounded half to even.
struct TextBlockExtent {
    std::int32_t width, height, lines;
};

// A block is measured and drawn with MeasureSpriteText and DrawSpriteText
// (sprite_font_text.h) of a block layout: its first line at the call's
// (x, y), placed as a line is placed there. A null text or an id naming no
// font measures {0, 0, 0} and draws nothing; no platform or 3D sprite is
// needed to measure. UTF-8 blocks are walked by code point as UTF-8 lines
// are (glyphs by code point, else the code page; fallback fonts; the
// missing-character glyph). Wrapped lines break where Unicode's
// line-breaking rules (UAX #14, Unicode 15) allow: between ideographs,
// never before closing punctuation or small kana, never after an opening
// bracket; else, when a word fits nowhere, between two glyphs. Spaces of
// every kind hang at a line's end. A justified line with ideographs shares
// its room out equally between its spaces and the boundaries beside its
// ideographs (docs/block-layout.md lists them); one with neither spreads it
// between its glyphs.
