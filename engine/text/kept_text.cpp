// Kept texts: laid out once, replayed to the placer at every use.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <type_traits>
#include <vector>

#include "bidi_lay.h"
#include "hash_slots.h"
#include "hit_test.h"
#include "lay_line.h"
#include "scratch.h"
#include "shaping.h"
#include "threads.h"
#include "verbs.h"

namespace sprite_font_detail {

namespace {

struct KeptLine {
    LaidLine line;
    std::uint32_t first, count;
    LaidLineEnd end;
};

// A kept glyph: a laid glyph without what every glyph of the same kind
// shares. Its glyph (slot, page, font, code point, kerning key, scale) is
// kept once per distinct glyph of the text in KeptText::refs; its place in
// the text, its pen, kerning, tab, the game's counts and colour and its
// level are its own. Its line is its KeptLine's.
struct KeptGlyph {
    std::uint32_t ref;
    std::uint32_t textIndex;
    float penX;
    float tabJump;
    std::int32_t kern;
    std::uint32_t before, through;
    std::uint32_t rgba;
    std::uint8_t bytes, joined, markAlpha, effects;
    bool ellipsis;
    std::uint8_t level;
};
// A distinct glyph of a kept text; a fallback's glyph moved onto the
// baseline points at its copy in KeptText::moved.
struct KeptRef {
    GlyphRef ref;  // its textIndex, bytes and joined are the kept glyph's
    std::uint32_t moved;
};
// A glyph of a text in the bidirectional order as the line had it before
// its reordering, for measuring as the immediate call measures: a turn
// summed over the glyphs in another order would end elsewhere.
struct KeptLogical {
    std::uint32_t ref;
    std::uint32_t textIndex;
    std::int32_t kern;
    float tabJump;
    bool ellipsis;
};
// What sprite_font_text.h tells users a kept glyph, a distinct glyph and a line cost (64-bit pointers).
static_assert(sizeof(void*) != 8 || (sizeof(KeptGlyph) == 40 && sizeof(KeptRef) == 64 && sizeof(GlyphSlot) == 36 &&
                                     sizeof(KeptLine) == 32 && sizeof(KeptLogical) == 20));
static_assert(sizeof(GlyphRef) == 4 * sizeof(void*) + 24, "GlyphRef has no padding: kept glyphs compare its bytes");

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
    std::vector<KeptGlyph> glyphs;
    std::vector<KeptLogical> logical;  // text in the bidirectional order only
    std::vector<KeptRef> refs;
    std::vector<GlyphSlot> moved;
    std::vector<KeptLine> lines;
    std::uint32_t layouts = 0;
    Failure said = Failure::None;  // what went wrong in part while it was laid out, told at every use

