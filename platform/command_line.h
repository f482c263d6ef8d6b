// Reading command lines (the font tools' and the capture's): option values
// and the message for a wrong command line.
#pragma once

#include <cstdint>
#include <string>

// Prints "program: message (see --help)" on standard error and returns 2:
// wrong command lines exit 2 and failed work 1, so scripts can tell them apart.
int CommandLineError(const char* program, const std::string& message);

// Whole numbers in min..max with nothing after them: "12px" is refused.
bool ParseInt(const std::string& text, long min, long max, std::int32_t* out);

// Finite floats only: NaN and infinity are no value a person means.
bool ParseFloat(const std::string& text, float* out);

// RRGGBB in hex, with or without the '#' a web colour has, as 0xRRGGBB.
bool ParseHexColour(const std::string& text, std::uint32_t* out);

// 0xRRGGBB as people type colours into 0xBBGGRR as every colour of the C++
// API is given (the engine's convention), and back: the swap is its own inverse.
constexpr std::uint32_t SwapRedBlue(std::uint32_t rgb) {
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}
