// Unicode's bidirectional algorithm (UAX #9, Unicode 15.0) for one
// paragraph at a time: the embedding level of every character, then, line
// by line, the order the characters show in from left to right and the
// mirrored forms of the characters that show right to left. The classes,
// paired brackets and mirrored glyphs come from the generated
// bidi_table.inc.
//
// The steps follow the layout's: resolve the paragraph once, break it into
// lines in logical order (the levels do not depend on where lines end), then
// order each line:
//
//   BidiScratch scratch;                       // keep it: it grows once
//   const BidiParagraph p = ResolveLevels(text, n, BidiDirection::Auto, levels, scratch);
//   ... break lines ...
//   OrderLine(text, levels, from, to, p.level, lineLevels, visualToLogical);
//   // visualToLogical[k]: the character shown k-th from the left;
//   // at an odd lineLevels[i - from] character i shows as MirroredOf(text[i]).
//
// Nothing throws. Out-of-range class values and code points, null buffers
// and texts too long to index never read or write out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sprite_font_detail {

// Unicode's Bidi_Class values. L is 0, so that a code point the data does
// not list is L. The generator reads these names, so the order here is the
// table's numbering.
enum class BidiClass : std::uint8_t {
    L, R, AL, EN, ES, ET, AN, CS, NSM, BN, B, S, WS, ON, LRE, LRO, RLE, RLO, PDF, LRI, RLI, FSI, PDI,
};
inline constexpr int kBidiClassCount = 23;

inline constexpr const char* kBidiClassNames[kBidiClassCount] = {
    "L", "R", "AL", "EN", "ES", "ET", "AN", "CS", "NSM", "BN", "B", "S",
    "WS", "ON", "LRE", "LRO", "RLE", "RLO", "PDF", "LRI", "RLI", "FSI", "PDI",
};

// A table entry: the class in the low five bits and three flags.
inline constexpr std::uint8_t kBidiClassMask = 0x1F;
// Bidi_Paired_Bracket_Type Open or Close (BidiBrackets.txt). A bracket's
// pair is always its mirrored glyph, which the generator checks, so the
// mirror list serves both.
inline constexpr std::uint8_t kBidiOpeningBracket = 0x20;
inline constexpr std::uint8_t kBidiClosingBracket = 0x40;
// Has a Bidi_Mirroring_Glyph (BidiMirroring.txt).
inline constexpr std::uint8_t kBidiHasMirror = 0x80;

// The table entry of a code point; anything past U+10FFFF is L.
std::uint8_t BidiEntryOf(char32_t cp) noexcept;

inline BidiClass BidiClassOf(char32_t cp) noexcept {
    return static_cast<BidiClass>(BidiEntryOf(cp) & kBidiClassMask);
}

// L4: the character that shows in place of cp at an odd level ("(" for
// ")", "≤" for "≥"); cp itself when it has no mirrored glyph (a mirrored
// character without one, such as "∛", needs its glyph flipped instead).
char32_t MirroredOf(char32_t cp) noexcept;

// X9 takes these out of the resolution: BN and the embedding and override
// controls (LRE, RLE, LRO, RLO, PDF). They still get a level (the one of the
// character before them, or the paragraph's) so that they stay beside their
// neighbours in the visual order; a layout draws them as nothing.
constexpr bool IsRemovedByX9(BidiClass c) noexcept {
    return c == BidiClass::BN || c == BidiClass::LRE || c == BidiClass::RLE || c == BidiClass::LRO ||
           c == BidiClass::RLO || c == BidiClass::PDF;
}

enum class BidiDirection : std::uint8_t {
    Auto,         // P2-P3: the first L, R or AL outside isolates; left to right without one
    LeftToRight,  // paragraph level 0
    RightToLeft,  // paragraph level 1
};

// What ResolveLevels found out about a paragraph.
struct BidiParagraph {
    std::uint8_t level = 0;    // the paragraph embedding level: 0 or 1
    std::uint8_t highest = 0;  // the highest level in it: 0 means every line shows in logical order
    // False when the scratch could not grow, the text is null or longer than
    // 2^31 - 1 characters: every level is then the paragraph level.
    bool complete = false;
};

// Working memory for ResolveLevels, reused from paragraph to paragraph: it
// grows to the longest paragraph resolved and stays (9 bytes per character:
// each character's class as the rules rewrite it, one 32-bit link (the
// matching end of an isolate, later the closing bracket of a pair) and one
// 32-bit slot in the list of isolating run sequences). Move-only.
class BidiScratch {
public:
    BidiScratch() noexcept = default;
    // Room for paragraphs of count characters, so that resolving them does
    // not allocate; false when the memory is not there.
    bool Reserve(std::size_t count) noexcept;
    std::size_t Capacity() const noexcept { return capacity_; }

private:
    friend class BidiResolver;
    std::unique_ptr<std::uint32_t[]> words_;  // the links, then the sequence slots
    std::unique_ptr<BidiClass[]> types_;
    std::size_t capacity_ = 0;
};

// Rules P2-P3, X1-X10, W1-W7, N0-N2 and I1-I2: the embedding level of each
// of the count code points of one paragraph, written to levels[0, count).
// A paragraph separator inside the text ends the embeddings and isolates
// begun before it (X8) but does not start a paragraph of its own: split the
// text at paragraph separators first. The levels are the paragraph's; the
// levels a line shows come from OrderLine.
BidiParagraph ResolveLevels(const char32_t* text, std::size_t count, BidiDirection direction,
                            std::uint8_t* levels, BidiScratch& scratch) noexcept;

// The same for a sequence of classes rather than code points, as Unicode's
// BidiTest.txt gives them: nothing in it is a paired bracket. A value past
// PDI counts as ON.
BidiParagraph ResolveLevelsOfClasses(const BidiClass* classes, std::size_t count, BidiDirection direction,
                                     std::uint8_t* levels, BidiScratch& scratch) noexcept;

// One line [from, to) of a resolved paragraph (lines come in logical order).
// L1: lineLevels[0, to - from) receive the line's levels, those of
// separators (S, B) and of the whitespace, isolate controls and X9-removed
// characters before them or at the line's end reset to paragraphLevel;
// lineLevels may be levels + from. L2: visualToLogical[0, to - from)
// receive the paragraph index of the character shown at each position from
// the left. Neither allocates.
void OrderLine(const char32_t* text, const std::uint8_t* levels, std::size_t from, std::size_t to,
               std::uint8_t paragraphLevel, std::uint8_t* lineLevels, std::uint32_t* visualToLogical) noexcept;
void OrderLineOfClasses(const BidiClass* classes, const std::uint8_t* levels, std::size_t from, std::size_t to,
                        std::uint8_t paragraphLevel, std::uint8_t* lineLevels,
                        std::uint32_t* visualToLogical) noexcept;

}  // namespace sprite_font_detail
