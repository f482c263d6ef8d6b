// A call resolved once, and the layout that walks its text.
//
// Resolve turns a TextCall (or a kept text with its style) into one value
// that every later step reads: the font, the platform, the style as numbers.
// Nothing writes the font's stored styles.
//
// Lay walks the text once (decoding, glyph lookup through the fallback
// chain, kerning, tabs, line breaking, justification, the markup's colours
// and the reveal's character count) and hands each glyph to a LaidSink as a
// LaidGlyph: everything placement needs that does not depend on where or
// how the text is turned. A sink either places glyphs at once (the
// immediate calls, place.h) or keeps them (kept texts, which replay them to
// the same placer each frame), so both draw the same quads by construction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "block_lines.h"
#include "font_extras.h"
#include "markup.h"
#include "numbers.h"
#include "sprite_font.h"
#include "walk.h"

namespace sprite_font_detail {

// What a styled call does to each glyph besides placing it.
struct GameStyle {
    bool on = false;            // a TextStyle was given
    bool markup = false;
    std::int64_t reveal = 0;    // characters that draw
    GlyphEffectFunction effect = nullptr;
    void* user = nullptr;
    float time = 0.0f;          // finite
    std::uint32_t tint = 0xFFFFFF;  // 0xBBGGRR
    float size = 1.0f;          // for the effect tags' amplitudes
    std::uint8_t bars = 0;      // the style's underline and strikethrough (kUnderline, kStrike)
    // The font and size glyphs draw at (a face's font of that size): the bars' metrics.
    const SpriteFont* font = nullptr;
    float drawSize = 1.0f;
};

struct Resolved {
    const SpriteFont* font = nullptr;  // null: the call does nothing
    SpritePlatform* platform = nullptr;
    const unsigned char* text = nullptr;
    bool utf8 = true;
    std::int32_t codePage = CodePageFontDefault;
    TextLayoutKind kind = TextLayoutLine;
    const TextBlock* block = nullptr;
    const TextPath* path = nullptr;
    float pathOffset = 0.0f;
    TextAlign pathAlign = TextAlignLeft;
    std::int32_t x = 0, y = 0;
    TextDirection layoutDirection = TextDirectionAuto;
    TextDirection direction = TextDirectionAuto;  // the layout's, else the style's
    bool bidi = false;          // UTF-8 text that needs the bidirectional order (NeedsBidi)
    bool vertical = false;      // TextDirectionTtb: in columns (rotation has its quarter turn in)
    // Glyphs tell where grapheme clusters go on (GlyphRef::joined): for caret
    // stops, the reveal, the length cut, arcs, paths, the bidirectional order.
    bool clusters = false;
    std::shared_ptr<const ShapedText> shaped;  // a shaper's glyphs for the text's runs that need one

