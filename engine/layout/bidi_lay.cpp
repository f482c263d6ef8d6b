// Right-to-left text in the layout: the levels of a text's paragraphs, each
// line's glyphs in the order they show, and caret stops where a reader
// expects them.
#include "bidi_lay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "bidi.h"
#include "grapheme.h"
#include "lay_line.h"
#include "markup.h"
#include "scratch.h"

namespace sprite_font_detail {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// What a markup tag counts as in the order: a boundary neutral, as if absent.
constexpr char32_t kTagStandIn = 0x200B;

bool TurnsRightToLeft(BidiClass c) noexcept {
    return c == BidiClass::R || c == BidiClass::AL || c == BidiClass::RLE || c == BidiClass::RLO ||
           c == BidiClass::RLI;
}

// The next character of UTF-8 text at p (before end), tags stepped over as
// one stand-in when markup is on.
struct Step {
    char32_t c;
    std::uint32_t bytes;
};
Step StepAt(const unsigned char* p, const unsigned char* end, bool markup) noexcept {
    if (markup && *p == '[') {
        const Tag tag = ParseTag(p, end);
        if (tag.kind == TagKind::Literal) return {'[', 2};
        if (tag.kind != TagKind::None) return {kTagStandIn, tag.length};
        return {'[', 1};
    }
    if (*p < 0x80) return {*p, 1};
    const Decoded d = DecodeUtf8(p, end);
    return {d.c == kMalformed ? kReplacement : d.c, d.bytes};
}

BidiDirection DirectionOf(TextDirection d) noexcept {
    return d == TextDirectionLtr || d == TextDirectionTtb ? BidiDirection::LeftToRight
                                 : (d == TextDirectionRtl ? BidiDirection::RightToLeft : BidiDirection::Auto);
}

}  // namespace

bool NeedsBidi(const unsigned char* text, TextDirection direction) noexcept {
    if (direction == TextDirectionRtl) return true;
    if (text == nullptr) return false;
    // Hebrew (U+0590) is the first right-to-left character: its lead byte is 0xD6.
    for (const unsigned char* p = text; *p != 0; ++p) {
        if (*p < 0xD6 || (*p & 0xC0) != 0xC0) continue;
        const Decoded d = DecodeUtf8(p, nullptr);
        if (d.c != kMalformed && TurnsRightToLeft(BidiClassOf(d.c))) return true;
    }
    return false;
}

bool ParagraphRtl(const unsigned char* begin, TextDirection direction, bool markup) noexcept {
    if (direction != TextDirectionAuto) return direction == TextDirectionRtl;
    if (begin == nullptr) return false;
    std::uint32_t isolates = 0;
    // Up to the 0 byte as the steps go: a block asks at every paragraph, so
    // the rest of the text is never measured first.
    for (const unsigned char* p = begin; *p != 0;) {
        const Step step = StepAt(p, nullptr, markup);
        p += step.bytes;
        const BidiClass c = BidiClassOf(step.c);
        if (c == BidiClass::B) return false;
        if (c == BidiClass::LRI || c == BidiClass::RLI || c == BidiClass::FSI) {
            ++isolates;
        } else if (c == BidiClass::PDI) {
            if (isolates > 0) --isolates;
        } else if (isolates == 0 && (c == BidiClass::L || c == BidiClass::R || c == BidiClass::AL)) {
            return c != BidiClass::L;
        }
    }
    return false;
}

