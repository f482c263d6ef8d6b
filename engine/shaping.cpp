// The shaper seam: which runs of a text go to the shaper, the glyphs it
// gives in pixels, and the cache that lets a text drawn every frame be
// shaped once.
#include "shaping.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "bidi.h"
#include "bidi_lay.h"
#include "font_extras.h"
#include "grapheme.h"
#include "numbers.h"
#include "script.h"
#include "walk.h"

namespace sprite_font_detail {

namespace {

// The installed shaper, not owned; while it is null, ShapeText returns null at once and every text
// draws unshaped.
SpriteFontShaper* g_shaper = nullptr;
// Raised by each SetSpriteFontShaper call and stored in every cache entry, so an entry shaped
// under an earlier shaper can never match again.
std::uint64_t g_shaperEpoch = 1;
SpriteFontShapingStats g_stats{};

// When all 64 entries are taken, a new result replaces the entry with the smallest used tick,
// which is the least recently hit or stored.
constexpr std::size_t kCacheEntries = 64;
// Texts longer than this are shaped every time rather than copied into the cache.
constexpr std::size_t kCacheTextBytes = 16384;

// One cached result. A hit needs the same bytes, the same font address and font epoch, the same
// shaper epoch, direction and markup flag. used holds the cache tick of the last hit or store.
struct CacheEntry {
    std::vector<unsigned char> text;
    const SpriteFont* font = nullptr;
    std::uint64_t fontEpoch = 0, shaperEpoch = 0, used = 0;
    TextDirection direction = TextDirectionAuto;
    bool markup = false;
    // May be null: a text that needed shaping but gave no sound span is cached as null too, so
    // repeating it skips the shaper.
    std::shared_ptr<const ShapedText> shaped;
};

struct Cache {
    std::vector<CacheEntry> entries;
    std::uint64_t tick = 0;
};
// Built on first use and kept until the process ends; SetSpriteFontShaper empties it.
Cache& TheCache() {
    static Cache cache;
    return cache;
}

// Packs four characters into a table tag with the first in the top byte, the order FindLayoutTable
// is searched with here.
constexpr std::uint32_t Tag(char a, char b, char c, char d) noexcept {
    return std::uint32_t{static_cast<unsigned char>(a)} << 24 | std::uint32_t{static_cast<unsigned char>(b)} << 16 |
           std::uint32_t{static_cast<unsigned char>(c)} << 8 | std::uint32_t{static_cast<unsigned char>(d)};
}

// A big-endian unsigned 16-bit value, as the font tables store their fields.
std::uint32_t Read16(const std::uint8_t* p) noexcept { return std::uint32_t{p[0]} << 8 | p[1]; }

// Pixels per face unit of a font baked for shaping: its baked advances
// against the face's (hmtx), over every glyph it has by index.
double PixelsPerUnit(const SpriteFont& font) noexcept {
    const FontExtras& extras = ExtrasOf(font);
    const UnicodeData* u = extras.unicode;
    // A face made at run time has no baked index, so its scale comes from its em size and the
    // unitsPerEm field at byte 18 of head. For example, EmSizeOf 2048 gives 32 pixels, and 32 /
    // 2048 = 0.015625 pixels per unit.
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
    // numberOfHMetrics, at byte 34 of hhea. hmtx holds that many 4-byte entries, and glyph ids
    // past the last entry reuse its advance (the min below).
    const std::uint32_t metrics = Read16(hhea->data + 34);
    if (metrics == 0 || hmtx->length < 4u * metrics) return 0.0;
    // A ratio of sums, not a mean of ratios. Glyphs at 10 px / 500 units and 12 px / 600 units
    // give 22 / 1100 = 0.02. Glyphs with a zero advance or a non-positive pixel advance are
    // skipped, and 0.0 (not shapeable) results when none is left.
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

// Whether any character of the text needs a shaper (none below U+0300 does).
bool NeedsShaping(const unsigned char* text) noexcept {
    for (const unsigned char* p = text; *p != 0; ++p) {
        // Bytes below 0xCC (ASCII and lead bytes of characters below U+0300) and continuation
        // bytes are skipped, so only lead bytes that can start such a character are decoded.
        if (*p < 0xCC || (*p & 0xC0) != 0xC0) continue;
        const Decoded d = DecodeUtf8(p, nullptr);
        if (d.c != kMalformed && NeedsShaper(d.c)) return true;
    }
    return false;
}

// Characters a font need not have for a cluster to stay in it.
bool Invisible(char32_t c) noexcept {
    // Control characters, zero-width space, ZWNJ, ZWJ, variation selectors and boundary-neutral
    // characters, none of which a font needs to have.
    return c < 0x20 || c == 0x200B || c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
           BidiClassOf(c) == BidiClass::BN;
}

// False for a font with no Unicode data or no glyphs. Every other character must be among the
// baked glyphs or, failing that, in the font's source face.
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

// The handle form of an id, the font's own address, which is what the shaper is told.
FontId IdOf(const SpriteFont& font) noexcept { return reinterpret_cast<FontId>(&font); }

// Only reached from ShapeText, after it has checked that g_shaper is set.
std::shared_ptr<ShapedText> Shape(const SpriteFont& font, const unsigned char* text, bool markup,
                                  TextDirection direction) {
    BidiText bidi;
    bidi.Analyse(text, markup, direction);
    const std::size_t n = bidi.chars.size();
    const std::size_t length = std::strlen(reinterpret_cast<const char*>(text));
    // Byte offset just past character i; the last character ends at the text's length.
    const auto offsetAfter = [&](std::size_t i) { return i + 1 < n ? bidi.offsets[i + 1] : static_cast<std::uint32_t>(length); };

    // The font of each grapheme cluster: the first of the chain that has all
    // of it and can be shaped; null where none (it walks as usual).
    const FontExtras& extras = ExtrasOf(font);
    // The font first, then its non-null fallbacks in order, with at most 1 + kMaxFallbacks links.
    const SpriteFont* chain[1 + kMaxFallbacks];
    std::size_t links = 0;
    chain[links++] = &font;
    for (std::uint32_t i = 0; i < extras.fallbackCount && links < 1 + kMaxFallbacks; ++i)
        if (extras.fallbacks[i] != nullptr) chain[links++] = extras.fallbacks[i];
    bool shapes[1 + kMaxFallbacks];
    double scale[1 + kMaxFallbacks];
    for (std::size_t k = 0; k < links; ++k) {
        scale[k] = PixelsPerUnit(*chain[k]);
        shapes[k] = scale[k] > 0.0 && g_shaper->Shapes(IdOf(*chain[k]));
    }
    std::vector<std::int8_t> fontOf(n, -1);
    std::vector<bool> needs(n, false);
    {
        GraphemeBreaker breaker;
        std::size_t start = 0;
        // Gives a whole cluster one font: the first link that has every character of it. When that
        // link cannot be shaped the cluster gets -1; later links are not tried.
        const auto settle = [&](std::size_t end) {
            std::int8_t chosen = -1;
            for (std::size_t k = 0; k < links && chosen < 0; ++k)
                if (HasAll(*chain[k], bidi.chars.data() + start, end - start)) chosen = static_cast<std::int8_t>(k);
            if (chosen >= 0 && !shapes[chosen]) chosen = -1;
            for (std::size_t i = start; i < end; ++i) fontOf[i] = chosen;
        };
        for (std::size_t i = 0; i < n; ++i) {
            needs[i] = NeedsShaper(bidi.chars[i]);
            // A boundary before character i closes the cluster [start, i). The i > start check
            // keeps a boundary at the very first character from settling an empty cluster.
            if (breaker.Next(bidi.chars[i]) && i > start) {
                settle(i);
                start = i;
            }
        }
        // The last cluster, which no boundary closes.
        if (n > start) settle(n);
    }

    // Runs: one level, one script, one font, no tag or paragraph end inside.
    std::vector<std::uint32_t> scriptOf(n, kScriptCommon);
    {
        ScriptItemizer items(bidi.chars.data(), n);
        ScriptRun run;
        // Characters that no script run covers keep kScriptCommon; run.end is clamped to n.
        while (items.Next(run))
            for (std::size_t i = run.begin; i < run.end && i < n; ++i) scriptOf[i] = run.script;
    }
    auto shaped = std::make_shared<ShapedText>();
    std::vector<ShapedGlyph> out;
    // Paragraph separators and, with markup, U+200B are never inside a run. They are stepped over
    // one at a time, as are characters with no font.
    const auto breaks = [&](std::size_t i) {
        const char32_t c = bidi.chars[i];
        return BidiClassOf(c) == BidiClass::B || (markup && c == 0x200B);
    };
    for (std::size_t i = 0; i < n;) {
        if (fontOf[i] < 0 || breaks(i)) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool any = needs[i];
        while (j < n && fontOf[j] == fontOf[i] && bidi.levels[j] == bidi.levels[i] && scriptOf[j] == scriptOf[i] &&
               !breaks(j)) {
            any = any || needs[j];
            ++j;
        }
        // Runs needing no shaper draw as they always did.
        if (any) {
            const std::size_t k = static_cast<std::size_t>(fontOf[i]);
            // The shaper sees the whole text, the run's byte range [offset of i, offset after j -
            // 1), and right-to-left when the bidi level is odd.
            ShapingRun run{IdOf(*chain[k]),   reinterpret_cast<const char*>(text), length, bidi.offsets[i],
                           offsetAfter(j - 1), scriptOf[i], (bidi.levels[i] & 1) != 0};
            // Asked twice: with no buffer for the glyph count, then to fill a buffer of that size.
            const std::size_t count = g_shaper->Shape(run, nullptr, 0);
            ++g_stats.runs;
            out.resize(count);
            const std::size_t got = count == 0 ? 0 : g_shaper->Shape(run, out.data(), count);
            // A run is kept only if all glyphs came back and their clusters lie in the byte range
            // and never decrease; At binary-searches on that order. A dropped run draws unshaped.
            bool sound = got == count && count != 0;
            for (std::size_t g = 0; g < count && sound; ++g)
                sound = out[g].cluster >= run.begin && out[g].cluster < run.end &&
                        (g == 0 || out[g].cluster >= out[g - 1].cluster);
            if (sound) {
                const auto first = static_cast<std::uint32_t>(shaped->glyphs.size());
                const double ppu = scale[k];
                // Face units to pixels, rounded half to even as a float; an advance of 600 units
                // at 0.02 gives 12. offsetY is negated because screen y grows downwards.
                const auto px = [ppu](std::int32_t units) {
                    const double v = static_cast<double>(units) * ppu;
                    return RoundToInt32(static_cast<float>(v));
                };
                for (std::size_t g = 0; g < count; ++g)
                    shaped->glyphs.push_back(ShapedEntry{chain[k], out[g].cluster, out[g].glyph, px(out[g].advance),
                                                         px(out[g].offsetX), -px(out[g].offsetY)});
                // Spans are appended in rising byte order because i only grows; At's upper_bound
                // needs that order.
                shaped->spans.push_back(ShapedText::Span{run.begin, run.end, first,
                                                         static_cast<std::uint32_t>(shaped->glyphs.size())});
            }
        }
        i = j;
    }
    // Null tells the caller to draw the whole text as without a shaper.
    if (shaped->spans.empty()) return nullptr;
    return shaped;
}

}  // namespace

// Returns 0 when offset lies in no span. It returns 2 when offset is inside a span but no glyph
// has it as its cluster, for a byte inside a cluster. Otherwise it returns 1 with [first, last),
// the indices of the glyphs whose cluster is offset.
int ShapedText::At(std::uint32_t offset, std::size_t* first, std::size_t* last) const noexcept {
    const auto span = std::upper_bound(spans.begin(), spans.end(), offset,
                                       [](std::uint32_t o, const Span& s) { return o < s.begin; });
    if (span == spans.begin()) return 0;
    const Span& s = *(span - 1);
    if (offset >= s.end) return 0;
    const auto begin = glyphs.begin() + s.first, end = glyphs.begin() + s.last;
    const auto at = std::lower_bound(begin, end, offset, [](const ShapedEntry& e, std::uint32_t o) { return e.cluster < o; });
    if (at == end || at->cluster != offset) return 2;
    auto after = at;
    while (after != end && after->cluster == offset) ++after;
    *first = static_cast<std::size_t>(at - glyphs.begin());
    *last = static_cast<std::size_t>(after - glyphs.begin());
    return 1;
}

bool ShaperSet() noexcept { return g_shaper != nullptr; }
std::uint64_t ShaperEpoch() noexcept { return g_shaperEpoch; }

std::shared_ptr<const ShapedText> ShapeText(const SpriteFont& font, const unsigned char* text, bool markup,
                                            TextDirection direction) noexcept {
    // A text with no character from U+0300 up that needs a shaper neither touches the cache nor
    // counts in the stats.
    if (g_shaper == nullptr || text == nullptr || !NeedsShaping(text)) return nullptr;
    Cache& cache = TheCache();
    const std::size_t length = std::strlen(reinterpret_cast<const char*>(text));
    const std::uint64_t epoch = FontEpoch();
    // A linear scan of at most 64 entries; the size is compared before memcmp.
    for (CacheEntry& e : cache.entries) {
        if (e.font == &font && e.fontEpoch == epoch && e.shaperEpoch == g_shaperEpoch && e.direction == direction &&
            e.markup == markup && e.text.size() == length && std::memcmp(e.text.data(), text, length) == 0) {
            e.used = ++cache.tick;
            ++g_stats.hits;
            return e.shaped;
        }
    }
    ++g_stats.misses;
    try {
        std::shared_ptr<const ShapedText> shaped = Shape(font, text, markup, direction);
        // Longer texts are shaped and returned but never cached, so they are shaped again on every
        // call.
        if (length <= kCacheTextBytes) {
            CacheEntry* slot = nullptr;
            if (cache.entries.size() < kCacheEntries) {
                slot = &cache.entries.emplace_back();
            } else {
                slot = &*std::min_element(cache.entries.begin(), cache.entries.end(),
                                          [](const CacheEntry& a, const CacheEntry& b) { return a.used < b.used; });
            }
            slot->text.assign(text, text + length);
            slot->font = &font;
            slot->fontEpoch = epoch;
            slot->shaperEpoch = g_shaperEpoch;
            slot->direction = direction;
            slot->markup = markup;
            slot->used = ++cache.tick;
            slot->shaped = shaped;
        }
        return shaped;
    } catch (const std::bad_alloc&) {
        return nullptr;  // drawn as without a shaper
    }
}

}  // namespace sprite_font_detail

using namespace sprite_font_detail;

// Emptying the cache drops only the cache's references; results a caller still holds stay alive
// through their shared_ptr.
void SetSpriteFontShaper(SpriteFontShaper* shaper) noexcept {
    g_shaper = shaper;
    ++g_shaperEpoch;
    TheCache().entries.clear();
}

SpriteFontShaper* GetSpriteFontShaper() noexcept { return g_shaper; }

const void* SpriteFontLayoutTable(FontId font, std::uint32_t tag, std::size_t* size) noexcept {
    // Zeroed first, so every failure path leaves *size at 0.
    if (size != nullptr) *size = 0;
    const SpriteFont* f = GetSpriteFont(font);
    if (f == nullptr || ExtrasOf(*f).unicode == nullptr) return nullptr;
    const auto* table = ExtrasOf(*f).unicode->FindLayoutTable(tag);
    if (table == nullptr) return nullptr;
    if (size != nullptr) *size = table->length;
    return table->data;
}

SpriteFontShapingStats GetSpriteFontShapingStats() noexcept { return g_stats; }
