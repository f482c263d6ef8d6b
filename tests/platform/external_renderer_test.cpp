// The platform over a renderer the application owns: it draws into the
// application's current target, leaves the target alone, and does not
// destroy the renderer.
#include <SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "png_codec.h"
#include "sdl_renderer_screen.h"

TEST(ExternalRenderer, NullRendererIsRefused) {
    PlatformStatus status;
    EXPECT_EQ(OpenScreenOnRenderer(nullptr, &status), nullptr);
    EXPECT_EQ(status.error, PlatformError::NoRenderer);
    EXPECT_EQ(OpenScreenOnRenderer(nullptr), nullptr);
    SessionStatus session;
    EXPECT_EQ(StartSessionOnRenderer(nullptr, SessionOptions{}, &session), nullptr);
    EXPECT_EQ(session.status.error, PlatformError::NoRenderer);
    EXPECT_EQ(session.Message().rfind("cannot open the screen: ", 0), 0u) << session.Message();
    EXPECT_EQ(GetSpritePlatform(), nullptr);
}

TEST(ExternalRenderer, DrawsIntoTheApplicationsTargetAndLeavesItSet) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 800, 600);
    ASSERT_EQ(SDL_SetRenderTarget(renderer, target), 0);
    SDL_SetRenderDrawColor(renderer, 0, 0, 255, 255);
    SDL_RenderClear(renderer);  // the application's own content

    auto screen = OpenScreenOnRenderer(renderer);
    ASSERT_NE(screen, nullptr);
    screen->EnablePngDecoder();
    const std::vector<std::uint32_t> red(4, 0xFFFF0000);
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(EncodePng(red.data(), 2, 2, true, png));
    const SpriteHandle quad = screen->CreateSprite3D(AutoHandle, screen->CreateSprite(AutoHandle, png.data(), png.size(), 12));
    ASSERT_NE(quad, 0);
    screen->BeginSprite3D();
    screen->DisplaySprite3D(quad, 10, 20, 255);
    screen->EndSprite3D();
    EXPECT_EQ(SDL_GetRenderTarget(renderer), target);
    // The batch's end hands the quads to the renderer: the application reads
    // (or presents) them without asking the screen.
    std::vector<std::uint32_t> pixels(800u * 600u);
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 800 * 4), 0);
    EXPECT_EQ(pixels[20 * 800 + 10], 0xFFFF0000u);
    EXPECT_EQ(pixels[21 * 800 + 11], 0xFFFF0000u);
    EXPECT_EQ(pixels[22 * 800 + 12], 0xFF0000FFu);  // the application's clear is still there
    EXPECT_EQ(pixels[0], 0xFF0000FFu);
    EXPECT_TRUE(screen->ReadPixels() == pixels);
    screen.reset();
    // The renderer is still the application's and still works.
    EXPECT_EQ(SDL_RenderClear(renderer), 0);

    // As a session: ready for the engine (PNG decoder on) and installed
    // while open, uninstalled when closed, the renderer left working.
    {
        SessionStatus status;
        auto session = StartSessionOnRenderer(renderer, SessionOptions{}, &status);
        ASSERT_NE(session, nullptr) << status.Message();
        EXPECT_EQ(session->platform, nullptr);
        EXPECT_EQ(GetSpritePlatform(), session->screen.get());
        EXPECT_NE(session->screen->CreateSprite(AutoHandle, png.data(), png.size(), 12), 0);
    }
    EXPECT_EQ(GetSpritePlatform(), nullptr);
    EXPECT_EQ(SDL_RenderClear(renderer), 0);
    SDL_DestroyTexture(target);
    // The renderer, its window and SDL stay up until the process ends: shutting
    // SDL down unloads the GL driver, and the leak checker of sanitizer builds
    // then fails on the driver's vanished code.
}

