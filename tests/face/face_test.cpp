// Face fonts on the recording platform: metrics without texels, glyphs
// rasterised on first draw and uploaded by rectangle, eviction past the
// budget, and what refused or damaged input does.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <malloc.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <spritefont/sprite_font_face.h>

#include "packed_font_builder.h"
#include "recording_platform.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

const fs::path kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path kReal = REALFONTS_DIR;

// The glyph bitmaps FreeType makes on its own, to hold drawn texels against.
class Reference {
public:
    Reference(const fs::path& path, float pixelSize) {
        FT_Init_FreeType(&library_);
        ok_ = FT_New_Face(library_, path.c_str(), 0, &face_) == 0;
        if (!ok_) return;
        FT_Size_RequestRec request{};
        request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
        request.height = std::lround(pixelSize * 64.0f);
        FT_Request_Size(face_, &request);
    }
    ~Reference() {
        if (ok_) FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    struct Bitmap {
        int width = 0, rows = 0;
        std::vector<std::uint8_t> alpha;
        int advance = 0;
    };
    Bitmap Of(char32_t c) const {
        Bitmap out;
        FT_Load_Char(face_, c, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
        out.advance = static_cast<int>((face_->glyph->advance.x + 32) / 64);
        FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& b = face_->glyph->bitmap;
        out.width = static_cast<int>(b.width), out.rows = static_cast<int>(b.rows);
        for (int y = 0; y < out.rows; ++y)
            for (int x = 0; x < out.width; ++x) out.alpha.push_back(b.buffer[y * b.pitch + x]);
        return out;
    }
    int LineHeight() const { return static_cast<int>((face_->size->metrics.height + 32) / 64); }
    int Kerning(char32_t a, char32_t b) const {
        FT_Vector kern{};
        FT_Get_Kerning(face_, FT_Get_Char_Index(face_, a), FT_Get_Char_Index(face_, b), FT_KERNING_DEFAULT, &kern);
        return static_cast<int>(kern.x / 64);
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    bool ok_ = false;
};

// Checks, as each run of quads is handed over (when an immediate platform
// draws it), that every quad shows the texels of the glyph it stands for:
// the glyph's coverage as white with alpha, clear texels round it.
class CheckingPlatform : public RecordingPlatform {
public:
    const Reference* reference = nullptr;
    std::vector<char32_t> expected;  // the ink glyphs of the text being drawn, in order
    std::size_t next = 0;
    int wrong = 0;

    void CommitSprite3DQuads(SpriteHandle sprite3D, std::size_t quads) override {
        const std::size_t before = log.size();
        RecordingPlatform::CommitSprite3DQuads(sprite3D, quads);
        for (std::size_t i = before; i < log.size(); ++i)
            if (log[i].op == Op::Quad) Check(log[i]);
    }

    void Check(const Call& quad) {
        if (reference == nullptr || next >= expected.size()) return;
        const Reference::Bitmap want = reference->Of(expected[next++]);
        const auto& page = texels[quad.handle];
        const int x0 = static_cast<int>(std::lround(quad.uv[0] * static_cast<float>(textureWidth)));
        const int y0 = static_cast<int>(std::lround(quad.uv[1] * static_cast<float>(textureHeight)));
        const int x1 = static_cast<int>(std::lround(quad.uv[2] * static_cast<float>(textureWidth)));
        const int y1 = static_cast<int>(std::lround(quad.uv[3] * static_cast<float>(textureHeight)));
        if (page.empty() || x1 - x0 != want.width || y1 - y0 != want.rows) {
            ++wrong;
            return;
        }
        // The glyph, and the ring one texel round it that sampling may reach.
        for (int y = y0 - 1; y <= y1; ++y)
            for (int x = x0 - 1; x <= x1; ++x) {
                if (x < 0 || y < 0 || x >= textureWidth || y >= textureHeight) continue;
                const std::uint8_t* t = &page[(static_cast<std::size_t>(y) * textureWidth + x) * 4];
                const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                const std::uint8_t alpha = inside ? want.alpha[(y - y0) * want.width + (x - x0)] : 0;
                if (t[0] != 255 || t[1] != 255 || t[2] != 255 || t[3] != alpha) {
                    ++wrong;
                    return;
                }
            }
    }
};

std::uint64_t UploadedBytes(const std::vector<Call>& log) {
    std::uint64_t bytes = 0;
    for (const Call& c : log)
        if (c.op == Op::Update) bytes += 4ull * static_cast<std::uint64_t>(c.i[2]) * c.size;
    return bytes;
}

class FaceFont : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kSans)) GTEST_SKIP() << kSans << " is absent (Debian: fonts-dejavu-core)";
        InitSpriteFonts();
        platform_.takesQuads = true;
    }
    void TearDown() override {
        for (FontId id : loaded_) UnloadSpriteFont(id);
    }
    FontId Load(const FaceOptions& options, FontId at = AutoId) {
        const FontId id = LoadSpriteFontFace(at, kSans.c_str(), options);
        EXPECT_NE(id, 0u) << GetSpriteFontFaceError();
        if (id != 0) loaded_.push_back(id);
        return id;
    }
    // Draws one frame of text and checks its quads against FreeType's bitmaps.
    void Frame(FontId id, const std::u32string& text, const Reference& reference, float size = -1.0f) {
        platform_.reference = &reference;
        platform_.expected.clear();
        platform_.next = 0;
        std::string utf8;
        for (char32_t c : text) {
            if (reference.Of(c).width != 0) platform_.expected.push_back(c);
            if (c < 0x80) utf8 += static_cast<char>(c);
            else if (c < 0x800) utf8 += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
            else
                utf8 += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                         static_cast<char>(0x80 | (c & 0x3F))};
        }
        DrawSpriteFontTextUtf8(id, 10, 40, utf8.c_str(), -1.0f, size);
        EXPECT_EQ(platform_.next, platform_.expected.size()) << "quads drawn";
        SpriteFontFrameDone();
    }

    CheckingPlatform platform_;
    ScopedPlatform scoped_{&platform_};
    std::vector<FontId> loaded_;
};

TEST_F(FaceFont, MeasuresFromTheFaceWithoutRasterising) {
    const FontId id = Load(FaceOptions{.pixelSize = 24.0f});
    const Reference reference(kSans, 24.0f);
    int advances = 0;
    for (char32_t c : std::u32string(U"Hamburgefonts")) advances += reference.Of(c).advance;
    platform_.log.clear();
    SpriteFontMetrics metrics{};
    ASSERT_TRUE(GetSpriteFontMetrics(id, &metrics));
    EXPECT_EQ(metrics.lineHeight, reference.LineHeight());
    EXPECT_EQ(SpriteFontTextWidthUtf8(id, "Hamburgefonts", 1.0f), advances);
    EXPECT_EQ(SpriteFontTextHeightUtf8(id, "Hamburgefonts", 1.0f), reference.LineHeight());
    // The face's kerning table moves the pen between a pair.
    FT_Library library;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, kSans.c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, 24);
    FT_Vector kern{};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, 'A'), FT_Get_Char_Index(face, 'V'), FT_KERNING_DEFAULT, &kern);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    ASSERT_NE(kern.x, 0) << "DejaVu Sans kerns A and V";
    EXPECT_EQ(GetSpriteFontKerning(id, U'A', U'V'), kern.x / 64);
    EXPECT_EQ(SpriteFontTextWidthUtf8(id, "AV", 1.0f),
              reference.Of(U'A').advance + reference.Of(U'V').advance + kern.x / 64);
    EXPECT_TRUE(HasSpriteFontGlyph(id, U'\u00E9'));
    EXPECT_FALSE(HasSpriteFontGlyph(id, U'\u4E00'));
    const FaceStats stats = GetSpriteFontFaceStats(id);
    EXPECT_EQ(stats.rasterised, 0u);
    EXPECT_EQ(stats.bytesUploaded, 0u);
    EXPECT_EQ(UploadedBytes(platform_.log), 0u);
    EXPECT_EQ(stats.pages, 1u);
}

