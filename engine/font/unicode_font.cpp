// Fonts of code points: finding a character's glyph (the font's records by
// code point or its code page, its fallback fonts, the missing-character
// glyph), kerning of code points, and the calls that set and ask about them.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "arabic_joining.h"
#include "font_extras.h"
#include "script.h"
#include "threads.h"
#include "numbers.h"
#include "walk.h"

namespace sprite_font_detail {

namespace {

std::uint64_t KerningKey(char32_t first, char32_t second) noexcept {
    return (std::uint64_t{first} << 21 | second) + 1;
}

std::uint32_t KerningSlot(std::uint64_t key, std::uint32_t mask) noexcept {
    return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
}

// Control characters are never drawn by another font or as the missing glyph.
// Controls, and the format characters that steer the bidirectional order,
// joining and variation but show nothing themselves: a font without their
// glyphs skips them rather than showing the missing-character glyph.
bool IsControl(char32_t c) noexcept {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return true;
    if (c < 0x34F) return false;
    return c == 0x34F || c == 0x61C || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// From the top of a line to its baseline: the metrics chunk's, else the line
// height's bottom.
std::int32_t BaselineOf(const FontExtras& extras) noexcept {
    return extras.hasMetrics ? extras.metrics.baseline : LineHeightOf(extras);
}

void SetFrom(const UnicodeGlyph& glyph, const SpriteFont& font, GlyphRef* ref) noexcept {
    ref->slot = &glyph.slot;
    ref->uv = &glyph.uv;
    ref->page = glyph.page;
    ref->font = &font;
    ref->pageIndex = glyph.pageIndex;
}

// How much larger a glyph of fallback is drawn than its own pixels so it
// stands at font's size: the ratio of their em sizes when both say them,
// else of their line heights. 1 where either has none or they agree.
float FallbackScale(const FontExtras& font, const FontExtras& fallback) noexcept {
    const std::uint32_t ourEm = EmSizeOf(font), theirEm = EmSizeOf(fallback);
    if (ourEm != 0 && theirEm != 0)
        return ourEm == theirEm ? 1.0f : static_cast<float>(static_cast<double>(ourEm) / theirEm);
    const std::int32_t ours = LineHeightOf(font), theirs = LineHeightOf(fallback);
    if (ours <= 0 || theirs <= 0 || ours == theirs) return 1.0f;
    return ToFloat(ours) / ToFloat(theirs);
}

// The shift in the fallback's pixels that puts its baseline on the font's
// once its glyph is drawn at scale: the font's baseline in the fallback's
// pixels (to the nearest one), less the fallback's.
std::int64_t BaselineShift(const FontExtras& font, const FontExtras& fallback, float scale) noexcept {
    if (scale == 1.0f) return std::int64_t{BaselineOf(font)} - BaselineOf(fallback);
    const double theirs = static_cast<double>(BaselineOf(font)) / static_cast<double>(scale);
    return std::llround(theirs) - BaselineOf(fallback);
}

// Moves a fallback's glyph onto the font's baseline, at the font's size.
void OntoBaseline(const SpriteFont& font, const FontExtras& own, GlyphRef* ref, GlyphSlot* scratch) noexcept {
    const FontExtras& extras = ExtrasOf(font);
    const float scale = FallbackScale(extras, own);
    const std::int64_t shift = BaselineShift(extras, own, scale);
    if (shift == 0 && scale == 1.0f) return;
    *scratch = *ref->slot;
    const std::int64_t offsetY = scratch->offsetY + shift;
    scratch->offsetY = static_cast<std::int32_t>(std::clamp<std::int64_t>(offsetY, INT32_MIN, INT32_MAX));
    ref->slot = scratch;
    ref->moved = 1;
    ref->scale = scale;
}

// The first font of the fallback chain (breadth first: the font's own
// fallbacks in order, then theirs) that has c; a font met twice ends its
// branch there.
bool FromFallbacks(const SpriteFont& font, char32_t c, GlyphRef* ref, GlyphSlot* scratch) noexcept {
    const FontExtras& extras = ExtrasOf(font);
    // The font's own fallbacks first, without the bookkeeping of the deeper search.
    for (std::uint32_t i = 0; i < extras.fallbackCount; ++i) {
        const SpriteFont& candidate = *extras.fallbacks[i];
        const FontExtras& own = ExtrasOf(candidate);
        if (OwnGlyph(candidate, own, c, CodePageOf(own), ref)) {
            OntoBaseline(font, own, ref, scratch);
            return true;
        }
    }
    constexpr std::size_t kMaxVisited = 64;
    const SpriteFont* visited[kMaxVisited];
    std::size_t count = 0;
    visited[count++] = &font;
    for (std::uint32_t i = 0; i < extras.fallbackCount && count < kMaxVisited; ++i) visited[count++] = extras.fallbacks[i];
    for (std::size_t next = 1; next < count; ++next) {
        const FontExtras& level = ExtrasOf(*visited[next]);
        for (std::uint32_t i = 0; i < level.fallbackCount; ++i) {
            const SpriteFont* candidate = level.fallbacks[i];
            bool seen = false;
            for (std::size_t k = 0; k < count; ++k) seen |= visited[k] == candidate;
            if (seen) continue;
            const FontExtras& own = ExtrasOf(*candidate);
            if (OwnGlyph(*candidate, own, c, CodePageOf(own), ref)) {
                OntoBaseline(font, own, ref, scratch);
                return true;
            }
            if (count < kMaxVisited) visited[count++] = candidate;
        }
    }
    return false;
}

}  // namespace

bool ShapedGlyphRef(const TextWalk& walk, const ShapedEntry& entry, GlyphRef* ref, GlyphSlot* scratch) noexcept {
    const FontExtras& own = ExtrasOf(*entry.font);
    const UnicodeGlyph* glyph = own.unicode != nullptr ? own.unicode->FindIndex(entry.glyph) : nullptr;
    if (glyph == nullptr && own.source != nullptr) glyph = own.source->FindIndex(entry.glyph);
    if (glyph == nullptr) {
        if (!own.hasMissingGlyph) return false;
        glyph = &own.missingGlyph;
    }
    SetFrom(*glyph, *entry.font, ref);
    *scratch = glyph->slot;
    scratch->advance = entry.advance;
    std::int64_t offsetY = std::int64_t{scratch->offsetY} + entry.offsetY;
    ref->scale = 1.0f;
    if (entry.font != &walk.font) {
        ref->scale = FallbackScale(ExtrasOf(walk.font), own);
        offsetY += BaselineShift(ExtrasOf(walk.font), own, ref->scale);
    }
    scratch->offsetX = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{scratch->offsetX} + entry.offsetX,
                                                                           INT32_MIN, INT32_MAX));
    scratch->offsetY = static_cast<std::int32_t>(std::clamp<std::int64_t>(offsetY, INT32_MIN, INT32_MAX));
    ref->slot = scratch;
    ref->moved = 1;
    ref->shaped = 1;
    ref->kernKey = 0;
    return true;
}

