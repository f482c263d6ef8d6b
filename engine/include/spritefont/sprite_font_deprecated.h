// sprite_font_deprecated.h - the older names, each a one-line form over the
// names that replace them (sprite_font.h, "Names", says how names are made).
//
// Every name here still compiles and behaves as it always has, with a
// deprecation warning naming its replacement. They are defined here, inline,
// so that the engine carries no copy of them: a program that never uses one
// pays nothing for it. The older struct members (GlyphEffect::alpha,
// SpriteFontMetrics::colour) share their storage with their replacements and
// are declared beside them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sprite_font_blocks.h"
#include "sprite_font_code_pages.h"
#include "sprite_font_fonts.h"
#include "sprite_font_game.h"
#include "sprite_font_paths.h"
#include "sprite_font_quads.h"
#include "sprite_font_shaper.h"
#include "sprite_font_text.h"

namespace sprite_font_older {
    // The call an older form stands for: the font's stored styles, size and
    // transparency as given (-1.0: the font's).
    inline TextCall Plain(FontId id, const char* text, TextEncoding encoding, float size, float transparency = -1.0f,
                          std::int32_t x = 0, std::int32_t y = 0,
                          std::int32_t codePage = CodePageFontDefault) noexcept {
        // TextCall starts from its default members, so whatever is not assigned here (the layout,
        // the style pointer and the kept handle) keeps those defaults. Each wrapper below that
        // builds a call from a font id does so through this function, either directly or through
        // Styled.
        TextCall call;
        call.font = id;
        call.text = text;
        call.encoding = encoding;
        call.size = size;
        call.transparency = transparency;
        // Byte calls leave codePage at CodePageFontDefault. The code pages header says the byte
        // forms never decode and treat every byte as a glyph slot, so there this value goes
        // unused.
        call.codePage = codePage;
        call.x = x;
        call.y = y;
        return call;
    }
    // The call is taken by value, so the caller's own TextCall is left as it was. The block goes
    // into the call's layout, and the kind set here is what selects it.
    inline TextCall Block(TextCall call, const TextBlock& block) noexcept {
        call.layout.kind = TextLayoutBlock;
        call.layout.block = block;
        return call;
    }
    // This sets layout.kind just as Block does, so whichever of the two runs last decides the
    // layout. Offset and align are stored only as pathOffset and pathAlign, and align uses the
    // same TextAlign values that blocks use.
    inline TextCall Path(TextCall call, const TextPath& path, float offset, TextAlign align) noexcept {
        call.layout.kind = TextLayoutPath;
        call.layout.path = path;
        call.layout.pathOffset = offset;
        call.layout.pathAlign = align;
        return call;
    }
    // Styled passes -1.0f for both size and transparency and keeps the style's address. The
    // returned call is usable only while style lives, and the wrappers below meet that by
    // consuming it within the same statement.
    inline TextCall Styled(FontId id, const char* utf8, const TextStyle& style, std::int32_t x = 0,
                           std::int32_t y = 0) noexcept {
        TextCall call = Plain(id, utf8, TextEncodingUtf8, -1.0f, -1.0f, x, y);
        call.style = &style;
        return call;
    }
    // A kept call names no font, text, encoding or size. Only the handle, the start point and the
    // style's address are set, and the lifetime rule for style is the same as in Styled.
    inline TextCall Kept(SpriteTextHandle text, std::int32_t x, std::int32_t y, const TextStyle& style) noexcept {
        TextCall call;
        call.kept = text;
        call.x = x;
        call.y = y;
        call.style = &style;
        return call;
    }
    // These are short names for the two encodings. The wrappers below reach them through using
    // namespace sprite_font_older.
    constexpr TextEncoding kBytes = TextEncodingBytes;
    constexpr TextEncoding kUtf8 = TextEncodingUtf8;
}  // namespace sprite_font_older

// ---------------------------------------------------------------------------
// The call shape's verbs.

