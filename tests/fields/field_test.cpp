// Distance-field fonts end to end (the field builder's exact cases are in
// tests/toolkit): fields consistent on a real face, the round trip through
// maker and loader, the command line, sharp edges at size 4 through the field program, corrupt
// field metadata drawn plain, and SDL's renderer drawing fields as coverage.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "atlas_packer.h"
#include "distance_field.h"
#include "edge_ramp.h"
#include "file_io.h"
#include "font_block.h"
#include "offscreen_screen.h"
#include "png_codec.h"
#include "png_io.h"
#include "recording_platform.h"
#include "sprite_font_bmfont.h"
#include "sdl_renderer_screen.h"
#include "truetype.h"

namespace {

namespace fs = std::filesystem;
using namespace font_maker;

// One platform per process: the offscreen screen (our GL renderer) and,
// for the fallback, SDL's renderer on a window of its own.
struct Screens : ::testing::Environment {
    static inline std::unique_ptr<Platform> platform;
    static inline std::unique_ptr<Screen> screen;
    static inline std::string why;
    void SetUp() override {
        why = OpenOffscreen(platform, screen);
        if (screen) {
            screen->EnablePngDecoder();
            screen->SetSprite3DQuality(1);
        }
        InitSpriteFonts();
    }
    void TearDown() override {
        SetSpritePlatform(nullptr);
        screen.reset();
        platform.reset();
    }
};
const auto* const kScreens = ::testing::AddGlobalTestEnvironment(new Screens);

const std::string kDejaVu = fs::exists(DEJAVU_SANS_FILE) ? DEJAVU_SANS_FILE : "";

// A font of a few characters of DejaVu Sans at px pixels: plain, or a field.
std::vector<std::uint8_t> MakeFont(FieldKind kind, std::int32_t range, std::int32_t px = 32,
                                   const std::string& keep = "AHgl") {
    std::vector<std::uint8_t> face, block;
    std::string error;
    EXPECT_TRUE(sftools::ReadFile(kDejaVu, &face, &error)) << error;
    Style style;
    style.pixelSize = px;
    std::vector<GlyphImage> glyphs;
    std::vector<std::string> notes;
    MakeStatus status = RenderFace(face, style, CodePageWindows1252, &glyphs, &notes);
    EXPECT_TRUE(status.ok()) << status.message;
    std::erase_if(glyphs, [&](const GlyphImage& g) { return keep.find(static_cast<char>(g.code)) == std::string::npos; });
    sprite_font_format::Metrics metrics{};
    if (kind != FieldKind::None) status = MakeFaceFields(face, px, CodePageWindows1252, {kind, range}, &glyphs, &metrics);
    EXPECT_TRUE(status.ok()) << status.message;
    status = BuildPackedFont(std::move(glyphs), Packing::Tight, &block, sftools::Compression::Quick());
    EXPECT_TRUE(status.ok()) << status.message;
    if (kind != FieldKind::None) status = MarkFieldFont(&block, metrics);
    EXPECT_TRUE(status.ok()) << status.message;
    return block;
}

#define SKIP_WITHOUT_FACE() \
    if (kDejaVu.empty()) GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is not installed"
#define SKIP_WITHOUT_SCREEN() \
    if (!Screens::screen) GTEST_SKIP() << "no offscreen screen: " << Screens::why

// The median of a texel's three channels: where an MSDF puts the shape.
int Median(const std::uint8_t* p) { return std::max(std::min(p[0], p[1]), std::min(std::max(p[0], p[1]), p[2])); }

// ---------------------------------------------------------------------------
// A real face through the maker and the loader.

TEST(FieldMaker, RoundTripThroughTheLoader) {
    SKIP_WITHOUT_FACE();
    const auto plain = MakeFont(FieldKind::None, 0);
    for (FieldKind kind : {FieldKind::Sdf, FieldKind::Msdf}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const auto block = MakeFont(kind, 6);
        test_support::RecordingPlatform recorder;
        test_support::ScopedPlatform scope(&recorder);
        const FontId id = LoadSpriteFont(AutoId, block.data(), block.size());
        const FontId plainId = LoadSpriteFont(AutoId, plain.data(), plain.size());
        ASSERT_NE(GetSpriteFont(id)->sprite3D, 0);
        EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(),
                             test_support::Field(GetSpriteFont(id)->sprite3D, static_cast<std::int32_t>(kind), 6.0f)),
                  1);
        SpriteFontMetrics m{};
        ASSERT_TRUE(GetSpriteFontMetrics(id, &m));
        EXPECT_EQ(m.fieldKind, static_cast<std::int32_t>(kind));
        EXPECT_EQ(m.fieldRange, 6);
        EXPECT_EQ(m.codePage, 1252);
        EXPECT_GT(m.lineHeight, 30);
        EXPECT_GT(m.baseline, 20);
        // The field glyph is the plain one with room for the field around
        // it (4 texels a side at range 6, give or take hinting's pixel),
        // and moves the pen as far.
        const GlyphSlot& f = GetSpriteFont(id)->glyphs['H'];
        const GlyphSlot& p = GetSpriteFont(plainId)->glyphs['H'];
        EXPECT_EQ(f.advance, p.advance);
        EXPECT_NEAR(f.srcWidth, p.srcWidth + 8, 2);
        EXPECT_NEAR(f.offsetX, p.offsetX - 4, 1);
        EXPECT_NEAR(f.offsetY, p.offsetY - 4, 1);
        EXPECT_EQ(SpriteFontTextWidth(id, "HgA", 1.0f), SpriteFontTextWidth(plainId, "HgA", 1.0f));

        // The atlas: SDF white with the field in alpha; MSDF channels whose
        // median is on the same side of the edge as the true field wherever
        // the field is not right at the edge, and no texel of a glyph fully
        // transparent (the atlas writer would recolour it).
        const auto unpacked = sftools::UnpackFont(block);
        ASSERT_TRUE(unpacked);
        const auto image = sftools::DecodePng(unpacked->png);
        ASSERT_TRUE(image);
        int inside = 0, outside = 0, disagree = 0, transparent = 0;
        for (const sftools::GlyphMetrics& g : unpacked->glyphs)
            for (int y = g.srcY; y < g.srcY + g.srcHeight; ++y)
                for (int x = g.srcX; x < g.srcX + g.srcWidth; ++x) {
                    const std::uint8_t* px = &image->rgba[static_cast<std::size_t>(y * image->width + x) * 4];
                    if (kind == FieldKind::Sdf) {
                        if (px[3] != 0) {
                            EXPECT_EQ(px[0] & px[1] & px[2], 255);
                        }
                        continue;
                    }
                    transparent += px[3] == 0;
                    if (std::abs(px[3] - 128) < 32) continue;
                    (px[3] > 128 ? inside : outside) += 1;
                    if ((Median(px) > 127) != (px[3] > 128)) ++disagree;
                }
        if (kind == FieldKind::Msdf) {
            EXPECT_GT(inside, 100);
            EXPECT_GT(outside, 100);
            EXPECT_EQ(disagree, 0);
            EXPECT_EQ(transparent, 0);
        }
    }
}

struct Outcome {
    int status;
    std::string err;
};