namespace {

bool InChain(const SpriteFont& font, char32_t c) noexcept {
    GlyphRef ref{};
    GlyphSlot scratch;
    const FontExtras& extras = ExtrasOf(font);
    return OwnGlyph(font, extras, c, CodePageOf(extras), &ref) || FromFallbacks(font, c, &ref, &scratch);
}

}  // namespace

std::int32_t UnicodeData::Kerning(char32_t first, char32_t second) const noexcept {
    const std::uint64_t key = KerningKey(first, second);
    for (std::uint32_t slot = KerningSlot(key, kerningMask);; slot = (slot + 1) & kerningMask) {
        if (kerningKeys[slot] == key) return kerningAmounts[slot];
        if (kerningKeys[slot] == 0) return 0;
    }
}

bool OwnGlyph(const SpriteFont& font, const FontExtras& extras, char32_t c, std::int32_t codePage,
              GlyphRef* ref) noexcept {
    if (ByCodePoint(extras)) {
        const UnicodeGlyph* glyph = extras.unicode->Find(c);
        if (glyph == nullptr && extras.source != nullptr) glyph = extras.source->Find(c);
        if (glyph == nullptr) return false;
        SetFrom(*glyph, font, ref);
        ref->kernKey = c;
        return true;
    }
    const std::int32_t byte = c < 0x80 ? static_cast<std::int32_t>(c)
                                       : ConvertUnicodeToCodePage(codePage, static_cast<std::int32_t>(c));
    if (byte <= 0 || font.glyphs[byte].present == 0) return false;
    ref->slot = &font.glyphs[byte];
    ref->uv = &extras.uv[byte];
    ref->page = &extras.atlas;
    ref->font = &font;
    ref->pageIndex = 0;
    ref->kernKey = static_cast<std::uint32_t>(byte);
    return true;
}

