// A face font drawn at run time against the same face baked by the font
// maker at the same size, on our GL renderer (offscreen) and on SDL's
// software renderer: the same pixels, also when the budget is so small that
// one frame evicts glyphs it drew a moment before, and at twice its size
// (rasterised at that size) against the face baked at twice the size.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <spritefont/sprite_font_face.h>

#include "offscreen_screen.h"
#include "platform.h"
#include "recording_platform.h"
#include "run_splitter.h"
#include "sdl_renderer_screen.h"
#include "truetype.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr std::int32_t kSize = 24;
const char* const kText = "Hamburgefonstiv 0123 Quartz, judge!";
const char* const kLine2 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz";

constexpr std::size_t kWidth = 800;  // the screens' frames

int Channels(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
    return worst;
}

// The largest difference of any colour channel between two frames, and how
// many pixels differ by more than tolerance. With shifted, a pixel that
// matches one up to that many pixels left, right, above or below passes too:
// SDL's software renderer maps texture coordinates to texels by truncation,
// so a glyph on a texture of another size may be sampled one texel over.
struct Difference {
    int largest = 0;
    std::size_t over = 0;
};
Difference Compare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int tolerance,
                   std::size_t shifted = 0) {
    Difference d;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int worst = Channels(a[i], b[i]);
        if (shifted && worst > tolerance) {
            for (std::size_t k = 1; k <= shifted; ++k)
            for (std::size_t step : {k, k * kWidth}) {
                if (i >= step) worst = std::min(worst, Channels(a[i], b[i - step]));
                if (i + step < b.size()) worst = std::min(worst, Channels(a[i], b[i + step]));
            }
        }
        d.largest = std::max(d.largest, worst);
        d.over += worst > tolerance;
        if (worst > tolerance && std::getenv("FACE_DEBUG"))
            std::printf("at %zu,%zu: %08x vs %08x\n", i % kWidth, i / kWidth, a[i], b[i]);
    }
    return d;
}

std::size_t Lit(const std::vector<std::uint32_t>& frame) {
    return static_cast<std::size_t>(std::count_if(frame.begin(), frame.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) != 0; }));
}