[[deprecated("use MeasureSpriteText")]]
inline TextExtent MeasureTextCall(const TextCall& call) noexcept { return MeasureSpriteText(call); }
// From here to ReleaseSpriteFontScratch, each form takes a ready TextCall and returns the named
// verb's result untouched, so nothing is built or changed on the way.
[[deprecated("use DrawSpriteText")]]
inline std::int32_t DrawTextCall(const TextCall& call) noexcept { return DrawSpriteText(call); }
[[deprecated("use GetSpriteTextQuads")]]
inline std::size_t TextCallQuads(const TextCall& call, GlyphQuad* out, std::size_t capacity) noexcept {
    return GetSpriteTextQuads(call, out, capacity);
}
[[deprecated("use GetSpriteTextBounds")]]
inline TextBounds TextCallBounds(const TextCall& call) noexcept { return GetSpriteTextBounds(call); }
// out and capacity are handed on as given. The count returned is whatever GetSpriteTextCaretStops
// reports.
[[deprecated("use GetSpriteTextCaretStops")]]
inline std::size_t TextCallCaretStops(const TextCall& call, CaretStop* out, std::size_t capacity) noexcept {
    return GetSpriteTextCaretStops(call, out, capacity);
}
[[deprecated("use HitTestSpriteText")]]
inline std::uint32_t TextCallHitTest(const TextCall& call, float px, float py) noexcept {
    return HitTestSpriteText(call, px, py);
}
// from and to are passed in the order the caller gave them. Any ordering or clamping of the range
// is left to GetSpriteTextSelection.
[[deprecated("use GetSpriteTextSelection")]]
inline std::size_t TextCallSelection(const TextCall& call, std::uint32_t from, std::uint32_t to, SelectionQuad* out,
                                     std::size_t capacity) noexcept {
    return GetSpriteTextSelection(call, from, to, out, capacity);
}
[[deprecated("use GetSpriteTextNextCaret")]]
inline std::uint32_t TextCallNextCaret(const TextCall& call, std::uint32_t index, TextCaretMove move) noexcept {
    return GetSpriteTextNextCaret(call, index, move);
}
// This form takes no call and no font, so unlike the forms around it there is no call-building
// step.
[[deprecated("use ReleaseSpriteFontScratch")]]
inline void SpriteFontReleaseScratch() noexcept { ReleaseSpriteFontScratch(); }

// ---------------------------------------------------------------------------
// Kept texts: the verbs took the start point and a style as arguments; a
// TextCall holds them (TextCall::kept names the text).

[[deprecated("use DrawSpriteText with TextCall::kept")]]
inline std::int32_t DrawSpriteText(SpriteTextHandle text, std::int32_t x, std::int32_t y,
                                   const TextStyle& style) noexcept {
    // The kept forms differ from the current verbs only in where the start point and the style
    // come from. Kept packs them into the call, so drawing a handle at (10, 20) becomes a call
    // with kept set, x = 10 and y = 20.
    return DrawSpriteText(sprite_font_older::Kept(text, x, y, style));
}
[[deprecated("use GetSpriteTextQuads with TextCall::kept")]]
inline std::size_t SpriteTextQuads(SpriteTextHandle text, std::int32_t x, std::int32_t y, const TextStyle& style,
                                   GlyphQuad* out, std::size_t capacity) noexcept {
    return GetSpriteTextQuads(sprite_font_older::Kept(text, x, y, style), out, capacity);
}
[[deprecated("use GetSpriteTextBounds with TextCall::kept")]]
inline TextBounds SpriteTextBounds(SpriteTextHandle text, std::int32_t x, std::int32_t y,
                                   const TextStyle& style) noexcept {
    return GetSpriteTextBounds(sprite_font_older::Kept(text, x, y, style));
}
[[deprecated("use MeasureSpriteText with TextCall::kept")]]
inline TextExtent MeasureSpriteText(SpriteTextHandle text, const TextStyle& style) noexcept {
    // This form takes no position, so the call is built at (0, 0). The whole TextExtent is
    // returned, not narrowed the way the block measurements below narrow it.
    return MeasureSpriteText(sprite_font_older::Kept(text, 0, 0, style));
}
[[deprecated("use GetSpriteTextCaretStops with TextCall::kept")]]
inline std::size_t SpriteTextCaretStops(SpriteTextHandle text, std::int32_t x, std::int32_t y,
                                        const TextStyle& style, CaretStop* out, std::size_t capacity) noexcept {
    return GetSpriteTextCaretStops(sprite_font_older::Kept(text, x, y, style), out, capacity);
}
[[deprecated("use HitTestSpriteText with TextCall::kept")]]
inline std::uint32_t SpriteTextHitTest(SpriteTextHandle text, std::int32_t x, std::int32_t y, const TextStyle& style,
                                       float px, float py) noexcept {
    return HitTestSpriteText(sprite_font_older::Kept(text, x, y, style), px, py);
}
[[deprecated("use GetSpriteTextSelection with TextCall::kept")]]
inline std::size_t SpriteTextSelection(SpriteTextHandle text, std::int32_t x, std::int32_t y, const TextStyle& style,
                                       std::uint32_t from, std::uint32_t to, SelectionQuad* out,
                                       std::size_t capacity) noexcept {
    return GetSpriteTextSelection(sprite_font_older::Kept(text, x, y, style), from, to, out, capacity);
}
[[deprecated("use GetSpriteTextNextCaret with TextCall::kept")]]
inline std::uint32_t SpriteTextNextCaret(SpriteTextHandle text, std::int32_t x, std::int32_t y,
                                         const TextStyle& style, std::uint32_t index, TextCaretMove move) noexcept {
    return GetSpriteTextNextCaret(sprite_font_older::Kept(text, x, y, style), index, move);
}
// The layout count is asked of the handle alone, so no TextCall is built and no style is needed.
[[deprecated("use GetSpriteTextLayoutCount")]]
inline std::uint32_t SpriteTextLayoutCount(SpriteTextHandle text) noexcept { return GetSpriteTextLayoutCount(text); }

