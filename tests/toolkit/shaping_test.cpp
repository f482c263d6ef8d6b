// Fonts baked for shaping: the glyphs the characters shape to (positional
// forms, ligatures, conjuncts, the reph, Thai's shifted marks) are in the font by glyph index, and
// the layout tables stored in it shape text to the same glyphs as the face
// itself does, with no face file beside the font.
#include <gtest/gtest.h>

#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "code_page_names.h"
#include "face_shaping.h"
#include "file_io.h"
#include "truetype.h"
#include <spritefont/sprite_font.h>

namespace {

using font_maker::FieldKind;
using font_maker::Packing;

const char kNoto[] = "/usr/share/fonts/truetype/noto/";

struct Shaped {
    std::vector<std::uint32_t> glyphs;
    bool operator==(const Shaped&) const = default;
};

Shaped Shape(hb_face_t* face, const std::string& text) {
    hb_font_t* font = hb_font_create(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.c_str(), -1, 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    Shaped shaped;
    for (unsigned i = 0; i < count; ++i) shaped.glyphs.push_back(info[i].codepoint);
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    return shaped;
}

// A face made of nothing but the font's layout-tables chunk.
hb_blob_t* TableOf(hb_face_t*, hb_tag_t tag, void* user) {
    const auto* tables = static_cast<const std::vector<sftools::FontChunks::LayoutTableBytes>*>(user);
    for (const auto& t : *tables)
        if (t.tag == tag)
            return hb_blob_create(reinterpret_cast<const char*>(t.bytes.data()), static_cast<unsigned>(t.bytes.size()),
                                  HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    return nullptr;
}

struct Script {
    const char* face;
    std::string characters;           // the characters baked
    std::vector<std::string> texts;   // shaped alike by the face and by the font
    std::vector<std::string> closure; // texts shaping to glyphs no character maps to
};

class ShapingFonts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!font_maker::ShapingAvailable()) GTEST_SKIP() << "this build has no HarfBuzz subsetter";
    }
};

TEST_F(ShapingFonts, BakedFontsShapeLikeTheirFaces) {
    const Script scripts[] = {
        // Beh thrice gives its initial, medial and final forms; lam alef its ligature.
        {"NotoSansArabic-Regular.ttf", "مرحبا ببب لا", {"مرحبا", "ببب", "لا", "بلا"}, {"ببب", "لا"}},
        // Kssa is one conjunct glyph; ra virama before a consonant is the reph.
        {"NotoSansDevanagari-Regular.ttf", "क्षत्रिय र्क", {"क्षत्रिय", "र्क", "क्ष"}, {"क्ष", "र्क"}},
        // Points placed by GPOS on the letters' own glyphs.
        {"NotoSansHebrew-Regular.ttf", "שָׁלוֹם בְּ", {"שָׁלוֹם", "בְּ"}, {}},
        // A tone mark over a tall consonant's vowel takes a shifted form; sara am is split into two glyphs.
        {"NotoSansThai-Regular.ttf", "ปี่ที่สวัสดีน้ำ", {"ปี่", "ที่", "สวัสดี", "น้ำ"}, {"ปี่"}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.face);
        const std::string path = std::string(kNoto) + script.face;
        if (!std::filesystem::exists(path)) {
            std::printf("skipped: %s is not installed (fonts-noto-core)\n", path.c_str());
            continue;
        }
        std::vector<std::uint8_t> face;
        std::string why;
        ASSERT_TRUE(sftools::ReadFile(path, &face, &why)) << why;
        const auto characters = sftools::Utf8Characters(script.characters, &why);
        ASSERT_TRUE(characters) << why;
        hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face.data()), static_cast<unsigned>(face.size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* original = hb_face_create(blob, 0);
        // What the characters' own glyphs are, to tell the closure from them.
        std::set<std::uint32_t> mapped;
        for (std::uint32_t c : *characters) {
            hb_codepoint_t g = 0;
            hb_font_t* font = hb_font_create(original);
            if (hb_font_get_nominal_glyph(font, c, &g)) mapped.insert(g);
            hb_font_destroy(font);
        }
        for (FieldKind kind : {FieldKind::None, FieldKind::Sdf, FieldKind::Msdf}) {
            SCOPED_TRACE(static_cast<int>(kind));
            font_maker::Style style;
            style.pixelSize = 16;
            font_maker::FieldOptions field;
            field.kind = kind;
            std::vector<std::uint8_t> block;
            std::vector<std::string> notes;
            std::pair<std::size_t, std::size_t> sizes{};
            const auto status = font_maker::MakeFaceBlock(face, style, CodePageWindows1252, false, field, Packing::Tight,
                                                          &block, &notes, *characters, 0, {},
                                                          sftools::Compression::Default(), true, &sizes);
            ASSERT_TRUE(status.ok()) << status.message;
            EXPECT_GT(sizes.first, sizes.second);
            const auto font = sftools::UnpackFont(block);
            ASSERT_TRUE(font);
            EXPECT_EQ(font->chunkFault, sprite_font_format::Fault::None);
            EXPECT_EQ(font->chunks.metrics->fieldKind, static_cast<std::uint8_t>(kind));
            ASSERT_NE(font->chunks.faceGlyphs, 0u);
            std::set<std::uint32_t> indexOnly, linked;
            for (const auto& g : font->chunks.indexGlyphs) indexOnly.insert(g.glyphIndex);
            for (const auto& l : font->chunks.glyphLinks) linked.insert(l.glyphIndex);
            for (std::uint32_t c : *characters) {
                const bool found = std::any_of(font->chunks.glyphLinks.begin(), font->chunks.glyphLinks.end(),
                                               [c](const auto& l) { return l.codePoint == c; });
                EXPECT_TRUE(c == ' ' || found) << "U+" << std::hex << c << " has no glyph index";
            }

            // The font's own tables, as a shaper would take them, and the face.
            hb_face_t* baked = hb_face_create_for_tables(TableOf, const_cast<std::vector<sftools::FontChunks::LayoutTableBytes>*>(&font->chunks.layoutTables), nullptr);
            EXPECT_EQ(hb_face_get_glyph_count(baked), font->chunks.faceGlyphs);
            for (const std::string& text : script.texts) {
                SCOPED_TRACE(text);
                const Shaped expected = Shape(original, text);
                const Shaped got = Shape(baked, text);
                EXPECT_EQ(got.glyphs, expected.glyphs);
                // Every glyph shaped is in the font, by character or by index.
                for (std::uint32_t g : got.glyphs) EXPECT_TRUE(indexOnly.count(g) + linked.count(g) != 0) << g;
            }
            // The closure: glyphs no character maps to, stored by index alone.
            for (const std::string& text : script.closure) {
                SCOPED_TRACE(text);
                std::size_t unmapped = 0;
                for (std::uint32_t g : Shape(original, text).glyphs) {
                    if (mapped.count(g) != 0) continue;
                    ++unmapped;
                    EXPECT_EQ(indexOnly.count(g), 1u) << "glyph " << g;
                }
                EXPECT_GT(unmapped, 0u) << "the text shapes to the characters' own glyphs only";
            }
            hb_face_destroy(baked);

            // The engine loads it whole and finds the glyphs by index.
            SpriteFontLoadReport report;
            InitSpriteFonts();
            const FontId id = LoadSpriteFontChecked(AutoId, block.data(), block.size(), &report);
            EXPECT_NE(id, 0u) << report.message;
            UnloadSpriteFont(id);
        }
        hb_face_destroy(original);
        hb_blob_destroy(blob);
    }
}

