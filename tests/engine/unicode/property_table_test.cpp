// The one lookup of the Unicode property tables on small tables made by
// hand (both value widths, the planes' ends, past U+10FFFF), the soundness
// check that guards every committed table, and the generator's reader of
// Unicode's data files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "property_table.h"
#include "ucd.h"

namespace {

using sprite_font_detail::PropertyOf;
using sprite_font_detail::PropertyTable;
using sprite_font_detail::PropertyTableIsSound;
using sprite_font_detail::PropertyTableShape;

// Leaves of 256 values, rows of 16: three of each. Upper row 0 serves plane
// 0, whose block 1 (U+1000-U+1FFF) is lower row 1, whose leaf 2
// (U+1200-U+12FF) is leaf 1; upper row 2 serves plane 16, whose last leaf is
// leaf 2; everything else is leaf 0. The lower index points at values one
// by one (step 0), so U+1300-U+13FF starts one value into leaf 1 and ends on
// leaf 2's first: a leaf across two others.
template <unsigned ValueBits>
constexpr auto HandTable() {
    constexpr std::size_t leafValues = 3 * 256;
    constexpr PropertyTableShape shape{ValueBits, 8, 4, 4, 0, 4, 4, 2, 1, 1, leafValues * ValueBits / 8, 48, 48};
    PropertyTable<shape> t{};
    t.top[0] = 0;
    for (int plane = 1; plane < 16; ++plane) t.top[plane] = 1;
    t.top[16] = 2;
    t.upper[1] = 1;            // U+1000: lower row 1
    t.upper[2 * 16 + 15] = 2;  // U+10F000: lower row 2
    t.lower[1 * 16 + 2] = 256;  // U+1200: leaf 1
    t.lower[1 * 16 + 3] = 257;  // U+1300: leaf 1 from its second value on
    t.lower[2 * 16 + 15] = 512; // U+10FF00: leaf 2
    auto put = [&](std::size_t at, unsigned value) {
        if constexpr (ValueBits == 4)
            t.leaves[at / 2] = static_cast<std::uint8_t>(t.leaves[at / 2] | value << (at % 2 * 4));
        else
            t.leaves[at] = static_cast<std::uint8_t>(value);
    };
    for (unsigned i = 0; i < 256; ++i) put(256 + i, ValueBits == 4 ? i & 15u : i);
    for (unsigned i = 0; i < 256; ++i) put(512 + i, ValueBits == 4 ? 0xFu : 0xABu);
    return t;
}

template <unsigned ValueBits>
unsigned Truth(std::uint32_t cp) {
    if (cp >= 0x1200 && cp <= 0x12FF) return ValueBits == 4 ? cp & 15u : cp & 0xFFu;
    if (cp >= 0x1300 && cp <= 0x13FE) return ValueBits == 4 ? (cp + 1) & 15u : (cp + 1) & 0xFFu;
    if (cp == 0x13FF) return ValueBits == 4 ? 0xFu : 0xABu;
    if (cp >= 0x10FF00 && cp <= 0x10FFFF) return ValueBits == 4 ? 0xFu : 0xABu;
    return 0;
}

template <unsigned ValueBits>
void ExpectEveryCodePoint() {
    static constexpr auto table = HandTable<ValueBits>();
    static_assert(PropertyTableIsSound(table));
    int wrong = 0;
    for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp)
        if (PropertyOf(table, cp) != Truth<ValueBits>(cp) && ++wrong <= 10)
            ADD_FAILURE() << ValueBits << "-bit values: U+" << std::hex << cp;
    EXPECT_EQ(wrong, 0);
    for (const std::uint32_t past : {0x110000u, 0x10FFFFu + 0x100u, 0x7FFFFFFFu, 0xFFFFFFFFu})
        EXPECT_EQ(PropertyOf(table, static_cast<char32_t>(past)), 0) << std::hex << past;
}

