// A text whose glyphs come from several fonts (a font and its fallbacks,
// each on textures of its own) against the same text with every run of one
// texture drawn as a call of its own: the same pixels, in one draw call on
// our GL renderer while the call has units for the textures, and in one
// call per run on SDL's renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "paged_font.h"
#include "offscreen_suite.h"
#include "platform.h"
#include "recording_platform.h"
#include "run_splitter.h"

namespace {

using test_support::PackedFontBuilder;
using test_support::Record;

// A font of one 64 x 64 page holding one glyph, code: the page's top-left
// 32 x 32 texels, advancing 32, a colour of its own whose alpha ramps
// across and down from a start of its own, so a texel read from another
// font's texture shows. With a space of the same advance.
std::vector<unsigned char> OneGlyphFont(unsigned char code, int index) {
    constexpr std::int32_t kSide = 64;
    const std::uint32_t rgb = 0x101010u * static_cast<std::uint32_t>(index + 1) ^ 0x30C050u << (index % 3);
    std::vector<std::uint32_t> pixels(kSide * kSide);
    for (std::int32_t y = 0; y < kSide; ++y)
        for (std::int32_t x = 0; x < kSide; ++x)
            pixels[static_cast<std::size_t>(y * kSide + x)] =
                static_cast<std::uint32_t>((x * 3 + y * 2 + 40 + 17 * index) & 0xFF) << 24 | (rgb & 0xFFFFFF);
    std::vector<std::uint8_t> png;
    if (!EncodePng(pixels.data(), kSide, kSide, true, png)) return {};
    PackedFontBuilder builder;
    builder.Atlas({png.begin(), png.end()}).Add({Record{code, 0, 0, 32, 32, 0, 0, 32, 32}, Record{' ', 0, 0, 32, 32, 0, 0, 0, 0}});
    return builder.Build();
}

struct Case {
    const char* name;
    std::int32_t quality;
    float size, rotation, transparency;
    std::uint32_t tint;
};

constexpr Case kCases[] = {
    {"nearest, size 1", 0, 1.0f, 0.0f, 255.0f, 0xFFFFFF},
    {"linear, size 1.5, tinted, faded", 1, 1.5f, 0.0f, 190.0f, 0x60C0FF},
    {"linear, size 2.25, turned", 1, 2.25f, 17.0f, 255.0f, 0xFFFFFF},
};

class FontMixDraw : public test_support::OffscreenSuite {
protected:
    // Fonts loaded on the screen in scope, unloaded before it goes.
    struct Fonts {
        std::vector<FontId> ids;
        FontId Load(const std::vector<unsigned char>& block) {
            const FontId font = LoadSpriteFont(AutoId, block.data(), block.size());
            if (font > 0) ids.push_back(font);
            return font;
        }
        ~Fonts() {
            for (FontId font : ids) UnloadSpriteFont(font);
        }
    };

    // The text in one batch (split: each run of one texture a call of its
    // own); the frame's pixels, and its draw calls in *calls.
    static std::vector<std::uint32_t> Draw(Screen& screen, FontId font, const char* text, const Case& c, bool split,
                                           std::uint64_t* calls) {
        screen.SetSprite3DQuality(c.quality);
        SetSpriteFontColor(font, c.tint);
        SetSpriteFontStyle(font, StyleRotation, c.rotation);
        screen.Clear(0x102030);
        screen.BeginSprite3D();
        {
            test_support::RunSplitter splitter(screen);
            test_support::ScopedPlatform scope(split ? static_cast<SpritePlatform*>(&splitter) : &screen);
            DrawSpriteFontTextUtf8(font, 20, 200, text, c.transparency, c.size);
        }
        screen.EndSprite3D();
        *calls = screen.Stats().frameGeometryCalls;
        return screen.ReadPixels();
    }

    // Joined against split, for every case: the same pixels, glyphs showing,
    // and the calls each way.
    static void Compare(Screen& screen, FontId font, const char* text, std::size_t glyphs, std::uint64_t joinedCalls,
                        std::uint64_t runs) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.name);
            std::uint64_t joined = 0, split = 0;
            const std::vector<std::uint32_t> one = Draw(screen, font, text, c, false, &joined);
            const std::vector<std::uint32_t> each = Draw(screen, font, text, c, true, &split);
            ASSERT_EQ(one.size(), each.size());
            std::size_t differ = 0, painted = 0;
            for (std::size_t i = 0; i < one.size(); ++i) {
                differ += one[i] != each[i];
                painted += one[i] != 0xFF302010u;
            }
            EXPECT_EQ(differ, 0u);
            EXPECT_GT(painted, glyphs * 32 * 32 / 2);
            EXPECT_EQ(joined, joinedCalls);
            EXPECT_EQ(split, runs);
        }
    }
};

TEST_F(FontMixDraw, AFontAndItsFallbacksDrawInOneGlCall) {
    const struct {
        ScreenBackend backend;
        bool joins;
    } backends[] = {{ScreenBackend::Gl, true}, {ScreenBackend::SdlRenderer, false}};
    for (const auto& b : backends) {
        std::unique_ptr<Screen> screen = Open(b.backend);
        ASSERT_TRUE(screen);
        SCOPED_TRACE(screen->RendererName());
        test_support::ScopedPlatform scope(screen.get());
        Fonts fonts;
        {
            SCOPED_TRACE("two one-page fonts");
            const FontId latin = fonts.Load(OneGlyphFont('A', 0)), other = fonts.Load(OneGlyphFont('B', 1));
            ASSERT_GT(latin, 0);
            ASSERT_GT(other, 0);
            ASSERT_EQ(SetSpriteFontFallbacks(latin, &other, 1), 1);
            // Four runs, as "Hello" and a word of a fallback twice.
            Compare(*screen, latin, "AA BB A B", 6, b.joins ? 1 : 4, 4);
        }
        {
            // A font kept as layers of one texture beside a plain one.
            SCOPED_TRACE("three pages and a one-page font");
            const std::vector<unsigned char> block = test_support::ThreePageFont();
            const FontId paged = fonts.Load(block), other = fonts.Load(OneGlyphFont('D', 2));
            ASSERT_GT(paged, 0);
            ASSERT_GT(other, 0);
            ASSERT_EQ(SetSpriteFontFallbacks(paged, &other, 1), 1);
            Compare(*screen, paged, "ADBDCA", 6, b.joins ? 1 : 6, 6);
        }
    }
}

// Ten fonts in one text: a call takes eight textures, the next texture
// begins another.
TEST_F(FontMixDraw, MoreTexturesThanACallHoldsDrawInAFewCalls) {
    std::unique_ptr<Screen> screen = Open(ScreenBackend::Gl);
    ASSERT_TRUE(screen);
    test_support::ScopedPlatform scope(screen.get());
    Fonts fonts;
    std::vector<FontId> chain;
    for (int i = 0; i < 10; ++i) {
        const FontId font = fonts.Load(OneGlyphFont(static_cast<unsigned char>('A' + i), i));
        ASSERT_GT(font, 0);
        if (i > 0) chain.push_back(font);
    }
    ASSERT_EQ(SetSpriteFontFallbacks(fonts.ids[0], chain.data(), chain.size()), 9);
    // A..H fill the first call; I, J and H..C the second; B and A the
    // third. Split, the two J about the space are one run.
    Compare(*screen, fonts.ids[0], "ABCDEFGHIJ JIHGFEDCBA", 20, 3, 19);
}

}  // namespace