void BidiText::Analyse(const unsigned char* text, bool markup, TextDirection direction) {
    const unsigned char* end = text + std::strlen(reinterpret_cast<const char*>(text));
    chars.clear();
    offsets.clear();
    paragraphs.clear();
    for (const unsigned char* p = text; p != end;) {
        const Step step = StepAt(p, end, markup);
        chars.push_back(step.c);
        offsets.push_back(static_cast<std::uint32_t>(p - text));
        p += step.bytes;
    }
    levels.resize(chars.size());
    const BidiDirection given = DirectionOf(direction);
    std::size_t from = 0;
    for (std::size_t i = 0; i <= chars.size(); ++i) {
        if (i != chars.size() && BidiClassOf(chars[i]) != BidiClass::B) continue;
        const std::size_t to = i == chars.size() ? i : i + 1;  // a separator ends its paragraph
        if (to > from || paragraphs.empty()) {
            const BidiParagraph p = ResolveLevels(chars.data() + from, to - from, given, levels.data() + from, scratch);
            if (!p.complete && to > from) NoteFailure(Failure::StoredOrder);  // no room for the rules: one level
            paragraphs.push_back(Paragraph{static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to), p.level});
        }
        from = to;
    }
}

std::uint32_t BidiText::CharAt(std::uint32_t textIndex) const noexcept {
    return static_cast<std::uint32_t>(std::lower_bound(offsets.begin(), offsets.end(), textIndex) - offsets.begin());
}

namespace {

// Wraps a sink: keeps each line's glyphs until its end, then hands them on
// in the order they show.
class BidiLines final : public LaidSink {
public:
    // The scratch's vectors are cleared here and keep their memory.
    BidiLines(const Resolved& r, LaidSink& out, LayScratch& scratch, LaidSink* logical) noexcept
        : r_(r), out_(out), logical_(logical), s_(scratch) {
        glyphs_.clear();
        moved_.clear();
        try {
            // Shaping analysed the text already in this call when it had to.
            if (!s_.Holds(r.text, r.game.markup, r.direction)) {
                s_.Hold(nullptr, false, TextDirectionAuto);
                text_.Analyse(r.text, r.game.markup, r.direction);
                CountBidiAnalysis();
                s_.Hold(r.text, r.game.markup, r.direction);
            }
            ok_ = true;
        } catch (const std::bad_alloc&) {
            ShortOfMemory();
        }
    }

    void Start(const LaidStart& start) noexcept override { out_.Start(start); }
    void Line(const LaidLine& line) noexcept override { out_.Line(line); }

    void Glyph(const LaidGlyph& g) noexcept override {
        if (logical_ != nullptr) logical_->Glyph(g);
        if (!ok_) {
            out_.Glyph(g);
            return;
        }
        try {
            glyphs_.push_back(g);
            if (g.ref.moved != 0) moved_.push_back(*g.ref.slot);
        } catch (const std::bad_alloc&) {
            // Shows what it has in logical order from here on.
            Forward();
            ShortOfMemory();
            out_.Glyph(g);
        }
    }

    void LineEnd(const LaidLineEnd& end) noexcept override {
        LaidLineEnd e = end;
        if (ok_) {
            try {
                e = Order(end);
            } catch (const std::bad_alloc&) {
                Forward();
                NoteFailure(Failure::StoredOrder);
            }
        }
        glyphs_.clear();
        moved_.clear();
        lineStart_ = end.textIndex;
        out_.LineEnd(e);
    }

private:
    void ShortOfMemory() noexcept {
        ok_ = false;
        NoteFailure(Failure::StoredOrder);
    }

    // The logical order, as it came, when the order cannot be had.
    void Forward() noexcept {
        std::size_t moved = 0;
        for (LaidGlyph g : glyphs_) {
            if (g.ref.moved != 0) g.ref.slot = &moved_[moved++];
            out_.Glyph(g);
        }
    }

    LaidLineEnd Order(const LaidLineEnd& end) {
        const std::size_t n = glyphs_.size();
        const std::uint32_t from = text_.CharAt(lineStart_);
        const std::uint32_t to = std::max(from, text_.CharAt(end.textIndex));
        // The paragraph of the line's last character sets its direction.
        const std::uint32_t last = to > from ? to - 1 : from;
        // Lines come in text order: the paragraphs before this one's are never looked at again.
        while (firstParagraph_ + 1 < paragraphs_.size() && paragraphs_[firstParagraph_].end <= from) ++firstParagraph_;
        std::size_t para = firstParagraph_;
        while (para + 1 < paragraphs_.size() && paragraphs_[para].end <= last) ++para;
        const std::uint8_t paragraphLevel = paragraphs_.empty() ? 0 : paragraphs_[para].level;
        LaidLineEnd e = end;
        e.level = paragraphLevel;
        if (n == 0) return e;

        // Each paragraph's piece of the line in the order it shows.
        lineLevels_.assign(to - from, paragraphLevel);
        order_.resize(to - from);
        for (std::size_t q = firstParagraph_; q < paragraphs_.size() && paragraphs_[q].begin < to; ++q) {
            const Paragraph& p = paragraphs_[q];
            const std::uint32_t a = std::max(from, p.begin), b = std::min(to, p.end);
            if (a >= b) continue;
            OrderLine(chars_.data() + p.begin, levels_.data() + p.begin, a - p.begin, b - p.begin, p.level,
                      lineLevels_.data() + (a - from), order_.data() + (a - from));
            for (std::uint32_t k = a; k < b; ++k) order_[k - from] += p.begin - from;
        }

        // Each glyph goes where its character shows; glyphs of one character
        // (a shaper's) keep their order, reversed in a right-to-left run as
        // the shaper reversed them. The ellipsis stands apart.
        positionOf_.assign(to - from, 0);
        for (std::uint32_t k = 0; k < to - from; ++k) positionOf_[order_[k]] = k;
        keys_.clear();
        std::uint32_t at = from;
        std::size_t ellipses = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (glyphs_[i].ellipsis) {
                ++ellipses;
                continue;
            }
            const std::uint32_t index = glyphs_[i].ref.textIndex;
            while (at < to && offsets_[at] < index) ++at;
            std::uint64_t position = to - from;  // not found: at the end
            std::uint8_t level = paragraphLevel;
            if (at < to && offsets_[at] == index) {
                position = positionOf_[at - from];
                level = lineLevels_[at - from];
            }
            const std::uint64_t within = (level & 1) != 0 ? 0xFFFFFFFFu - i : i;
            keys_.push_back(Key{position << 32 | within, static_cast<std::uint32_t>(i), level});
        }
        std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.key < b.key; });
        visual_.clear();
        const bool rtl = (paragraphLevel & 1) != 0;
        const auto ellipsis = [&] {
            for (std::size_t i = 0; i < n; ++i)
                if (glyphs_[i].ellipsis) visual_.push_back(Shown{static_cast<std::uint32_t>(i), paragraphLevel});
        };
        if (rtl && ellipses != 0) ellipsis();
        for (const Key& k : keys_) visual_.push_back(Shown{k.glyph, k.level});
        // Inside right-to-left runs a cluster keeps its glyphs in text order: marks follow their base.
        for (std::size_t i = 0; i < visual_.size();) {
            std::size_t j = i;
            while (j + 1 < visual_.size() && (visual_[j].level & 1) != 0 && glyphs_[visual_[j].glyph].ref.joined != 0 &&
                   glyphs_[visual_[j].glyph].ref.shaped == 0 &&
                   visual_[j + 1].glyph + 1 == visual_[j].glyph)
                ++j;
            if (j > i) std::reverse(visual_.begin() + static_cast<std::ptrdiff_t>(i),
                                    visual_.begin() + static_cast<std::ptrdiff_t>(j) + 1);
            i = j + 1;
        }
        if (!rtl && ellipses != 0) ellipsis();

        // Each glyph's share of the line in logical order: its advance with
        // what justification and tabs added after it, kerning apart.
        const float size = r_.size;
        widths_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            float next = end.penX;
            if (i + 1 < n) {
                next = glyphs_[i + 1].penX;
                if (glyphs_[i + 1].kern != 0)
                    next = next - ToFloat(glyphs_[i + 1].kern) * GlyphSize(glyphs_[i + 1].ref, size);
            }
            widths_[i] = next - glyphs_[i].penX;
        }
        // A right-to-left line's end is at its left: the spaces that hang
        // after its last glyph hang left of where it starts.
        float pen = glyphs_[0].penX;
        if (rtl) {
            for (std::size_t i = n; i-- > 0;) {
                if (glyphs_[i].ellipsis) continue;
                if (BidiClassOf(glyphs_[i].ref.codePoint) != BidiClass::WS) break;
                pen = pen - widths_[i];
            }
        }

        std::size_t moved = 0;
        movedAt_.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i)
            if (glyphs_[i].ref.moved != 0) movedAt_[i] = static_cast<std::uint32_t>(moved++);
        std::int64_t previous = -1;
        for (const Shown& s : visual_) {
            LaidGlyph g = glyphs_[s.glyph];
            if (g.ref.moved != 0) g.ref.slot = &moved_[movedAt_[s.glyph]];
            // Kerning stays between the glyphs it was found for, when they still stand side by side.
            std::int32_t kern = 0;
            float kernSize = size;
            if (previous >= 0) {
                if (s.glyph == previous + 1) {
                    kern = glyphs_[s.glyph].kern;
                    kernSize = GlyphSize(glyphs_[s.glyph].ref, size);
                } else if (previous == static_cast<std::int64_t>(s.glyph) + 1) {
                    kern = glyphs_[previous].kern;
                    kernSize = GlyphSize(glyphs_[previous].ref, size);
                }
            }
            if (kern != 0) pen = pen + ToFloat(kern) * kernSize;
            g.kern = kern;
            g.penX = pen;
            g.level = s.level;
            if ((s.level & 1) != 0 && g.ref.moved == 0) Mirror(g.ref);
            out_.Glyph(g);
            pen = pen + widths_[s.glyph];
            previous = s.glyph;
        }
        e.penX = pen;
        return e;
    }

    // L4: a mirrored character shows its mirror's glyph where its own font has it.
    void Mirror(GlyphRef& ref) const noexcept {
        const char32_t mirror = MirroredOf(ref.codePoint);
        if (mirror == ref.codePoint || ref.font == nullptr) return;
        const FontExtras& extras = ExtrasOf(*ref.font);
        GlyphRef other = ref;
        const std::int32_t codePage = ref.font == r_.font && r_.codePage != CodePageFontDefault ? r_.codePage
                                                                                                 : CodePageOf(extras);
        if (OwnGlyph(*ref.font, extras, mirror, codePage, &other)) {
            other.kernKey = ref.kernKey != 0 ? other.kernKey : 0;
            ref = other;
        }
    }

    using Paragraph = BidiText::Paragraph;
    using Key = LayScratch::Key;
    using Shown = LayScratch::Shown;

    const Resolved& r_;
    LaidSink& out_;
    LaidSink* logical_;
    LayScratch& s_;
    bool ok_ = false;
    BidiText& text_ = s_.bidi;
    const std::vector<char32_t>& chars_ = text_.chars;
    const std::vector<std::uint32_t>& offsets_ = text_.offsets;
    const std::vector<std::uint8_t>& levels_ = text_.levels;
    const std::vector<Paragraph>& paragraphs_ = text_.paragraphs;
    std::uint32_t lineStart_ = 0;
    std::size_t firstParagraph_ = 0;  // the paragraph the next line starts in, or one before it
    std::vector<LaidGlyph>& glyphs_ = s_.glyphs;
    std::vector<GlyphSlot>& moved_ = s_.moved;
    std::vector<std::uint32_t>& movedAt_ = s_.movedAt;
    std::vector<std::uint8_t>& lineLevels_ = s_.lineLevels;
    std::vector<std::uint32_t>& order_ = s_.order;
    std::vector<std::uint32_t>& positionOf_ = s_.positionOf;
    std::vector<Key>& keys_ = s_.keys;
    std::vector<Shown>& visual_ = s_.visual;
    std::vector<float>& widths_ = s_.widths;
};

}  // namespace