class FacePixels : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kSans)) GTEST_SKIP() << kSans << " is absent (Debian: fonts-dejavu-core)";
        std::ifstream in(kSans, std::ios::binary);
        face_.assign(std::istreambuf_iterator<char>(in), {});
        font_maker::Style style;
        style.pixelSize = kSize;
        std::vector<std::string> notes;
        const auto status = font_maker::MakeFaceBlock(face_, style, CodePageWindows1252, false, {}, font_maker::Packing::Tight,
                                                      &baked_, &notes);
        ASSERT_TRUE(status.ok()) << status.message;
        style.pixelSize = 2 * kSize;
        const auto twice = font_maker::MakeFaceBlock(face_, style, CodePageWindows1252, false, {},
                                                     font_maker::Packing::Tight, &baked2x_, &notes);
        ASSERT_TRUE(twice.ok()) << twice.message;
        InitSpriteFonts();
    }

    // Draws the two lines with the font and reads the frame; the second
    // line 40 pixels down at size 1, pitch times that at others.
    static std::vector<std::uint32_t> Frame(Screen& screen, FontId font, float size, float pitch) {
        screen.Clear(0x000000);
        screen.BeginSprite3D();
        DrawSpriteFontTextUtf8(font, 12, 20, kText, -1.0f, size);
        DrawSpriteFontTextUtf8(font, 12, 20 + static_cast<std::int32_t>(40 * pitch), kLine2, -1.0f, size);
        screen.EndSprite3D();
        std::vector<std::uint32_t> pixels = screen.ReadPixels();
        screen.Flip();
        return pixels;
    }

    // The baked font's frames against the face font's, with a roomy budget
    // and with one page of 64 x 64 texels.
    void SameAsBaked(Screen& screen, bool shifted) {
        screen.EnablePngDecoder();
        screen.SetSprite3DQuality(0);
        test_support::ScopedPlatform scope(&screen);
        const FontId baked = LoadSpriteFont(AutoId, baked_.data(), baked_.size());
        ASSERT_NE(baked, 0u);
        const FontId baked2x = LoadSpriteFont(AutoId, baked2x_.data(), baked2x_.size());
        ASSERT_NE(baked2x, 0u);
        const FontId roomy = LoadSpriteFontFace(AutoId, kSans.c_str(), FaceOptions{.pixelSize = kSize});
        ASSERT_NE(roomy, 0u) << GetSpriteFontFaceError();
        const FontId tight = LoadSpriteFontFace(
            AutoId, kSans.c_str(), FaceOptions{.pixelSize = kSize, .pageSize = 64, .budgetBytes = 64 * 64 * 4});
        ASSERT_NE(tight, 0u) << GetSpriteFontFaceError();
        // The bakes have no kerning (at 48 px the face kerns a pair here):
        // the fonts' own setting reaches the size they draw at.
        SetSpriteFontKerning(roomy, false);
        SetSpriteFontKerning(tight, false);
        for (const char* line : {kText, kLine2}) {
            EXPECT_EQ(SpriteFontTextWidthUtf8(roomy, line, 1.0f), SpriteFontTextWidthUtf8(baked, line, 1.0f));
            EXPECT_EQ(SpriteFontTextHeightUtf8(roomy, line, 1.0f), SpriteFontTextHeightUtf8(baked, line, 1.0f));
        }
        for (float size : {1.0f, 2.0f}) {
            SCOPED_TRACE(::testing::Message() << "size " << size);
            // Twice the size is a step of its own: the face drawn there is the face baked there.
            const std::vector<std::uint32_t> want =
                size == 1.0f ? Frame(screen, baked, 1.0f, 1.0f) : Frame(screen, baked2x, 1.0f, size);
            ASSERT_GT(Lit(want), 1000u);
            for (FontId face : {roomy, tight}) {
                SCOPED_TRACE(face == roomy ? "roomy budget" : "one small page");
                // The first frame rasterises, the second draws from the pages.
                for (int frame = 0; frame < 2; ++frame) {
                    const FaceStats before = GetSpriteFontFaceStats(face);
                    const Difference d =
                        Compare(want, Frame(screen, face, size, size), 2, shifted ? static_cast<std::size_t>(size) : 0);
                    EXPECT_EQ(d.over, 0u) << "largest difference " << d.largest << " in frame " << frame;
                    if (frame == 1 && face == roomy) {
                        EXPECT_EQ(GetSpriteFontFaceStats(face).bytesUploaded, before.bytesUploaded);
                    }
                    // New glyphs on fresh room keep the batch whole: the
                    // frame that rasterises them is still one draw call.
                    if (frame == 0 && face == roomy && size == 1.0f && !shifted) {
                        EXPECT_GT(GetSpriteFontFaceStats(face).rasterised, before.rasterised);
                        EXPECT_EQ(screen.Stats().frameGeometryCalls, 1u);
                    }
                }
            }
        }
        EXPECT_GT(GetSpriteFontFaceStats(tight).evicted, 0u);
        UnloadSpriteFont(baked);
        UnloadSpriteFont(baked2x);
        UnloadSpriteFont(roomy);
        UnloadSpriteFont(tight);
    }

    std::vector<std::uint8_t> face_;
    std::vector<std::uint8_t> baked_;
    std::vector<std::uint8_t> baked2x_;
};

TEST_F(FacePixels, OurGlRendererDrawsTheBakedPixels) {
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Screen> screen;
    const std::string error = OpenOffscreen(platform, screen);
    ASSERT_TRUE(screen) << "no offscreen screen: " << error;
    SameAsBaked(*screen, false);
}

