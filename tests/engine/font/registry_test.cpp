// The font table, handles and style parameters.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "packed_font_builder.h"

using namespace test_support;

namespace {

class Registry : public ::testing::Test {
protected:
    // Each test starts from a freshly initialised registry, so ids and handles from earlier tests
    // do not carry over.
    void SetUp() override { InitSpriteFonts(); }
    // A one-glyph block ('A'), built once per test and reused by every Load, so a reload of the
    // same id gets identical bytes.
    std::vector<unsigned char> block_ = PackedFontBuilder().Add(CellGlyph('A')).Build();
    // The id is either a small table slot below 65536 or AutoId; the result is the font's handle,
    // or 0 when no font was made.
    FontId Load(FontId id) { return LoadSpriteFont(id, block_.data(), block_.size()); }
};

// Records what GetSpriteFont returns for every small id, so a test can compare the whole table
// before and after a call.
std::vector<SpriteFont*> TableSnapshot() {
    std::vector<SpriteFont*> slots(65536);
    for (FontId id = 0; id < 65536; ++id) slots[id] = GetSpriteFont(id);
    return slots;
}

}  // namespace

TEST_F(Registry, FreshFontHasTheDefaults) {
    const SpriteFont& font = *GetSpriteFont(Load(AutoId));
    EXPECT_EQ(font.StyleTransparency, 255);
    EXPECT_EQ(font.StyleSize, 1.0f);
    for (float v : {font.StyleRotation, font.StyleArc, font.StyleAlignX, font.StyleAlignY, font.StyleMaxLength})
        EXPECT_EQ(std::bit_cast<std::uint32_t>(v), 0u) << v;  // +0.0, not -0.0
}

TEST_F(Registry, SmallIdAndHandleNameTheSameFont) {
    const FontId handle = Load(1);
    // The handle is never itself a small id: at least 65536 even when the font was loaded into
    // slot 1.
    EXPECT_GE(handle, 65536u);
    EXPECT_EQ(GetSpriteFont(1), GetSpriteFont(handle));
    // A handle is the font's own address, cast to FontId.
    EXPECT_EQ(reinterpret_cast<FontId>(GetSpriteFont(handle)), handle);
}

TEST_F(Registry, AutoIdLeavesTheTableAlone) {
    const auto before = TableSnapshot();
    const FontId handle = Load(AutoId);
    EXPECT_NE(GetSpriteFont(handle), nullptr);
    EXPECT_EQ(TableSnapshot(), before);
}

// Reloading slot 7 points the slot at the new font, but the first handle still reaches the first
// font with its changed size.
TEST_F(Registry, ReloadingAnIdKeepsTheEarlierFontUnderItsHandle) {
    const FontId first = Load(7);
    SetSpriteFontStyle(first, StyleSize, 3.0f);
    const FontId second = Load(7);
    EXPECT_NE(first, second);
    EXPECT_EQ(GetSpriteFont(7), GetSpriteFont(second));
    EXPECT_EQ(GetSpriteFont(first)->StyleSize, 3.0f);
    EXPECT_EQ(GetSpriteFont(second)->StyleSize, 1.0f);
}

TEST_F(Registry, IdsThatNameNoFont) {
    EXPECT_EQ(GetSpriteFont(65535), nullptr);  // never loaded in these tests
    EXPECT_EQ(GetSpriteFont(AutoId), nullptr);
    EXPECT_EQ(GetSpriteFont(65536), nullptr);
    // A fixed seed keeps the draws repeatable; OR-ing in 0x10000 puts every value at 65536 or
    // more, past the table.
    std::mt19937_64 random(12345);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(GetSpriteFont(random() | 0x10000), nullptr);
    // A handle one byte off a real one is not a font either.
    EXPECT_EQ(GetSpriteFont(Load(AutoId) + 1), nullptr);
}

TEST_F(Registry, LoadWithAnIdOutsideTheTableMakesNoFont) {
    const auto before = TableSnapshot();
    // Each id is just past the table or just below AutoId; each load returns 0 and no slot
    // changes.
    for (FontId id : {FontId{65536}, FontId{0x12345678}, AutoId - 1}) EXPECT_EQ(Load(id), 0u) << id;
    EXPECT_EQ(TableSnapshot(), before);
}

// The stored integer rounds halves to even (127.5 and 128.5 both give 128), is not clamped to 255
// (300 stays 300), turns NaN into 0, and saturates at the int32 limits.
TEST_F(Registry, TransparencyRoundsHalvesToEvenAndSaturates) {
    const FontId font = Load(AutoId);
    const struct {
        float value;
        std::int32_t stored;
    } cases[] = {{127.5f, 128}, {128.5f, 128}, {254.5f, 254}, {255.5f, 256}, {-0.5f, 0}, {255.4f, 255},
                 {300.0f, 300}, {-3.7f, -4}, {std::nanf(""), 0}, {3e38f, INT32_MAX}, {-3e38f, INT32_MIN}};
    for (const auto& c : cases) {
        EXPECT_EQ(SetSpriteFontStyle(font, StyleTransparency, c.value), 0);
        EXPECT_EQ(GetSpriteFont(font)->StyleTransparency, c.stored) << c.value;
    }
}