void LayBidi(const Resolved& r, LaidSink& sink, bool measure, LaidSink* logical) noexcept {
    const ScratchLease scratch;
    if (!scratch) {
        NoteFailure(Failure::StoredOrder);
        LayLogical(r, sink, measure);
        return;
    }
    BidiLines lines(r, sink, *scratch.get(), logical);
    LayLogical(r, lines, measure);
}

// ---------------------------------------------------------------------------
// Caret stops.

namespace {

// The line of stops the engine keeps; bounded as the other scratch is.
thread_local CaretOrder::Buffer g_caretLine;
thread_local bool g_caretBusy = false;

}  // namespace

CaretOrder::CaretOrder(const unsigned char* text, bool bidi, Give give, On on, void* target) noexcept
    : line_(g_caretBusy ? &own_ : &g_caretLine), text_(text), give_(give), stream_(!bidi), on_(on), target_(target) {
    if (line_ == &g_caretLine) {
        if (g_caretLine.data == nullptr) ReleaseAtThreadEnd();
        g_caretBusy = true;
        g_caretLine.clear();
    }
}

CaretOrder::~CaretOrder() {
    if (line_ != &g_caretLine) {
        own_.release();
        return;
    }
    g_caretBusy = false;
    if (g_caretLine.capacity * sizeof(StopPoint) > GetSpriteFontConfig().scratchBytes) g_caretLine.release();
}

