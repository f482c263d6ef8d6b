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
static_assert(kGraphemeRuns[0] >> kGraphemeRunClassBits == 0, "the first run starts at U+0000");
static_assert(sizeof kGraphemePages / sizeof kGraphemePages[0] == kGraphemePageCount + 1);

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
    // The last run that starts at or before v, among those of its page
    // (from the one its first code point is in to the one the next page's
    // is in), halving without branches.
    constexpr std::size_t kRuns = sizeof kGraphemeRuns / sizeof kGraphemeRuns[0];
    const std::uint32_t page = v >> kGraphemePageBits;
    const std::size_t first = kGraphemePages[page < kGraphemePageCount ? page : kGraphemePageCount];
    std::size_t n = page < kGraphemePageCount ? kGraphemePages[page + 1] - first + 1 : kRuns - first;
    const std::uint32_t key = v << kGraphemeRunClassBits | ((1u << kGraphemeRunClassBits) - 1);
    const std::uint32_t* base = kGraphemeRuns + first;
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
    GraphemeBreaker breaker;
    Decoded d = CharacterAt(p, end);
    breaker.Next(d.c);
    p += d.bytes;
    while (p != end) {
        d = CharacterAt(p, end);
        if (breaker.Next(d.c)) break;
        p += d.bytes;
    }
    return static_cast<std::size_t>(p - begin);
}

}  // namespace sprite_font_detail
