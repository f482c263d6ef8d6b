#include "numbers.h"

namespace sprite_font_detail {

std::int32_t RoundToInt32Far(float value) noexcept {
    if (std::isnan(value)) return 0;
    // 2^31 is exactly representable; anything at or past it saturates.
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::nearbyint(value));
}

}  // namespace sprite_font_detail
