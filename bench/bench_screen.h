#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform.h"

// The offscreen screen every benchmark of the process shares, opened on
// first use like the capture tool's: font 1 from the embedded font, bilinear
// 3D sprites. Exits the process when it cannot be had.
Screen& BenchScreen();

// The baseline beside it: a second offscreen screen on SDL's renderer, with
// the embedded font loaded through it as font kBaselineFont. Drawing on it
// needs it installed (SetSpritePlatform); BenchScreen stays installed otherwise.
inline constexpr FontId kBaselineFont = 2;
Screen& BenchSdlScreen();

// Our renderer in an application's own GL 3.3 core context (a hidden window
// of its own), 800 x 600, with the embedded font loaded through it as font
// kGlContextFont. Drawing on it needs it installed and UseGlContext() first:
// the other screens make their own contexts current as they draw.
inline constexpr FontId kGlContextFont = 3;
Screen& BenchGlContextScreen();
void UseGlContext();

// Another offscreen screen on our GL renderer, width x height, sharing the
// process's platform (nothing loaded on it, not installed); null when the
// driver cannot draw that size.
std::unique_ptr<Screen> OpenBenchGlScreen(std::int32_t width, std::int32_t height);

// Puts the styles of font 1 (or another) back to their load-time values.
void ResetFontStyles(FontId font = 1);

using BenchClock = std::chrono::steady_clock;
inline double SecondsSince(BenchClock::time_point start) {
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}