// A field atlas on SDL's renderer is turned into white coverage once, at
// load: the shape (alpha for one channel, the median of red, green and blue
// for three) through a one-texel smoothstep around 0.5, never its raw
// channels. Reading the atlas back leaves the application's target (a
// texture of its own, or the window), viewport, clip and scale as they were.
TEST(ExternalRenderer, FieldAtlasBecomesWhiteCoverageAndLeavesTheRendererAlone) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 800, 600);
    ASSERT_NE(texture, nullptr) << SDL_GetError();

    // Texels 0xAARRGGBB, with what each kind makes of them (range 4: the
    // field's 0x7A and 0x88 lie inside the ramp).
    const std::vector<std::uint32_t> atlas{0xFFFFFF00, 0x88FF0000, 0x007A7A7A, 0x7A00FFFF};
    const std::uint32_t wanted[2][4] = {{255, 177, 0, 95}, {255, 0, 95, 255}};
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(EncodePng(atlas.data(), 4, 1, true, png));
    const SDL_Rect viewport{4, 6, 300, 200}, clip{1, 2, 30, 40};
    for (SDL_Texture* target : {texture, static_cast<SDL_Texture*>(nullptr)}) {
        SCOPED_TRACE(target ? "texture target" : "window target");
        ASSERT_EQ(SDL_SetRenderTarget(renderer, target), 0);
        auto screen = OpenScreenOnRenderer(renderer);
        ASSERT_NE(screen, nullptr);
        screen->EnablePngDecoder();
        SDL_RenderSetScale(renderer, 2.0f, 1.5f);
        SDL_RenderSetViewport(renderer, &viewport);
        SDL_RenderSetClipRect(renderer, &clip);
        SpriteHandle quads[2];
        for (std::int32_t kind = 1; kind <= 2; ++kind) {
            const SpriteHandle quad = quads[kind - 1] =
                screen->CreateSprite3D(AutoHandle, screen->CreateSprite(AutoHandle, png.data(), png.size(), 12));
            ASSERT_NE(quad, 0);
            screen->FieldSprite3D(quad, kind, 4.0f);
        }
        EXPECT_EQ(SDL_GetRenderTarget(renderer), target);
        SDL_Rect now;
        SDL_RenderGetViewport(renderer, &now);
        EXPECT_TRUE(SDL_RectEquals(&now, &viewport)) << now.x << "," << now.y << " " << now.w << "x" << now.h;
        SDL_RenderGetClipRect(renderer, &now);
        EXPECT_TRUE(SDL_RectEquals(&now, &clip) && SDL_RenderIsClipEnabled(renderer));
        float scaleX = 0, scaleY = 0;
        SDL_RenderGetScale(renderer, &scaleX, &scaleY);
        EXPECT_EQ(scaleX, 2.0f);
        EXPECT_EQ(scaleY, 1.5f);

        SDL_RenderSetScale(renderer, 1.0f, 1.0f);
        SDL_RenderSetViewport(renderer, nullptr);
        SDL_RenderSetClipRect(renderer, nullptr);
        screen->Clear(0x000000);
        screen->BeginSprite3D();
        for (int k = 0; k < 2; ++k) screen->DisplaySprite3D(quads[k], 10, 20 + k, 255);
        screen->EndSprite3D();
        const auto pixels = screen->ReadPixels();
        ASSERT_FALSE(pixels.empty());
        for (int k = 0; k < 2; ++k)
            for (int x = 0; x < 4; ++x) {
                SCOPED_TRACE("kind " + std::to_string(k + 1) + ", texel " + std::to_string(x));
                const std::uint32_t p =
                    pixels[static_cast<std::size_t>(20 + k) * 800 + 10 + static_cast<std::size_t>(x)];
                EXPECT_EQ(p >> 16 & 0xFF, p & 0xFF);  // grey: white coverage over black
                EXPECT_EQ(p >> 8 & 0xFF, p & 0xFF);
                EXPECT_NEAR(static_cast<double>(p & 0xFF), wanted[k][x], 1.0);
            }
    }
    SDL_DestroyTexture(texture);
}

// The screen is as large as what the renderer draws into: a 1024 x 768
// window, the same window made smaller, and a target texture of the
// application's. Each reports its size, takes a Resize to it and no other,
// and reads back the whole of it, the far corner included.
TEST(ExternalRenderer, TheScreenFollowsTheRenderersOutputSize) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    auto screen = OpenScreenOnRenderer(renderer);
    ASSERT_NE(screen, nullptr);
    screen->EnablePngDecoder();
    const std::vector<std::uint32_t> red(4, 0xFFFF0000);
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(EncodePng(red.data(), 2, 2, true, png));
    const SpriteHandle quad = screen->CreateSprite3D(AutoHandle, screen->CreateSprite(AutoHandle, png.data(), png.size(), 12));
    ASSERT_NE(quad, 0);

    const auto check = [&](std::int32_t width, std::int32_t height) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        EXPECT_EQ(screen->Width(), width);
        EXPECT_EQ(screen->Height(), height);
        EXPECT_TRUE(screen->Resize(width, height));
        PlatformStatus status;
        EXPECT_FALSE(screen->Resize(800, 600, 1.0f, &status));
        EXPECT_EQ(status.error, PlatformError::BadSize);
        EXPECT_NE(status.detail.find(std::to_string(width) + " x " + std::to_string(height)), std::string::npos)
            << status.detail;
        EXPECT_EQ(screen->Width(), width);
        SDL_SetRenderDrawColor(renderer, 0, 0, 255, 255);
        SDL_RenderClear(renderer);
        // A 2 x 2 quad in the bottom-right corner, past 800 x 600 where there is room.
        screen->BeginSprite3D();
        screen->DisplaySprite3D(quad, width - 2, height - 2, 255);
        screen->EndSprite3D();
        const std::vector<std::uint32_t> pixels = screen->ReadPixels();
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        const auto at = [&](std::int32_t x, std::int32_t y) {
            return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
        };
        EXPECT_EQ(at(width - 1, height - 1), 0xFFFF0000u);
        EXPECT_EQ(at(width - 2, height - 2), 0xFFFF0000u);
        EXPECT_EQ(at(width - 3, height - 1), 0xFF0000FFu);
        EXPECT_EQ(at(0, 0), 0xFF0000FFu);
        std::vector<std::uint32_t> direct(pixels.size());
        ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, direct.data(), width * 4), 0);
        EXPECT_TRUE(direct == pixels);
    };
    check(1024, 768);
    SDL_SetWindowSize(window, 640, 480);
    check(640, 480);
    // The application's viewport and scale are its own: the read still
    // takes the whole target and leaves them as they were.
    const SDL_Rect part{10, 20, 100, 50};
    SDL_RenderSetViewport(renderer, &part);
    EXPECT_EQ(screen->ReadPixels().size(), 640u * 480u);
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer, &viewport);
    EXPECT_EQ(std::make_tuple(viewport.x, viewport.y, viewport.w, viewport.h), std::make_tuple(10, 20, 100, 50));
    SDL_RenderSetViewport(renderer, nullptr);

    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 300, 200);
    ASSERT_EQ(SDL_SetRenderTarget(renderer, target), 0);
    check(300, 200);
    SDL_SetRenderTarget(renderer, nullptr);
    check(640, 480);
    screen.reset();
    SDL_DestroyTexture(target);
}
