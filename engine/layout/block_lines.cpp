// Line breaking, measuring and alignment of blocks.
#include "block_lines.h"

#include <cmath>
#include <limits>

#include "line_break.h"

namespace sprite_font_detail::block {

namespace {

constexpr std::int32_t kEllipsisCharacter = 0x2026;

// Tags (when the text has markup) draw nothing either.
bool IsNothingButBreaks(const unsigned char* p, bool markup) noexcept {
    for (;;) {
        while (*p == ' ' || *p == '\n' || *p == '\r') ++p;
        if (!markup || *p != '[') break;
        const Tag tag = ParseTag(p, nullptr);
        if (tag.kind <= TagKind::Icon) break;  // text, or an icon that may draw
        p += tag.length;
    }
    return *p == 0;
}

constexpr auto kPass = [](const GlyphRef&, const unsigned char*, float) noexcept { return true; };

}  // namespace

Setting MakeSetting(const TextWalk& walk, float size, const TextBlock& block) noexcept {
    const SpriteFont& font = walk.font;
    const FontExtras& extras = ExtrasOf(font);
    Setting s{font, walk, Spacing{size, block.kerning && HasKerning(font), 0.0f}};
    s.wrapping = block.wrapWidth > 0;
    s.wrap = ToFloat(block.wrapWidth);
    const bool known = block.align == TextAlignLeft || block.align == TextAlignCenter ||
                       block.align == TextAlignRight || block.align == TextAlignJustify;
    // Start and End are left and right until a right-to-left paragraph turns them (AlignOf).
    s.startEnd = block.align == TextAlignStart || block.align == TextAlignEnd;
    s.align = known ? block.align : (block.align == TextAlignEnd ? TextAlignRight : TextAlignLeft);
    s.maxLines = block.maxLines > 0 ? block.maxLines : 0;
    const float spacing = std::isfinite(block.lineSpacing) ? block.lineSpacing : 1.0f;
    const float lineHeight = ToFloat(LineHeightOf(extras));
    s.lineHeight = lineHeight * size;
    s.lineAdvance = (lineHeight * spacing) * size;
    // The font's own ellipsis character where it has that glyph, else three full stops.
    GlyphRef found{};
    GlyphSlot scratch;
    const std::int32_t code = ConvertUnicodeToCodePage(CodePageOf(extras), kEllipsisCharacter);
    if (walk.codePoints && FindGlyph(walk, kEllipsisCharacter, &found, &scratch)) {
        s.ellipsis[0] = 0xE2, s.ellipsis[1] = 0x80, s.ellipsis[2] = 0xA6;  // U+2026 in UTF-8
    } else if (!walk.codePoints && code > 0 && font.glyphs[code].present != 0) {
        s.ellipsis[0] = static_cast<unsigned char>(code);
    } else {
        s.ellipsis[0] = s.ellipsis[1] = s.ellipsis[2] = '.';
    }
    return s;
}

bool LineBreaker::Next(Line* line) noexcept {
    if (done_) return false;
    const unsigned char* p = at_;
    if (!inParagraph_) {
        const unsigned char* q = p;
        while (*q != 0 && *q != '\n') ++q;
        next_ = *q == '\n' ? q + 1 : nullptr;
        stop_ = *q == '\n' && q > p && q[-1] == '\r' ? q - 1 : q;
    } else {
        while (p != stop_ && *p == ' ') ++p;  // spaces at the start of a wrapped line are dropped
    }
    *line = Line{p, p, stop_, 0.0f, 0, 0, 0, true, false};
    const std::size_t index = lines_++;
    if (measure_ && !s_.wrapping && replay_ != nullptr && index < replay_->count) {
        line->width = replay_->width[index];
    } else if (measure_ && Measure(line)) {
        at_ = resume_;
        inParagraph_ = true;
        return true;
    } else if (measure_ && !s_.wrapping && record_ != nullptr && record_->count < LineWidths::kLines) {
        record_->width[record_->count++] = line->width;
    }
    line->end = stop_;
    line->paragraphEnd = true;
    inParagraph_ = false;
    if (next_ == nullptr) {
        done_ = true;
        at_ = stop_;
    } else {
        at_ = next_;
    }
    return true;
}

// Bytes break after a space or a hyphen; UTF-8 text where Unicode's
// line-breaking rules allow, its breaking spaces hanging past the end.
bool LineBreaker::Measure(Line* line) noexcept {
    if (!s_.wrapping) {
        MeasureWhole(line);
        return false;
    }
    const bool unicode = s_.walk.codePoints;
    struct Break {
        const unsigned char* end;
        const unsigned char* resume;
        float width;
        std::int32_t spaces, glyphs, gaps;
    };
    Break last{nullptr, nullptr, 0.0f, 0, 0, 0};
    bool ink = false;
    bool wrapped = false;
    const unsigned char* inkEnd = line->begin;
    float inkWidth = 0.0f;
    std::int32_t spaces = 0, inkSpaces = 0;
    // Glyphs and the boundaries beside ideographs are counted for UTF-8
    // lines only (the latter only when justified): byte lines justify by
    // their spaces alone.
    std::int32_t glyphs = 0, inkGlyphs = 0;
    const bool countGaps = unicode && s_.align == TextAlignJustify;
    std::int32_t inkGaps = 0;
    char32_t previous = 0;
    const float size = s_.spacing.size;
    // Each line starts the rules afresh: nothing breaks before its first glyph.
    sprite_font_detail::BreakRules rules;
    WalkState state;
    Walk(s_.walk, s_.spacing, line->begin, stop_, state,
         [&](const GlyphRef& glyph, const unsigned char* at, float penX) {
             if (unicode) {
                 // A break the rules hold open (a bracket after a currency sign)
                 // is taken as no break.
                 const bool allowed = rules.Next(glyph.codePoint).before == BreakAction::Allowed;
                 if (allowed && ink) last = Break{inkEnd, at, inkWidth, inkSpaces, inkGlyphs, inkGaps};
             }
             const float after = penX + ToFloat(glyph.slot->advance) * GlyphSize(glyph, size);
             if (unicode ? LineBreakSpaceHangs(glyph.codePoint) : *at == ' ') {
                 // Spaces hang past the line's end and never wrap by themselves;
                 // after a word a byte space is a place to break.
                 if (ink) {
                     if (!unicode) last = Break{inkEnd, at + 1, inkWidth, inkSpaces, 0, 0};
                     spaces += *at == ' ' ? 1 : 0;
                     glyphs += unicode ? 1 : 0;
                 }
                 previous = glyph.codePoint;
                 return true;
             }
             if (ink && after > s_.wrap) {
                 wrapped = true;
                 if (last.end == nullptr) last = Break{inkEnd, at, inkWidth, inkSpaces, inkGlyphs, inkGaps};  // within a word
                 return false;
             }
             // As the walk that justifies the line finds them (walk.h): from its first glyph that is not a space.
             if (countGaps && ink && JustifiesBetween(previous, glyph.codePoint)) ++inkGaps;
             previous = glyph.codePoint;
             if (!ink) line->inkBegin = at;
             ink = true;
             glyphs += unicode ? 1 : 0;
             inkEnd = at + glyph.bytes;
             inkWidth = after;
             inkSpaces = spaces;
             inkGlyphs = glyphs;
             if (!unicode && *at == '-') last = Break{inkEnd, at + 1, after, spaces, 0, 0};
             return true;
         });
    if (!ink) line->inkBegin = stop_;
    if (!wrapped) {
        line->width = inkWidth;
        line->spaces = inkSpaces;
        line->glyphs = inkGlyphs;
        line->ideographGaps = inkGaps;
        return false;
    }
    line->end = last.end;
    line->width = last.width;
    line->spaces = last.spaces;
    line->glyphs = last.glyphs;
    line->ideographGaps = last.gaps;
    line->paragraphEnd = false;
    resume_ = last.resume;
    return true;
}

// A paragraph that is not wrapped is one line: only its width and the
// spaces inside its ink are wanted, which a lighter walk finds.
void LineBreaker::MeasureWhole(Line* line) noexcept {
    bool ink = false;
    float inkWidth = 0.0f;
    std::int32_t spaces = 0;
    std::int32_t inkSpaces = 0;
    const float size = s_.spacing.size;
    const auto visit = [&](const GlyphRef& glyph, const unsigned char* at, float penX) {
        if (*at == ' ') {
            spaces += ink ? 1 : 0;
            return true;
        }
        if (!ink) line->inkBegin = at;
        ink = true;
        inkWidth = penX + ToFloat(glyph.slot->advance) * GlyphSize(glyph, size);
        inkSpaces = spaces;
        return true;
    };
    WalkState state;
    if (!s_.spacing.kerning) {
        Spacing plain{size};
        plain.tabStop = s_.spacing.tabStop;
        WalkShared(s_.walk, plain, line->begin, stop_, state, visit);
    } else {
        WalkShared(s_.walk, s_.spacing, line->begin, stop_, state, visit);
    }
    if (!ink) line->inkBegin = stop_;
    line->width = inkWidth;
    line->spaces = inkSpaces;
}

bool LineBreaker::MoreText() const noexcept { return !done_ && !IsNothingButBreaks(at_, s_.walk.markup); }

void Shorten(const Setting& s, Line* line) noexcept {
    const TextWalk ellipsis = EllipsisWalk(s);
    WalkState alone;
    WalkShared(ellipsis, s.spacing, s.ellipsis, nullptr, alone, kPass);
    const unsigned char* cut = line->begin;
    float width = alone.penX;
    const float size = s.spacing.size;
    WalkState state;
    WalkShared(s.walk, s.spacing, line->begin, line->end, state,
         [&](const GlyphRef& glyph, const unsigned char* at, float penX) {
             if (*at == ' ') return true;
             WalkState with{penX + ToFloat(glyph.slot->advance) * GlyphSize(glyph, size), true, glyph};
             WalkShared(ellipsis, s.spacing, s.ellipsis, nullptr, with, kPass);
             if (!s.wrapping || !(with.penX > s.wrap)) {
                 cut = at + glyph.bytes;
                 width = with.penX;
             }
             return true;
         });
    line->end = cut;
    line->inkBegin = cut;
    line->width = width;
    line->spaces = 0;
    line->ideographGaps = 0;
    line->ellipsis = true;
}

Measured MeasureLines(const Setting& s, const unsigned char* text, LineWidths* record) noexcept {
    float widest = 0.0f;
    LineBreaker breaker(s, text, true, record);
    Line line;
    std::int64_t lines = 0;
    // As Layout walks, with the breaker's record kept.
    while (breaker.Next(&line)) {
        const bool lastAllowed = s.maxLines > 0 && lines + 1 == s.maxLines;
        if (lastAllowed && breaker.MoreText()) Shorten(s, &line);
        if (line.width > widest) widest = line.width;
        ++lines;
        if (lastAllowed) break;
    }
    return {widest, lines};
}

TextBlockExtent ExtentOf(const Setting& s, const Measured& m) noexcept {
    // Aligned lines spread over the wrap width, so the block's box is that wide.
    float width = m.widest;
    if (s.wrapping && (s.align != TextAlignLeft || s.sided) && width < s.wrap) width = s.wrap;
    float height = s.lineHeight;
    if (m.lines > 1) height = static_cast<float>(m.lines - 1) * s.lineAdvance + height;
    const std::int64_t lines = m.lines < std::numeric_limits<std::int32_t>::max() ? m.lines
                                                                                  : std::numeric_limits<std::int32_t>::max();
    return {RoundToInt32(width), RoundToInt32(height), static_cast<std::int32_t>(lines)};
}

TextAlign AlignOf(const Setting& s, bool rtl) noexcept {
    if (!rtl || !s.startEnd) return s.align;
    return s.align == TextAlignLeft ? TextAlignRight : TextAlignLeft;
}

Placement Place(const Setting& s, float room, const Line& line, TextAlign align, bool rtl) noexcept {
    const float spare = room - line.width;
    if (!(spare > 0.0f)) return {0, 0.0f, 0.0f, 0.0f};  // a line as wide as the room or wider starts at its left
    // A justified right-to-left paragraph's last line stands at its right.
    if (align == TextAlignJustify && rtl && (line.paragraphEnd || line.ellipsis)) align = TextAlignRight;
    switch (align) {
        case TextAlignCenter: return {RoundToInt32(spare * 0.5f), 0.0f, 0.0f, 0.0f};
        case TextAlignRight: return {RoundToInt32(spare), 0.0f, 0.0f, 0.0f};
        case TextAlignJustify:
            if (line.paragraphEnd || line.ellipsis) return {0, 0.0f, 0.0f, 0.0f};
            if (line.ideographGaps > 0) {
                // Every space and every boundary beside an ideograph takes an equal share.
                const float share = spare / static_cast<float>(std::int64_t{line.spaces} + line.ideographGaps);
                return {0, line.spaces != 0 ? share : 0.0f, 0.0f, share};
            }
            if (line.spaces != 0) return {0, spare / ToFloat(line.spaces), 0.0f, 0.0f};
            // A UTF-8 line with neither (a word broken between glyphs) spreads the room between its glyphs.
            if (s.walk.codePoints && line.glyphs > 1) return {0, 0.0f, spare / ToFloat(line.glyphs - 1), 0.0f};
            return {0, 0.0f, 0.0f, 0.0f};
        default: return {0, 0.0f, 0.0f, 0.0f};
    }
}

}  // namespace sprite_font_detail::block

