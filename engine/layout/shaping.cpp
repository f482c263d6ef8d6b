// The shaper seam: which runs of a text go to the shaper (whole, or word
// by word), the glyphs it gives in pixels, and the caches that let a text
// drawn every frame be shaped once and a new text of known words not at all.
#include "shaping.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <list>
#include <mutex>
#include <new>

#include "bidi.h"
#include "bidi_lay.h"
#include "font_extras.h"
#include "grapheme.h"
#include "hash_slots.h"
#include "numbers.h"
#include "scratch.h"
#include "script.h"
#include "threads.h"
#include "walk.h"

namespace sprite_font_detail {

namespace {

SpriteFontShaper* g_shaper = nullptr;
// The caches and the shaper are used by one layout at a time: kept texts
// are laid out on any thread, and a shaper need not be thread-safe.
Mutex g_shaping;
std::uint64_t g_shaperEpoch = 1;
SpriteFontShapingStats g_stats{};
std::uint64_t g_shapedId = 0;

// An entry's bytes: its text, its glyphs and spans, and what holds them.
constexpr std::size_t kEntryOverhead = 192;
// A text may take a quarter of the cache at most; a larger one is shaped
// on every call (into the kept working memory).

struct CacheEntry {
    std::uint64_t hash = 0;
    bool used = false;  // found since it was last passed over for eviction
    std::list<CacheEntry>::iterator self;
    std::vector<unsigned char> text;
    const SpriteFont* font = nullptr;
    std::uint64_t generation = 0, shaperEpoch = 0;
    TextDirection direction = TextDirectionAuto;
    bool markup = false;
    std::size_t bytes = 0;
    std::shared_ptr<const ShapedText> shaped;
};

// Least recently used first out, by bytes, as a second chance: a text found
// is only marked (no list to rewrite on every hit); eviction takes the
// oldest unmarked text, moving marked ones to the front unmarked. Found by a
// hash of the text, its font and how it reads, then compared byte by byte.
struct Cache {
    std::list<CacheEntry> entries;  // most recently used first
    HashSlots<CacheEntry> byHash;
    std::size_t bytes = 0;
    void Drop(std::list<CacheEntry>::iterator it) noexcept {
        bytes -= it->bytes;
        byHash.Erase(it->hash);
        entries.erase(it);
    }
    void Clear() noexcept {
        entries.clear();
        byHash.Clear();
        bytes = 0;
    }
    void Trim() noexcept {
        while (bytes > GetSpriteFontConfig().shapedTextBytes && entries.size() > 1) {
            const auto last = std::prev(entries.end());
            if (last->used) {
                last->used = false;
                entries.splice(entries.begin(), entries, last);
            } else {
                Drop(last);
            }
        }
    }
};
Cache& TheCache() {
    static Cache cache;
    return cache;
}

// One shaped word: the piece's glyphs in face units, clusters from its own
// first byte, then its bytes, all in one block.
struct Word {
    Word* next;  // the next younger
    std::uint64_t hash, generation;
    const SpriteFont* font;
    std::uint32_t script, textBytes, count;
    bool rightToLeft, used;
    ShapedGlyph* Glyphs() noexcept { return reinterpret_cast<ShapedGlyph*>(this + 1); }
    unsigned char* Text() noexcept { return reinterpret_cast<unsigned char*>(Glyphs() + count); }
    // With its slot in the table and the allocator's header.
    std::size_t Bytes() const noexcept { return sizeof(Word) + count * sizeof(ShapedGlyph) + textBytes + 32; }
};
static_assert(sizeof(Word) % alignof(ShapedGlyph) == 0);

// The cache of words, evicted as the cache of texts is (oldest first, a
// word found since it was last passed over going to the young end once),
// in a list through the words themselves: a word costs one block. A word
// whose hash another holds is not kept, so a look-up never searches.
struct WordCache {
    Word *oldest = nullptr, *youngest = nullptr;
    HashSlots<Word> byHash;
    std::size_t bytes = 0, count = 0;
    void Append(Word* w) noexcept {
        w->next = nullptr;
        (youngest != nullptr ? youngest->next : oldest) = w;
        youngest = w;
    }
    Word* PopOldest() noexcept {
        Word* w = oldest;
        oldest = w->next;
        if (oldest == nullptr) youngest = nullptr;
        return w;
    }
    void Free(Word* w) noexcept {
        bytes -= w->Bytes();
        --count;
        byHash.Erase(w->hash);
        ::operator delete(w);
    }
    void Trim() noexcept {
        while (bytes > GetSpriteFontConfig().shapedWordBytes && oldest != nullptr) {
            Word* w = PopOldest();
            if (!w->used) {
                Free(w);
                continue;
            }
            w->used = false;
            Append(w);
        }
    }
    void Clear() noexcept {
        while (oldest != nullptr) Free(PopOldest());
        byHash.Clear();
    }
    // Frees the words of fonts changed since they were shaped, keeping the
    // others' order.
    void DropStale() noexcept {
        for (std::size_t n = count; n != 0; --n) {
            Word* w = PopOldest();
            if (w->generation != ExtrasOf(*w->font).generation) {
                Free(w);
            } else {
                Append(w);
            }
        }
    }
};
WordCache& TheWords() {
    static WordCache words;
    return words;
}

// Texts shaped outside the cache go here; it is handed out again once the
// call that had it is done with it.
std::shared_ptr<ShapedText>& TheUncached() {
    static std::shared_ptr<ShapedText> shaped;
    return shaped;
}

constexpr std::uint32_t Tag(char a, char b, char c, char d) noexcept {
    return std::uint32_t{static_cast<unsigned char>(a)} << 24 | std::uint32_t{static_cast<unsigned char>(b)} << 16 |
           std::uint32_t{static_cast<unsigned char>(c)} << 8 | std::uint32_t{static_cast<unsigned char>(d)};
}

std::uint32_t Read16(const std::uint8_t* p) noexcept { return std::uint32_t{p[0]} << 8 | p[1]; }

// Pixels per face unit of a font baked for shaping: its baked advances
// against the face's (hmtx), over every glyph it has by index.
double PixelsPerUnit(const SpriteFont& font) noexcept {
    const FontExtras& extras = ExtrasOf(font);
    const UnicodeData* u = extras.unicode;
    if (u != nullptr && u->indexCount == 0 && extras.source != nullptr) {
        // A face made at run time: its em in pixels over the face's units per em.
        const auto* head = u->FindLayoutTable(Tag('h', 'e', 'a', 'd'));
        const std::uint32_t upem = head != nullptr && head->length >= 20 ? Read16(head->data + 18) : 0;
        return upem != 0 ? static_cast<double>(EmSizeOf(extras)) / 64.0 / upem : 0.0;
    }
    if (u == nullptr || u->indexCount == 0) return 0.0;
    const auto* hhea = u->FindLayoutTable(Tag('h', 'h', 'e', 'a'));
    const auto* hmtx = u->FindLayoutTable(Tag('h', 'm', 't', 'x'));
    if (hhea == nullptr || hmtx == nullptr || hhea->length < 36) return 0.0;
    const std::uint32_t metrics = Read16(hhea->data + 34);
    if (metrics == 0 || hmtx->length < 4u * metrics) return 0.0;
    double baked = 0.0, units = 0.0;
    for (std::uint32_t i = 0; i < u->indexCount; ++i) {
        const std::uint32_t gid = u->indexKeys[i];
        const std::uint32_t advance = Read16(hmtx->data + 4u * std::min(gid, metrics - 1));
        const std::int32_t pixels = u->glyphs[u->indexGlyphs[i]].slot.advance;
        if (advance == 0 || pixels <= 0) continue;
        baked += pixels;
        units += advance;
    }
    return units > 0.0 ? baked / units : 0.0;
}

// The scripts that need no shaper but whose runs a font's tables may ask
// for (SpriteFontShaper::ShapesScript), as bits.
constexpr std::uint32_t kAskable[] = {ScriptTag('L', 'a', 't', 'n'), ScriptTag('G', 'r', 'e', 'k'),
                                      ScriptTag('C', 'y', 'r', 'l')};
unsigned AskBit(std::uint32_t script) noexcept {
    for (unsigned i = 0; i < std::size(kAskable); ++i)
        if (kAskable[i] == script) return 1u << i;
    return 0;
}

// Whether any character of the text needs a shaper (none below U+0300
// does) or is a letter of a script asked for (bits of kAskable).
bool NeedsShaping(const unsigned char* text, unsigned asked) noexcept {
    for (const unsigned char* p = text; *p != 0; ++p) {
        if (*p < 0x80) {
            if ((asked & 1) != 0 && static_cast<unsigned char>((*p | 0x20) - 'a') < 26) return true;
            continue;
        }
        if ((*p < 0xCC && asked == 0) || (*p & 0xC0) != 0xC0) continue;
        const Decoded d = DecodeUtf8(p, nullptr);
        if (d.c != kMalformed && (NeedsShaper(d.c) || (AskBit(ScriptOf(d.c)) & asked) != 0)) return true;
    }
    return false;
}

// Characters a font need not have for a cluster to stay in it.
bool Invisible(char32_t c) noexcept {
    return c < 0x20 || c == 0x200B || c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
           BidiClassOf(c) == BidiClass::BN;
}

bool HasAll(const SpriteFont& font, const char32_t* chars, std::size_t count) noexcept {
    const FontExtras& extras = ExtrasOf(font);
    const UnicodeData* u = extras.unicode;
    if (u == nullptr || u->glyphCount == 0) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!Invisible(chars[i]) && u->Find(chars[i]) == nullptr &&
            (extras.source == nullptr || extras.source->Find(chars[i]) == nullptr))
            return false;
    return true;
}

// A font of another size is shaped as the font it stands for (the same face).
FontId IdOf(const SpriteFont& font) noexcept { return HandleOf(font); }

// A font shaped with features of its own has every run shaped (its Latin
// too: "liga=0" or "smcp" must reach the shaper).
bool ShapesEveryRun(const SpriteFont& font) noexcept {
    const UnicodeData* u = ExtrasOf(font).unicode;
    return u != nullptr && u->FindLayoutTable(kShapingFeaturesTag) != nullptr;
}
bool ChainShapesEveryRun(const SpriteFont& font) noexcept {
    const FontExtras& extras = ExtrasOf(font);
    bool every = ShapesEveryRun(font);
    for (std::uint32_t i = 0; i < extras.fallbackCount && !every; ++i)
        every = extras.fallbacks[i] != nullptr && ShapesEveryRun(*extras.fallbacks[i]);
    return every;
}

// What a font of a chain gives its runs: pixels per face unit (0: none),
// whether the shaper takes it and whether word by word. Kept for the last
// few fonts, by their generation and the shaper's, since working them out
// reads every glyph (and the shaper every lookup).
struct FontShaping {
    double scale = 0.0;
    bool shapes = false, byWord = false;
    bool exact = false;   // a face made at run time: its scale is exact, pen positions are kept to the pixel
    unsigned asks = 0;    // the scripts of kAskable its tables change
};
struct Memo {
    const SpriteFont* font = nullptr;
    std::uint64_t generation = 0, shaperEpoch = 0;
    FontShaping shaping;
};
Memo g_memo[8];
FontShaping ShapingOf(const SpriteFont& font) noexcept {
    auto& memo = g_memo;
    static std::size_t next = 0;
    const std::uint64_t generation = ExtrasOf(font).generation;
    for (const Memo& m : memo)
        if (m.font == &font && m.generation == generation && m.shaperEpoch == g_shaperEpoch) return m.shaping;
    FontShaping f;
    f.scale = PixelsPerUnit(font);
    f.shapes = f.scale > 0.0 && g_shaper->Shapes(IdOf(font));
    f.byWord = f.shapes && g_shaper->ShapesByWord(IdOf(font));
    const FontExtras& extras = ExtrasOf(font);
    f.exact = extras.source != nullptr && extras.unicode != nullptr && extras.unicode->indexCount == 0;
    for (unsigned i = 0; i < std::size(kAskable) && f.shapes; ++i)
        if (g_shaper->ShapesScript(IdOf(font), kAskable[i])) f.asks |= 1u << i;
    memo[next] = Memo{&font, generation, g_shaperEpoch, f};
    next = (next + 1) % std::size(memo);
    return f;
}

// The scripts of kAskable some font of the chain asks for.
unsigned ChainAsks(const SpriteFont& font) noexcept {
    const FontExtras& extras = ExtrasOf(font);
    unsigned asks = ShapingOf(font).asks;
    for (std::uint32_t i = 0; i < extras.fallbackCount; ++i)
        if (extras.fallbacks[i] != nullptr) asks |= ShapingOf(*extras.fallbacks[i]).asks;
    return asks;
}

// Shapes the runs of text (length bytes) into `into`, with the scratch's
// memory; false when no run was shaped. Throws std::bad_alloc.
bool Shape(const SpriteFont& font, const unsigned char* text, std::size_t length, bool markup,
           TextDirection direction, LayScratch& s, ShapedText& into) {
    into.glyphs.clear();
    into.spans.clear();
    into.refused = false;
    BidiText& bidi = s.bidi;
    if (!s.Holds(text, markup, direction)) {
        s.Hold(nullptr, false, TextDirectionAuto);
        bidi.Analyse(text, markup, direction);
        CountBidiAnalysis();
        s.Hold(text, markup, direction);  // the bidirectional order takes it from here
    }
    const std::size_t n = bidi.chars.size();
    const auto offsetAfter = [&](std::size_t i) { return i + 1 < n ? bidi.offsets[i + 1] : static_cast<std::uint32_t>(length); };

    // The font of each grapheme cluster: the first of the chain that has all
    // of it and can be shaped; null where none (it walks as usual).
    const FontExtras& extras = ExtrasOf(font);
    const SpriteFont* chain[1 + kMaxFallbacks];
    std::size_t links = 0;
    chain[links++] = &font;
    for (std::uint32_t i = 0; i < extras.fallbackCount && links < 1 + kMaxFallbacks; ++i)
        if (extras.fallbacks[i] != nullptr) chain[links++] = extras.fallbacks[i];
    FontShaping shaping[1 + kMaxFallbacks];
    for (std::size_t k = 0; k < links; ++k) shaping[k] = ShapingOf(*chain[k]);
    std::vector<std::int8_t>& fontOf = s.fontOf;
    std::vector<std::uint8_t>& needs = s.needs;
    fontOf.assign(n, -1);
    needs.assign(n, 0);
    {
        GraphemeBreaker breaker;
        std::size_t start = 0;
        const auto settle = [&](std::size_t end) {
            std::int8_t chosen = -1;
            for (std::size_t k = 0; k < links && chosen < 0; ++k)
                if (HasAll(*chain[k], bidi.chars.data() + start, end - start)) chosen = static_cast<std::int8_t>(k);
            if (chosen >= 0 && !shaping[chosen].shapes) chosen = -1;
            for (std::size_t i = start; i < end; ++i) fontOf[i] = chosen;
        };
        for (std::size_t i = 0; i < n; ++i) {
            // Bit 1: it needs a shaper; bit 2: a grapheme cluster starts at it.
            const bool starts = breaker.Next(bidi.chars[i]);
            needs[i] = static_cast<std::uint8_t>((NeedsShaper(bidi.chars[i]) ? 1 : 0) | (starts ? 2 : 0));
            if (starts && i > start) {
                settle(i);
                start = i;
            }
        }
        if (n > start) settle(n);
    }

    // Runs: one level, one script, one font, no tag or paragraph end inside.
    std::vector<std::uint32_t>& scriptOf = s.scriptOf;
    scriptOf.assign(n, kScriptCommon);
    {
        ScriptItemizer items(bidi.chars.data(), n);
        ScriptRun run;
        while (items.Next(run))
            for (std::size_t i = run.begin; i < run.end && i < n; ++i) scriptOf[i] = run.script;
    }
    std::vector<ShapedGlyph>& out = s.shaped;
    const auto breaks = [&](std::size_t i) {
        const char32_t c = bidi.chars[i];
        return BidiClassOf(c) == BidiClass::B || (markup && c == 0x200B);
    };
    // The glyphs of a run (or piece) of `chars` characters in out, checked:
    // 0 when the shaper gave none or gave what cannot be.
    const auto shape = [&](const ShapingRun& run, std::size_t chars) -> std::size_t {
        // Room for what most runs give (two glyphs a character, and
        // some); asked again only when the count says it was short.
        std::size_t room = 2 * chars + 16;
        if (out.size() < room) out.resize(room);
        std::size_t count = g_shaper->Shape(run, out.data(), room);
        ++g_stats.runs;
        if (count > room && count <= (std::size_t{1} << 24) + 16 * chars) {
            room = count;
            out.resize(room);
            count = g_shaper->Shape(run, out.data(), room) == count ? count : 0;
        }
        bool sound = count != 0 && count <= room;
        for (std::size_t g = 0; g < count && sound; ++g)
            sound = out[g].cluster >= run.begin && out[g].cluster < run.end &&
                    (g == 0 || out[g].cluster >= out[g - 1].cluster);
        into.refused = into.refused || !sound;
        return sound ? count : 0;
    };
    WordCache& words = TheWords();
    for (std::size_t i = 0; i < n;) {
        if (fontOf[i] < 0 || breaks(i)) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        const std::size_t k = static_cast<std::size_t>(fontOf[i]);
        const std::uint32_t script = scriptOf[i];
        bool any = (needs[i] & 1) != 0 || ShapesEveryRun(*chain[k]) || (AskBit(script) & shaping[k].asks) != 0;
        while (j < n && fontOf[j] == fontOf[i] && bidi.levels[j] == bidi.levels[i] && scriptOf[j] == scriptOf[i] &&
               !breaks(j)) {
            any = any || (needs[j] & 1) != 0;
            ++j;
        }
        // Runs needing no shaper draw as they always did.
        const SpriteFont* runFont = chain[k];
        const double ppu = shaping[k].scale;
        const auto px = [ppu](std::int32_t units) {
            const double v = static_cast<double>(units) * ppu;
            return RoundToInt32(static_cast<float>(v));
        };
        // A face made at run time keeps the pen where HarfBuzz puts it, to
        // the pixel: each advance is what takes the pen from the last
        // glyph's rounded place to this one's, so a run's width is its
        // exact one rounded, however many glyphs it has. A baked font's
        // advances are its own glyphs' whole pixels, as it was drawn.
        double exact = 0.0;
        std::int64_t placed = 0;
        const auto advance = [&](std::int32_t units) {
            if (!shaping[k].exact) return px(units);
            exact += static_cast<double>(units) * ppu;
            const auto to = static_cast<std::int64_t>(std::llround(std::clamp(exact, -1e15, 1e15)));
            const auto step = static_cast<std::int32_t>(std::clamp<std::int64_t>(to - placed, INT32_MIN, INT32_MAX));
            placed += step;
            return step;
        };
        const bool rtl = (bidi.levels[i] & 1) != 0;
        const std::uint64_t generation = ExtrasOf(*runFont).generation;
        const std::uint64_t seed = (reinterpret_cast<std::uintptr_t>(runFont) ^ generation * 0x9E3779B97F4A7C15ull) *
                                       0xBF58476D1CE4E5B9ull ^
                                   (std::uint64_t{script} << 1 | (rtl ? 1u : 0u));
        // Pieces: the whole run, or by word a word with the spaces after
        // it. Spaces stay with the word before them rather than being
        // pieces of their own: one look-up a word, not two, and a line's
        // words mostly end in a space, so few keys differ by it. A cut
        // falls only where a grapheme cluster starts (a mark after a space
        // stays on it).
        for (std::size_t a = i, b = i; any && a < j; a = b) {
            b = j;
            if (shaping[k].byWord)
                for (b = a + 1; b < j; ++b)
                    if (bidi.chars[b - 1] == U' ' && bidi.chars[b] != U' ' && (needs[b] & 2) != 0) break;
            const std::uint32_t begin = bidi.offsets[a], end = offsetAfter(b - 1);
            // A piece shapes alone, from its own bytes, when nothing beyond
            // it can change it: at a cut (a space before it and its own
            // spaces after), or where the run meets an ASCII character or
            // the text's end (none joins or reorders with what a shaper
            // takes). Else, and for a font that goes by runs, it shapes in
            // the whole text's context and is not kept.
            const bool alone = shaping[k].byWord && (begin == 0 || text[begin - 1] < 0x80) &&
                               (end == length || text[end] < 0x80 || text[end - 1] == ' ');
            const ShapedGlyph* glyphs = nullptr;  // else out's
            std::size_t count = 0;
            std::uint32_t moved = 0;  // added to the clusters
            if (!alone) {
                count = shape(ShapingRun{IdOf(*runFont), reinterpret_cast<const char*>(text), length, begin, end,
                                         script, rtl},
                              b - a);
            } else {
                moved = begin;
                const std::uint32_t bytes = end - begin;
                const std::uint64_t hash = HashBytes(text + begin, bytes, seed);
                Word* w = words.byHash.Find(hash);
                if (w != nullptr && w->font == runFont && w->generation == generation && w->script == script &&
                    w->rightToLeft == rtl && w->textBytes == bytes &&
                    std::memcmp(w->Text(), text + begin, bytes) == 0) {
                    w->used = true;
                    ++g_stats.wordHits;
                    glyphs = w->Glyphs();
                    count = w->count;
                } else {
                    ++g_stats.wordMisses;
                    count = shape(ShapingRun{IdOf(*runFont), reinterpret_cast<const char*>(text) + begin, bytes, 0,
                                             bytes, script, rtl},
                                  b - a);
                    const std::size_t size = sizeof(Word) + count * sizeof(ShapedGlyph) + bytes;
                    void* block = w == nullptr && count != 0 && size + 32 <= GetSpriteFontConfig().shapedWordBytes / 4
                                      ? ::operator new(size, std::nothrow)
                                      : nullptr;
                    if (block != nullptr) {
                        w = new (block) Word{nullptr, hash, generation, runFont, script, bytes,
                                             static_cast<std::uint32_t>(count), rtl, false};
                        std::memcpy(w->Glyphs(), out.data(), count * sizeof(ShapedGlyph));
                        std::memcpy(w->Text(), text + begin, bytes);
                        if (words.byHash.Insert(hash, w)) {
                            words.Append(w);
                            words.bytes += w->Bytes();
                            ++words.count;
                            words.Trim();
                        } else {
                            ::operator delete(w);
                        }
                    }
                }
            }
            if (count == 0) continue;  // walks as without a shaper
            if (glyphs == nullptr) glyphs = out.data();
            // One span while pieces follow each other.
            const auto first = static_cast<std::uint32_t>(into.glyphs.size());
            for (std::size_t g = 0; g < count; ++g) {
                const ShapedGlyph& e = glyphs[g];
                into.glyphs.push_back(
                    ShapedEntry{runFont, e.cluster + moved, e.glyph, advance(e.advance), px(e.offsetX), -px(e.offsetY)});
            }
            const auto last = static_cast<std::uint32_t>(into.glyphs.size());
            if (!into.spans.empty() && into.spans.back().end == begin && into.spans.back().last == first) {
                into.spans.back().end = end;
                into.spans.back().last = last;
            } else {
                into.spans.push_back(ShapedText::Span{begin, end, first, last});
            }
        }
        i = j;
    }
    return !into.spans.empty();
}

std::size_t BytesOf(const ShapedText& shaped, std::size_t length) noexcept {
    return kEntryOverhead + length + shaped.glyphs.capacity() * sizeof(ShapedEntry) +
           shaped.spans.capacity() * sizeof(ShapedText::Span);
}

}  // namespace

