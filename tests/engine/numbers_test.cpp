/*
 * Tests for the numeric helpers: float to int32 rounding (ties to even, clamped at the int32
 * limits, NaN to 0), which is checked against std::nearbyint on fixed edges and random values,
 * plus degree and radian conversion, trig at a right angle, and the exact zero and font-default
 * checks on style values.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "numbers.h"

using namespace sprite_font_detail;

// 2147483520 is the largest float below 2^31, so it passes through unchanged, while 2^31 itself
// clamps to INT32_MAX.
TEST(RoundToInt32, HalvesToEvenAndSaturates) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in;
        std::int32_t out;
    } cases[] = {
        {2.5f, 2},          {3.5f, 4},           {-2.5f, -2},         {-0.5f, 0},       {0.5f, 0},
        {1.5f, 2},          {127.5f, 128},       {128.5f, 128},       {255.4f, 255},    {-3.7f, -4},
        {-0.0f, 0},         {1e-45f, 0},         {std::nanf(""), 0},  {inf, INT32_MAX}, {-inf, INT32_MIN},
        {3e38f, INT32_MAX}, {-3e38f, INT32_MIN}, {2147483648.0f, INT32_MAX},
        {2147483520.0f, 2147483520}, {-2147483648.0f, INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundToInt32(c.in), c.out) << c.in;
}

// The short way for small values must agree with the library's rounding
// everywhere, above all at halves and around where it hands over.
TEST(RoundToInt32, ShortWayAgreesWithTheLibrary) {
    // 0.49999997f is the largest float below one half; adding 0.5 in float would round it up to 1,
    // but it must give 0.
    const float edges[] = {4194303.5f, 4194304.0f, 4194304.5f, 4194305.5f, 0.49999997f, 8388607.5f, 1e-30f};
    for (float e : edges)
        for (float v : {e, -e}) EXPECT_EQ(RoundToInt32(v), static_cast<std::int32_t>(std::nearbyint(v))) << v;
    std::uint32_t bits = 12345u;
    for (int i = 0; i < 200000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        // Values from 2^-4 to 2^24, both signs, many of them halves.
        const float v = std::ldexp(static_cast<float>(bits >> 9) / 8388608.0f + 1.0f, static_cast<int>(bits % 29) - 4) *
                        ((bits & 0x100u) ? -1.0f : 1.0f);
        // floor(v) + 0.5 makes every pass also test a tie, and ASSERT stops at the first mismatch.
        const float half = std::floor(v) + 0.5f;
        for (float x : {v, half}) ASSERT_EQ(RoundToInt32(x), static_cast<std::int32_t>(std::nearbyint(x))) << x;
    }
}

TEST(Angles, ConvertThroughDoubleAndRoundToFloat) {
    EXPECT_EQ(DegToRad(90.0f), static_cast<float>(1.5707963267948966));
    EXPECT_EQ(DegToRad(1.0f), 0.017453292f);
    EXPECT_EQ(RadToDeg(DegToRad(90.0f)), 90.0f);
    EXPECT_EQ(Sin(DegToRad(90.0f)), 1.0f);
    // The cosine is of pi/2 rounded to float, so it is a small nonzero value, not 0.
    EXPECT_EQ(Cos(DegToRad(90.0f)), static_cast<float>(std::cos(1.5707963705062866)));
}

TEST(StyleZero, OnlyPlusZeroIsZero) {
    EXPECT_TRUE(IsPlusZero(0.0f));
    EXPECT_FALSE(IsPlusZero(-0.0f));
    EXPECT_FALSE(IsPlusZero(1e-45f));
    EXPECT_FALSE(IsPlusZero(std::nanf("")));
    // Only exactly -1 and NaN select the font default; the nearest floats on either side of -1 do
    // not.
    EXPECT_TRUE(UsesFontDefault(-1.0f));
    EXPECT_TRUE(UsesFontDefault(std::nanf("")));
    EXPECT_FALSE(UsesFontDefault(-0.99999994f));
    EXPECT_FALSE(UsesFontDefault(-1.0000001f));
}
