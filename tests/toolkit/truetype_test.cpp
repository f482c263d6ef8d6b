// A TrueType and an OpenType face from Debian's fonts become packed fonts
// that load with the expected glyphs and measure as the face's advances say.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

#include "atlas_packer.h"
#include "face_kerning.h"
#include "file_io.h"
#include "font_block.h"
#include "font_check.h"
#include "png_io.h"
#include <spritefont/sprite_font.h>
#include "truetype.h"

namespace {

using font_maker::Packing;
using font_maker::Style;

struct Made {
    std::vector<std::uint8_t> block;
    std::vector<std::string> notes;
};

std::string FaceFile(const char* path) { return std::filesystem::exists(path) ? path : std::string(); }

const std::string kDejaVu = FaceFile(DEJAVU_SANS_FILE);
const std::string kHeros = FaceFile(TEXGYRE_HEROS_FILE);
const std::string kDejaVuSerif = FaceFile(DEJAVU_SERIF_FILE);

Made MakeFont(const std::string& path, const Style& style, std::int32_t codePage, Packing packing = Packing::Tight,
              bool kerning = true) {
    Made made;
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(sftools::ReadFile(path, &bytes, &error)) << error;
    std::vector<font_maker::GlyphImage> glyphs;
    sftools::FontChunks chunks;
    auto status = font_maker::RenderFace(bytes, style, codePage, &glyphs, &made.notes, &chunks, kerning);
    EXPECT_TRUE(status.ok()) << status.message;
    // One PNG pass: these tests look at pixels and records, not at file size.
    if (status.ok()) status = font_maker::BuildPackedFont(std::move(glyphs), packing, &made.block, sftools::Compression::Quick(), chunks);
    EXPECT_TRUE(status.ok()) << status.message;
    return made;
}

// What FreeType itself says of the face at a size, for the expectations.
class FaceFacts {
public:
    FaceFacts(const std::string& path, int pixels) {
        FT_Init_FreeType(&library_);
        FT_New_Face(library_, path.c_str(), 0, &face_);
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels));
    }
    ~FaceFacts() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    int Advance(char32_t c) {
        FT_Load_Char(face_, c, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
        return static_cast<int>((face_->glyph->advance.x + 32) >> 6);
    }
    int Ascender() const { return static_cast<int>((face_->size->metrics.ascender + 32) >> 6); }
    // The legacy kern table's amount in design units, and the units per em.
    long KernUnits(char32_t left, char32_t right) {
        FT_Vector v{0, 0};
        FT_Get_Kerning(face_, FT_Get_Char_Index(face_, left), FT_Get_Char_Index(face_, right), FT_KERNING_UNSCALED, &v);
        return v.x;
    }
    int UnitsPerEm() const { return face_->units_per_EM; }
    int LineHeight() const { return static_cast<int>((face_->size->metrics.height + 32) >> 6); }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

class TrueType : public ::testing::Test {
protected:
    void SetUp() override {
        if (kDejaVu.empty()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
        InitSpriteFonts();
        SetSpritePlatform(nullptr);  // records only: no atlas is made
    }
};

TEST_F(TrueType, LoadsWithTheCodePagesGlyphsAndMeasuresAsTheFaceAdvances) {
    const Made made = MakeFont(kDejaVu, Style{}, CodePageWindows1252);
    const FontId id = LoadSpriteFont(AutoId, made.block.data(), made.block.size());
    const SpriteFont* font = GetSpriteFont(id);
    ASSERT_NE(font, nullptr);
    // Printable Windows-1252 has glyphs; control codes and the five holes none.
    for (int code : {int{' '}, int{'A'}, int{'z'}, int{'0'}, int{'~'}, 0x80, 0x9F, 0xDF, 0xFF}) EXPECT_EQ(font->glyphs[code].present, 1) << code;
    for (int code : {1, 9, 10, 31, 127, 0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(font->glyphs[code].present, 0) << code;

    FaceFacts face(kDejaVu, 32);
    SetSpriteFontKerning(id, false);  // the face's advances alone
    const char* text = "Hello, World 1234";
    int sum = 0;
    for (const char* p = text; *p != 0; ++p) sum += face.Advance(static_cast<unsigned char>(*p));
    EXPECT_EQ(SpriteFontTextWidth(id, text, 1.0f), sum);
    EXPECT_EQ(SpriteFontTextWidth(id, text, 2.0f), 2 * sum);
    EXPECT_EQ(SpriteFontTextHeight(id, text, 1.0f), face.LineHeight());
    // The euro sign travels through the code page: U+20AC at byte 0x80.
    EXPECT_EQ(font->glyphs[0x80].advance, face.Advance(0x20AC));
    // A flat-bottomed capital stands on the baseline, ascender pixels below the top of the line.
    const GlyphSlot& h = font->glyphs['H'];
    EXPECT_EQ(h.offsetY + h.srcHeight, face.Ascender());
    EXPECT_LT(h.offsetY, face.Ascender() / 2);
    // The sound font the inspector sees.
    EXPECT_TRUE(inspect::CheckFont(made.block).problems.empty());
    // Without HarfBuzz a note says the kerning is left out.
    if (font_maker::FaceKerningAvailable()) {
        EXPECT_TRUE(made.notes.empty()) << made.notes.front();
    }
}

// The maker bakes the face's underline and strikethrough into the metrics
// chunk (its longer form), so the baked font draws them where a face font does.
TEST_F(TrueType, TheFacesDecorationsAreBaked) {
    const Made made = MakeFont(kDejaVu, Style{}, CodePageWindows1252);
    SpriteFontMetrics m{};
    ASSERT_TRUE(GetSpriteFontMetrics(LoadSpriteFont(AutoId, made.block.data(), made.block.size()), &m));
    FT_Library library;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, kDejaVu.c_str(), 0, &face), 0);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    const double em = Style{}.pixelSize / static_cast<double>(face->units_per_EM);
    EXPECT_NEAR(m.underlinePosition, -face->underline_position * em, 0.05);
    EXPECT_NEAR(m.underlineThickness, face->underline_thickness * em, 0.05);
    EXPECT_NEAR(m.strikePosition, -(os2->yStrikeoutPosition - os2->yStrikeoutSize / 2.0) * em, 0.05);
    EXPECT_NEAR(m.strikeThickness, os2->yStrikeoutSize * em, 0.05);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST_F(TrueType, AnOpenTypeFaceInLatin9) {
    if (kHeros.empty()) GTEST_SKIP() << "TeX Gyre Heros is not installed (fonts-texgyre)";
    const Made made = MakeFont(kHeros, Style{}, CodePageLatin9);
    const FontId id = LoadSpriteFont(AutoId, made.block.data(), made.block.size());
    const SpriteFont* font = GetSpriteFont(id);
    FaceFacts face(kHeros, 32);
    // Latin-9 puts the euro sign at 0xA4 and S caron at 0xA6; 0x80..0x9F are controls there.
    EXPECT_EQ(font->glyphs[0xA4].advance, face.Advance(0x20AC));
    EXPECT_EQ(font->glyphs[0xA6].advance, face.Advance(0x0160));
    EXPECT_EQ(font->glyphs[0x80].present, 0);
    EXPECT_EQ(MeasureSpriteText({.font = id, .text = "Š€", .size = 1.0f, .codePage = CodePageLatin9}).width,
                                 face.Advance(0x0160) + face.Advance(0x20AC));
    EXPECT_TRUE(inspect::CheckFont(made.block).problems.empty());
}

// Outline and shadow grow the image and move its offsets, never the pen.
TEST_F(TrueType, EffectsGrowTheGlyphButKeepThePen) {
    const Made plainFont = MakeFont(kDejaVu, Style{}, CodePageWindows1252);
    const auto plain = sftools::UnpackFont(plainFont.block);
    Style outlined;
    outlined.outline = 2;
    Style shadowed;
    shadowed.shadow = true;
    shadowed.shadowDx = 3;
    shadowed.shadowDy = -2;
    const Made outlinedFont = MakeFont(kDejaVu, outlined, CodePageWindows1252);
    const Made shadowedFont = MakeFont(kDejaVu, shadowed, CodePageWindows1252);
    const auto withOutline = sftools::UnpackFont(outlinedFont.block);
    const auto withShadow = sftools::UnpackFont(shadowedFont.block);
    ASSERT_TRUE(plain && withOutline && withShadow);
    ASSERT_EQ(plain->glyphs.size(), withOutline->glyphs.size());
    for (std::size_t i = 0; i < plain->glyphs.size(); ++i) {
        const auto& p = plain->glyphs[i];
        const auto& o = withOutline->glyphs[i];
        const auto& s = withShadow->glyphs[i];
        ASSERT_EQ(p.code, o.code);
        EXPECT_EQ(o.advance, p.advance);
        EXPECT_EQ(s.advance, p.advance);
        if (p.srcWidth == 0) continue;  // a blank has nothing to outline
        // The stroked border reaches 2 pixels out on every side, give or take
        // the pixel its anti-aliased edge may start in.
        EXPECT_NEAR(o.offsetX, p.offsetX - 2, 1) << int{p.code};
        EXPECT_NEAR(o.offsetY, p.offsetY - 2, 1) << int{p.code};
        EXPECT_NEAR(o.offsetX + o.srcWidth, p.offsetX + p.srcWidth + 2, 1) << int{p.code};
        EXPECT_NEAR(o.offsetY + o.srcHeight, p.offsetY + p.srcHeight + 2, 1) << int{p.code};
        // Right and up: the image grows on the right and at the top.
        EXPECT_EQ(s.srcWidth, p.srcWidth + 3);
        EXPECT_EQ(s.srcHeight, p.srcHeight + 2);
        EXPECT_EQ(s.offsetX, p.offsetX);
        EXPECT_EQ(s.offsetY, p.offsetY - 2);
    }
}

// The gradient runs down the line: a tall glyph's top ink is near the top
// colour, its bottom ink near the bottom colour.
TEST_F(TrueType, AGradientRunsFromTopToBottom) {
    Style style;
    style.gradient = std::make_pair(font_maker::Rgb{255, 0, 0}, font_maker::Rgb{0, 0, 255});
    const Made made = MakeFont(kDejaVu, style, CodePageWindows1252);
    const auto font = sftools::UnpackFont(made.block);
    const auto atlas = sftools::DecodePng(font->png);
    ASSERT_TRUE(atlas);
    const auto bar = std::find_if(font->glyphs.begin(), font->glyphs.end(), [](auto& g) { return g.code == '|'; });
    ASSERT_NE(bar, font->glyphs.end());
    const auto ink = [&](int row) {
        for (int x = 0; x < bar->srcWidth; ++x) {
            const std::uint8_t* p = &atlas->rgba[static_cast<std::size_t>(((bar->srcY + row) * atlas->width + bar->srcX + x) * 4)];
            if (p[3] == 255) return p;
        }
        return static_cast<const std::uint8_t*>(nullptr);
    };
    const std::uint8_t* top = ink(1);
    const std::uint8_t* bottom = ink(bar->srcHeight - 2);
    ASSERT_TRUE(top && bottom);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 55);
    EXPECT_LT(bottom[0], 55);
    EXPECT_GT(bottom[2], 200);
}

TEST_F(TrueType, GridAndTightPackingHoldTheSameGlyphsApart) {
    const Made tightFont = MakeFont(kDejaVu, Style{}, CodePageWindows1252, Packing::Tight);
    const Made gridFont = MakeFont(kDejaVu, Style{}, CodePageWindows1252, Packing::Grid);
    const auto tight = sftools::UnpackFont(tightFont.block);
    const auto grid = sftools::UnpackFont(gridFont.block);
    ASSERT_TRUE(tight && grid);
    ASSERT_EQ(tight->glyphs.size(), grid->glyphs.size());
    for (const auto* font : {&*tight, &*grid}) {
        const auto& g = font->glyphs;
        for (std::size_t i = 0; i < g.size(); ++i)
            for (std::size_t j = i + 1; j < g.size(); ++j) {
                if (g[i].srcWidth == 0 || g[j].srcWidth == 0) continue;
                // At least one texel between them, for bilinear filtering.
                const bool apart = g[i].srcX + g[i].srcWidth < g[j].srcX || g[j].srcX + g[j].srcWidth < g[i].srcX ||
                                   g[i].srcY + g[i].srcHeight < g[j].srcY || g[j].srcY + g[j].srcHeight < g[i].srcY;
                EXPECT_TRUE(apart) << "codes " << int{g[i].code} << " and " << int{g[j].code};
            }
    }
    int pitchX = 0;
    for (std::size_t i = 0; i < grid->glyphs.size(); ++i) {
        const auto& t = tight->glyphs[i];
        const auto& g = grid->glyphs[i];
        EXPECT_EQ(t.code, g.code);
        EXPECT_EQ(t.advance, g.advance);
        EXPECT_EQ(t.offsetX, g.offsetX);
        EXPECT_EQ(t.srcWidth, g.srcWidth);
        // In the grid, code c sits in column c mod 16 at one fixed pitch.
        if (g.srcWidth > 0 && g.code % 16 == 1) pitchX = g.srcX - 1;
    }
    ASSERT_GT(pitchX, 0);
    for (const auto& g : grid->glyphs)
        if (g.srcWidth > 0) {
            EXPECT_EQ((g.srcX - 1) % pitchX, 0) << int{g.code};
        }
    EXPECT_LT(tight->png.size(), grid->png.size());
}

// Kerning from a face reaches the engine in atlas pixels, scaled to the
// size the font was made at; the metrics chunk holds the face's line.
class FaceKerning : public TrueType {
protected:
    void SetUp() override {
        TrueType::SetUp();
        if (IsSkipped()) return;
        if (!font_maker::FaceKerningAvailable()) GTEST_SKIP() << "this build reads no kerning (no HarfBuzz)";
    }
};

TEST_F(FaceKerning, DejaVuPairsMatchItsKernTableScaledToTheSize) {
    for (int pixels : {32, 64}) {
        Style style;
        style.pixelSize = pixels;
        const Made made = MakeFont(kDejaVu, style, CodePageWindows1252);
        const FontId id = LoadSpriteFont(AutoId, made.block.data(), made.block.size());
        FaceFacts face(kDejaVu, pixels);
        // DejaVu Sans keeps the same pairs in GPOS and in its legacy kern table,
        // which FreeType reads on its own: an independent expectation.
        for (const char* pair : {"AV", "VA", "To", "LT", "Yo", "Av", "P.", "AY"}) {
            const long units = face.KernUnits(static_cast<unsigned char>(pair[0]), static_cast<unsigned char>(pair[1]));
            ASSERT_NE(units, 0) << pair;
            const auto expected = static_cast<std::int32_t>(std::nearbyint(static_cast<double>(units) * pixels / face.UnitsPerEm()));
            EXPECT_EQ(GetSpriteFontSlotKerning(id, static_cast<unsigned char>(pair[0]), static_cast<unsigned char>(pair[1])), expected)
                << pair << " at " << pixels << " px";
        }
        EXPECT_EQ(GetSpriteFontSlotKerning(id, 'f', 'f'), 0);
        SpriteFontMetrics metrics{};
        ASSERT_TRUE(GetSpriteFontMetrics(id, &metrics));
        EXPECT_TRUE(metrics.hasMetrics);
        EXPECT_EQ(metrics.lineHeight, face.LineHeight());
        EXPECT_EQ(metrics.baseline, face.Ascender());
        EXPECT_EQ(metrics.codePage, CodePageWindows1252);
        EXPECT_GT(metrics.kerningPairs, 500);
        // Every pair names two glyphs and none is 0: the inspector finds nothing.
        const inspect::FontReport report = inspect::CheckFont(made.block);
        EXPECT_TRUE(report.problems.empty()) << report.problems.front().text;
        EXPECT_EQ(report.kerning.size(), static_cast<std::size_t>(metrics.kerningPairs));
        for (const auto& pair : report.kerning) EXPECT_NE(pair.amount, 0);
        // The unsized load stops at the terminator: no chunk, no kerning.
        const FontId unsized = LoadSpriteFont(AutoId, made.block.data());
        EXPECT_EQ(GetSpriteFontSlotKerning(unsized, 'A', 'V'), 0);
    }
}

// An OpenType face with no kern table, GPOS only; the pairs go through the
// code page: Y diaeresis is 0x9F in Windows-1252 and 0xBE in Latin-9.
TEST_F(FaceKerning, GposPairsFollowTheCodePage) {
    if (kHeros.empty()) GTEST_SKIP() << "TeX Gyre Heros is not installed (fonts-texgyre)";
    const Made heros = MakeFont(kHeros, Style{}, CodePageWindows1252);
    const FontId h = LoadSpriteFont(AutoId, heros.block.data(), heros.block.size());
    FaceFacts face(kHeros, 32);
    EXPECT_EQ(face.KernUnits('A', 'V'), 0) << "no kern table";
    EXPECT_LT(GetSpriteFontSlotKerning(h, 'A', 'V'), 0);
    EXPECT_LT(GetSpriteFontSlotKerning(h, 'T', 'o'), 0);
    EXPECT_GT(GetSpriteFontSlotKerning(h, 'T', 'o'), -16) << "a fraction of the em, not design units";

    const Made cp1252 = MakeFont(kDejaVu, Style{}, CodePageWindows1252);
    const Made latin9 = MakeFont(kDejaVu, Style{}, CodePageLatin9);
    const FontId a = LoadSpriteFont(AutoId, cp1252.block.data(), cp1252.block.size());
    const FontId b = LoadSpriteFont(AutoId, latin9.block.data(), latin9.block.size());
    ASSERT_NE(GetSpriteFontSlotKerning(a, 'A', 0x9F), 0);
    EXPECT_EQ(GetSpriteFontSlotKerning(b, 'A', 0xBE), GetSpriteFontSlotKerning(a, 'A', 0x9F));
    EXPECT_EQ(GetSpriteFontSlotKerning(b, 'A', 0x9F), 0) << "0x9F is a control code in Latin-9";
    SpriteFontMetrics metrics{};
    ASSERT_TRUE(GetSpriteFontMetrics(b, &metrics));
    EXPECT_EQ(metrics.codePage, CodePageLatin9);
}

// Without kerning the block has the metrics chunk only, and everything
// else is as with it.
TEST_F(FaceKerning, NoKerningLeavesThePairsOut) {
    const Made with = MakeFont(kDejaVu, Style{}, CodePageWindows1252);
    const Made without = MakeFont(kDejaVu, Style{}, CodePageWindows1252, Packing::Tight, false);
    const auto a = sftools::UnpackFont(with.block);
    const auto b = sftools::UnpackFont(without.block);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->chunks.kerning.empty());
    EXPECT_TRUE(b->chunks.kerning.empty());
    ASSERT_TRUE(b->chunks.metrics);
    EXPECT_EQ(b->chunks.metrics->lineHeight, a->chunks.metrics->lineHeight);
    EXPECT_TRUE(std::equal(a->png.begin(), a->png.end(), b->png.begin(), b->png.end()));
    const FontId id = LoadSpriteFont(AutoId, without.block.data(), without.block.size());
    EXPECT_EQ(GetSpriteFontSlotKerning(id, 'A', 'V'), 0);
}

// Scaled text of a made font keeps the glyphs that stand on one row there:
// a box's edges are rounded, not its top and height apart (which let the
// "t" of "fit" hang below "f" and "i" at half size).
// Characters asked for besides the code page's are kept by code point, on
// as many pages of one size as they need; the code page's keep their byte
// records, on page 0, at the same rectangles as their records by code point.
TEST_F(TrueType, CharactersBesidesTheCodePageFillPagesOfOneSize) {
    std::vector<std::uint8_t> face;
    std::string error;
    ASSERT_TRUE(sftools::ReadFile(kDejaVu, &face, &error)) << error;
    // Latin extensions, Greek and all of Cyrillic asked for; the Greek letters and Russian must be there.
    std::vector<std::uint32_t> characters, expected;
    for (std::uint32_t c = 0x0100; c <= 0x04FF; ++c) {
        if (c <= 0x024F || (c >= 0x0391 && c <= 0x03C9) || c >= 0x0400) characters.push_back(c);
        if ((c >= 0x0391 && c <= 0x03C9 && c != 0x03A2) || (c >= 0x0410 && c <= 0x044F)) expected.push_back(c);
    }
    Style style;
    style.pixelSize = 12;
    for (std::int32_t pageSize : {0, 256}) {
        std::vector<std::uint8_t> block;
        std::vector<std::string> notes;
        const auto status = font_maker::MakeFaceBlock(face, style, CodePageWindows1252, true, {}, Packing::Tight, &block,
                                                      &notes, characters, pageSize);
        ASSERT_TRUE(status.ok()) << status.message;
        const auto font = sftools::UnpackFont(block);
        ASSERT_TRUE(font);
        const auto atlas = sftools::DecodePng(font->png);
        ASSERT_TRUE(atlas);
        EXPECT_EQ(font->chunks.pages.empty(), pageSize == 0) << pageSize;
        for (const auto& page : font->chunks.pages) {
            const auto image = sftools::DecodePng(page.png);
            ASSERT_TRUE(image);
            EXPECT_EQ(std::make_pair(image->width, image->height), std::make_pair(atlas->width, atlas->height));
        }
        std::map<std::uint32_t, sprite_font_format::UnicodeRecord> byCodePoint;
        for (const auto& r : font->chunks.glyphs) {
            byCodePoint[r.codePoint] = r;
            EXPECT_LE(r.srcX + r.srcWidth, atlas->width);
            EXPECT_LE(r.srcY + r.srcHeight, atlas->height);
            EXPECT_LE(r.page, font->chunks.pages.size());
        }
        for (std::uint32_t c : expected) EXPECT_EQ(byCodePoint.count(c), 1u) << pageSize << " U+" << std::hex << c;
        EXPECT_GT(font->glyphs.size(), 200u);
        for (const sftools::GlyphMetrics& g : font->glyphs) {
            const auto& r = byCodePoint.at(static_cast<std::uint32_t>(ConvertCodePageToUnicode(CodePageWindows1252, g.code)));
            EXPECT_EQ(std::make_tuple(int{r.page}, int{r.srcX}, int{r.srcY}, int{r.advance}),
                      std::make_tuple(0, int{g.srcX}, int{g.srcY}, int{g.advance}))
                << int{g.code};
        }
#if SPRITEFONT_MAKE_HARFBUZZ
        // Every pair of bytes kerns the same by code point.
        ASSERT_FALSE(font->chunks.kerning.empty());
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> unicodePairs;
        for (const auto& p : font->chunks.unicodeKerning) unicodePairs[{p.first, p.second}] = p.amount;
        for (const auto& p : font->chunks.kerning) {
            const std::pair<std::uint32_t, std::uint32_t> key{
                static_cast<std::uint32_t>(ConvertCodePageToUnicode(CodePageWindows1252, p.first)),
                static_cast<std::uint32_t>(ConvertCodePageToUnicode(CodePageWindows1252, p.second))};
            ASSERT_EQ(unicodePairs.count(key), 1u) << int{p.first} << "," << int{p.second};
            EXPECT_EQ(unicodePairs.at(key), p.amount);
        }
#endif
    }
}

TEST_F(TrueType, BottomsThatMeetAtSizeOneMeetAtEverySize) {
    if (kDejaVuSerif.empty()) GTEST_SKIP() << "DejaVu Serif is not installed (fonts-dejavu-core)";
    Style style;
    style.pixelSize = 40;
    const Made made = MakeFont(kDejaVuSerif, style, CodePageWindows1252);
    const FontId font = LoadSpriteFont(AutoId, made.block.data(), made.block.size());
    SpriteFontMetrics metrics{};
    ASSERT_TRUE(GetSpriteFontMetrics(font, &metrics));
    ASSERT_TRUE(metrics.hasMetrics);
    const char* text = "fit tilt Hill";
    const SpriteFont& record = *GetSpriteFont(font);
    const auto bottomAtOne = [&](unsigned char code) {
        return record.glyphs[code].offsetY + record.glyphs[code].srcHeight;
    };
    for (unsigned char code : {'f', 'i', 'l', 'H'}) ASSERT_EQ(bottomAtOne(code), bottomAtOne('i')) << code;
    for (float size : {0.5f, 0.75f, 1.25f, 1.5f, 2.5f}) {
        for (std::int32_t y : {100, 101}) {
            GlyphQuad quads[16];
            const std::size_t count = GetSpriteTextQuads({.font = font, .text = text, .encoding = TextEncodingBytes,
                                                          .size = size, .x = 10, .y = y}, quads, 16);
            ASSERT_EQ(count, 11u);
            for (std::size_t i = 0; i < count; ++i)
                for (std::size_t j = 0; j < count; ++j)
                    if (bottomAtOne(quads[i].code) == bottomAtOne(quads[j].code)) {
                        EXPECT_EQ(quads[i].y[2], quads[j].y[2])
                            << quads[i].code << " and " << quads[j].code << " at size " << size << ", y " << y;
                    }
        }
    }
}

// Text with a character the font lacks (U+4E00 in DejaVu Sans) between two
// it has: the face's .notdef stands in for it, by default, in fonts of bytes
// and fonts of pages alike; asked to leave it out, nothing shows there.
TEST_F(TrueType, TheFacesNotdefIsDrawnForACharacterTheFontLacks) {
    std::vector<std::uint8_t> face;
    ASSERT_TRUE(sftools::ReadFile(kDejaVu, &face, nullptr));
    const std::vector<std::uint32_t> beyond{0x3B1};  // α: a font by code point, on pages
    for (const bool paged : {false, true})
        for (const bool keep : {true, false}) {
            SCOPED_TRACE(std::string(paged ? "paged" : "bytes") + (keep ? ", kept" : ", left out"));
            Style style;
            style.pixelSize = 20;
            style.missingGlyph = keep;
            std::vector<std::uint8_t> block;
            std::vector<std::string> notes;
            const auto status =
                font_maker::MakeFaceBlock(face, style, CodePageWindows1252, false, {}, Packing::Tight, &block, &notes,
                                          paged ? std::span<const std::uint32_t>(beyond) : std::span<const std::uint32_t>(),
                                          0, {}, sftools::Compression::Fast());
            ASSERT_TRUE(status.ok()) << status.message;
            const auto unpacked = sftools::UnpackFont(block);
            ASSERT_TRUE(unpacked.has_value());
            EXPECT_EQ(unpacked->chunks.missing.has_value(), keep);
            const FontId id = LoadSpriteFont(AutoId, block.data(), block.size());
            ASSERT_NE(id, 0);
            GlyphQuad quads[4];
            const std::size_t count = GetSpriteTextQuads({.font = id, .text = "A\xE4\xB8\x80" "B", .size = 1.0f,
                                                          .x = 0, .y = 0}, quads, 4);
            ASSERT_EQ(count, keep ? 3u : 2u);
            if (keep) {
                // The box between A and B, from the rectangle the chunk names.
                const auto& r = *unpacked->chunks.missing;
                EXPECT_EQ(quads[1].codePoint, U'\u4E00');
                EXPECT_EQ(std::make_tuple(quads[1].srcX, quads[1].srcY, quads[1].srcWidth, quads[1].srcHeight, quads[1].page),
                          std::make_tuple(std::int32_t{r.srcX}, std::int32_t{r.srcY}, std::int32_t{r.srcWidth},
                                          std::int32_t{r.srcHeight}, std::int32_t{r.page}));
                EXPECT_GT(r.srcWidth, 0);
                EXPECT_GT(quads[1].x[0], quads[0].x[0]);
                EXPECT_GT(quads[2].x[0], quads[1].x[0]);
            }
            EXPECT_TRUE(inspect::CheckFont(block).problems.empty());
            UnloadSpriteFont(id);
        }
}

// Colour faces bake into colour glyphs the engine draws untinted: Noto Color
// Emoji's 109 px strike scaled to 24 px, COLR layers rendered in colour.
// A monochrome strike (EBDT) bakes as plain coverage.
TEST(ColourFaces, BakeIntoColourGlyphsAtTheSize) {
    const std::string real = REALFONTS_DIR;
    const struct {
        std::string path;
        std::vector<std::uint32_t> characters;
        bool colour;
    } faces[] = {{"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", {0x1F600, 0x1F44D}, true},
                 {real + "/truetype/BungeeColor-Regular_colr_Windows.ttf", {}, true},
                 {real + "/truetype/EBDTTestFont.ttf", {}, false}};
    InitSpriteFonts();
    SetSpritePlatform(nullptr);
    for (const auto& f : faces) {
        SCOPED_TRACE(f.path);
        if (!std::filesystem::exists(f.path)) {
            std::printf("skipped: %s is absent\n", f.path.c_str());
            continue;
        }
        std::vector<std::uint8_t> face;
        ASSERT_TRUE(sftools::ReadFile(f.path, &face, nullptr));
        Style style;
        style.pixelSize = 24;
        std::vector<std::uint8_t> block;
        std::vector<std::string> notes;
        const auto status = font_maker::MakeFaceBlock(face, style, CodePageWindows1252, false, {}, Packing::Tight, &block,
                                                      &notes, f.characters, 0, {}, sftools::Compression::Fast());
        ASSERT_TRUE(status.ok()) << status.message;
        EXPECT_TRUE(inspect::CheckFont(block).problems.empty());
        const FontId id = LoadSpriteFont(AutoId, block.data(), block.size());
        ASSERT_NE(id, 0u);
        SpriteFontMetrics metrics{};
        ASSERT_TRUE(GetSpriteFontMetrics(id, &metrics));
        EXPECT_EQ(metrics.ownColors, f.colour);
        EXPECT_EQ(metrics.emSize, 24.0f);
        EXPECT_EQ(metrics.fieldKind, 0);
        const auto unpacked = sftools::UnpackFont(block);
        ASSERT_TRUE(unpacked.has_value());
        const auto atlas = sftools::DecodePng(unpacked->png);
        ASSERT_TRUE(atlas.has_value());
        std::size_t coloured = 0, inked = 0;
        for (std::size_t i = 0; i < atlas->rgba.size(); i += 4) {
            const std::uint8_t* t = &atlas->rgba[i];
            if (t[3] == 0) continue;
            ++inked;
            coloured += std::max({t[0], t[1], t[2]}) - std::min({t[0], t[1], t[2]}) > 40;
        }
        EXPECT_GT(inked, 0u);
        EXPECT_EQ(coloured > inked / 10, f.colour) << coloured << " of " << inked << " texels in colour";
        if (!f.characters.empty()) {
            // At the size asked for, not the strike's 136 x 128.
            GlyphQuad quad;
            ASSERT_EQ(GetSpriteTextQuads({.font = id, .text = "\U0001F600", .size = 1.0f, .x = 0, .y = 0}, &quad, 1),
                                          1u);
            EXPECT_NEAR(quad.srcWidth, 28, 3);
            EXPECT_NEAR(quad.srcHeight, 26, 3);
        }
        UnloadSpriteFont(id);
    }
}

// A collection's faces by index: the Japanese and the simplified Chinese
// faces of Noto Sans CJK draw 直 differently; an index past the last is
// refused, saying how many faces there are.
TEST(FaceCollections, EachIndexDrawsItsOwnFaceAndOnePastTheLastIsRefused) {
    const std::string path = FaceFile(NOTO_CJK_TTC_FILE);
    if (path.empty()) GTEST_SKIP() << "NotoSansCJK-Regular.ttc is not installed (fonts-noto-cjk)";
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(sftools::ReadFile(path, &file, nullptr));
    const std::vector<std::uint32_t> wanted{0x76F4};
    const auto draw = [&](std::int32_t index, std::vector<std::string>* notes) {
        Style style;
        style.pixelSize = 48;
        style.faceIndex = index;
        style.missingGlyph = false;
        std::vector<font_maker::GlyphImage> glyphs;
        const auto status = font_maker::RenderFace(file, style, CodePageWindows1252, &glyphs, notes, nullptr, false, wanted);
        std::vector<std::uint8_t> rgba;
        for (const auto& g : glyphs)
            if (g.codePoint == 0x76F4) rgba = g.rgba;
        return std::make_pair(status, rgba);
    };
    std::vector<std::string> notes;
    const auto [japanese, jpInk] = draw(0, &notes);
    const auto [chinese, scInk] = draw(2, &notes);
    ASSERT_TRUE(japanese.ok()) << japanese.message;
    ASSERT_TRUE(chinese.ok()) << chinese.message;
    ASSERT_FALSE(jpInk.empty());
    ASSERT_FALSE(scInk.empty());
    EXPECT_NE(jpInk, scInk);
    const auto [past, none] = draw(10, &notes);
    EXPECT_EQ(past.kind, font_maker::MakeError::FaceUnusable);
    EXPECT_NE(past.message.find("10 faces"), std::string::npos) << past.message;
    EXPECT_TRUE(none.empty());
}

}  // namespace