int ShapedText::At(std::uint32_t offset, std::size_t* first, std::size_t* last, std::size_t* next) const noexcept {
    // Walks go forward: the glyph after the cluster found last mostly
    // starts the next one (the glyphs before it having smaller clusters,
    // it is the one the search would find).
    std::size_t at = *next;
    if (at >= glyphs.size() || glyphs[at].cluster != offset || (at != 0 && glyphs[at - 1].cluster >= offset)) {
        const auto span = std::upper_bound(spans.begin(), spans.end(), offset,
                                           [](std::uint32_t o, const Span& s) { return o < s.begin; });
        if (span == spans.begin()) return 0;
        const Span& s = *(span - 1);
        if (offset >= s.end) return 0;
        const auto begin = glyphs.begin() + s.first, end = glyphs.begin() + s.last;
        const auto found =
            std::lower_bound(begin, end, offset, [](const ShapedEntry& e, std::uint32_t o) { return e.cluster < o; });
        if (found == end || found->cluster != offset) return 2;
        at = static_cast<std::size_t>(found - glyphs.begin());
    }
    // Later spans' clusters are past this one's end.
    std::size_t after = at + 1;
    while (after < glyphs.size() && glyphs[after].cluster == offset) ++after;
    *first = at;
    *last = *next = after;
    return 1;
}