TEST(PropertyTableTest, LooksUpEveryCodePoint) {
    ExpectEveryCodePoint<4>();  // two values to a byte: both halves
    ExpectEveryCodePoint<8>();
}

TEST(PropertyTableTest, SoundnessCatchesAnIndexPastItsStage) {
    constexpr auto sound = HandTable<4>();
    static_assert(PropertyTableIsSound(sound));
    auto top = sound;
    top.top[16] = 3;  // three upper rows
    auto upper = sound;
    upper.upper[47] = 3;  // three lower rows
    auto lower = sound;
    lower.lower[0] = 3 * 256 - 255;  // one value short of a whole leaf
    EXPECT_FALSE(PropertyTableIsSound(top));
    EXPECT_FALSE(PropertyTableIsSound(upper));
    EXPECT_FALSE(PropertyTableIsSound(lower));
    lower.lower[0] = 3 * 256 - 256;  // the last whole leaf
    EXPECT_TRUE(PropertyTableIsSound(lower));
    // A stage shorter than one row is refused whatever points into it.
    constexpr PropertyTableShape ragged{8, 8, 4, 4, 8, 4, 4, 1, 1, 1, 768, 15, 48};
    EXPECT_FALSE(PropertyTableIsSound(PropertyTable<ragged>{}));
}

// The reader: data lines, @missing defaults in the file's order, ranges
// UnicodeData.txt splits over two lines, and the line a fault is on.
TEST(UnicodeDataReaderTest, LinesDefaultsRangesAndFaults) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() /
                         ("ucd_reader_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
    write("Prop.txt",
          "# Prop-15.0.0.txt\n"
          "# @missing: 0000..10FFFF; XX\n"
          "# @missing: 0590..05FF; R\n"
          "\n"
          "0041..005A ; AL # capitals\n"
          "00DF;AL\n");
    write("Bad.txt", "0041;AL\n110000;AL\n");
    write("UnicodeData.txt",
          "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n"
          "AC00;<Hangul Syllable, First>;Lo;0;L;;;;;N;;;;;\n"
          "D7A3;<Hangul Syllable, Last>;Lo;0;L;;;;;N;;;;;\n");

    using unicode_tables::ReadMissing;
    using unicode_tables::ReadRanges;
    std::string error;
    std::vector<std::string> seen;
    auto note = [&](std::uint32_t first, std::uint32_t last, const std::string& value) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%X..%X=%s", first, last, value.c_str());
        seen.push_back(buffer);
        return true;
    };
    EXPECT_TRUE(ReadMissing((dir / "Prop.txt").string(), error, note)) << error;
    EXPECT_TRUE(ReadRanges((dir / "Prop.txt").string(), error, note)) << error;
    EXPECT_EQ(seen, (std::vector<std::string>{"0..10FFFF=XX", "590..5FF=R", "41..5A=AL", "DF..DF=AL"}));
    EXPECT_EQ(unicode_tables::VersionOf((dir / "Prop.txt").string()), "15.0.0");
    EXPECT_EQ(unicode_tables::Major("15.0.0"), 15);
    EXPECT_EQ(unicode_tables::Major("unknown"), 0);
    EXPECT_EQ(unicode_tables::Major("99999999999.0"), 9999);  // a damaged header never overflows

    error.clear();
    EXPECT_FALSE(ReadRanges((dir / "Bad.txt").string(), error, note));
    EXPECT_NE(error.find("Bad.txt:2"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(ReadRanges((dir / "Absent.txt").string(), error, note));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;

    seen.clear();
    error.clear();
    EXPECT_TRUE(unicode_tables::ReadUnicodeData(
        dir.string(), error, [&](std::uint32_t first, std::uint32_t last, const std::vector<std::string>& f) {
            return note(first, last, f[2]);
        }))
        << error;
    EXPECT_EQ(seen, (std::vector<std::string>{"41..41=Lu", "AC00..D7A3=Lo"}));
    fs::remove_all(dir);
}

}  // namespace
