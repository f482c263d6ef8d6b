// The glyph cursor: the one walk every layout and measure loops over, for
// every feature a text can have. Compiled once; only plain text's loop is
// inlined into the layouts (Walk in walk.h).
#include "walk.h"

#include <algorithm>

#include "arabic_joining.h"
#include "vertical.h"

namespace sprite_font_detail {

bool FindOther(const TextWalk& walk, bool byCodePoint, Decoded d, GlyphRef* ref, GlyphSlot* scratch) noexcept {
    if (d.c != kMalformed &&
        (byCodePoint ? FindBeyond(walk, d.c, ref, scratch) : FindGlyph(walk, d.c, ref, scratch)))
        return true;
    if (d.c != '\t' || !walk.tabs) return false;
    ref->slot = &kTabSlot;
    ref->uv = &kNoUv;
    ref->page = nullptr;
    ref->font = &walk.font;
    ref->pageIndex = 0;
    ref->kernKey = 0;
    return true;
}

// A glyph that stands upright in a column: it advances by its font's em
// (its line height without one) down the column, and its offsets count from
// the middle of its advance and of the line, where the placer centres it.
// Out of line: vertical text only.
void StandUpright(GlyphRef& ref, GlyphSlot& scratch) noexcept {
    GlyphSlot s = *ref.slot;
    const FontExtras& own = ExtrasOf(*ref.font);
    const std::int32_t lineHeight = s.lineHeight != 0 ? s.lineHeight : LineHeightOf(own);
    const std::uint32_t em = EmSizeOf(own);
    s.offsetX = s.offsetX - s.advance / 2;
    s.offsetY = s.offsetY - lineHeight / 2;
    s.advance = em != 0 ? static_cast<std::int32_t>((em + 32) / 64) : lineHeight;
    scratch = s;
    ref.slot = &scratch;
    if (ref.moved == 0) ref.scale = 1.0f;
    ref.moved = kUprightInColumn;
}

// The character a column shows for c (its form for columns where the
// walked font has one, found into *form), and whether it stands upright.
char32_t InColumn(const TextWalk& walk, char32_t c, bool* upright, GlyphRef* form) noexcept {
    const VerticalOrientation o = VerticalOrientationOf(c);
    *upright = o != VerticalOrientation::R;
    if (o != VerticalOrientation::Tu && o != VerticalOrientation::Tr) return c;
    const char32_t vertical = VerticalFormOf(c);
    const FontExtras& extras = ExtrasOf(walk.font);
    if (vertical != 0 && OwnGlyph(walk.font, extras, vertical, walk.codePage, form)) return vertical;
    *upright = o == VerticalOrientation::Tu;
    return c;
}

GlyphCursor::GlyphCursor(const TextWalk& walk, const Spacing& spacing, const unsigned char* p,
                         const unsigned char* end, const WalkState& state) noexcept
    : walk_(walk), spacing_(spacing), p_(p), end_(end), started_(state.started), previous_(state.previous) {
    const FontExtras& extras = ExtrasOf(walk.font);
    table_ = walk.codePoints && ByCodePoint(extras) ? extras.unicode : nullptr;
    ascii_ = ConvertCodePageToUnicode(walk.codePage, 'A') == 'A';
    step_.ref = GlyphRef{nullptr, nullptr, &extras.atlas, &walk.font, 0, 0, 0, 1, 0, 0, 0, 0};
    step_.penX = state.penX;
}

bool GlyphCursor::Next() noexcept {
    if (pending_) {
        Advance();
        pending_ = false;
    }
    if (!Find()) return false;
    GlyphRef& ref = step_.ref;
    if (walk_.vertical && upright_ && !IsTab(ref)) StandUpright(ref, scratch_);
    step_.kern = 0;
    if (spacing_.kerning && started_) {
        step_.kern = PairKerning(walk_, previous_, ref);
        if (step_.kern != 0) step_.penX = step_.penX + ToFloat(step_.kern) * GlyphSize(ref, spacing_.size);
    }
    if (spacing_.ideographExtra != 0.0f && started_ && JustifiesBetween(previous_.codePoint, ref.codePoint))
        step_.penX = step_.penX + spacing_.ideographExtra;
    pending_ = true;
    return true;
}

void GlyphCursor::Advance() noexcept {
    const GlyphRef& ref = step_.ref;
    float penX = step_.penX;
    penX = IsTab(ref) ? NextTabStop(penX, spacing_.tabStop)
                      : penX + ToFloat(ref.slot->advance) * GlyphSize(ref, spacing_.size);
    if (spacing_.kerning || spacing_.ideographExtra != 0.0f) {
        previous_ = ref;
        started_ = true;
    }
    if (*step_.at == ' ' && spacing_.spaceExtra != 0.0f) penX = penX + spacing_.spaceExtra;
    if (spacing_.glyphExtra != 0.0f) penX = penX + spacing_.glyphExtra;
    step_.penX = penX;
}

// Finds the next glyph: step_.ref and step_.at. The reference carries over
// from one glyph to the next, as each branch sets only what it knows.
bool GlyphCursor::Find() noexcept {
    const TextWalk& walk = walk_;
    const SpriteFont& font = walk.font;
    const FontExtras& extras = ExtrasOf(font);
    GlyphRef& ref = step_.ref;
    for (;;) {
        if (inShaped_) {
            // A shaped cluster's glyphs stand at its first character; the rest of it has none.
            if (shapedShown_) ref.joined = 1;
            shapedShown_ = false;
            while (shapedAt_ < shapedEnd_) {
                if (!ShapedGlyphRef(walk, walk.shaped->glyphs[shapedAt_++], &ref, &scratch_)) continue;
                ref.codePoint = shapedChar_.c;
                ref.bytes = shapedBytes_;
                if (walk.vertical) {
                    // A shaper of horizontal runs gives the character's own glyph: a
                    // character alone in its cluster takes the form for columns.
                    GlyphRef form = ref;
                    if (InColumn(walk, shapedChar_.c, &upright_, &form) != shapedChar_.c &&
                        shapedBytes_ == shapedChar_.bytes && shapedEnd_ == shapedAt_) {
                        ref = form;
                        ref.moved = 0;
                        ref.shaped = 0;
                    }
                }
                ref.textIndex = static_cast<std::uint32_t>(p_ - walk.origin);
                step_.at = p_;
                shapedShown_ = true;
                return true;
            }
            ref.shaped = 0;
            p_ += shapedChar_.bytes;
            inShaped_ = false;
            continue;
        }
        if (p_ == end_ || *p_ == 0) return false;
        const unsigned char* p = p_;
        if (!walk.codePoints) {
            // Bytes: every byte a slot.
            ++p_;
            const GlyphSlot& glyph = font.glyphs[*p];
            if (glyph.present == 0) continue;
            ref.slot = &glyph;
            ref.uv = &extras.uv[*p];
            ref.codePoint = *p;
            ref.kernKey = *p;
            ref.textIndex = static_cast<std::uint32_t>(p - walk.origin);
            step_.at = p;
            return true;
        }
        Decoded d;
        if (walk.markup && *p == '[') {
            // Markup events: tags are stepped over (noted for game text); "[[" is one '['.
            const Tag tag = ParseTag(p, end_);
            if (tag.kind == TagKind::Literal) {
                d = Decoded{'[', 2};
            } else if (tag.kind == TagKind::Icon) {
                // One glyph for the whole tag, a grapheme of its own (found below).
                d = Decoded{kIconCharacter, tag.length};
            } else if (tag.kind != TagKind::None) {
                if (walk.memo != nullptr) walk.memo->Put(p, tag);
                p_ += tag.length;
                continue;
            } else {
                d = Decoded{'[', 1};
            }
        } else {
            d = *p < 0x80 ? Decoded{*p, 1} : DecodeUtf8(p, end_);
        }
        if (walk.clusters) {
            ref.joined = !clusters_.Next(d.c) && !first_;
            first_ = false;
        }
        if (walk.shaped != nullptr) {
            std::size_t from = 0, to = 0;
            const auto offset = static_cast<std::uint32_t>(p - walk.origin);
            if (walk.shaped->At(offset, &from, &to, &shapedNext_) != 0) {
                // The cluster runs to the next one of its run, or to the run's end.
                const auto& spans = walk.shaped->spans;
                const auto span = std::upper_bound(spans.begin(), spans.end(), offset,
                                                   [](std::uint32_t o, const ShapedText::Span& s) { return o < s.begin; });
                std::uint32_t clusterEnd = span == spans.begin() ? offset : (span - 1)->end;
                if (span != spans.begin() && to < (span - 1)->last) clusterEnd = walk.shaped->glyphs[to].cluster;
                shapedBytes_ = static_cast<std::uint8_t>(std::clamp<std::uint32_t>(clusterEnd - offset, d.bytes, 255));
                inShaped_ = true;
                shapedShown_ = false;
                shapedAt_ = from;
                shapedEnd_ = to;
                shapedChar_ = d;
                continue;
            }
        }
        p_ += d.bytes;
        ref.moved = 0;
        ref.shaped = 0;
        ref.bytes = d.bytes;
        char32_t look = d.c;
        // A form for columns the walked font has is found here, with its glyph.
        bool found = walk.vertical && InColumn(walk, d.c, &upright_, &ref) != d.c;
        if (walk.arabicForms && d.c >= 0x600 && d.c < 0x900) {
            look = ArabicFormAt(walk, p, end_, d.c, arabic_);
            if (look == 0) continue;
            if (look >= 0xFEF5 && look <= 0xFEFC) {
                // A lam-alef stands for the alef after it (and the marks between) too.
                const unsigned char* q = p_;
                while (q != end_ && *q != 0) {
                    const Decoded e = DecodeUtf8(q, end_);
                    q += e.bytes;
                    if (JoiningTypeOf(e.c) != JoiningType::T) break;
                }
                ref.shaped = 2;
                ref.bytes = static_cast<std::uint8_t>(std::min<std::ptrdiff_t>(q - p, 255));
            }
        }
        if (found) {
            // the form's glyph, found above
        } else if (d.c == kIconCharacter && d.bytes > 3) {
            // An icon no source names is skipped as any tag.
            if (!FindIcon(walk, p + 6, d.bytes - 7u, &ref, &scratch_)) continue;
            ref.kernKey = 0;
            found = true;
        } else if (table_ != nullptr) {
            if (const UnicodeGlyph* glyph = table_->Find(look)) {
                ref.slot = &glyph->slot;
                ref.uv = &glyph->uv;
                ref.page = glyph->page;
                ref.font = &font;
                ref.pageIndex = glyph->pageIndex;
                ref.kernKey = look;
                found = true;
            }
        } else if (ascii_ && d.c < 0x80 && font.glyphs[d.c].present != 0) {
            ref.slot = &font.glyphs[d.c];
            ref.uv = &extras.uv[d.c];
            ref.page = &extras.atlas;
            ref.font = &font;
            ref.pageIndex = 0;
            ref.kernKey = d.c;
            found = true;
        }
        if (!found && !FindOther(walk, table_ != nullptr, d, &ref, &scratch_)) continue;
        ref.codePoint = d.c;
        ref.textIndex = static_cast<std::uint32_t>(p - walk.origin);
        step_.at = p;
        return true;
    }
}

bool WalkThrough(const TextWalk& walk, const Spacing& spacing, const unsigned char* p, const unsigned char* end,
                 WalkState& state, VisitRef visit) noexcept {
    return Walk(walk, spacing, p, end, state,
                [visit](const GlyphRef& glyph, const unsigned char* at, float penX, std::int32_t kern) {
                    return visit.visit(visit.context, glyph, at, penX, kern);
                });
}

}  // namespace sprite_font_detail

