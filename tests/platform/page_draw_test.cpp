// A font of three pages drawn through one call mixing glyphs of all three:
// the same pixels as each page's glyphs drawn on their own, in one draw
// call on our GL renderer (its pages are layers of one texture) and one run
// per page stretch on SDL's renderer; plain pages and distance-field ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "paged_font.h"
#include "offscreen_suite.h"
#include "platform.h"
#include "recording_platform.h"

namespace {

using test_support::ThreePageFont;

struct Case {
    const char* name;
    std::int32_t quality;
    float size, rotation, transparency;
    std::uint32_t tint;
};

class PageDraw : public test_support::OffscreenSuite {
protected:
    // The text in one call, or its pages' glyphs one call each; the frame's
    // pixels, and its draw calls in *calls.
    static std::vector<std::uint32_t> Draw(Screen& screen, FontId font, const Case& c, bool mixed,
                                           std::uint64_t* calls) {
        screen.SetSprite3DQuality(c.quality);
        SetSpriteFontColor(font, c.tint);
        SetSpriteFontStyle(font, StyleRotation, c.rotation);
        screen.Clear(0x102030);
        // Each page alone: a batch of its own, which no other page joins.
        for (const char* text : mixed ? std::vector{"ABCACB"} : std::vector{"A  A  ", " B   B", "  C C "}) {
            screen.BeginSprite3D();
            DrawSpriteFontTextUtf8(font, 40, 200, text, c.transparency, c.size);
            screen.EndSprite3D();
        }
        *calls = screen.Stats().frameGeometryCalls;
        return screen.ReadPixels();
    }
};

constexpr Case kCases[] = {
    {"nearest, size 1", 0, 1.0f, 0.0f, 255.0f, 0xFFFFFF},
    {"linear, size 1.5, tinted, faded", 1, 1.5f, 0.0f, 190.0f, 0x60C0FF},
    {"linear, size 2.25, turned", 1, 2.25f, 17.0f, 255.0f, 0xFFFFFF},
};

TEST_F(PageDraw, MixedPagesDrawAsEachPageAloneInOneGlCall) {
    const struct {
        ScreenBackend backend;
        std::uint64_t mixedCalls;  // "ABCACB": one call over the layers, or one run per page stretch
    } backends[] = {{ScreenBackend::Gl, 1}, {ScreenBackend::SdlRenderer, 6}};
    for (const auto& b : backends) {
        std::unique_ptr<Screen> screen = Open(b.backend);
        ASSERT_TRUE(screen);
        SCOPED_TRACE(screen->RendererName());
        test_support::ScopedPlatform scope(screen.get());
        // Plain pages, and pages of a single-channel field (alpha).
        for (const std::uint8_t fieldKind : {std::uint8_t{0}, std::uint8_t{1}}) {
            const std::vector<unsigned char> block = ThreePageFont(fieldKind);
            const FontId font = LoadSpriteFont(AutoId, block.data(), block.size());
            ASSERT_GT(font, 0);
            for (const Case& c : kCases) {
                SCOPED_TRACE(::testing::Message() << c.name << (fieldKind ? ", field" : ""));
                std::uint64_t mixedCalls = 0, aloneCalls = 0;
                const std::vector<std::uint32_t> mixed = Draw(*screen, font, c, true, &mixedCalls);
                const std::vector<std::uint32_t> alone = Draw(*screen, font, c, false, &aloneCalls);
                ASSERT_EQ(mixed.size(), alone.size());
                std::size_t differ = 0, painted = 0;
                for (std::size_t i = 0; i < mixed.size(); ++i) {
                    differ += mixed[i] != alone[i];
                    painted += mixed[i] != 0xFF302010u;
                }
                EXPECT_EQ(differ, 0u);
                EXPECT_GT(painted, 6u * 32 * 32 / 2);  // six glyphs show
                EXPECT_EQ(mixedCalls, b.mixedCalls);
                EXPECT_EQ(aloneCalls, 3u);
            }
            UnloadSpriteFont(font);
        }
    }
}

TEST_F(PageDraw, UnloadingAFontDrawsItsCollectedQuadsFirst) {
    std::unique_ptr<Screen> screen = Open(ScreenBackend::Gl);
    ASSERT_TRUE(screen);
    test_support::ScopedPlatform scope(screen.get());
    const std::vector<unsigned char> block = ThreePageFont();
    std::uint64_t calls = 0;
    FontId font = LoadSpriteFont(AutoId, block.data(), block.size());
    const std::vector<std::uint32_t> expected = Draw(*screen, font, kCases[1], true, &calls);
    UnloadSpriteFont(font);

    font = LoadSpriteFont(AutoId, block.data(), block.size());
    SetSpriteFontColor(font, kCases[1].tint);
    screen->Clear(0x102030);
    screen->BeginSprite3D();
    DrawSpriteFontTextUtf8(font, 40, 200, "ABCACB", kCases[1].transparency, kCases[1].size);
    screen->EndSprite3D();
    // The quads wait in the batch; their pages go now.
    EXPECT_EQ(UnloadSpriteFont(font), 1);
    EXPECT_EQ(screen->ReadPixels(), expected);
}

// Quads are drawn through indices made for the largest frame so far: a
// frame of many more quads than any before (12,000 of one page off screen,
// then the text on screen: one run of 12,001 quads on SDL's renderer, one
// call over the pages' layers on ours) draws its last quads as a small
// frame does, and so does the next frame.
TEST_F(PageDraw, AFrameOutgrowingTheIndicesDrawsItsLastQuads) {
    for (const ScreenBackend backend : {ScreenBackend::Gl, ScreenBackend::SdlRenderer}) {
        std::unique_ptr<Screen> screen = Open(backend);
        ASSERT_TRUE(screen);
        SCOPED_TRACE(screen->RendererName());
        test_support::ScopedPlatform scope(screen.get());
        const std::vector<unsigned char> block = ThreePageFont();
        const FontId font = LoadSpriteFont(AutoId, block.data(), block.size());
        ASSERT_GT(font, 0);
        std::uint64_t calls = 0;
        const std::vector<std::uint32_t> expected = Draw(*screen, font, kCases[1], true, &calls);
        const std::string many(2400, 'A');
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            screen->Clear(0x102030);
            screen->BeginSprite3D();
            for (int line = 0; line < 5; ++line)
                DrawSpriteFontTextUtf8(font, 40, -5000, many.c_str(), kCases[1].transparency, kCases[1].size);
            DrawSpriteFontTextUtf8(font, 40, 200, "ABCACB", kCases[1].transparency, kCases[1].size);
            screen->EndSprite3D();
            EXPECT_EQ(screen->Stats().frameQuads, 5u * 2400 + 6);
            EXPECT_EQ(screen->ReadPixels(), expected);
        }
        UnloadSpriteFont(font);
    }
}

}  // namespace