// ---------------------------------------------------------------------------
// Fonts.

[[deprecated("use GetSpriteFontSlotKerning")]]
inline std::int32_t SpriteFontKerning(FontId id, unsigned char first, unsigned char second) noexcept {
    // This form reads kerning by glyph slot, taking two unsigned chars, while the Utf32 form below
    // reads it by code point. A code point above 255 can only be asked through the Utf32 form.
    return GetSpriteFontSlotKerning(id, first, second);
}
[[deprecated("use GetSpriteFontKerning")]]
inline std::int32_t SpriteFontKerningUtf32(FontId id, char32_t first, char32_t second) noexcept {
    return GetSpriteFontKerning(id, first, second);
}
[[deprecated("use HasSpriteFontGlyph")]]
inline bool SpriteFontHasGlyph(FontId id, char32_t codePoint) noexcept { return HasSpriteFontGlyph(id, codePoint); }
[[deprecated("use GetSpriteFontMissingCharacters")]]
inline std::size_t SpriteFontMissingCharacters(FontId id, const char* utf8, char32_t* out,
                                               std::size_t capacity) noexcept {
    // utf8, out and capacity go straight to GetSpriteFontMissingCharacters. The count returned is
    // that function's.
    return GetSpriteFontMissingCharacters(id, utf8, out, capacity);
}
[[deprecated("use GetSpriteFontUnshapedCharacters")]]
inline std::size_t SpriteFontUnshapedCharacters(FontId id, const char* utf8, char32_t* out,
                                                std::size_t capacity) noexcept {
    return GetSpriteFontUnshapedCharacters(id, utf8, out, capacity);
}
[[deprecated("use GetSpriteFontLayoutTable")]]
inline const void* SpriteFontLayoutTable(FontId font, std::uint32_t tag, std::size_t* size) noexcept {
    // size is an out pointer handed on unchanged. Whatever the verb writes through it reaches the
    // caller directly.
    return GetSpriteFontLayoutTable(font, tag, size);
}
// The 64-bit generation is returned as the replacement gives it.
[[deprecated("use GetSpriteFontGeneration")]]
inline std::uint64_t SpriteFontGeneration(FontId font) noexcept { return GetSpriteFontGeneration(font); }

// ---------------------------------------------------------------------------
// Code pages.

[[deprecated("use ConvertCodePageToUnicode")]]
inline std::int32_t CodePageToUnicode(std::int32_t codePage, unsigned char byte) noexcept {
    // The int32 return keeps the -1 that marks a byte with no character, or a code page that is
    // not known.
    return ConvertCodePageToUnicode(codePage, byte);
}
[[deprecated("use ConvertUnicodeToCodePage")]]
inline std::int32_t UnicodeToCodePage(std::int32_t codePage, std::int32_t character) noexcept {
    // Likewise, -1 comes back where the character has no byte in the code page.
    return ConvertUnicodeToCodePage(codePage, character);
}

