// The verbs over a resolved call, for the immediate calls and kept texts
// alike. A source runs one layout into a placer: an immediate call lays its
// text out (Lay), a kept text replays what it keeps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "layout.h"
#include "place.h"

namespace sprite_font_detail {

// The line's start moved by its anchor factors against its measured extent.
void AnchorLine(const Resolved& r, std::int32_t* x, std::int32_t* y) noexcept;

// A run of some layout into an AnyEmitter at a start point.
struct Run {
    void (*run)(const void* source, AnyEmitter& out, std::int32_t x, std::int32_t y);
    const void* source;
    std::int32_t x, y;
    bool bidi = false;  // its caret stops need the bidirectional order's places (CaretOrder)
    const unsigned char* text = nullptr;  // what a ligature's graphemes are read from (CaretOrder)
    void operator()(AnyEmitter& out) const noexcept { run(source, out, x, y); }
};

std::size_t RunQuads(const Run& run, GlyphQuad* out, std::size_t capacity) noexcept;
TextBounds RunBounds(const Run& run) noexcept;
std::size_t RunStops(const Run& run, CaretStop* out, std::size_t capacity) noexcept;
std::uint32_t RunHit(const Run& run, bool rows, float px, float py) noexcept;
std::uint32_t RunNextCaret(const Run& run, std::uint32_t index, TextCaretMove move) noexcept;

// The verbs of a kept text (kept_text.cpp): the call names it
// (TextCall::kept) and holds the start point and style.
std::int32_t KeptDraw(const TextCall& call) noexcept;
std::size_t KeptQuads(const TextCall& call, GlyphQuad* out, std::size_t capacity) noexcept;
TextBounds KeptBounds(const TextCall& call) noexcept;
TextExtent KeptMeasure(const TextCall& call) noexcept;
std::size_t KeptStops(const TextCall& call, CaretStop* out, std::size_t capacity) noexcept;
std::uint32_t KeptHit(const TextCall& call, float px, float py) noexcept;
std::size_t KeptSelection(const TextCall& call, std::uint32_t from, std::uint32_t to, SelectionQuad* out,
                          std::size_t capacity) noexcept;
std::uint32_t KeptNextCaret(const TextCall& call, std::uint32_t index, TextCaretMove move) noexcept;
// The straight line without a length limit drawn by its own loop
// (straight.cpp) into the writer's room: the immediate calls' way.
void DrawStraight(const Resolved& r, std::int32_t x, std::int32_t y, QuadWriter& writer) noexcept;

// Whether a style does nothing to its glyphs but tint and fade them: no
// markup, no effect, no bars, every character revealed.
inline bool PlainGame(const GameStyle& game) noexcept {
    return !game.markup && game.effect == nullptr && game.reveal == RevealAll && game.bars == 0;
}

// Draws through the short way where the platform takes quads, else through
// the per-glyph calls; feed(sink) runs the layout into the sink it is given:
// a StraightSink<QuadWriter> for the plain straight line, else a Placer.
// kept: a kept text's replay, which also takes the straight placer for game
// text (an immediate styled line lays its glyphs out as it places them, and
// goes through the placer's one copy).
template <bool kept = false, typename Feed>
void DrawResolved(const Resolved& r, std::int32_t x, std::int32_t y, Feed&& feed) noexcept {
    // A face's bar glyph is made before the platform's room opens: bars only ask where it is.
    if (r.game.bars != 0 || r.game.markup) MakeBarGlyph(*r.font);
    QuadWriter writer(*r.platform, *r.font, r.alpha);
    if (writer.Ready()) {
        if (r.game.on && PlainGame(r.game) && StraightSink<QuadWriter>::Takes(r)) {
            // A style that only tints and fades: the straight line's own way, in its colour.
            writer.SetColour(r.game.tint, static_cast<std::uint8_t>(r.alpha));
            if constexpr (kept) {
                StraightSink<QuadWriter> sink(r, x, y, writer);
                feed(sink);
            } else {
                DrawStraight(r, x, y, writer);
            }
            writer.Finish();
            return;
        }
        if (r.game.on) {
            GameAny game(writer, r.game, r.alpha);
            if constexpr (kept) {
                if (StraightSink<GameAny>::Takes(r)) {
                    StraightSink<GameAny> sink(r, x, y, game);
                    feed(sink);
                    writer.Finish();
                    return;
                }
            }
            Placer<AnyEmitter> placer(r, x, y, game);
            feed(placer);
        } else if (StraightSink<QuadWriter>::Takes(r)) {
            if constexpr (kept) {
                StraightSink<QuadWriter> sink(r, x, y, writer);
                feed(sink);
            } else {
                DrawStraight(r, x, y, writer);
            }
        } else {
            Placer<AnyEmitter> placer(r, x, y, writer);
            feed(placer);
        }
        writer.Finish();
        return;
    }
    PerGlyphCalls calls(*r.platform, *r.font, r.alpha);
    if (r.game.on) {
        GameAny game(calls, r.game, r.alpha);
        Placer<AnyEmitter> placer(r, x, y, game);
        feed(placer);
    } else {
        Placer<AnyEmitter> placer(r, x, y, calls);
        feed(placer);
    }
}

// Whether a resolved call can draw at all; where only the platform or the
// font's sprite is wanting, the calling thread's error slot says so.
bool CanDraw(const Resolved& r) noexcept;

std::size_t RunSelection(const Run& run, std::uint32_t from, std::uint32_t to, SelectionQuad* out,
                         std::size_t capacity) noexcept;

// Immediate calls of shaped lines keep what they lay out, as kept texts do
// (kept_text.cpp), by their shaping and what else their layout depends on,
// least recently used first out, within SpriteFontConfig::laidLineBytes. These draw, or
// run verb with a run of it, from (x, y) before anchoring; false when the
// call is no shaped line or memory runs short: the caller lays it out.
bool DrawLaidLine(const Resolved& r, std::int32_t x, std::int32_t y) noexcept;
bool WithLaidLine(const Resolved& r, std::int32_t x, std::int32_t y, void (*verb)(const Run&, void*),
                  void* context) noexcept;
void ReleaseLaidLines() noexcept;
std::size_t LaidLinesBytes() noexcept;

}  // namespace sprite_font_detail
