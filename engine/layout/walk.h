// The walk along a text: which glyph stands at which pen position. Every
// layout (lines, turned lines, blocks and their line breaking, paths) and
// measuring steps through text with ForEachGlyph, so they cannot disagree
// about which characters are glyphs. A text is walked one of two ways,
// chosen once per call: bytes (every byte a glyph slot, the byte forms) or
// UTF-8 code points (the Utf8 forms), which find their glyph in the font's
// records by code point, through its code page, in its fallback fonts, or
// as the missing-character glyph.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "font_extras.h"
#include "grapheme.h"
#include "markup.h"
#include "numbers.h"
#include "shaping.h"
#include "sprite_font.h"
#include "utf8.h"

namespace sprite_font_detail {

// A glyph as the walk found it.
struct GlyphRef {
    const GlyphSlot* slot;   // its metrics (a fallback's moved onto the font's baseline, in its own pixels)
    const GlyphUv* uv;       // its texture coordinates on its page
    const PageRef* page;     // null: its page does not exist; it measures but draws nothing
    const SpriteFont* font;  // the font that draws it: the walked one or a fallback
    char32_t codePoint;      // byte walks: the byte
    std::uint32_t textIndex; // byte offset of its character in the text
    std::int32_t pageIndex;
    std::uint8_t bytes;      // length of its character in the text; shaped: of all it stands for
    std::uint8_t moved;      // slot points at the walk's scratch (a fallback's glyph moved onto the baseline);
                             // kUprightInColumn: a glyph standing upright in a column (StandUpright)
    std::uint8_t joined;     // its character continues the grapheme cluster of the one before (walks with clusters)
    std::uint8_t shaped;     // 1: a shaper's glyph (its slot in scratch, moved); 2: the walk's own lam-alef
    // ligature. Either stands for bytes of text (a shaper's cluster, at most 255) that may be several graphemes.
    std::uint32_t kernKey;   // what kerning looks it up by: the byte, or the code point; 0: never kerns
    // Moved glyphs only (read where moved is set): a fallback of another line
    // height is drawn at size x scale, so it stands as tall as the walked font.
    float scale = 1.0f;
};

// GlyphRef::moved of a glyph upright in a column: its slot advances by the
// em down the column, its offsets measured from the middle of its cell.
inline constexpr std::uint8_t kUprightInColumn = 2;

// The size a glyph's metrics (advance, offsets, box, line height) are drawn
// at. Only moved glyphs can differ, so the common path pays one check; a
// scale of 1 gives size itself, bit for bit.
inline float GlyphSize(const GlyphRef& ref, float size) noexcept {
    return ref.moved != 0 ? size * ref.scale : size;
}
// Whether a glyph is drawn at another size than the walk's.
inline bool Rescaled(const GlyphRef& ref) noexcept { return ref.moved != 0 && ref.scale != 1.0f; }

// A tab in UTF-8 text where the font has no glyph for it: a glyph that shows
// nothing and moves the pen to the next tab stop (Spacing::tabStop).
inline constexpr GlyphSlot kTabSlot{1, 0, 0, 0, 0, 0, 0, 0, 0};
inline bool IsTab(const GlyphRef& ref) noexcept { return ref.slot == &kTabSlot; }

// How a call walks its text.
struct TextWalk {
    const SpriteFont& font;
    const unsigned char* origin;  // text indices count from here
    bool codePoints = false;      // UTF-8 code points, else bytes
    // Code-point walks of a font without records by code point go through
    // this code page to its byte slots.
    std::int32_t codePage = CodePageWindows1252;
    // Code-point walks only: colour and effect tags (markup.h) are stepped
    // over as if absent, and "[[" is one '[' whose character is both bytes.
    bool markup = false;
    TagMemo* memo = nullptr;  // game calls note the tags stepped over here, to read them once
    bool tabs = false;        // code-point walks: a tab without a glyph is kTabSlot
    // Code-point walks of a font that holds Arabic presentation forms: Arabic
    // letters show in the form their neighbours give them (ArabicFormAt).
    bool arabicForms = false;
    bool clusters = false;    // code-point walks: tell which characters continue a grapheme cluster (GlyphRef::joined)
    const ShapedText* shaped = nullptr;  // code-point walks: a shaper's glyphs for the runs it took
    bool vertical = false;    // in columns: upright characters stand upright (kUprightInColumn)
};

// The glyph of a code point: in the font alone (Own), or as drawing finds it
// (fallbacks, then what the font makes of a character none has). Fills ref's
// slot, uv, page, font, pageIndex and kernKey; false when the character is
// skipped. scratch holds a fallback's glyph moved onto the font's baseline
// (ref's scale then draws it at the font's size).
bool OwnGlyph(const SpriteFont& font, const FontExtras& extras, char32_t c, std::int32_t codePage,
              GlyphRef* ref) noexcept;
bool FindGlyph(const TextWalk& walk, char32_t c, GlyphRef* ref, GlyphSlot* scratch) noexcept;
// The glyph underline and strikethrough take their one texel from, the
// middle of its box: the font's own '_', else '-', else U+2588 (solid
// there in any font). Fills *texels with the glyph's rectangle where it is
// now and *page; a glyph source's glyph is made first where make is true,
// and *key is what the source knows it by (null for a baked glyph). False
// when the font has none, or it is on no page.
bool BarGlyph(const SpriteFont& font, bool make, GlyphUv* texels, const PageRef** page, const GlyphUv** key) noexcept;
// Makes a glyph source's bar glyph (bars.cpp); nothing for a baked font.
void MakeBarGlyph(const SpriteFont& font) noexcept;
// The same past the font's own glyphs: fallbacks, then the missing-character rule.
bool FindBeyond(const TextWalk& walk, char32_t c, GlyphRef* ref, GlyphSlot* scratch) noexcept;

// What an icon counts as where a character is asked for (grapheme
// clusters, justification, line breaking): the object replacement character.
inline constexpr char32_t kIconCharacter = 0xFFFC;
// The glyph a [icon=name] tag names: the first of the font and its own
// fallbacks whose glyph source knows the name. A fallback's icon is drawn
// at the fallback's scale (its line as tall as the font's) with its line's
// top on the font's line's top, not moved onto the baseline; its kernKey is 0.
bool FindIcon(const TextWalk& walk, const unsigned char* name, std::size_t length, GlyphRef* ref,
              GlyphSlot* scratch) noexcept;

// The Arabic letters around a walk's position and the forms they take,
// worked out once per word.
struct ArabicWindow {
    static constexpr std::size_t kChars = 64;
    const unsigned char* begin = nullptr;  // [begin, end): the word's bytes
    const unsigned char* end = nullptr;
    std::uint32_t count = 0;
    std::uint32_t offsets[kChars];  // from begin
    char32_t shown[kChars];         // 0: drawn within the glyph before it (a lam-alef's alef)
};

// What the Arabic character at p (decoded as c) shows as in walk's font:
// its presentation form where the font has the one its neighbours call
// for, c itself where not, 0 where a ligature before it draws it.
char32_t ArabicFormAt(const TextWalk& walk, const unsigned char* p, const unsigned char* end, char32_t c,
                      ArabicWindow& window) noexcept;

// The kerning amount between two glyphs a walk found, in atlas pixels at
// size 1; 0 across fonts.
inline std::int32_t PairKerning(const TextWalk& walk, const GlyphRef& previous, const GlyphRef& current) noexcept {
    if (previous.font != current.font || previous.kernKey == 0 || current.kernKey == 0) return 0;
    const FontExtras& extras = ExtrasOf(*current.font);
    if (walk.codePoints && ByCodePoint(extras))
    {
        if (extras.unicode->kerningKeys != nullptr) return extras.unicode->Kerning(previous.kernKey, current.kernKey);
        return extras.source == nullptr ? 0 : extras.source->Kerning(previous.kernKey, current.kernKey);
    }
    return extras.kerning == nullptr ? 0 : extras.kerning[previous.kernKey << 8 | current.kernKey];
}

// Whether a walk of this font kerns at all (a font without pairs never does).
inline bool HasKerning(const SpriteFont& font) noexcept {
    const FontExtras& extras = ExtrasOf(font);
    return extras.kerning != nullptr || (extras.unicode != nullptr && extras.unicode->kerningPairs != 0);
}

// What moves the pen besides the glyphs' own advances.
struct Spacing {
    float size = 1.0f;
    bool kerning = false;     // add the pairs' amounts between glyphs
    float spaceExtra = 0.0f;  // added after every space glyph (justification); 0: none
    float glyphExtra = 0.0f;  // added after every glyph (justifying a line without spaces); 0: none
    float tabStop = 0.0f;     // distance between tab stops, from the line's start; 0: tabs do not move the pen
    float ideographExtra = 0.0f;  // added between glyphs where JustifiesBetween says so; 0: none
};

// The pen at the tab stop after penX (a stop the pen stands on is passed).
inline float NextTabStop(float penX, float tabStop) noexcept {
    if (!(tabStop > 0.0f) || !std::isfinite(tabStop)) return penX;
    const float stops = std::floor(penX / tabStop) + 1.0f;
    const float next = stops * tabStop;
    return std::isfinite(next) ? next : penX;
}

// Whether justification widens the boundary between two consecutive glyphs
// because of an ideograph beside it (block_lines.cpp).
bool JustifiesBetween(char32_t before, char32_t after) noexcept;

// Where a walk stands; a line walked in pieces carries it from one to the next.
struct WalkState {
    float penX = 0.0f;
    bool started = false;  // a glyph was passed: previous holds it
    GlyphRef previous{};
};

// The glyph cursor: steps through the text [p, end), or up to the
// terminating 0 when end is null, and stops at every character that has a
// glyph, with the pen where the glyph stands; the others are skipped. The
// kerning of the pair a glyph makes with the glyph before moves the pen by
// amount x size before it; the pen advances by advance x size after it, a
// space then adding spaceExtra (a tab moves it to the next tab stop
// instead); ideographExtra goes before a glyph that JustifiesBetween pairs
// with the one before. The sums are rounded to float as written, and a pair
// of amount 0 adds nothing at all (not even 0 x size, which is NaN for an
// infinite size).
//
// Every feature of a text (markup events, grapheme clusters, shaped runs,
// Arabic forms, fallbacks, tabs, justification's extras) is handled here,
// in one function compiled once (cursor.cpp); Walk below inlines only the
// loop of plain text, which needs none of them.
struct GlyphStep {
    GlyphRef ref;
    const unsigned char* at = nullptr;  // the character's first byte
    float penX = 0.0f;
    std::int32_t kern = 0;              // the pair's kerning amount before it, atlas pixels
};

class GlyphCursor {
public:
    GlyphCursor(const TextWalk& walk, const Spacing& spacing, const unsigned char* p, const unsigned char* end,
                const WalkState& state) noexcept;
    GlyphCursor(const GlyphCursor&) = delete;
    GlyphCursor& operator=(const GlyphCursor&) = delete;
    // Moves to the next glyph (step() then tells it); false at the text's
    // end, where the pen stands past the last glyph.
    bool Next() noexcept;
    const GlyphStep& step() const noexcept { return step_; }
    // Where the walk stands: after the last glyph, or at the glyph a visitor stopped on.
    void Save(WalkState& state) const noexcept {
        state.penX = step_.penX;
        state.started = started_;
        state.previous = previous_;
    }

private:
    bool Find() noexcept;
    void Advance() noexcept;