bool ShaperSet() noexcept { return g_shaper != nullptr; }
std::uint64_t ShaperEpoch() noexcept { return g_shaperEpoch; }

std::shared_ptr<const ShapedText> ShapeText(const SpriteFont& font, const unsigned char* text, bool markup,
                                            TextDirection direction) noexcept {
    if (g_shaper == nullptr || text == nullptr) return nullptr;
    const std::lock_guard hold(g_shaping);
    Cache& cache = TheCache();
    const std::size_t length = std::strlen(reinterpret_cast<const char*>(text));
    const std::uint64_t generation = FontGeneration(font);
    const std::uint64_t seed = reinterpret_cast<std::uintptr_t>(&font) * 0x9E3779B97F4A7C15ull ^
                               (std::uint64_t{direction} << 1 | (markup ? 1u : 0u));
    const std::uint64_t hash = HashBytes(text, length, seed);
    if (CacheEntry* found = cache.byHash.Find(hash)) {
        const auto it = found->self;
        if (it->font == &font && it->generation == generation && it->shaperEpoch == g_shaperEpoch &&
            it->direction == direction && it->markup == markup && it->text.size() == length &&
            std::memcmp(it->text.data(), text, length) == 0) {
            it->used = true;
            ++g_stats.hits;
            if (it->shaped->refused) NoteFailure(Failure::ShaperRefused);
            return it->shaped;
        }
        cache.Drop(it);  // made for another font generation, or another text of the same hash
    }
    // Looked up first: only texts that need a shaper are found, and a
    // label drawn every frame is then not scanned again.
    if (!NeedsShaping(text, ChainAsks(font)) && !ChainShapesEveryRun(font)) return nullptr;
    ++g_stats.misses;
    try {
        const ScratchLease scratch;
        if (!scratch) {
            NoteFailure(Failure::OutOfMemory);
            return nullptr;
        }
        // Shaped into the kept text when no call still holds it, else anew.
        std::shared_ptr<ShapedText>& kept = TheUncached();
        std::shared_ptr<ShapedText> into = kept != nullptr && kept.use_count() == 1 ? kept : nullptr;
        if (into == nullptr) into = std::make_shared<ShapedText>();
        if (kept == nullptr) kept = into;
        const bool any = Shape(font, text, length, markup, direction, *scratch.get(), *into);
        if (into->refused) NoteFailure(Failure::ShaperRefused);
        into->id = ++g_shapedId;
        into->laid = nullptr;
        into->textBytes = length;
        into->rightToLeft = NeedsBidi(text, TextDirectionAuto);
        // The kept one stays only within the bound of the working memory.
        if (into == kept && BytesOf(*into, 0) > GetSpriteFontConfig().scratchBytes) kept.reset();
        if (!any) return nullptr;
        const std::size_t bytes = BytesOf(*into, length) - (into->glyphs.capacity() - into->glyphs.size()) * sizeof(ShapedEntry) -
                                  (into->spans.capacity() - into->spans.size()) * sizeof(ShapedText::Span);
        if (bytes > GetSpriteFontConfig().shapedTextBytes / 4) return into;
        // Kept in the cache at its own size.
        auto copy = std::make_shared<ShapedText>(*into);
        copy->id = ++g_shapedId;
        copy->laid = nullptr;
        CacheEntry entry;
        entry.hash = hash;
        entry.text.assign(text, text + length);
        entry.font = &font;
        entry.generation = generation;
        entry.shaperEpoch = g_shaperEpoch;
        entry.direction = direction;
        entry.markup = markup;
        entry.bytes = BytesOf(*copy, length);
        entry.shaped = copy;
        cache.entries.push_front(std::move(entry));
        cache.entries.front().self = cache.entries.begin();
        if (!cache.byHash.Insert(hash, &cache.entries.front())) {
            cache.entries.pop_front();
            return copy;
        }
        cache.bytes += cache.entries.front().bytes;
        cache.Trim();
        return copy;
    } catch (const std::bad_alloc&) {
        NoteFailure(Failure::OutOfMemory);
        return nullptr;  // drawn as without a shaper
    }
}

