// Number rules shared by measuring and drawing: every value is a float
// rounded as written, integers come from round-half-to-even that saturates.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

// For the few functions every glyph runs through: inlined even where the
// compiler's size rules would make them calls.
#if defined(__GNUC__)
#define SPRITE_FONT_HOT [[gnu::always_inline]] inline
#else
#define SPRITE_FONT_HOT inline
#endif

namespace sprite_font_detail {

inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;

// RoundToInt32 of a value of 2^22 or more in size, or NaN: rare, so out of
// line (numbers.cpp) rather than stamped into every caller.
std::int32_t RoundToInt32Far(float value) noexcept;

// Nearest integer, halves to even; out-of-range values saturate, NaN is 0.
SPRITE_FONT_HOT std::int32_t RoundToInt32(float value) noexcept {
    // Below 2^22 in size the processor's own conversion (round to nearest,
    // halves to even, the default mode) or, without one, adding and taking
    // away 1.5 x 2^23 gives the nearest integer in one or two steps where
    // the library call costs a function. NaN fails the test and takes the
    // long way.
    if (std::fabs(value) < 4194304.0f) {
#if defined(__SSE__) || defined(_M_X64)
        return _mm_cvt_ss2si(_mm_set_ss(value));
#else
        return static_cast<std::int32_t>((value + 12582912.0f) - 12582912.0f);
#endif
    }
    return RoundToInt32Far(value);
}

// The double product rounded to float, as every angle conversion is.
inline float DegToRad(float degrees) noexcept {
    return static_cast<float>(static_cast<double>(degrees) * kDegToRad);
}
inline float RadToDeg(float radians) noexcept {
    return static_cast<float>(static_cast<double>(radians) * kRadToDeg);
}

// Sine and cosine in double of the stored float, rounded back to float.
inline float Sin(float radians) noexcept {
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}
inline float Cos(float radians) noexcept {
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}

// A style parameter is "zero" only with the bits of +0.0; -0.0 counts as set.
inline bool IsPlusZero(float value) noexcept { return std::bit_cast<std::uint32_t>(value) == 0; }

// -1.0 selects the font's own parameter; NaN takes the same branch.
inline bool UsesFontDefault(float value) noexcept { return value == -1.0f || std::isnan(value); }

inline float ToFloat(std::int32_t value) noexcept { return static_cast<float>(value); }

}  // namespace sprite_font_detail
