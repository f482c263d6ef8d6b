// Right-to-left text in the layout: UTF-8 text that holds a character of a
// right-to-left script (or an embedding or isolate that turns the writing),
// or is asked to run right to left, is laid out in logical order as any text
// is (line breaking included) and each line is then shown in Unicode's
// bidirectional order (bidi.h): its glyphs reordered, their pens laid again
// from the line's start in that order, and brackets and other mirrored
// characters swapped for their mirrored glyph where the font has one.
// Text without any of that never comes here and lays out as it always did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bidi.h"
#include "game_emit.h"
#include "layout.h"

namespace sprite_font_detail {

// Whether UTF-8 text needs the bidirectional order: a strong right-to-left
// character (R, AL), a right-to-left embedding, override or isolate, or a
// direction of TextDirectionRtl. A quick scan: ASCII bytes are passed by.
bool NeedsBidi(const unsigned char* text, TextDirection direction) noexcept;

// Whether the paragraph that starts at begin (up to its line feed or the
// text's end) writes right to left under direction (P2-P3 for Auto).
bool ParagraphRtl(const unsigned char* begin, TextDirection direction, bool markup) noexcept;

// A text's characters (markup tags as one boundary neutral each, malformed
// bytes as U+FFFD), their byte offsets, and their levels paragraph by
// paragraph. Analysing again reuses the memory of the last analysis.
// Throws std::bad_alloc when memory runs short.
struct BidiText {
    struct Paragraph {
        std::uint32_t begin, end;  // characters; a paragraph separator ends its paragraph
        std::uint8_t level;
    };
    std::vector<char32_t> chars;
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint8_t> levels;
    std::vector<Paragraph> paragraphs;
    BidiScratch scratch;
    void Analyse(const unsigned char* text, bool markup, TextDirection direction);
    // The character at or after a byte offset.
    std::uint32_t CharAt(std::uint32_t textIndex) const noexcept;
};

// Lays the resolved call out (as Lay does) and hands each line's glyphs to
// sink in the order they show, left to right, with their pens, kerning and
// levels set for that order; each line's end carries its paragraph's level.
// Falls back to the logical order when memory runs short. logical, when
// given, takes every glyph's Glyph too, as laid out, before the reordering.
void LayBidi(const Resolved& r, LaidSink& sink, bool measure, LaidSink* logical = nullptr) noexcept;

// Caret stops of a line come from the placer in the order the glyphs show,
// each at its glyph's left edge, a line's end last. This takes a line at a
// time and hands them on (on(stop)) in one of three ways (Give):
//
// - Raw: as they came, but a ligature (StopPoint::span) split into one
//   piece per grapheme cluster it stands for, its advance shared evenly,
//   each piece a stop at its left edge; in a right-to-left run the pieces
//   run right to left. Selections read these.
// - Text: caret stops in text order. A place between two characters has a
//   stop at the edge of the character before it (where a caret stands after
//   typing it) and, where the character after it shows elsewhere (at a
//   change of direction), a second stop at that one's edge; a line's start
//   only the latter, its end only the former. So every edge of every
//   cluster has a stop, and each stop tells which side its character is on
//   (StopPoint::before).
// - Visual: each place between clusters as shown, one index per place and
//   each index once, from the line's start side (its left, or its right in
//   a right-to-left paragraph), every stop carrying the paragraph's level:
//   where two runs meet, the place takes the index the run of the higher
//   level gives it. Stepping through them moves as arrow keys do.
class CaretOrder {
public:
    enum class Give : std::uint8_t { Raw, Text, Visual };
    using On = void (*)(void* target, const StopPoint& stop);
    // text: the call's text, which a ligature's graphemes are read from
    // (null: no ligatures are split). bidi: the text is in the bidirectional
    // order; else its stops need no line kept (text order is the order
    // shown) and go on as they come. A line is kept in the engine's memory
    // while it is free (kept from call to call), else in one of its own.
    CaretOrder(const unsigned char* text, bool bidi, Give give, On on, void* target) noexcept;
    ~CaretOrder();
    CaretOrder(const CaretOrder&) = delete;
    CaretOrder& operator=(const CaretOrder&) = delete;

    void Add(const StopPoint& stop) noexcept;
    void Flush() noexcept;  // the line so far (a text's last line may have no end)

    struct Buffer {
        StopPoint* data = nullptr;
        // As large: each stop's sort key, and the index where its cluster ends.
        std::uint64_t* keys = nullptr;
        std::uint32_t* ends = nullptr;
        std::size_t size = 0, capacity = 0;
        // Freed by release: a thread's kept line lives in thread storage
        // without a destructor of its own (the thread's end releases it).
        bool push_back(const StopPoint& s) noexcept;
        void clear() noexcept { size = 0; }
        void release() noexcept;
    };

private:
    void Put(const StopPoint& stop) noexcept;
    void Settle() noexcept;
    Buffer own_;
    Buffer* line_;
    const unsigned char* text_;
    Give give_;
    bool stream_;
    StopPoint pending_{};  // a ligature, while its right edge is not known
    On on_;
    void* target_;
};

}  // namespace sprite_font_detail