// ---------------------------------------------------------------------------
// One line in UTF-8.

[[deprecated("use MeasureSpriteText")]]
inline std::int32_t SpriteFontTextWidthUtf8(FontId id, const char* utf8, float size,
                                            std::int32_t codePage = CodePageFontDefault) noexcept {
    // Only width is kept from a full measurement. Asking for both width and height through these
    // two forms therefore measures the same text twice.
    return MeasureSpriteText(sprite_font_older::Plain(id, utf8, sprite_font_older::kUtf8, size, -1.0f, 0, 0, codePage))
        .width;
}
[[deprecated("use MeasureSpriteText")]]
inline std::int32_t SpriteFontTextHeightUtf8(FontId id, const char* utf8, float size,
                                             std::int32_t codePage = CodePageFontDefault) noexcept {
    // This is the same measurement as the width form above, with only height kept.
    return MeasureSpriteText(sprite_font_older::Plain(id, utf8, sprite_font_older::kUtf8, size, -1.0f, 0, 0, codePage))
        .height;
}
[[deprecated("use DrawSpriteText")]]
inline std::int32_t DrawSpriteFontTextUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                           float transparency, float size,
                                           std::int32_t codePage = CodePageFontDefault) noexcept {
    // This signature takes transparency before size, but Plain takes size first, so the two are
    // swapped when passed on. The start point and codePage then follow in Plain's order.
    return DrawSpriteText(
        sprite_font_older::Plain(id, utf8, sprite_font_older::kUtf8, size, transparency, x, y, codePage));
}

// ---------------------------------------------------------------------------
// Blocks.

[[deprecated("use MeasureSpriteText")]]
inline TextBlockExtent SpriteFontMeasureBlock(FontId id, const char* text, float size,
                                              const TextBlock& block) noexcept {
    using namespace sprite_font_older;
    // Byte blocks use Plain's defaults: transparency -1.0f, a start of (0, 0) and
    // CodePageFontDefault. The block is then laid over the plain call by Block.
    const TextExtent e = MeasureSpriteText(Block(Plain(id, text, kBytes, size), block));
    // The returned TextExtent is cut down to TextBlockExtent by copying width, height and lines.
    // Any other member, such as the length read at 436, is dropped.
    return TextBlockExtent{e.width, e.height, e.lines};
}
[[deprecated("use DrawSpriteText")]]
inline std::int32_t DrawSpriteFontBlock(FontId id, std::int32_t x, std::int32_t y, const char* text,
                                        float transparency, float size, const TextBlock& block) noexcept {
    using namespace sprite_font_older;
    // As at 341, size goes ahead of transparency in Plain. This byte form has no codePage
    // parameter, so the default is passed.
    return DrawSpriteText(Block(Plain(id, text, kBytes, size, transparency, x, y), block));
}
[[deprecated("use MeasureSpriteText")]]
inline TextBlockExtent SpriteFontMeasureBlockUtf8(FontId id, const char* utf8, float size, const TextBlock& block,
                                                  std::int32_t codePage = CodePageFontDefault) noexcept {
    using namespace sprite_font_older;
    // x and y are written out as 0 only so that codePage, Plain's last parameter, can be given.
    const TextExtent e = MeasureSpriteText(Block(Plain(id, utf8, kUtf8, size, -1.0f, 0, 0, codePage), block));
    // The narrowing is the same as at 353: width, height and lines are kept and the rest is
    // dropped.
    return TextBlockExtent{e.width, e.height, e.lines};
}
[[deprecated("use DrawSpriteText")]]
inline std::int32_t DrawSpriteFontBlockUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                            float transparency, float size, const TextBlock& block,
                                            std::int32_t codePage = CodePageFontDefault) noexcept {
    using namespace sprite_font_older;
    // Both the drawing position and codePage reach Plain before Block sets the layout.
    return DrawSpriteText(Block(Plain(id, utf8, kUtf8, size, transparency, x, y, codePage), block));
}

