// Every backend and target draws the same pixels: our GL renderer and SDL's
// renderer offscreen, and SDL's renderer as an application's own. (The
// window against the offscreen screen: window_parity_test.cpp, which needs a
// display; the demonstration's frames against docs/ on every backend:
// tests/demo/frame_parity_test.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backend_parity.h"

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

}  // namespace
