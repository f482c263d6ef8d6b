// One operation per verb over a call: measure, draw, quads, bounds, caret
// stops, hit test, selection, for lines, blocks and paths alike.
#include "verbs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "bidi_lay.h"
#include "hit_test.h"
#include "lay_line.h"

namespace sprite_font_detail {

void AnchorLine(const Resolved& r, std::int32_t* x, std::int32_t* y) noexcept {
    const float alignX = AnchorX(r);
    if (IsPlusZero(alignX) && IsPlusZero(r.alignY)) return;
    const LineMeasure m = MeasureLine(r);
    if (!IsPlusZero(alignX)) *x = RoundToInt32(ToFloat(*x) - ToFloat(m.width) * alignX);
    if (!IsPlusZero(r.alignY)) *y = RoundToInt32(ToFloat(*y) - ToFloat(m.height) * r.alignY);
}

namespace {

std::uint32_t GlyphIndexOf(const GlyphRef& ref) noexcept {
    return ref.font != nullptr && ref.uv != nullptr ? GlyphIndexOfUv(*ref.font, ref.uv) : 0;
}

// A run-time glyph's record holds a placeholder rectangle: the one it has
// on a page is asked of its source, which places it now if it has none yet
// (as drawing would), so the quads name the texels the next draw shows. A
// glyph that never draws (no platform, no room) keeps the placeholder.
void SourceRect(GlyphSource& source, const GlyphRef& ref, GlyphQuad& q) noexcept {
    GlyphUv uv;
    const PageRef* page = nullptr;
    if (source.Place(ref.uv, true, &uv, &page) != GlyphSource::Placement::Shown || page == nullptr) return;
    q.srcX = uv.srcX;
    q.srcY = uv.srcY;
    // A font of another size draws on its loaded font's pages.
    const UnicodeData* table = ExtrasOf(*reinterpret_cast<const SpriteFont*>(HandleOf(*ref.font))).unicode;
    if (table != nullptr && page >= table->pages && page < table->pages + table->pageCount)
        q.page = static_cast<std::int32_t>(page - table->pages);
}

// Fills up to capacity GlyphQuads and counts them all.
struct QuadCollector {
    GlyphQuad* out;
    std::size_t capacity;
    std::size_t count = 0;
    void operator()(const PlacedGlyph& g, const float x[4], const float y[4]) noexcept {
        if (out != nullptr && count < capacity) {
            GlyphQuad& q = out[count];
            const GlyphRef& ref = *g.ref;
            const GlyphSlot& slot = *ref.slot;
            q.code = SlotCodeOf(ref);
            std::copy(x, x + 4, q.x);
            std::copy(y, y + 4, q.y);
            q.srcX = slot.srcX, q.srcY = slot.srcY, q.srcWidth = g.srcWidth, q.srcHeight = slot.srcHeight;
            q.codePoint = ref.codePoint;
            q.textIndex = ref.textIndex;
            q.font = ref.font != nullptr ? HandleOf(*ref.font) : 0;
            q.page = ref.pageIndex;
            q.glyph = GlyphIndexOf(ref);
            // A tab has no page, and no record of the source's behind its uv.
            if (ref.font != nullptr && ref.page != nullptr)
                if (GlyphSource* source = ExtrasOf(*ref.font).source) SourceRect(*source, ref, q);
        }
        ++count;
    }
};

// The box round every corner; all 0 when nothing shows.
struct BoundsCollector {
    TextBounds box{0.0f, 0.0f, 0.0f, 0.0f};
    bool empty = true;
    void operator()(const PlacedGlyph&, const float x[4], const float y[4]) noexcept {
        for (int i = 0; i < 4; ++i) {
            if (empty) {
                box = TextBounds{x[i], y[i], x[i], y[i]};
                empty = false;
            }
            box.left = std::min(box.left, x[i]);
            box.right = std::max(box.right, x[i]);
            box.top = std::min(box.top, y[i]);
            box.bottom = std::max(box.bottom, y[i]);
        }
    }
};

// Takes caret stops and hands them to on(stop).
template <typename On>
class StopEmitter final : public AnyEmitter {
public:
    explicit StopEmitter(On& on) noexcept : on_(on) { stops = true; }
    void SetTurn(float) noexcept override {}
    void Glyph(const PlacedGlyph&) noexcept override {}
    void Stop(const StopPoint& stop) noexcept override { on_(stop); }

private:
    On& on_;
};

template <typename On>
void EachStop(const Run& run, On&& on) noexcept {
    StopEmitter<std::remove_reference_t<On>> emitter(on);
    run(emitter);
}

// The caret stops of a run as CaretOrder gives them (text order unless asked).
void EachCaretOf(const Run& run, CaretOrder::Give give, CaretOrder::On on, void* target) noexcept {
    struct Order final : AnyEmitter {
        explicit Order(CaretOrder& o) noexcept : order(o) { stops = true; }
        void SetTurn(float) noexcept override {}
        void Glyph(const PlacedGlyph&) noexcept override {}
        void Stop(const StopPoint& stop) noexcept override { order.Add(stop); }
        CaretOrder& order;
    };
    CaretOrder order(run.text, run.bidi, give, on, target);
    Order emitter(order);
    run(emitter);
    order.Flush();
}
template <typename On>
void EachCaret(const Run& run, On& on, CaretOrder::Give give = CaretOrder::Give::Text) noexcept {
    EachCaretOf(run, give, [](void* target, const StopPoint& stop) { (*static_cast<On*>(target))(stop); }, &on);
}

// Squared distance from (px, py) to the segment, in double.
double SegmentDistance2(const StopPoint& s, double px, double py) noexcept {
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
    bool bestSide = false;
    void operator()(const StopPoint& stop) noexcept {
        const double d = SegmentDistance2(stop, px, py);
        if (!any) index = stop.textIndex;  // a NaN point or distance keeps the first
        any = true;
        // Of two stops at one place, the one whose character the point is on.
        const bool side = OnItsSide(stop, px, py);
        if (d < best || (d == best && side && !bestSide)) {
            best = d;
            bestSide = side;
            index = stop.textIndex;
        }
    }
};

struct SelectionCollector {
    std::uint32_t from, to;
    SelectionQuad* out;
    std::size_t capacity;
    std::size_t count = 0;
    bool open = false;  // previous holds a stop that a next one on its line may close
    StopPoint previous{};
    void operator()(const StopPoint& stop) noexcept {
        const StopPoint& p = previous;
        if (open && p.textIndex >= from && p.textIndex < to) {
            if (out != nullptr && count < capacity) {
                out[count] = SelectionQuad{p.textIndex, {p.x1, stop.x1, p.x0, stop.x0}, {p.y1, stop.y1, p.y0, stop.y0}};
            }
            ++count;
        }
        previous = stop;
        open = !stop.lineEnd;
    }
};

}  // namespace

std::size_t RunQuads(const Run& run, GlyphQuad* out, std::size_t capacity) noexcept {
    QuadCollector collector{out, capacity};
    CornerEmitter<QuadCollector&> emitter(collector);
    run(emitter);
    return collector.count;
}

TextBounds RunBounds(const Run& run) noexcept {
    BoundsCollector collector;
    CornerEmitter<BoundsCollector&> emitter(collector);
    run(emitter);
    return collector.box;
}

std::size_t RunStops(const Run& run, CaretStop* out, std::size_t capacity) noexcept {
    std::size_t count = 0;
    auto take = [&](const StopPoint& stop) {
        if (out != nullptr && count < capacity) out[count] = CaretStop{stop.textIndex, stop.x0, stop.y0, stop.x1, stop.y1};
        ++count;
    };
    EachCaret(run, take);
    return count;
}

std::uint32_t RunHit(const Run& run, bool rows, float px, float py) noexcept {
    double x = px, y = py;
    // Far away (or infinitely), every distance squared rounds alike: such a
    // point is first brought to within a margin of the text, which keeps
    // its direction's nearest stop.
    constexpr double kNear = 1e7, kMargin = 1e4;
    if (!(std::fabs(x) < kNear && std::fabs(y) < kNear)) {
        double left = std::numeric_limits<double>::infinity(), top = left, right = -left, bottom = -left;
        EachStop(run, [&](const StopPoint& stop) {
            left = std::min({left, double{stop.x0}, double{stop.x1}});
            right = std::max({right, double{stop.x0}, double{stop.x1}});
            top = std::min({top, double{stop.y0}, double{stop.y1}});
            bottom = std::max({bottom, double{stop.y0}, double{stop.y1}});
        });
        if (left <= right) {
            if (!std::isnan(x)) x = std::clamp(x, left - kMargin, right + kMargin);
            if (!std::isnan(y)) y = std::clamp(y, top - kMargin, bottom + kMargin);
        }
    }
    if (rows) {
        // A block: the line the point is level with first, then the stop along it.
        LineFirstHit hit(x, y);
        auto add = [&](const StopPoint& stop) { hit.Add(stop); };
        EachCaret(run, add);
        return hit.Index();
    }
    NearestStop nearest{x, y};
    EachCaret(run, nearest);
    return nearest.index;
}

std::size_t RunSelection(const Run& run, std::uint32_t from, std::uint32_t to, SelectionQuad* out,
                         std::size_t capacity) noexcept {
    if (to < from) std::swap(from, to);
    SelectionCollector collector{from, to, out, capacity};
    EachCaret(run, collector, CaretOrder::Give::Raw);  // a ligature's graphemes each have their share
    return collector.count;
}

std::uint32_t RunNextCaret(const Run& run, std::uint32_t index, TextCaretMove move) noexcept {
    // Backward and Forward: the nearest stop before or after in text order.
    // Left and Right: the places of each line from its start side, lines in
    // text order, one place a stop; the step goes on in that order or back
    // as the line's paragraph writes, a place twice at a line's join once.
    struct Step {
        std::uint32_t index;
        TextCaretMove move;
        bool any = false, found = false, done = false, exact = false;
        std::uint32_t previous = 0, answer = 0, floor = 0xFFFFFFFFu, lowest = 0xFFFFFFFFu;
        void operator()(const StopPoint& s) noexcept {
            const std::uint32_t i = s.textIndex;
            lowest = std::min(lowest, i);
            exact = exact || i == index;
            if (i <= index && (floor > index || i > floor)) floor = i;
            if (move == TextCaretBackward || move == TextCaretForward) {
                if (move == TextCaretForward ? i > index && (!found || i < answer) : i < index && (!found || i > answer))
                    answer = i, found = true;
                return;
            }
            if (done || (any && i == previous)) return;
            if (found) {
                answer = i;
                done = true;
            } else if (i == index) {
                found = true;
                answer = i;
                // Toward the line's start side: the place before.
                if ((move == TextCaretRight) == ((s.level & 1) != 0)) answer = any ? previous : i, done = true;
            }
            previous = i;
            any = true;
        }
    };
    const bool visual = move == TextCaretLeft || move == TextCaretRight;
    const auto give = visual ? CaretOrder::Give::Visual : CaretOrder::Give::Text;
    Step step{index, move};
    EachCaret(run, step, give);
    if (step.exact || step.lowest == 0xFFFFFFFFu) return step.found ? step.answer : index;
    // An index no stop has counts as the stop before it (or the first).
    Step again{step.floor <= index ? step.floor : step.lowest, move};
    EachCaret(run, again, give);
    return again.found ? again.answer : again.index;
}

bool CanDraw(const Resolved& r) noexcept {
    if (r.font == nullptr || !r.shows) return false;
    if (r.platform != nullptr && r.font->sprite3D != 0) return true;
    NoteFailure(Failure::CannotDraw);
    return false;
}

namespace {

// An immediate call's layout, run into an emitter.
struct Immediate {
    const Resolved& r;
    static void Go(const void* self, AnyEmitter& out, std::int32_t x, std::int32_t y) noexcept {
        const Resolved& r = static_cast<const Immediate*>(self)->r;
        Placer<AnyEmitter> placer(r, x, y, out);
        Lay(r, placer, false);
    }
};

// The call resolved, with a line's start anchored; false: nothing to place.
bool Prepared(const Resolved& r, std::int32_t* x, std::int32_t* y) noexcept {
    if (r.font == nullptr || !r.shows) return false;
    *x = r.x;
    *y = r.y;
    if (r.kind == TextLayoutLine) AnchorLine(r, x, y);
    return true;
}

// The quads of a straight line without a length limit, from the walk to
// the collector: what the placer and the corner emitter give it, without a
// laid glyph or a virtual call between.
std::size_t StraightQuads(const Resolved& r, std::int32_t x, std::int32_t y, GlyphQuad* out,
                          std::size_t capacity) noexcept {
    QuadCollector collector{out, capacity};
    const UprightFrame frame = UprightFrameOf(*r.font, x, y, r.size);
    const sprite3d_geometry::Turn upright{};
    Spacing spacing{r.size, r.lineKerning};
    spacing.tabStop = r.tabStop;
    WalkState state;
    const TextWalk walk = WalkOf(r);
    Walk(walk, spacing, walk.origin, nullptr, state, [&](const GlyphRef& ref, const unsigned char*, float penX) {
        const PlacedGlyph g = PlaceUpright(frame, ref, penX);
        if (!sprite3d_geometry::IsVisible(g.width, g.height) || ref.page == nullptr) return true;
        float qx[4];
        float qy[4];
        sprite3d_geometry::Corners(g.x, g.y, g.width, g.height, upright, qx, qy);
        collector(g, qx, qy);
        return true;
    });
    return collector.count;
}

// carets: the verb reads caret stops, which stand only where grapheme clusters begin.
template <typename Verb>
auto WithResolved(Resolved r, Verb&& verb, decltype(verb(std::declval<const Run&>())) otherwise,
                  bool carets = false) noexcept {
    r.clusters = r.clusters || carets;
    if ((r.shaped != nullptr || r.bidi) && r.font != nullptr && r.shows) {
        // A shaped or right-to-left line replays what it kept.
        using Result = decltype(verb(std::declval<const Run&>()));
        struct Context {
            Verb& verb;
            Result result;
        } context{verb, otherwise};
        const auto run = [](const Run& laid, void* c) {
            auto& into = *static_cast<Context*>(c);
            into.result = into.verb(laid);
        };
        if (WithLaidLine(r, r.x, r.y, run, &context)) return context.result;
    }
    std::int32_t x = 0, y = 0;
    if (!Prepared(r, &x, &y)) return otherwise;
    const Immediate immediate{r};
    return verb(Run{&Immediate::Go, &immediate, x, y, r.bidi, r.text});
}

template <typename Verb>
auto WithRun(const TextCall& call, Verb&& verb, decltype(verb(std::declval<const Run&>())) otherwise,
             bool carets = false) noexcept {
    return WithResolved(Resolve(call), verb, otherwise, carets);
}

}  // namespace

}  // namespace sprite_font_detail

