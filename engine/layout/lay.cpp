// Resolving a call, laying out its text, and measuring it.
#include <cmath>
#include <cstring>
#include <optional>

#include "bidi_lay.h"
#include "block_lines.h"
#include "lay_line.h"
#include "layout.h"
#include "scratch.h"

namespace sprite_font_detail {

float TabStopOf(const SpriteFont& font, std::int32_t tabWidth, float size) noexcept {
    if (tabWidth <= 0) return 0.0f;
    const FontExtras& extras = ExtrasOf(font);
    GlyphRef space{};
    std::int32_t advance = 0;
    if (OwnGlyph(font, extras, U' ', CodePageOf(extras), &space)) advance = space.slot->advance;
    const float stop = ToFloat(tabWidth) * (ToFloat(advance) * size);
    return std::isfinite(stop) && stop > 0.0f ? stop : 0.0f;
}

void ResolveStyle(Resolved& r, const TextStyle* style, float size, float transparency) noexcept {
    const SpriteFont& font = *r.font;
    const bool blockKerns = r.block == nullptr || r.block->kerning;
    if (style == nullptr) {
        r.size = UsesFontDefault(size) ? font.StyleSize : size;
        const float t = UsesFontDefault(transparency) ? ToFloat(font.StyleTransparency) : transparency;
        r.alpha = RoundToInt32(t);
        r.rotation = font.StyleRotation;
        r.arc = font.StyleArc;
        r.alignX = font.StyleAlignX;
        r.alignY = font.StyleAlignY;
        r.maxLength = font.StyleMaxLength;
        r.lineKerning = !ExtrasOf(font).kerningOff && HasKerning(font);
        r.blockKerning = blockKerns && HasKerning(font);
        r.game = GameStyle{};
    } else {
        r.size = UsesFontDefault(style->size) ? font.StyleSize : style->size;
        float t = UsesFontDefault(style->transparency) ? ToFloat(font.StyleTransparency) : style->transparency;
        t = t > 255.0f ? 255.0f : (t > 0.0f ? t : 0.0f);  // NaN: 0
        r.alpha = RoundToInt32(t);
        r.rotation = style->rotation;
        r.arc = style->arc;
        r.alignX = style->alignX;
        r.alignY = style->alignY;
        r.maxLength = style->maxLength;
        r.lineKerning = style->kerning && HasKerning(font);
        r.blockKerning = blockKerns && style->kerning && HasKerning(font);
        r.game.on = true;
        r.game.markup = style->markup;
        r.game.reveal = style->reveal;
        r.game.effect = style->effect;
        r.game.user = style->user;
        r.game.time = std::isfinite(style->time) ? style->time : 0.0f;
        r.game.tint = style->tint & 0xFFFFFF;
        r.game.size = r.size;
        r.game.bars = static_cast<std::uint8_t>((style->underline ? kUnderline : 0) | (style->strikethrough ? kStrike : 0));
    }
    // A face drawn at another size than its own: its font of that size.
    if (GlyphSource* source = ExtrasOf(font).source)
        if (const SpriteFont* sized = source->AtSize(&r.size)) r.font = Follow(*sized);
    r.game.font = r.font;
    r.game.drawSize = r.size;
    r.tabStop = r.utf8 ? TabStopOf(*r.font, r.block != nullptr ? r.block->tabWidth : 4, r.size) : 0.0f;
    const TextDirection given = style != nullptr ? style->direction : TextDirectionAuto;
    r.direction = r.layoutDirection != TextDirectionAuto ? r.layoutDirection
                                                         : (given <= TextDirectionTtb ? given : TextDirectionAuto);
    // Columns are a line or block turned a quarter, its upright glyphs turned back.
    r.vertical = r.direction == TextDirectionTtb && r.kind != TextLayoutPath;
    if (r.vertical) r.rotation = r.rotation + 90.0f;

    // An infinite size or turn would send every glyph to the screen's edge.
    r.shows = std::isfinite(r.size) && std::isfinite(r.rotation) && std::isfinite(r.arc);
}

void ResolveBidi(Resolved& r, bool rightToLeftCharacters) noexcept {
    r.bidi = r.utf8 && (rightToLeftCharacters || r.direction == TextDirectionRtl);
    // Where a cluster's glyphs must stay together: what draws a game's text,
    // a cut, an arc or a path, and the bidirectional order, which keeps a
    // cluster's marks after its base.
    r.clusters = r.game.on || r.bidi || r.kind == TextLayoutPath ||
                 (r.kind == TextLayoutLine && (!IsPlusZero(r.maxLength) || !IsPlusZero(r.arc)));
    if (r.pathAlign == TextAlignStart || r.pathAlign == TextAlignEnd) {
        const bool rtl = r.bidi && ParagraphRtl(r.text, r.direction, r.game.markup);
        r.pathAlign = (r.pathAlign == TextAlignEnd) != rtl ? TextAlignRight : TextAlignLeft;
    }
}

Resolved Resolve(const TextCall& call) noexcept {
    Resolved r;
    const SpriteFont* font = FontFor(call.font);
    if (font == nullptr) return r;
    if (call.text == nullptr) {
        NoteFailure(Failure::NullText);
        return r;
    }
    r.font = font;
    r.platform = GetSpritePlatform();
    r.text = reinterpret_cast<const unsigned char*>(call.text);
    r.utf8 = call.encoding != TextEncodingBytes;
    r.codePage = call.style != nullptr ? call.style->codePage : call.codePage;
    ResolveLayout(r, call.layout, call.x, call.y);
    ResolveStyle(r, call.style, call.size, call.transparency);
    BeginLayCall();  // a new call: no analysis of an earlier one is taken for this text
    if (r.utf8 && ShaperSet()) r.shaped = ShapeText(*r.font, r.text, r.game.markup, r.direction);
    // A shaped text knows whether it holds right-to-left characters.
    ResolveBidi(r, r.utf8 && (r.shaped != nullptr ? r.shaped->rightToLeft : NeedsBidi(r.text, TextDirectionAuto)));
    return r;
}

void ResolveLayout(Resolved& r, const SpriteTextLayout& layout, std::int32_t x, std::int32_t y) noexcept {
    const TextLayoutKind kind = layout.kind;
    r.kind = kind == TextLayoutBlock || kind == TextLayoutPath ? kind : TextLayoutLine;
    r.block = &layout.block;
    r.path = &layout.path;
    r.pathOffset = layout.pathOffset;
    r.pathAlign = layout.pathAlign;
    r.layoutDirection = layout.direction <= TextDirectionTtb ? layout.direction : TextDirectionAuto;
    r.x = x;
    r.y = y;
}

void LayLine(const Resolved& r, const TextWalk& walk, LaidSink& sink, const LaidStart& start) noexcept {
    sink.Start(start);
    sink.Line(LaidLine{0, 0});
    Spacing spacing{r.size, r.lineKerning};
    spacing.tabStop = r.tabStop;
    WalkState state;
    LaidGlyph g{};
    g.rgba = 0xFFFFFFFFu;
    g.markAlpha = 255;
    // Game text notes the tags its walk steps over, for the reader that follows.
    TagMemo memo;
    TextWalk used = walk;
    std::optional<GameReader> reader;
    if (r.game.on) {
        used.memo = &memo;
        reader.emplace(r, &memo);
    }
    WalkShared(used, spacing, walk.origin, nullptr, state,
         [&](const GlyphRef& glyph, const unsigned char*, float penX, std::int32_t kern) {
             g.ref = glyph;
             g.penX = penX;
             g.kern = kern;
             g.tabJump = IsTab(glyph) ? NextTabStop(penX, r.tabStop) - penX : 0.0f;
             if (reader) reader->Fill(g);
             sink.Glyph(g);
             return true;
         });
    sink.LineEnd(LaidLineEnd{0, start.textLength, state.penX});
}

namespace {

// Whether a walked glyph is the ellipsis's, not the text's.
inline bool IsEllipsis(const block::Setting& s, const unsigned char* at) noexcept {
    return at >= s.ellipsis && at < s.ellipsis + sizeof s.ellipsis;
}

block::Setting BlockSetting(const Resolved& r, const TextWalk& walk) noexcept {
    TextBlock own = *r.block;
    own.kerning = r.blockKerning;
    block::Setting s = block::MakeSetting(walk, r.size, own);
    s.spacing.tabStop = r.tabStop;
    s.sided = r.bidi && s.startEnd;
    return s;
}

void LayBlock(const Resolved& r, const TextWalk& given, LaidSink& sink, bool measure) noexcept {
    using namespace block;
    // Game text notes the tags its walks step over, for the reader that follows.
    TagMemo memo;
    TextWalk walk = given;
    if (r.game.on) walk.memo = &memo;
    GameReader reader(r, &memo);
    const Setting s = BlockSetting(r, walk);
    const unsigned char* bytes = walk.origin;
    // Centring or right-aligning without a width needs the widest line, and
    // anchoring the whole extent, before the first line is placed.
    const bool anchor = !IsPlusZero(AnchorX(r)) || !IsPlusZero(r.alignY);
    // Right-to-left paragraphs turn Start and End, and a justified one's last line stands at the right.
    const bool sided = r.bidi && (s.startEnd || s.align == TextAlignJustify);
    const bool roomFromText = !s.wrapping && (s.align == TextAlignCenter || s.align == TextAlignRight || sided);
    float room = s.wrap;
    LaidStart start;
    start.lineAdvance = s.lineAdvance;
    start.lineHeight = s.lineHeight;
    start.textLength = TextLength(bytes);
    LineWidths widths;  // the measured lines, for the layout below
    if (measure || anchor || roomFromText) {
        const Measured measured = MeasureLines(s, bytes, &widths);
        if (roomFromText) room = measured.widest;
        start.extent = ExtentOf(s, measured);
        start.measured = true;
    }
    sink.Start(start);
    const bool measureLines = s.align != TextAlignLeft || sided;
    bool paragraphStart = true, rtl = false;
    LaidGlyph g{};
    g.rgba = 0xFFFFFFFFu;
    g.markAlpha = 255;
    const Setting& walked = s;
    Layout(walked, bytes, measureLines, [&](std::int64_t index, const Line& line) {
        Placement place;
        if (sided) {
            if (paragraphStart) rtl = ParagraphRtl(line.begin, r.direction, r.game.markup);
            place = Place(walked, room, line, AlignOf(walked, rtl), rtl);
        } else {
            place = Place(walked, room, line);
        }
        paragraphStart = line.paragraphEnd;
        const auto lineIndex = static_cast<std::uint32_t>(index);
        sink.Line(LaidLine{lineIndex, place.shift});
        g.line = lineIndex;
        const float end = WalkLine(walked, line, place,
                                   [&](const GlyphRef& glyph, const unsigned char* at, float penX, std::int32_t kern) {
                                       g.ref = glyph;
                                       g.penX = penX;
                                       g.kern = kern;
                                       g.tabJump = IsTab(glyph) ? NextTabStop(penX, r.tabStop) - penX : 0.0f;
                                       g.ellipsis = IsEllipsis(walked, at);
                                       if (r.game.on) reader.Fill(g);
                                       sink.Glyph(g);
                                       return true;
                                   });
        sink.LineEnd(LaidLineEnd{lineIndex, static_cast<std::uint32_t>(line.end - bytes), end});
    }, &widths);
}

void LayPath(const Resolved& r, const TextWalk& walk, LaidSink& sink) noexcept {
    LaidStart start = LineStartOf(r, walk);
    const LineMeasure run = MeasureLine(r);
    start.runLength = run.length;
    start.runGlyphs = run.glyphs;
    LayLine(r, walk, sink, start);
}

}  // namespace

void Lay(const Resolved& r, LaidSink& sink, bool measure) noexcept {
    if (r.bidi) {
        LayBidi(r, sink, measure);
        return;
    }
    LayLogical(r, sink, measure);
}

// Paths lay their glyphs as a line does, once the run is known.
void LayLogical(const Resolved& r, LaidSink& sink, bool measure) noexcept {
    const TextWalk walk = WalkOf(r);
    switch (r.kind) {
        case TextLayoutBlock: LayBlock(r, walk, sink, measure); break;
        case TextLayoutPath: LayPath(r, walk, sink); break;
        default: LayLine(r, walk, sink, LineStartOf(r, walk)); break;
    }
}

// ---------------------------------------------------------------------------
// Measuring.

namespace {

// The measurement over glyphs a source hands out: each(begin, visit)
// calls begin(first line height) once, before any glyph (the first glyph's
// line height and the size it is drawn at seed the extent across the
// writing), then visit(slot, glyph size, kern, tabJump) per glyph. Width
// and height come from one pass, each summed as if alone.
template <typename Each>
LineMeasure MeasureWith(float size, float rotation, float arc, Each&& each) noexcept {
    // Degrees throughout; measurement turns by arc x advance x size per glyph,
    // with no division by lineHeight (drawing divides: see place.h).
    float angle = rotation;
    float radians = DegToRad(angle);
    float width = 0.0f, height = 0.0f;
    double length = 0.0;
    std::size_t glyphs = 0;
    const auto begin = [&](std::int32_t firstLineHeight, float firstSize) {
        const float across = ToFloat(firstLineHeight) * firstSize;
        width = across * Sin(radians);
        height = across * Cos(radians);
    };
    // Without an arc the direction never turns (adding 0 x advance x size
    // can only change the sign of a zero angle, which no rounded result
    // shows): one factor serves every glyph. One walk serves both.
    const bool straight = IsPlusZero(arc) && std::isfinite(size);
    const float c = Cos(radians);
    const float s = Sin(radians);
    each(begin, [&](const GlyphSlot& slot, float glyphSize, std::int32_t kern, float tabJump) {
        if (straight) {
            if (kern != 0) {
                const float along = ToFloat(kern) * glyphSize;
                width = width + along * c;
                height = height + along * s;
                length += static_cast<double>(kern) * static_cast<double>(glyphSize);
            }
            const float along = tabJump != 0.0f ? tabJump : ToFloat(slot.advance) * glyphSize;
            width = width + along * c;
            height = height + along * s;
            length += tabJump != 0.0f ? static_cast<double>(tabJump)
                                      : static_cast<double>(slot.advance) * static_cast<double>(glyphSize);
            ++glyphs;
            return;
        }
        if (kern != 0) {
            const float along = ToFloat(kern) * glyphSize;
            width = width + along * Cos(radians);
            height = height + along * Sin(radians);
            length += static_cast<double>(kern) * static_cast<double>(glyphSize);
        }
        const float advance = ToFloat(slot.advance);
        angle = angle + (arc * advance) * glyphSize;
        radians = DegToRad(angle);
        const float along = tabJump != 0.0f ? tabJump : advance * glyphSize;
        width = width + along * Cos(radians);
        height = height + along * Sin(radians);
        length += tabJump != 0.0f ? static_cast<double>(tabJump)
                                  : static_cast<double>(slot.advance) * static_cast<double>(glyphSize);
        ++glyphs;
    });
    return LineMeasure{RoundToInt32(width), RoundToInt32(height), length, glyphs};
}

}  // namespace

LineMeasure MeasureBytes(const SpriteFont& font, const unsigned char* text, float size, float rotation,
                         float arc) noexcept {
    // Each byte's slot, nothing else.
    const GlyphSlot* slots = font.glyphs;
    // The first byte's slot seeds the extent across the writing, whether
    // or not it has a glyph (an empty text reads slot 0, which is all 0).
    const std::int32_t first = slots[text[0]].lineHeight;
    if (IsPlusZero(rotation) && IsPlusZero(arc) && size == 1.0f) {
        // Upright at size 1: what the general sums give, with the terms
        // that cannot change them left out (x 1 and + 0 x advance).
        const float across = ToFloat(first);
        float width = across * Sin(0.0f);
        double length = 0.0;
        std::size_t glyphs = 0;
        for (const unsigned char* p = text; *p != 0; ++p) {
            if (slots[*p].present == 0) continue;
            width = width + ToFloat(slots[*p].advance);
            length += static_cast<double>(slots[*p].advance);
            ++glyphs;
        }
        return LineMeasure{RoundToInt32(width), RoundToInt32(across * Cos(0.0f)), length, glyphs};
    }
    return MeasureWith(size, rotation, arc, [&](auto&& begin, auto&& visit) {
        begin(first, size);
        for (const unsigned char* p = text; *p != 0; ++p)
            if (slots[*p].present != 0) visit(slots[*p], size, 0, 0.0f);
    });
}

LineMeasure MeasureLine(const Resolved& r) noexcept {
    const TextWalk walk = WalkOf(r);
    // Bytes without kerning, the common measure.
    if (!walk.codePoints && !r.lineKerning) return MeasureBytes(*r.font, walk.origin, r.size, r.rotation, r.arc);
    Spacing spacing{r.size, r.lineKerning};
    spacing.tabStop = r.tabStop;
    return MeasureWith(r.size, r.rotation, r.arc, [&](auto&& begin, auto&& visit) {
        bool begun = false;
        WalkState state;
        WalkShared(walk, spacing, walk.origin, nullptr, state,
             [&](const GlyphRef& glyph, const unsigned char* at, float penX, std::int32_t kern) {
                 if (!begun) {
                     // Byte walks read the first byte's slot; code-point walks the first
                     // glyph's when it is the first character (tags before it take no room).
                     begin(!walk.codePoints ? r.font->glyphs[walk.origin[0]].lineHeight
                                            : (at == walk.origin || walk.markup ? glyph.slot->lineHeight : 0),
                           GlyphSize(glyph, r.size));
                     begun = true;
                 }
                 visit(*glyph.slot, GlyphSize(glyph, r.size), kern,
                       IsTab(glyph) ? NextTabStop(penX, r.tabStop) - penX : 0.0f);
                 return true;
             });
        if (!begun) begin(!walk.codePoints ? r.font->glyphs[walk.origin[0]].lineHeight : 0, r.size);
    });
}

LineMeasure MeasureLaid(const Resolved& r, const LaidGlyphs& glyphs) noexcept {
    const std::size_t count = glyphs.Count();
    LaidGlyph g{};
    if (count != 0) glyphs.At(0, &g);
    return MeasureWith(r.size, r.rotation, r.arc, [&](auto&& begin, auto&& visit) {
        begin(count != 0 && (g.ref.textIndex == 0 || r.game.markup) ? g.ref.slot->lineHeight : 0,
              count != 0 ? GlyphSize(g.ref, r.size) : r.size);
        for (std::size_t i = 0; i < count; ++i) {
            glyphs.At(i, &g);
            if (!g.ellipsis) visit(*g.ref.slot, GlyphSize(g.ref, r.size), g.kern, g.tabJump);
        }
    });
}

double RunLength(const Resolved& r) noexcept { return MeasureLine(r).length; }

TextBlockExtent MeasureBlockOf(const Resolved& r) noexcept {
    const TextWalk walk = WalkOf(r);
    const block::Setting s = BlockSetting(r, walk);
    return block::ExtentOf(s, block::MeasureLines(s, walk.origin));
}

}  // namespace sprite_font_detail