void ReleaseCaretScratch() noexcept {
    if (!g_caretBusy) g_caretLine.release();
}

void CaretOrder::Buffer::release() noexcept {
    delete[] data;
    delete[] keys;
    delete[] ends;
    data = nullptr;
    keys = nullptr;
    ends = nullptr;
    size = capacity = 0;
}

bool CaretOrder::Buffer::push_back(const StopPoint& s) noexcept {
    if (size == capacity) {
        const std::size_t grown = capacity == 0 ? 64 : capacity * 2;
        auto* more = new (std::nothrow) StopPoint[grown];
        auto* moreKeys = new (std::nothrow) std::uint64_t[grown];
        auto* moreEnds = new (std::nothrow) std::uint32_t[grown];
        if (more == nullptr || moreKeys == nullptr || moreEnds == nullptr) {
            delete[] more;
            delete[] moreKeys;
            delete[] moreEnds;
            return false;
        }
        std::copy(data, data + size, more);
        const std::size_t kept = size;
        release();
        data = more;
        keys = moreKeys;
        ends = moreEnds;
        capacity = grown;
        size = kept;
    }
    data[size++] = s;
    return true;
}

void CaretOrder::Put(const StopPoint& stop) noexcept {
    if (stream_) {
        on_(target_, stop);
    } else if (!line_->push_back(stop)) {
        // Out of memory: what it has goes on as it is.
        NoteFailure(Failure::StoredOrder);
        Settle();
        line_->clear();
        on_(target_, stop);
    }
}

void CaretOrder::Add(const StopPoint& stop) noexcept {
    if (pending_.span != 0) {
        // The ligature before this stop: one piece per grapheme cluster it
        // stands for, from its left edge to this stop's, evenly; right to
        // left, the last at the left.
        const StopPoint ligature = pending_;
        pending_.span = 0;
        const auto* text = reinterpret_cast<const char*>(text_);
        const std::size_t to = std::size_t{ligature.textIndex} + ligature.span;
        std::uint32_t at[256];
        std::size_t k = 0;
        for (std::size_t g = ligature.textIndex; text != nullptr && g < to; g = NextGraphemeBoundary(text, to, g))
            at[k++] = static_cast<std::uint32_t>(g);
        const bool rtl = (ligature.level & 1) != 0;
        for (std::size_t m = 0; m < k; ++m) {
            const float t = static_cast<float>(m) / static_cast<float>(k);
            StopPoint piece = ligature;
            piece.span = 0;
            piece.textIndex = at[rtl ? k - 1 - m : m];
            piece.x0 = ligature.x0 + (stop.x0 - ligature.x0) * t;
            piece.y0 = ligature.y0 + (stop.y0 - ligature.y0) * t;
            piece.x1 = ligature.x1 + (stop.x1 - ligature.x1) * t;
            piece.y1 = ligature.y1 + (stop.y1 - ligature.y1) * t;
            Put(piece);
        }
    }
    if (stop.span != 0) {
        pending_ = stop;  // waits for its right edge
        return;
    }
    Put(stop);
    if (stop.lineEnd) Flush();
}