Outcome Make(const std::string& args) {
    const std::string command = std::string(MAKE_EXE) + " " + args + " 2>&1";
    Outcome r{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) r.err += buffer;
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

TEST(FieldMaker, CommandLine) {
    SKIP_WITHOUT_FACE();
    const fs::path out = fs::temp_directory_path() / ("field_cmd_" + std::to_string(::getpid()) + ".sf3d");
    const Outcome made = Make("--distance-field msdf --range 6 --size 16 " + kDejaVu + " " + out.string());
    ASSERT_EQ(made.status, 0) << made.err;
    std::vector<std::uint8_t> block;
    std::string error;
    ASSERT_TRUE(sftools::ReadFile(out.string(), &block, &error)) << error;
    fs::remove(out);
    const auto unpacked = sftools::UnpackFont(block);
    ASSERT_TRUE(unpacked && unpacked->chunks.metrics);
    EXPECT_EQ(unpacked->chunks.metrics->fieldKind, 2);
    EXPECT_EQ(unpacked->chunks.metrics->fieldRange, 6);
    EXPECT_EQ(unpacked->chunks.metrics->codePage, 1252u);

    // Wrong command lines exit 2 and write nothing.
    for (const char* bad : {"--distance-field sdf --outline 2", "--distance-field mtsdf", "--distance-field sdf --range 0",
                            "--distance-field sdf --range 65", "--distance-field sdf --fill FF0000"}) {
        SCOPED_TRACE(bad);
        const Outcome r = Make(std::string(bad) + " " + kDejaVu + " " + out.string());
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

// The inspector's specimens go through the GL renderer: a field font's
// picture is not the one its atlas gives drawn as plain alpha.
TEST(FieldMaker, SpecimensDrawFields) {
    SKIP_WITHOUT_FACE();
    const auto block = MakeFont(FieldKind::Msdf, 4);
    const auto tag = std::search(block.begin(), block.end(), std::begin("METR"), std::end("METR") - 1);
    ASSERT_NE(tag, block.end());
    auto plain = block;
    plain[static_cast<std::size_t>(tag - block.begin()) + 16] = 0;  // the kind byte
    const fs::path dir = fs::temp_directory_path() / ("field_specimen_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string error;
    std::vector<std::uint8_t> pictures[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path font = dir / ("f" + std::to_string(i) + ".sf3d"), png = dir / ("s" + std::to_string(i) + ".png");
        ASSERT_TRUE(sftools::WriteFileAtomically(font.string(), i == 0 ? block : plain, &error)) << error;
        const std::string command = std::string(INSPECT_EXE) + " " + font.string() + " --specimen " + png.string() +
                                    " --text Hg --size 4 --rotation 20 --background 202020 >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        ASSERT_TRUE(sftools::ReadFile(png.string(), &pictures[i], &error)) << error;
    }
    fs::remove_all(dir);
    EXPECT_NE(pictures[0], pictures[1]);
}

// ---------------------------------------------------------------------------
// Drawing.

constexpr std::uint32_t kGround = 0xFFFFFF;

// Draws text with the font on the offscreen screen and reads the frame.
std::vector<std::uint32_t> Draw(Screen& screen, FontId id, std::int32_t x, std::int32_t y, const char* text,
                                float transparency, float size, std::uint32_t ground = kGround) {
    SetSpritePlatform(&screen);
    screen.Clear(ground);
    screen.BeginSprite3D();
    DrawSpriteFontText(id, x, y, text, transparency, size);
    screen.EndSprite3D();
    return screen.ReadPixels();
}

FontId Load(const std::vector<std::uint8_t>& block, std::uint32_t colour) {
    const FontId id = LoadSpriteFont(AutoId, block.data(), block.size());
    SetSpriteFontColor(id, colour);
    return id;
}

// The 10-90 % ramp of the left edge of H's left stem drawn at size 4 (the
// bitmap font sampled bilinearly), turned by 5 degrees so that the rows
// cross the edge at every phase.
double RampAtSize4(const std::vector<std::uint8_t>& block) {
    Screen& screen = *Screens::screen;
    SetSpritePlatform(&screen);
    const FontId id = Load(block, 0x000000);
    SetSpriteFontStyle(id, StyleRotation, 5.0f);
    const auto pixels = Draw(screen, id, 60, 20, "H", -1.0f, 4.0f);
    if (const char* dir = std::getenv("FIELD_TEST_PICTURES")) {
        std::vector<std::uint8_t> png;
        std::string error;
        static int n = 0;
        if (EncodePng(pixels.data(), kScreenWidth, kScreenHeight, false, png))
            sftools::WriteFileAtomically(std::string(dir) + "/ramp" + std::to_string(n++) + ".png", png, &error);
    }
    // Rows of the stems' lower half, between the crossbar and the foot.
    return test_support::EdgeRampWidth(pixels, kScreenWidth, 20, 200, 102, 132, 255.0, 0.0, 8.0);
}

TEST(FieldDrawing, EdgesAreAboutOnePixelWideAtSize4) {
    SKIP_WITHOUT_FACE();
    SKIP_WITHOUT_SCREEN();
    const double bitmap = RampAtSize4(MakeFont(FieldKind::None, 0));
    const double sdf = RampAtSize4(MakeFont(FieldKind::Sdf, 4));
    const double msdf = RampAtSize4(MakeFont(FieldKind::Msdf, 4));
    RecordProperty("ramp_bitmap", std::to_string(bitmap));
    RecordProperty("ramp_sdf", std::to_string(sdf));
    RecordProperty("ramp_msdf", std::to_string(msdf));
    EXPECT_GT(bitmap, 2.5);  // the measure tells a soft edge from a sharp one
    EXPECT_LE(sdf, 1.5);
    EXPECT_LE(msdf, 1.5);
    EXPECT_GE(msdf, 0.5);    // anti-aliased, not a hard step
}

// A real MSDF BMFont file (another producer's) converts into a field font
// that draws as sharp as ours.
TEST(FieldDrawing, RealMsdfBmFontDrawsSharp) {
    SKIP_WITHOUT_SCREEN();
    const fs::path fnt = fs::path(REALFONTS_DIR) / "bmfont/pixijs/msdf-roboto/Roboto-Regular.fnt";
    if (!fs::exists(fnt)) GTEST_SKIP() << fnt << " is not there";
    const fs::path out = fs::temp_directory_path() / ("field_roboto_" + std::to_string(::getpid()) + ".sf3d");
    const Outcome made = Make(fnt.string() + " " + out.string());
    ASSERT_EQ(made.status, 0) << made.err;
    std::vector<std::uint8_t> block;
    std::string error;
    ASSERT_TRUE(sftools::ReadFile(out.string(), &block, &error)) << error;
    fs::remove(out);
    Screen& screen = *Screens::screen;
    SetSpritePlatform(&screen);
    const FontId id = Load(block, 0x000000);
    SpriteFontMetrics m{};
    ASSERT_TRUE(GetSpriteFontMetrics(id, &m));
    EXPECT_EQ(m.fieldKind, 2);
    EXPECT_EQ(m.fieldRange, 4);
    SetSpriteFontStyle(id, StyleRotation, 5.0f);
    const auto pixels = Draw(screen, id, 60, 20, "H", -1.0f, 4.0f);
    // The ink's box; rows between the crossbar and the foot.
    int left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if ((pixels[static_cast<std::size_t>(y * kScreenWidth + x)] & 0xFF) < 0xC0)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    ASSERT_GT(bottom - top, 60);
    const int h = bottom - top;
    const double ramp = test_support::EdgeRampWidth(pixels, kScreenWidth, std::max(0, left - 10), (left + right) / 2,
                                                    top + h * 62 / 100, top + h * 88 / 100, 255.0, 0.0, 8.0);
    RecordProperty("ramp_roboto_msdf", std::to_string(ramp));
    EXPECT_LE(ramp, 1.5);
    EXPECT_GE(ramp, 0.5);
}

// A metrics chunk naming an unknown kind, or a range of 0, leaves the font
// plain: drawn exactly as the same atlas marked as no field.
TEST(FieldDrawing, CorruptFieldMetadataDrawsPlainAndFieldsSampleBilinearly) {
    SKIP_WITHOUT_FACE();
    SKIP_WITHOUT_SCREEN();
    const auto block = MakeFont(FieldKind::Sdf, 4);
    const auto tag = std::search(block.begin(), block.end(), std::begin("METR"), std::end("METR") - 1);
    ASSERT_NE(tag, block.end());
    const std::size_t kindAt = static_cast<std::size_t>(tag - block.begin()) + 8 + 8;
    Screen& screen = *Screens::screen;
    SetSpritePlatform(&screen);
    const auto draw = [&](const std::vector<std::uint8_t>& b) {
        return Draw(screen, Load(b, 0x203040), 10, 10, "gHAl", 200.0f, 2.5f);
    };
    auto plainBlock = block;
    plainBlock[kindAt] = 0;
    const auto plain = draw(plainBlock);
    const auto field = draw(block);
    EXPECT_NE(field, plain);  // the field program does change the picture
    // Nearest sampling would make a field's edges steps: fields ignore it.
    screen.SetSprite3DQuality(0);
    EXPECT_EQ(draw(block), field);
    EXPECT_NE(draw(plainBlock), plain);
    screen.SetSprite3DQuality(1);
    for (const auto& [offset, value] : {std::pair{0, 3}, {0, 255}, {2, 0}}) {
        auto bad = block;
        bad[kindAt + static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value);
        if (offset == 2) bad[kindAt + 3] = 0;  // both bytes of the range
        EXPECT_EQ(draw(bad), plain) << "byte " << offset << " = " << value;
    }
}

// Effects are state of the font's 3D sprite from the next draw on: in one
// batch, a glyph drawn before the change has no outline, one drawn after has
// it, in its colour, outside the ink; the shadow falls right and down.
TEST(FieldDrawing, EffectsApplyFromTheNextDrawWithinOneBatch) {
    SKIP_WITHOUT_FACE();
    SKIP_WITHOUT_SCREEN();
    Screen& screen = *Screens::screen;
    SetSpritePlatform(&screen);
    const FontId id = Load(MakeFont(FieldKind::Msdf, 6), 0x000000);
    const auto count = [&](const std::vector<std::uint32_t>& px, int x0, int x1, std::uint32_t rgb) {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = x0; x < x1; ++x) n += (px[static_cast<std::size_t>(y * kScreenWidth + x)] & 0xFFFFFF) == rgb;
        return n;
    };
    screen.Clear(kGround);
    screen.BeginSprite3D();
    const std::uint64_t runs = screen.Stats().frameGeometryCalls;
    DrawSpriteFontText(id, 20, 20, "H", -1.0f, 4.0f);
    SpriteFontFieldEffects outline;
    outline.outlineWidth = 2.0f;
    outline.outlineColor = 0x0000FF;  // red
    SetSpriteFontFieldEffects(id, outline);
    DrawSpriteFontText(id, 220, 20, "H", -1.0f, 4.0f);
    SpriteFontFieldEffects shadow;
    shadow.shadowOffsetX = shadow.shadowOffsetY = 2.0f;
    shadow.shadowColor = 0x00FF00;  // green
    shadow.shadowOpacity = 255;
    SetSpriteFontFieldEffects(id, shadow);
    DrawSpriteFontText(id, 420, 20, "H", -1.0f, 4.0f);
    screen.EndSprite3D();
    EXPECT_EQ(screen.Stats().frameGeometryCalls - runs, 3u);  // one run per state
    const auto pixels = screen.ReadPixels();
    SetSpriteFontFieldEffects(id, SpriteFontFieldEffects{});
    // Full red and green only where the effects are; black ink in all three.
    EXPECT_EQ(count(pixels, 0, 200, 0xFF0000), 0);
    EXPECT_EQ(count(pixels, 0, 200, 0x00FF00), 0);
    EXPECT_GT(count(pixels, 200, 400, 0xFF0000), 500);   // a 2-texel ring at size 4
    EXPECT_EQ(count(pixels, 200, 400, 0x00FF00), 0);
    EXPECT_GT(count(pixels, 400, 600, 0x00FF00), 300);
    for (int x0 : {0, 200, 400}) EXPECT_GT(count(pixels, x0, x0 + 200, 0x000000), 1000);
    // The shadow lies right of and below the ink, not left of it.
    int leftmostInk = kScreenWidth, leftmostShadow = kScreenWidth;
    for (int y = 0; y < 200; ++y)
        for (int x = 400; x < 600; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * kScreenWidth + x)] & 0xFFFFFF;
            if (p == 0x000000) leftmostInk = std::min(leftmostInk, x);
            if (p == 0x00FF00) leftmostShadow = std::min(leftmostShadow, x);
        }
    EXPECT_GT(leftmostShadow, leftmostInk);
}

// Outline and shadow together draw nothing but the outlined glyph and its
// shadow: no box over a glyph's quad from texels beyond the field's reach
// (a soft shadow widened by the outline), and no specks from a neighbour in
// the atlas read through the shadow's offset (a hard one). Allowed is the
// ink of the outline alone, and that ink moved by the shadow's offset and
// widened by the softness; the rest of the frame stays the ground.
struct BothEffects {
    const char* name;
    float softness;
};

void ExpectNoStrayPixels(Screen& screen, FontId id, float outline, float size, const char* tag) {
    constexpr float kOffset = 2.0f;
    const char* const text = "AHgjl WAT";
    SpriteFontFieldEffects outlined;
    outlined.outlineWidth = outline;
    outlined.outlineColor = 0x0000FF;
    SetSpriteFontFieldEffects(id, outlined);
    const auto ink = Draw(screen, id, 20, 40, text, -1.0f, size);
    for (const BothEffects& c : {BothEffects{"soft", 2.0f}, BothEffects{"hard", 0.0f}}) {
        SpriteFontFieldEffects both = outlined;
        both.shadowOffsetX = both.shadowOffsetY = kOffset;
        both.shadowSoftness = c.softness;
        both.shadowColor = 0x00FF00;
        both.shadowOpacity = 200;
        SetSpriteFontFieldEffects(id, both);
        const auto pixels = Draw(screen, id, 20, 40, text, -1.0f, size);
        if (const char* dir = std::getenv("FIELD_TEST_PICTURES")) {
            std::vector<std::uint8_t> png;
            std::string error;
            if (EncodePng(pixels.data(), kScreenWidth, kScreenHeight, false, png))
                sftools::WriteFileAtomically(std::string(dir) + "/effects_" + tag + "_" + c.name + ".png", png,
                                             &error);
        }
        const int shift = static_cast<int>(std::lround(kOffset * size));
        const int reach = static_cast<int>(std::ceil(c.softness * size / 2.0f)) + 2;
        const auto inked = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight &&
                   (ink[static_cast<std::size_t>(y * kScreenWidth + x)] & 0xFFFFFF) != (kGround & 0xFFFFFF);
        };
        int here = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                if ((pixels[static_cast<std::size_t>(y * kScreenWidth + x)] & 0xFFFFFF) == (kGround & 0xFFFFFF) ||
                    inked(x, y))
                    continue;
                bool allowed = false;
                for (int dy = -reach; dy <= reach && !allowed; ++dy)
                    for (int dx = -reach; dx <= reach && !allowed; ++dx) allowed = inked(x - shift + dx, y - shift + dy);
                here += !allowed;
            }
        if (here != 0) ADD_FAILURE() << tag << ", " << c.name << " shadow: " << here << " pixels off the glyphs";
    }
    SetSpriteFontFieldEffects(id, SpriteFontFieldEffects{});
}