// Without being asked, the maker writes neither chunk: fonts stay as before.
TEST_F(ShapingFonts, NothingForShapingUnlessAsked) {
    const std::string path = std::string(kNoto) + "NotoSansHebrew-Regular.ttf";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed (fonts-noto-core)";
    std::vector<std::uint8_t> face;
    std::string why;
    ASSERT_TRUE(sftools::ReadFile(path, &face, &why)) << why;
    const std::vector<std::uint32_t> characters = {0x05D0, 0x05D1, 0x05B8};
    font_maker::Style style;
    style.pixelSize = 12;
    std::vector<std::uint8_t> plain, shaped;
    std::vector<std::string> notes;
    ASSERT_TRUE(font_maker::MakeFaceBlock(face, style, CodePageWindows1252, true, {}, Packing::Tight, &plain, &notes,
                                          characters).ok());
    ASSERT_TRUE(font_maker::MakeFaceBlock(face, style, CodePageWindows1252, true, {}, Packing::Tight, &shaped, &notes,
                                          characters, 0, {}, sftools::Compression::Default(), true).ok());
    const auto a = sftools::UnpackFont(plain), b = sftools::UnpackFont(shaped);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->chunks.faceGlyphs, 0u);
    EXPECT_TRUE(a->chunks.layoutTables.empty());
    EXPECT_NE(b->chunks.faceGlyphs, 0u);
    EXPECT_FALSE(b->chunks.layoutTables.empty());
    // The characters are the same either way.
    ASSERT_EQ(a->chunks.glyphs.size(), b->chunks.glyphs.size());
    for (std::size_t i = 0; i < a->chunks.glyphs.size(); ++i)
        EXPECT_EQ(a->chunks.glyphs[i].codePoint, b->chunks.glyphs[i].codePoint);
}