// ---------------------------------------------------------------------------
// Glyph quads and bounds.

[[deprecated("use GetSpriteTextQuads")]]
inline std::size_t SpriteFontTextQuads(FontId id, std::int32_t x, std::int32_t y, const char* text, float size,
                                       GlyphQuad* out, std::size_t capacity) noexcept {
    using namespace sprite_font_older;
    // No layout is set, so these quads are for a single line laid out under TextCall's default
    // layout. out and capacity pass through, and the returned count is the verb's.
    return GetSpriteTextQuads(Plain(id, text, kBytes, size, -1.0f, x, y), out, capacity);
}
[[deprecated("use GetSpriteTextBounds")]]
inline TextBounds SpriteFontTextBounds(FontId id, std::int32_t x, std::int32_t y, const char* text,
                                       float size) noexcept {
    using namespace sprite_font_older;
    // This builds the same call as the quads form above but returns one TextBounds instead of
    // filling an array.
    return GetSpriteTextBounds(Plain(id, text, kBytes, size, -1.0f, x, y));
}
[[deprecated("use GetSpriteTextQuads")]]
inline std::size_t SpriteFontBlockQuads(FontId id, std::int32_t x, std::int32_t y, const char* text, float size,
                                        const TextBlock& block, GlyphQuad* out, std::size_t capacity) noexcept {
    using namespace sprite_font_older;
    // This differs from the single-line quads form only by Block, which sets the layout. The same
    // (x, y) then places the block's first line, as the blocks header describes.
    return GetSpriteTextQuads(Block(Plain(id, text, kBytes, size, -1.0f, x, y), block), out, capacity);
}
[[deprecated("use GetSpriteTextBounds")]]
inline TextBounds SpriteFontBlockBounds(FontId id, std::int32_t x, std::int32_t y, const char* text, float size,
                                        const TextBlock& block) noexcept {
    using namespace sprite_font_older;
    // This is the block counterpart of the bounds at 389, built from the same call as the quads at
    // 395.
    return GetSpriteTextBounds(Block(Plain(id, text, kBytes, size, -1.0f, x, y), block));
}
[[deprecated("use GetSpriteTextQuads")]]
inline std::size_t SpriteFontTextQuadsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                           GlyphQuad* out, std::size_t capacity) noexcept {
    using namespace sprite_font_older;
    // This UTF-8 form has no codePage parameter, so CodePageFontDefault goes through and the
    // font's own code page, or 1252, applies when code points are read through a code page.
    return GetSpriteTextQuads(Plain(id, utf8, kUtf8, size, -1.0f, x, y), out, capacity);
}
[[deprecated("use GetSpriteTextBounds")]]
inline TextBounds SpriteFontTextBoundsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                           float size) noexcept {
    using namespace sprite_font_older;
    // This builds the same call as at 407, returning one TextBounds.
    return GetSpriteTextBounds(Plain(id, utf8, kUtf8, size, -1.0f, x, y));
}
[[deprecated("use GetSpriteTextQuads")]]
inline std::size_t SpriteFontBlockQuadsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                            const TextBlock& block, GlyphQuad* out, std::size_t capacity) noexcept {
    using namespace sprite_font_older;
    // The UTF-8 block form is built like the byte form at 395, with only the encoding changed.
    return GetSpriteTextQuads(Block(Plain(id, utf8, kUtf8, size, -1.0f, x, y), block), out, capacity);
}
[[deprecated("use GetSpriteTextBounds")]]
inline TextBounds SpriteFontBlockBoundsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                            const TextBlock& block) noexcept {
    using namespace sprite_font_older;
    // This builds the same call as at 419, returning its bounds.
    return GetSpriteTextBounds(Block(Plain(id, utf8, kUtf8, size, -1.0f, x, y), block));
}

// ---------------------------------------------------------------------------
// Paths.

