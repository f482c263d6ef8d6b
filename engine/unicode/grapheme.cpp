// The class lookup and the UTF-8 walk of the grapheme clusters. The rules
// themselves are the breaker's, in grapheme.h, so that a walk inlines them.
#include "grapheme.h"

#include <cstdint>

#include "property_table.h"
#include "walk.h"

namespace sprite_font_detail {

namespace {

#include "grapheme_table.inc"

// The rules in grapheme.h are Unicode 15.0's; a table from other data needs
// them checked against its GraphemeBreakTest.txt first (GB9c, of 15.1, is
// already here, from 15.0's Indic syllabic categories).
static_assert(kGraphemeUnicodeMajor == 15, "the grapheme cluster rules are Unicode 15's");
static_assert(PropertyTableIsSound(kGraphemeTable));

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
    const std::uint8_t c = PropertyOf(kGraphemeTable, cp);
    return c < kGraphemeClassCount ? static_cast<GraphemeClass>(c) : GraphemeClass::Other;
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
