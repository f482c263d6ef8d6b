// Colour and effect tags inside UTF-8 text. A tag is recognised from its
// own bytes alone, so the walk can skip it without keeping anything and the
// drawing side can read the same bytes again to know the colour of a glyph.
#pragma once

#include <cstdint>

#include "numbers.h"

namespace sprite_font_detail {

enum class TagKind : std::uint8_t {
    None,     // not a tag: the '[' is text
    Literal,  // "[[": one '['
    Icon,     // "[icon=name]": a glyph its font's sources know by name (the name is the tag's bytes 6 to length - 1)
    Color, Alpha, Wave, Shake, Pulse, Underline, Strike,
    ColorEnd, AlphaEnd, WaveEnd, ShakeEnd, PulseEnd, UnderlineEnd, StrikeEnd,
};

// The effect tags' bits (LaidGlyph::effects), in their tags' order.
inline constexpr std::uint8_t kWave = 1, kShake = 2, kPulse = 4, kUnderline = 8, kStrike = 16;

// The longest icon name a tag takes.
inline constexpr int kMaxIconName = 64;

struct Tag {
    TagKind kind;
    std::uint8_t length;  // bytes the tag takes in the text
    std::uint32_t value;  // Color: 0xAABBGGRR; Alpha: 0..255
};

// The kind of a tag's opening form for a closing one (Color for ColorEnd).
inline TagKind OpeningOf(TagKind kind) noexcept {
    return static_cast<TagKind>(static_cast<int>(kind) - (static_cast<int>(TagKind::ColorEnd) - static_cast<int>(TagKind::Color)));
}
inline bool IsClosing(TagKind kind) noexcept { return kind >= TagKind::ColorEnd; }

namespace markup {

// The bytes of word at p, none of them past end or a 0 byte: its length, else 0.
inline int Match(const unsigned char* p, const unsigned char* end, const char* word) noexcept {
    int n = 0;
    for (; word[n] != 0; ++n) {
        if (p + n == end || p[n] != static_cast<unsigned char>(word[n])) return 0;
    }
    return n;
}

// Each byte's value as a hex digit, or -1.
inline constexpr struct HexTable {
    signed char value[256];
    constexpr HexTable() : value() {
        for (int c = 0; c < 256; ++c) value[c] = -1;
        for (int d = 0; d < 10; ++d) value['0' + d] = static_cast<signed char>(d);
        for (int d = 0; d < 6; ++d) {
            value['a' + d] = static_cast<signed char>(10 + d);
            value['A' + d] = static_cast<signed char>(10 + d);
        }
    }
} kHex;

inline int HexDigit(unsigned char c) noexcept { return kHex.value[c]; }

}  // namespace markup

// The tag at p (which holds '['), read no further than end (null: the 0
// byte). Anything that is not exactly one of the tags is text.
Tag ParseTag(const unsigned char* p, const unsigned char* end) noexcept;

// The last few tags a drawing call's walks stepped over, so that the
// drawing side need not read them again.
struct TagMemo {
    static constexpr int kEntries = 4;
    const unsigned char* at[kEntries] = {};
    Tag tag[kEntries] = {};
    int next = 0;
    void Put(const unsigned char* p, const Tag& t) noexcept {
        at[next] = p, tag[next] = t;
        next = (next + 1) & (kEntries - 1);
    }
    const Tag* Find(const unsigned char* p) const noexcept {
        for (int i = 0; i < kEntries; ++i)
            if (at[i] == p) return &tag[i];
        return nullptr;
    }
};

// What the tags before a glyph make of it. Tags nest up to kDepth; deeper
// ones are counted and closed again, but change nothing.
class MarkupState {
public:
    static constexpr int kDepth = 16;

    void Apply(const Tag& tag) noexcept {
        if (tag.kind <= TagKind::Icon) return;  // not a tag, "[[", or an icon: no state
        if (!IsClosing(tag.kind)) {
            if (depth_ == kDepth) {
                ++overflow_[Index(tag.kind)];
                return;
            }
            stack_[depth_++] = Entry{tag.kind, tag.value};
            Recompute();
            return;
        }
        const TagKind opening = OpeningOf(tag.kind);
        if (overflow_[Index(opening)] != 0) {
            --overflow_[Index(opening)];
            return;
        }
        // The innermost open tag of the kind closes; a closing tag with none open does nothing.
        for (int i = depth_ - 1; i >= 0; --i) {
            if (stack_[i].kind != opening) continue;
            for (int j = i; j + 1 < depth_; ++j) stack_[j] = stack_[j + 1];
            --depth_;
            Recompute();
            return;
        }
    }

    std::uint32_t Rgba() const noexcept { return rgba_; }  // red lowest; 0xFFFFFFFF without colour tags
    std::uint32_t Alpha() const noexcept { return alpha_; }  // 0..255 from alpha tags
    // The effect tags open (kWave, kShake, kPulse, kUnderline, kStrike).
    std::uint8_t Effects() const noexcept { return effects_; }
    std::uint32_t Version() const noexcept { return version_; }  // changes whenever the state does

private:
    struct Entry {
        TagKind kind;
        std::uint32_t value;
    };
    static int Index(TagKind kind) noexcept { return static_cast<int>(kind) - static_cast<int>(TagKind::Color); }
    void Recompute() noexcept {
        ++version_;
        rgba_ = 0xFFFFFFFFu;
        alpha_ = 255;
        effects_ = 0;
        for (int i = 0; i < depth_; ++i) {
            switch (stack_[i].kind) {
                case TagKind::Color: rgba_ = stack_[i].value; break;
                case TagKind::Alpha: alpha_ = stack_[i].value; break;
                default:  // the effects' bits follow their tags' order
                    effects_ = static_cast<std::uint8_t>(
                        effects_ | 1 << (static_cast<int>(stack_[i].kind) - static_cast<int>(TagKind::Wave)));
                    break;
            }
        }
    }

    Entry stack_[kDepth]{};
    int depth_ = 0;
    std::uint32_t overflow_[7]{};
    std::uint32_t rgba_ = 0xFFFFFFFFu;
    std::uint32_t alpha_ = 255;
    std::uint8_t effects_ = 0;
    std::uint32_t version_ = 0;
};

// Follows a text up to each glyph a layout hands out: the characters
// before it (for the reveal) and, with markup, the tags before it, read as
// the walk skipped them.
class TextReader {
public:
    TextReader(const unsigned char* text, bool markup, const TagMemo* memo = nullptr) noexcept
        : text_(text), at_(text), markup_(markup), memo_(memo) {}
    // Reads from where it stands up to index, then steps over the glyph's
    // own bytes. A glyph from elsewhere (an ellipsis) whose index lies
    // behind changes nothing.
    SPRITE_FONT_HOT void To(std::uint32_t index, std::uint32_t bytes) noexcept {
        const unsigned char* target = text_ + index;
        // Mostly a glyph follows the one before: nothing between to read.
        if (target != at_ && !Read(target)) return;
        at_ = target + bytes;
        ++characters_;
    }
    // Characters before the last glyph read to, and the markup at it.
    std::int64_t Before() const noexcept { return characters_ > 0 ? characters_ - 1 : 0; }
    std::int64_t Characters() const noexcept { return characters_; }  // up to the last glyph read to, with it
    const MarkupState& State() const noexcept { return state_; }

private:
    // Reads the characters and tags up to target; false for a glyph from
    // elsewhere (behind, or past the text's end).
    [[gnu::noinline]] bool Read(const unsigned char* target) noexcept {
        if (target < at_) return false;
        while (at_ < target) {
            const unsigned char c = *at_;
            if (c == 0) return false;
            if (c == '[' && markup_) {
                // A tag is the same bytes however it is bounded: the walk's reading serves.
                const Tag* known = memo_ != nullptr ? memo_->Find(at_) : nullptr;
                const Tag tag = known != nullptr ? *known : ParseTag(at_, target);
                if (tag.kind != TagKind::None) {
                    state_.Apply(tag);  // a literal "[[" (of a glyph not drawn) changes nothing
                    characters_ += tag.kind == TagKind::Literal ? 1 : 0;
                    at_ += tag.length;
                    continue;
                }
            }
            characters_ += (c & 0xC0) != 0x80 ? 1 : 0;
            ++at_;
        }
        return true;
    }

    const unsigned char* text_;
    const unsigned char* at_;
    bool markup_;
    const TagMemo* memo_;
    std::int64_t characters_ = 0;
    MarkupState state_;
};

}  // namespace sprite_font_detail
