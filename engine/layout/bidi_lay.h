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
// each at its glyph's left edge. A caret before a right-to-left character
// stands at its right edge instead (the left edge of the glyph shown after
// it), and the end of a right-to-left paragraph's line at the line's left;
// this puts them there and hands them on in text order, line by line.
class CaretOrder {
public:
    // The engine's line of stops while it is free (it keeps its memory from
    // call to call), else one of its own.
    CaretOrder() noexcept;
    ~CaretOrder();
    CaretOrder(const CaretOrder&) = delete;
    CaretOrder& operator=(const CaretOrder&) = delete;

    template <typename On>
    void Add(const StopPoint& stop, On&& on) {
        line_->push_back(stop);
        if (line_->failed) {
            // Out of memory: what it has goes on as it is.
            line_->failed = false;
            Flush(on);
            on(stop);
        } else if (stop.lineEnd) {
            Flush(on);
        }
    }
    template <typename On>
    void Flush(On&& on) {
        Settle();
        for (const StopPoint& s : *line_) on(s);
        line_->clear();
    }

    struct Buffer {
        StopPoint* data = nullptr;
        // As large: where sorting puts them, and their sort keys.
        StopPoint* spare = nullptr;
        std::uint64_t* keys = nullptr;
        std::size_t size = 0, capacity = 0;
        bool failed = false;
        Buffer() = default;
        Buffer(const Buffer&) = delete;
        Buffer& operator=(const Buffer&) = delete;
        ~Buffer();
        void push_back(const StopPoint& s) noexcept;
        void clear() noexcept { size = 0; }
        void release() noexcept;
        const StopPoint* begin() const noexcept { return data; }
        const StopPoint* end() const noexcept { return data + size; }
    };

private:
    void Settle() noexcept;
    Buffer own_;
    Buffer* line_;
};

}  // namespace sprite_font_detail