TEST(FieldDrawing, OutlineWithShadowDrawsNothingOffTheGlyphs) {
    SKIP_WITHOUT_FACE();
    SKIP_WITHOUT_SCREEN();
    Screen& screen = *Screens::screen;
    SetSpritePlatform(&screen);
    // The widest outline a range of 6 draws (range / 2 less the edge's half
    // pixel), at a size that magnifies and one that shrinks.
    for (FieldKind kind : {FieldKind::Sdf, FieldKind::Msdf}) {
        const FontId id = Load(MakeFont(kind, 6, 32, "AHgjlWT "), 0x000000);
        const std::string tag = kind == FieldKind::Sdf ? "sdf" : "msdf";
        ExpectNoStrayPixels(screen, id, 2.5f, 2.5f, (tag + "_large").c_str());
        ExpectNoStrayPixels(screen, id, 3.0f, 0.75f, (tag + "_small").c_str());
        ExpectNoStrayPixels(screen, id, 1.0f, 2.5f, (tag + "_thin").c_str());
    }
}

TEST(FieldDrawing, OutlineWithShadowOnARealMsdfBmFont) {
    SKIP_WITHOUT_SCREEN();
    const fs::path fnt = fs::path(REALFONTS_DIR) / "bmfont/pixijs/msdf-roboto/Roboto-Regular.fnt";
    if (!fs::exists(fnt)) GTEST_SKIP() << fnt << " is not there";
    Screen& screen = *Screens::screen;
    SetSpritePlatform(&screen);
    std::string error;
    const FontId id = LoadBMFont(AutoId, fnt.string().c_str(), BMFontOptions{}, &error);
    ASSERT_NE(id, 0) << error;
    SetSpriteFontColor(id, 0x000000);
    ExpectNoStrayPixels(screen, id, 1.5f, 2.0f, "roboto_large");
    ExpectNoStrayPixels(screen, id, 2.0f, 0.75f, "roboto_small");
}