// The face's .notdef is glyph index 0: it is the font's missing glyph (or
// nothing, when left out), never one of the glyphs by index, with fields too.
TEST_F(ShapingFonts, NotdefIsOnlyEverTheMissingGlyph) {
    const std::string path = std::string(kNoto) + "NotoSansArabic-Regular.ttf";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed (fonts-noto-core)";
    std::vector<std::uint8_t> face;
    std::string why;
    ASSERT_TRUE(sftools::ReadFile(path, &face, &why)) << why;
    // Beh's joining forms and the lam alef ligature are glyphs by index alone.
    const std::vector<std::uint32_t> characters = {0x0628, 0x0644, 0x0627};
    for (FieldKind kind : {FieldKind::None, FieldKind::Sdf}) {
        for (bool keep : {true, false}) {
            SCOPED_TRACE(testing::Message() << "field " << static_cast<int>(kind) << ", missing glyph " << keep);
            font_maker::Style style;
            style.pixelSize = 14;
            style.missingGlyph = keep;
            font_maker::FieldOptions field;
            field.kind = kind;
            std::vector<std::uint8_t> block;
            std::vector<std::string> notes;
            const auto status = font_maker::MakeFaceBlock(face, style, CodePageWindows1252, false, field, Packing::Tight,
                                                          &block, &notes, characters, 0, {},
                                                          sftools::Compression::Fast(), true);
            ASSERT_TRUE(status.ok()) << status.message;
            const auto font = sftools::UnpackFont(block);
            ASSERT_TRUE(font);
            EXPECT_EQ(font->chunkFault, sprite_font_format::Fault::None);
            ASSERT_NE(font->chunks.faceGlyphs, 0u);
            EXPECT_FALSE(font->chunks.indexGlyphs.empty());
            EXPECT_EQ(font->chunks.missing.has_value(), keep);
            if (keep && font->chunks.missing) {
                EXPECT_GT(font->chunks.missing->srcWidth, 0);
            }
            for (const auto& g : font->chunks.indexGlyphs) EXPECT_NE(g.glyphIndex, 0u);
            for (const auto& l : font->chunks.glyphLinks) EXPECT_NE(l.glyphIndex, 0u) << "U+" << std::hex << l.codePoint;
            for (const auto& g : font->chunks.glyphs) EXPECT_NE(g.codePoint, 0u);
            SpriteFontLoadReport report;
            InitSpriteFonts();
            const FontId id = LoadSpriteFontChecked(AutoId, block.data(), block.size(), &report);
            EXPECT_NE(id, 0u) << report.message;
            UnloadSpriteFont(id);
        }
    }
}

// A face of a collection is baked from its own character map and layout
// tables: the faces of a CJK collection map some ideographs to different
// glyphs. An index past the last is refused by name before any subsetting.
TEST_F(ShapingFonts, CollectionFacesShapeFromTheirOwnTables) {
    const std::string path = NOTO_CJK_TTC_FILE;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "NotoSansCJK-Regular.ttc is not installed (fonts-noto-cjk)";
    std::vector<std::uint8_t> file;
    std::string why;
    ASSERT_TRUE(sftools::ReadFile(path, &file, &why)) << why;
    const std::vector<std::uint32_t> characters = {0x76F4};
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(file.data()), static_cast<unsigned>(file.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    const auto make = [&](std::int32_t index, std::vector<std::uint8_t>* block) {
        font_maker::Style style;
        style.pixelSize = 16;
        style.faceIndex = index;
        std::vector<std::string> notes;
        return font_maker::MakeFaceBlock(file, style, CodePageWindows1252, false, {}, Packing::Tight, block, &notes,
                                         characters, 0, {}, sftools::Compression::Fast(), true);
    };
    std::set<std::uint32_t> linked;
    for (std::int32_t index : {0, 2}) {
        SCOPED_TRACE(index);
        std::vector<std::uint8_t> block;
        const auto status = make(index, &block);
        ASSERT_TRUE(status.ok()) << status.message;
        const auto font = sftools::UnpackFont(block);
        ASSERT_TRUE(font);
        hb_face_t* own = hb_face_create(blob, static_cast<unsigned>(index));
        hb_font_t* hbFont = hb_font_create(own);
        hb_codepoint_t expected = 0;
        EXPECT_TRUE(hb_font_get_nominal_glyph(hbFont, 0x76F4, &expected));
        hb_font_destroy(hbFont);
        hb_face_destroy(own);
        const auto link = std::find_if(font->chunks.glyphLinks.begin(), font->chunks.glyphLinks.end(),
                                       [](const auto& l) { return l.codePoint == 0x76F4; });
        ASSERT_NE(link, font->chunks.glyphLinks.end());
        EXPECT_EQ(link->glyphIndex, expected);
        linked.insert(link->glyphIndex);
        // The stored cmap is this face's too.
        hb_face_t* baked = hb_face_create_for_tables(
            TableOf, const_cast<std::vector<sftools::FontChunks::LayoutTableBytes>*>(&font->chunks.layoutTables), nullptr);
        hb_font_t* bakedFont = hb_font_create(baked);
        hb_codepoint_t got = 0;
        EXPECT_TRUE(hb_font_get_nominal_glyph(bakedFont, 0x76F4, &got));
        EXPECT_EQ(got, expected);
        hb_font_destroy(bakedFont);
        hb_face_destroy(baked);
    }
    EXPECT_EQ(linked.size(), 2u) << "the two faces map the ideograph alike";
    hb_blob_destroy(blob);
    std::vector<std::uint8_t> block;
    const auto past = make(10, &block);
    EXPECT_EQ(past.kind, font_maker::MakeError::FaceUnusable);
    EXPECT_NE(past.message.find("10 faces"), std::string::npos) << past.message;
}

}  // namespace
