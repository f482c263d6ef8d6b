// The class lookup and the UTF-8 walk of the grapheme clusters. The rules
// themselves are the breaker's, in grapheme.h, so that a walk inlines them.
#include "grapheme.h"

#include <cstdint>

#include "walk.h"

namespace sprite_font_detail {

namespace {

#include "grapheme_table.inc"

// The rules in grapheme.h are Unicode 15.0's; a table from other data needs
// them checked against its GraphemeBreakTest.txt first (15.1 adds GB9c).
static_assert(kGraphemeUnicodeMajor == 15, "the grapheme cluster rules are Unicode 15's");
static_assert(kGraphemeBlocks[0] == 0 && kGraphemeRuns[0] >> kGraphemeRunClassBits == 0,
              "the first run starts at U+0000");
static_assert(sizeof kGraphemeBlocks / sizeof kGraphemeBlocks[0] == (0x10FFFF >> kGraphemeBlockBits) + 2);

constexpr char32_t kReplacement = 0xFFFD;

// One character of the text at p (p != end), as the layout's walk reads it.
inline Decoded CharacterAt(const unsigned char* p, const unsigned char* end) noexcept {
    if (*p < 0x80) return {*p, 1};
    Decoded d = DecodeUtf8(p, end);
    if (d.c == kMalformed) d.c = kReplacement;
    return d;
}

}  // namespace

GraphemeClass TableGraphemeClass(char32_t cp) noexcept {
    const auto v = static_cast<std::uint32_t>(cp);
    if (v > 0x10FFFF) return GraphemeClass::Other;
    // Of the runs that start inside v's block, the last that starts at or
    // before v; without one, the run before them, which the block's first
    // code point is in (in block 0 that is the first run, starting at 0).
    // Halving without branches never compares that run, whose start is in
    // an earlier block.
    const std::uint32_t block = v >> kGraphemeBlockBits;
    std::size_t first = kGraphemeBlocks[block];
    first -= first != 0 ? 1 : 0;
    std::size_t n = kGraphemeBlocks[block + 1] - first;
    const auto key = static_cast<std::uint16_t>((v & ((1u << kGraphemeBlockBits) - 1)) << kGraphemeRunClassBits |
                                                ((1u << kGraphemeRunClassBits) - 1));
    const std::uint16_t* base = kGraphemeRuns + first;
    while (n > 1) {
        const std::size_t half = n / 2;
        base = base[half] <= key ? base + half : base;
        n -= half;
    }
    auto c = static_cast<GraphemeClass>(*base & ((1u << kGraphemeRunClassBits) - 1));
    if (c == GraphemeClass::LV && (v - kGraphemeHangulFirst) % kGraphemeHangulTrailing != 0) c = GraphemeClass::LVT;
    return c;
}

std::size_t NextGraphemeBoundary(const char* text, std::size_t length, std::size_t at) noexcept {
    if (text == nullptr || at >= length) return length;
    if (IsAsciiCluster(text, length, at)) return at + 1;
    const auto* const begin = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = begin + length;
    const unsigned char* p = begin + at;
    // The breaker reports no boundary before the first character.
    GraphemeBreaker breaker;
    while (p != end) {
        const Decoded d = CharacterAt(p, end);
        if (breaker.Next(d.c)) break;
        p += d.bytes;
    }
    return static_cast<std::size_t>(p - begin);
}

}  // namespace sprite_font_detail
