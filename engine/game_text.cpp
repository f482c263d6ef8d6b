// Game text's public calls: styled drawing, caret stops, hit tests and
// selections, each on the one layout of lines, blocks and paths.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "calls.h"
#include "font_extras.h"
#include "game_emit.h"
#include "hit_test.h"
#include "numbers.h"

namespace sprite_font_detail {

namespace {

// A call's style put on the font for the call's length and taken off again,
// so the layouts read it where they read the stored styles.
class StyleScope {
public:
    // Saves all seven style fields and the kerning switch before overwriting any of them.
    // Transparency is saved but not set here; the destructor still restores it, so a change made
    // to it during the call is undone too.
    StyleScope(SpriteFont& font, const TextStyle& style) noexcept
        : font_(font), saved_{font.StyleTransparency, font.StyleSize, font.StyleRotation, font.StyleArc,
                              font.StyleAlignX, font.StyleAlignY, font.StyleMaxLength},
          kerningOff_(ExtrasOf(font).kerningOff) {
        font.StyleRotation = style.rotation;
        font.StyleArc = style.arc;
        font.StyleAlignX = style.alignX;
        font.StyleAlignY = style.alignY;
        font.StyleMaxLength = style.maxLength;
        // A size marked as the font default leaves the font's own StyleSize in force, so the
        // layouts see the same size GameStyleOf chose for the effect amplitudes.
        if (!UsesFontDefault(style.size)) font.StyleSize = style.size;
        // The style says whether to kern and the extras say whether kerning is off, hence the
        // negation: style.kerning true gives kerningOff false.
        ExtrasOf(font).kerningOff = !style.kerning;
    }
    // Runs when the scope ends, after the wrapped call has returned, and puts back every field the
    // constructor saved, so the stored styles are the same before and after a styled call.
    ~StyleScope() {
        font_.StyleTransparency = saved_.transparency;
        font_.StyleSize = saved_.size;
        font_.StyleRotation = saved_.rotation;
        font_.StyleArc = saved_.arc;
        font_.StyleAlignX = saved_.alignX;
        font_.StyleAlignY = saved_.alignY;
        font_.StyleMaxLength = saved_.maxLength;
        ExtrasOf(font_).kerningOff = kerningOff_;
    }
    // A copy would restore the same saved values a second time from its own destructor,
    // overwriting whatever the font held by then.
    StyleScope(const StyleScope&) = delete;
    StyleScope& operator=(const StyleScope&) = delete;

private:
    SpriteFont& font_;
    struct {
        std::int32_t transparency;
        float size, rotation, arc, alignX, alignY, maxLength;
    } saved_;
    bool kerningOff_;
};

// Every value is brought into range so the emitter never checks again. A non-finite time becomes
// 0; the tint keeps its low 24 bits; transparency is clamped, so 300 gives 255 and -5 gives 0. The
// memo is left null for Styled to fill.
GameStyle GameStyleOf(const SpriteFont& font, const char* utf8, const TextStyle& style) noexcept {
    GameStyle g{};
    g.text = reinterpret_cast<const unsigned char*>(utf8);
    g.markup = style.markup;
    g.reveal = style.reveal;
    g.effect = style.effect;
    g.user = style.user;
    g.time = std::isfinite(style.time) ? style.time : 0.0f;
    g.tint = style.tint & 0xFFFFFF;
    g.alpha = style.transparency < 0 ? 0 : (style.transparency > 255 ? 255 : style.transparency);
    g.size = UsesFontDefault(style.size) ? font.StyleSize : style.size;
    return g;
}

// The markup flag goes on the text argument too, so the layout steps over tags when measuring, and
// the emitter reads them when drawing.
TextArg StyledText(const char* utf8, const TextStyle& style) noexcept {
    TextArg arg{utf8, true, style.codePage};
    arg.markup = style.markup;
    return arg;
}

// Runs a styled call with the style on the font.
template <typename Call>
std::int32_t Styled(FontId id, const char* utf8, const TextStyle& style, Call&& call) noexcept {
    // Returns 0 both when there is no font or text and after drawing. The memo lives on this stack
    // frame and game.memo points at it, so the GameStyle must not outlive the call. The scope is
    // made after GameStyleOf, which reads the font's size before any change.
    SpriteFont* font = GetSpriteFont(id);
    if (font == nullptr || utf8 == nullptr) return 0;
    GameStyle game = GameStyleOf(*font, utf8, style);
    TagMemo memo;
    game.memo = &memo;
    StyleScope scope(*font, style);
    call(StyledText(utf8, style), game.size, game);
    return 0;
}

// ---------------------------------------------------------------------------
// What the queries make of the stops a layout hands out.

struct StopCollector {
    CaretStop* out;
    std::size_t capacity;
    std::size_t count = 0;
    // Every stop is counted, even past capacity, so the result is the number needed. With capacity
    // 4 and 10 stops, 4 are written and 10 is returned; a null out only counts. lineEnd is not
    // kept in a CaretStop.
    static void On(void* self, const StopPoint& stop) noexcept {
        auto& c = *static_cast<StopCollector*>(self);
        if (c.out != nullptr && c.count < c.capacity)
            c.out[c.count] = CaretStop{stop.textIndex, stop.x0, stop.y0, stop.x1, stop.y1};
        ++c.count;
    }
};

// Squared distance from (px, py) to the segment, in double.
double SegmentDistance2(const StopPoint& s, double px, double py) noexcept {
    // Projects the point onto the segment and clamps the parameter to 0..1. A zero-length segment
    // measures to its first end. For (0,0)-(0,10) and point (3,12), t is 1.2, clamped to 1, so the
    // nearest point is (0,10) and the result is 9 + 4 = 13.
    const double ax = s.x0, ay = s.y0, bx = s.x1, by = s.y1;
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double ex = ax + t * dx - px, ey = ay + t * dy - py;
    return ex * ex + ey * ey;
}

struct NearestStop {
    double px, py;
    bool any = false;
    std::uint32_t index = 0;
    double best = std::numeric_limits<double>::infinity();
    static void On(void* self, const StopPoint& stop) noexcept {
        auto& n = *static_cast<NearestStop*>(self);
        const double d = SegmentDistance2(stop, n.px, n.py);
        // The strict comparison below keeps the earlier stop on a tie. A NaN distance never
        // compares less, so the first stop's index is what remains.
        if (!n.any) n.index = stop.textIndex;  // a NaN point or distance keeps the first
        n.any = true;
        if (d < n.best) {
            n.best = d;
            n.index = stop.textIndex;
        }
    }
    std::uint32_t Index() const noexcept { return index; }
};

struct SelectionCollector {
    std::uint32_t from, to;
    SelectionQuad* out;
    std::size_t capacity;
    std::size_t count = 0;
    // A quad runs from the previous stop to this one, so each stop closes the span opened by the
    // one before it.
    bool open = false;  // previous holds a stop that a next one on its line may close
    StopPoint previous{};
    static void On(void* self, const StopPoint& stop) noexcept {
        auto& c = *static_cast<SelectionCollector*>(self);
        const StopPoint& p = c.previous;
        // Only spans whose starting character lies in the half-open range [from, to) are kept.
        // Like StopCollector, the count goes on past capacity.
        if (c.open && p.textIndex >= c.from && p.textIndex < c.to) {
            if (c.out != nullptr && c.count < c.capacity) {
                // Corner order is previous top, this top, previous bottom, this bottom, since
                // x1/y1 are a stop's top end and x0/y0 its bottom.
                c.out[c.count] = SelectionQuad{p.textIndex, {p.x1, stop.x1, p.x0, stop.x0},
                                               {p.y1, stop.y1, p.y0, stop.y0}};
            }
            ++c.count;
        }
        c.previous = stop;
        // A line's end stop opens nothing, so no quad ever joins the end of one line to the first
        // stop of the next.
        c.open = !stop.lineEnd;
    }
};

// The sink keeps only a pointer to the collector, which must outlive every use of the sink.
// Collector must have a static On taking a void pointer and a stop.
template <typename Collector>
StopSink SinkOf(Collector& collector) noexcept {
    return StopSink{&Collector::On, &collector};
}

// The three layouts, each as a function that fills a sink.
struct LineQuery {
    FontId id;
    std::int32_t x, y;
    TextArg text;
    float size;
    void operator()(StopSink& sink) const noexcept { LineStops(id, x, y, text, size, sink); }
};
struct BlockQuery {
    FontId id;
    std::int32_t x, y;
    TextArg text;
    float size;
    // Held by reference: the block must outlive the query, as it does in the callers here, which
    // run the query before returning.
    const TextBlock& block;
    void operator()(StopSink& sink) const noexcept { BlockStops(id, x, y, text, size, block, sink); }
};
struct PathQuery {
    FontId id;
    TextArg text;
    const TextPath& path;
    float offset;
    TextAlign align;
    float size;
    void operator()(StopSink& sink) const noexcept { PathStops(id, text, path, offset, align, size, sink); }
};

template <typename Query>
std::size_t Stops(const Query& query, CaretStop* out, std::size_t capacity) noexcept {
    // Returns the total stop count, which may exceed capacity.
    StopCollector collector{out, capacity};
    StopSink sink = SinkOf(collector);
    query(sink);
    return collector.count;
}

// The box round every stop's ends.
struct StopBox {
    // Starts inverted (left +inf, right -inf), so after no stops left exceeds right and the clamp
    // below is skipped.
    double left = std::numeric_limits<double>::infinity(), top = left;
    double right = -left, bottom = -left;
    static void On(void* self, const StopPoint& stop) noexcept {
        auto& b = *static_cast<StopBox*>(self);
        b.left = std::min({b.left, double{stop.x0}, double{stop.x1}});
        b.right = std::max({b.right, double{stop.x0}, double{stop.x1}});
        b.top = std::min({b.top, double{stop.y0}, double{stop.y1}});
        b.bottom = std::max({b.bottom, double{stop.y0}, double{stop.y1}});
    }
};

// Chooser: the nearest stop, or for a block its line first (hit_test.h).
template <typename Chooser = NearestStop, typename Query>
std::uint32_t Hit(const Query& query, float px, float py) noexcept {
    // Distances are computed in double from the float point. For a point farther than 1e7 on
    // either axis, the query runs twice: once for the box and once for the choice.
    double x = px, y = py;
    // Far away (or infinitely), every distance squared rounds alike: such a
    // point is first brought to within a margin of the text, which keeps
    // its direction's nearest stop.
    constexpr double kNear = 1e7, kMargin = 1e4;
    if (!(std::fabs(x) < kNear && std::fabs(y) < kNear)) {
        StopBox box;
        StopSink boxSink = SinkOf(box);
        query(boxSink);
        if (box.left <= box.right) {
            // For example, with text spanning x 0..500, px = 1e9 becomes 10500. NaN coordinates
            // are left as they are, and NearestStop then keeps the first stop.
            if (!std::isnan(x)) x = std::clamp(x, box.left - kMargin, box.right + kMargin);
            if (!std::isnan(y)) y = std::clamp(y, box.top - kMargin, box.bottom + kMargin);
        }
    }
    // With no stops at all the chooser's index stays at its start, so the result is 0.
    Chooser nearest{x, y};
    StopSink sink = SinkOf(nearest);
    query(sink);
    return nearest.Index();
}

template <typename Query>
std::size_t Selection(const Query& query, std::uint32_t from, std::uint32_t to, SelectionQuad* out,
                      std::size_t capacity) noexcept {
    // The ends may come in either order. Since the range is half-open, from equal to to selects
    // nothing.
    if (to < from) std::swap(from, to);
    SelectionCollector collector{from, to, out, capacity};
    StopSink sink = SinkOf(collector);
    query(sink);
    return collector.count;
}

// Stops of a text laid out with a call's style (tags stepped over when it
// reads markup).
template <typename MakeQuery>
std::size_t StyledStops(FontId id, const char* utf8, const TextStyle& style, CaretStop* out, std::size_t capacity,
                        MakeQuery&& make) noexcept {
    SpriteFont* font = GetSpriteFont(id);
    if (font == nullptr || utf8 == nullptr) return 0;
    // The size is chosen from the font before the scope touches it, matching the size the scope
    // leaves on the font.
    const float size = UsesFontDefault(style.size) ? font->StyleSize : style.size;
    StyleScope scope(*font, style);
    return Stops(make(StyledText(utf8, style), size), out, capacity);
}

}  // namespace

}  // namespace sprite_font_detail

