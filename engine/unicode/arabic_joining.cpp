// Joining by presentation forms. Each non-transparent character gets an
// effective joining type first: its Joining_Type cut down to the sides the
// font can show (a letter whose form is missing cannot join on that side).
// Two neighbours join when the first reaches forward and the second back,
// decided the same way from either end, so a join is never shown on one
// side only. One pass, left to right, looking ahead to the next
// non-transparent character only: linear whatever the text holds.
#include "arabic_joining.h"

#include <algorithm>
#include <iterator>

#include "property_table.h"

namespace sprite_font_detail {

namespace {

#include "arabic_table.inc"

// The forms and joining types are Unicode 15.0's; other data may change
// what the generator assumes (one form per letter, ligatures under U+FFFF).
static_assert(kArabicUnicodeMajor == 15, "the joining data is Unicode 15's");
static_assert(PropertyTableIsSound(kArabicTable));
static_assert(std::size(kArabicForms) == kJoiningFormCount * std::size(kArabicFormBase));
static_assert(std::size(kArabicLamAlef) == 2 * std::size(kArabicLamAlefAlef));

using J = JoiningType;
using F = JoiningForm;

constexpr char32_t kLam = 0x0644;

constexpr bool ReachesForward(J t) noexcept { return t == J::L || t == J::D || t == J::C; }
constexpr bool ReachesBack(J t) noexcept { return t == J::R || t == J::D || t == J::C; }

constexpr F FormOf(bool joinsBefore, bool joinsAfter) noexcept {
    return joinsBefore ? (joinsAfter ? F::Medial : F::Final) : (joinsAfter ? F::Initial : F::Isolated);
}

bool IsAlef(char32_t cp) noexcept {
    return std::binary_search(std::begin(kArabicLamAlefAlef), std::end(kArabicLamAlefAlef),
                              static_cast<std::uint32_t>(cp));
}

class Joiner {
public:
    Joiner(const char32_t* text, std::size_t count, GlyphQuery font) noexcept
        : text_(text), n_(count), font_(font) {}

    // The first non-transparent character at or after i (n_ for none).
    std::size_t NextJoining(std::size_t i) const noexcept {
        while (i < n_ && JoiningTypeOf(text_[i]) == J::T) ++i;
        return i;
    }

    // The presentation form of cp in form when the font draws it, else 0.
    char32_t Drawn(char32_t cp, F form) const noexcept {
        const char32_t shown = PresentationFormOf(cp, form);
        return shown != 0 && font_(shown) ? shown : 0;
    }
    char32_t DrawnLigature(char32_t alef, F form) const noexcept {
        const char32_t shown = LamAlefLigatureOf(alef, form);
        return shown != 0 && font_(shown) ? shown : 0;
    }

    // A letter's Joining_Type cut down to what the font shows. A dual-joining
    // letter needs its medial form to join on both sides; without it the
    // final form (join before) wins over the initial.
    J Effective(char32_t cp) const noexcept {
        const J t = JoiningTypeOf(cp);
        switch (t) {
            case J::R: return Drawn(cp, F::Final) != 0 ? J::R : J::U;
            case J::L: return Drawn(cp, F::Initial) != 0 ? J::L : J::U;
            case J::D: {
                const bool final = Drawn(cp, F::Final) != 0, initial = Drawn(cp, F::Initial) != 0;
                if (final && initial && Drawn(cp, F::Medial) != 0) return J::D;
                return final ? J::R : initial ? J::L : J::U;
            }
            default: return t;
        }
    }