bool FindGlyph(const TextWalk& walk, char32_t c, GlyphRef* ref, GlyphSlot* scratch) noexcept {
    if (OwnGlyph(walk.font, ExtrasOf(walk.font), c, walk.codePage, ref)) return true;
    return FindBeyond(walk, c, ref, scratch);
}

bool FindIcon(const TextWalk& walk, const unsigned char* name, std::size_t length, GlyphRef* ref,
              GlyphSlot* scratch) noexcept {
    const FontExtras& extras = ExtrasOf(walk.font);
    for (std::uint32_t i = 0; i <= extras.fallbackCount; ++i) {
        const SpriteFont& font = i == 0 ? walk.font : *extras.fallbacks[i - 1];
        const FontExtras& own = ExtrasOf(font);
        const UnicodeGlyph* glyph =
            own.source != nullptr ? own.source->FindNamed(reinterpret_cast<const char*>(name), length) : nullptr;
        if (glyph == nullptr) continue;
        SetFrom(*glyph, font, ref);
        if (i != 0) {
            *scratch = glyph->slot;
            ref->slot = scratch;
            ref->moved = 1;
            ref->scale = FallbackScale(extras, own);
        }
        return true;
    }
    return false;
}

bool FindBeyond(const TextWalk& walk, char32_t c, GlyphRef* ref, GlyphSlot* scratch) noexcept {
    const SpriteFont& font = walk.font;
    const FontExtras& extras = ExtrasOf(font);
    if (IsControl(c)) return false;
    if (extras.source != nullptr) {
        if (const UnicodeGlyph* glyph = extras.source->Find(c)) {
            SetFrom(*glyph, font, ref);
            ref->kernKey = c;
            return true;
        }
    }
    if (extras.fallbackCount != 0 && FromFallbacks(font, c, ref, scratch)) return true;
    if (extras.missingSet) {
        const char32_t instead = extras.missing;
        if (instead == 0 || instead == c) return false;
        return OwnGlyph(font, extras, instead, walk.codePage, ref) || FromFallbacks(font, instead, ref, scratch);
    }
    if (!extras.hasMissingGlyph) return false;
    SetFrom(extras.missingGlyph, font, ref);
    ref->kernKey = 0;
    return true;
}

}  // namespace sprite_font_detail

using namespace sprite_font_detail;

bool HasSpriteFontGlyph(FontId id, char32_t codePoint) noexcept {
    const SpriteFont* font = FontFor(id);
    if (font == nullptr) return false;
    GlyphRef ref{};
    const FontExtras& extras = ExtrasOf(*font);
    return OwnGlyph(*font, extras, codePoint, CodePageOf(extras), &ref);
}

std::int32_t GetSpriteFontKerning(FontId id, char32_t first, char32_t second) noexcept {
    const SpriteFont* font = FontFor(id);
    if (font == nullptr) return 0;
    const FontExtras& extras = ExtrasOf(*font);
    GlyphRef a{}, b{};
    if (!OwnGlyph(*font, extras, first, CodePageOf(extras), &a) ||
        !OwnGlyph(*font, extras, second, CodePageOf(extras), &b))
        return 0;
    const TextWalk walk{*font, nullptr, true, CodePageOf(extras)};
    return PairKerning(walk, a, b);
}

std::int32_t SetSpriteFontFallbacks(FontId id, const FontId* fallbacks, std::size_t count) noexcept {
    const sprite_font_detail::ChangeGuard change;
    SpriteFont* font = FontFor(id);
    if (font == nullptr) return 0;
    FontExtras& extras = ExtrasOf(*font);
    RenewFontGeneration(extras);
    extras.fallbackCount = 0;
    if (fallbacks == nullptr) return 0;
    for (std::size_t i = 0; i < count && extras.fallbackCount < kMaxFallbacks; ++i) {
        SpriteFont* fallback = GetSpriteFont(fallbacks[i]);
        if (fallback == nullptr || fallback == font) continue;
        bool repeated = false;
        for (std::uint32_t k = 0; k < extras.fallbackCount; ++k) repeated |= extras.fallbacks[k] == fallback;
        if (!repeated) extras.fallbacks[extras.fallbackCount++] = fallback;
    }
    return static_cast<std::int32_t>(extras.fallbackCount);
}

