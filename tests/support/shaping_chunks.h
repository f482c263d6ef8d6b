// The chunks that make a packed font one a shaper takes, for tests with a
// fake shaper: glyphs by index and the face's hhea and hmtx.
#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

inline void Be16(std::vector<unsigned char>* out, std::uint32_t v) {
    out->push_back(static_cast<unsigned char>(v >> 8));
    out->push_back(static_cast<unsigned char>(v));
}
inline void Le32(std::vector<unsigned char>* out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<unsigned char>(v >> shift));
}

// Glyph indices of the font the fake shaper shapes for: one per letter,
// and 40 (40 pixels wide) for a ligature of two.
constexpr std::uint32_t kLigature = 40;
inline std::uint32_t IndexOf(char32_t c) {
    switch (c) {
        case U'\u0644': return 21;
        case U'\u0627': return 22;
        case U'\u0915': return 23;
        case U'\u0916': return 24;
        default: return 25;
    }
}

// The chunks that let a font be shaped: its glyphs by index (GIDX), and
// the face's hhea and hmtx (LAYT), from which pixels per face unit come.
inline std::vector<unsigned char> ShapingChunks(std::vector<unsigned char>* layt) {
    std::vector<unsigned char> gidx;
    Le32(&gidx, 64);
    const char32_t letters[] = {U'\u0627', U'\u0628', U'\u0644', U'\u0915', U'\u0916'};  // in order
    Le32(&gidx, 5);
    for (char32_t c : letters) Le32(&gidx, c), Le32(&gidx, IndexOf(c));
    Le32(&gidx, 1);  // the ligature, 40 wide
    Le32(&gidx, kLigature);
    gidx.push_back(0);
    for (std::int16_t v : {std::int16_t{-2}, std::int16_t{-2}, std::int16_t{40}, std::int16_t{44}, std::int16_t{64},
                           std::int16_t{0}, std::int16_t{40}, std::int16_t{40}})
        gidx.push_back(static_cast<unsigned char>(v & 0xFF)), gidx.push_back(static_cast<unsigned char>(v >> 8 & 0xFF));
    std::vector<unsigned char> hhea(36, 0), hmtx;
    hhea[34] = 0;
    hhea[35] = kLigature + 1;
    for (std::uint32_t i = 0; i <= kLigature; ++i) Be16(&hmtx, i == kLigature ? 40 : (i >= 21 && i <= 25 ? 20 : 0)), Be16(&hmtx, 0);
    layt->clear();
    Le32(layt, 2);
    std::uint32_t at = 4 + 2 * 12;
    for (const auto* t : {&hhea, &hmtx}) {
        const char* tag = t == &hhea ? "hhea" : "hmtx";
        layt->insert(layt->end(), tag, tag + 4);
        Le32(layt, at);
        Le32(layt, static_cast<std::uint32_t>(t->size()));
        at += static_cast<std::uint32_t>(t->size());
    }
    layt->insert(layt->end(), hhea.begin(), hhea.end());
    layt->insert(layt->end(), hmtx.begin(), hmtx.end());
    return gidx;
}

}  // namespace test_support