// A screen on SDL's renderer. As an application sets it up: a hidden
// window, a renderer of the named driver (SDL's choice for null) drawing
// into an 800 x 600 target texture, and our screen over it; or, for
// kOurOwn, the platform's own offscreen screen on SDL's renderer. screen
// stays null, with why, when it cannot start here.
constexpr const char* kOurOwn = "our offscreen";
struct SdlRendererScreen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;
    std::unique_ptr<Screen> screen;
    std::string why;

    explicit SdlRendererScreen(const char* driver) {
        PlatformStatus status;
        if (driver == kOurOwn) {
            screen = Screens::platform->OpenOffscreenScreen(&status, ScreenBackend::SdlRenderer);
            why = status.detail;
            Ready();
            return;
        }
        window = SDL_CreateWindow("fields", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
        int index = -1;
        for (int i = 0; driver != nullptr && i < SDL_GetNumRenderDrivers(); ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == driver) index = i;
        }
        if (!window || (driver != nullptr && index < 0)) {
            why = std::string("no ") + (driver ? driver : "SDL") + " renderer here";
            return;
        }
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        renderer = SDL_CreateRenderer(window, index, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (renderer)
            target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 800, 600);
        if (!target || SDL_SetRenderTarget(renderer, target) != 0) {
            why = SDL_GetError();
            return;
        }
        screen = OpenScreenOnRenderer(renderer, &status);
        why = status.detail;
        Ready();
    }
    void Ready() {
        if (!screen) return;
        screen->EnablePngDecoder();
        screen->SetSprite3DQuality(1);
        SetSpritePlatform(screen.get());
    }
    ~SdlRendererScreen() {
        SetSpritePlatform(nullptr);
        screen.reset();
        if (target) SDL_DestroyTexture(target);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

// SDL's renderer runs no shader of ours: it draws the field as coverage
// made at load and says so once per process, however many field fonts load.
TEST(FieldDrawing, SdlRendererDrawsFieldsAsCoverageAndSaysSoOnce) {
    SKIP_WITHOUT_FACE();
    SKIP_WITHOUT_SCREEN();
    SdlRendererScreen sdl(nullptr);
    ASSERT_NE(sdl.screen, nullptr) << sdl.why;
    const auto block = MakeFont(FieldKind::Msdf, 4);
    ::testing::internal::CaptureStderr();
    const FontId a = Load(block, 0x000000);
    const FontId b = Load(block, 0x000000);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(GetSpriteFont(a)->sprite3D, 0);
    ASSERT_NE(GetSpriteFont(b)->sprite3D, 0);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("plain coverage"), std::string::npos) << said;
    EXPECT_NE(said.find("without outline or shadow"), std::string::npos) << said;
    const auto pixels = Draw(*sdl.screen, a, 20, 20, "H", -1.0f, 2.0f);
    const auto ink = std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p & 0xFF) < 128; });
    EXPECT_GT(ink, 100);  // legible: the median went into alpha
}

