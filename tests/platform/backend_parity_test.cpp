// Every backend and target draws the same pixels: our GL renderer and SDL's
// renderer offscreen, and SDL's renderer as an application's own. (The
// window against the offscreen screen: window_parity_test.cpp, which needs a
// display; the demonstration's frames against docs/ on every backend:
// tests/demo/frame_parity_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backend_parity.h"
#include "png_codec.h"

namespace {

using parity::Backend;
using parity::BackendParity;
using parity::kPixels;

TEST_F(BackendParity, TintTurnsFadesFiltersAndLinesAlike) {
    // Everything a backend could do its own way, in one scene.
    const auto scene = [](Screen& s) {
        const SpriteFont* font = GetSpriteFont(1);
        s.Clear(0x204060);
        for (std::int32_t quality : {0, 1}) {
            s.SetSprite3DQuality(quality);
            s.BeginSprite3D();
            SetSpriteFontColor(1, quality ? 0x3080FFu : 0xFFFFFFu);
            SetSpriteFontStyle(1, StyleSize, quality ? 1.7f : 2.0f);
            SetSpriteFontStyle(1, StyleRotation, quality ? 33.3f : 0.0f);
            SetSpriteFontStyle(1, StyleArc, quality ? 4.0f : 0.0f);
            DrawSpriteFontText(1, 40, 60 + 250 * quality, "Tint & Filter Qg", quality ? 150.0f : -1.0f, -1.0f);
            s.EndSprite3D();
        }
        // A quad reaching outside its texture, and one outside any batch.
        const float outside[8] = {-0.25f, 0, 0.5f, 0, -0.25f, 0.5f, 0.5f, 0.5f};
        s.SetSprite3DTexCoords(font->sprite3D, outside);
        s.ZoomSprite3D(font->sprite3D, 90, 90);
        s.RotateSprite3D(font->sprite3D, 0.0f, 0);
        s.DisplaySprite3D(font->sprite3D, 600, 400, 200);
        s.Begin2D();
        s.SetDrawingMode(1);
        s.DrawLine(10, 590, 780, -500, 0xFFFFFF);  // slanted: one point per column
        s.DrawLine(700, 10, 1, 300, 0x00FF00);
        s.End2D();
        SetSpriteFontColor(1, 0xFFFFFF);
        for (StyleKind kind : {StyleSize, StyleRotation, StyleArc}) SetSpriteFontStyle(1, kind, kind == StyleSize);
        s.SetSprite3DQuality(1);
    };
    std::vector<std::uint32_t> reference;
    for (Backend& b : backends_) {
        SCOPED_TRACE(b.name);
        Screen& screen = Use(b);
        scene(screen);
        const std::vector<std::uint32_t> pixels = Read(screen);
        if (reference.empty()) {
            reference = pixels;
            continue;
        }
        std::string first;
        EXPECT_EQ(Mismatches(pixels, reference, &first), 0u) << "first at " << first;
    }
}

TEST_F(BackendParity, QualityZeroKeepsPixelFontsSharpAtTwiceTheSize) {
    // At size 2 from even points every glyph starts on an even pixel: nearest
    // sampling fills each aligned 2 x 2 block with one texel, bilinear does not.
    for (Backend& b : backends_) {
        SCOPED_TRACE(b.name);
        Screen& screen = Use(b);
        std::vector<std::uint32_t> pixels[2];
        for (std::int32_t quality : {0, 1}) {
            screen.SetSprite3DQuality(quality);
            screen.Clear(0xFFFFFF);
            screen.BeginSprite3D();
            DrawSpriteFontText(1, 20, 200, "Pixel Wg", -1.0f, 2.0f);
            screen.EndSprite3D();
            pixels[quality] = Read(screen);
        }
        screen.SetSprite3DQuality(1);
        const auto mixedBlocks = [](const std::vector<std::uint32_t>& p) {
            int mixed = 0;
            for (int y = 0; y < kScreenHeight; y += 2)
                for (int x = 0; x < kScreenWidth; x += 2) {
                    const std::uint32_t c = p[static_cast<std::size_t>(y) * kScreenWidth + x];
                    for (int d : {1, kScreenWidth, kScreenWidth + 1})
                        if (p[static_cast<std::size_t>(y) * kScreenWidth + x + d] != c) {
                            ++mixed;
                            break;
                        }
                }
            return mixed;
        };
        EXPECT_NE(pixels[0], std::vector<std::uint32_t>(kPixels, 0xFFFFFFFFu));  // something was drawn
        EXPECT_EQ(mixedBlocks(pixels[0]), 0);
        EXPECT_GT(mixedBlocks(pixels[1]), 100);
    }
}

TEST_F(BackendParity, DistanceFieldsDrawAlikeWhereverOurGlRendererDraws) {
    // A disc as a field (distance in every channel, range 8 texels), drawn
    // enlarged, turned, tinted, translucent, with an outline and a shadow,
    // single- and multi-channel: the field program's every branch.
    std::vector<std::uint32_t> field(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double d = 10.0 - std::hypot(x + 0.5 - 16.0, y + 0.5 - 16.0);
            const auto v = static_cast<std::uint32_t>(std::clamp(128.0 + d * 255.0 / 8.0, 0.0, 255.0));
            field[static_cast<std::size_t>(y) * 32 + x] = v << 24 | v << 16 | v << 8 | v;
        }
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(EncodePng(field.data(), 32, 32, true, png));
    std::vector<std::uint32_t> reference;
    int drawn = 0;
    for (Backend& b : backends_) {
        Screen& screen = Use(b);
        if (std::string(screen.RendererName()) != "gl") continue;  // SDL's renderer draws fields as alpha
        SCOPED_TRACE(b.name);
        const SpriteHandle disc =
            screen.CreateSprite3D(AutoHandle, screen.CreateSprite(AutoHandle, png.data(), png.size(), 12));
        ASSERT_NE(disc, 0);
        SpriteFontFieldEffects effects;
        effects.outlineWidth = 2.0f;
        effects.outlineColor = 0x0000C0;
        effects.shadowOffsetX = 2.0f;
        effects.shadowOffsetY = 3.0f;
        effects.shadowSoftness = 1.5f;
        effects.shadowOpacity = 160;
        screen.Clear(0x806040);
        screen.BeginSprite3D();
        for (std::int32_t kind : {1, 2}) {
            screen.FieldSprite3D(disc, kind, 8.0f);
            screen.FieldEffectsSprite3D(disc, effects);
            screen.ColorSprite3D(disc, kind == 1 ? 0x30C0F0u : 0xFFFFFFu);
            screen.ZoomSprite3D(disc, 200, 160);
            screen.RotateSprite3D(disc, kind == 1 ? 0.0f : 27.5f, 0);
            screen.DisplaySprite3D(disc, 60 + 300 * (kind - 1), 100, kind == 1 ? 255 : 180);
        }
        screen.EndSprite3D();
        const std::vector<std::uint32_t> pixels = Read(screen);
        ++drawn;
        if (reference.empty()) {
            reference = pixels;
            EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p != 0xFF406080u; }),
                      20000);
            continue;
        }
        std::string first;
        EXPECT_EQ(Mismatches(pixels, reference, &first), 0u) << "first at " << first;
    }
    EXPECT_EQ(drawn, 2);  // our offscreen screen and the application's GL context
}

}  // namespace
