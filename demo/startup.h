// startup.h - the demonstration's start-up: the platform's session (the
// window with a display, else the offscreen screen) and font 1 loaded from
// the embedded font and checked.
#pragma once

#include <memory>
#include <string>

#include "session.h"

struct StartupOptions {
    VideoMode mode = VideoMode::Window;  // Offscreen: no window, the offscreen screen
    ScreenBackend backend = ScreenBackend::Gl;
};

using Demonstration = PlatformSession;

// Null when a step fails; *error then names the step and why.
std::unique_ptr<Demonstration> StartDemonstration(const StartupOptions& options, std::string* error);
