// The one line's layout, a template so that the immediate straight line
// hands its glyphs to the quad writer's placer without a virtual call.
#pragma once

#include <cstring>

#include "layout.h"

namespace sprite_font_detail {

// Fills a laid glyph's game fields from a reader that follows the text.
class GameReader {
public:
    GameReader(const Resolved& r, const TagMemo* memo) noexcept
        : reader_(r.text, r.utf8 && r.game.markup, memo), text_(r.utf8 ? r.text : nullptr),
          length_(r.utf8 ? std::strlen(reinterpret_cast<const char*>(r.text)) : 0) {}
    void Fill(LaidGlyph& g) noexcept {
        reader_.To(g.ref.textIndex, g.ref.bytes);
        g.before = static_cast<std::uint32_t>(reader_.Before());
        g.through = static_cast<std::uint32_t>(reader_.Characters());
        // A glyph shows only with the whole of its grapheme cluster.
        if (text_ != nullptr && g.ref.textIndex < length_) g.through += CharactersLeftInCluster(g.ref);
        const MarkupState& m = reader_.State();
        g.rgba = m.Rgba();
        g.markAlpha = static_cast<std::uint8_t>(m.Alpha());
        g.effects = m.Effects();
    }

private:
    // Glyphs come in text order, so the cluster a glyph belongs to is found
    // once and its characters counted once; each later glyph of it only
    // steps the count past the characters between (a letter with thousands
    // of marks costs as much as as many letters).
    std::uint32_t CharactersLeftInCluster(const GlyphRef& ref) noexcept {
        const auto* text = reinterpret_cast<const char*>(text_);
        const std::size_t at = ref.textIndex;
        if (IsAsciiCluster(text, length_, at)) return 0;
        if (at < counted_ || at >= clusterEnd_) {
            clusterEnd_ = NextGraphemeBoundary(text, length_, at);
            counted_ = at;
            left_ = 0;
            for (std::size_t k = at; k < clusterEnd_; ++left_) k += StepBytes(k);
        }
        // counted_ stands on a character boundary at or before at, left_ counts from it.
        while (counted_ < at && left_ > 0) {
            counted_ += StepBytes(counted_);
            --left_;
        }
        // The glyph's own character is not left.
        std::uint32_t left = left_;
        for (std::size_t k = at, end = at + ref.bytes; k < end && k < clusterEnd_ && left > 0; --left)
            k += StepBytes(k);
        return left;
    }
    std::size_t StepBytes(std::size_t at) const noexcept {
        return DecodeUtf8(text_ + at, text_ + length_).bytes;
    }

    std::size_t counted_ = 0, clusterEnd_ = 0;  // the cluster being counted: [.., clusterEnd_)
    std::uint32_t left_ = 0;                     // characters from counted_ to clusterEnd_
    TextReader reader_;
    const unsigned char* text_;
    std::size_t length_;
};

inline std::uint32_t TextLength(const unsigned char* text) noexcept {
    return static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(text)));
}

inline LaidStart LineStartOf(const Resolved& r, const TextWalk& walk) noexcept {
    LaidStart start;
    start.lineHeight = ToFloat(LineHeightOf(ExtrasOf(*r.font))) * r.size;
    start.textLength = TextLength(walk.origin);
    return start;
}

// Lays one line (or a path's text) out after start.
void LayLine(const Resolved& r, const TextWalk& walk, LaidSink& sink, const LaidStart& start) noexcept;

}  // namespace sprite_font_detail