void CaretOrder::Flush() noexcept {
    if (pending_.span != 0) {
        pending_.span = 0;
        Put(pending_);
    }
    Settle();
    line_->clear();
}

void CaretOrder::Settle() noexcept {
    const On on = on_;
    void* const target = target_;
    const StopPoint* s = line_->data;
    const std::size_t n = line_->size;
    constexpr std::size_t kPlaces = std::size_t{1} << 31;
    const bool hasEnd = n != 0 && s[n - 1].lineEnd;
    const std::size_t m = hasEnd ? n - 1 : n;  // the glyphs' stops (pieces of ligatures apart)
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) any |= (s[i].level & 1) != 0;
    if (!any || m == 0 || give_ == Give::Raw || n > kPlaces) {
        // Left to right alone (or too many to sort): text order is the order shown.
        for (std::size_t i = 0; i < n; ++i) on(target, s[i]);
        return;
    }
    // Each glyph's cluster ends where the next in text order begins, the last at the line's end.
    std::uint64_t* keys = line_->keys;
    std::uint32_t* ends = line_->ends;
    for (std::size_t j = 0; j < m; ++j) keys[j] = std::uint64_t{s[j].textIndex} << 31 | j;
    std::sort(keys, keys + m);
    const auto slot = [&](std::size_t j) { return static_cast<std::size_t>(keys[j] & (kPlaces - 1)); };
    const std::uint32_t last = hasEnd ? s[m].textIndex : 0;
    for (std::size_t j = 0; j < m; ++j) ends[slot(j)] = j + 1 < m ? s[slot(j + 1)].textIndex : last;
    const auto odd = [&](std::size_t q) { return (s[q].level & 1) != 0; };
    // A stop at place p (the left edge of the glyph shown p-th; m: the line's right end).
    const auto give = [&](std::size_t p, std::uint32_t index, bool before, bool end, std::uint8_t level) {
        if (p >= n) return;  // the right end of a line without its end's stop
        StopPoint stop = s[p];
        stop.textIndex = index;
        stop.before = before;
        stop.lineEnd = end;
        stop.span = 0;
        stop.level = level;
        on(target, stop);
    };
    if (give_ == Give::Text) {
        for (std::size_t j = 0; j <= m && (j < m || hasEnd); ++j) {
            const std::uint32_t index = j < m ? s[slot(j)].textIndex : last;
            std::size_t trailing = n;
            if (j > 0) {
                const std::size_t q = slot(j - 1);  // the cluster before: its far edge
                trailing = odd(q) ? q : q + 1;
                give(trailing, index, !odd(q), j == m, s[q].level);
            }
            if (j < m) {
                const std::size_t q = slot(j);  // the cluster after: its near edge
                const std::size_t leading = odd(q) ? q + 1 : q;
                if (leading != trailing) give(leading, index, odd(q), false, s[q].level);
            }
        }
        return;
    }
    const std::uint8_t paragraph = hasEnd ? s[m].level : 0;
    const std::size_t places = hasEnd ? m + 1 : m;
    for (std::size_t k = 0; k < places; ++k) {
        const std::size_t p = (paragraph & 1) != 0 ? places - 1 - k : k;
        std::uint32_t index;
        if (p > 0 && (p == m || s[p - 1].level > s[p].level)) {
            index = odd(p - 1) ? s[p - 1].textIndex : ends[p - 1];  // the right edge of the glyph before
        } else {
            index = odd(p) ? ends[p] : s[p].textIndex;  // the left edge of the glyph after
        }
        give(p, index, false, k + 1 == places, paragraph);
    }
}

}  // namespace sprite_font_detail