    // The laid glyph a kept one stands for, on its line.
    void Unpack(const KeptGlyph& k, std::uint32_t line, LaidGlyph* g) const noexcept {
        g->ref = refs[k.ref].ref;
        g->ref.textIndex = k.textIndex;
        g->ref.bytes = k.bytes;
        g->ref.joined = k.joined;
        g->penX = k.penX;
        g->tabJump = k.tabJump;
        g->kern = k.kern;
        g->line = line;
        g->before = k.before;
        g->through = k.through;
        g->rgba = k.rgba;
        g->markAlpha = k.markAlpha;
        g->effects = k.effects;
        g->ellipsis = k.ellipsis;
        g->level = k.level;
    }
};

// A kept text's glyphs one by one in the order they were laid out, for measuring.
class KeptGlyphs final : public LaidGlyphs {
public:
    explicit KeptGlyphs(const KeptText& kept) noexcept : kept_(kept) {}
    std::size_t Count() const noexcept override {
        return kept_.logical.empty() ? kept_.glyphs.size() : kept_.logical.size();
    }
    void At(std::size_t i, LaidGlyph* out) const noexcept override {
        if (kept_.logical.empty()) {
            kept_.Unpack(kept_.glyphs[i], 0, out);  // measuring reads no line
            return;
        }
        const KeptLogical& k = kept_.logical[i];
        out->ref = kept_.refs[k.ref].ref;
        out->ref.textIndex = k.textIndex;
        out->kern = k.kern;
        out->tabJump = k.tabJump;
        out->ellipsis = k.ellipsis;
    }

private:
    const KeptText& kept_;
};

// Keeps what a layout hands out: each distinct glyph once, found again by
// its bytes through an open-addressed table that lives as long as the layout.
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
            const std::uint32_t ref = RefOf(glyph.ref);
            kept_.glyphs.push_back(KeptGlyph{ref, glyph.ref.textIndex, glyph.penX, glyph.tabJump, glyph.kern,
                                             glyph.before, glyph.through, glyph.rgba, glyph.ref.bytes,
                                             glyph.ref.joined, glyph.markAlpha, glyph.effects, glyph.ellipsis,
                                             glyph.level});
        });
    }
    // The glyphs as laid out before the bidirectional order, for measuring.
    class Logical final : public LaidSink {
    public:
        explicit Logical(Recorder& recorder) noexcept : recorder_(recorder) {}
        void Start(const LaidStart&) noexcept override {}
        void Line(const LaidLine&) noexcept override {}
        void Glyph(const LaidGlyph& glyph) noexcept override {
            recorder_.Try([&] {
                const std::uint32_t ref = recorder_.RefOf(glyph.ref);
                recorder_.kept_.logical.push_back(
                    KeptLogical{ref, glyph.ref.textIndex, glyph.kern, glyph.tabJump, glyph.ellipsis});
            });
        }
        void LineEnd(const LaidLineEnd&) noexcept override {}

    private:
        Recorder& recorder_;
    };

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

    // The glyph as the table keys it: without what is the kept glyph's own,
    // and a moved glyph by its slot's bytes (the layout's scratch it points at is reused).
    static GlyphRef KeyOf(const GlyphRef& ref) noexcept {
        GlyphRef key = ref;
        key.textIndex = 0;
        key.bytes = 0;
        key.joined = 0;
        if (key.moved != 0) key.slot = nullptr;
        return key;
    }
    bool Same(const KeptRef& kept, const GlyphRef& key, const GlyphRef& ref) const noexcept {
        GlyphRef own = kept.ref;
        if (own.moved != 0) {
            if (std::memcmp(&kept_.moved[kept.moved], ref.slot, sizeof(GlyphSlot)) != 0) return false;
            own.slot = nullptr;
        }
        return std::memcmp(&own, &key, sizeof key) == 0;
    }
    static std::size_t Hash(const GlyphRef& key, const GlyphRef& ref) noexcept {
        std::uint64_t words[(sizeof(GlyphRef) + sizeof(GlyphSlot) + 7) / 8] = {};
        std::memcpy(words, &key, sizeof key);
        std::size_t n = sizeof key / 8;
        if (key.moved != 0) {
            std::memcpy(words + n, ref.slot, sizeof(GlyphSlot));
            n = sizeof words / 8;
        }
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (std::size_t i = 0; i < n; ++i) h = (h ^ words[i]) * 0xBF58476D1CE4E5B9ull, h ^= h >> 31;
        return static_cast<std::size_t>(h);
    }

    std::uint32_t RefOf(const GlyphRef& ref) {
        const GlyphRef key = KeyOf(ref);
        if (table_.size() < 2 * (kept_.refs.size() + 1)) Grow();
        const std::size_t mask = table_.size() - 1;
        std::size_t at = Hash(key, ref) & mask;
        for (; table_[at] != 0; at = (at + 1) & mask)
            if (Same(kept_.refs[table_[at] - 1], key, ref)) return table_[at] - 1;
        KeptRef added{key, 0};
        added.ref.slot = ref.slot;
        if (ref.moved != 0) {
            added.moved = static_cast<std::uint32_t>(kept_.moved.size());
            kept_.moved.push_back(*ref.slot);
        }
        kept_.refs.push_back(added);
        const auto index = static_cast<std::uint32_t>(kept_.refs.size());
        table_[at] = index;
        return index - 1;
    }
    void Grow() {
        std::vector<std::uint32_t> table(table_.empty() ? 64 : table_.size() * 2, 0);
        const std::size_t mask = table.size() - 1;
        for (std::uint32_t i = 0; i < kept_.refs.size(); ++i) {
            const KeptRef& kept = kept_.refs[i];
            const GlyphSlot* slot = kept.ref.moved != 0 ? &kept_.moved[kept.moved] : kept.ref.slot;
            GlyphRef ref = kept.ref;
            ref.slot = slot;
            std::size_t at = Hash(KeyOf(ref), ref) & mask;
            while (table[at] != 0) at = (at + 1) & mask;
            table[at] = i + 1;
        }
        table_ = std::move(table);
    }

    KeptText& kept_;
    std::vector<std::uint32_t> table_;  // refs' indices + 1; 0: empty
};