void DropStaleShapings() noexcept {
    const std::lock_guard hold(g_shaping);
    Cache& cache = TheCache();
    for (auto it = cache.entries.begin(); it != cache.entries.end();)
        if (const auto at = it++; at->generation != FontGeneration(*at->font)) cache.Drop(at);
    TheWords().DropStale();
    for (Memo& m : g_memo) m = Memo{};
}

std::size_t ShaperKeptFaces() noexcept {
    const std::lock_guard hold(g_shaping);
    return g_shaper != nullptr ? g_shaper->KeptFaces() : 0;
}

void ReleaseShapingScratch() noexcept {
    const std::lock_guard hold(g_shaping);
    TheCache().Clear();
    TheWords().Clear();
    TheUncached().reset();
}

}  // namespace sprite_font_detail

using namespace sprite_font_detail;

void SetSpriteFontShaper(SpriteFontShaper* shaper) noexcept {
    const sprite_font_detail::ChangeGuard change;
    const std::lock_guard hold(g_shaping);
    g_shaper = shaper;
    ++g_shaperEpoch;
    TheCache().Clear();
    TheWords().Clear();
}

SpriteFontShaper* GetSpriteFontShaper() noexcept { return g_shaper; }

const void* GetSpriteFontLayoutTable(FontId font, std::uint32_t tag, std::size_t* size) noexcept {
    if (size != nullptr) *size = 0;
    const SpriteFont* f = GetSpriteFont(font);
    if (f == nullptr || ExtrasOf(*f).unicode == nullptr) return nullptr;
    const auto* table = ExtrasOf(*f).unicode->FindLayoutTable(tag);
    if (table == nullptr) return nullptr;
    if (size != nullptr) *size = table->length;
    return table->data;
}

SpriteFontShapingStats GetSpriteFontShapingStats() noexcept {
    const std::lock_guard hold(g_shaping);
    SpriteFontShapingStats stats = g_stats;
    stats.cachedTexts = TheCache().entries.size();
    stats.cachedBytes = TheCache().bytes;
    stats.cachedWords = TheWords().count;
    stats.cachedWordBytes = TheWords().bytes;
    return stats;
}

std::uint64_t GetSpriteFontGeneration(FontId font) noexcept {
    const SpriteFont* f = GetSpriteFont(font);
    return f != nullptr ? FontGeneration(*f) : 0;
}
