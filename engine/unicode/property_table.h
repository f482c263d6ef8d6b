// The one layout of the generated Unicode property tables (line breaking,
// bidirectional classes, grapheme classes, scripts, Arabic joining) and
// their one lookup. A table maps every code point to a small value (a class
// and flags) in four stages: the code point's top bits pick a row of the
// upper index, its next bits an entry there, which picks a row of the lower
// index, whose entry picks a leaf: a run of 2^leafBits values. Equal rows
// and leaves are stored once, so the planes nothing is assigned in, the
// ideographs and the long runs of one class cost a few bytes. A lookup is
// four loads and no branch but the range check; values of four bits or less
// are packed two to a byte.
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
    static constexpr unsigned kTopShift = S.leafBits + S.lowerBits + S.upperBits;
    static_assert(kTopShift <= 16, "the top index must reach every plane");

    PropertyIndex<S.topBytes> top[(kLastCodePoint >> kTopShift) + 1];
    PropertyIndex<S.upperBytes> upper[S.upperCount];  // rows of 2^upperBits
    PropertyIndex<S.lowerBytes> lower[S.lowerCount];  // rows of 2^lowerBits
    std::uint8_t leaves[S.leafBytes];
};

// Whether every index entry of table points inside the stage below it, so
// that no code point's lookup reads outside the table; each property's
// source asserts it of its table at compile time.
template <PropertyTableShape S>
constexpr bool PropertyTableIsSound(const PropertyTable<S>& table) noexcept {
    const std::size_t upperRows = S.upperCount >> S.upperBits, lowerRows = S.lowerCount >> S.lowerBits;
    const std::size_t leaves = S.leafBytes * 8 / S.valueBits >> S.leafBits;
    if (upperRows << S.upperBits != S.upperCount || lowerRows << S.lowerBits != S.lowerCount ||
        (leaves << S.leafBits) * S.valueBits != S.leafBytes * 8)
        return false;
    for (const auto e : table.top)
        if (e >= upperRows) return false;
    for (const auto e : table.upper)
        if (e >= lowerRows) return false;
    for (const auto e : table.lower)
        if (e >= leaves) return false;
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
        table.upper[upper << S.upperBits | (v >> (S.leafBits + S.lowerBits) & mask(S.upperBits))];
    const std::uint32_t leaf = table.lower[lower << S.lowerBits | (v >> S.leafBits & mask(S.lowerBits))];
    const std::uint32_t at = leaf << S.leafBits | (v & mask(S.leafBits));
    if constexpr (S.valueBits == 4)
        return static_cast<std::uint8_t>(table.leaves[at >> 1] >> ((at & 1u) << 2) & 0x0Fu);
    else
        return table.leaves[at];
}

}  // namespace sprite_font_detail