TEST_F(Registry, FloatKindsStoreTheValueUnchanged) {
    const FontId font = Load(AutoId);
    SpriteFont& f = *GetSpriteFont(font);
    float* fields[] = {&f.StyleSize, &f.StyleRotation, &f.StyleArc, &f.StyleAlignX, &f.StyleAlignY, &f.StyleMaxLength};
    // The float kinds are consecutive from StyleSize, so kind - 1 indexes fields in the same
    // order.
    for (std::int32_t kind = StyleSize; kind <= StyleMaxLength; ++kind) {
        for (float v : {-12.25f, 0.0f, -0.0f, 1e-45f, 7.5f}) {
            EXPECT_EQ(SetSpriteFontStyle(font, kind, v), 0);
            // Compared bit for bit, so -0.0 and the denormal 1e-45 must survive unchanged.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(*fields[kind - 1]), std::bit_cast<std::uint32_t>(v)) << kind;
        }
    }
}

TEST_F(Registry, UnknownKindsAndFontsChangeNothing) {
    const FontId font = Load(AutoId);
    const SpriteFont before = *GetSpriteFont(font);
    for (std::int32_t kind : {7, -1, 100, INT32_MIN}) EXPECT_EQ(SetSpriteFontStyle(font, kind, 42.0f), 0);
    // memcmp over the whole struct, so any stray write to any byte shows up.
    EXPECT_EQ(std::memcmp(&before, GetSpriteFont(font), sizeof before), 0);
    // An unknown font also returns 0, the same value a successful set returns.
    for (FontId id : {FontId{65535}, AutoId, FontId{0xDEADBEEF0000}}) EXPECT_EQ(SetSpriteFontStyle(id, StyleSize, 2.0f), 0);
}

TEST_F(Registry, StylesBelongToOneFont) {
    const FontId a = Load(AutoId);
    const FontId b = Load(AutoId);
    SetSpriteFontStyle(a, StyleSize, 4.0f);
    EXPECT_EQ(GetSpriteFont(b)->StyleSize, 1.0f);
}

TEST_F(Registry, SecondInitKeepsLoadedFonts) {
    const FontId handle = Load(3);
    InitSpriteFonts();
    EXPECT_EQ(GetSpriteFont(3), GetSpriteFont(handle));
    EXPECT_NE(GetSpriteFont(handle), nullptr);
}

namespace {

// Finds nothing; counts its deletions.
class CountedSource final : public SpriteFontGlyphSource {
public:
    explicit CountedSource(int* deleted) : deleted_(deleted) {}
    // Counts each deletion, so the test can tell when the library has freed a source it was
    // handed.
    ~CountedSource() override { ++*deleted_; }
    const SourceGlyph* Find(char32_t) noexcept override { return nullptr; }
    Placement Place(const GlyphTexels*, bool, GlyphTexels*, const GlyphPage**) noexcept override {
        return Placement::Never;
    }

private:
    int* deleted_;
};

}  // namespace

TEST_F(Registry, ASizeOfASourcesFontTakesNoSlotAndOwnsItsSource) {
    int deleted = 0;
    GlyphSourceFont desc{};
    desc.metrics.lineHeight = 10;
    desc.metrics.baseline = 8;
    desc.maxPages = 1;
    // The source is handed over with new; from here the count of deletions tracks who freed it.
    const FontId base = LoadSpriteFontSource(AutoId, new CountedSource(&deleted), desc);
    ASSERT_NE(base, 0u);
    GlyphSourceFont unsound = desc;
    unsound.metrics.lineHeight = 0;
    // No size of a baked font, of no font, or of an unsound description; the source goes each time.
    EXPECT_EQ(MakeSpriteFontSize(Load(AutoId), new CountedSource(&deleted), desc), nullptr);
    EXPECT_EQ(MakeSpriteFontSize(0x7FF0, new CountedSource(&deleted), desc), nullptr);
    EXPECT_EQ(MakeSpriteFontSize(base, new CountedSource(&deleted), unsound), nullptr);
    // Each refused size still deleted the source it was given: three refusals, three deletions.
    EXPECT_EQ(deleted, 3);
    const auto before = TableSnapshot();
    const SpriteFont* size = MakeSpriteFontSize(base, new CountedSource(&deleted), desc);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(TableSnapshot(), before);
    // A size takes no table slot, and its address does not work as a handle either.
    EXPECT_EQ(GetSpriteFont(reinterpret_cast<FontId>(size)), nullptr);  // no handle either
    FreeSpriteFontSize(GetSpriteFont(base));  // a loaded font is no size: left alone
    EXPECT_NE(GetSpriteFont(base), nullptr);
    // Freeing a loaded font as if it were a size deletes no source.
    EXPECT_EQ(deleted, 3);
    FreeSpriteFontSize(size);
    EXPECT_EQ(deleted, 4);
    // Unloading the base deletes its own source, the fifth deletion.
    UnloadSpriteFont(base);
    EXPECT_EQ(deleted, 5);
}