std::int32_t SetSpriteFontMissingGlyph(FontId id, char32_t codePoint) noexcept {
    const sprite_font_detail::ChangeGuard change;
    SpriteFont* font = FontFor(id);
    if (font == nullptr) return 0;
    FontExtras& extras = ExtrasOf(*font);
    RenewFontGeneration(extras);
    extras.missingSet = true;
    // A value that is no character skips, as 0 does.
    extras.missing = sprite_font_format::IsGlyphCodePoint(codePoint) ? codePoint : 0;
    return 1;
}

std::int32_t SetSpriteFontKerning(FontId id, bool on) noexcept {
    const sprite_font_detail::ChangeGuard change;
    SpriteFont* font = FontFor(id);
    if (font == nullptr) return 0;
    RenewFontGeneration(ExtrasOf(*font));
    ExtrasOf(*font).kerningOff = !on;
    return 1;
}

namespace {

// The distinct characters of a text that count, in order of first appearance.
template <typename Counts>
std::size_t DistinctCharacters(const char* utf8, char32_t* out, std::size_t capacity, Counts&& counts) noexcept {
    const auto* text = reinterpret_cast<const unsigned char*>(utf8);
    std::size_t count = 0;
    for (const unsigned char* p = text; *p != 0;) {
        const Decoded d = DecodeUtf8(p, nullptr);
        const unsigned char* at = p;
        p += d.bytes;
        if (d.c == kMalformed || IsControl(d.c) || !counts(d.c)) continue;
        // Listed once, at its first appearance: look for it earlier in the text.
        bool earlier = false;
        for (const unsigned char* q = text; q != at && !earlier;) {
            const Decoded e = DecodeUtf8(q, at);
            earlier = e.c == d.c;
            q += e.bytes;
        }
        if (earlier) continue;
        if (out != nullptr && count < capacity) out[count] = d.c;
        ++count;
    }
    return count;
}

// Whether the font that draws c (the font or a fallback) sets it right
// without a shaper it lacks: characters that need none, fonts a shaper
// takes, and Arabic letters whose presentation forms the font holds.
bool SetsRight(const SpriteFont& font, char32_t c) noexcept {
    if (!NeedsShaper(c)) return true;
    GlyphRef ref{};
    GlyphSlot scratch;
    const FontExtras& extras = ExtrasOf(font);
    if (!OwnGlyph(font, extras, c, CodePageOf(extras), &ref) && !FromFallbacks(font, c, &ref, &scratch)) return true;
    const SpriteFont& holder = *ref.font;
    const UnicodeData* u = ExtrasOf(holder).unicode;
    SpriteFontShaper* shaper = GetSpriteFontShaper();
    // Baked fonts shape by their glyph indices, run-time faces by the face's own tables.
    const bool shapable =
        u != nullptr && (u->indexCount != 0 || (ExtrasOf(holder).source != nullptr && u->layoutTableCount != 0));
    if (shaper != nullptr && shapable && shaper->Shapes(HandleOf(holder))) return true;
    const JoiningType type = JoiningTypeOf(c);
    if (u == nullptr || !(type == JoiningType::D || type == JoiningType::R || type == JoiningType::L)) return false;
    for (JoiningForm form : {JoiningForm::Isolated, JoiningForm::Final, JoiningForm::Initial, JoiningForm::Medial}) {
        const bool used = form == JoiningForm::Isolated || (form == JoiningForm::Final && type != JoiningType::L) ||
                          (form == JoiningForm::Initial && type != JoiningType::R) ||
                          (form == JoiningForm::Medial && type == JoiningType::D);
        const char32_t shown = PresentationFormOf(c, form);
        if (used && (shown == 0 || u->Find(shown) == nullptr)) return false;
    }
    return true;
}

}  // namespace

std::size_t GetSpriteFontMissingCharacters(FontId id, const char* utf8, char32_t* out, std::size_t capacity) noexcept {
    const SpriteFont* font = FontFor(id);
    if (font == nullptr || utf8 == nullptr) return 0;
    return DistinctCharacters(utf8, out, capacity, [&](char32_t c) { return !InChain(*font, c); });
}

std::size_t GetSpriteFontUnshapedCharacters(FontId id, const char* utf8, char32_t* out, std::size_t capacity) noexcept {
    const SpriteFont* font = FontFor(id);
    if (font == nullptr || utf8 == nullptr) return 0;
    return DistinctCharacters(utf8, out, capacity, [&](char32_t c) { return !SetsRight(*font, c); });
}
