// Offscreen screens of any size the driver draws, resized as they go, and
// the sizes they refuse (nothing opened, the old size kept).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform.h"
#include "png_codec.h"

namespace {

SpriteHandle RedSprite(Screen& screen) {
    const std::vector<std::uint32_t> red(4, 0xFFFF0000u);
    std::vector<std::uint8_t> png;
    if (!EncodePng(red.data(), 2, 2, true, png)) return 0;
    return screen.CreateSprite3D(AutoHandle, screen.CreateSprite(AutoHandle, png.data(), png.size(), 12));
}

std::uint32_t At(const std::vector<std::uint32_t>& pixels, const Screen& screen, std::int32_t x, std::int32_t y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.Width()) + static_cast<std::size_t>(x)];
}

TEST(ScreenSize, OffscreenScreensDrawAndReadAtTheirOwnSize) {
    PlatformStatus status;
    auto platform = Platform::Start(VideoMode::Offscreen, &status);
    ASSERT_TRUE(platform) << status.detail;
    auto screen = platform->OpenOffscreenScreen(&status, ScreenBackend::Gl, 1920, 1080);
    ASSERT_TRUE(screen) << status.detail;
    EXPECT_EQ(screen->Width(), 1920);
    EXPECT_EQ(screen->Height(), 1080);
    screen->EnablePngDecoder();
    const SpriteHandle quad = RedSprite(*screen);
    ASSERT_NE(quad, 0);
    // A new screen starts white; a quad and a line land past 800 x 600.
    std::vector<std::uint32_t> pixels = screen->ReadPixels();
    ASSERT_EQ(pixels.size(), 1920u * 1080u);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFFFFFFu), 1920 * 1080);
    screen->BeginSprite3D();
    screen->ZoomSprite3D(quad, 30, 20);
    screen->DisplaySprite3D(quad, 1850, 1040, 255);
    screen->EndSprite3D();
    screen->Begin2D();
    screen->DrawLine(1000, 900, 1, 500, 0x00FF00);  // clipped at the bottom edge
    screen->End2D();
    screen->Flip();
    pixels = screen->ReadPixels();
    EXPECT_EQ(At(pixels, *screen, 1850, 1040), 0xFFFF0000u);
    EXPECT_EQ(At(pixels, *screen, 1879, 1059), 0xFFFF0000u);
    EXPECT_EQ(At(pixels, *screen, 1880, 1060), 0xFFFFFFFFu);
    EXPECT_EQ(At(pixels, *screen, 1000, 1079), 0xFF00FF00u);
    EXPECT_EQ(At(pixels, *screen, 1000, 899), 0xFFFFFFFFu);

    // Resized, it starts white again at the new size and draws there.
    ASSERT_TRUE(screen->Resize(300, 200));
    pixels = screen->ReadPixels();
    ASSERT_EQ(pixels.size(), 300u * 200u);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFFFFFFu), 300 * 200);
    screen->BeginSprite3D();
    screen->DisplaySprite3D(quad, 290, 190, 255);
    screen->EndSprite3D();
    pixels = screen->ReadPixels();
    EXPECT_EQ(At(pixels, *screen, 299, 199), 0xFFFF0000u);
    EXPECT_EQ(At(pixels, *screen, 289, 189), 0xFFFFFFFFu);
    // A span sized for the old frame is too small for a larger one.
    ASSERT_TRUE(screen->Resize(301, 200));
    EXPECT_FALSE(screen->ReadPixels(std::span<std::uint32_t>(pixels)));

    // Sizes no driver draws: nothing opens, and a resize keeps the old size.
    const std::int32_t huge = std::numeric_limits<std::int32_t>::max();
    const struct {
        std::int32_t width, height;
    } bad[] = {{0, 600}, {800, 0}, {-800, 600}, {800, -1}, {huge, 600}, {800, huge}};
    for (const auto& size : bad) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        status = {};
        EXPECT_EQ(platform->OpenOffscreenScreen(&status, ScreenBackend::Gl, size.width, size.height), nullptr);
        EXPECT_EQ(status.error, PlatformError::BadSize);
        status = {};
        EXPECT_FALSE(screen->Resize(size.width, size.height, 1.0f, &status));
        EXPECT_EQ(status.error, PlatformError::BadSize);
        EXPECT_EQ(screen->Width(), 301);
        EXPECT_EQ(screen->Height(), 200);
    }
    // SDL's renderer draws 800 x 600 only, and says so.
    status = {};
    EXPECT_EQ(platform->OpenOffscreenScreen(&status, ScreenBackend::SdlRenderer, 1024, 768), nullptr);
    EXPECT_EQ(status.error, PlatformError::BadSize);
    screen.reset();
    auto sdl = platform->OpenOffscreenScreen(&status, ScreenBackend::SdlRenderer);
    ASSERT_TRUE(sdl) << status.detail;
    EXPECT_FALSE(sdl->Resize(1024, 768, 1.0f, &status));
    EXPECT_EQ(status.error, PlatformError::BadSize);
    EXPECT_TRUE(sdl->Resize(800, 600));
    EXPECT_EQ(sdl->ReadPixels().size(), 800u * 600u);
}

}  // namespace