    float size = 1.0f;
    float rotation = 0.0f, arc = 0.0f;  // degrees
    float alignX = 0.0f, alignY = 0.0f, maxLength = 0.0f;
    bool lineKerning = false;   // lines and paths
    bool blockKerning = false;  // blocks
    float tabStop = 0.0f;       // pixels at the size
    std::int32_t alpha = 255;   // display transparency
    GameStyle game;
    bool shows = true;          // false: an infinite size, rotation or arc places nothing
};

// The horizontal anchor's factor: columns move their turned extent, whose
// top left is then (x, y) unmoved.
inline float AnchorX(const Resolved& r) noexcept { return r.vertical ? r.alignX - 1.0f : r.alignX; }

// Resolves a call; the font is null when it names none or has no text.
Resolved Resolve(const TextCall& call) noexcept;
// The layout part alone (the layout is referred to, not copied).
void ResolveLayout(Resolved& r, const SpriteTextLayout& layout, std::int32_t x, std::int32_t y) noexcept;
// The style part alone, on a font already found.
void ResolveStyle(Resolved& r, const TextStyle* style, float size, float transparency) noexcept;
// Last: whether the text takes the bidirectional order (given whether it
// holds right-to-left characters, NeedsBidi), and the path's Start or End.
void ResolveBidi(Resolved& r, bool rightToLeftCharacters) noexcept;

inline TextWalk WalkOf(const Resolved& r) noexcept {
    TextWalk walk{*r.font, r.text, r.utf8};
    walk.codePage = r.codePage == CodePageFontDefault ? CodePageOf(ExtrasOf(*r.font)) : r.codePage;
    walk.markup = r.utf8 && r.game.markup;
    walk.tabs = r.utf8;
    // Arabic is right to left, so only text in the bidirectional order can hold it.
    walk.arabicForms = r.bidi && HasArabicForms(ExtrasOf(*r.font));
    walk.clusters = r.utf8 && r.clusters;
    walk.shaped = r.utf8 ? r.shaped.get() : nullptr;
    walk.vertical = r.vertical;
    return walk;
}

// One glyph as laid out. The glyph's reference comes first, so a placed
// glyph's reference leads back to it.
struct LaidGlyph {
    GlyphRef ref;
    float penX;               // straight pen where it stands, at the size (kerning, tabs, justification in)
    float tabJump;            // a tab: how far it moves the pen
    std::int32_t kern;        // kerning amount before it, atlas pixels (0: none)
    std::uint32_t line;       // block line
    std::uint32_t before;     // characters before it (game text; tags are none)
    std::uint32_t through;    // characters up to it, itself included (the reveal's count)
    std::uint32_t rgba;       // the markup's colour 0xAABBGGRR where it stands
    std::uint8_t markAlpha;   // the markup's transparency factor
    std::uint8_t effects;     // the markup's wave 1, shake 2, pulse 4, underline 8, strikethrough 16
    bool ellipsis;            // a block's ellipsis, not the text's
    std::uint8_t level;       // its bidirectional level on its line: odd shows right to left
};
static_assert(offsetof(LaidGlyph, ref) == 0);

// Before a block's lines: its extent (when measured) and line metrics.
struct LaidStart {
    bool measured = false;
    TextBlockExtent extent{0, 0, 0};
    float lineAdvance = 0.0f;
    float lineHeight = 0.0f;    // the font's line height x size
    // Paths: the run's length along the path and its glyphs.
    double runLength = 0.0;
    std::size_t runGlyphs = 0;
    std::uint32_t textLength = 0;  // bytes of the text (the last caret stop's index)
};

// A block's line: where it starts within its room.
struct LaidLine {
    std::uint32_t index;
    std::int32_t shift;
};

// After a line's glyphs: the caret stop after its last character.
struct LaidLineEnd {
    std::uint32_t index;      // line
    std::uint32_t textIndex;  // the byte after its last character
    float penX;               // the pen after its last glyph (a line cut short: where the walk ended)
    std::uint8_t level = 0;   // its paragraph's level: odd writes right to left
};

class LaidSink {
public:
    virtual void Start(const LaidStart& start) noexcept = 0;
    virtual void Line(const LaidLine& line) noexcept = 0;
    virtual void Glyph(const LaidGlyph& glyph) noexcept = 0;
    virtual void LineEnd(const LaidLineEnd& end) noexcept = 0;

protected:
    ~LaidSink() = default;
};

// Lays out the resolved call's text into sink. measure: blocks always work
// out their extent (kept texts, whose anchors change after the layout).
void Lay(const Resolved& r, LaidSink& sink, bool measure) noexcept;
// The same in logical order, as if every character wrote left to right.
void LayLogical(const Resolved& r, LaidSink& sink, bool measure) noexcept;

// The line's extent under its rotation and arc (one line, any kind), and
// the pen's travel over it (advances, kerning and tabs) at the size.
struct LineMeasure {
    std::int32_t width, height;
    double length;
    std::size_t glyphs;
};
LineMeasure MeasureLine(const Resolved& r) noexcept;
// A line of bytes without kerning: each byte's slot, nothing else.
LineMeasure MeasureBytes(const SpriteFont& font, const unsigned char* text, float size, float rotation,
                         float arc) noexcept;
// Glyphs already laid out, kept in a form of their own, handed out in order.
class LaidGlyphs {
public:
    virtual std::size_t Count() const noexcept = 0;
    virtual void At(std::size_t i, LaidGlyph* out) const noexcept = 0;

protected:
    ~LaidGlyphs() = default;
};
// The same over glyphs already laid out.
LineMeasure MeasureLaid(const Resolved& r, const LaidGlyphs& glyphs) noexcept;
double RunLength(const Resolved& r) noexcept;
TextBlockExtent MeasureBlockOf(const Resolved& r) noexcept;

// The distance between tab stops for a font at a size.
float TabStopOf(const SpriteFont& font, std::int32_t tabWidth, float size) noexcept;

}  // namespace sprite_font_detail