[[deprecated("use GetTextPathLength")]]
inline float TextPathLength(const TextPath& path) noexcept { return GetTextPathLength(path); }
// Only the path is involved here; neither a font nor any text is read.
[[deprecated("use MeasureSpriteText (its length)")]]
inline float SpriteFontTextPathLength(FontId id, const char* text, float size) noexcept {
    using namespace sprite_font_older;
    // This is the length member of a plain byte-line measurement with the default layout. No path
    // is set, so it measures the text, while TextPathLength above measures the path.
    return MeasureSpriteText(Plain(id, text, kBytes, size)).length;
}
[[deprecated("use DrawSpriteText")]]
inline std::int32_t DrawSpriteFontTextOnPath(FontId id, const char* text, const TextPath& path, float offset,
                                             TextAlign align, float transparency, float size) noexcept {
    using namespace sprite_font_older;
    // No x or y is passed, so Plain's (0, 0) stays. The only placement given is the path, offset
    // and align, which Path stores.
    return DrawSpriteText(Path(Plain(id, text, kBytes, size, transparency), path, offset, align));
}
[[deprecated("use DrawSpriteText")]]
inline std::int32_t DrawSpriteFontTextOnPathUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                                 TextAlign align, float transparency, float size,
                                                 std::int32_t codePage = CodePageFontDefault) noexcept {
    using namespace sprite_font_older;
    // 0, 0 are written out only to reach codePage. Transparency still goes after size, as at 341.
    return DrawSpriteText(Path(Plain(id, utf8, kUtf8, size, transparency, 0, 0, codePage), path, offset, align));
}

// ---------------------------------------------------------------------------
// Game text.

