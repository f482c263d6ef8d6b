// sprite_font.h - a bitmap sprite-font engine. Include this one header.
//
// What it does
//   - loads packed fonts (a PNG atlas and glyph records) from memory and
//     keeps them in a registry under small ids (0..65535) or handles;
//   - seven style parameters per font (transparency, size, rotation, arc,
//     horizontal and vertical anchoring, length limit), a tint, kerning;
//   - measures and draws one line of text through the font's one 3D sprite:
//     straight, cut at a length, rotated, bent along an arc, scaled, faded,
//     tinted;
//   - sets blocks of text on top of that: line breaks, word wrap, alignment,
//     justification, kerning, a line limit with an ellipsis;
//   - sets text along circles, polylines and Bézier curves;
//   - reports where every glyph lands without drawing;
//   - distance-field fonts, sharp where the platform draws fields, with
//     outline and shadow;
//   - fonts of code points: UTF-8 text of every script, several atlas
//     pages, fallback fonts, a missing-character glyph, line breaking by
//     Unicode's rules in UTF-8 blocks;
//   - game text: a style per call, colour and effect tags, a typewriter
//     reveal, per-glyph effects, caret stops, hit tests and selections on
//     every layout;
//   - kept texts, laid out once and drawn every frame from what they keep;
//   - tabs in UTF-8 text move to the next tab stop (TextBlock::tabWidth);
//   - right-to-left and mixed text in UTF-8: Unicode's bidirectional order
//     per paragraph (TextDirection), caret stops and selections in it;
//     a grapheme cluster (a base and its marks) is one caret step and
//     reveals whole;
//   - vertical text: lines and blocks set in columns from the right
//     (TextDirectionTtb), ideographs and kana upright, Latin on its side;
//   - shaping through a shaper the game installs (sprite_font_shaper.h;
//     SpriteFont::shaping is one): positional forms, ligatures, marks placed
//     on their base; without one, each character is one glyph and Arabic
//     letters take the font's presentation forms where it has them;
//   - glyphs made at run time from a face (SpriteFont::face), rasterised
//     and placed on pages when first shown, or from a source of the game's
//     own (sprite_font_glyph_source.h);
//   - a game's icons inline in text ([icon=name], from an icon set).
//
// What it deliberately does not do
//   - shaping of its own: what a font's glyphs cannot show without a shaper
//     (conjuncts, ligatures, marks placed by the face) shows as separate
//     glyphs unless one is installed;
//   - the byte forms decode nothing: every byte of a text is a glyph slot
//     index; in single-line drawing a line feed is just slot 10, so such a
//     text is always one line;
//   - no window, event or frame handling: it reaches the screen only through
//     the SpritePlatform interface, installed with SetSpritePlatform (a
//     platform that shows frames tells it so with SpriteFontFrameDone).
//
// Errors: one channel, SpriteFontLastError (sprite_font_fonts.h), a text
// per thread, as SDL's.
//   - Every call that can fail empties it when it begins and leaves the
//     reason there when it fails, its result saying so (0, null, false, an
//     empty measure, nothing drawn): InitSpriteFonts, every load and
//     UnloadSpriteFont (the face library's loads and DeriveSpriteFont too),
//     and every call that takes a font id, a kept text's handle or a text
//     to lay out: setters, queries, measuring, drawing, quads, bounds, caret
//     stops, hit tests, selections, kept texts' calls. An unknown id or
//     handle, a null text, no platform to draw with, memory short.
//   - A call that did only part of what it was asked returns as it says for
//     that case and leaves the reason too: a run the shaper refused shows
//     unshaped; memory too short for the bidirectional order shows the text
//     in stored order; an unchecked load short of memory keeps what fit; a
//     face glyph without room or upload is not drawn. A call that draws
//     what an earlier one shaped or laid out (the cache of shaped texts, a
//     kept text) tells it again.
//   - A checked load's reason is its report's message, the same text; the
//     report adds the byte offset (SpriteFontLoadReport).
//   - These leave the slot as it was: GetSpriteFont (the lookup everything
//     makes), SetSpritePlatform, GetSpritePlatform, the shaper's seam
//     (SetSpriteFontShaper, GetSpriteFontShaper, GetSpriteFontLayoutTable,
//     GetSpriteFontGeneration, GetSpriteFontShapingStats: a shaper calls them
//     while text is laid out), the code-page conversions, GetTextPathLength,
//     HitTestCaretStops, SetSprite3DSourceRect,
//     SpriteFontFrameDone, ReleaseSpriteFontScratch, GetSpriteFontConfig,
//     GetSpriteFontMemoryStats, AddSpriteFontUnloadHook.
//   Emptying the slot is one store, made only when it holds something, and
//   noting a reason copies it into the thread's fixed 256 bytes: neither
//   allocates.
//
// Names: one rule for every call. A call's name is its verb first, then
// the object it acts on: Init, Load, Unload, Get, Set, Has, Add, Convert,
// Measure, Draw, HitTest, Create, Destroy, Release, Make, Free, then
// SpriteFont (a font, its styles and caches), SpriteText (text: a call or a
// kept text), TextPath, CodePage... ("GetSpriteTextQuads": get a text's
// quads). Types and constants are nouns (TextCall, StyleKind, AutoId).
// One exception: SpriteFontLastError reads as a value, as SDL's error call.
// The first calls keep the names they were born with (LoadSpriteFont,
// GetSpriteFont, SetSpriteFontStyle and StyleKind, SpriteFontTextWidth,
// SpriteFontTextHeight, DrawSpriteFontText, SetSprite3DSourceRect, the
// platform's interface in sprite_font_platform.h, SpriteFontFrameDone
// with it), as does sprite_font_glyph_source.h. Every older
// name is in sprite_font_deprecated.h, a one-line form naming what
// replaces it.
//
// One place for each thing a call can say:
//   - the text, its encoding and layout (line, block, path), the start
//     point, the style: TextCall, for every verb; a kept text is named in
//     it (TextCall::kept) and takes its point and style from it too;
//   - direction: SpriteTextLayout::direction (TextStyle::direction, older,
//     counts only where the layout says Auto);
//   - code page: the call's, TextCall::codePage, or its style's when it has
//     one (TextStyle::codePage);
//   - size, transparency, rotation, arc, anchors, length limit, colour and
//     kerning of a call: its TextStyle; without one, the font's stored
//     styles (SetSpriteFontStyle, SetSpriteFontColor, SetSpriteFontKerning),
//     with TextCall::size and ::transparency standing in for StyleSize and
//     StyleTransparency unless -1.0; a block kerns only where
//     TextBlock::kerning also says so;
//   - colour is spelt "color" (SetSpriteFontColor, SpriteFontMetrics::color,
//     GlyphEffect::color, outlineColor, the markup's [color=]); opacity is
//     "transparency" (0..255: StyleTransparency, TextStyle::transparency,
//     GlyphEffect::transparency). Two members keep older spellings for
//     now, TextStyle::tint (the style's color) and
//     SpriteFontFieldEffects::shadowOpacity: a new name sharing a defaulted
//     member's storage makes GCC warn at every designated initializer;
//   - a FontId names one font, by its slot or its handle (sprite_font_fonts.h).
//
// Index: every public call, by topic. Each topic header compiles on its own.
//
//   The one call shape     sprite_font_text.h  (start here)
//     TextCall: font (or a kept text), text and TextEncoding,
//     SpriteTextLayout (line, block or path), an optional TextStyle, the
//     start point. One call per verb for every layout: MeasureSpriteText,
//     DrawSpriteText, GetSpriteTextQuads, GetSpriteTextBounds,
//     GetSpriteTextCaretStops, HitTestSpriteText, GetSpriteTextSelection,
//     GetSpriteTextNextCaret (TextCaretMove); TextEncoding, TextLayoutKind,
//     SpriteTextLayout, TextExtent; ReleaseSpriteFontScratch (what the
//     calls keep between calls).
//   Kept texts             sprite_font_text.h  (laid out once, drawn often)
//     SpriteTextHandle; CreateSpriteText, SetSpriteTextString,
//     SetSpriteTextLayout, SetSpriteTextFont, DestroySpriteText,
//     GetSpriteTextLayoutCount; every verb above through TextCall::kept
//   Fonts                  sprite_font_fonts.h
//     FontId, AutoId, SpriteHandle, StyleKind, GlyphSlot, SpriteFont,
//     SpriteFontMetrics; InitSpriteFonts, SpriteFontLastError (every call's
//     error), the caches' bounds and use: SpriteFontConfig,
//     GetSpriteFontConfig, SpriteFontCacheUse, SpriteFontMemoryStats,
//     GetSpriteFontMemoryStats; LoadSpriteFont, GetSpriteFont,
//     a load that says what went wrong: SpriteFontLoadFault,
//     SpriteFontLoadReport, LoadSpriteFontChecked, LoadSpriteFontFile;
//     SetSpriteFontStyle, GetSpriteFontSlotKerning, SetSpriteFontColor,
//     GetSpriteFontMetrics; fonts of code points: HasSpriteFontGlyph,
//     GetSpriteFontKerning, SetSpriteFontFallbacks,
//     SetSpriteFontMissingGlyph, GetSpriteFontMissingCharacters,
//     GetSpriteFontUnshapedCharacters,
//     UnloadSpriteFont, AddSpriteFontUnloadHook, SetSpriteFontKerning
//   One line of bytes      sprite_font_lines.h  (the first calls)
//     SpriteFontTextWidth, SpriteFontTextHeight, DrawSpriteFontText,
//     SetSprite3DSourceRect
//   Blocks of text         sprite_font_blocks.h  (rules: docs/block-layout.md)
//     TextAlign, TextDirection, TextBlock, TextBlockExtent
//   Glyph quads, bounds    sprite_font_quads.h
//     GlyphQuad, TextBounds
//   Text along paths       sprite_font_paths.h
//     TextPathPoint, TextPathKind, TextPath; GetTextPathLength
//   Game text              sprite_font_game.h
//     GlyphEffect, GlyphEffectFunction, RevealAll, TextStyle (with its
//     underline and strikethrough, and the tags [u] and [s]), CaretStop,
//     SelectionQuad; HitTestCaretStops
//   Code pages, UTF-8      sprite_font_code_pages.h
//     CodePage; ConvertCodePageToUnicode, ConvertUnicodeToCodePage,
//     ConvertUtf8ToCodePage
//   Distance-field fonts   sprite_font_fields.h
//     SpriteFontFieldEffects; SetSpriteFontFieldEffects,
//     GetSpriteFontFieldEffects
//   The platform           sprite_font_platform.h  (for implementers)
//     SpritePlatform, Sprite3DVertex, Sprite3DQuadRoom, Sprite3DQuadVertices,
//     Sprite3DIndexedQuadVertices, AutoHandle, SpriteFlag3D, SpriteFlagAlpha,
//     UnknownSize;
//     SetSpritePlatform, GetSpritePlatform, SpriteFontFrameDone
//   Shapers                sprite_font_shaper.h  (for implementers)
//     ShapedGlyph, ShapingRun, SpriteFontShaper, SpriteFontShapingStats;
//     SetSpriteFontShaper, GetSpriteFontShaper, GetSpriteFontLayoutTable,
//     GetSpriteFontGeneration, GetSpriteFontShapingStats, kShapingCacheBytes,
//     kShapingWordCacheBytes, kShapingFeaturesTag, kShapingVariationsTag
//   Glyph sources          sprite_font_glyph_source.h  (for implementers)
//     GlyphPage, GlyphTexels, SourceGlyph, SpriteFontGlyphSource,
//     FontLayoutTable, GlyphSourceFont; GlyphTexelsOf, LoadSpriteFontSource,
//     AddSpriteFontPage, GetSpriteFontSource, MakeSpriteFontSize,
//     FreeSpriteFontSize, SetSpriteFontLastError
//
// Older names (sprite_font_deprecated.h), each deprecated, naming its
// replacement; they compile and behave as before:
//   The call shape: MeasureTextCall, DrawTextCall, TextCallQuads,
//     TextCallBounds, TextCallCaretStops, TextCallHitTest,
//     TextCallSelection, TextCallNextCaret, SpriteFontReleaseScratch
//   Kept texts (point and style as arguments): DrawSpriteText and
//     MeasureSpriteText of a handle, SpriteTextQuads, SpriteTextBounds,
//     SpriteTextCaretStops, SpriteTextHitTest, SpriteTextSelection,
//     SpriteTextNextCaret, SpriteTextLayoutCount
//   Fonts: SpriteFontKerning, SpriteFontKerningUtf32, SpriteFontHasGlyph,
//     SpriteFontMissingCharacters, SpriteFontUnshapedCharacters,
//     SpriteFontLayoutTable, SpriteFontGeneration; CodePageToUnicode,
//     UnicodeToCodePage
//   Lines in UTF-8: SpriteFontTextWidthUtf8, SpriteFontTextHeightUtf8,
//     DrawSpriteFontTextUtf8
//   Blocks: SpriteFontMeasureBlock, DrawSpriteFontBlock,
//     SpriteFontMeasureBlockUtf8, DrawSpriteFontBlockUtf8
//   Quads and bounds: SpriteFontTextQuads, SpriteFontTextBounds,
//     SpriteFontBlockQuads, SpriteFontBlockBounds, SpriteFontTextQuadsUtf8,
//     SpriteFontTextBoundsUtf8, SpriteFontBlockQuadsUtf8,
//     SpriteFontBlockBoundsUtf8
//   Paths: TextPathLength, SpriteFontTextPathLength,
//     DrawSpriteFontTextOnPath, DrawSpriteFontTextOnPathUtf8
//   Game text: DrawSpriteFontTextStyledUtf8, DrawSpriteFontBlockStyledUtf8,
//     DrawSpriteFontPathStyledUtf8, SpriteFontCaretStopsUtf8,
//     SpriteFontBlockCaretStopsUtf8, SpriteFontPathCaretStopsUtf8,
//     SpriteFontHitTestUtf8, SpriteFontBlockHitTestUtf8,
//     SpriteFontPathHitTestUtf8, SpriteFontCaretStopsStyledUtf8,
//     SpriteFontBlockCaretStopsStyledUtf8,
//     SpriteFontPathCaretStopsStyledUtf8, SpriteFontNearestCaretStop,
//     SpriteFontSelectionQuadsUtf8, SpriteFontBlockSelectionQuadsUtf8,
//     SpriteFontPathSelectionQuadsUtf8
//   Members: GlyphEffect::alpha (transparency), SpriteFontMetrics::colour
//     (ownColors)
//
// Numbers
//   Every working value is a 32-bit float and every sum, product and quotient
//   is rounded to float as written (build with -ffp-contract=off, never
//   fast-math). Sine and cosine are taken in double of the stored float angle
//   and rounded to float. Degrees become radians by a double product with
//   0.017453292519943295 rounded to float. Every conversion to an integer
//   rounds half to even, saturates to the int32 range and takes NaN to 0.
//   A style parameter counts as zero only when its bits are those of +0.0.
//
// Memory
//   The registry owns every font until it is unloaded (UnloadSpriteFont) or
//   the process ends; a font never moves, so its handle stays valid while
//   it is loaded. Immediate calls lay out and place each glyph as they
//   walk; right-to-left and shaped text needs working memory, which the
//   engine keeps and reuses (up to 16 MB, ReleaseSpriteFontScratch frees
//   it), with the shaped texts (sprite_font_shaper.h). Every cache has a
//   bound, set in one place (SpriteFontConfig), and an unload frees the
//   font's entries in all of them (GetSpriteFontMemoryStats): a call allocates
//   nothing once a text as long has been laid out and that text shaped.
//   A kept text owns its layout (sprite_font_text.h
//   says how much); using it allocates nothing unless its layout must be
//   made again. A font's data block is read only during LoadSpriteFont.
//
// Threads (each header says which of its calls may run where)
//   The drawing thread is the one that called InitSpriteFonts. It alone
//   loads and unloads fonts, changes them (every Set call, fallbacks, the
//   shaper, the platform), draws, asks for quads and bounds, ends frames and
//   makes the immediate calls (the verbs of a TextCall without a kept text).
//   Kept texts are laid out on any thread, any number at once, while the
//   drawing thread works: making one, setting its string, layout or font,
//   measuring it, its caret stops, hit tests, selections and caret moves
//   (the verbs of a TextCall whose kept is set), and letting it go. Such a call holds the fonts still: a load, unload or
//   change waits for the layouts under way, and new layouts wait while it
//   does, so a stream of layouts cannot hold a load back. One kept text is
//   used by one thread at a time (hand it to a job, take it back to draw).
//   A shaper is called by one layout at a time (the engine holds a lock
//   around it and the caches of shaped texts); a glyph source is asked for
//   glyphs on layout threads too (sprite_font_glyph_source.h). Writing a
//   font's fields directly (GetSpriteFont) is a change like the Set calls:
//   not while other threads lay out. The error slot and the working memory
//   are per thread (GetSpriteFontMemoryStats reports the calling thread's),
//   each thread's freed when it ends. The code-page conversions and
//   GetTextPathLength are pure: any thread.
#pragma once

#include "sprite_font_blocks.h"
#include "sprite_font_code_pages.h"
#include "sprite_font_deprecated.h"
#include "sprite_font_fields.h"
#include "sprite_font_fonts.h"
#include "sprite_font_game.h"
#include "sprite_font_glyph_source.h"
#include "sprite_font_lines.h"
#include "sprite_font_paths.h"
#include "sprite_font_platform.h"
#include "sprite_font_quads.h"
#include "sprite_font_shaper.h"
#include "sprite_font_text.h"
