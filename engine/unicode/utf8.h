// The engine's one UTF-8 decoder: every walk, the bidirectional and
// grapheme readers and the code-page conversion read text through it, so
// they agree on where each character starts and which bytes are malformed.
#pragma once

#include <cstdint>

namespace sprite_font_detail {

// Decodes one UTF-8 character at p (not at its end or a 0 byte): the code
// point and its length, or 0xFFFFFFFF for a malformed sequence (an overlong
// form, a surrogate, a value past U+10FFFF, a cut sequence), whose length is
// then the bytes to skip (at least 1, never past a 0 byte or end).
struct Decoded {
    char32_t c;
    std::uint8_t bytes;
};
inline constexpr char32_t kMalformed = 0xFFFFFFFF;

inline Decoded DecodeUtf8(const unsigned char* p, const unsigned char* end) noexcept {
    const unsigned char lead = p[0];
    if (lead < 0x80) return {lead, 1};
    int extra;
    char32_t c;
    char32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) extra = 1, c = lead & 0x1Fu, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) extra = 2, c = lead & 0x0Fu, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) extra = 3, c = lead & 0x07u, least = 0x10000;
    else return {kMalformed, 1};
    for (int k = 1; k <= extra; ++k) {
        if (p + k == end || (p[k] & 0xC0) != 0x80) return {kMalformed, static_cast<std::uint8_t>(k)};
        c = c << 6 | (p[k] & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {kMalformed, static_cast<std::uint8_t>(extra + 1)};
    return {c, static_cast<std::uint8_t>(extra + 1)};
}

}  // namespace sprite_font_detail