// The field fonts a test draws, loaded on the platform installed and
// coloured there (a colour goes to the platform at once): the maker's two
// kinds and a real MSDF BMFont, when it is there.
struct FieldFontCase {
    const char* name;
    FontId id;
};
std::vector<FieldFontCase> LoadFieldFonts(std::uint32_t colour) {
    std::vector<FieldFontCase> fonts{{"maker_msdf", Load(MakeFont(FieldKind::Msdf, 4, 32, "AHgaW"), colour)},
                                     {"maker_sdf", Load(MakeFont(FieldKind::Sdf, 4, 32, "AHgaW"), colour)}};
    const fs::path fnt = fs::path(REALFONTS_DIR) / "bmfont/pixijs/msdf-roboto/Roboto-Regular.fnt";
    std::string error;
    if (fs::exists(fnt)) {
        fonts.push_back({"roboto_msdf", LoadBMFont(AutoId, fnt.string().c_str(), BMFontOptions{}, &error)});
        SetSpriteFontColor(fonts.back().id, colour);
    } else {
        std::printf("%s is not there: the real MSDF font is left out\n", fnt.c_str());
    }
    for (const FieldFontCase& font : fonts) {
        EXPECT_NE(font.id, 0) << font.name << ": " << error;
        SpriteFontMetrics m{};
        EXPECT_TRUE(GetSpriteFontMetrics(font.id, &m) && m.fieldKind != 0) << font.name;
    }
    return fonts;
}