[[deprecated("use DrawSpriteText")]]
inline std::int32_t DrawSpriteFontTextStyledUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                                 const TextStyle& style) noexcept {
    // Styled supplies -1.0f for size and transparency along with the style's address. The style
    // pointer is used before this statement ends, so style outlives it.
    return DrawSpriteText(sprite_font_older::Styled(id, utf8, style, x, y));
}
[[deprecated("use DrawSpriteText")]]
inline std::int32_t DrawSpriteFontBlockStyledUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                                  const TextBlock& block, const TextStyle& style) noexcept {
    using namespace sprite_font_older;
    // Block is applied after Styled, so the call carries both the style pointer and the block
    // layout.
    return DrawSpriteText(Block(Styled(id, utf8, style, x, y), block));
}
[[deprecated("use DrawSpriteText")]]
inline std::int32_t DrawSpriteFontPathStyledUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                                 TextAlign align, const TextStyle& style) noexcept {
    using namespace sprite_font_older;
    // Styled's x and y default to 0 here. Path then sets the layout kind, offset and align.
    return DrawSpriteText(Path(Styled(id, utf8, style), path, offset, align));
}
[[deprecated("use GetSpriteTextCaretStops")]]
inline std::size_t SpriteFontCaretStopsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                            CaretStop* out, std::size_t capacity) noexcept {
    using namespace sprite_font_older;
    // No layout is set, so the stops are those of a single line at (x, y). out and capacity pass
    // through unchanged.
    return GetSpriteTextCaretStops(Plain(id, utf8, kUtf8, size, -1.0f, x, y), out, capacity);
}
[[deprecated("use GetSpriteTextCaretStops")]]
inline std::size_t SpriteFontBlockCaretStopsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                                 float size, const TextBlock& block, CaretStop* out,
                                                 std::size_t capacity) noexcept {
    using namespace sprite_font_older;
    // This differs from the form at 476 only by the block layout, which Block sets.
    return GetSpriteTextCaretStops(Block(Plain(id, utf8, kUtf8, size, -1.0f, x, y), block), out, capacity);
}
[[deprecated("use GetSpriteTextCaretStops")]]
inline std::size_t SpriteFontPathCaretStopsUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                                TextAlign align, float size, CaretStop* out,
                                                std::size_t capacity) noexcept {
    using namespace sprite_font_older;
    // A path call keeps Plain's default start of (0, 0) and its -1.0f transparency. The path,
    // offset and align give the placement.
    return GetSpriteTextCaretStops(Path(Plain(id, utf8, kUtf8, size), path, offset, align), out, capacity);
}
[[deprecated("use GetSpriteTextCaretStops")]]
inline std::size_t SpriteFontCaretStopsStyledUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                                  const TextStyle& style, CaretStop* out,
                                                  std::size_t capacity) noexcept {
    // The call holds only the style's address, which stays valid because the call is consumed
    // within this statement.
    return GetSpriteTextCaretStops(sprite_font_older::Styled(id, utf8, style, x, y), out, capacity);
}
[[deprecated("use GetSpriteTextCaretStops")]]
inline std::size_t SpriteFontBlockCaretStopsStyledUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                                       const TextBlock& block, const TextStyle& style,
                                                       CaretStop* out, std::size_t capacity) noexcept {
    using namespace sprite_font_older;
    // Styled builds the call and Block then adds the layout, as at 464.
    return GetSpriteTextCaretStops(Block(Styled(id, utf8, style, x, y), block), out, capacity);
}
[[deprecated("use GetSpriteTextCaretStops")]]
inline std::size_t SpriteFontPathCaretStopsStyledUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                                      TextAlign align, const TextStyle& style, CaretStop* out,
                                                      std::size_t capacity) noexcept {
    using namespace sprite_font_older;
    // The call is built as at 470, with the path placing the text.
    return GetSpriteTextCaretStops(Path(Styled(id, utf8, style), path, offset, align), out, capacity);
}
[[deprecated("use HitTestSpriteText")]]
inline std::uint32_t SpriteFontHitTestUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                           float px, float py) noexcept {
    using namespace sprite_font_older;
    // px and py are floats while the start point is in whole pixels. Both are passed as given, and
    // the uint32 result is the verb's.
    return HitTestSpriteText(Plain(id, utf8, kUtf8, size, -1.0f, x, y), px, py);
}
[[deprecated("use HitTestSpriteText")]]
inline std::uint32_t SpriteFontBlockHitTestUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                                float size, const TextBlock& block, float px, float py) noexcept {
    using namespace sprite_font_older;
    // This is the block form of the hit test at 516, built as at 483.
    return HitTestSpriteText(Block(Plain(id, utf8, kUtf8, size, -1.0f, x, y), block), px, py);
}
[[deprecated("use HitTestSpriteText")]]
inline std::uint32_t SpriteFontPathHitTestUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                               TextAlign align, float size, float px, float py) noexcept {
    using namespace sprite_font_older;
    // This path hit test uses the call built at 490, so x and y stay at 0.
    return HitTestSpriteText(Path(Plain(id, utf8, kUtf8, size), path, offset, align), px, py);
}
[[deprecated("use HitTestCaretStops")]]
inline std::uint32_t SpriteFontNearestCaretStop(const CaretStop* stops, std::size_t count, float px,
                                                float py) noexcept {
    // This works on stops already gathered by a caret-stop call, so no font or text is read here.
    // stops and count are handed on unchanged.
    return HitTestCaretStops(stops, count, px, py);
}
[[deprecated("use GetSpriteTextSelection")]]
inline std::size_t SpriteFontSelectionQuadsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                                float size, std::uint32_t from, std::uint32_t to, SelectionQuad* out,
                                                std::size_t capacity) noexcept {
    using namespace sprite_font_older;
    // from and to go straight through for a single line at (x, y). The selection quads are written
    // to out, up to capacity as the verb takes it.
    return GetSpriteTextSelection(Plain(id, utf8, kUtf8, size, -1.0f, x, y), from, to, out, capacity);
}
[[deprecated("use GetSpriteTextSelection")]]
inline std::size_t SpriteFontBlockSelectionQuadsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                                     float size, const TextBlock& block, std::uint32_t from,
                                                     std::uint32_t to, SelectionQuad* out,
                                                     std::size_t capacity) noexcept {
    using namespace sprite_font_older;
    // This is the same selection request with Block setting the layout.
    return GetSpriteTextSelection(Block(Plain(id, utf8, kUtf8, size, -1.0f, x, y), block), from, to, out, capacity);
}
[[deprecated("use GetSpriteTextSelection")]]
inline std::size_t SpriteFontPathSelectionQuadsUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                                    TextAlign align, float size, std::uint32_t from, std::uint32_t to,
                                                    SelectionQuad* out, std::size_t capacity) noexcept {
    using namespace sprite_font_older;
    // This is the path form, with the start left at (0, 0) and placement taken from the path,
    // offset and align.
    return GetSpriteTextSelection(Path(Plain(id, utf8, kUtf8, size), path, offset, align), from, to, out, capacity);
}
