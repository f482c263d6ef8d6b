// session.h - the platform's start-up in one call, for the programs, tools,
// benchmarks and tests that draw through the engine: the platform, the
// window (windowed sessions only) and the screen, the font registry
// initialised, bilinear 3D sprites, the PNG decoder, and the screen
// installed for the engine. Closing the session undoes it in reverse order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform.h"

struct SessionOptions {
    ScreenBackend backend = ScreenBackend::Gl;
    std::int32_t quality = 1;  // 3D-sprite sampling (Screen::SetSprite3DQuality)
};

// Why a session did not start: the step that failed and its status.
struct SessionStatus {
    const char* step = "";  // "cannot start the video system", "cannot open the window", "cannot open the screen"
    PlatformStatus status;
    // "step: what went wrong (SDL's words)".
    std::string Message() const;
};

class PlatformSession {
public:
    std::unique_ptr<Platform> platform;      // null on an application's renderer
    std::unique_ptr<PlatformWindow> window;  // windowed sessions only
    std::unique_ptr<Screen> screen;

    PlatformSession() = default;
    PlatformSession(const PlatformSession&) = delete;
    PlatformSession& operator=(const PlatformSession&) = delete;
    // Uninstalls the screen from the engine; closes in reverse order.
    ~PlatformSession();
};

// No display needed: SDL's offscreen driver and the offscreen screen. Null
// when a step fails, with *status saying which and why.
std::unique_ptr<PlatformSession> StartOffscreenSession(const SessionOptions& options, SessionStatus* status);
// A window on the display and the screen filling it.
std::unique_ptr<PlatformSession> StartWindowedSession(const SessionOptions& options, SessionStatus* status);
// On an SDL renderer the application owns: StartSessionOnRenderer in
// sdl_renderer_screen.h.