    // The effective type of the character at i, which must not be
    // transparent. A lam before an alef (marks between allowed) stands for
    // their ligature when the font has it: the ligature joins before it
    // only, and with only its isolated form not at all.
    J EffectiveAt(std::size_t i) const noexcept {
        const char32_t cp = text_[i];
        if (cp == kLam) {
            const std::size_t next = NextJoining(i + 1);
            if (next < n_ && IsAlef(text_[next])) {
                if (DrawnLigature(text_[next], F::Final) != 0) return J::R;
                if (DrawnLigature(text_[next], F::Isolated) != 0) return J::U;
            }
        }
        return Effective(cp);
    }

private:
    const char32_t* text_;
    std::size_t n_;
    GlyphQuery font_;
};

}  // namespace

std::uint8_t JoiningEntryOf(char32_t cp) noexcept {
    // ASCII never joins, and is most of what passes by.
    if (cp < 0x80) return static_cast<std::uint8_t>(J::U);
    return PropertyOf(kArabicTable, cp);
}

char32_t PresentationFormOf(char32_t cp, JoiningForm form) noexcept {
    const auto f = static_cast<std::size_t>(form);
    if (f >= kJoiningFormCount || (JoiningEntryOf(cp) & kJoiningHasForms) == 0) return 0;
    const auto* end = std::end(kArabicFormBase);
    const auto* at = std::lower_bound(std::begin(kArabicFormBase), end, static_cast<std::uint32_t>(cp));
    if (at == end || *at != cp) return 0;
    return kArabicForms[static_cast<std::size_t>(at - std::begin(kArabicFormBase)) * kJoiningFormCount + f];
}

char32_t LamAlefLigatureOf(char32_t alef, JoiningForm form) noexcept {
    if (form != F::Isolated && form != F::Final) return 0;
    const auto* end = std::end(kArabicLamAlefAlef);
    const auto* at = std::lower_bound(std::begin(kArabicLamAlefAlef), end, static_cast<std::uint32_t>(alef));
    if (at == end || *at != alef) return 0;
    return kArabicLamAlef[2 * static_cast<std::size_t>(at - std::begin(kArabicLamAlefAlef)) +
                          (form == F::Final ? 1 : 0)];
}

std::size_t JoinArabic(const char32_t* text, const std::uint32_t* sources, std::size_t count, GlyphQuery font,
                       ArabicGlyph* out, std::size_t capacity) noexcept {
    if (text == nullptr || out == nullptr) return 0;
    const Joiner joiner(text, count, font);
    auto sourceOf = [&](std::size_t i) {
        return sources != nullptr ? sources[i] : static_cast<std::uint32_t>(i);
    };
    std::size_t written = 0;
    auto emit = [&](char32_t cp, std::uint32_t source, std::uint8_t components) {
        if (written < capacity) out[written++] = ArabicGlyph{cp, source, components};
    };

    // The effective type of the last non-transparent character (U before
    // the first), and that of the one after it, which the last step looked
    // ahead to (at index ahead), so that each is worked out once.
    J before = J::U;
    std::size_t i = 0;
    std::size_t ahead = count;
    J aheadType = J::U;
    while (i < count && written < capacity) {
        const char32_t cp = text[i];
        if (JoiningTypeOf(cp) == J::T) {
            emit(cp, sourceOf(i), 1);
            ++i;
            continue;
        }
        const J self = ahead == i ? aheadType : joiner.EffectiveAt(i);
        const std::size_t next = joiner.NextJoining(i + 1);
        const J after = next < count ? joiner.EffectiveAt(next) : J::U;
        const bool joinsBefore = ReachesForward(before) && ReachesBack(self);
        bool joinsAfter = next < count && ReachesForward(self) && ReachesBack(after);

        J shown = self;
        if (cp == kLam && next < count && IsAlef(text[next])) {
            const char32_t ligature = joiner.DrawnLigature(text[next], joinsBefore ? F::Final : F::Isolated);
            if (ligature != 0) {
                // The marks between lam and alef ride on the ligature, in
                // its cluster; so does the alef, which shows no glyph.
                const std::uint32_t cluster = sourceOf(i);
                emit(ligature, cluster, 2);
                for (std::size_t k = i + 1; k < next; ++k) emit(text[k], cluster, 1);
                before = J::R;  // the alef's end of the ligature
                i = next + 1;
                continue;
            }
            // The font has the final ligature only, and nothing joins the
            // lam from before: lam and alef on their own, the lam joining
            // forward as it can.
            shown = joiner.Effective(cp);
            joinsAfter = ReachesForward(shown) && ReachesBack(after);
        }
        const char32_t form = joiner.Drawn(cp, FormOf(joinsBefore, joinsAfter));
        emit(form != 0 ? form : cp, sourceOf(i), 1);
        before = shown;
        ahead = next;
        aheadType = after;
        ++i;
    }
    return written;
}

}  // namespace sprite_font_detail
