// Arabic joining without a shaper: every code point's Joining_Type (Unicode
// 15.0, from the generated arabic_table.inc) and a pass that gives each
// letter of a logical-order run its contextual form through the
// presentation forms (U+FB50-U+FDFF, U+FE70-U+FEFF) a bitmap font may hold,
// lam + alef as one ligature.
//
//   ArabicGlyph glyphs[n];                     // n glyphs always suffice
//   const std::size_t m = JoinArabic(text, nullptr, n, {&HasGlyph, font}, glyphs, n);
//   // glyphs[0, m): the code points to draw, still in logical order, each
//   // with the index (or the caller's source offset) it starts at.
//
// Nothing allocates or throws; the work is linear in the text's length,
// whatever the text holds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sprite_font_detail {

// Unicode's Joining_Type values. U is 0, so that a code point the data does
// not list is U. The generator reads these names, so the order here is the
// table's numbering.
enum class JoiningType : std::uint8_t {
    U,  // non-joining (and ZWNJ)
    R,  // joins the character before it only
    L,  // joins the character after it only
    D,  // joins both
    C,  // join-causing: tatweel, ZWJ
    T,  // transparent: marks and format characters, skipped when joining
};
inline constexpr int kJoiningTypeCount = 6;

inline constexpr const char* kJoiningTypeNames[kJoiningTypeCount] = {"U", "R", "L", "D", "C", "T"};

// A table entry: the joining type in the low three bits and one flag.
inline constexpr std::uint8_t kJoiningTypeMask = 0x07;
// The code point has presentation forms (kArabicFormBase lists it).
inline constexpr std::uint8_t kJoiningHasForms = 0x08;

// The table entry of a code point; anything past U+10FFFF is U.
std::uint8_t JoiningEntryOf(char32_t cp) noexcept;

inline JoiningType JoiningTypeOf(char32_t cp) noexcept {
    const auto t = static_cast<std::uint8_t>(JoiningEntryOf(cp) & kJoiningTypeMask);
    return t < kJoiningTypeCount ? static_cast<JoiningType>(t) : JoiningType::U;
}

// The contextual forms, in the order of the presentation-form table's
// columns.
enum class JoiningForm : std::uint8_t { Isolated, Final, Initial, Medial };
inline constexpr int kJoiningFormCount = 4;

// The presentation form of cp in form (its compatibility decomposition is
// <isolated>, <final>, <initial> or <medial> cp); 0 when Unicode has none.
char32_t PresentationFormOf(char32_t cp, JoiningForm form) noexcept;

// The lam-alef ligature of lam (U+0644) and alef, alef with madda above,
// hamza above or hamza below, isolated or final (the ligature ends in a
// right-joining alef, so it has no other forms); 0 for any other alef or
// form.
char32_t LamAlefLigatureOf(char32_t alef, JoiningForm form) noexcept;

// Whether the font draws a code point. A plain function and its context,
// so that asking costs no allocation.
struct GlyphQuery {
    bool (*has)(const void* context, char32_t cp) noexcept = nullptr;
    const void* context = nullptr;
    bool operator()(char32_t cp) const noexcept { return has != nullptr && has(context, cp); }
};

// One glyph of a joined run.
struct ArabicGlyph {
    char32_t cp = 0;  // the presentation form, or the character as given
    // The cluster it belongs to: sources[i] (i without sources) of the first
    // code point it came from. A lam-alef ligature takes the lam's; the
    // marks between lam and alef join that cluster, and the alef's own
    // index falls inside it. Clusters never decrease along the output.
    std::uint32_t source = 0;
    // Code points the glyph shows as letters: 2 for a lam-alef ligature (a
    // caret may stand between them), else 1.
    std::uint8_t components = 1;
};

// Joins the count code points of text (logical order, one run of one
// direction) into out[0, capacity), returning how many glyphs it wrote;
// capacity >= count always suffices, and a smaller one stops the output
// there. sources, when not null, gives each code point's offset (a byte
// offset into UTF-8, say) for the glyphs' clusters.
//
// Each character's form comes from the nearest non-transparent characters
// on either side (marks between letters do not break a join; ZWJ joins,
// ZWNJ does not). A letter shows in a form only where the font has that
// presentation form: one whose font lacks a form it would need cannot
// join on that side, so its neighbours never reach for a join it cannot
// show (a dual-joining letter without its medial form joins only the letter
// before it, or without its final form only the one after it), and it
// keeps its nominal character when even the isolated form is missing. Lam
// then alef (marks between them allowed) becomes their ligature where the
// font has it in the form needed.
std::size_t JoinArabic(const char32_t* text, const std::uint32_t* sources, std::size_t count, GlyphQuery font,
                       ArabicGlyph* out, std::size_t capacity) noexcept;

}  // namespace sprite_font_detail