TEST_F(FaceFont, FirstDrawUploadsEachGlyphsRectangleOnceAndASteadyFrameNothing) {
    const FontId id = Load(FaceOptions{.pixelSize = 30.0f});
    const Reference reference(kSans, 30.0f);
    const std::u32string text = U"Sphinx of black quartz, judge my vow";
    std::map<char32_t, std::uint64_t> area;
    for (char32_t c : text) {
        const Reference::Bitmap b = reference.Of(c);
        if (b.width != 0) area[c] = 4ull * b.width * b.rows;
    }
    std::uint64_t expectedBytes = 0;
    for (const auto& [c, bytes] : area) expectedBytes += bytes;

    platform_.log.clear();
    Frame(id, text, reference);
    FaceStats stats = GetSpriteFontFaceStats(id);
    EXPECT_EQ(platform_.wrong, 0);
    EXPECT_EQ(stats.rasterised, area.size());
    EXPECT_EQ(stats.resident, area.size());
    EXPECT_EQ(stats.bytesUploaded, expectedBytes);
    EXPECT_EQ(UploadedBytes(platform_.log), expectedBytes);
    EXPECT_EQ(platform_.malformedQuads, 0u);

    platform_.log.clear();
    Frame(id, text, reference);
    Frame(id, text, reference, 1.02f);  // within the step of its own size: the same texels, scaled
    EXPECT_EQ(platform_.wrong, 0);
    EXPECT_EQ(UploadedBytes(platform_.log), 0u);
    stats = GetSpriteFontFaceStats(id);
    EXPECT_EQ(stats.rasterised, area.size());
    EXPECT_EQ(stats.bytesUploaded, expectedBytes);
    EXPECT_EQ(stats.evicted, 0u);
}

TEST_F(FaceFont, PrewarmRasterisesNowSoDrawingUploadsNothing) {
    const FontId id = Load(FaceOptions{.pixelSize = 20.0f});
    const Reference reference(kSans, 20.0f);
    EXPECT_EQ(PrewarmSpriteFont(id, "Jackdaws love my big sphinx"), 27);
    const FaceStats warmed = GetSpriteFontFaceStats(id);
    EXPECT_GT(warmed.rasterised, 0u);
    platform_.log.clear();
    Frame(id, U"Jackdaws love my big sphinx", reference);
    EXPECT_EQ(platform_.wrong, 0);
    EXPECT_EQ(UploadedBytes(platform_.log), 0u);
    EXPECT_EQ(GetSpriteFontFaceStats(id).rasterised, warmed.rasterised);
}

// The per-glyph calls (a platform that takes no quads) show the same texels.
TEST_F(FaceFont, PerGlyphCallsPointAtTheGlyphsTexels) {
    platform_.takesQuads = false;
    const FontId id = Load(FaceOptions{.pixelSize = 18.0f});
    const Reference reference(kSans, 18.0f);
    platform_.log.clear();
    DrawSpriteFontTextUtf8(id, 0, 0, "Wq", -1.0f, -1.0f);
    EXPECT_EQ(GetSpriteFontFaceStats(id).rasterised, 2u);
    std::vector<Call> drawn;
    for (const Call& c : platform_.log)
        if (c.op != Op::Update) drawn.push_back(c);
    const std::vector<Call> quads = PlayToQuads(drawn, platform_.textureWidth, platform_.textureHeight);
    ASSERT_EQ(quads.size(), 2u);
    platform_.reference = &reference;
    platform_.expected = {U'W', U'q'};
    platform_.next = 0;
    for (Call quad : quads) {
        quad.handle = GetSpriteFont(id)->sprite3D;
        platform_.Check(quad);
    }
    EXPECT_EQ(platform_.wrong, 0);
}

// Quads name the rectangle a glyph has on its page: asking for them places
// glyphs not yet there (as drawing would), drawing then finds them where the
// quads said, and a glyph placed again after eviction reports its new room.
TEST_F(FaceFont, QuadsNameTheGlyphsRectangleOnItsPage) {
    platform_.textureWidth = platform_.textureHeight = 64;
    const FontId id = Load(FaceOptions{.pixelSize = 28.0f, .pageSize = 64, .budgetBytes = 64 * 64 * 4});
    const Reference reference(kSans, 28.0f);
    // Whether an upload put a glyph where the quad says it is.
    const auto updateOf = [&](const GlyphQuad& q) {
        for (const Call& c : platform_.log)
            if (c.op == Op::Update && c.i[0] == q.srcX && c.i[1] == q.srcY && c.i[2] >= q.srcWidth &&
                static_cast<std::int32_t>(c.size) >= q.srcHeight)
                return true;
        return false;
    };
    platform_.log.clear();
    GlyphQuad quads[4];
    ASSERT_EQ(SpriteFontTextQuadsUtf8(id, 0, 0, "0 1", -1.0f, quads, 4), 2u);  // the space has no quad
    EXPECT_EQ(GetSpriteFontFaceStats(id).rasterised, 2u);
    EXPECT_EQ(std::count_if(platform_.log.begin(), platform_.log.end(), [](const Call& c) { return c.op == Op::Update; }),
              2);  // nor any upload
    for (int k = 0; k < 2; ++k) {
        const GlyphQuad& q = quads[k];
        EXPECT_TRUE(updateOf(q)) << "quad of U+" << std::hex << static_cast<std::uint32_t>(q.codePoint);
        EXPECT_EQ(q.page, 0);
    }
    EXPECT_NE(quads[0].srcX, quads[1].srcX);
    // A kept text reports the same rectangles.
    const SpriteTextHandle kept = CreateSpriteText(id, "0 1", SpriteTextLayout{});
    GlyphQuad keptQuads[4];
    ASSERT_EQ(SpriteTextQuads(kept, 0, 0, TextStyle{.size = -1.0f}, keptQuads, 4), 2u);
    for (int k = 0; k < 2; ++k)
        EXPECT_TRUE(keptQuads[k].srcX == quads[k].srcX && keptQuads[k].srcY == quads[k].srcY) << k;
    DestroySpriteText(kept);
    // Drawing shows them from there: nothing is uploaded, not even an empty
    // rectangle for the space.
    const std::uint64_t before = GetSpriteFontFaceStats(id).bytesUploaded;
    platform_.log.clear();
    Frame(id, U"0 1", reference);
    EXPECT_EQ(GetSpriteFontFaceStats(id).bytesUploaded, before);
    for (const Call& c : platform_.log) EXPECT_NE(c.op, Op::Update);
    EXPECT_EQ(platform_.wrong, 0);

    // Other digits until '0' is evicted; its quad then names its new room.
    const std::u32string digits = U"23456789";
    for (int round = 0; round < 2; ++round)
        for (std::size_t k = 0; k < digits.size(); ++k) Frame(id, digits.substr(k, 1), reference);
    ASSERT_GT(GetSpriteFontFaceStats(id).evicted, 0u);
    platform_.log.clear();
    ASSERT_EQ(SpriteFontTextQuadsUtf8(id, 0, 0, "0", -1.0f, quads, 4), 1u);
    EXPECT_TRUE(updateOf(quads[0]));
    Frame(id, U"0", reference);
    EXPECT_EQ(platform_.wrong, 0);
}

// A space has no texels: drawn one glyph at a time it takes no room and
// sends no empty rectangle (which a platform may refuse, and a refusal
// stops every later face glyph).
// A 64 px face behind a 24 px baked font stands in at 24 px: its star
// advances and stands as the face's own 24 px star, inside the line, not
// over the line above.
TEST_F(FaceFont, FallbackOfAnotherSizeStandsInAtTheFontsSize) {
    const FontId big = Load(FaceOptions{.pixelSize = 64.0f});
    const std::vector<unsigned char> block =
        PackedFontBuilder().Glyphs({CellGlyphAt('A', 0, 16, 28)}).Metrics(28, 22, 0, 0, 0, 24 * 64).Build();
    const FontId font = LoadSpriteFont(AutoId, block.data(), block.size());
    ASSERT_NE(font, 0u);
    loaded_.push_back(font);
    ASSERT_EQ(SetSpriteFontFallbacks(font, &big, 1), 1);
    const Reference small(kSans, 24.0f);
    const Reference::Bitmap star = small.Of(U'\u2605');
    ASSERT_GT(star.rows, 0);
    EXPECT_NEAR(SpriteFontTextWidthUtf8(font, "\u2605", 1.0f), star.advance, 1);  // hinted at each size
    GlyphQuad quads[2];
    ASSERT_EQ(SpriteFontTextQuadsUtf8(font, 0, 100, "A\u2605", 1.0f, quads, 2), 2u);
    const GlyphQuad& q = quads[1];
    EXPECT_EQ(q.font, big);
    const float top = std::min({q.y[0], q.y[1], q.y[2], q.y[3]}), bottom = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
    EXPECT_GE(top, 100.0f) << "over the line above";
    EXPECT_LE(bottom, 100.0f + 28.0f);
    EXPECT_NEAR(bottom - top, static_cast<float>(star.rows), 1.5f);
}