// White field text on black, magnified or not, on every SDL renderer:
// nothing but greys (an MSDF's raw channels are red, green and blue), and
// the glyphs are there. Tinted and half transparent, the tint and the
// transparency scale the white.
TEST(FieldDrawing, SdlRendererShowsNoFieldChannels) {
    SKIP_WITHOUT_FACE();
    SKIP_WITHOUT_SCREEN();
    for (const char* driver : {"opengl", "opengles2", "software", kOurOwn}) {
        SdlRendererScreen sdl(driver);
        if (!sdl.screen) {
            std::printf("%s: %s; skipped\n", driver, sdl.why.c_str());
            continue;
        }
        for (const FieldFontCase& font : LoadFieldFonts(0xFFFFFF)) {
            SCOPED_TRACE(std::string(driver) + ", " + font.name);
            for (float size : {1.0f, 3.0f}) {
                const auto pixels = Draw(*sdl.screen, font.id, 10, 10, "AHgaW", -1.0f, size, 0x000000);
                const auto coloured = std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) {
                    return (p >> 16 & 0xFF) != (p & 0xFF) || (p >> 8 & 0xFF) != (p & 0xFF);
                });
                const auto ink =
                    std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p & 0xFF) > 128; });
                EXPECT_EQ(coloured, 0) << "size " << size;
                EXPECT_GT(ink, size * size * 400) << "size " << size;
            }
            SetSpriteFontColor(font.id, 0x0080FF);
            const auto pixels = Draw(*sdl.screen, font.id, 10, 10, "AHgaW", 128.0f, 3.0f, 0x000000);
            SetSpriteFontColor(font.id, 0xFFFFFF);
            std::uint32_t reddest = 0;
            for (std::uint32_t p : pixels) {
                const std::uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
                reddest = std::max(reddest, r);
                if (b != 0 || std::abs(static_cast<int>(g) - static_cast<int>(r * 128 / 255)) > 2) {
                    ADD_FAILURE() << std::hex << "pixel " << p;
                    break;
                }
            }
            EXPECT_NEAR(reddest, 128, 2);
        }
    }
}

