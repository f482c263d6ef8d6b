// Kept texts: laid out once, replayed to the placer at every use.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <list>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "bidi_lay.h"
#include "hash_slots.h"
#include "hit_test.h"
#include "lay_line.h"
#include "scratch.h"
#include "shaping.h"
#include "verbs.h"

namespace sprite_font_detail {

namespace {

struct KeptLine {
    LaidLine line;
    std::uint32_t first, count;
    LaidLineEnd end;
};
// What sprite_font_text.h tells users a kept glyph and line cost (64-bit pointers).
static_assert(sizeof(void*) != 8 || (sizeof(LaidGlyph) == 88 && sizeof(GlyphSlot) == 36 && sizeof(KeptLine) == 32));

// What the layout was made for: a use whose resolved style differs in any
// of these lays the text out again.
struct LayoutKey {
    std::uint64_t generation = 0;  // the font's and its fallbacks' (FontGeneration)
    const SpriteFont* font = nullptr;
    std::uint32_t size = 0;  // the size's bits
    std::uint32_t tabStop = 0;
    bool lineKerning = false, blockKerning = false, markup = false;
    std::int32_t codePage = 0;
    TextDirection direction = TextDirectionAuto;
    std::uint64_t shaper = 0;
    bool operator==(const LayoutKey&) const = default;
};

struct KeptText {
    FontId font = 0;
    std::vector<char> text;
    SpriteTextLayout layout{};
    std::vector<TextPathPoint> points;
    bool rightToLeft = false;  // the text holds right-to-left characters (NeedsBidi)
    bool laid = false;
    LayoutKey key{};
    LaidStart start{};
    std::vector<LaidGlyph> glyphs;
    std::vector<GlyphSlot> moved;
    std::vector<KeptLine> lines;
    std::uint32_t layouts = 0;
};

// Keeps what a layout hands out.
class Recorder final : public LaidSink {
public:
    explicit Recorder(KeptText& kept) noexcept : kept_(kept) {}
    bool failed = false;
    void Start(const LaidStart& start) noexcept override { kept_.start = start; }
    void Line(const LaidLine& line) noexcept override {
        Try([&] {
            kept_.lines.push_back(KeptLine{line, static_cast<std::uint32_t>(kept_.glyphs.size()), 0, {}});
        });
    }
    void Glyph(const LaidGlyph& glyph) noexcept override {
        Try([&] {
            kept_.glyphs.push_back(glyph);
            // A fallback's glyph moved onto the baseline lives in the walk's
            // scratch: keep a copy, pointed at once the layout is done.
            if (glyph.ref.moved != 0) kept_.moved.push_back(*glyph.ref.slot);
        });
    }
    void LineEnd(const LaidLineEnd& end) noexcept override {
        if (failed || kept_.lines.empty()) return;
        KeptLine& line = kept_.lines.back();
        line.end = end;
        line.count = static_cast<std::uint32_t>(kept_.glyphs.size()) - line.first;
    }

private:
    template <typename F>
    void Try(F&& f) noexcept {
        if (failed) return;
        try {
            f();
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    }
    KeptText& kept_;
};

struct Texts {
    std::unordered_map<SpriteTextHandle, std::unique_ptr<KeptText>> byHandle;
    SpriteTextHandle next = 1;
};

Texts& AllTexts() noexcept {
    static Texts texts;
    return texts;
}

KeptText* Find(SpriteTextHandle handle) noexcept {
    Texts& texts = AllTexts();
    const auto it = texts.byHandle.find(handle);
    return it == texts.byHandle.end() ? nullptr : it->second.get();
}

bool CopyLayout(KeptText& kept, const SpriteTextLayout& layout) noexcept {
    try {
        std::vector<TextPathPoint> points;
        if (layout.path.points != nullptr && layout.path.count != 0)
            points.assign(layout.path.points, layout.path.points + layout.path.count);
        kept.points = std::move(points);
    } catch (const std::bad_alloc&) {
        return false;
    }
    kept.layout = layout;
    kept.layout.path.points = kept.points.empty() ? nullptr : kept.points.data();
    kept.layout.path.count = kept.points.size();
    kept.laid = false;
    return true;
}

bool CopyText(KeptText& kept, const char* utf8) noexcept {
    try {
        std::vector<char> text(utf8, utf8 + std::strlen(utf8) + 1);
        kept.text = std::move(text);
        kept.rightToLeft = NeedsBidi(reinterpret_cast<const unsigned char*>(kept.text.data()), TextDirectionAuto);
    } catch (const std::bad_alloc&) {
        return false;
    }
    kept.laid = false;
    return true;
}

// The kept text resolved for a use in a style, laid out again when what its
// layout depends on changed. False: it shows nothing (its font is gone, or
// memory ran short).
bool Use(KeptText& kept, const TextStyle& style, std::int32_t x, std::int32_t y, Resolved* out) noexcept {
    Resolved& r = *out;
    r.font = GetSpriteFont(kept.font);
    if (r.font == nullptr) return false;
    r.platform = GetSpritePlatform();
    r.text = reinterpret_cast<const unsigned char*>(kept.text.data());
    r.utf8 = true;
    r.codePage = style.codePage;
    ResolveLayout(r, kept.layout, x, y);
    ResolveStyle(r, &style, -1.0f, -1.0f);
    BeginLayCall();
    ResolveBidi(r, kept.rightToLeft);
    r.clusters = true;  // a kept layout serves caret stops too
    const LayoutKey key{FontGeneration(*r.font), r.font, std::bit_cast<std::uint32_t>(r.size), std::bit_cast<std::uint32_t>(r.tabStop),
                        r.lineKerning, r.blockKerning, r.game.markup, r.codePage, r.direction, ShaperEpoch()};
    if (kept.laid && key == kept.key) return true;
    kept.laid = false;
    kept.glyphs.clear();
    kept.moved.clear();
    kept.lines.clear();
    Recorder recorder(kept);
    if (ShaperSet()) r.shaped = ShapeText(*r.font, r.text, r.game.markup, r.direction);
    Lay(r, recorder, true);
    r.shaped.reset();  // what it gave is kept in the laid glyphs
    if (recorder.failed) return false;
    // A text laid out shorter than before gives back what it no longer needs.
    const auto tighten = [](auto& v) {
        if (v.capacity() > v.size() + v.size() / 4 + 16) v.shrink_to_fit();
    };
    try {
        tighten(kept.glyphs);
        tighten(kept.moved);
        tighten(kept.lines);
    } catch (const std::bad_alloc&) {
        // keeps the larger buffers
    }
    std::size_t moved = 0;
    for (LaidGlyph& g : kept.glyphs)
        if (g.ref.moved != 0) g.ref.slot = &kept.moved[moved++];
    kept.key = key;
    kept.laid = true;
    ++kept.layouts;
    return true;
}

template <typename Placer>
void Replay(const KeptText& kept, Placer& placer) noexcept {
    placer.Start(kept.start);
    const LaidGlyph* glyphs = kept.glyphs.data();
    for (const KeptLine& line : kept.lines) {
        placer.Line(line.line);
        for (std::uint32_t i = line.first, end = line.first + line.count; i != end; ++i) placer.Glyph(glyphs[i]);
        placer.LineEnd(line.end);
    }
}

// The start of a kept line moved by its anchors, from what it keeps.
void AnchorKept(const KeptText& kept, const Resolved& r, std::int32_t* x, std::int32_t* y) noexcept {
    if (r.kind != TextLayoutLine || (IsPlusZero(r.alignX) && IsPlusZero(r.alignY))) return;
    const LineMeasure m = MeasureLaid(r, kept.glyphs.data(), kept.glyphs.size());
    if (!IsPlusZero(r.alignX)) *x = RoundToInt32(ToFloat(*x) - ToFloat(m.width) * r.alignX);
    if (!IsPlusZero(r.alignY)) *y = RoundToInt32(ToFloat(*y) - ToFloat(m.height) * r.alignY);
}

struct KeptRun {
    const KeptText& kept;
    const Resolved& r;
    static void Go(const void* self, AnyEmitter& out, std::int32_t x, std::int32_t y) noexcept {
        const auto& k = *static_cast<const KeptRun*>(self);
        Placer<AnyEmitter> placer(k.r, x, y, out);
        Replay(k.kept, placer);
    }
};

// A click on a kept block the way LineFirstHit finds it, without placing
// every glyph: each line's band from its closing stop alone, then the
// stops of the line it chose. False where that cannot be told so (a line
// of no height): the caller then feeds every stop.
bool BlockHit(const KeptText& kept, const KeptRun& source, std::int32_t x, std::int32_t y, float px, float py,
              std::uint32_t* index) noexcept {
    struct Last final : AnyEmitter {
        Last() noexcept { stops = true; }
        void SetTurn(float) noexcept override {}
        void Glyph(const PlacedGlyph&) noexcept override {}
        void Stop(const StopPoint& stop) noexcept override {
            last = stop;
            ++count;
        }
        StopPoint last{};
        std::size_t count = 0;
    } out;
    Placer<AnyEmitter> placer(source.r, x, y, out);
    placer.Start(kept.start);
    const KeptLine* chosen = nullptr;
    HitBand best{};
    for (const KeptLine& line : kept.lines) {
        placer.Line(line.line);
        placer.LineEnd(line.end);
        const HitBand band = BandOf(out.last, px, py);
        if (band.flat) return false;
        if (chosen == nullptr || NearerBand(band, best)) {
            chosen = &line;
            best = band;
        }
    }
    if (chosen == nullptr) return false;
    LineFirstHit hit(px, py);
    struct Feed final : AnyEmitter {
        Feed(LineFirstHit& h, bool ordered) noexcept : hit(h), bidi(ordered) { stops = true; }
        void SetTurn(float) noexcept override {}
        void Glyph(const PlacedGlyph&) noexcept override {}
        void Stop(const StopPoint& stop) noexcept override {
            if (bidi) order.Add(stop, [&](const StopPoint& s) { hit.Add(s); });
            else hit.Add(stop);
        }
        LineFirstHit& hit;
        bool bidi;
        CaretOrder order;
    } feed(hit, source.r.bidi);
    Placer<AnyEmitter> along(source.r, x, y, feed);
    along.Start(kept.start);
    along.Line(chosen->line);
    for (std::uint32_t i = chosen->first, end = chosen->first + chosen->count; i != end; ++i)
        along.Glyph(kept.glyphs[i]);
    along.LineEnd(chosen->end);
    feed.order.Flush([&](const StopPoint& s) { hit.Add(s); });
    *index = hit.Index();
    return true;
}

template <typename Verb, typename Result>
Result WithKept(SpriteTextHandle handle, std::int32_t x, std::int32_t y, const TextStyle& style, Result otherwise,
                Verb&& verb) noexcept {
    KeptText* kept = Find(handle);
    Resolved r;
    if (kept == nullptr || !Use(*kept, style, x, y, &r) || !r.shows) return otherwise;
    AnchorKept(*kept, r, &x, &y);
    const KeptRun run{*kept, r};
    return verb(Run{&KeptRun::Go, &run, x, y, r.bidi}, *kept);
}

// ---------------------------------------------------------------------------
// Immediate calls of shaped lines keep what they laid out, as kept texts do,
// so that a label drawn every frame is laid out once. Found again by the
// shaping (which names the text, its font and how it reads) and what else
// the layout depends on; least recently used first out, by bytes, as a
// second chance (as the cache of shaped texts).

struct LaidKey {
    std::uint64_t shaped = 0;  // ShapedText::id
    const SpriteFont* font = nullptr;
    std::uint32_t size = 0, tabStop = 0;  // their bits
    std::int32_t codePage = 0;
    TextDirection direction = TextDirectionAuto;
    bool lineKerning = false, markup = false, game = false, clusters = false, bidi = false;
    bool operator==(const LaidKey&) const = default;
};

struct LaidEntry {
    LaidKey key;
    std::uint64_t hash = 0;
    std::shared_ptr<const ShapedText> shaped;  // keeps the id from naming another shaping
    KeptText laid;
    std::size_t bytes = 0;
    std::list<LaidEntry>::iterator self;
    bool used = false;  // found since it was last passed over for eviction
};

// The most one line may take: more is laid out on every call.
constexpr std::size_t kLaidMostBytes = kShapingCacheBytes / 16;

struct LaidLines {
    std::list<LaidEntry> entries;  // most recently used first
    HashSlots<LaidEntry> byHash;
    std::size_t bytes = 0;
    void Drop(std::list<LaidEntry>::iterator it) noexcept {
        bytes -= it->bytes;
        byHash.Erase(it->hash);
        if (it->shaped->laid == &*it) it->shaped->laid = nullptr;
        entries.erase(it);
    }
    // The oldest unmarked line goes; marked ones move to the front unmarked.
    void Trim() noexcept {
        while (bytes > kShapingCacheBytes && entries.size() > 1) {
            const auto last = std::prev(entries.end());
            if (last->used) {
                last->used = false;
                entries.splice(entries.begin(), entries, last);
            } else {
                Drop(last);
            }
        }
    }
    void Clear() noexcept {
        for (LaidEntry& e : entries)
            if (e.shaped->laid == &e) e.shaped->laid = nullptr;
        entries.clear();
        byHash.Clear();
        bytes = 0;
    }
};

LaidLines& TheLaidLines() noexcept {
    static LaidLines lines;
    return lines;
}

LaidKey LaidKeyOf(const Resolved& r) noexcept {
    LaidKey k;
    k.shaped = r.shaped->id;
    k.font = r.font;
    k.size = std::bit_cast<std::uint32_t>(r.size);
    k.tabStop = std::bit_cast<std::uint32_t>(r.tabStop);
    k.codePage = r.codePage;
    k.direction = r.direction;
    k.lineKerning = r.lineKerning;
    k.markup = r.game.markup;
    k.game = r.game.on;
    k.clusters = r.clusters;
    k.bidi = r.bidi;
    return k;
}

std::uint64_t HashOf(const LaidKey& k) noexcept {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = k.shaped * kMul;
    const auto mix = [&](std::uint64_t v) {
        h ^= v + (h << 6) + (h >> 2);
        h *= kMul;
    };
    mix(reinterpret_cast<std::uintptr_t>(k.font));
    mix(std::uint64_t{k.size} << 32 | k.tabStop);
    mix(static_cast<std::uint32_t>(k.codePage));
    mix(std::uint64_t{k.direction} | std::uint64_t{k.lineKerning} << 8 | std::uint64_t{k.markup} << 9 |
        std::uint64_t{k.game} << 10 | std::uint64_t{k.clusters} << 11 | std::uint64_t{k.bidi} << 12);
    return h ^ (h >> 31);
}

// The kept layout of an immediate call of a shaped line, laid out now if
// it is not kept yet; null when the call is none or memory runs short.
const KeptText* LaidLineOf(const Resolved& r) noexcept {
    if (r.shaped == nullptr || r.kind != TextLayoutLine || r.font == nullptr || !r.shows || !r.utf8) return nullptr;
    // A line that could take more than its share is not laid out twice: at
    // most a glyph a byte of text, or the shaper's glyphs.
    const std::size_t glyphs = std::max(r.shaped->textBytes, r.shaped->glyphs.size());
    if (glyphs > kLaidMostBytes / (sizeof(LaidGlyph) + sizeof(GlyphSlot))) return nullptr;
    LaidLines& lines = TheLaidLines();
    const LaidKey key = LaidKeyOf(r);
    // The line laid out last from this shaping, else a search.
    if (auto* last = static_cast<LaidEntry*>(r.shaped->laid); last != nullptr && last->key == key) {
        last->used = true;
        return &last->laid;
    }
    const std::uint64_t hash = HashOf(key);
    if (LaidEntry* found = lines.byHash.Find(hash)) {
        const auto it = found->self;
        if (it->key == key) {
            it->used = true;
            r.shaped->laid = &*it;
            return &it->laid;
        }
        lines.Drop(it);
    }
    try {
        LaidEntry entry;
        entry.key = key;
        entry.hash = hash;
        entry.shaped = r.shaped;
        Recorder recorder(entry.laid);
        Lay(r, recorder, true);
        if (recorder.failed) return nullptr;
        KeptText& laid = entry.laid;
        laid.glyphs.shrink_to_fit();
        laid.moved.shrink_to_fit();
        laid.lines.shrink_to_fit();
        entry.bytes = 256 + laid.glyphs.capacity() * sizeof(LaidGlyph) + laid.moved.capacity() * sizeof(GlyphSlot) +
                      laid.lines.capacity() * sizeof(KeptLine);
        if (entry.bytes > kLaidMostBytes) return nullptr;
        std::size_t moved = 0;
        for (LaidGlyph& g : laid.glyphs)
            if (g.ref.moved != 0) g.ref.slot = &laid.moved[moved++];
        laid.laid = true;
        lines.entries.push_front(std::move(entry));
        // The moved glyphs' slots stay where they are: the vector moved, its memory did not.
        LaidEntry& made = lines.entries.front();
        made.self = lines.entries.begin();
        if (!lines.byHash.Insert(hash, &made)) {
            lines.entries.pop_front();
            return nullptr;
        }
        lines.bytes += made.bytes;
        r.shaped->laid = &made;
        lines.Trim();
        return &made.laid;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

bool DrawLaidLine(const Resolved& r, std::int32_t x, std::int32_t y) noexcept {
    const KeptText* kept = LaidLineOf(r);
    if (kept == nullptr) return false;
    AnchorKept(*kept, r, &x, &y);
    DrawResolved<true>(r, x, y, [&](auto& placer) { Replay(*kept, placer); });
    return true;
}

bool WithLaidLine(const Resolved& r, std::int32_t x, std::int32_t y, void (*verb)(const Run&, void*),
                  void* context) noexcept {
    const KeptText* kept = LaidLineOf(r);
    if (kept == nullptr) return false;
    AnchorKept(*kept, r, &x, &y);
    const KeptRun run{*kept, r};
    verb(Run{&KeptRun::Go, &run, x, y, r.bidi}, context);
    return true;
}

void ReleaseLaidLines() noexcept { TheLaidLines().Clear(); }

std::size_t LaidLinesBytes() noexcept { return TheLaidLines().bytes; }

}  // namespace sprite_font_detail

using namespace sprite_font_detail;

SpriteTextHandle CreateSpriteText(FontId font, const char* utf8, const SpriteTextLayout& layout) noexcept {
    if (GetSpriteFont(font) == nullptr || utf8 == nullptr) return 0;
    try {
        auto kept = std::make_unique<KeptText>();
        kept->font = font;
        if (!CopyText(*kept, utf8) || !CopyLayout(*kept, layout)) return 0;
        Texts& texts = AllTexts();
        if (texts.next == 0) return 0;  // every handle was handed out
        const SpriteTextHandle handle = texts.next++;
        texts.byHandle.emplace(handle, std::move(kept));
        return handle;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

std::int32_t SetSpriteTextString(SpriteTextHandle text, const char* utf8) noexcept {
    KeptText* kept = Find(text);
    if (kept == nullptr || utf8 == nullptr) return 0;
    return CopyText(*kept, utf8) ? 1 : 0;
}

std::int32_t SetSpriteTextLayout(SpriteTextHandle text, const SpriteTextLayout& layout) noexcept {
    KeptText* kept = Find(text);
    if (kept == nullptr) return 0;
    return CopyLayout(*kept, layout) ? 1 : 0;
}

std::int32_t SetSpriteTextFont(SpriteTextHandle text, FontId font) noexcept {
    KeptText* kept = Find(text);
    if (kept == nullptr || GetSpriteFont(font) == nullptr) return 0;
    kept->font = font;
    kept->laid = false;
    return 1;
}

void DestroySpriteText(SpriteTextHandle text) noexcept { AllTexts().byHandle.erase(text); }

std::int32_t DrawSpriteText(SpriteTextHandle text, std::int32_t x, std::int32_t y, const TextStyle& style) noexcept {
    KeptText* kept = Find(text);
    Resolved r;
    if (kept == nullptr || !Use(*kept, style, x, y, &r) || !CanDraw(r)) return 0;
    AnchorKept(*kept, r, &x, &y);
    DrawResolved<true>(r, x, y, [&](auto& placer) { Replay(*kept, placer); });
    return 0;
}

std::size_t SpriteTextQuads(SpriteTextHandle text, std::int32_t x, std::int32_t y, const TextStyle& style,
                            GlyphQuad* out, std::size_t capacity) noexcept {
    return WithKept(text, x, y, style, std::size_t{0},
                    [&](const Run& run, const KeptText&) { return RunQuads(run, out, capacity); });
}

TextBounds SpriteTextBounds(SpriteTextHandle text, std::int32_t x, std::int32_t y, const TextStyle& style) noexcept {
    return WithKept(text, x, y, style, TextBounds{0.0f, 0.0f, 0.0f, 0.0f},
                    [&](const Run& run, const KeptText&) { return RunBounds(run); });
}

TextExtent MeasureSpriteText(SpriteTextHandle text, const TextStyle& style) noexcept {
    KeptText* kept = Find(text);
    Resolved r;
    if (kept == nullptr || !Use(*kept, style, 0, 0, &r)) return TextExtent{0, 0, 0, 0.0f};
    const LineMeasure m = MeasureLaid(r, kept->glyphs.data(), kept->glyphs.size());
    if (r.kind == TextLayoutBlock) {
        const TextBlockExtent& e = kept->start.extent;
        return TextExtent{e.width, e.height, e.lines, static_cast<float>(m.length)};
    }
    return TextExtent{m.width, m.height, 1, static_cast<float>(m.length)};
}

std::size_t SpriteTextCaretStops(SpriteTextHandle text, std::int32_t x, std::int32_t y, const TextStyle& style,
                                 CaretStop* out, std::size_t capacity) noexcept {
    return WithKept(text, x, y, style, std::size_t{0},
                    [&](const Run& run, const KeptText&) { return RunStops(run, out, capacity); });
}

std::uint32_t SpriteTextHitTest(SpriteTextHandle text, std::int32_t x, std::int32_t y, const TextStyle& style,
                                float px, float py) noexcept {
    return WithKept(text, x, y, style, std::uint32_t{0}, [&](const Run& run, const KeptText& kept) {
        const bool block = kept.layout.kind == TextLayoutBlock;
        // The line-by-line way reads each line's band from its last stop as
        // laid out; bidirectional lines reorder their stops, so they take the
        // whole run's way, as an immediate call does, and agree with it.
        if (block && !run.bidi && std::fabs(px) < 1e7f && std::fabs(py) < 1e7f) {
            std::uint32_t index = 0;
            if (BlockHit(kept, *static_cast<const KeptRun*>(run.source), run.x, run.y, px, py, &index)) return index;
        }
        return RunHit(run, block, px, py);
    });
}

std::size_t SpriteTextSelection(SpriteTextHandle text, std::int32_t x, std::int32_t y, const TextStyle& style,
                                std::uint32_t from, std::uint32_t to, SelectionQuad* out,
                                std::size_t capacity) noexcept {
    return WithKept(text, x, y, style, std::size_t{0}, [&](const Run& run, const KeptText&) {
        return RunSelection(run, from, to, out, capacity);
    });
}

std::uint32_t SpriteTextLayoutCount(SpriteTextHandle text) noexcept {
    const KeptText* kept = Find(text);
    return kept == nullptr ? 0 : kept->layouts;
}
