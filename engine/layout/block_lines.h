// Blocks cut into lines: the block's setting, the line breaker (line feeds,
// wrapping, the line limit's ellipsis), measuring and alignment. The block
// layout (block.cpp) draws what these hand out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "font_extras.h"
#include "numbers.h"
#include "walk.h"

namespace sprite_font_detail::block {

// What a call's arguments and the font make of a block.
struct Setting {
    const SpriteFont& font;
    TextWalk walk;              // how the text is walked
    Spacing spacing;            // size and kerning; never a space extra
    bool wrapping = false;      // wrapWidth > 0
    float wrap = 0.0f;          // the wrap width, when wrapping
    TextAlign align = TextAlignLeft;  // Start and End made left and right
    bool startEnd = false;      // the block said Start or End: right-to-left paragraphs turn them
    bool sided = false;         // some paragraph may stand at the right: the extent spans the wrap width
    std::int64_t maxLines = 0;  // 0: no limit
    float lineHeight = 0.0f;    // the font's line height x size: the last line's share of the height
    float lineAdvance = 0.0f;   // from one line's y to the next
    unsigned char ellipsis[4] = {};  // 0-terminated, in the walk's encoding
};

// A walk of the setting's ellipsis: its glyphs count from the ellipsis.
inline TextWalk EllipsisWalk(const Setting& s) noexcept {
    return TextWalk{s.walk.font, s.ellipsis, s.walk.codePoints, s.walk.codePage};
}

Setting MakeSetting(const TextWalk& walk, float size, const TextBlock& block) noexcept;

// One line as the breaker hands it out.
struct Line {
    const unsigned char* begin;     // first byte to walk
    const unsigned char* inkBegin;  // first glyph that is not a space (end when none): justification starts here
    const unsigned char* end;       // one past the last byte to walk
    float width;                    // the pen after the line's last glyph that is not a space
    std::int32_t spaces;            // space glyphs after inkBegin, before that last glyph
    std::int32_t glyphs;            // glyphs from inkBegin up to that last glyph (UTF-8 lines that wrap)
    std::int32_t ideographGaps;     // boundaries among those glyphs that JustifiesBetween widens (UTF-8 lines
                                    // that wrap and justify)
    bool paragraphEnd;              // ended by a line feed or the text's end, not by wrapping
    bool ellipsis;                  // the setting's ellipsis follows end
};

// The widths of a block's first unwrapped lines as one pass measured them,
// for the pass that draws them: centring or right-aligning without a wrap
// width, or anchoring, then walks each of those lines once less.
struct LineWidths {
    static constexpr std::size_t kLines = 512;
    float width[kLines];
    std::size_t count = 0;
};

// Cuts a text into lines: at line feeds (a CR before one belongs to it),
// and when wrapping, at the last space that lets a line fit, after a hyphen,
// or between two glyphs of a word that fits nowhere. UTF-8 text wraps at
// the last opportunity Unicode's line-breaking rules give instead (between
// ideographs, never before closing punctuation or small kana, never after
// an opening bracket), else between two glyphs. Every line takes at
// least one glyph, so the breaker always gets on. Each byte of the text is
// walked at most twice (a word that does not fit is walked again on the
// next line), and every paragraph's end is searched once.
class LineBreaker {
public:
    // measure: work out widths and spaces (wrapping always does). record
    // keeps the widths of unwrapped lines; replay hands them out again
    // (only their widths: justification, which needs more, never reaches an
    // unwrapped line).
    LineBreaker(const Setting& setting, const unsigned char* text, bool measure, LineWidths* record = nullptr,
                const LineWidths* replay = nullptr) noexcept
        : s_(setting), measure_(measure || setting.wrapping), at_(text), record_(record), replay_(replay) {}

    bool Next(Line* line) noexcept;

    // Whether the text goes on after the lines handed out with anything
    // but spaces and line breaks.
    bool MoreText() const noexcept;

private:
    // Walks the line, filling in its width, ink and spaces; true when it
    // wraps (then line->end and resume_ are where it breaks).
    bool Measure(Line* line) noexcept;
    void MeasureWhole(Line* line) noexcept;