// A baked Latin font falling back on a face font for Greek and Cyrillic:
// once the face's glyphs are on its page, the line is one draw call on our
// GL renderer, with the pixels of its four runs drawn one call each.
TEST_F(FacePixels, ABakedFontAndItsFaceFallbackDrawInOneGlCall) {
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Screen> screen;
    const std::string error = OpenOffscreen(platform, screen);
    ASSERT_TRUE(screen) << "no offscreen screen: " << error;
    screen->EnablePngDecoder();
    test_support::ScopedPlatform scope(screen.get());
    const FontId baked = LoadSpriteFont(AutoId, baked_.data(), baked_.size());
    ASSERT_NE(baked, 0u);
    const FontId face = LoadSpriteFontFace(AutoId, kSans.c_str(), FaceOptions{.pixelSize = kSize});
    ASSERT_NE(face, 0u) << GetSpriteFontFaceError();
    ASSERT_EQ(SetSpriteFontFallbacks(baked, &face, 1), 1);
    const char* const line = "Hello \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 again "
                             "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    for (const std::int32_t quality : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "quality " << quality);
        screen->SetSprite3DQuality(quality);
        const auto frame = [&](bool split, std::uint64_t* calls) {
            screen->Clear(0x000000);
            screen->BeginSprite3D();
            {
                test_support::RunSplitter splitter(*screen);
                test_support::ScopedPlatform drawing(split ? static_cast<SpritePlatform*>(&splitter) : screen.get());
                DrawSpriteFontTextUtf8(baked, 12, 20, line, -1.0f, 1.5f);
            }
            screen->EndSprite3D();
            *calls = screen->Stats().frameGeometryCalls;
            std::vector<std::uint32_t> pixels = screen->ReadPixels();
            screen->Flip();
            return pixels;
        };
        std::uint64_t joined = 0, split = 0;
        frame(false, &joined);  // the face's glyphs reach its page
        const std::vector<std::uint32_t> one = frame(false, &joined);
        const std::vector<std::uint32_t> each = frame(true, &split);
        EXPECT_GT(Lit(one), 1000u);
        const Difference d = Compare(one, each, 0);
        EXPECT_EQ(d.over, 0u) << "largest difference " << d.largest;
        EXPECT_EQ(joined, 1u);
        EXPECT_EQ(split, 4u);
    }
    UnloadSpriteFont(baked);
    UnloadSpriteFont(face);
}

// Distance fields, sampled bilinearly at several sizes: the field program
// draws the run-time field as it draws the baked one.
TEST_F(FacePixels, FieldsDrawTheBakedPixels) {
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Screen> screen;
    const std::string error = OpenOffscreen(platform, screen);
    ASSERT_TRUE(screen) << "no offscreen screen: " << error;
    screen->EnablePngDecoder();
    screen->SetSprite3DQuality(1);
    test_support::ScopedPlatform scope(screen.get());
    for (const auto& [kind, field] : {std::pair{FaceSdf, font_maker::FieldKind::Sdf},
                                      std::pair{FaceMsdf, font_maker::FieldKind::Msdf}}) {
        SCOPED_TRACE(kind == FaceSdf ? "SDF" : "MSDF");
        font_maker::Style style;
        style.pixelSize = kSize;
        std::vector<std::uint8_t> block;
        std::vector<std::string> notes;
        const auto status = font_maker::MakeFaceBlock(face_, style, CodePageWindows1252, false,
                                                      font_maker::FieldOptions{field, 4},
                                                      font_maker::Packing::Tight, &block, &notes);
        ASSERT_TRUE(status.ok()) << status.message;
        const FontId baked = LoadSpriteFont(AutoId, block.data(), block.size());
        const FontId face = LoadSpriteFontFace(AutoId, kSans.c_str(), FaceOptions{.pixelSize = kSize, .kind = kind});
        ASSERT_NE(baked, 0u);
        ASSERT_NE(face, 0u) << GetSpriteFontFaceError();
        for (float size : {0.75f, 1.0f, 3.0f}) {
            SCOPED_TRACE(::testing::Message() << "size " << size);
            const std::vector<std::uint32_t> want = Frame(*screen, baked, size, size);
            ASSERT_GT(Lit(want), 1000u);
            const Difference d = Compare(want, Frame(*screen, face, size, size), 2);
            EXPECT_EQ(d.over, 0u) << "largest difference " << d.largest;
        }
        UnloadSpriteFont(baked);
        UnloadSpriteFont(face);
    }
}

TEST_F(FacePixels, SdlsRendererDrawsTheBakedPixels) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("face", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    {
        std::unique_ptr<Screen> screen = OpenScreenOnRenderer(renderer);
        ASSERT_NE(screen, nullptr);
        SameAsBaked(*screen, true);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace
