// Arabic joining in the walk, for fonts without a shaper: each word's
// letters take their forms once, from the word as a whole.
#include "arabic_joining.h"
#include "walk.h"

namespace sprite_font_detail {

namespace {

// Characters that take part in joining: letters that join (and tatweel,
// ZWJ) and the marks between them. Anything else ends a word's context.
bool Joins(char32_t c) noexcept { return c != kMalformed && JoiningTypeOf(c) != JoiningType::U; }

// The start of the UTF-8 character before p (not before origin).
const unsigned char* Back(const unsigned char* origin, const unsigned char* p) noexcept {
    const unsigned char* q = p - 1;
    for (int k = 0; k < 3 && q > origin && (*q & 0xC0) == 0x80; ++k) --q;
    return q;
}

bool HasCodePoint(const void* context, char32_t cp) noexcept {
    return static_cast<const UnicodeData*>(context)->Find(cp) != nullptr;
}

}  // namespace

char32_t ArabicFormAt(const TextWalk& walk, const unsigned char* p, const unsigned char* end, char32_t c,
                      ArabicWindow& window) noexcept {
    if (!Joins(c)) return c;
    if (!(p >= window.begin && p < window.end)) {
        // The word around p: back to its first joining character, then forward.
        const unsigned char* first = p;
        std::size_t before = 0;
        while (first > walk.origin && before < ArabicWindow::kChars / 2) {
            const unsigned char* q = Back(walk.origin, first);
            const Decoded d = DecodeUtf8(q, end);
            if (q + d.bytes != first || !Joins(d.c)) break;
            first = q;
            ++before;
        }
        char32_t chars[ArabicWindow::kChars];
        std::uint32_t count = 0;
        const unsigned char* q = first;
        while (q != end && *q != 0 && count < ArabicWindow::kChars) {
            const Decoded d = DecodeUtf8(q, end);
            if (!Joins(d.c)) break;
            chars[count] = d.c;
            window.offsets[count] = static_cast<std::uint32_t>(q - first);
            ++count;
            q += d.bytes;
        }
        ArabicGlyph joined[ArabicWindow::kChars];
        const std::size_t shown = JoinArabic(chars, window.offsets, count,
                                             GlyphQuery{&HasCodePoint, ExtrasOf(walk.font).unicode}, joined, count);
        // Marks show as themselves; the letters take the joined glyphs in
        // order, a lam-alef ligature standing for two (the alef then shows as none).
        std::size_t k = 0;
        std::uint32_t taken = 0;  // letters the current ligature still stands for
        for (std::uint32_t i = 0; i < count; ++i) {
            if (JoiningTypeOf(chars[i]) == JoiningType::T) {
                window.shown[i] = chars[i];
                continue;
            }
            if (taken > 0) {
                --taken;
                window.shown[i] = 0;
                continue;
            }
            while (k < shown && JoiningTypeOf(joined[k].cp) == JoiningType::T) ++k;
            window.shown[i] = k < shown ? joined[k].cp : chars[i];
            if (k < shown) taken = joined[k].components > 1 ? joined[k].components - 1u : 0u;
            ++k;
        }
        window.begin = first;
        window.end = q;
        window.count = count;
        if (count == 0) return c;
    }
    const auto offset = static_cast<std::uint32_t>(p - window.begin);
    for (std::uint32_t i = 0; i < window.count; ++i)
        if (window.offsets[i] == offset) return window.shown[i];
    return c;
}

}  // namespace sprite_font_detail
