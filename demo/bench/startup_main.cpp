// The demonstration's start-up on the offscreen screen (the platform's
// session and the embedded font as font 1) up to its first finished frame;
// prints the milliseconds that took, from main on.
#include <chrono>
#include <cstdio>
#include <vector>

#include <cstring>

#include "demo_font.h"
#include "frame.h"
#include "session.h"

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    // With an argument "sdl": SDL's renderer, the baseline.
    SessionOptions options;
    if (argc > 1 && std::strcmp(argv[1], "sdl") == 0) options.backend = ScreenBackend::SdlRenderer;
    auto session = StartOffscreenSession(options, nullptr);
    if (!session) return 1;
    if (!LoadDemoFont(1)) return 1;
    Screen* screen = session->screen.get();
    RenderFrame(*screen, 1.0f);
    screen->Flip();
    // The readback waits until the frame is filled.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    const bool read = screen->ReadPixels(pixels);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!read) return 1;
    std::printf("first_frame_ms %.3f\n", ms);
    return 0;
}