// At size 1 the coverage is the field program's edge, a smoothstep where
// the program ramps linearly over the same texel: every pixel within a
// tenth of what our GL renderer draws. The field drawn as raw alpha (four
// texels of ramp) or raw channels is far off. SDL's software renderer is
// left out: it places textured quads a texel off.
TEST(FieldDrawing, SdlRendererFieldGlyphsAreSharpAtSize1) {
    SKIP_WITHOUT_FACE();
    SKIP_WITHOUT_SCREEN();
    for (const char* driver : {"opengl", "opengles2", kOurOwn}) {
        SdlRendererScreen sdl(driver);
        if (!sdl.screen) {
            std::printf("%s: %s; skipped\n", driver, sdl.why.c_str());
            continue;
        }
        const auto onSdl = LoadFieldFonts(0x000000);
        SetSpritePlatform(Screens::screen.get());
        const auto onGl = LoadFieldFonts(0x000000);
        for (std::size_t f = 0; f < onSdl.size(); ++f) {
            SCOPED_TRACE(std::string(driver) + ", " + onSdl[f].name);
            const auto want = Draw(*Screens::screen, onGl[f].id, 10, 10, "AHgaW", -1.0f, 1.0f);
            const auto got = Draw(*sdl.screen, onSdl[f].id, 10, 10, "AHgaW", -1.0f, 1.0f);
            int worst = 0, inked = 0;
            for (std::size_t i = 0; i < want.size(); ++i) {
                worst = std::max(worst, std::abs(static_cast<int>(want[i] & 0xFF) - static_cast<int>(got[i] & 0xFF)));
                inked += (got[i] & 0xFF) == 0;
            }
            RecordProperty(std::string(driver) + "_" + onSdl[f].name + "_worst", worst);
            EXPECT_LE(worst, 26);
            EXPECT_GT(inked, 150);  // whole pixels of ink: stems and bowls
        }
    }
}

}  // namespace
