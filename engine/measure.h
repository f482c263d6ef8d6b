#pragma once

#include "sprite_font.h"
#include "walk.h"

namespace sprite_font_detail {

enum class Extent { Width, Height };

// The measurement walk on an already resolved font and text; drawing
// anchors with it.
std::int32_t MeasureText(const TextWalk& walk, float size, Extent extent) noexcept;

}  // namespace sprite_font_detail