using namespace sprite_font_detail;

std::size_t SpriteFontCaretStopsStyledUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                           const TextStyle& style, CaretStop* out, std::size_t capacity) noexcept {
    return StyledStops(id, utf8, style, out, capacity,
                       [&](const TextArg& text, float size) { return LineQuery{id, x, y, text, size}; });
}

std::size_t SpriteFontBlockCaretStopsStyledUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                                const TextBlock& block, const TextStyle& style, CaretStop* out,
                                                std::size_t capacity) noexcept {
    // A copy, so the caller's block is untouched; kerning holds only when both the block and the
    // style ask for it.
    TextBlock own = block;
    own.kerning = block.kerning && style.kerning;
    return StyledStops(id, utf8, style, out, capacity,
                       [&](const TextArg& text, float size) { return BlockQuery{id, x, y, text, size, own}; });
}

std::size_t SpriteFontPathCaretStopsStyledUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                               TextAlign align, const TextStyle& style, CaretStop* out,
                                               std::size_t capacity) noexcept {
    return StyledStops(id, utf8, style, out, capacity, [&](const TextArg& text, float size) {
        return PathQuery{id, text, path, offset, align, size};
    });
}

// Replays the given stops through the same nearest-stop search as the hit tests, far-point
// clamping included. A null or empty list gives 0, which is also a valid index.
std::uint32_t SpriteFontNearestCaretStop(const CaretStop* stops, std::size_t count, float px, float py) noexcept {
    if (stops == nullptr || count == 0) return 0;
    struct Given {
        const CaretStop* stops;
        std::size_t count;
        void operator()(StopSink& sink) const noexcept {
            for (std::size_t i = 0; i < count; ++i) {
                const CaretStop& c = stops[i];
                // No given stop is treated as a line end, which only the selection collector
                // reads.
                sink.Stop(StopPoint{c.textIndex, c.x0, c.y0, c.x1, c.y1, false});
            }
        }
    };
    return Hit(Given{stops, count}, px, py);
}