    const TextWalk& walk_;
    const Spacing& spacing_;
    const unsigned char* p_;
    const unsigned char* end_;
    const UnicodeData* table_;
    bool ascii_;
    bool pending_ = false;   // the step's glyph still has to move the pen on
    bool started_;
    bool first_ = true;
    // A shaped cluster's glyphs, handed out one by one at its first character.
    bool inShaped_ = false, shapedShown_ = false;
    std::size_t shapedAt_ = 0, shapedEnd_ = 0;
    std::size_t shapedNext_ = 0;  // the glyph after the cluster found last (ShapedText::At)
    bool upright_ = false;        // vertical walks: the glyph found stands upright in its column
    Decoded shapedChar_{0, 0};
    std::uint8_t shapedBytes_ = 0;  // the cluster's bytes (at most 255)
    GlyphRef previous_;
    GlyphStep step_;
    GlyphSlot scratch_{};
    GraphemeBreaker clusters_;
    ArabicWindow arabic_;
};

// A character that is not among the font's own glyphs of a plain walk:
// fallbacks, the missing-character rule, a tab. Out of line: rare.
bool FindOther(const TextWalk& walk, bool byCodePoint, Decoded d, GlyphRef* ref, GlyphSlot* scratch) noexcept;

// Whether Walk's inline loop serves a walk: text with none of the features
// the cursor handles besides kerning and fallbacks.
inline bool PlainWalk(const TextWalk& walk, const Spacing& spacing) noexcept {
    return !walk.markup && !walk.clusters && walk.shaped == nullptr && !walk.arabicForms && !walk.vertical &&
           spacing.spaceExtra == 0.0f && spacing.glyphExtra == 0.0f && spacing.ideographExtra == 0.0f;
}

// The pen over the cursor: visit(glyph, at, penX) sees each glyph at the pen
// (false ends the walk, which then returns false, the state standing at that
// glyph). A visitor that takes a fourth argument gets the pair's kerning amount.
template <typename Visit>
bool Walk(const TextWalk& walk, const Spacing& spacing, const unsigned char* p, const unsigned char* end,
          WalkState& state, Visit&& visit) noexcept {
    // One loop, one copy of the visitor: plain text finds its glyphs inline,
    // anything else asks the cursor. The pen lives in locals while the walk
    // runs: nothing the visitor writes can touch it.
    const bool plain = PlainWalk(walk, spacing);
    std::optional<GlyphCursor> cursor;
    if (!plain) cursor.emplace(walk, spacing, p, end, state);
    const SpriteFont& font = walk.font;
    const FontExtras& extras = ExtrasOf(font);
    const float size = spacing.size;
    const bool kerning = spacing.kerning;
    float penX = state.penX;
    bool started = state.started;
    GlyphRef previous = state.previous;
    GlyphRef ref{nullptr, nullptr, &extras.atlas, &font, 0, 0, 0, 1, 0, 0, 0, 0};
    GlyphSlot scratch;
    const UnicodeData* table = walk.codePoints && ByCodePoint(extras) ? extras.unicode : nullptr;
    // ASCII is its own byte in every code page the engine knows; an unknown one has no characters.
    const bool ascii = plain && walk.codePoints && table == nullptr && ConvertCodePageToUnicode(walk.codePage, 'A') == 'A';
    for (;;) {
        const GlyphRef* glyph = &ref;
        const unsigned char* at = p;
        float pen;
        std::int32_t amount = 0;
        if (plain) {
            if (p == end || *p == 0) break;
            if (!walk.codePoints) {
                const unsigned char code = *p++;
                const GlyphSlot& slot = font.glyphs[code];
                if (slot.present == 0) continue;
                ref.slot = &slot;
                ref.uv = &extras.uv[code];
                ref.codePoint = code;
                ref.kernKey = code;
                ref.textIndex = static_cast<std::uint32_t>(at - walk.origin);
            } else {
                const Decoded d = *p < 0x80 ? Decoded{*p, 1} : DecodeUtf8(p, end);
                p += d.bytes;
                bool found = false;
                ref.moved = 0;
                if (table != nullptr) {
                    if (const UnicodeGlyph* own = table->Find(d.c)) {
                        ref.slot = &own->slot;
                        ref.uv = &own->uv;
                        ref.page = own->page;
                        ref.font = &font;
                        ref.pageIndex = own->pageIndex;
                        ref.kernKey = d.c;
                        found = true;
                    }
                } else if (ascii && d.c < 0x80 && font.glyphs[d.c].present != 0) {
                    ref.slot = &font.glyphs[d.c];
                    ref.uv = &extras.uv[d.c];
                    ref.page = &extras.atlas;
                    ref.font = &font;
                    ref.pageIndex = 0;
                    ref.kernKey = d.c;
                    found = true;
                }
                if (!found && !FindOther(walk, table != nullptr, d, &ref, &scratch)) continue;
                ref.codePoint = d.c;
                ref.bytes = d.bytes;
                ref.textIndex = static_cast<std::uint32_t>(at - walk.origin);
            }
            if (kerning && started) {
                amount = PairKerning(walk, previous, ref);
                if (amount != 0) penX = penX + ToFloat(amount) * GlyphSize(ref, size);
            }
            pen = penX;
        } else {
            if (!cursor->Next()) break;
            const GlyphStep& s = cursor->step();
            glyph = &s.ref;
            at = s.at;
            pen = s.penX;
            amount = s.kern;
        }
        bool go;
        if constexpr (std::is_invocable_v<Visit&, const GlyphRef&, const unsigned char*, float, std::int32_t>)
            go = visit(*glyph, at, pen, amount);
        else
            go = visit(*glyph, at, pen);
        if (!go) {
            if (!plain) {
                cursor->Save(state);
                return false;
            }
            state.penX = penX;
            state.started = started;
            state.previous = previous;
            return false;
        }
        if (plain) {
            penX = IsTab(ref) ? NextTabStop(penX, spacing.tabStop)
                              : penX + ToFloat(ref.slot->advance) * GlyphSize(ref, size);
            if (kerning) {
                previous = ref;
                started = true;
            }
        }
    }
    if (!plain) {
        cursor->Save(state);
        return true;
    }
    state.penX = penX;
    state.started = started;
    state.previous = previous;
    return true;
}

// A visitor behind a pointer, for WalkThrough.
struct VisitRef {
    bool (*visit)(const void* context, const GlyphRef& glyph, const unsigned char* at, float penX,
                  std::int32_t kern);
    const void* context;