// Texts are made, found and let go on any thread; a text itself is used by
// one thread at a time.
struct Texts {
    Mutex mutex;
    std::unordered_map<SpriteTextHandle, std::unique_ptr<KeptText>> byHandle;
    SpriteTextHandle next = 1;
};

Texts& AllTexts() noexcept {
    static Texts texts;
    return texts;
}

KeptText* Find(SpriteTextHandle handle) noexcept {
    Texts& texts = AllTexts();
    KeptText* kept = nullptr;
    {
        const std::lock_guard hold(texts.mutex);
        const auto it = texts.byHandle.find(handle);
        if (it != texts.byHandle.end()) kept = it->second.get();
    }
    if (kept == nullptr) {
        NoteFailure(Failure::NoKeptText);
        return nullptr;
    }
    ClearFailure();
    return kept;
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
bool Use(KeptText& kept, const TextCall& call, std::int32_t x, std::int32_t y, Resolved* out) noexcept {
    Resolved& r = *out;
    r.font = GetSpriteFont(kept.font);
    if (r.font == nullptr) {
        NoteFailure(Failure::NoFont);
        return false;
    }
    r.platform = GetSpritePlatform();
    r.text = reinterpret_cast<const unsigned char*>(kept.text.data());
    r.utf8 = true;
    r.codePage = call.style != nullptr ? call.style->codePage : call.codePage;
    ResolveLayout(r, kept.layout, x, y);
    ResolveStyle(r, call.style, call.size, call.transparency);
    BeginLayCall();
    ResolveBidi(r, kept.rightToLeft);
    r.clusters = true;  // a kept layout serves caret stops too
    const LayoutKey key{FontGeneration(*r.font), r.font, std::bit_cast<std::uint32_t>(r.size), std::bit_cast<std::uint32_t>(r.tabStop),
                        r.lineKerning, r.blockKerning, r.game.markup, r.codePage, r.direction, ShaperEpoch()};
    if (kept.laid && key == kept.key) {
        if (kept.said != Failure::None) NoteFailure(kept.said);
        return true;
    }
    kept.laid = false;
    kept.glyphs.clear();
    kept.logical.clear();
    kept.refs.clear();
    kept.moved.clear();
    kept.lines.clear();
    try {
        // A glyph per character at most, but for a shaper's clusters and the
        // ellipsis: room for them all at once, so that no doubling leaves
        // room unused or copies what is kept.
        std::size_t characters = 4;
        for (const char c : kept.text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        kept.glyphs.reserve(characters);
        if (r.bidi) kept.logical.reserve(characters);
    } catch (const std::bad_alloc&) {
        NoteFailure(Failure::OutOfMemory);
        return false;
    }
    Recorder recorder(kept);
    if (ShaperSet()) r.shaped = ShapeText(*r.font, r.text, r.game.markup, r.direction);
    if (r.bidi) {
        Recorder::Logical logical(recorder);
        LayBidi(r, recorder, true, &logical);
    } else {
        Lay(r, recorder, true);
    }
    r.shaped.reset();  // what it gave is kept in the laid glyphs
    if (recorder.failed) {
        NoteFailure(Failure::OutOfMemory);
        return false;
    }
    kept.said = NotedFailure();
    // A text laid out shorter than before gives back what it no longer needs.
    const auto tighten = [](auto& v) {
        if (v.capacity() > v.size() + v.size() / 4 + 16) v.shrink_to_fit();
    };
    try {
        tighten(kept.glyphs);
        tighten(kept.logical);
        tighten(kept.refs);
        tighten(kept.moved);
        tighten(kept.lines);
    } catch (const std::bad_alloc&) {
        // keeps the larger buffers
    }
    for (KeptRef& ref : kept.refs)
        if (ref.ref.moved != 0) ref.ref.slot = &kept.moved[ref.moved];
    kept.key = key;
    // A layout memory cut short serves this use only: the next lays out again.
    kept.laid = kept.said != Failure::StoredOrder;
    ++kept.layouts;
    return true;
}

template <typename Placer>
void Replay(const KeptText& kept, Placer& placer) noexcept {
    if constexpr (std::is_same_v<Placer, StraightSink<QuadWriter>>) {
        // The quad writer of a straight line needs each glyph's reference and
        // pen alone: no laid glyph is made up.
        placer.Start(kept.start);
        for (const KeptGlyph& k : kept.glyphs) placer.Plain(kept.refs[k.ref].ref, k.penX);
        return;
    }
    placer.Start(kept.start);
    const KeptGlyph* glyphs = kept.glyphs.data();
    LaidGlyph g{};
    for (const KeptLine& line : kept.lines) {
        placer.Line(line.line);
        for (std::uint32_t i = line.first, end = line.first + line.count; i != end; ++i) {
            kept.Unpack(glyphs[i], line.line.index, &g);
            placer.Glyph(g);
        }
        placer.LineEnd(line.end);
    }
}

// The start of a kept line moved by its anchors, from what it keeps.
void AnchorKept(const KeptText& kept, const Resolved& r, std::int32_t* x, std::int32_t* y) noexcept {
    const float alignX = AnchorX(r);
    if (r.kind != TextLayoutLine || (IsPlusZero(alignX) && IsPlusZero(r.alignY))) return;
    const LineMeasure m = MeasureLaid(r, KeptGlyphs(kept));
    if (!IsPlusZero(alignX)) *x = RoundToInt32(ToFloat(*x) - ToFloat(m.width) * alignX);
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
    CaretOrder order(source.r.text, source.r.bidi, CaretOrder::Give::Text,
                     [](void* h, const StopPoint& s) { static_cast<LineFirstHit*>(h)->Add(s); }, &hit);
    struct Feed final : AnyEmitter {
        explicit Feed(CaretOrder& o) noexcept : order(o) { stops = true; }
        void SetTurn(float) noexcept override {}
        void Glyph(const PlacedGlyph&) noexcept override {}
        void Stop(const StopPoint& stop) noexcept override { order.Add(stop); }
        CaretOrder& order;
    } feed(order);
    Placer<AnyEmitter> along(source.r, x, y, feed);
    along.Start(kept.start);
    along.Line(chosen->line);
    LaidGlyph g{};
    for (std::uint32_t i = chosen->first, end = chosen->first + chosen->count; i != end; ++i) {
        kept.Unpack(kept.glyphs[i], chosen->line.index, &g);
        along.Glyph(g);
    }
    along.LineEnd(chosen->end);
    order.Flush();
    *index = hit.Index();
    return true;
}

template <typename Verb, typename Result>
Result WithKept(const TextCall& call, Result otherwise, Verb&& verb) noexcept {
    const LayoutGuard layout;
    KeptText* kept = Find(call.kept);
    Resolved r;
    std::int32_t x = call.x, y = call.y;
    if (kept == nullptr || !Use(*kept, call, x, y, &r) || !r.shows) return otherwise;
    AnchorKept(*kept, r, &x, &y);
    const KeptRun run{*kept, r};
    return verb(Run{&KeptRun::Go, &run, x, y, r.bidi, r.text}, *kept);
}

// ---------------------------------------------------------------------------
// Immediate calls of shaped lines keep what they laid out, as kept texts do,
// so that a label drawn every frame is laid out once. Found again by the
// shaping (which names the text, its font and how it reads) and what else
// the layout depends on; least recently used first out, by bytes, as a
// second chance (as the cache of shaped texts).

struct LaidKey {
    std::uint64_t shaped = 0;  // ShapedText::id; 0 for an unshaped right-to-left line
    std::uint64_t textHash = 0;  // an unshaped line's bytes (the entry keeps them to compare)
    std::size_t textBytes = 0;
    const SpriteFont* font = nullptr;
    std::uint64_t generation = 0;  // the font's and its fallbacks' (an unshaped line has no shaping to say it)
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
    std::unique_ptr<unsigned char[]> text;     // an unshaped line's bytes
    KeptText laid;
    std::size_t bytes = 0;
    std::list<LaidEntry>::iterator self;
    bool used = false;  // found since it was last passed over for eviction
};

// The most one line may take: more is laid out on every call.
std::size_t LaidMostBytes() noexcept { return GetSpriteFontConfig().laidLineBytes / 16; }

struct LaidLines {
    std::list<LaidEntry> entries;  // most recently used first
    HashSlots<LaidEntry> byHash;
    std::size_t bytes = 0;
    void Drop(std::list<LaidEntry>::iterator it) noexcept {
        bytes -= it->bytes;
        byHash.Erase(it->hash);
        if (it->shaped != nullptr && it->shaped->laid == &*it) it->shaped->laid = nullptr;
        entries.erase(it);
    }
    // The oldest unmarked line goes; marked ones move to the front unmarked.
    void Trim() noexcept {
        while (bytes > GetSpriteFontConfig().laidLineBytes && entries.size() > 1) {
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
            if (e.shaped != nullptr && e.shaped->laid == &e) e.shaped->laid = nullptr;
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
    if (r.shaped != nullptr) {
        k.shaped = r.shaped->id;
    } else {
        k.textBytes = std::strlen(reinterpret_cast<const char*>(r.text));
        k.textHash = HashBytes(r.text, k.textBytes);
    }
    k.font = r.font;
    k.generation = FontGeneration(*r.font);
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
    std::uint64_t h = (k.shaped ^ k.textHash) * kMul;
    const auto mix = [&](std::uint64_t v) {
        h ^= v + (h << 6) + (h >> 2);
        h *= kMul;
    };
    mix(reinterpret_cast<std::uintptr_t>(k.font));
    mix(k.generation);
    mix(std::uint64_t{k.size} << 32 | k.tabStop);
    mix(static_cast<std::uint32_t>(k.codePage));
    mix(std::uint64_t{k.direction} | std::uint64_t{k.lineKerning} << 8 | std::uint64_t{k.markup} << 9 |
        std::uint64_t{k.game} << 10 | std::uint64_t{k.clusters} << 11 | std::uint64_t{k.bidi} << 12);
    return h ^ (h >> 31);
}

// The kept layout of an immediate call of a shaped line, laid out now if
// it is not kept yet; null when the call is none or memory runs short.
const KeptText* LaidLineOf(const Resolved& r) noexcept {
    // Shaped lines, and right-to-left lines whose order would otherwise be
    // resolved on every call: both are laid out once and replayed.
    if ((r.shaped == nullptr && !r.bidi) || r.kind != TextLayoutLine || r.font == nullptr || !r.shows || !r.utf8 ||
        r.text == nullptr)
        return nullptr;
    LaidLines& lines = TheLaidLines();
    const LaidKey key = LaidKeyOf(r);
    // A line that could take more than its share is not laid out twice: at
    // most a glyph a byte of text, or the shaper's glyphs.
    const std::size_t glyphs = r.shaped != nullptr ? std::max(r.shaped->textBytes, r.shaped->glyphs.size()) : key.textBytes;
    if (glyphs > LaidMostBytes() / (sizeof(LaidGlyph) + sizeof(GlyphSlot))) return nullptr;
    // The line laid out last from this shaping, else a search.
    if (r.shaped != nullptr)
        if (auto* last = static_cast<LaidEntry*>(r.shaped->laid); last != nullptr && last->key == key) {
            last->used = true;
            return &last->laid;
        }
    const std::uint64_t hash = HashOf(key);
    if (LaidEntry* found = lines.byHash.Find(hash)) {
        const auto it = found->self;
        if (it->key == key && (it->text == nullptr || std::memcmp(it->text.get(), r.text, key.textBytes) == 0)) {
            it->used = true;
            if (r.shaped != nullptr) r.shaped->laid = &*it;
            return &it->laid;
        }
        lines.Drop(it);
    }
    try {
        LaidEntry entry;
        entry.key = key;
        entry.hash = hash;
        entry.shaped = r.shaped;
        if (r.shaped == nullptr) {
            entry.text.reset(new unsigned char[key.textBytes]);
            std::memcpy(entry.text.get(), r.text, key.textBytes);
        }
        Recorder recorder(entry.laid);
        if (r.bidi) {
            Recorder::Logical logical(recorder);
            LayBidi(r, recorder, true, &logical);
        } else {
            Lay(r, recorder, true);
        }
        if (recorder.failed || NotedFailure() == Failure::StoredOrder) return nullptr;
        KeptText& laid = entry.laid;
        laid.glyphs.shrink_to_fit();
        laid.logical.shrink_to_fit();
        laid.refs.shrink_to_fit();
        laid.moved.shrink_to_fit();
        laid.lines.shrink_to_fit();
        entry.bytes = 256 + laid.glyphs.capacity() * sizeof(KeptGlyph) + laid.logical.capacity() * sizeof(KeptLogical) +
                      laid.refs.capacity() * sizeof(KeptRef) + laid.moved.capacity() * sizeof(GlyphSlot) +
                      laid.lines.capacity() * sizeof(KeptLine) + key.textBytes;
        if (entry.bytes > LaidMostBytes()) return nullptr;
        for (KeptRef& ref : laid.refs)
            if (ref.ref.moved != 0) ref.ref.slot = &laid.moved[ref.moved];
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
        if (r.shaped != nullptr) r.shaped->laid = &made;
        // Marked as found, so that the trim passes over it while it takes
        // the older ones: it is what this call returns.
        made.used = true;
        lines.Trim();
        return &made.laid;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Draws a kept layout anchored at (x, y): one copy for kept texts and immediate laid lines.
[[gnu::noinline]] void DrawKept(const KeptText& kept, const Resolved& r, std::int32_t x, std::int32_t y) noexcept {
    AnchorKept(kept, r, &x, &y);
    DrawResolved<true>(r, x, y, [&](auto& placer) { Replay(kept, placer); });
}

}  // namespace

bool DrawLaidLine(const Resolved& r, std::int32_t x, std::int32_t y) noexcept {
    const KeptText* kept = LaidLineOf(r);
    if (kept == nullptr) return false;
    DrawKept(*kept, r, x, y);
    return true;
}

bool WithLaidLine(const Resolved& r, std::int32_t x, std::int32_t y, void (*verb)(const Run&, void*),
                  void* context) noexcept {
    const KeptText* kept = LaidLineOf(r);
    if (kept == nullptr) return false;
    AnchorKept(*kept, r, &x, &y);
    const KeptRun run{*kept, r};
    verb(Run{&KeptRun::Go, &run, x, y, r.bidi, r.text}, context);
    return true;
}

void ReleaseLaidLines() noexcept { TheLaidLines().Clear(); }

void DropStaleLaidLines() noexcept {
    LaidLines& lines = TheLaidLines();
    for (auto it = lines.entries.begin(); it != lines.entries.end();)
        if (const auto at = it++; at->key.generation != FontGeneration(*at->key.font)) lines.Drop(at);
}

std::size_t LaidLinesBytes() noexcept { return TheLaidLines().bytes; }

}  // namespace sprite_font_detail

using namespace sprite_font_detail;

namespace {

// 1, or 0 with the reason noted.
std::int32_t Done(bool done, Failure why = Failure::OutOfMemory) noexcept {
    if (done) return 1;
    NoteFailure(why);
    return 0;
}

}  // namespace

SpriteTextHandle CreateSpriteText(FontId font, const char* utf8, const SpriteTextLayout& layout) noexcept {
    const LayoutGuard guard;
    if (FontFor(font) == nullptr || !Done(utf8 != nullptr, Failure::NullText)) return 0;
    try {
        auto kept = std::make_unique<KeptText>();
        kept->font = font;
        if (!Done(CopyText(*kept, utf8) && CopyLayout(*kept, layout))) return 0;
        Texts& texts = AllTexts();
        const std::lock_guard hold(texts.mutex);
        if (!Done(texts.next != 0, Failure::NoHandleLeft)) return 0;
        const SpriteTextHandle handle = texts.next++;
        texts.byHandle.emplace(handle, std::move(kept));
        return handle;
    } catch (const std::bad_alloc&) {
        return Done(false);
    }
}

std::int32_t SetSpriteTextString(SpriteTextHandle text, const char* utf8) noexcept {
    KeptText* kept = Find(text);
    if (kept == nullptr || !Done(utf8 != nullptr, Failure::NullText)) return 0;
    return Done(CopyText(*kept, utf8));
}

std::int32_t SetSpriteTextLayout(SpriteTextHandle text, const SpriteTextLayout& layout) noexcept {
    KeptText* kept = Find(text);
    if (kept == nullptr) return 0;
    return Done(CopyLayout(*kept, layout));
}

std::int32_t SetSpriteTextFont(SpriteTextHandle text, FontId font) noexcept {
    const LayoutGuard layout;
    KeptText* kept = Find(text);
    if (kept == nullptr || FontFor(font) == nullptr) return 0;
    kept->font = font;
    kept->laid = false;
    return 1;
}

void DestroySpriteText(SpriteTextHandle text) noexcept {
    std::unique_ptr<KeptText> gone;
    Texts& texts = AllTexts();
    {
        const std::lock_guard hold(texts.mutex);
        const auto it = texts.byHandle.find(text);
        if (it != texts.byHandle.end()) {
            gone = std::move(it->second);
            texts.byHandle.erase(it);
        }
    }
    if (Done(gone != nullptr, Failure::NoKeptText)) ClearFailure();
}

namespace sprite_font_detail {

std::int32_t KeptDraw(const TextCall& call) noexcept {
    KeptText* kept = Find(call.kept);
    Resolved r;
    if (kept == nullptr || !Use(*kept, call, call.x, call.y, &r) || !CanDraw(r)) return 0;
    DrawKept(*kept, r, call.x, call.y);
    return 0;
}

std::size_t KeptQuads(const TextCall& call, GlyphQuad* out, std::size_t capacity) noexcept {
    return WithKept(call, std::size_t{0}, [&](const Run& run, const KeptText&) { return RunQuads(run, out, capacity); });
}

TextBounds KeptBounds(const TextCall& call) noexcept {
    return WithKept(call, TextBounds{0.0f, 0.0f, 0.0f, 0.0f},
                    [&](const Run& run, const KeptText&) { return RunBounds(run); });
}

TextExtent KeptMeasure(const TextCall& call) noexcept {
    const LayoutGuard layout;
    KeptText* kept = Find(call.kept);
    Resolved r;
    if (kept == nullptr || !Use(*kept, call, 0, 0, &r)) return TextExtent{0, 0, 0, 0.0f};
    const LineMeasure m = MeasureLaid(r, KeptGlyphs(*kept));
    if (r.kind == TextLayoutBlock) {
        const TextBlockExtent& e = kept->start.extent;
        if (r.vertical) return TextExtent{e.height, e.width, e.lines, static_cast<float>(m.length)};
        return TextExtent{e.width, e.height, e.lines, static_cast<float>(m.length)};
    }
    return TextExtent{m.width, m.height, 1, static_cast<float>(m.length)};
}

std::size_t KeptStops(const TextCall& call, CaretStop* out, std::size_t capacity) noexcept {
    return WithKept(call, std::size_t{0}, [&](const Run& run, const KeptText&) { return RunStops(run, out, capacity); });
}

std::uint32_t KeptHit(const TextCall& call, float px, float py) noexcept {
    return WithKept(call, std::uint32_t{0}, [&](const Run& run, const KeptText& kept) {
        const bool block = kept.layout.kind == TextLayoutBlock;
        // The line-by-line way reads each line's band from its last stop as
        // laid out; bidirectional lines reorder their stops, so they take the
        // whole run's way, as an immediate call does, and agree with it.
        if (block && !run.bidi && !static_cast<const KeptRun*>(run.source)->r.vertical && std::fabs(px) < 1e7f &&
            std::fabs(py) < 1e7f) {
            std::uint32_t index = 0;
            if (BlockHit(kept, *static_cast<const KeptRun*>(run.source), run.x, run.y, px, py, &index)) return index;
        }
        return RunHit(run, block, px, py);
    });
}

std::size_t KeptSelection(const TextCall& call, std::uint32_t from, std::uint32_t to, SelectionQuad* out,
                          std::size_t capacity) noexcept {
    return WithKept(call, std::size_t{0},
                    [&](const Run& run, const KeptText&) { return RunSelection(run, from, to, out, capacity); });
}

std::uint32_t KeptNextCaret(const TextCall& call, std::uint32_t index, TextCaretMove move) noexcept {
    return WithKept(call, index, [&](const Run& run, const KeptText&) { return RunNextCaret(run, index, move); });
}

}  // namespace sprite_font_detail

std::uint32_t GetSpriteTextLayoutCount(SpriteTextHandle text) noexcept {
    const KeptText* kept = Find(text);
    return kept == nullptr ? 0 : kept->layouts;
}
