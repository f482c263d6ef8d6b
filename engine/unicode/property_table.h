// The one layout of the generated Unicode property tables (line breaking,
// bidirectional classes, grapheme classes, scripts, Arabic joining) and
// their one lookup. A table maps every code point to a small value (a class
// and flags) in four stages: the code point's top bits pick a row of the
// upper index, its next bits an entry there, which picks a row of the lower
// index, whose entry picks a leaf: a run of 2^leafBits values. Equal rows
// and leaves are stored once, so the planes nothing is assigned in, the
// ideographs and the long runs of one class cost a few bytes; a row or leaf
// may also start inside another (an entry e points 2^step * e into the stage
// below, step at most the row's bits), where one's end is the next
// one's start. A lookup is four loads and no branch but the range check;
// values of four bits or less are packed two to a byte.
//
// tools/unicode_tables writes each table (engine/unicode/*_table.inc) and
// picks the stage sizes that make it smallest; nothing here depends on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace sprite_font_detail {

// A table's stage sizes and index widths, which the generator picks.
struct PropertyTableShape {
    unsigned valueBits;  // 4 (two values to a byte) or 8
    unsigned leafBits;   // a leaf holds 2^leafBits values
    unsigned lowerBits;  // a row of the lower index holds 2^lowerBits leaves
    unsigned upperBits;  // a row of the upper index holds 2^upperBits lower rows
    // An entry e of the index above a stage points at e << step in it.
    unsigned leafStep, lowerStep, upperStep;
    unsigned lowerBytes, upperBytes, topBytes;  // 1 or 2: the width of each index's entries
    std::size_t leafBytes, lowerCount, upperCount;
};

template <unsigned Bytes>
using PropertyIndex = std::conditional_t<Bytes == 1, std::uint8_t, std::uint16_t>;

inline constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

template <PropertyTableShape S>
struct PropertyTable {
    static_assert(S.valueBits == 4 || S.valueBits == 8);
    static_assert(S.leafBits >= 1 && S.lowerBits >= 1 && S.upperBits >= 1);
    static_assert(S.leafStep <= S.leafBits && S.lowerStep <= S.lowerBits && S.upperStep <= S.upperBits);
    static constexpr unsigned kTopShift = S.leafBits + S.lowerBits + S.upperBits;
    static_assert(kTopShift <= 16, "the top index must reach every plane");

    PropertyIndex<S.topBytes> top[(kLastCodePoint >> kTopShift) + 1];
    PropertyIndex<S.upperBytes> upper[S.upperCount];  // rows of 2^upperBits, perhaps overlapping
    PropertyIndex<S.lowerBytes> lower[S.lowerCount];  // rows of 2^lowerBits, perhaps overlapping
    std::uint8_t leaves[S.leafBytes];
};

// Whether every index entry of table points inside the stage below it, so
// that no code point's lookup reads outside the table; each property's
// source asserts it of its table at compile time.
template <PropertyTableShape S>
constexpr bool PropertyTableIsSound(const PropertyTable<S>& table) noexcept {
    // Whether a row of 2^bits starting at e << step ends inside count.
    constexpr auto inside = [](std::size_t e, unsigned step, unsigned bits, std::size_t count) {
        return (e << step) + (std::size_t{1} << bits) <= count;
    };
    for (const auto e : table.top)
        if (!inside(e, S.upperStep, S.upperBits, S.upperCount)) return false;
    for (const auto e : table.upper)
        if (!inside(e, S.lowerStep, S.lowerBits, S.lowerCount)) return false;
    for (const auto e : table.lower)
        if (!inside(e, S.leafStep, S.leafBits, S.leafBytes * 8 / S.valueBits)) return false;
    return true;
}

// The value of cp in table; 0 past U+10FFFF (every property's default:
// XX, L, Other, Unknown, U).
template <PropertyTableShape S>
constexpr std::uint8_t PropertyOf(const PropertyTable<S>& table, char32_t cp) noexcept {
    const auto v = static_cast<std::uint32_t>(cp);
    if (v > kLastCodePoint) return 0;
    constexpr auto mask = [](unsigned bits) { return (std::uint32_t{1} << bits) - 1; };
    const std::uint32_t upper = table.top[v >> PropertyTable<S>::kTopShift];
    const std::uint32_t lower =
        table.upper[(upper << S.upperStep) + (v >> (S.leafBits + S.lowerBits) & mask(S.upperBits))];
    const std::uint32_t leaf = table.lower[(lower << S.lowerStep) + (v >> S.leafBits & mask(S.lowerBits))];
    const std::uint32_t at = (leaf << S.leafStep) + (v & mask(S.leafBits));
    if constexpr (S.valueBits == 4)
        return static_cast<std::uint8_t>(table.leaves[at >> 1] >> ((at & 1u) << 2) & 0x0Fu);
    else
        return table.leaves[at];
}

}  // namespace sprite_font_detail
