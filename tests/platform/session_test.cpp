// The platform's session: one call opens the offscreen screen ready for the
// engine (installed, PNG decoder on, fonts initialised), a second while it
// is open is refused naming its step, and closing uninstalls the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "png_codec.h"
#include "session.h"

namespace {

std::vector<std::uint8_t> TinyPng() {
    const std::vector<std::uint32_t> pixels(4 * 4, 0xFF336699u);
    std::vector<std::uint8_t> png;
    EXPECT_TRUE(EncodePng(pixels.data(), 4, 4, true, png));
    return png;
}

TEST(Session, OffscreenIsReadyForTheEngineAndClosesCleanly) {
    for (ScreenBackend backend : {ScreenBackend::Gl, ScreenBackend::SdlRenderer}) {
        SCOPED_TRACE(static_cast<int>(backend));
        SessionOptions options;
        options.backend = backend;
        SessionStatus status;
        auto session = StartOffscreenSession(options, &status);
        ASSERT_TRUE(session) << status.Message();
        ASSERT_TRUE(session->platform && session->screen);
        EXPECT_FALSE(session->window);
        EXPECT_EQ(GetSpritePlatform(), session->screen.get());
        EXPECT_EQ(std::strcmp(session->screen->RendererName(), "gl") == 0, backend == ScreenBackend::Gl);
        const auto png = TinyPng();
        EXPECT_NE(session->screen->CreateSprite(AutoHandle, png.data(), png.size(), SpriteFlag3D), 0);

        // One platform at a time: the second is refused and the first stays.
        SessionStatus second;
        EXPECT_FALSE(StartOffscreenSession(SessionOptions{}, &second));
        EXPECT_EQ(second.status.error, PlatformError::AlreadyOpen);
        EXPECT_EQ(second.Message().rfind("cannot start the video system: ", 0), 0u) << second.Message();
        EXPECT_EQ(GetSpritePlatform(), session->screen.get());
        EXPECT_FALSE(StartOffscreenSession(SessionOptions{}, nullptr));

        session.reset();
        EXPECT_EQ(GetSpritePlatform(), nullptr);
    }
}

}  // namespace