    const Setting& s_;
    bool measure_;
    const unsigned char* at_;               // where the next line starts
    const unsigned char* stop_ = nullptr;   // end of the paragraph's text (before its CR LF or LF)
    const unsigned char* next_ = nullptr;   // start of the next paragraph; null after the last
    const unsigned char* resume_ = nullptr; // where a wrapped line's successor starts
    bool inParagraph_ = false;              // the next line continues a wrapped paragraph
    bool done_ = false;
    LineWidths* record_;
    const LineWidths* replay_;
    std::size_t lines_ = 0;                 // lines handed out
};

// The last allowed line when text follows it: it keeps its glyphs up to the
// last one after which the ellipsis still ends within the wrap width (up to
// its last glyph that is not a space when there is no width), and the
// ellipsis follows. When no glyph leaves room, the ellipsis stands alone.
void Shorten(const Setting& s, Line* line) noexcept;

// Lays the text out line by line, handing each line to onLine(index, line);
// returns the number of lines.
template <typename OnLine>
std::int64_t Layout(const Setting& s, const unsigned char* text, bool measure, OnLine&& onLine,
                    const LineWidths* replay = nullptr) noexcept {
    LineBreaker breaker(s, text, measure, nullptr, replay);
    Line line;
    std::int64_t index = 0;
    while (breaker.Next(&line)) {
        const bool lastAllowed = s.maxLines > 0 && index + 1 == s.maxLines;
        if (lastAllowed && breaker.MoreText()) Shorten(s, &line);
        onLine(index, line);
        ++index;
        if (lastAllowed) break;
    }
    return index;
}

struct Measured {
    float widest;  // the widest line's width, at least 0
    std::int64_t lines;
};

// record: where to keep the widths of unwrapped lines, or null.
Measured MeasureLines(const Setting& s, const unsigned char* text, LineWidths* record = nullptr) noexcept;

TextBlockExtent ExtentOf(const Setting& s, const Measured& m) noexcept;

// Where a line starts within the room it is aligned in, and what justification adds to each of its spaces.
struct Placement {
    std::int32_t shift;
    float spaceExtra;
    float glyphExtra;      // a justified line without spaces spreads its room between its glyphs
    float ideographExtra;  // a justified line with ideographs: each boundary beside one takes a space's share
};

// align: the line's (AlignOf); rtl: its paragraph writes right to left.
Placement Place(const Setting& s, float room, const Line& line, TextAlign align, bool rtl) noexcept;
inline Placement Place(const Setting& s, float room, const Line& line) noexcept {
    return Place(s, room, line, s.align, false);
}
// The alignment of a paragraph's lines.
TextAlign AlignOf(const Setting& s, bool rtl) noexcept;

inline std::int32_t AddSaturated(std::int32_t a, std::int32_t b) noexcept {
    const std::int64_t sum = std::int64_t{a} + b;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

// Walks one laid-out line with show(glyph, at, penX): the part before its
// first glyph without widening, the rest with the justification's extra,
// then the ellipsis. Returns the pen after the line.
template <typename Show>
float WalkLine(const Setting& s, const Line& line, const Placement& place, Show&& show) noexcept {
    const float spaceExtra = place.spaceExtra;
    WalkState state;
    if (place.glyphExtra != 0.0f) {
        WalkShared(s.walk, s.spacing, line.begin, line.inkBegin, state, show);
        Spacing wide = s.spacing;
        wide.glyphExtra = place.glyphExtra;
        WalkShared(s.walk, wide, line.inkBegin, line.end, state, show);
    } else if (spaceExtra != 0.0f || place.ideographExtra != 0.0f) {
        WalkShared(s.walk, s.spacing, line.begin, line.inkBegin, state, show);
        Spacing wide = s.spacing;
        wide.spaceExtra = spaceExtra;
        wide.ideographExtra = place.ideographExtra;
        WalkShared(s.walk, wide, line.inkBegin, line.end, state, show);
    } else if (!s.spacing.kerning) {
        // The common line: a walk whose kerning and widening are known to be
        // none, as a single line's, with no test for them per glyph.
        Spacing plain{s.spacing.size};
        plain.tabStop = s.spacing.tabStop;
        WalkShared(s.walk, plain, line.begin, line.end, state, show);
    } else {
        WalkShared(s.walk, s.spacing, line.begin, line.end, state, show);
    }
    if (line.ellipsis) WalkShared(EllipsisWalk(s), s.spacing, s.ellipsis, nullptr, state, show);
    return state.penX;
}

}  // namespace sprite_font_detail::block