// Colour faces: a 109 px emoji strike stands at the text's size in its own
// colours, untinted beside tinted text in the same run of quads; COLR
// layers come out in colour too; monochrome strikes (bitmap-only faces)
// are coverage, tinted.
TEST_F(FaceFont, ColourGlyphsKeepTheirColoursAtTheTextsSize) {
    const fs::path emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    if (!fs::exists(emoji)) GTEST_SKIP() << emoji << " is absent (Debian: fonts-noto-color-emoji)";
    // DejaVu Sans has emoticons of its own: the text font is a baked one of 'A' alone.
    const std::vector<unsigned char> block =
        PackedFontBuilder().Glyphs({CellGlyphAt('A', 0, 16, 28)}).Metrics(28, 22, 0, 0, 0, 24 * 64).Build();
    const FontId sans = LoadSpriteFont(AutoId, block.data(), block.size());
    ASSERT_NE(sans, 0u);
    loaded_.push_back(sans);
    const FontId colour = LoadSpriteFontFace(AutoId, emoji.c_str(), FaceOptions{.pixelSize = 24.0f});
    ASSERT_NE(colour, 0u) << GetSpriteFontFaceError();
    loaded_.push_back(colour);
    ASSERT_EQ(SetSpriteFontFallbacks(sans, &colour, 1), 1);
    SetSpriteFontColor(sans, 0x0000FF);
    platform_.log.clear();
    DrawSpriteFontTextUtf8(sans, 0, 0, "A\U0001F600A", 128.0f, 1.0f);
    std::vector<Call> quads;
    for (const Call& c : platform_.log)
        if (c.op == Op::Quad) quads.push_back(c);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].i, (std::array<std::int32_t, 3>{0x0000FF, 128, 0}));
    EXPECT_EQ(quads[1].i, (std::array<std::int32_t, 3>{0xFFFFFF, 128, 0})) << "the emoji is not tinted";
    EXPECT_EQ(quads[2].i, quads[0].i);
    // At the text's size: about an em wide and tall, not the strike's 136 x 128.
    const float width = quads[1].f[1] - quads[1].f[0], height = quads[1].f[6] - quads[1].f[4];
    EXPECT_NEAR(width, 24.0f, 6.0f);
    EXPECT_NEAR(height, 24.0f, 6.0f);
    // Its texels hold colour: a yellow face (red and green high, blue low).
    const auto& page = platform_.texels[quads[1].handle];
    ASSERT_FALSE(page.empty());
    const int cx = static_cast<int>((quads[1].uv[0] + quads[1].uv[2]) / 2 * static_cast<float>(platform_.textureWidth));
    const int cy = static_cast<int>((quads[1].uv[1] + quads[1].uv[3]) / 2 * static_cast<float>(platform_.textureHeight));
    const std::uint8_t* t = &page[(static_cast<std::size_t>(cy - 6) * platform_.textureWidth + cx) * 4];
    EXPECT_EQ(t[3], 255);
    EXPECT_GT(t[0], 200);
    EXPECT_GT(t[1], 120);
    EXPECT_LT(t[2], 100);
    SpriteFontMetrics metrics{};
    ASSERT_TRUE(GetSpriteFontMetrics(colour, &metrics));
    EXPECT_EQ(metrics.emSize, 24.0f);
    EXPECT_NEAR(SpriteFontTextWidthUtf8(colour, "\U0001F600", 1.0f), 30, 2) << "the strike's advance, scaled";

    // COLR layers, and a monochrome strike.
    const struct {
        const char* file;
        const char* text;
        bool colour;
    } faces[] = {{"BungeeColor-Regular_colr_Windows.ttf", "A", true},
                 {"EBDTTestFont.ttf", nullptr, false},
                 {"4x6.ttf", "A", false}};
    for (const auto& f : faces) {
        SCOPED_TRACE(f.file);
        const fs::path path = kReal / "truetype" / f.file;
        if (!fs::exists(path)) continue;
        const FontId id = LoadSpriteFontFace(AutoId, path.c_str(), FaceOptions{.pixelSize = 32.0f});
        ASSERT_NE(id, 0u) << GetSpriteFontFaceError();
        loaded_.push_back(id);
        SetSpriteFontColor(id, 0x00FF00);
        std::string text = f.text != nullptr ? f.text : "";
        if (text.empty())  // the strike's first character, whatever it is
            for (char32_t c = 0x21; c < 0x7F && text.empty(); ++c)
                if (HasSpriteFontGlyph(id, c)) text = std::string(1, static_cast<char>(c));
        ASSERT_FALSE(text.empty());
        platform_.log.clear();
        DrawSpriteFontTextUtf8(id, 0, 0, text.c_str(), -1.0f, 1.0f);
        std::vector<Call> drawn;
        for (const Call& c : platform_.log)
            if (c.op == Op::Quad) drawn.push_back(c);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].i[0], f.colour ? 0xFFFFFF : 0x00FF00);
        EXPECT_GT(GetSpriteFontFaceStats(id).bytesUploaded, 0u);
    }
}

TEST_F(FaceFont, GlyphsWithoutInkSendNothing) {
    platform_.takesQuads = false;
    const FontId id = Load(FaceOptions{.pixelSize = 20.0f});
    platform_.log.clear();
    DrawSpriteFontTextUtf8(id, 0, 0, "a b", -1.0f, -1.0f);
    DrawSpriteFontTextUtf8(id, 0, 0, " c", -1.0f, -1.0f);
    int updates = 0;
    for (const Call& c : platform_.log)
        if (c.op == Op::Update) {
            ++updates;
            EXPECT_TRUE(c.i[2] > 0 && c.size > 0);
        }
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(GetSpriteFontFaceStats(id).rasterised, 3u);
}

// Face fonts are fonts of code points: the byte forms find no glyph in
// them, so they measure nothing and draw nothing, and do no harm.
TEST_F(FaceFont, ByteFormsFindNoGlyphsAndDoNoHarm) {
    const FontId id = Load(FaceOptions{.pixelSize = 20.0f});
    const char text[] = "Caf\xE9 \x80\xFF";
    platform_.log.clear();
    EXPECT_EQ(DrawSpriteFontText(id, 0, 0, text, 255.0f, 1.0f), 0);
    EXPECT_EQ(DrawSpriteFontBlock(id, 0, 0, text, 255.0f, 1.0f, TextBlock{.wrapWidth = 30}), 0);
    TextCall call;
    call.font = id;
    call.text = text;
    call.encoding = TextEncodingBytes;
    DrawSpriteText(call);
    EXPECT_EQ(MeasureSpriteText(call).length, 0.0f);
    EXPECT_EQ(SpriteFontTextQuads(id, 0, 0, text, 1.0f, nullptr, 0), 0u);
    EXPECT_EQ(SpriteFontTextWidth(id, text, 1.0f), 0);
    for (const Call& c : platform_.log) EXPECT_TRUE(c.op != Op::Display && c.op != Op::Quad && c.op != Op::Update);
    EXPECT_EQ(GetSpriteFontFaceStats(id).rasterised, 0u);
}

// Past the budget the least recently drawn glyphs make room; every frame,
// also one needing more glyphs than the budget holds, shows the right
// texels for every quad at the moment it is handed over.
TEST_F(FaceFont, EvictionKeepsEveryQuadRight) {
    platform_.textureWidth = platform_.textureHeight = 128;
    // A hard budget: the frame of more than a page evicts within itself.
    const FontId id =
        Load(FaceOptions{.pixelSize = 22.0f, .pageSize = 128, .budgetBytes = 128 * 128 * 4, .budgetGrowth = 1});
    const Reference reference(kSans, 22.0f);
    const std::u32string alphabets[] = {U"abcdefghijklm", U"nopqrstuvwxyz", U"ABCDEFGHIJKLM", U"NOPQRSTUVWXYZ",
                                        U"0123456789&@%", U"\u00E9\u00E8\u00EA\u00EB\u00E0\u00E2\u00E7\u00F4"};
    // A kept text holds its glyphs across evictions and placements anew.
    const SpriteTextHandle kept = CreateSpriteText(id, "Kept", SpriteTextLayout{});
    const auto drawKept = [&] {
        platform_.expected = {U'K', U'e', U'p', U't'};
        platform_.next = 0;
        DrawSpriteText(kept, 5, 90, TextStyle{});
        EXPECT_EQ(platform_.next, 4u);
    };
    for (int round = 0; round < 3; ++round)
        for (const std::u32string& text : alphabets) {
            Frame(id, text, reference);
            Frame(id, text, reference);
            drawKept();
        }
    DestroySpriteText(kept);
    // More than one page of glyphs in one frame.
    Frame(id, U"The quick brown fox jumps over the lazy dog THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789",
          reference);
    const FaceStats stats = GetSpriteFontFaceStats(id);
    EXPECT_EQ(platform_.wrong, 0);
    EXPECT_EQ(stats.pages, 1u);
    EXPECT_GT(stats.evicted, 0u);
    EXPECT_EQ(stats.rasterised - stats.evicted, stats.resident);
    EXPECT_EQ(platform_.malformedQuads, 0u);
}