namespace sprite_font_detail {

namespace {

// The characters a justified line spreads its room around, as East Asian
// typesetting does: CJK ideographs (the unified ones with every extension,
// the compatibility ones, the iteration marks and ideographic zero), kana,
// Hangul syllables and the fullwidth forms.
bool IsIdeograph(char32_t c) noexcept {
    if (c < 0x3005) return false;  // the common case: every script before CJK
    return c <= 0x3007 ||                                                 // 々 〆 〇
           (c >= 0x3041 && c <= 0x30FF && c != 0x3099 && c != 0x309A) ||  // kana, not the combining sound marks
           (c >= 0x31F0 && c <= 0x31FF) ||                                // small kana for Ainu
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7A3) ||                                // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||                                // compatibility ideographs
           (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||  // fullwidth forms
           (c >= 0x20000 && c <= 0x3FFFD);                                // the ideographic planes
}

}  // namespace

// A boundary with an ideograph on either side, unless a space is on the
// other (spaces take their own share) or a mark or joiner holds the two
// glyphs together.
bool JustifiesBetween(char32_t before, char32_t after) noexcept {
    if (!IsIdeograph(before) && !IsIdeograph(after)) return false;
    if (LineBreakSpaceHangs(before) || LineBreakSpaceHangs(after) || before == 0x200D) return false;
    const LineBreakClass joined = LineBreakClassOf(after);
    return joined != LineBreakClass::CM && joined != LineBreakClass::ZWJ;
}

}  // namespace sprite_font_detail