    template <typename Visit>
    static VisitRef Of(Visit& v) noexcept {
        // A visitor's state lives in what it captures by reference: calling it through const is enough.
        return VisitRef{[](const void* c, const GlyphRef& glyph, const unsigned char* at, float penX,
                           std::int32_t kern) {
                            Visit& f = *const_cast<Visit*>(static_cast<const Visit*>(c));
                            if constexpr (std::is_invocable_v<Visit&, const GlyphRef&, const unsigned char*, float,
                                                              std::int32_t>)
                                return static_cast<bool>(f(glyph, at, penX, kern));
                            else
                                return static_cast<bool>(f(glyph, at, penX));
                        },
                        static_cast<const void*>(&v)};
    }
};

// Walk compiled once (cursor.cpp), its visitor called through a pointer:
// for the walks that are not a line's own drawing or measure (block lines,
// ellipses, the rest of a straight line after an odd glyph), so they share
// one copy of the loop instead of one each.
bool WalkThrough(const TextWalk& walk, const Spacing& spacing, const unsigned char* p, const unsigned char* end,
                 WalkState& state, VisitRef visit) noexcept;

template <typename Visit>
bool WalkShared(const TextWalk& walk, const Spacing& spacing, const unsigned char* p, const unsigned char* end,
                WalkState& state, Visit&& visit) noexcept {
    return WalkThrough(walk, spacing, p, end, state, VisitRef::Of(visit));
}

}  // namespace sprite_font_detail
