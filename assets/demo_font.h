#pragma once

#include <cstddef>

#include <spritefont/sprite_font.h>

// The demonstration's packed font, embedded at build time from
// demo/demo_font.sf3d (regenerate with the font generator in tools/), for
// the demonstration, the tests and the benchmarks.
extern const unsigned char kDemoFont[];
extern const std::size_t kDemoFontSize;

// Loads the embedded font under id (LoadSpriteFont, sized); true when it
// loaded with its atlas as a 3D sprite of the installed platform.
bool LoadDemoFont(FontId id = 1) noexcept;