// Always returns 0, whether or not anything was drawn.
std::int32_t DrawSpriteFontTextStyledUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                          const TextStyle& style) noexcept {
    return Styled(id, utf8, style, [&](const TextArg& text, float size, const GameStyle& game) {
        DrawLineGame(id, x, y, text, size, game);
    });
}

std::int32_t DrawSpriteFontBlockStyledUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                           const TextBlock& block, const TextStyle& style) noexcept {
    return Styled(id, utf8, style, [&](const TextArg& text, float size, const GameStyle& game) {
        TextBlock own = block;
        own.kerning = block.kerning && style.kerning;
        DrawBlockGame(id, x, y, text, size, own, game);
    });
}

std::int32_t DrawSpriteFontPathStyledUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                          TextAlign align, const TextStyle& style) noexcept {
    return Styled(id, utf8, style, [&](const TextArg& text, float size, const GameStyle& game) {
        DrawPathGame(id, text, path, offset, align, size, game);
    });
}

// No StyleScope here: the layout reads whatever style fields are stored on the font.
std::size_t SpriteFontCaretStopsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                     CaretStop* out, std::size_t capacity) noexcept {
    return Stops(LineQuery{id, x, y, TextArg{utf8, true}, size}, out, capacity);
}

std::size_t SpriteFontBlockCaretStopsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                          const TextBlock& block, CaretStop* out, std::size_t capacity) noexcept {
    return Stops(BlockQuery{id, x, y, TextArg{utf8, true}, size, block}, out, capacity);
}

std::size_t SpriteFontPathCaretStopsUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                         TextAlign align, float size, CaretStop* out,
                                         std::size_t capacity) noexcept {
    return Stops(PathQuery{id, TextArg{utf8, true}, path, offset, align, size}, out, capacity);
}

std::uint32_t SpriteFontHitTestUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                    float px, float py) noexcept {
    return Hit(LineQuery{id, x, y, TextArg{utf8, true}, size}, px, py);
}

std::uint32_t SpriteFontBlockHitTestUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                         const TextBlock& block, float px, float py) noexcept {
    // The block hit picks a line first, then a stop on it, rather than the nearest stop overall.
    return Hit<LineFirstHit>(BlockQuery{id, x, y, TextArg{utf8, true}, size, block}, px, py);
}

std::uint32_t SpriteFontPathHitTestUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                        TextAlign align, float size, float px, float py) noexcept {
    return Hit(PathQuery{id, TextArg{utf8, true}, path, offset, align, size}, px, py);
}

// Quads come back one per selected character's span, in layout order. The return counts them all,
// so a first call with null out sizes the buffer.
std::size_t SpriteFontSelectionQuadsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8, float size,
                                         std::uint32_t from, std::uint32_t to, SelectionQuad* out,
                                         std::size_t capacity) noexcept {
    return Selection(LineQuery{id, x, y, TextArg{utf8, true}, size}, from, to, out, capacity);
}

std::size_t SpriteFontBlockSelectionQuadsUtf8(FontId id, std::int32_t x, std::int32_t y, const char* utf8,
                                              float size, const TextBlock& block, std::uint32_t from,
                                              std::uint32_t to, SelectionQuad* out, std::size_t capacity) noexcept {
    return Selection(BlockQuery{id, x, y, TextArg{utf8, true}, size, block}, from, to, out, capacity);
}

std::size_t SpriteFontPathSelectionQuadsUtf8(FontId id, const char* utf8, const TextPath& path, float offset,
                                             TextAlign align, float size, std::uint32_t from, std::uint32_t to,
                                             SelectionQuad* out, std::size_t capacity) noexcept {
    return Selection(PathQuery{id, TextArg{utf8, true}, path, offset, align, size}, from, to, out, capacity);
}
