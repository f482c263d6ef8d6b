#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform.h"
#include "session.h"

// The platform's offscreen session with font 1 from the embedded font, as
// the demonstration starts.
struct OffscreenShowcase {
    std::unique_ptr<PlatformSession> session;
    Screen* screen = nullptr;

    // Null with a message in *error when the screen or the font is missing.
    static std::unique_ptr<OffscreenShowcase> Open(std::string* error, ScreenBackend backend = ScreenBackend::Gl);

    // Frame t as the capture tool makes it: drawn, finished, read back.
    bool Frame(float t, std::span<std::uint32_t> pixels) noexcept;
};