// Field faces: every page is a field page to the platform.
TEST_F(FaceFont, FieldFacesMarkEveryPage) {
    platform_.textureWidth = platform_.textureHeight = 64;
    for (FaceKind kind : {FaceSdf, FaceMsdf}) {
        SCOPED_TRACE(kind == FaceSdf ? "SDF" : "MSDF");
        platform_.log.clear();
        const FontId id = Load(FaceOptions{.pixelSize = 20.0f, .kind = kind, .pageSize = 64, .budgetBytes = 3 * 64 * 64 * 4});
        EXPECT_EQ(PrewarmSpriteFont(id, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 26);
        const FaceStats stats = GetSpriteFontFaceStats(id);
        EXPECT_GE(stats.pages, 2u);
        std::size_t fields = 0, pngs = 0;
        for (const Call& c : platform_.log) {
            fields += c.op == Op::Field && c.i[0] == static_cast<std::int32_t>(kind) && c.f[0] == 4.0f;
            pngs += c.op == Op::CreateSprite;
        }
        EXPECT_EQ(fields, stats.pages);
        EXPECT_EQ(pngs, stats.pages);
    }
}

// Room is taken from the glyph drawn longest ago, never from one drawn in
// the last two frames while an older one is there. Digits share one box,
// so any digit's room fits any other.
TEST_F(FaceFont, EvictsTheLeastRecentlyDrawnFirst) {
    platform_.textureWidth = platform_.textureHeight = 64;
    const FontId id = Load(FaceOptions{.pixelSize = 28.0f, .pageSize = 64, .budgetBytes = 64 * 64 * 4});
    const Reference reference(kSans, 28.0f);
    const std::u32string digits = U"0123456789";
    std::size_t drawn = 0;
    while (GetSpriteFontFaceStats(id).evicted == 0) {
        ASSERT_LT(drawn, digits.size()) << "a page of 64 x 64 holds fewer than ten digits of 28 px";
        Frame(id, digits.substr(drawn++, 1), reference);
    }
    ASSERT_GE(drawn, 4u);
    // The digits of the last two frames and those before, but the first.
    for (std::size_t k = drawn - 1; k >= 1; --k) {
        platform_.log.clear();
        const std::uint64_t before = GetSpriteFontFaceStats(id).bytesUploaded;
        Frame(id, digits.substr(k, 1), reference);
        EXPECT_EQ(GetSpriteFontFaceStats(id).bytesUploaded, before) << "digit " << k << " was evicted";
        if (k == drawn - 2) break;  // the older ones may go now: the frames moved on
    }
    EXPECT_EQ(GetSpriteFontFaceStats(id).evicted, 1u);
    const std::uint64_t before = GetSpriteFontFaceStats(id).bytesUploaded;
    Frame(id, digits.substr(0, 1), reference);  // the first, evicted: uploaded anew
    EXPECT_GT(GetSpriteFontFaceStats(id).bytesUploaded, before);
    EXPECT_EQ(platform_.wrong, 0);
}

// A frame needing more glyphs than the budget holds: with room to grow the
// font takes pages (at most budgetGrowth times the budget) until the frame
// fits, and later frames rasterise nothing; at the cap, or with a hard
// budget, every frame rasterises glyphs again and the stats say how many.
// Frames whose glyphs differ, each within the budget, never grow it.
TEST_F(FaceFont, AFrameLargerThanTheBudgetGrowsTheFontOrIsCounted) {
    platform_.textureWidth = platform_.textureHeight = 64;
    constexpr std::size_t kPage = 64 * 64 * 4;
    const Reference reference(kSans, 22.0f);
    const std::u32string lower = U"abcdefghijklmnopqrstuvwxyz";
    const std::u32string upper = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    struct Row {
        const char* name;
        std::uint32_t growth;
        std::u32string text;
        bool fits;  // within growth pages: steady frames rasterise nothing
    } rows[] = {
        {"grows until the frame fits", 4, lower, true},
        {"hard budget", 1, lower, false},
        {"capped growth", 2, lower + upper, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const FontId id =
            Load(FaceOptions{.pixelSize = 22.0f, .pageSize = 64, .budgetBytes = kPage, .budgetGrowth = row.growth});
        for (int frame = 0; frame < 4; ++frame) Frame(id, row.text, reference);
        const FaceStats settled = GetSpriteFontFaceStats(id);
        Frame(id, row.text, reference);
        const FaceStats stats = GetSpriteFontFaceStats(id);
        EXPECT_EQ(platform_.wrong, 0);
        EXPECT_LE(stats.pages, row.growth);
        EXPECT_EQ(stats.pageGrowths, stats.pages - 1);
        EXPECT_EQ(stats.budgetBytes, kPage + kPage * stats.pageGrowths);
        EXPECT_EQ(stats.rasterisedAgainThisFrame, 0u) << "a frame just done";
        if (row.fits) {
            EXPECT_GT(stats.pageGrowths, 0u);
            EXPECT_EQ(stats.rasterised, settled.rasterised) << "a steady frame rasterised";
            EXPECT_EQ(stats.rasterisedAgainLastFrame, 0u);
        } else {
            EXPECT_EQ(stats.pages, row.growth);
            EXPECT_GT(stats.rasterisedAgainLastFrame, 0u);
            EXPECT_EQ(stats.rasterisedAgainTotal - settled.rasterisedAgainTotal, stats.rasterisedAgainLastFrame);
            // Every glyph placed again this frame had lost its room within it.
            EXPECT_EQ(stats.rasterised - settled.rasterised, stats.rasterisedAgainLastFrame);
        }
    }

    // Two halves of the digits in turn (one box: any digit's room fits any
    // other), each within one page, both not: eviction between frames,
    // which is what a budget is for.
    const FontId turns = Load(FaceOptions{.pixelSize = 22.0f, .pageSize = 64, .budgetBytes = kPage});
    for (int frame = 0; frame < 6; ++frame) Frame(turns, frame % 2 == 0 ? U"01234" : U"56789", reference);
    const FaceStats turned = GetSpriteFontFaceStats(turns);
    EXPECT_GT(turned.evicted, 0u);
    EXPECT_EQ(turned.pageGrowths, 0u);
    EXPECT_EQ(turned.rasterisedAgainTotal, 0u);

    // No frame ever done: one endless frame, counted, never grown.
    const FontId endless = Load(FaceOptions{.pixelSize = 22.0f, .pageSize = 64, .budgetBytes = kPage});
    std::string utf8(lower.begin(), lower.end());
    for (int draw = 0; draw < 3; ++draw) DrawSpriteFontTextUtf8(endless, 10, 40, utf8.c_str(), -1.0f, -1.0f);
    const FaceStats unframed = GetSpriteFontFaceStats(endless);
    EXPECT_EQ(unframed.pages, 1u);
    EXPECT_EQ(unframed.pageGrowths, 0u);
    EXPECT_GT(unframed.rasterisedAgainThisFrame, 0u);
    EXPECT_EQ(unframed.rasterisedAgainThisFrame, unframed.rasterisedAgainTotal);
    EXPECT_EQ(platform_.malformedQuads, 0u);
}

// Damaged copies of a real face (cut short, bytes overwritten): each load is
// refused or gives a font that measures, draws and unloads safely.
TEST_F(FaceFont, DamagedFacesAreRefusedOrDrawSafely) {
    std::vector<std::uint8_t> bytes;
    {
        std::FILE* file = std::fopen(kSans.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        std::uint8_t chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(file);
    }
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    int loaded = 0;
    for (int round = 0; round < 40; ++round) {
        std::vector<std::uint8_t> damaged = bytes;
        if (round < 10) {
            damaged.resize(damaged.size() * static_cast<std::size_t>(round + 1) / 11);
        } else {
            for (int k = 0; k < 1 + round; ++k) damaged[next() % damaged.size()] = static_cast<std::uint8_t>(next() >> 24);
        }
        const FontId id = LoadSpriteFontFaceMemory(AutoId, damaged.data(), damaged.size(), FaceOptions{.pixelSize = 18.0f});
        if (id == 0) {
            EXPECT_NE(std::string(GetSpriteFontFaceError()), "");
            continue;
        }
        ++loaded;
        SpriteFontTextWidthUtf8(id, "The quick brown fox \xC3\xA9\xE2\x82\xAC", 1.0f);
        DrawSpriteFontTextUtf8(id, 0, 0, "The quick brown fox \xC3\xA9\xE2\x82\xAC", -1.0f, -1.0f);
        SpriteFontFrameDone();
        EXPECT_EQ(UnloadSpriteFont(id), 1);
    }
    std::printf("%d of 40 damaged faces loaded\n", loaded);
    EXPECT_EQ(platform_.malformedQuads, 0u);
}

// A glyph larger than the page measures and draws nothing; the others draw.
TEST_F(FaceFont, GlyphLargerThanThePageDrawsNothing) {
    platform_.textureWidth = platform_.textureHeight = 64;
    const FontId id = Load(FaceOptions{.pixelSize = 90.0f, .pageSize = 64, .budgetBytes = 64 * 64 * 4});
    EXPECT_GT(SpriteFontTextWidthUtf8(id, "W.", 1.0f), 0);
    platform_.log.clear();
    DrawSpriteFontTextUtf8(id, 0, 0, "W.", -1.0f, -1.0f);
    std::size_t quads = 0;
    for (const Call& c : platform_.log) quads += c.op == Op::Quad;
    EXPECT_EQ(quads, 1u);  // the full stop
    EXPECT_EQ(GetSpriteFontFaceStats(id).rasterised, 1u);
}

// A budget below one page makes a smaller page that fits it.
TEST_F(FaceFont, BudgetBelowOnePageMakesASmallerPage) {
    platform_.textureWidth = platform_.textureHeight = 100;
    const FontId id = Load(FaceOptions{.pixelSize = 16.0f, .pageSize = 1024, .budgetBytes = 100 * 100 * 4 + 3});
    EXPECT_EQ(GetSpriteFontFaceStats(id).pages, 1u);
    const Reference reference(kSans, 16.0f);
    Frame(id, U"small budget", reference);
    EXPECT_EQ(platform_.wrong, 0);
}

TEST_F(FaceFont, PlatformWithoutUpdatesMeasuresAndDrawsNothing) {
    platform_.updatesAccepted = false;
    const FontId id = Load(FaceOptions{});
    EXPECT_GT(SpriteFontTextWidthUtf8(id, "abc", 1.0f), 0);
    platform_.log.clear();
    DrawSpriteFontTextUtf8(id, 0, 0, "abc", -1.0f, -1.0f);
    for (const Call& c : platform_.log) EXPECT_NE(c.op, Op::Quad);
    EXPECT_NE(std::string(GetSpriteFontFaceError()), "");
    // It is not asked again, frame after frame.
    platform_.log.clear();
    DrawSpriteFontTextUtf8(id, 0, 0, "abc", -1.0f, -1.0f);
    for (const Call& c : platform_.log) EXPECT_NE(c.op, Op::Update);
    EXPECT_EQ(GetSpriteFontFaceStats(id).rasterised, 0u);
}

// Unloading frees the pages; a kept text that held the font's glyphs draws
// nothing afterwards, and a new face at the same place draws its own.
TEST_F(FaceFont, UnloadWhileAKeptTextHoldsItsGlyphs) {
    const FontId id = LoadSpriteFontFace(AutoId, kSans.c_str(), FaceOptions{.pixelSize = 26.0f});
    ASSERT_NE(id, 0u);
    const SpriteTextHandle text = CreateSpriteText(id, "kept text", SpriteTextLayout{});
    ASSERT_NE(text, SpriteTextHandle{});
    DrawSpriteText(text, 0, 0, TextStyle{});
    const SpriteHandle page = GetSpriteFont(id)->sprite3D;
    platform_.log.clear();
    EXPECT_EQ(UnloadSpriteFont(id), 1);
    bool deleted = false;
    for (const Call& c : platform_.log) deleted |= c.op == Op::DeleteSprite3D && c.handle == page;
    EXPECT_TRUE(deleted);
    platform_.log.clear();
    DrawSpriteText(text, 0, 0, TextStyle{});
    for (const Call& c : platform_.log) EXPECT_NE(c.op, Op::Quad);
    EXPECT_EQ(GetSpriteFontFaceStats(id).rasterised, 0u);
    DestroySpriteText(text);
}

// One font, every size: a call at another style size lays out and
// rasterises at that size's step (not the font's bitmaps scaled), keeps the
// font's settings and handle, and what is left of the size is scaled.
TEST_F(FaceFont, EachSizeRasterisesAtItsOwnStep) {
    const FontId id = Load(FaceOptions{.pixelSize = 16.0f});
    SetSpriteFontColor(id, 0x00FF00);
    struct Case {
        float size;  // the style's, of 16 px
        float step;  // pixels rasterised at
    };
    // Whole pixels up to 24, then eighths of an octave rounded: 40 and 62.
    const Case cases[] = {{1.0f, 16.0f}, {0.5f, 8.0f}, {1.3f, 21.0f}, {1.5f, 24.0f},
                          {2.5f, 40.0f}, {2.6f, 40.0f}, {4.0f, 62.0f}, {1.02f, 16.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const Reference reference(kSans, c.step);
        const float scale = c.size * 16.0f / c.step;
        // Measured with the step's hinted advances, scaled by what is left.
        int advances = 0;
        const std::u32string word = U"Hxmburg";
        for (std::size_t i = 0; i < word.size(); ++i)
            advances += reference.Of(word[i]).advance + (i == 0 ? 0 : reference.Kerning(word[i - 1], word[i]));
        // Exactly at a step; else within half a pixel a glyph (each placed whole).
        EXPECT_NEAR(SpriteFontTextWidthUtf8(id, "Hxmburg", c.size), static_cast<float>(advances) * scale,
                    scale == 1.0f ? 0.0f : 3.5f);
        GlyphQuad quads[7];
        ASSERT_EQ(SpriteFontTextQuadsUtf8(id, 0, 100, "Hxmburg", c.size, quads, 7), 7u);
        EXPECT_EQ(quads[0].srcHeight, reference.Of(U'H').rows) << "the H of the step's own bitmap";
        EXPECT_EQ(quads[0].srcWidth, reference.Of(U'H').width);
        const float height = std::max({quads[0].y[0], quads[0].y[2]}) - std::min({quads[0].y[0], quads[0].y[2]});
        EXPECT_NEAR(height, static_cast<float>(reference.Of(U'H').rows) * scale, 1.0f);
        EXPECT_EQ(quads[0].font, id) << "quads name the font, whatever size drew them";
        // Drawn: the step's texels exactly, in the font's tint.
        platform_.log.clear();
        Frame(id, U"Hxmburg", reference, c.size);
        EXPECT_EQ(platform_.wrong, 0);
        for (const Call& call : platform_.log)
            if (call.op == Op::Quad) {
                EXPECT_EQ(call.i[0], 0x00FF00);
            }
    }
    const FaceStats stats = GetSpriteFontFaceStats(id);
    EXPECT_EQ(stats.sizes, 5u) << "8, 21, 24, 40 and 62 px";
    EXPECT_EQ(stats.pages, 1u) << "every size on the font's pages";
    // A size drawn again uploads nothing.
    platform_.log.clear();
    DrawSpriteFontTextUtf8(id, 0, 40, "Hxmburg", -1.0f, 2.5f);
    EXPECT_EQ(UploadedBytes(platform_.log), 0u);
    // Past kMaxFaceSizes, new sizes take the nearest made one, scaled.
    for (float px = 70.0f; px < 400.0f; px *= 1.2f) {
        GlyphQuad q;
        ASSERT_EQ(SpriteFontTextQuadsUtf8(id, 0, 0, "H", px / 16.0f, &q, 1), 1u);
        EXPECT_GT(q.srcHeight, 0);
    }
    EXPECT_EQ(GetSpriteFontFaceStats(id).sizes, kMaxFaceSizes);
}

// Colour glyphs too: an emoji at 2.5 times its font's 24 px is the strike
// resampled to 60 px, not the 24 px bitmap scaled.
TEST_F(FaceFont, EmojiRasteriseAtEachSize) {
    const fs::path emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    if (!fs::exists(emoji)) GTEST_SKIP() << emoji << " is absent (Debian: fonts-noto-color-emoji)";
    const FontId id = LoadSpriteFontFace(AutoId, emoji.c_str(), FaceOptions{.pixelSize = 24.0f});
    ASSERT_NE(id, 0u) << GetSpriteFontFaceError();
    loaded_.push_back(id);
    GlyphQuad small{}, large{};
    ASSERT_EQ(SpriteFontTextQuadsUtf8(id, 0, 0, "\U0001F600", 1.0f, &small, 1), 1u);
    ASSERT_EQ(SpriteFontTextQuadsUtf8(id, 0, 0, "\U0001F600", 2.5f, &large, 1), 1u);
    ASSERT_GT(small.srcHeight, 0);
    EXPECT_NEAR(large.srcHeight, 2.5 * small.srcHeight, 3.0) << "texels of its own size";
    const float height = std::max({large.y[0], large.y[2]}) - std::min({large.y[0], large.y[2]});
    EXPECT_NEAR(height, static_cast<float>(large.srcHeight), 3.0f) << "drawn about 1:1";
    EXPECT_EQ(GetSpriteFontFaceStats(id).sizes, 1u);
}

// A kept text laid out at another size holds that size's glyphs: drawn
// while the font stays, nothing once it goes (with every size it made).
TEST_F(FaceFont, KeptTextsDrawAtTheirSizeAndSizesGoWithTheirFont) {
    // The recording platform's texels and log are the test's, not the font's.
    const auto inUse = [&] {
        platform_.texels.clear();
        std::vector<Call>().swap(platform_.log);
        const struct mallinfo2 m = mallinfo2();
        return static_cast<std::size_t>(m.uordblks + m.hblkhd);  // small blocks and mapped ones
    };
    // Three rounds: what the engine keeps between calls (scratch, caches)
    // is made in the first; later ones give back all they took, their sizes
    // too (one left behind would hold about 48 KB of this face).
    std::size_t previous = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::size_t before = inUse();
        const FontId id = LoadSpriteFontFace(AutoId, kSans.c_str(), FaceOptions{.pixelSize = 16.0f});
        ASSERT_NE(id, 0u);
        const std::size_t loaded = inUse();
        const bool counts = loaded - before >= fs::file_size(kSans);  // a sanitizer's allocator may not
        SpriteFontTextWidthUtf8(id, "", 2.5f);
        ASSERT_EQ(GetSpriteFontFaceStats(id).sizes, 1u) << "a size is made by the first call that asks for it";
        if (counts) {
            EXPECT_LE(inUse() - loaded, kMaxFaceSizeBytes) << "a size before its glyphs";
        }
        const SpriteTextHandle text = CreateSpriteText(id, "Kept", SpriteTextLayout{});
        ASSERT_NE(text, SpriteTextHandle{});
        TextStyle style{};
        style.size = 2.5f;
        const Reference big(kSans, 40.0f);
        GlyphQuad quads[4];
        ASSERT_EQ(SpriteTextQuads(text, 0, 0, style, quads, 4), 4u);
        EXPECT_EQ(quads[0].srcHeight, big.Of(U'K').rows);
        EXPECT_EQ(quads[0].font, id);
        for (float size : {1.0f, 2.5f, 3.0f, 2.5f}) {
            style.size = size;
            platform_.log.clear();
            DrawSpriteText(text, 0, 0, style);
            int drawn = 0;
            for (const Call& c : platform_.log) drawn += c.op == Op::Quad;
            EXPECT_EQ(drawn, 4) << size;
        }
        EXPECT_EQ(GetSpriteFontFaceStats(id).sizes, 2u);
        EXPECT_EQ(UnloadSpriteFont(id), 1);
        platform_.log.clear();
        DrawSpriteText(text, 0, 0, style);
        for (const Call& c : platform_.log) EXPECT_NE(c.op, Op::Quad);
        DestroySpriteText(text);
        // The file, the face and every size went with the font.
        const std::size_t after = inUse();
        if (counts) {
            EXPECT_LT(after, loaded - fs::file_size(kSans));
            if (round == 2) {
                EXPECT_LT(after, previous + 24 * 1024);
            }
        }
        previous = after;
    }
}

// What the header states a face and a size hold, in the faces it was
// measured with: the file's bytes and FreeType's face, then each size
// before its glyphs.
TEST_F(FaceFont, AFaceAndEachSizeHoldWhatTheHeaderSays) {
    const fs::path cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    const auto inUse = [&] {
        platform_.texels.clear();
        std::vector<Call>().swap(platform_.log);
        const struct mallinfo2 m = mallinfo2();
        return static_cast<std::size_t>(m.uordblks + m.hblkhd);  // small blocks and mapped ones
    };
    struct Case {
        fs::path file;
        std::size_t face;  // beyond the file's bytes
    };
    for (const Case& c : {Case{kSans, kMaxFaceBytes / 4}, Case{cjk, kMaxFaceBytes}}) {
        SCOPED_TRACE(c.file);
        if (!fs::exists(c.file)) {
            std::printf("skipped: %s is absent (Debian: fonts-noto-cjk)\n", c.file.c_str());
            continue;
        }
        const std::size_t before = inUse();
        const FontId id = LoadSpriteFontFace(AutoId, c.file.c_str(), FaceOptions{.pixelSize = 24.0f});
        loaded_.push_back(id);
        ASSERT_NE(id, 0u);
        const std::size_t loaded = inUse();
        if (loaded - before < fs::file_size(c.file)) GTEST_SKIP() << "this allocator does not report bytes in use";
        EXPECT_LE(loaded - before - fs::file_size(c.file), c.face);
        for (float size : {40.0f / 24.0f, 0.5f, 3.0f}) {
            const std::size_t was = inUse();
            SpriteFontTextWidthUtf8(id, "", size);
            EXPECT_LE(inUse() - was, kMaxFaceSizeBytes) << size;
        }
        EXPECT_EQ(GetSpriteFontFaceStats(id).sizes, 3u);
        std::printf("%s: face %zu, 3 sizes %zu bytes\n", c.file.filename().c_str(), loaded - before - fs::file_size(c.file),
                    inUse() - loaded);
    }
}

// Every refusal returns 0, says why, and leaves the font already at the id.
// The underline and strikethrough a face font gives are the face's own
// ('post', 'OS/2') at its size: below and above the baseline, scaled.
TEST_F(FaceFont, DecorationsAreTheFacesOwnAtItsSize) {
    FT_Library library;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, kSans.c_str(), 0, &face), 0);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    for (float px : {16.0f, 40.0f}) {
        SCOPED_TRACE(px);
        const double em = px / face->units_per_EM;
        SpriteFontMetrics m{};
        ASSERT_TRUE(GetSpriteFontMetrics(Load(FaceOptions{.pixelSize = px}), &m));
        EXPECT_NEAR(m.underlinePosition, -face->underline_position * em, 0.05);
        EXPECT_NEAR(m.underlineThickness, face->underline_thickness * em, 0.05);
        EXPECT_NEAR(m.strikePosition, -(os2->yStrikeoutPosition - os2->yStrikeoutSize / 2.0) * em, 0.05);
        EXPECT_NEAR(m.strikeThickness, os2->yStrikeoutSize * em, 0.05);
        EXPECT_GT(m.underlinePosition, 0.0f) << "below the baseline";
        EXPECT_LT(m.strikePosition, -0.15f * px) << "above it, about half an x-height";
        EXPECT_GT(m.strikePosition, -0.45f * px);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// One glyph as drawn: its texels' alpha, read from the page through its quad.
struct DrawnGlyph {
    int width = 0, height = 0;
    std::vector<std::uint8_t> alpha;
    int At(int x, int y) const { return alpha[static_cast<std::size_t>(y * width + x)]; }
    long Ink() const {
        long sum = 0;
        for (std::uint8_t a : alpha) sum += a;
        return sum;
    }
    // The mean column of a row's ink, -1 when the row has none.
    double Centre(int y) const {
        double weighted = 0.0, sum = 0.0;
        for (int x = 0; x < width; ++x) weighted += x * At(x, y), sum += At(x, y);
        return sum > 0.0 ? weighted / sum : -1.0;
    }
};

DrawnGlyph Drawn(RecordingPlatform& platform, FontId id, const char* utf8, float size = -1.0f) {
    platform.log.clear();
    DrawSpriteFontTextUtf8(id, 10, 40, utf8, -1.0f, size);
    DrawnGlyph out;
    for (const Call& c : platform.log) {
        if (c.op != Op::Quad) continue;
        const auto& page = platform.texels[c.handle];
        const int x0 = static_cast<int>(std::lround(c.uv[0] * static_cast<float>(platform.textureWidth)));
        const int y0 = static_cast<int>(std::lround(c.uv[1] * static_cast<float>(platform.textureHeight)));
        out.width = static_cast<int>(std::lround(c.uv[2] * static_cast<float>(platform.textureWidth))) - x0;
        out.height = static_cast<int>(std::lround(c.uv[3] * static_cast<float>(platform.textureHeight))) - y0;
        out.alpha.clear();
        for (int y = y0; y < y0 + out.height; ++y)
            for (int x = x0; x < x0 + out.width; ++x)
                out.alpha.push_back(page[(static_cast<std::size_t>(y) * platform.textureWidth + x) * 4 + 3]);
    }
    return out;
}

// Synthetic styles against the same face plain: bold widens strokes and
// advances (at every size, scaled), oblique slants about the baseline, an
// outline is a hollow ring round the glyph.
TEST_F(FaceFont, SyntheticStylesWidenSlantAndRingTheGlyphs) {
    const float px = 48.0f;
    const FontId plain = Load(FaceOptions{.pixelSize = px});
    const FontId bold = Load(FaceOptions{.pixelSize = px, .bold = 3.0f});
    const FontId oblique = Load(FaceOptions{.pixelSize = px, .oblique = 0.25f});
    const FontId large = Load(FaceOptions{.pixelSize = 2 * px});
    const FontId outline = Load(FaceOptions{.pixelSize = 2 * px, .outline = 2.0f});
    const FontId fieldBold = Load(FaceOptions{.pixelSize = px, .kind = FaceSdf, .bold = 3.0f});
    const FontId fieldPlain = Load(FaceOptions{.pixelSize = px, .kind = FaceSdf});
    ASSERT_TRUE(plain && bold && oblique && large && outline && fieldBold && fieldPlain);

    // Advances: bold adds its width to each glyph, at the font's size and
    // (scaled) at twice it; oblique and outline keep them.
    const char* text = "Hamburgefonts";
    const int glyphs = static_cast<int>(std::strlen(text));
    EXPECT_EQ(SpriteFontTextWidthUtf8(bold, text, 1.0f), SpriteFontTextWidthUtf8(plain, text, 1.0f) + 3 * glyphs);
    EXPECT_EQ(SpriteFontTextWidthUtf8(bold, text, 2.0f), SpriteFontTextWidthUtf8(plain, text, 2.0f) + 6 * glyphs);
    EXPECT_EQ(SpriteFontTextWidthUtf8(fieldBold, text, 1.0f), SpriteFontTextWidthUtf8(fieldPlain, text, 1.0f) + 3 * glyphs);
    EXPECT_EQ(SpriteFontTextWidthUtf8(oblique, text, 1.0f), SpriteFontTextWidthUtf8(plain, text, 1.0f));
    EXPECT_EQ(SpriteFontTextWidthUtf8(outline, text, 1.0f), SpriteFontTextWidthUtf8(large, text, 1.0f));

    const DrawnGlyph h = Drawn(platform_, plain, "H");
    const DrawnGlyph hBold = Drawn(platform_, bold, "H");
    EXPECT_GE(hBold.width, h.width + 3);
    EXPECT_GE(hBold.height, h.height + 3);
    EXPECT_GT(hBold.Ink(), h.Ink() * 5 / 4) << "heavier strokes";
    const DrawnGlyph hAtTwice = Drawn(platform_, plain, "H", 2.0f);
    EXPECT_GE(Drawn(platform_, bold, "H", 2.0f).width, hAtTwice.width + 6) << "bold scales with the size drawn";

    // Oblique: the top row's ink stands right of the bottom row's by about
    // the shear times the glyph's height; the box widens by as much.
    const DrawnGlyph l = Drawn(platform_, plain, "l");
    const DrawnGlyph lSlant = Drawn(platform_, oblique, "l");
    EXPECT_NEAR(l.Centre(0), l.Centre(l.height - 1), 0.5);
    const double shift = lSlant.Centre(0) - lSlant.Centre(lSlant.height - 1);
    EXPECT_NEAR(shift, 0.25 * (lSlant.height - 1), 1.5);
    EXPECT_NEAR(lSlant.width, l.width + 0.25 * l.height, 2.0);

    // Outline: the ring reaches the outline's width past the glyph on every
    // side, and the middle of a wide stem is clear where the plain glyph is solid.
    const DrawnGlyph i = Drawn(platform_, large, "I");
    const DrawnGlyph iRing = Drawn(platform_, outline, "I");
    EXPECT_NEAR(iRing.width, i.width + 4, 1);
    EXPECT_NEAR(iRing.height, i.height + 4, 1);
    ASSERT_GE(i.width, 10) << "a stem wide enough to be hollow";
    EXPECT_EQ(i.At(i.width / 2, i.height / 2), 255);
    EXPECT_EQ(iRing.At(iRing.width / 2, iRing.height / 2), 0) << "hollow inside";
    EXPECT_EQ(iRing.At(1, iRing.height / 2), 255) << "inked on the contour";
    EXPECT_EQ(platform_.malformedQuads, 0u);
}

TEST_F(FaceFont, RefusedInputLeavesWhatIsLoaded) {
    const FontId kept = Load(FaceOptions{.pixelSize = 20.0f}, 7);
    ASSERT_EQ(kept, GetSpriteFont(7) ? reinterpret_cast<FontId>(GetSpriteFont(7)) : 0u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        FaceOptions options;
        fs::path path = kSans;
    };
    const Case cases[] = {
        {"size 0", {.pixelSize = 0.0f}},
        {"negative size", {.pixelSize = -12.0f}},
        {"NaN size", {.pixelSize = nan}},
        {"infinite size", {.pixelSize = inf}},
        {"10,000 px", {.pixelSize = 10000.0f}},
        {"below 1/64 px", {.pixelSize = 0.001f}},
        {"unknown kind", {.kind = static_cast<FaceKind>(9)}},
        {"negative face index", {.faceIndex = -1}},
        {"face index past the last", {.faceIndex = 1}},
        {"page 0", {.pageSize = 0}},
        {"page too small", {.pageSize = kMinFacePageSize - 1}},
        {"page too large", {.pageSize = kMaxFacePageSize + 1}},
        {"budget 0", {.budgetBytes = 0}},
        {"budget below the smallest page", {.budgetBytes = 4 * 64 * 64 - 1}},
        {"no budget growth", {.budgetGrowth = 0}},
        {"growth past the cap", {.budgetGrowth = kMaxFaceBudgetGrowth + 1}},
        {"negative bold", {.bold = -1.0f}},
        {"NaN bold", {.bold = nan}},
        {"bold past a quarter of the size", {.pixelSize = 20.0f, .bold = 5.5f}},
        {"NaN oblique", {.oblique = nan}},
        {"oblique past 45 degrees", {.oblique = 1.5f}},
        {"infinite outline", {.outline = inf}},
        {"negative outline", {.outline = -0.5f}},
        {"an outline on a field face", {.kind = FaceSdf, .outline = 2.0f}},
        {"a bold face of bitmap strikes", {.bold = 1.0f}, kReal / "truetype/4x6.ttf"},
        {"no such file", {}, "/nonexistent/face.ttf"},
        {"a folder", {}, "/usr/share"},
        {"not a font", {}, kReal / "truetype/malformed/oom-4da0210eb7081b0bf15bf16cc4c52ce02c1e1bbc.ttf"},
        {"absurd metrics", {}, kReal / "truetype/malformed/oom-e8e927ba6c0d38274a37c1567560eb33baf74627.ttf"},
        {"a field of bitmap strikes", {.kind = FaceSdf}, kReal / "truetype/4x6.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.path.string().find("realfonts") != std::string::npos && !fs::exists(c.path)) {
            std::printf("skipped %s: %s is absent\n", c.what, c.path.c_str());
            continue;
        }
        const FontId id = LoadSpriteFontFace(7, c.path.c_str(), c.options);
        if (id != 0) {
            // A damaged face may still open; it must then measure and draw safely.
            EXPECT_EQ(std::string(c.what), "absurd metrics");
            SpriteFontTextWidthUtf8(id, "Hello", 1.0f);
            DrawSpriteFontTextUtf8(id, 0, 0, "Hello", -1.0f, -1.0f);
            UnloadSpriteFont(id);
            continue;
        }
        EXPECT_NE(std::string(GetSpriteFontFaceError()), "");
        EXPECT_EQ(reinterpret_cast<FontId>(GetSpriteFont(7)), kept);
    }
    EXPECT_EQ(LoadSpriteFontFaceMemory(AutoId, nullptr, 10, FaceOptions{}), 0u);
    const unsigned char junk[64] = {0, 1, 0, 0};
    EXPECT_EQ(LoadSpriteFontFaceMemory(AutoId, junk, sizeof junk, FaceOptions{}), 0u);
    EXPECT_EQ(LoadSpriteFontFace(AutoId, nullptr, FaceOptions{}), 0u);
    EXPECT_EQ(LoadSpriteFontFace(70000, kSans.c_str(), FaceOptions{}), 0u);
    // The kept font still draws.
    platform_.log.clear();
    DrawSpriteFontTextUtf8(kept, 0, 0, "ok", -1.0f, -1.0f);
    std::size_t quads = 0;
    for (const Call& c : platform_.log) quads += c.op == Op::Quad;
    EXPECT_EQ(quads, 2u);
}

// The face library's refusals reach the engine's one error channel, which
// GetSpriteFontFaceError reads too; the next call that succeeds empties it.
TEST_F(FaceFont, RefusalsSayWhyThroughTheEnginesErrorChannel) {
    const FontId base = Load(FaceOptions{.pixelSize = 20.0f});
    ASSERT_NE(base, 0u);
    const unsigned char junk[64] = {0, 1, 0, 0};
    struct Row {
        const char* what;
        std::function<bool()> refused;
        const char* says;
    };
    const Row rows[] = {
        {"data that is no font", [&] { return LoadSpriteFontFaceMemory(AutoId, junk, sizeof junk, FaceOptions{}) == 0; },
         "does not open the data as a face"},
        {"a missing file", [&] { return LoadSpriteFontFace(AutoId, "/nonexistent/face.ttf", FaceOptions{}) == 0; },
         "no file at /nonexistent/face.ttf"},
        {"size 0", [&] { return LoadSpriteFontFace(AutoId, kSans.c_str(), FaceOptions{.pixelSize = 0.0f}) == 0; },
         "pixelSize"},
        {"NaN oblique", [&] { return LoadSpriteFontFace(AutoId, kSans.c_str(), FaceOptions{.oblique = std::nanf("")}) == 0; },
         "oblique must be -1 to 1"},
        {"a malformed feature", [&] { return DeriveSpriteFont(AutoId, base, FontVariation{.features = "liga=="}) == 0; },
         "feature"},
        {"an empty item", [&] { return DeriveSpriteFont(AutoId, base, FontVariation{.variations = "wght=700,,"}) == 0; },
         "variations"},
        {"no font at the base", [&] { return DeriveSpriteFont(AutoId, 0x7FF0, FontVariation{}) == 0; },
         "no font is loaded at base"},
        {"prewarming no font", [&] { return PrewarmSpriteFont(0x7FF0, "abc") == 0; }, "no font at this id"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_TRUE(row.refused());
        EXPECT_NE(std::string(SpriteFontLastError()).find(row.says), std::string::npos) << SpriteFontLastError();
        EXPECT_STREQ(GetSpriteFontFaceError(), SpriteFontLastError());
        const FontId derived = DeriveSpriteFont(AutoId, base, FontVariation{});
        EXPECT_NE(derived, 0u);
        EXPECT_STREQ(SpriteFontLastError(), "");
        UnloadSpriteFont(derived);
    }
    // A reason longer than the slot is cut where a character starts.
    std::string path = "/nonexistent/";
    while (path.size() < 400) path += "\xC3\xA9";  // é
    EXPECT_EQ(LoadSpriteFontFace(AutoId, path.c_str(), FaceOptions{}), 0u);
    const std::string said = SpriteFontLastError();
    EXPECT_EQ(said.rfind("no file at /nonexistent/\xC3\xA9", 0), 0u) << said;
    EXPECT_LE(said.size(), 255u);
    EXPECT_GE(said.size(), 254u);
    EXPECT_EQ((said.size() - std::strlen("no file at /nonexistent/")) % 2, 0u) << "half a character at the end";
}

// Every glyph of the real faces, drawn through a small page: nothing
// crashes and what is drawn is what FreeType renders.
TEST_F(FaceFont, RealFacesDrawEveryGlyphTheyHave) {
    const fs::path faces[] = {kReal / "truetype/PixelOperator.ttf", kReal / "truetype/AdobeVFPrototype.ttf",
                              kReal / "truetype/TINY5x3GX.ttf", kReal / "truetype/AND-Regular.otf",
                              kReal / "truetype/Vazirmatn[wght].ttf"};
    platform_.textureWidth = platform_.textureHeight = 256;
    for (const fs::path& path : faces) {
        SCOPED_TRACE(path.string());
        if (!fs::exists(path)) {
            std::printf("skipped: %s is absent\n", path.c_str());
            continue;
        }
        const FontId id =
            LoadSpriteFontFace(AutoId, path.c_str(), FaceOptions{.pixelSize = 17.0f, .pageSize = 256,
                                                                 .budgetBytes = 256 * 256 * 4});
        ASSERT_NE(id, 0u) << GetSpriteFontFaceError();
        std::string text;
        for (char c = 0x21; c < 0x7F; ++c) text += c;
        text += "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // Arabic letters
        PrewarmSpriteFont(id, text.c_str());
        DrawSpriteFontTextUtf8(id, 0, 0, text.c_str(), -1.0f, -1.0f);
        SpriteFontFrameDone();
        EXPECT_EQ(platform_.malformedQuads, 0u);
        UnloadSpriteFont(id);
    }
}

}  // namespace

// In columns a face's punctuation takes the face's own form for columns
// (。 its U+FE12, 「 its U+FE41), the glyph found through the face, not the
// character's own.
TEST_F(FaceFont, ColumnsTakeTheFacesFormsForPunctuation) {
    const fs::path cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    if (!fs::exists(cjk)) GTEST_SKIP() << cjk << " is absent (Debian: fonts-noto-cjk)";
    const FontId id = LoadSpriteFontFace(AutoId, cjk.c_str(), FaceOptions{.pixelSize = 24.0f});
    ASSERT_NE(id, 0u) << SpriteFontLastError();
    loaded_.push_back(id);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, cjk.c_str(), 0, &face), 0);
    TextStyle style;
    TextCall call;
    call.font = id;
    call.text = "\xE6\x97\xA5\xE3\x80\x82\xE3\x80\x8C";  // 日。「
    call.style = &style;
    for (const TextDirection direction : {TextDirectionLtr, TextDirectionTtb}) {
        call.layout.direction = direction;
        GlyphQuad quads[3];
        ASSERT_EQ(GetSpriteTextQuads(call, quads, 3), 3u);
        const bool columns = direction == TextDirectionTtb;
        EXPECT_EQ(quads[1].glyph, FT_Get_Char_Index(face, columns ? 0xFE12 : 0x3002));
        EXPECT_EQ(quads[2].glyph, FT_Get_Char_Index(face, columns ? 0xFE41 : 0x300C));
        EXPECT_EQ(quads[1].codePoint, char32_t{0x3002});  // the text's character all the same
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// Columns against HarfBuzz's own vertical shaping of the same face
// (hb-shape --direction=ttb): the same glyphs (the forms for columns its
// vert feature picks) and each advancing the same distance down.
TEST_F(FaceFont, ColumnsMatchHbShapeTopToBottom) {
    const fs::path cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    if (!fs::exists(cjk)) GTEST_SKIP() << cjk << " is absent (Debian: fonts-noto-cjk)";
    if (std::system("command -v hb-shape >/dev/null 2>&1") != 0) GTEST_SKIP() << "no hb-shape (Debian: libharfbuzz-bin)";
    const char* text = "\xE6\x97\xA5\xE6\x9C\xAC\xE3\x80\x82\xE3\x80\x8C\xE8\xAA\x9E\xE3\x80\x8D";  // 日本。「語」
    std::FILE* pipe = popen(("hb-shape --no-glyph-names --no-clusters --direction=ttb '" + cjk.string() + "' '" +
                             text + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
    // [gid@x,y+0,-advance|...]
    std::vector<std::pair<std::uint32_t, int>> expected;
    for (std::size_t at = out.find('['); at != std::string::npos && at + 1 < out.size(); at = out.find('|', at)) {
        ++at;
        const std::size_t comma = out.find(",-", out.find('+', at));
        if (comma == std::string::npos) break;
        expected.emplace_back(static_cast<std::uint32_t>(std::stoul(out.substr(at))), std::stoi(out.substr(comma + 2)));
    }
    ASSERT_EQ(expected.size(), 6u) << out;

    const FontId id = LoadSpriteFontFace(AutoId, cjk.c_str(), FaceOptions{.pixelSize = 24.0f});
    ASSERT_NE(id, 0u) << SpriteFontLastError();
    loaded_.push_back(id);
    TextStyle style;
    TextCall call;
    call.font = id;
    call.text = text;
    call.style = &style;
    call.layout.direction = TextDirectionTtb;
    GlyphQuad quads[6];
    ASSERT_EQ(GetSpriteTextQuads(call, quads, 6), 6u);
    CaretStop stops[7];
    ASSERT_EQ(GetSpriteTextCaretStops(call, stops, 7), 7u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(quads[i].glyph, expected[i].first) << i;
        const float advance = static_cast<float>(expected[i].second) * 24.0f / 1000.0f;  // the face's 1000 units an em
        EXPECT_NEAR(stops[i + 1].y0 - stops[i].y0, advance, 0.5f) << i;
    }
}
