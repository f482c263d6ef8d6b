// The screen's short way for drawn text (ready quads) against the per-glyph
// calls it replaces: the same pixels, and the 3D sprite left in the same
// state for whoever displays it next.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "offscreen_screen.h"
#include "packed_font_builder.h"
#include "platform.h"
#include "png_codec.h"
#include "recording_platform.h"
#include "screen_forwarder.h"

namespace {

using test_support::PackedFontBuilder;
using test_support::Record;

// The screen, minus its short way: the engine falls back to per-glyph calls.
using PerGlyphOnly = test_support::ScreenForwarder;

TEST(ShortPath, SamePixelsAsPerGlyphCallsAndTheSpriteKeepsItsState) {
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Screen> screen;
    const std::string error = OpenOffscreen(platform, screen);
    ASSERT_TRUE(screen) << "no offscreen screen: " << error;
    screen->EnablePngDecoder();
    screen->SetSprite3DQuality(1);  // bilinear: texture coordinates show to the last bit
    PerGlyphOnly perGlyph(*screen);
    test_support::ScopedPlatform scope(screen.get());
    InitSpriteFonts();

    // A translucent atlas whose every texel differs from its neighbours.
    std::vector<std::uint32_t> atlas(128 * 64);
    for (std::size_t i = 0; i < atlas.size(); ++i)
        atlas[i] = static_cast<std::uint32_t>(i * 2654435761u) | 0x80000000u;
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(EncodePng(atlas.data(), 128, 64, true, png));
    PackedFontBuilder builder;
    builder.Atlas(png).Add({Record{'H', 1, 4, 32, 44, 0, 0, 30, 34}, Record{',', 2, 32, 10, 44, 40, 0, 8, 12},
                            Record{'-', 2, 20, 18, 44, 70, 0, 14, 4}, Record{'W', -3, 0, 40, 44, 0, 0, 50, 44},
                            Record{' ', 0, 0, 12, 44, 0, 0, 0, 0}, Record{'X', 0, 0, 20, 44, 120, 60, 20, 20}});
    const std::vector<unsigned char> block = builder.Build();
    const FontId font = LoadSpriteFont(AutoId, block.data(), block.size());
    const SpriteHandle sprite3D = GetSpriteFont(font)->sprite3D;
    ASSERT_NE(sprite3D, 0);

    // More glyphs than the engine hands over at once; 'X' reaches outside
    // the atlas and so shows nothing either way.
    std::string longText;
    for (int i = 0; i < 30; ++i) longText += "HW,H-W X";
    const struct {
        const char* name;
        float rotation, arc, maxLength, size, transparency;
        std::uint32_t tint;
        bool asBlock;
    } cases[] = {
        {"straight", 0, 0, 0, 1.0f, 255, 0xFFFFFF, false},
        {"cut", 0, 0, 173, 1.3f, 255, 0xFFFFFF, false},
        {"rotated", 37, 0, 0, 1.0f, 200, 0xFFFFFF, false},
        {"quarter turn", 90, 0, 0, 0.7f, 255, 0xFFFFFF, false},
        {"arced", -20, 7, 0, 1.5f, 255, 0xFFFFFF, false},
        {"tinted", 0, 0, 0, 1.0f, 300, 0x3080FF, false},
        {"block", 0, 0, 0, 0.8f, 255, 0xFFFFFF, true},
        {"turned block", 15, 0, 0, 0.8f, 128, 0x40FF40, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetSpriteFontStyle(font, StyleRotation, c.rotation);
        SetSpriteFontStyle(font, StyleArc, c.arc);
        SetSpriteFontStyle(font, StyleMaxLength, c.maxLength);
        screen->ColorSprite3D(sprite3D, c.tint);
        std::vector<std::uint32_t> frames[2];
        for (int way = 0; way < 2; ++way) {
            SetSpritePlatform(way == 0 ? static_cast<SpritePlatform*>(screen.get()) : &perGlyph);
            // The sprite starts each time from the same state.
            screen->RotateSprite3D(sprite3D, 11.0f, 0);
            screen->ZoomSprite3D(sprite3D, 5, 5);
            const float whole[8] = {0, 0, 1, 0, 0, 1, 1, 1};
            screen->SetSprite3DTexCoords(sprite3D, whole);
            screen->Clear(0x102030);
            screen->BeginSprite3D();
            if (c.asBlock) {
                TextBlock layout;
                layout.wrapWidth = 600;
                DrawSpriteFontBlock(font, 40, 40, longText.c_str(), c.transparency, c.size, layout);
            } else {
                DrawSpriteFontText(font, 30, 250, longText.c_str(), c.transparency, c.size);
            }
            screen->EndSprite3D();
            frames[way] = screen->ReadPixels();
            if (way == 0) {
                // The short way tells the sprite nothing: whoever displays it
                // next finds the state it had before the call.
                const std::vector<std::uint32_t> drawn = frames[0];
                screen->BeginSprite3D();
                screen->DisplaySprite3D(sprite3D, 700, 500, 255);
                screen->EndSprite3D();
                const std::vector<std::uint32_t> after = screen->ReadPixels();
                screen->Clear(0x102030);
                screen->BeginSprite3D();
                screen->DisplaySprite3D(sprite3D, 700, 500, 255);
                screen->EndSprite3D();
                const std::vector<std::uint32_t> alone = screen->ReadPixels();
                std::size_t moved = 0, shown = 0;
                for (std::size_t i = 0; i < after.size(); ++i) {
                    if ((drawn[i] & 0xFFFFFF) == 0x102030) moved += after[i] != alone[i];
                    shown += (alone[i] & 0xFFFFFF) != 0x102030;
                }
                EXPECT_EQ(moved, 0u);
                EXPECT_GT(shown, 0u);
            }
            ASSERT_EQ(frames[way].size(), std::size_t{kScreenWidth} * kScreenHeight);
        }
        std::size_t differing = 0;
        std::size_t painted = 0;
        for (std::size_t i = 0; i < frames[0].size(); ++i) {
            differing += frames[0][i] != frames[1][i];
            painted += (frames[0][i] & 0xFFFFFF) != 0x102030;
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(painted, 2000u);
    }
    screen->ColorSprite3D(sprite3D, 0xFFFFFF);
}

// The GL renderer's batch writes into the driver's vertex buffer; a frame
// with more quads than any before it moves what it holds into a larger
// buffer halfway. Drawn twice, the frame that grew and the one after it
// (which needs no growth) show the same pixels.
TEST(ShortPath, AFrameLargerThanAnyBeforeKeepsItsFirstQuads) {
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Screen> screen;
    const std::string error = OpenOffscreen(platform, screen);
    ASSERT_TRUE(screen) << "no offscreen screen: " << error;
    screen->EnablePngDecoder();
    test_support::ScopedPlatform scope(screen.get());
    InitSpriteFonts();
    std::vector<std::uint32_t> atlas(64 * 64);
    for (std::size_t i = 0; i < atlas.size(); ++i) atlas[i] = static_cast<std::uint32_t>(i * 2654435761u) | 0xFF000000u;
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(EncodePng(atlas.data(), 64, 64, true, png));
    PackedFontBuilder builder;
    builder.Atlas(png).Add({Record{'A', 0, 0, 7, 8, 0, 0, 6, 8}, Record{'B', 0, 0, 7, 8, 30, 20, 6, 8}});
    const std::vector<unsigned char> block = builder.Build();
    const FontId font = LoadSpriteFont(AutoId, block.data(), block.size());
    ASSERT_NE(GetSpriteFont(font)->sprite3D, 0);
    std::string line;
    for (int i = 0; i < 55; ++i) line += i % 3 == 0 ? 'B' : 'A';
    std::vector<std::uint32_t> frames[2];
    for (auto& frame : frames) {
        screen->Clear(0x000000);
        screen->BeginSprite3D();
        // 75 rows of 55 glyphs: 4,125 quads, four times the buffer's first size.
        for (int row = 0; row < 75; ++row) DrawSpriteFontText(font, 5 + row % 7, row * 8, line.c_str(), -1.0f, -1.0f);
        screen->EndSprite3D();
        frame = screen->ReadPixels();
        ASSERT_EQ(frame.size(), std::size_t{kScreenWidth} * kScreenHeight);
        screen->Flip();
    }
    EXPECT_EQ(screen->Stats().frameQuads, 4125u);
    std::size_t differing = 0, painted = 0;
    for (std::size_t i = 0; i < frames[0].size(); ++i) {
        differing += frames[0][i] != frames[1][i];
        painted += (frames[0][i] & 0xFFFFFF) != 0;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(painted, 75u * 55u * 30u);
    // The first glyph drawn shows its own texels.
    EXPECT_EQ(frames[0][5] & 0xFFFFFF, atlas[20 * 64 + 30] & 0xFFFFFF);
}

}  // namespace