using namespace sprite_font_detail;

TextExtent MeasureSpriteText(const TextCall& call) noexcept {
    if (call.kept != 0) return KeptMeasure(call);
    const Resolved r = Resolve(call);
    if (r.font == nullptr) return TextExtent{0, 0, 0, 0.0f};
    if (r.kind == TextLayoutBlock) {
        const TextBlockExtent e = MeasureBlockOf(r);
        // Columns: their lines' height is the width they take.
        if (r.vertical) return TextExtent{e.height, e.width, e.lines, static_cast<float>(RunLength(r))};
        return TextExtent{e.width, e.height, e.lines, static_cast<float>(RunLength(r))};
    }
    const LineMeasure m = MeasureLine(r);
    return TextExtent{m.width, m.height, 1, static_cast<float>(m.length)};
}

std::int32_t DrawSpriteText(const TextCall& call) noexcept {
    if (call.kept != 0) return KeptDraw(call);
    const Resolved r = Resolve(call);
    if (!CanDraw(r)) return 0;
    // A shaped or right-to-left line replays what it kept.
    if ((r.shaped != nullptr || r.bidi) && DrawLaidLine(r, r.x, r.y)) return 0;
    std::int32_t x = r.x, y = r.y;
    if (r.kind == TextLayoutLine) AnchorLine(r, &x, &y);
    // The straight line goes its own way (DrawStraight); every other lays its text into a placer.
    DrawResolved(r, x, y, [&](LaidSink& sink) { Lay(r, sink, false); });
    return 0;
}

std::size_t GetSpriteTextQuads(const TextCall& call, GlyphQuad* out, std::size_t capacity) noexcept {
    if (call.kept != 0) return KeptQuads(call, out, capacity);
    Resolved r = Resolve(call);
    // A shaped line replays what it kept; any other straight line is collected from the walk.
    if (r.shaped == nullptr && StraightSink<QuadWriter>::Takes(r)) {
        std::int32_t x = 0, y = 0;
        if (!Prepared(r, &x, &y)) return 0;
        return StraightQuads(r, x, y, out, capacity);
    }
    return WithResolved(std::move(r), [&](const Run& run) { return RunQuads(run, out, capacity); }, std::size_t{0});
}

TextBounds GetSpriteTextBounds(const TextCall& call) noexcept {
    if (call.kept != 0) return KeptBounds(call);
    return WithRun(call, [&](const Run& run) { return RunBounds(run); }, TextBounds{0.0f, 0.0f, 0.0f, 0.0f});
}

std::size_t GetSpriteTextCaretStops(const TextCall& call, CaretStop* out, std::size_t capacity) noexcept {
    if (call.kept != 0) return KeptStops(call, out, capacity);
    return WithRun(call, [&](const Run& run) { return RunStops(run, out, capacity); }, std::size_t{0}, true);
}

std::uint32_t HitTestSpriteText(const TextCall& call, float px, float py) noexcept {
    if (call.kept != 0) return KeptHit(call, px, py);
    const bool rows = call.layout.kind == TextLayoutBlock;
    return WithRun(call, [&](const Run& run) { return RunHit(run, rows, px, py); }, std::uint32_t{0}, true);
}

std::size_t GetSpriteTextSelection(const TextCall& call, std::uint32_t from, std::uint32_t to, SelectionQuad* out,
                                   std::size_t capacity) noexcept {
    if (call.kept != 0) return KeptSelection(call, from, to, out, capacity);
    return WithRun(call, [&](const Run& run) { return RunSelection(run, from, to, out, capacity); }, std::size_t{0},
                   true);
}

std::uint32_t GetSpriteTextNextCaret(const TextCall& call, std::uint32_t index, TextCaretMove move) noexcept {
    if (call.kept != 0) return KeptNextCaret(call, index, move);
    return WithRun(call, [&](const Run& run) { return RunNextCaret(run, index, move); }, index, true);
}

namespace sprite_font_detail {

void LineFirstHit::Add(const StopPoint& stop) noexcept {
    if (!any_) {
        any_ = true;
        nearestIndex_ = stop.textIndex;
    }
    const double bx = double{stop.x0} - px_, by = double{stop.y0} - py_;
    const double d2 = bx * bx + by * by;
    if (d2 < nearest_) {
        nearest_ = d2;
        nearestIndex_ = stop.textIndex;
    }
    const double along = AlongOf(stop, px_, py_);
    const bool side = OnItsSide(stop, px_, py_);
    if (!open_ || along < openAlong_ || (along == openAlong_ && side && !openSide_)) {
        openAlong_ = along;
        openSide_ = side;
        openIndex_ = stop.textIndex;
    }
    open_ = true;
    if (stop.lineEnd) Close(BandOf(stop, px_, py_), openIndex_);
}

}  // namespace sprite_font_detail
